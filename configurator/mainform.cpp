#include "configurator/mainform.h"

#include "gui/historydialog.h"
#include "gui/lastfolders.h"
#include "gui/startarguments.h"
#include "gui/undoactions.h"

#include "link/serialport.h"

#include "configurator/abaut.h"
#include "configurator/comportconfig.h"
#include "configurator/core/cntfile.h"
#include "configurator/core/settingsfile.h"
#include "configurator/core/texts.h"
#include "configurator/fieldtools.h"
#include "configurator/readdata.h"
#include "configurator/readwriteaction.h"
#include "gui/bringforward.h"
#include "gui/exchangelogfile.h"
#include "gui/picturepanel.h"
#include "gui/portwatch.h"
#include "gui/statuspanels.h"
#include "gui/windowfont.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

const QString kTitle = QStringLiteral("Программатор GSM контроллера GKT4100");
const QString kFileFilter = QStringLiteral("Файлы конфигурации (*.cnt)");
const QString kOpenCaption = QStringLiteral("Открытие файла конфигурации");
const QString kSaveCaption = QStringLiteral("Сохранение конфигурации");
// The kind of file whose folder is remembered.
const QString kCntKind = QStringLiteral("cnt");

std::string LocalPath(const QString& fileName) {
    return gui::FileNameBytes(fileName).toStdString();
}

} // namespace

// Outside any namespace, as the resource initialiser requires.
static void InitOstrelResourcesOnce() {
    Q_INIT_RESOURCE(ostrel);
}

namespace ostrel {

void InitResources() {
    static const bool done = [] {
        InitOstrelResourcesOnce();
        return true;
    }();
    (void)done;
}

TForm1::TForm1(gui::UserDialogs& dialogs, gktlink::Port* port, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs),
      ownPort_(port ? nullptr : std::make_unique<gktlink::SerialPort>()), ComPort1(port ? *port : *ownPort_) {
    setObjectName(QStringLiteral("Form1"));
    InitResources();
    // A new window starts from cleared blocks (a new document's); FormCreate
    // fills them.

    setWindowTitle(kTitle);
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    gui::UseWindowFont(this);
    // No menu for hiding the tool bar.
    setContextMenuPolicy(Qt::NoContextMenu);

    BuildActions();
    BuildMenus();
    BuildToolBar();
    BuildTree();
    BuildPageArea();
    BuildStatusBar();

    // The client area excludes the menu bar, as on the system the layout was
    // drawn for.
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(1500);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setSingleShot(true);
    Timer2->setInterval(100);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);

    FormCreate();
    // The configuration the window starts with is not a change to take back.
    document_.ForgetHistory();
    gui::UpdateUndoActions(*this, false, false);
    Timer2->start();
}

TForm1::~TForm1() {
    // The services thread, once it exists, is asked to end and awaited here,
    // before the controls it writes to are destroyed. It never waits for
    // this thread, so this cannot deadlock; updates it queued are dropped
    // with the window.
    StopServicesThread();

    // The page controls go before the pages object whose handlers they call
    // (a control losing the focus as it is destroyed still reports it).
    destroying_ = true;
    delete pageArea_;
    pageArea_ = nullptr;
    pages_.reset();
}

