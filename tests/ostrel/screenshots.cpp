// Saves a picture of the main window for every tree node, of the About
// dialog, of the progress and COM port dialogs, of the status bar with a long
// file name and of the save dialog, into the folder given as the argument.
// Run it in an empty working folder (the window reads and writes its working
// files there).

#include "configurator/abaut.h"
#include "configurator/comportconfig.h"
#include "configurator/mainform.h"
#include "configurator/readwriteaction.h"
#include "gui/picturepanel.h"
#include "gui/translations.h"
#include "gui/userdialogs.h"
#include "link/serialport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

void Settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // The pictures are drawn on threads of their own.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            gui::TPicture::WaitForPictures(w);
}

QString FileName(int index, const QString& caption) {
    QString name = caption;
    for (QChar& c : name)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    return QStringLiteral("%1-%2.png").arg(index, 2, 10, QLatin1Char('0')).arg(name);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    gui::InstallRussianTranslations();
    if (argc < 2) {
        std::fprintf(stderr, "usage: ostrel_screenshots OUTPUT-FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());

    ostrel::TForm1 form;
    form.show();
    Settle();
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    int saved = 0;
    if (form.grab().save(out.filePath(QStringLiteral("start.png"))))
        ++saved;
    for (int i = 0; i < ostrel::TForm1::kPageCount; ++i) {
        form.SelectIndex(i);
        Settle();
        QTreeWidgetItem* item = tree->selectedItems().value(0);
        const QString caption = item != nullptr ? item->text(0) : QString();
        if (form.grab().save(out.filePath(FileName(i, caption))))
            ++saved;
    }

    // The progress dialog during a run and at its end.
    {
        ostrel::TFormReadWriteAtion progress(&form);
        progress.ShowStatus(QStringLiteral("Чтение конфигурации [2-й блок] ..."),
                            gktlink::StatusColour::Normal);
        progress.findChild<QProgressBar*>(QStringLiteral("ProgressBar"))->setValue(100);
        progress.show();
        Settle();
        if (progress.grab().save(out.filePath(QStringLiteral("progress.png"))))
            ++saved;
        progress.ShowStatus(QStringLiteral("Конфигурация контроллера соответствует текущей"),
                            gktlink::StatusColour::Blue);
        progress.findChild<QProgressBar*>(QStringLiteral("ProgressBar"))->setValue(256);
        Settle();
        if (progress.grab().save(out.filePath(QStringLiteral("progress-done.png"))))
            ++saved;
    }
    // The COM port dialog.
    {
        gktlink::SerialPort port;
        std::string name = "COM2";
        ostrel::TFormCOMPortConfig dialog(
            port, name, gui::SystemDialogs(), [] {}, &form);
        dialog.show();
        Settle();
        if (dialog.grab().save(out.filePath(QStringLiteral("comport.png"))))
            ++saved;
        dialog.reject();
    }

    ostrel::TAboutBox about(&form);
    about.show();
    Settle();
    if (about.grab().save(out.filePath(QStringLiteral("about.png"))))
        ++saved;
    about.close();

    // The Правка menu after one change, so that "Отменить" is enabled.
    form.Document().Edit(config::ChangeKind::PageStore, [](config::ConfigImage& i) { i.names[0] ^= 1; });
    if (auto* edit = form.findChild<QMenu*>(QStringLiteral("MenuEdit"))) {
        edit->popup(form.mapToGlobal(QPoint(0, 0)));
        Settle();
        if (edit->grab().save(out.filePath(QStringLiteral("edit-menu.png"))))
            ++saved;
        edit->hide();
    }
    form.Document().Undo();

    // A long path in the file panel: shortened in the middle.
    const QString longPath = QDir::current().filePath(
        QStringLiteral("Конфигурации объектов/Северный район/склад 12/ворота-7.cnt"));
    form.SetStatusPanelText(0, longPath);
    Settle();
    if (form.grab().save(out.filePath(QStringLiteral("status-long-path.png"))))
        ++saved;
    if (form.statusBar()->grab().save(out.filePath(QStringLiteral("status-bar.png"))))
        ++saved;

    // The save dialog as the window shows it.
    QTimer::singleShot(300, &form, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            Settle();
            if (dialog->grab().save(out.filePath(QStringLiteral("save-dialog.png"))))
                ++saved;
            dialog->reject();
        }
    });
    gui::SystemDialogs().SaveFileName(&form, QStringLiteral("Сохранение конфигурации"), QDir::currentPath(),
                                      QStringLiteral("default.cnt"),
                                      QStringLiteral("Файлы конфигурации (*.cnt)"));

    std::printf("%d pictures in %s\n", saved, qPrintable(out.absolutePath()));
    // Leave the working folder as the program would.
    form.close();
    return saved == ostrel::TForm1::kPageCount + 9 ? 0 : 1;
}
