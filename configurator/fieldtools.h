#pragma once
// What an installer on site needs beside the configuration pages: find, the
// checks of the configuration (and the question before programming when they
// find an error), the copy of the controller's configuration before
// programming, the printed and saved report, and the telephone numbers and
// key table as CSV files. Hooked into the window's Файл and Контроллер menus
// after their own items and into a Правка menu; the options are kept between
// runs.

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QSettings;

namespace gui {
class UserDialogs;
}

namespace ostrel {

class TForm1;
class TChecksDialog;
class TFindDialog;

class TFieldTools : public QObject {
    Q_OBJECT
  public:
    TFieldTools(TForm1& form, gui::UserDialogs& dialogs, QMenu* file, QMenu* controller);
    ~TFieldTools() override;

    // Before "Программировать": true when the run may go on (no error found,
    // the question turned off, or the user answered "Да").
    bool ReadyToProgram();
    // The option "Сохранять конфигурацию контроллера перед программированием".
    bool BackupBeforeProgramming() const;

    // $XDG_CONFIG_HOME/gkt4100/ostrel.conf
    static QString SettingsPath();

    void FindExecute();
    void CheckExecute();
    void PrintExecute();
    void SaveReportExecute();
    void ExportExecute(bool keys);
    void ImportExecute();

  signals:
    void ChecksDialogOpened(ostrel::TChecksDialog* dialog);
    void FindDialogOpened(ostrel::TFindDialog* dialog);
    // The print preview is about to be shown.
    void PrintPreviewOpened(QWidget* preview);

  private:
    std::string ReportHtml();
    // Where the file dialog for a kind of file starts.
    QString StartFolder(const QString& kind) const;
    QAction* Add(QMenu* menu, const char* name, const QString& text, const QString& tip);

    TForm1& form_;
    gui::UserDialogs& dialogs_;
    QSettings* settings_;
    QAction* askBeforeProgramming_ = nullptr;
    QAction* backupBeforeProgramming_ = nullptr;
};

} // namespace ostrel