void TForm1::BuildActions() {
    auto make = [this](QAction*& action, const char* name, const QString& text, const QString& hint,
                       const char* icon, void (TForm1::*slot)()) {
        action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        // The hint is a tool tip only: a status message would cover the
        // status panels.
        if (!hint.isEmpty())
            action->setToolTip(hint);
        if (icon != nullptr)
            action->setIcon(QIcon(QStringLiteral(":/icons/") + QString::fromLatin1(icon)));
        connect(action, &QAction::triggered, this, slot);
    };
    make(FileNew1, "FileNew1", QStringLiteral("Установить стандартную конфигурацию"),
         QStringLiteral("Установить стандартную конфигурацию"), "new.svg", &TForm1::FileNew1Execute);
    make(FileOpen1, "FileOpen1", QStringLiteral("Открыть файл конфигурации..."),
         QStringLiteral("Открыть файл конфигурации"), "open.svg", &TForm1::FileOpen1Execute);
    make(FileSave1, "FileSave1", QStringLiteral("Сохранить текущую конфигурацию в файл..."),
         QStringLiteral("Сохранить текущую конфигурацию в файл"), "save.svg", &TForm1::FileSave1Execute);
    make(ComPortConfig, "ComPortConfig", QStringLiteral("COM порт..."), QStringLiteral("Настройка COM порта"),
         "comport.svg", &TForm1::ComPortConfigExecute);
    make(Programm, "Programm", QStringLiteral("Программировать"),
         QStringLiteral("Загрузить конфигурацию в контроллер"), "program.svg", &TForm1::ProgrammExecute);
    make(ReadConf, "ReadConf", QStringLiteral("Считать конфигурацию"),
         QStringLiteral("Считать конфигурацию контроллера"), "read.svg", &TForm1::ReadConfExecute);
    make(CompareConf, "CompareConf", QStringLiteral("Сравнить конфигурацию"),
         QStringLiteral("Сравнить текущую конфигурацию с конфигурацией контроллера"), "compare.svg",
         &TForm1::CompareConfExecute);
    make(Abaut, "Abaut", QStringLiteral("О программе..."), QString(), "about.svg", &TForm1::AbautExecute);

    // The blanks belong to the caption; the shortcut is the window's own so
    // that the menu does not show it a second time.
    FileClose = new QAction(QStringLiteral("Закрыть          Alt+F4"), this);
    FileClose->setObjectName(QStringLiteral("FileClose"));
    FileClose->setIcon(QIcon(QStringLiteral(":/icons/close.svg")));
    connect(FileClose, &QAction::triggered, this, &QWidget::close);
    auto* closeShortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    closeShortcut->setObjectName(QStringLiteral("CloseShortcut"));
    connect(closeShortcut, &QShortcut::activated, this, &QWidget::close);
}

void TForm1::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = bar->addMenu(QStringLiteral("Файл"));
    file->setObjectName(QStringLiteral("MenuFile"));
    file->addAction(FileNew1);
    file->addAction(FileOpen1);
    file->addAction(FileSave1);
    file->addSeparator();
    file->addAction(FileClose);
    QMenu* settings = bar->addMenu(QStringLiteral("Настройка"));
    settings->setObjectName(QStringLiteral("MenuSettings"));
    settings->addAction(ComPortConfig);
    QMenu* controller = bar->addMenu(QStringLiteral("Контроллер"));
    controller->setObjectName(QStringLiteral("MenuController"));
    controller->addAction(Programm);
    controller->addAction(ReadConf);
    controller->addAction(CompareConf);
    BuildExtraActions(file, controller);
    QMenu* help = bar->addMenu(QStringLiteral("?"));
    help->setObjectName(QStringLiteral("MenuHelp"));
    help->addAction(Abaut);
    gui::AddExchangeLogAction(
        help, this, dialogs_, ComPort1, [this] { return portName_; },
        [this] { return statusPanels_->LastShown(2).trimmed().toStdString(); });
    for (QMenu* menu : {file, settings, controller, help})
        menu->setToolTipsVisible(false);
}

void TForm1::BuildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(19, 19));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, bar);
    for (QAction* action :
         {FileNew1, FileOpen1, FileSave1, static_cast<QAction*>(nullptr), Programm, ReadConf, CompareConf}) {
        if (action == nullptr) {
            bar->addSeparator();
            continue;
        }
        bar->addAction(action);
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
            button->setFixedSize(25, 25);
            button->setAutoRaise(true);
        }
    }
}

