// Entry routine of the configuration programmer.

#include "configurator/mainform.h"
#include "gui/programmain.h"

#include <QTimer>

int main(int argc, char** argv) {
    return gui::RunWindowProgram<ostrel::TForm1>(
        argc, argv, QStringLiteral("ostrel"), QStringLiteral("Программатор GSM контроллера GKT4100"),
        [](gktlink::Port& port) {
            auto form = std::make_unique<ostrel::TForm1>(gui::SystemDialogs(), &port);
            // Asked once the window is up, before a file named at start is opened.
            ostrel::TForm1* shown = form.get();
            QTimer::singleShot(0, shown, [shown] { shown->StartRecovery(); });
            return form;
        });
}
