// Prints the file type the desktop sees for each file named, as Qt's file
// dialogs and the file managers built on the shared MIME database see it:
// "<name> <icon>" per file. With --content the name is not looked at.
// XDG_DATA_DIRS chooses the database (the install test points it at a
// prefix).

#include <QCoreApplication>
#include <QMimeDatabase>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList files = QCoreApplication::arguments().mid(1);
    QMimeDatabase::MatchMode mode = QMimeDatabase::MatchDefault;
    if (!files.isEmpty() && files.first() == QLatin1String("--content")) {
        mode = QMimeDatabase::MatchContent;
        files.removeFirst();
    }
    const QMimeDatabase db;
    for (const QString& file : files) {
        const QMimeType type = db.mimeTypeForFile(file, mode);
        std::printf("%s %s\n", qPrintable(type.name()), qPrintable(type.iconName()));
    }
    return 0;
}