void TForm1::BuildTree() {
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setIndentation(12);
    // The tree is always shown whole: no branch marks, and neither a double
    // click nor a key folds a node away.
    TreeView1->setRootIsDecorated(false);
    TreeView1->setItemsExpandable(false);
    TreeView1->setExpandsOnDoubleClick(false);
    TreeView1->setUniformRowHeights(true);

    // The page table gives each node its caption and parent; its order (depth
    // first) is the node's absolute index.
    for (const config::PageInfo& page : config::kPageTable) {
        QTreeWidgetItem* parent = page.parent < 0 ? nullptr : nodes_[size_t(page.parent)];
        auto* item = parent == nullptr ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(parent);
        item->setText(0, QString::fromUtf8(page.caption.data(), qsizetype(page.caption.size())));
        item->setData(0, Qt::UserRole, int(nodes_.size()));
        nodes_.push_back(item);
    }

    // Wide enough for the longest caption in the font in use, so that no
    // caption is cut; the pages get the rest of the window's width.
    TreeView1->expandAll();
    int contents = 0;
    const QFontMetrics metrics(TreeView1->font());
    for (QTreeWidgetItem* item : nodes_) {
        int depth = 0;
        for (QTreeWidgetItem* p = item->parent(); p != nullptr; p = p->parent())
            ++depth;
        contents =
            std::max(contents, depth * TreeView1->indentation() + metrics.horizontalAdvance(item->text(0)));
    }
    contents += 2 * TreeView1->frameWidth() + 10; // item margins
    TreeView1->setFixedWidth(std::max(kMinTreeWidth, contents));
    TreeView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    connect(TreeView1, &QTreeWidget::itemSelectionChanged, this, &TForm1::TreeView1Change);
    // Should anything still fold a node, it opens again at once.
    connect(TreeView1, &QTreeWidget::itemCollapsed, this,
            [](QTreeWidgetItem* item) { item->setExpanded(true); });
}

void TForm1::BuildPageArea() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Central"));
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    row->addWidget(TreeView1);

    pageArea_ = new QWidget(central);
    pageArea_->setObjectName(QStringLiteral("PageArea"));
    row->addWidget(pageArea_, 1);
    setCentralWidget(central);

    // A page is built when it is first needed, so that the window comes up
    // as fast as a bare one.
    pages_ = std::make_unique<TPages>(
        document_.BoundImage(), requests_, pageArea_, [this] { return SelectedIndex(); }, dialogs_,
        TPages::Building::WhenNeeded);
    // What a page stores is a change of the document like any other.
    pages_->SetStoreScope([this](const std::function<void()>& store) {
        document_.Edit(config::ChangeKind::PageStore, [&](config::ConfigImage&) { store(); });
    });
    // The services thread places presented keys by the key codes shown.
    pages_->SetOnBuilt([this](QWidget* panel) {
        if (auto* grid = panel->findChild<QTableWidget*>(QStringLiteral("StringGrid1")))
            connect(grid, &QTableWidget::itemChanged, this, &TForm1::MirrorKeyTable);
        WatchPageControls(panel);
    });

    Panel8 = new gui::TPicturePanel(QStringLiteral("Клеммы подключения внешней нагрузки к реле"),
                                    QStringLiteral(":/relays.svg"), pageArea_);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    Panel7 = new gui::TPicturePanel(QStringLiteral("Клеммы подключения датчиков"),
                                    QStringLiteral(":/sensors.svg"), pageArea_);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    Panel10 = new gui::TPicturePanel(QStringLiteral("GSM контроллер GKT4100"),
                                     QStringLiteral(":/controller.svg"), pageArea_);
    Panel10->setObjectName(QStringLiteral("Panel10"));

    // One panel at a time fills the page area; the one brought forward last is
    // shown. Several tree indexes share a panel; a page's panel joins when
    // it is first brought forward.
    pageStack_ = new QStackedLayout(pageArea_);
    pageStack_->setContentsMargins(0, 0, 0, 0);
    for (QWidget* picture : {Panel10, Panel7, Panel8})
        pageStack_->addWidget(picture);
    BringToFront(Panel10);
}

