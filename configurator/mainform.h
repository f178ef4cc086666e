#pragma once
// The main window of the configuration programmer: the navigation tree, the
// page area, the menus, the tool bar and the status bar; the file actions;
// start-up and shutdown with the working files "default.cnt" and
// "DORIzuv.cfg".

#include "configurator/core/block.h"
#include "configurator/pages/pages.h"

#include <QMainWindow>
#include <QMessageBox>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QStackedLayout;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    static constexpr int kPageCount = 30;
    // Client area below the menu bar.
    static constexpr int kClientWidth = 572;
    static constexpr int kClientHeight = 555;
    static constexpr int kMinTreeWidth = 180;

    // The working files, opened by their bare names in the current directory.
    static constexpr const char* kWorkingFileName = "default.cnt";

    config::ConfigImage& Image() { return image_; }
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

    QString StatusPanelText(int panel) const;
    void SetStatusPanelText(int panel, const QString& text);

    const std::string& PortName() const { return portName_; }

    // Thin wrappers over the core so that the window's callers name them as
    // the window's own operations. 0 success, 1 failure, 2 check byte mismatch.
    int LoadConfiguration(const QString& fileName);
    int SaveConfiguration(const QString& fileName);
    int ReadSettingsFile();
    int WriteSettingsFile();

    void StorePage(int index);
    void ShowPage(int index);

    // Another start of the program asked this instance to tell the user.
    void ShowAlreadyRunning();

    // Flags of the device link, shared with the worker threads.
    std::atomic<bool> transferHoldElapsed{false};
    std::atomic<bool> portSetupActive{false};
    // The tree selection, mirrored for the services thread.
    std::atomic<int> selectedIndexMirror{-1};

  public slots:
    void FileNew1Execute();
    void FileOpen1Execute();
    void FileSave1Execute();
    void AbautExecute();
    // The controller actions and the port dialog arrive with the device link.
    void ComPortConfigExecute();
    void ProgrammExecute();
    void ReadConfExecute();
    void CompareConfExecute();

  protected:
    // The user's answers, behind hooks so that tests can stand in for them.
    // An empty name means the dialog was cancelled.
    virtual QString RunOpenDialog();
    virtual QString RunSaveDialog(const QString& proposedName);
    virtual QMessageBox::StandardButton ShowMessage(const QString& caption, const QString& text,
                                                    QMessageBox::StandardButtons buttons);

    // Opens ComPort1 with portName_; true when it is open afterwards. The
    // serial port arrives with the device link; until then nothing is opened.
    virtual bool OpenComPort();
    // Starts the controller services thread (Timer2, once).
    virtual void StartServicesThread();

    void closeEvent(QCloseEvent* event) override;

  private slots:
    void TreeView1Change();
    void Timer1Timer();
    void Timer2Timer();

  private:
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildTree();
    void BuildPageArea();
    void BuildStatusBar();
    void FormCreate();
    void FormClose();
    void SetDefaultsAll();
    void BringToFront(QWidget* panel);
    QWidget* PanelFor(int index) const;

    config::ConfigImage image_;
    PageRequests requests_;
    std::unique_ptr<TPages> pages_;
    std::string portName_ = "COM2";
    int shownPage_ = -1;
    bool closed_ = false;

    QTreeWidget* TreeView1 = nullptr;
    QWidget* pageArea_ = nullptr;
    QStackedLayout* pageStack_ = nullptr;
    QWidget* Panel10 = nullptr; // the controller
    QWidget* Panel7 = nullptr;  // its sensor terminals
    QWidget* Panel8 = nullptr;  // its relay terminals
    std::vector<QTreeWidgetItem*> nodes_;
    QLabel* statusPanels_[4] = {};
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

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
