#pragma once
// The entry routine both window programs share: Russian texts, the file
// argument, the desktop start's working folder, one copy per user (a second
// start hands its file over or asks the first to say that it runs), the main
// window over the serial port, termination signals, the message loop. The
// program ends with code 0 in every case.
//
// Form is the program's main window: constructed from the serial port it
// uses, with the slots ShowAlreadyRunning() and OpenFileFromArgument(path)
// and the signal Closed() sent once, after its one close has saved.

#include "gui/singleinstance.h"
#include "gui/startarguments.h"
#include "gui/termsignals.h"
#include "gui/translations.h"
#include "link/exchangelog.h"
#include "link/serialport.h"
#include "link/tracingport.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>

namespace gui {

template <class Form, class MakeForm>
int RunWindowProgram(int argc, char** argv, const QString& program, const QString& title, MakeForm makeForm) {
    // Until the window handles them, termination signals wait: one arriving
    // once another start can find this copy would end the program without
    // its close, and so without saving. Blocked before Qt starts any thread,
    // so every thread keeps them blocked and they reach this one.
    sigset_t termination;
    sigemptyset(&termination);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&termination, sig);
    pthread_sigmask(SIG_BLOCK, &termination, nullptr);

    QApplication app(argc, argv);
    QApplication::setApplicationName(program);
    InstallRussianTranslations();

    // The file's path is made absolute before the working folder changes.
    // Its bytes are taken as they are: a name need not be UTF-8.
    const FileArgument file = PickFileArgument(ArgumentsFromBytes(argc, argv));
    if (!file.message.isEmpty())
        std::fprintf(stderr, "%s\n", file.message.toLocal8Bit().constData());
    EnterWorkingFolder(program);

    SingleInstance instance(program);
    if (instance.AnotherIsRunning(file.path))
        return 0;

    try {
        // The window talks through a port that keeps the last exchanges
        // for support ("Сохранить журнал обмена...").
        gktlink::SerialPort serial;
        gktlink::ExchangeLog exchangeLog;
        gktlink::TracingPort port(serial, exchangeLog);
        std::unique_ptr<Form> form = makeForm(port);
        Form& Form1 = *form;
        TermSignals termSignals(&Form1);
        // A signal that waited is taken now, and closes the window as usual.
        pthread_sigmask(SIG_UNBLOCK, &termination, nullptr);
        QObject::connect(&instance, &SingleInstance::AnotherStartRequested, &Form1,
                         &Form::ShowAlreadyRunning);
        QObject::connect(&instance, &SingleInstance::FileHandedOver, &Form1, [&Form1](const QString& path) {
            RunWhenNoModalDialog(&Form1, [&Form1, path] { Form1.OpenFileFromArgument(path); });
        });
        // Once the window has closed (and saved) the program ends: nothing
        // may bring it back, and the next start must find no copy running.
        QObject::connect(&Form1, &Form::Closed, &app, [&instance] {
            instance.Stop();
            QCoreApplication::quit();
        });
        Form1.show();
        if (!file.path.isEmpty())
            QTimer::singleShot(0, &Form1, [&Form1, &file] { Form1.OpenFileFromArgument(file.path); });
        app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, title, QString::fromLocal8Bit(e.what()));
    }
    return 0;
}

} // namespace gui