void TForm1::BuildStatusBar() {
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    // Widths and alignment of the four panels; the last one takes what is
    // left of the window's width. Panel 0 names the file in use.
    statusPanels_ = new gui::StatusPanels(
        this,
        {{220, Qt::AlignLeft, true}, {60, Qt::AlignHCenter}, {70, Qt::AlignHCenter}, {0, Qt::AlignLeft}});
    statusPanels_->SetText(1, QStringLiteral("NC"));
}

// ---------------------------------------------------------------- start and end

void TForm1::FormCreate() {
    TreeView1->expandAll();
    // The value lists belong to the pages, which fill them when they are built.
    if (ReadSettingsFile() != config::kSettingsOk)
        portName_ = config::kDefaultPortName;
    if (LoadConfiguration(QString::fromLatin1(kWorkingFileName)) != config::kCntOk)
        SetDefaultsAll();
    SetStatusPanelText(0, QString::fromLatin1(kWorkingFileName));
    OpenComPort();
    ShowPortState();
    // An adapter pulled out shows "NC" and is opened again when it is back.
    auto* watch = new gui::PortWatch(
        ComPort1, [this] { return closed_; }, this, gui::PortWatch::kIntervalMs, &portLease_);
    connect(watch, &gui::PortWatch::StateChanged, this, &TForm1::ShowPortState);
}

void TForm1::ShowPortState() {
    // A port gone within seconds of opening carries the watch's hint why.
    const auto* watch = findChild<gui::PortWatch*>();
    statusPanels_->SetPort(1, portName_, ComPort1.Connected(), watch ? watch->Hint() : std::string());
}

bool TForm1::OpenComPort() {
    // DTR and RTS go low on every opening (the port does that itself).
    return ComPort1.Open(portName_) == gktlink::OpenError::None && ComPort1.Connected();
}

void TForm1::StartServicesThread() {
    if (MainPanelControl != nullptr || closed_)
        return;
    MainPanelControl = std::make_unique<TMainPanelControl>(
        ServicesInputs{ComPort1, selectedIndexMirror, portLease_, requests_, keyMirror_});
    TMainPanelControl* t = MainPanelControl.get();
    connect(t, &TMainPanelControl::Message, this, &TForm1::ShowServiceMessage, Qt::QueuedConnection);
    MirrorKeyTable();
    t->start(QThread::NormalPriority);
}

void TForm1::StopServicesThread() {
    if (MainPanelControl != nullptr)
        MainPanelControl->Stop();
}

void TForm1::PauseServices() {
    portLease_.Acquire(gktlink::PortLease::Holder::Transfer);
}

void TForm1::ResumeServices() {
    portLease_.Release();
}

void TForm1::ShowServiceMessage(const config::ServiceMessage& message) {
    if (const auto* state = std::get_if<config::StatePanelShown>(&message)) {
        SetStatusPanelText(3, QString::fromStdString(state->text));
    } else if (const auto* firmware = std::get_if<config::FirmwarePanelShown>(&message)) {
        SetStatusPanelText(2, QString::fromStdString(firmware->text));
    } else if (const auto* duplicate = std::get_if<config::DuplicateKeyShown>(&message)) {
        if (!closed_)
            dialogs_.Warning(this, QString::fromStdString(duplicate->caption),
                             QString::fromStdString(duplicate->text));
        if (MainPanelControl != nullptr)
            MainPanelControl->DuplicateKeyClosed();
    } else if (!pages_->Deliver(message) && std::holds_alternative<config::KeyRowShown>(message)) {
        // Page 12 was left and its rows stored: the key is offered again the
        // next time it is presented.
        MirrorKeyTable();
    }
}

void TForm1::MirrorKeyTable() {
    KeyTableMirror::Keys keys;
    for (int row = 1; row <= config::kKeyTableRows; ++row)
        keys[size_t(row - 1)] = pages_->KeyCodeCell(row).toStdString();
    keyMirror_.Set(keys);
}

