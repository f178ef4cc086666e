// Entry routine of the configuration programmer: one copy per user, the main
// window, the message loop. The program ends with code 0 in every case.
//
// One file argument (a .cnt the user double-clicked or named) is opened once
// the window is up; when a copy already runs, it is handed to that copy
// instead. Started from the desktop menu, the working files live in the
// user's data folder (gui::EnterWorkingFolder).

#include "configurator/mainform.h"
#include "gui/singleinstance.h"
#include "gui/startarguments.h"
#include "gui/termsignals.h"
#include "gui/translations.h"
#include "link/serialport.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ostrel"));
    gui::InstallRussianTranslations();

    // The file's path is made absolute before the working folder changes.
    const gui::FileArgument file = gui::PickFileArgument(QApplication::arguments());
    if (!file.message.isEmpty())
        std::fprintf(stderr, "%s\n", file.message.toLocal8Bit().constData());
    gui::EnterWorkingFolder(QStringLiteral("ostrel"));

    gui::SingleInstance instance(QStringLiteral("ostrel"));
    if (instance.AnotherIsRunning(file.path))
        return 0;

    try {
        gktlink::SerialPort port;
        ostrel::TForm1 Form1(gui::SystemDialogs(), &port);
        gui::TermSignals termSignals(&Form1);
        QObject::connect(&instance, &gui::SingleInstance::AnotherStartRequested, &Form1,
                         &ostrel::TForm1::ShowAlreadyRunning);
        QObject::connect(
            &instance, &gui::SingleInstance::FileHandedOver, &Form1, [&Form1](const QString& path) {
                gui::RunWhenNoModalDialog(&Form1, [&Form1, path] { Form1.OpenFileFromArgument(path); });
            });
        // Once the window has closed (and saved) the program ends: nothing
        // may bring it back, and the next start must find no copy running.
        QObject::connect(&Form1, &ostrel::TForm1::Closed, &app, [&instance] {
            instance.Stop();
            QCoreApplication::quit();
        });
        Form1.show();
        if (!file.path.isEmpty())
            QTimer::singleShot(0, &Form1, [&Form1, &file] { Form1.OpenFileFromArgument(file.path); });
        app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Программатор GSM контроллера GKT4100"),
                              QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
