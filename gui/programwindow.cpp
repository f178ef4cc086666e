/*
 * Builds the common frame of a program window and runs its file commands. BuildFrame creates named
 * actions first, then the menus and tool bar, which find them by name. BuildStatusPanels must run
 * before any panel text is used, since statusPanels_ is null until then. Open, save and history go
 * through the callbacks in files_ and through UserDialogs; the first status panel holds the file
 * in use or its history origin. Closing saves once and emits Closed, and closed_ then turns away
 * late requests. AfterFirstPaint holds work back until the window has first been painted.
 */
#include "gui/programwindow.h"

#include "gui/bringforward.h"
#include "gui/exchangelogfile.h"
#include "gui/historydialog.h"
#include "gui/lastfolders.h"
#include "gui/portwatch.h"
#include "gui/programicon.h"
#include "gui/startarguments.h"
#include "gui/windowfont.h"
#include "link/serialport.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <utility>

namespace gui {
namespace {

const QString kCannotSave = QStringLiteral("Невозможно сохранить файл");
const QString kReplaceQuestion = QStringLiteral("Файл уже существует, заменить?");

} // namespace

// Without a port given, the window makes its own serial port and ComPort1 refers to it; otherwise
// ownPort_ stays empty and the given port has to outlive the window, as ComPort1 is a reference to
// it.
ProgramWindow::ProgramWindow(UserDialogs& dialogs, gktlink::Port* port, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs),
      ownPort_(port ? nullptr : std::make_unique<gktlink::SerialPort>()), ComPort1(port ? *port : *ownPort_) {
    setObjectName(QStringLiteral("Form1"));
    // Not resizable; system menu and minimise button only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    UseWindowFont(this);
    // No menu for hiding the tool bar.
    setContextMenuPolicy(Qt::NoContextMenu);
}

ProgramWindow::~ProgramWindow() = default;

void ProgramWindow::BuildFrame(WindowFrame frame) {
    title_ = frame.title;
    setWindowTitle(frame.title);
    // Drawn at every size the desktop asks for: not before the window shows.
    AfterFirstPaint([this, icon = frame.icon] { setWindowIcon(ProgramIcon(icon)); });

    // Taken by reference because each slot is moved into its connection.
    for (ActionEntry& entry : frame.actions) {
        auto* action = new QAction(entry.text, this);
        // This name is what Action() looks up; menus and tool bar reach actions only through it.
        action->setObjectName(QString::fromLatin1(entry.name));
        if (!entry.hint.isEmpty())
            action->setToolTip(entry.hint);
        if (!entry.icon.isEmpty())
            action->setIcon(ProgramIcon(entry.icon));
        if (!entry.shortcut.isEmpty())
            action->setShortcut(entry.shortcut);
        action->setCheckable(entry.checkable);
        action->setEnabled(entry.enabled);
        connect(action, &QAction::triggered, this, std::move(entry.slot));
        // keep receives the action for the caller's own later use.
        if (entry.keep != nullptr)
            *entry.keep = action;
    }

    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    for (const MenuEntry& entry : frame.menus) {
        QMenu* menu = bar->addMenu(entry.title);
        menu->setObjectName(QString::fromLatin1(entry.name));
        // A "-" item is a separator; a name that finds no action is skipped without notice.
        for (const char* item : entry.items) {
            if (qstrcmp(item, "-") == 0)
                menu->addSeparator();
            else if (QAction* action = Action(item))
                menu->addAction(action);
        }
        menu->setToolTipsVisible(false);
    }
    // Only a menu named MenuHelp gets the exchange log item. Port name and panel text are passed
    // as functions, so their values are taken when asked for rather than now.
    if (auto* help = bar->findChild<QMenu*>(QStringLiteral("MenuHelp")))
        AddExchangeLogAction(
            help, this, dialogs_, ComPort1, [this] { return portName_; },
            [this] { return statusPanels_->LastShown(2).trimmed().toStdString(); });

    if (!frame.tools.empty()) {
        auto* tools = new QToolBar(this);
        tools->setObjectName(QStringLiteral("ToolBar1"));
        tools->setMovable(false);
        tools->setFloatable(false);
        tools->setIconSize(QSize(19, 19));
        if (frame.toolBarHeight > 0)
            tools->setFixedHeight(frame.toolBarHeight);
        tools->setToolButtonStyle(Qt::ToolButtonIconOnly);
        addToolBar(Qt::TopToolBarArea, tools);
        for (const ToolEntry& entry : frame.tools) {
            // An entry with no action name, or a name that finds no action, becomes a separator.
            QAction* action = entry.action != nullptr ? Action(entry.action) : nullptr;
            if (action == nullptr) {
                tools->addSeparator();
                continue;
            }
            QToolButton* button = nullptr;
            // A text button is a widget of its own kept in step with its action: a click triggers
            // the action, and the action's enabled state is copied to the button.
            if (entry.textButton) {
                button = new QToolButton(tools);
                button->setText(action->text());
                button->setToolTip(entry.hint.isEmpty() ? action->toolTip() : entry.hint);
                button->setToolButtonStyle(Qt::ToolButtonTextOnly);
                button->setAutoRaise(true);
                button->setFixedSize(150, 25);
                button->setEnabled(action->isEnabled());
                connect(button, &QToolButton::clicked, action, &QAction::trigger);
                connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
                tools->addWidget(button);
            } else {
                tools->addAction(action);
                // The tool bar made a button for the action; it is fetched to size and style it.
                button = qobject_cast<QToolButton*>(tools->widgetForAction(action));
                if (button != nullptr) {
                    button->setFixedSize(25, 25);
                    button->setAutoRaise(true);
                }
            }
            // A separator has no button, so only a real button gets the name.
            if (button != nullptr && entry.button != nullptr)
                button->setObjectName(QString::fromLatin1(entry.button));
        }
    }

    // The close item's caption shows Alt+F4 itself; the shortcut is the
    // window's own so that the menu does not show it a second time.
    auto* closeShortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    closeShortcut->setObjectName(QStringLiteral("CloseShortcut"));
    connect(closeShortcut, &QShortcut::activated, this, &QWidget::close);
}

QAction* ProgramWindow::Action(const char* name) const {
    // Only direct children are searched, so a same-named action inside a child widget is not
    // found.
    return findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

void ProgramWindow::BuildStatusPanels(const std::vector<StatusPanelLayout>& panels, bool sizeGrip) {
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    if (!sizeGrip)
        statusBar()->setSizeGripEnabled(false);
    // statusPanels_ is null before this call.
    statusPanels_ = new StatusPanels(this, panels);
}

// Example: a client area of 400x300 under a menu bar 21 pixels high makes a fixed 400x321 window.
void ProgramWindow::FixClientSize(int width, int height) {
    // The client area excludes the menu bar, as on the system the layout was
    // drawn for.
    setFixedSize(width, height + menuBar()->sizeHint().height());
    // Without a primary screen the window stays where it was placed.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString ProgramWindow::StatusPanelText(int panel) const {
    return statusPanels_->Text(panel);
}

void ProgramWindow::SetStatusPanelText(int panel, const QString& text) {
    statusPanels_->SetText(panel, text);
}

void ProgramWindow::StartPortWatch() {
    // The watch shares the window's lease, so it keeps off the port while another holder has it,
    // and it stops looking once closed_ is set.
    auto* watch = new PortWatch(
        ComPort1, [this] { return closed_; }, this, PortWatch::kIntervalMs, &portLease_);
    connect(watch, &PortWatch::StateChanged, this, &ProgramWindow::ShowPortState);
}

void ProgramWindow::ShowPortState() {
    // A port gone within seconds of opening carries the watch's hint why.
    const auto* watch = findChild<PortWatch*>();
    // Panel 1 gets the port name, whether the port is open, and the watch's hint if there is a
    // watch.
    statusPanels_->SetPort(1, portName_, ComPort1.Connected(), watch ? watch->Hint() : std::string());
}

QString ProgramWindow::WorkFile(const char* name) const {
    // workDir_ holds bytes and is decoded as a file name; name is appended directly, with no
    // separator added between them.
    return QFile::decodeName(QByteArray::fromStdString(workDir_)) + QString::fromLatin1(name);
}

std::string ProgramWindow::LocalPath(const QString& fileName) {
    return FileNameBytes(fileName).toStdString();
}

// ---------------------------------------------------------------- closing

void ProgramWindow::closeEvent(QCloseEvent* event) {
    // When ReadyToClose refuses, the window stays open and nothing is saved.
    if (!ReadyToClose()) {
        event->ignore();
        return;
    }
    // The one close of the window saves; the program then ends. A request
    // that arrives after it (another start, a signal) finds it closed.
    if (!closed_) {
        closed_ = true;
        SaveWorkingFiles();
        event->accept();
        emit Closed();
        return;
    }
    // A later close is accepted without saving again.
    event->accept();
}

// ---------------------------------------------------------------- another start

void ProgramWindow::ShowAlreadyRunning() {
    // After the close no box is shown.
    if (closed_)
        return;
    BringForward(this);
    const QString text = QStringLiteral("Программа уже запущена");
    // One box at a time, however many starts ask: a later request only
    // brings it forward, so memory and the time to close never grow.
    if (alreadyRunningBox_ != nullptr) {
        BringForward(alreadyRunningBox_);
        return;
    }
    // Over a dialog the user has open, else it could not be answered.
    QWidget* owner = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget() : this;
    auto* box = new QMessageBox(QMessageBox::Warning, title_, text, QMessageBox::Ok, owner);
    box->setObjectName(QStringLiteral("AlreadyRunningBox"));
    // The box frees itself once it is closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    alreadyRunningBox_ = box;
    // Not a nested loop: the request came through the event loop and other
    // requests may follow.
    box->open();
}

// ---------------------------------------------------------------- files

void ProgramWindow::OpenFileFromArgument(const QString& path) {
    // Ignored after the close, as another start is.
    if (closed_)
        return;
    BringForward(this);
    OpenFile(path);
}

QString ProgramWindow::DialogFolder(bool forOpen) const {
    // A file from the history has no folder of its own: the dialogs start
    // where the user opened or saved a file last.
    const QString panel = StatusPanelText(0);
    // Three cases start at the kind's last folder: a history copy, an open dialog when
    // openAtLastFolder is set, or a name without a folder when bareNameAtLastFolder is set.
    // Otherwise the dialog starts in the folder of the file in the first panel, e.g. "/data/a.vce"
    // gives "/data".
    if (IsHistoryOrigin(panel) || (forOpen && files_.openAtLastFolder) ||
        (files_.bareNameAtLastFolder && !QFileInfo(panel).isAbsolute()))
        return LastFolder(files_.kind);
    return QFileInfo(panel).absolutePath();
}

void ProgramWindow::FileOpen1Execute() {
    const QString path = dialogs_.OpenFileName(this, files_.openCaption, DialogFolder(true), files_.filter);
    // A cancelled dialog gives an empty path.
    if (path.isEmpty())
        return;
    // Remembered before loading, so the next dialog starts there even when this file fails to
    // load.
    RememberFolder(files_.kind, path);
    OpenFile(path);
}

void ProgramWindow::OpenFile(const QString& path, const QString& shown) {
    const QString name = files_.absolutePaths ? QFileInfo(path).absoluteFilePath() : path;
    // load gives an error text, empty on success; on failure the panel keeps naming the previous
    // file.
    if (const QString failure = files_.load(name); !failure.isEmpty()) {
        dialogs_.Warning(this, files_.openCaption, failure);
        return;
    }
    if (files_.loaded)
        files_.loaded();
    // For a history copy, shown replaces the path, so the panel names the origin and a later save
    // proposes no name.
    SetStatusPanelText(0, shown.isEmpty() ? name : shown);
}

void ProgramWindow::FileSave1Execute() {
    const QString& caption = files_.saveCaption;
    // The file in use is proposed; a file from the history has no name of its own.
    const QString panel = StatusPanelText(0);
    const QString proposed = IsHistoryOrigin(panel) ? QString() : panel;
    const QString folder = DialogFolder(false);
    // The file holds what the user sees.
    if (files_.beforeSave)
        files_.beforeSave();
    QString path = dialogs_.SaveFileName(this, caption, folder, proposed, files_.filter);
    if (path.isEmpty())
        return;
    // Example: "tune" with default suffix "vce" becomes "tune.vce", while "tune.bak" keeps its own
    // suffix.
    if (!files_.defaultSuffix.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + files_.defaultSuffix;
    if (files_.absolutePaths)
        path = QFileInfo(path).absoluteFilePath();
    // Checked on the final name, after the suffix and the absolute path are settled.
    if (InHistoryFolder(path)) {
        dialogs_.Warning(this, caption, HistorySaveRefusedText());
        return;
    }
    // Any answer but Yes leaves the existing file as it is.
    if (QFileInfo::exists(path) && dialogs_.Message(this, QMessageBox::Warning, caption, kReplaceQuestion,
                                                    QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // On failure the panel still names the previous file.
    if (!files_.save(path)) {
        dialogs_.Warning(this, caption, kCannotSave);
        return;
    }
    RememberFolder(files_.kind, path);
    SetStatusPanelText(0, path);
}

void ProgramWindow::HistoryExecute() {
    // An empty dir is the user's history folder; the limits are the defaults.
    HistoryDialog dialog(files_.history, history::Limits{}, std::string(), this);
    // Receivers get the dialog before it runs; it lives only until this method returns.
    emit HistoryDialogOpened(&dialog);
    if (dialog.exec() != QDialog::Accepted || !dialog.Chosen())
        return;
    // The entry's path is bytes, decoded as a file name; the panel shows the entry's origin
    // instead.
    OpenFile(FileNameFromBytes(QByteArray::fromStdString(dialog.Chosen()->path)),
             HistoryOriginText(*dialog.Chosen()));
}

void ProgramWindow::AfterFirstPaint(std::function<void()> work) {
    // Even after the first paint the work goes through the event loop and never runs inside the
    // caller.
    if (painted_) {
        QTimer::singleShot(0, this, std::move(work));
        return;
    }
    afterFirstPaint_.push_back(std::move(work));
}

void ProgramWindow::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (painted_)
        return;
    // Set at once, so later paints queue nothing.
    painted_ = true;
    // After this paint has reached the screen.
    QTimer::singleShot(0, this, [this] {
        // exchange empties the list before the work runs, so each piece runs once.
        for (std::function<void()>& work : std::exchange(afterFirstPaint_, {}))
            work();
    });
}

} // namespace gui