void TForm1::Timer1Timer() {
    transferHoldElapsed = true;
    Timer1->stop();
    if (readData_ != nullptr)
        readData_->Wake();
}

void TForm1::StartTransferHold() {
    Timer1->stop();
    // No less than the full hold (a coarse timer may fire 5% early).
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(1500);
    transferHoldElapsed = false;
    Timer1->start();
}

void TForm1::Timer2Timer() {
    Timer2->stop();
    StartServicesThread();
}

void TForm1::FormClose() {
    // The results are not looked at: the program ends in any case.
    WriteSettingsFile();
    StorePage(SelectedIndex());
    FinishRecovery(SaveConfiguration(QString::fromLatin1(kWorkingFileName)) == config::kCntOk);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // During a transfer (a termination signal; the modal dialog keeps the
    // user's close box away) the run stops between two exchanges and the
    // window closes once its handler has finished.
    if (readData_ != nullptr) {
        closeAfterTransfer_ = true;
        transferCancel_.Cancel();
        readData_->Abandon();
        event->ignore();
        return;
    }
    // The one close of the window saves; the program then ends. A request
    // that arrives after it (another start, a signal) finds it closed.
    if (!closed_) {
        closed_ = true;
        // The services thread goes first: it stops between two exchanges,
        // whatever it was waiting for, and then the files are written.
        StopServicesThread();
        FormClose();
        event->accept();
        emit Closed();
        return;
    }
    event->accept();
}

void TForm1::SetDefaultsAll() {
    document_.SetDefaults();
}

int TForm1::ReadSettingsFile() {
    return config::ReadSettingsFile(config::kSettingsFileName, portName_);
}

int TForm1::WriteSettingsFile() {
    return config::WriteSettingsFile(config::kSettingsFileName, portName_);
}

int TForm1::LoadConfiguration(const QString& fileName) {
    return document_.Load(LocalPath(fileName));
}

int TForm1::SaveConfiguration(const QString& fileName) {
    return config::SaveConfiguration(document_.Image(), LocalPath(fileName));
}

