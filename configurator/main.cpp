// Entry routine of the configuration programmer.

#include "configurator/mainform.h"
#include "gui/programmain.h"

int main(int argc, char** argv) {
    return gui::RunWindowProgram<ostrel::TForm1>(
        argc, argv, QStringLiteral("ostrel"), QStringLiteral("Программатор GSM контроллера GKT4100"),
        [](gktlink::Port& port) { return std::make_unique<ostrel::TForm1>(gui::SystemDialogs(), &port); });
}
