// Entry routine of the voice message programmer: one copy per user, the main
// window over the serial port, the message loop. The program ends with code
// 0 in every case.

#include "gui/singleinstance.h"
#include "gui/termsignals.h"
#include "gui/translations.h"
#include "link/serialport.h"
#include "voice/mainform.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vokalo"));
    gui::InstallRussianTranslations();

    gui::SingleInstance instance(QStringLiteral("vokalo"));
    if (instance.AnotherIsRunning())
        return 0;

    try {
        gktlink::SerialPort port;
        vokalo::TForm1 Form1(gui::SystemDialogs(), port);
        gui::TermSignals termSignals(&Form1);
        QObject::connect(&instance, &gui::SingleInstance::AnotherStartRequested, &Form1,
                         &vokalo::TForm1::ShowAlreadyRunning);
        // Once the window has closed (and saved) the program ends: nothing
        // may bring it back, and the next start must find no copy running.
        QObject::connect(&Form1, &vokalo::TForm1::Closed, &app, [&instance] {
            instance.Stop();
            QCoreApplication::quit();
        });
        Form1.show();
        app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, vokalo::kTitle, QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
