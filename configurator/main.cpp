// Entry routine of the configuration programmer: one copy per user, the main
// window, the message loop. The program ends with code 0 in every case.

#include "configurator/mainform.h"
#include "configurator/singleinstance.h"
#include "configurator/termsignals.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ostrel"));

    SingleInstance instance;
    if (instance.AnotherIsRunning())
        return 0;

    try {
        TForm1 Form1;
        TermSignals termSignals(&Form1);
        QObject::connect(&instance, &SingleInstance::AnotherStartRequested, &Form1,
                         &TForm1::ShowAlreadyRunning);
        Form1.show();
        app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Программатор GSM контроллера GKT4100"),
                              QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
