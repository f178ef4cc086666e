// Saves a picture of the main window for every tree node, and of the About
// dialog, into the folder given as the argument. Run it in an empty working
// folder (the window reads and writes its working files there).

#include "configurator/abaut.h"
#include "configurator/mainform.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

void Settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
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
    if (argc < 2) {
        std::fprintf(stderr, "usage: ostrel_screenshots OUTPUT-FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());

    TForm1 form;
    form.show();
    Settle();
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    int saved = 0;
    if (form.grab().save(out.filePath(QStringLiteral("start.png"))))
        ++saved;
    for (int i = 0; i < TForm1::kPageCount; ++i) {
        form.SelectIndex(i);
        Settle();
        QTreeWidgetItem* item = tree->selectedItems().value(0);
        const QString caption = item != nullptr ? item->text(0) : QString();
        if (form.grab().save(out.filePath(FileName(i, caption))))
            ++saved;
    }

    TAboutBox about(&form);
    about.show();
    Settle();
    if (about.grab().save(out.filePath(QStringLiteral("about.png"))))
        ++saved;
    about.close();

    std::printf("%d pictures in %s\n", saved, qPrintable(out.absolutePath()));
    // Leave the working folder as the program would.
    form.close();
    return saved == TForm1::kPageCount + 2 ? 0 : 1;
}
