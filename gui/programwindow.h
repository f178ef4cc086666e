#pragma once
// The frame both programmer windows are built on: the window's set-up, its
// actions, menus and tool bar made from one table, the status panels with the
// port panel and the port watch, the working folder, closing once (which
// saves the working files), the "Программа уже запущена" box, the file named
// at start or handed over by another start, and the open and save flows of
// the program's own kind of file.

#include "common/history.h"
#include "gui/statuspanels.h"
#include "gui/userdialogs.h"
#include "link/port.h"
#include "link/portlease.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;

namespace gui {

class HistoryDialog;

// A window's slot as an action's function.
template <class Window, class Owner> std::function<void()> Slot(Window* window, void (Owner::*slot)()) {
    return [window, slot] { (window->*slot)(); };
}

// One action of the window.
struct ActionEntry {
    const char* name; // object name
    QString text;
    QString hint; // a tool tip only (a status tip would cover the panels); empty: none of its own
    QString icon; // resource path; empty: none
    std::function<void()> slot;
    QAction** keep = nullptr; // where the window keeps it, if anywhere
    QKeySequence shortcut = {};
    bool checkable = false;
    bool enabled = true;
};

// One menu of the menu bar, in the bar's order, with its items by object
// name; "-" is a separator.
struct MenuEntry {
    const char* name;
    QString title;
    std::vector<const char*> items;
};

// One item of the tool bar: a 25×25 icon button for an action, a 150×25 text
// button that follows an action (caption, enabled state), or a separator
// (no action).
struct ToolEntry {
    const char* action = nullptr;
    const char* button = nullptr; // the button's object name; nullptr: none
    bool textButton = false;
    QString hint = {}; // a text button's own tool tip; empty: the action's
};

// The open and save flows of the program's own kind of file. Status panel 0
// names the file in use.
struct FileFlow {
    QString filter;
    QString openCaption;
    QString saveCaption;
    QString kind; // the kind of file whose folder is remembered
    // Loads the file: empty when it was loaded, else the program's message
    // for why not (its one mapping of a load result to a text).
    std::function<QString(const QString& path)> load;
    // Saves the file: true when it was saved.
    std::function<bool(const QString& path)> save;
    // After a successful load: the window shows what it loaded.
    std::function<void()> loaded = {};
    // Before the save dialog: the window puts what the user sees into the file's data.
    std::function<void()> beforeSave = {};
    // Chosen names are made absolute and shown so; a saved name typed
    // without an extension gets this one ("" none).
    bool absolutePaths = false;
    QString defaultSuffix = {};
    // The open dialog starts in the folder last used for this kind, not in
    // the file's.
    bool openAtLastFolder = false;
    // A working file shown by its bare name starts the dialogs in the
    // folder last used, not in the current one.
    bool bareNameAtLastFolder = false;
    // The copies of the transfers that "История..." lists and opens.
    history::Kind history = history::Kind::Configuration;
};

struct WindowFrame {
    QString title;
    QString icon;
    std::vector<ActionEntry> actions;
    std::vector<MenuEntry> menus;
    std::vector<ToolEntry> tools;
    int toolBarHeight = 0; // 0: the tool bar's own
};

class ProgramWindow : public QMainWindow {
    Q_OBJECT
  public:
    // port: the window's ComPort1 (a serial port, or a simulated one in the
    // tests); without one the window makes a serial port of its own.
    ProgramWindow(UserDialogs& dialogs, gktlink::Port* port, QWidget* parent = nullptr);
    ~ProgramWindow() override;

    QString StatusPanelText(int panel) const;
    void SetStatusPanelText(int panel, const QString& text);

    const std::string& PortName() const { return portName_; }
    gktlink::Port& Port() { return ComPort1; }
    // The right to use the port: a transfer, the COM port dialog, the port
    // watch (and a services thread) each take it in turn.
    gktlink::PortLease& Lease() { return portLease_; }
    // The port panel: the port's name while it is open, "NC" otherwise.
    void ShowPortState();

    // Another start of the program asked this copy to tell the user. A
    // window that has closed stays closed: the request is then ignored.
    void ShowAlreadyRunning();
    // Opens a file named at start or handed over by another start, as the
    // open action opens the file chosen in its dialog (same checks and
    // messages), and brings the window forward. Ignored once the window has
    // closed.
    void OpenFileFromArgument(const QString& path);
    // True once the window has closed (and saved); it never comes back.
    bool HasClosed() const { return closed_; }

    // An action of the table by its object name.
    QAction* Action(const char* name) const;

  public slots:
    void FileOpen1Execute();
    void FileSave1Execute();
    // Opens a copy from the history of the transfers as a file is opened;
    // panel 0 then names the copy's origin.
    void HistoryExecute();

  signals:
    // The window has closed and saved its working files; the program ends now.
    void Closed();
    // The history dialog is about to be shown.
    void HistoryDialogOpened(gui::HistoryDialog* dialog);

  protected:
    // Title, icon, actions, menus (with the exchange log's item at the end
    // of MenuHelp), the tool bar and the Alt+F4 shortcut.
    void BuildFrame(WindowFrame frame);
    // Status panels named StatusPanel0, 1, ...
    void BuildStatusPanels(const std::vector<StatusPanelLayout>& panels, bool sizeGrip);
    // The client area below the menu bar is fixed; the window is centred.
    void FixClientSize(int width, int height);
    // An adapter pulled out shows "NC" and is opened again when it is back.
    void StartPortWatch();
    void SetFileFlow(FileFlow flow) { files_ = std::move(flow); }

    // The working files live in the folder the program started in: bare
    // names (the current folder) until a folder is set.
    void SetWorkDir(std::string dir) { workDir_ = std::move(dir); }
    const std::string& WorkDir() const { return workDir_; }
    QString WorkFile(const char* name) const;
    // The bytes of a file name as the file system takes them.
    static std::string LocalPath(const QString& fileName);

    // Loads a file and shows it, or tells why not; the window's data is
    // replaced only by a whole, valid file. shown: what panel 0 shows
    // instead of the name (a copy from the history has no file of its own).
    void OpenFile(const QString& path, const QString& shown = QString());
    // Where the save dialog starts: the folder of the file in use (for a
    // copy from the history, or a bare working name where the flow says
    // so, the folder used last for this kind).
    QString FileFolder() const { return DialogFolder(false); }

    // Closing: false keeps the window open for now (it closes later).
    virtual bool ReadyToClose() { return true; }
    // The one close writes the working files; failures are not shown.
    virtual void SaveWorkingFiles() = 0;

    void closeEvent(QCloseEvent* event) override;

    // Work the window's first appearance need not wait for: done once the
    // window has painted itself for the first time, in the order given (at
    // once, from the event loop, when it already has).
    void AfterFirstPaint(std::function<void()> work);
    void paintEvent(QPaintEvent* event) override;

    UserDialogs& dialogs_;

  private:
    std::unique_ptr<gktlink::Port> ownPort_;

  protected:
    gktlink::Port& ComPort1;
    // Before anything that holds a reference to it.
    gktlink::PortLease portLease_;
    std::string portName_ = "COM2";
    bool closed_ = false;
    StatusPanels* statusPanels_ = nullptr;

  private:
    QString DialogFolder(bool forOpen) const;

    QString title_;
    bool painted_ = false;
    std::vector<std::function<void()>> afterFirstPaint_;
    QPointer<QMessageBox> alreadyRunningBox_;
    FileFlow files_;
    std::string workDir_;
};

} // namespace gui
