// Entry routine of the configuration programmer.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Программатор GSM контроллера GKT4100"));
    window.show();
    return app.exec() == 0 ? 0 : 0;
}
