// The yardstick for the windows' start, memory and idle figures: a bare Qt
// main window with a menu and a status bar, nothing else, of the same size as
// Vokalo's window. Started the same way as the programs.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("bare");
    QMenu* file = window.menuBar()->addMenu("Файл");
    file->addAction("Выход", &window, &QWidget::close);
    window.menuBar()->addMenu("Настройка");
    window.statusBar()->showMessage("NC");
    window.resize(640, 480);
    window.show();
    return app.exec();
}
