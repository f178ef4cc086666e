// Entry routine of the voice message programmer: one copy per user, the main
// window over the serial port, the message loop. The program ends with code
// 0 in every case.

#include "link/serialport.h"
#include "voice/mainform.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vokalo"));
    // The program speaks Russian throughout, Qt's own buttons and file
    // dialogs included, whatever the locale.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    try {
        gktlink::SerialPort port;
        vokalo::TForm1 Form1(gui::SystemDialogs(), port);
        Form1.show();
        app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, vokalo::kTitle, QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
