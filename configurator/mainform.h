#pragma once
// The main window of the configuration programmer: the navigation tree, the
// page area, the menus, the tool bar and the status bar; the file actions;
// start-up and shutdown with the working files "default.cnt" and
// "DORIzuv.cfg".

#include "configurator/core/block.h"
#include "configurator/core/difference.h"
#include "configurator/core/document.h"
#include "configurator/core/pagetable.h"
#include "configurator/mainpanelcontrol.h"
#include "configurator/pages/pages.h"
#include "gui/programwindow.h"
#include "gui/userdialogs.h"
#include "link/port.h"
#include "link/portlease.h"
#include "link/transfer.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QStackedLayout;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace gui {
class RecoveryWriter;
class TransferRunner;
} // namespace gui

namespace ostrel {

class TDifferencesDialog;
class TFieldTools;
class TFormReadWriteAtion;
class TReadData;

// Registers the program's pictures and icons (they live in a static library,
// where nothing else would pull them in). Safe to call more than once.
void InitResources();

class TForm1 : public gui::ProgramWindow {
    Q_OBJECT
  public:
    // Every file name, question and message goes through dialogs. port is the
    // serial port ComPort1 the window opens and the transfers and services
    // use (main gives it a SerialPort, the tests a simulated one); without
    // one the window makes a SerialPort of its own.
    explicit TForm1(gui::UserDialogs& dialogs = gui::SystemDialogs(), gktlink::Port* port = nullptr,
                    QWidget* parent = nullptr);
    ~TForm1() override;

    static constexpr int kPageCount = config::kPageCount;
    // Client area below the menu bar.
    static constexpr int kClientWidth = 572;
    static constexpr int kClientHeight = 555;
    static constexpr int kMinTreeWidth = 180;

    // The working files, opened by their bare names in the current directory.
    static constexpr const char* kWorkingFileName = "default.cnt";

    // The configuration on screen; every change goes through the document.
    const config::ConfigImage& Image() const { return document_.Image(); }
    config::Document& Document() { return document_; }
    PageRequests& Requests() { return requests_; }
    TPages& Pages() { return *pages_; }

    // Absolute index (depth-first, root 0) of the selected tree node, -1 when
    // none is selected.
    int SelectedIndex() const;
    // Selects the node of an index (-1 clears the selection).
    void SelectIndex(int index);
    // Tree index of the page on display, -1 before the first selection.
    int ShownPage() const { return shownPage_; }
    // The panel that lies in front of the page area.
    QWidget* FrontPanel() const;

    // True while a transfer runs (from its action until the action is
    // enabled again).
    bool TransferRunning() const { return transfer_ != nullptr; }
    // How long a transfer's last message stays before its dialog closes
    // (the tests make it short).
    void SetTransferHold(std::chrono::milliseconds hold) { transferHold_ = hold; }
    // The progress dialog of the running transfer, null otherwise.
    TFormReadWriteAtion* FormReadWriteAtion = nullptr;

    // Thin wrappers over the core so that the window's callers name them as
    // the window's own operations. 0 success, 1 failure, 2 check byte mismatch.
    int LoadConfiguration(const QString& fileName);
    int SaveConfiguration(const QString& fileName);
    int ReadSettingsFile();
    int WriteSettingsFile();

    void StorePage(int index);
    void ShowPage(int index);

    // The tree selection, mirrored for the services thread.
    std::atomic<int> selectedIndexMirror{-1};

  public slots:
    void FileNew1Execute();
    void AbautExecute();
    void ComPortConfigExecute();
    void ProgrammExecute();
    void ReadConfExecute();
    void CompareConfExecute();
    // The differences with the controller (mainformextras.cpp).
    void DifferencesExecute();

  public:
    // Checks, report, CSV and the copy before programming (fieldtools.h).
    TFieldTools* FieldTools() const { return fieldTools_; }
    // What the last transfer read from the controller; empty before one did.
    const config::ControllerImage& ControllerConfiguration() const { return controller_; }

    // The recovery copy (mainformrecovery.cpp). Offers a copy left by a run
    // that did not close cleanly ("Восстановить изменения...?"), then keeps
    // the copy up to date until the window closes. path "" is the copy of
    // the current working folder. Once, after the window was made.
    void StartRecovery(const std::string& path = {});
    const std::string& RecoveryPath() const { return recoveryPath_; }
    gui::RecoveryWriter* Recovery() const { return recovery_; }
    // Shows the page of a tree index and puts the focus on the control of a
    // field of its record (find, checks).
    void ShowField(int index, config::FieldId field, int record);