void TForm1::ShowAlreadyRunning() {
    if (closed_)
        return;
    gui::BringForward(this);
    // One box at a time, however many starts ask: a later request only
    // brings it forward, so memory and the time to close never grow.
    if (alreadyRunningBox_ != nullptr) {
        gui::BringForward(alreadyRunningBox_);
        return;
    }
    // Over a dialog the user has open, else it could not be answered.
    QWidget* owner = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget() : this;
    auto* box = new QMessageBox(QMessageBox::Warning, kTitle, QStringLiteral("Программа уже запущена"),
                                QMessageBox::Ok, owner);
    box->setObjectName(QStringLiteral("AlreadyRunningBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    alreadyRunningBox_ = box;
    // Not a nested loop: the request came through the event loop and other
    // requests may follow.
    box->open();
}

// ---------------------------------------------------------------- navigation

int TForm1::SelectedIndex() const {
    const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
    if (selected.isEmpty())
        return -1;
    return selected.first()->data(0, Qt::UserRole).toInt();
}

void TForm1::SelectIndex(int index) {
    if (index < 0 || index >= int(nodes_.size())) {
        TreeView1->clearSelection();
        return;
    }
    TreeView1->setCurrentItem(nodes_[size_t(index)]);
    nodes_[size_t(index)]->setSelected(true);
}

QWidget* TForm1::PanelFor(int index) const {
    const config::PageInfo* page = config::PageAt(index);
    if (page == nullptr)
        return nullptr;
    // The picture pages are the window's own; the others belong to the pages.
    switch (page->panel) {
    case config::PagePanel::ControllerPicture:
        return Panel10;
    case config::PagePanel::SensorPicture:
        return Panel7;
    case config::PagePanel::RelayPicture:
        return Panel8;
    default:
        return pages_->PanelFor(index);
    }
}

QWidget* TForm1::FrontPanel() const {
    return pageStack_->currentWidget();
}

void TForm1::BringToFront(QWidget* panel) {
    if (panel == nullptr)
        return;
    if (pageStack_->indexOf(panel) < 0)
        pageStack_->addWidget(panel);
    pageStack_->setCurrentWidget(panel);
    panel->raise();
}

void TForm1::StorePage(int index) {
    if (config::PageHoldsData(index))
        pages_->StorePage(index);
}

void TForm1::ShowPage(int index) {
    if (config::PageHoldsData(index))
        pages_->ShowPage(index);
}

void TForm1::TreeView1Change() {
    const int i = SelectedIndex();
    StorePage(shownPage_);
    if (const config::PageInfo* page = config::PageAt(i)) {
        // The key table's headers and row numbers come before its keys.
        if (page->panel == config::PagePanel::ArmInput)
            pages_->PrepareKeyTable();
        ShowPage(i);
        BringToFront(PanelFor(i));
    }
    shownPage_ = i;
    selectedIndexMirror = i;
    pages_->UpdateBarrierLabels();
}

// ---------------------------------------------------------------- status bar

QString TForm1::StatusPanelText(int panel) const {
    return statusPanels_->Text(panel);
}

void TForm1::SetStatusPanelText(int panel, const QString& text) {
    statusPanels_->SetText(panel, text);
}

// ---------------------------------------------------------------- dialogs

QString TForm1::FileFolder() const {
    // A configuration from the history has no file of its own: the dialogs
    // start where the user opened or saved a file last.
    const QString panel = StatusPanelText(0);
    return gui::IsHistoryOrigin(panel) ? gui::LastFolder(kCntKind) : QFileInfo(panel).absolutePath();
}

// ---------------------------------------------------------------- actions

void TForm1::FileNew1Execute() {
    // No question and no store: edits on the page shown give way to the
    // factory values.
    SetDefaultsAll();
    ShowPage(SelectedIndex());
    SetStatusPanelText(0, QString::fromLatin1(kWorkingFileName));
}

void TForm1::FileOpen1Execute() {
    const QString name = dialogs_.OpenFileName(this, kOpenCaption, FileFolder(), kFileFilter);
    if (name.isEmpty())
        return;
    gui::RememberFolder(kCntKind, name);
    OpenConfigurationFile(name);
}

void TForm1::OpenFileFromArgument(const QString& fileName) {
    if (closed_)
        return;
    gui::BringForward(this);
    OpenConfigurationFile(fileName);
}

void TForm1::OpenConfigurationFile(const QString& name, const QString& shown) {
    // The image is replaced only by a whole, valid file.
    if (const int result = LoadConfiguration(name); result != config::kCntOk) {
        dialogs_.Warning(this, kOpenCaption, QString::fromUtf8(config::text::CntLoadFailure(result)));
        return;
    }
    ShowPage(SelectedIndex());
    SetStatusPanelText(0, shown.isEmpty() ? name : shown);
}

void TForm1::FileSave1Execute() {
    const QString proposed = gui::IsHistoryOrigin(StatusPanelText(0)) ? QString() : StatusPanelText(0);
    // The file holds what the user sees.
    const int selected = SelectedIndex();
    StorePage(selected);
    ShowPage(selected);
    const QString name = dialogs_.SaveFileName(this, kSaveCaption, FileFolder(), proposed, kFileFilter);
    if (name.isEmpty())
        return;
    if (gui::InHistoryFolder(name)) {
        dialogs_.Warning(this, kSaveCaption, gui::HistorySaveRefusedText());
        return;
    }
    if (QFileInfo::exists(name) && dialogs_.Message(this, QMessageBox::Warning, kSaveCaption,
                                                    QStringLiteral("Файл уже существует, заменить?"),
                                                    QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    if (SaveConfiguration(name) != config::kCntOk) {
        dialogs_.Warning(this, kSaveCaption, QStringLiteral("Невозможно сохранить файл"));
        return;
    }
    gui::RememberFolder(kCntKind, name);
    SetStatusPanelText(0, name);
}

void TForm1::AbautExecute() {
    TAboutBox AboutBox(this);
    AboutBox.exec();
}

void TForm1::ComPortConfigExecute() {
    // The dialog holds the port while it is open: the services thread and
    // the port watch keep off it.
    gktlink::LeaseGuard lease(portLease_, gktlink::PortLease::Holder::PortSetup);
    TFormCOMPortConfig dialog(
        ComPort1, portName_, dialogs_, [this] { ShowPortState(); }, this);
    FormCOMPortConfig = &dialog;
    dialog.exec();
}

void TForm1::ProgrammExecute() {
    if (readData_ != nullptr || (fieldTools_ != nullptr && !fieldTools_->ReadyToProgram()))
        return;
    RunTransfer(Programm, gktlink::TransferMode::Program);
}

void TForm1::ReadConfExecute() {
    RunTransfer(ReadConf, gktlink::TransferMode::Read);
}

void TForm1::CompareConfExecute() {
    RunTransfer(CompareConf, gktlink::TransferMode::Compare);
}

void TForm1::RunTransfer(QAction* action, gktlink::TransferMode mode) {
    if (readData_ != nullptr)
        return;
    action->setEnabled(false);
    PauseServices();
    FormReadWriteAtion = nullptr;
    // The connection types are cleared before the page on screen is stored,
    // so that a connection page on screen keeps the type it shows.
    if (mode == gktlink::TransferMode::Program)
        document_.ClearConnectionTypes();
    // The page on screen goes into the image and, for program and compare,
    // shows the image as it will be sent or compared.
    StorePage(SelectedIndex());
    if (mode != gktlink::TransferMode::Read)
        ShowPage(SelectedIndex());

    transferCancel_.Reset();
    // The thread works on a copy; what it hands back is applied here, on the
    // window's thread, once it has ended.
    auto thread =
        std::make_unique<TReadData>(mode, document_.Copy(), ComPort1, transferHoldElapsed, transferCancel_);
    readData_ = thread.get();
    readData_->SetBackup(mode == gktlink::TransferMode::Program && fieldTools_ != nullptr &&
                         fieldTools_->BackupBeforeProgramming());
    // Both arrive from the transfer thread, queued onto this one.
    connect(readData_, &TReadData::HoldRequested, this, &TForm1::StartTransferHold);
    connect(readData_, &TReadData::CloseRequested, this, [this] {
        if (TFormReadWriteAtion* d = FormReadWriteAtion.load())
            d->CloseByRun();
        update();
    });
    readData_->start(QThread::NormalPriority);

    auto dialog = std::make_unique<TFormReadWriteAtion>(this);
    connect(&dialog->Status(), &gui::QueuedTransferStatus::FirmwareIdChanged, this,
            [this](const QString& id) { SetStatusPanelText(2, id); });
    FormReadWriteAtion = dialog.get();
    readData_->Wake();
    emit TransferDialogOpened(dialog.get());
    // Returns once the run has closed the dialog.
    dialog->exec();

    thread->Abandon();
    thread->wait();
    // A failed read hands back the copy unchanged: the document is left as
    // it was and nothing is announced.
    const config::ConfigImage& handed = thread->Handed().image;
    document_.Edit(config::ChangeKind::Transfer, [&](config::ConfigImage& image) { image = handed; });
    if (mode == gktlink::TransferMode::Read)
        ShowPage(SelectedIndex());
    TransferFinished(mode, *thread);
    thread.reset(); // waits for the thread's end
    readData_ = nullptr;
    FormReadWriteAtion = nullptr;
    dialog.reset();
    ResumeServices();
    action->setEnabled(true);

    if (closeAfterTransfer_) {
        closeAfterTransfer_ = false;
        close();
    }
}

} // namespace ostrel
