// Entry routine of the voice message programmer.

#include "gui/programmain.h"
#include "voice/mainform.h"

int main(int argc, char** argv) {
    return gui::RunWindowProgram<vokalo::TForm1>(
        argc, argv, QStringLiteral("vokalo"), vokalo::kTitle,
        [](gktlink::Port& port) { return std::make_unique<vokalo::TForm1>(gui::SystemDialogs(), port); });
}