  signals:
    // A transfer's progress dialog is about to be shown (before its first
    // status text).
    void TransferDialogOpened(ostrel::TFormReadWriteAtion* dialog);
    // The differences dialog is about to be shown.
    void DifferencesDialogOpened(ostrel::TDifferencesDialog* dialog);

  protected:
    // Opens ComPort1 with portName_; true when it is open afterwards. An
    // error is not shown here: the port panel tells.
    bool OpenComPort();
    // Starts the controller services thread (Timer2, once).
    virtual void StartServicesThread();
    // Ends the services thread between two of its exchanges and waits for it
    // (closing; at most one exchange, a fraction of a second).
    void StopServicesThread();
    // Takes the port's lease for the window (the services thread hands it
    // over between two of its exchanges, so this returns once the thread is
    // off the port); gives it back.
    void PauseServices();
    void ResumeServices();

    // Closing during a transfer waits for its end; the one close stops the
    // services thread and writes the working files.
    bool ReadyToClose() override;
    void SaveWorkingFiles() override;

  private slots:
    // What the services thread shows, queued to the window's thread: the
    // status panels and the duplicate-key warning here, the rest to the page
    // kind registered for its service.
    void ShowServiceMessage(const config::ServiceMessage& message);
    // The key table changed: the thread's copy of its key codes follows.
    void MirrorKeyTable();

    void TreeView1Change();
    void Timer2Timer();

  private:
    void BuildTree();
    void BuildPageArea();
    void FormCreate();
    void FormClose();
    void SetDefaultsAll();
    // The three controller actions: one transfer run with its progress
    // dialog.
    void RunTransfer(QAction* action, gktlink::TransferMode mode);
    // After a run: keeps what it read from the controller and a copy in the
    // history (mainformextras.cpp).
    void BuildExtraActions(QMenu* file, QMenu* controller);
    void BuildUndoActions();
    // Each control of a page panel stores the page when its edit is done
    // (one step to take back per edit) and tells the recovery copy of
    // every change on the way.
    void WatchPageControls(QWidget* panel);
    void StoreFromControl(const QWidget* panel);
    // At the one close, after default.cnt: the copy is removed when the
    // configuration was saved, and brought up to date when it was not.
    void FinishRecovery(bool saved);
    void TransferFinished(gktlink::TransferMode mode, const TReadData& run);
    void BringToFront(QWidget* panel);
    QWidget* PanelFor(int index) const;

    config::Document document_;
    PageRequests requests_;
    KeyTableMirror keyMirror_;
    std::unique_ptr<TPages> pages_;
    std::unique_ptr<TMainPanelControl> MainPanelControl;
    int shownPage_ = -1;

    // The transfer that runs, if any; stopped between two exchanges when the
    // window is asked to close meanwhile, which closes it after the run.
    gui::TransferRunner* transfer_ = nullptr;
    std::chrono::milliseconds transferHold_{1500};
    bool closeAfterTransfer_ = false;

    QTreeWidget* TreeView1 = nullptr;
    QWidget* pageArea_ = nullptr;
    QStackedLayout* pageStack_ = nullptr;
    QWidget* Panel10 = nullptr; // the controller
    QWidget* Panel7 = nullptr;  // its sensor terminals
    QWidget* Panel8 = nullptr;  // its relay terminals
    std::vector<QTreeWidgetItem*> nodes_;
    QTimer* Timer2 = nullptr;

    friend class TFieldTools;
    TFieldTools* fieldTools_ = nullptr;
    config::ControllerImage controller_;
    gui::RecoveryWriter* recovery_ = nullptr;
    std::string recoveryPath_;
    // Set while the window is destroyed: controls losing the focus then
    // store nothing.
    bool destroying_ = false;
    QAction* Differences1 = nullptr;
    QAction* History1 = nullptr;
    QAction* FileNew1 = nullptr;
    QAction* FileOpen1 = nullptr;
    QAction* FileSave1 = nullptr;
    QAction* FileClose = nullptr;
    QAction* ComPortConfig = nullptr;
    QAction* Programm = nullptr;
    QAction* ReadConf = nullptr;
    QAction* CompareConf = nullptr;
    QAction* Abaut = nullptr;
};

} // namespace ostrel
