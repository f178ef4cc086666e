#include "configurator/mainform.h"

#include "gui/historydialog.h"
#include "gui/undoactions.h"

#include "configurator/abaut.h"
#include "configurator/comportconfig.h"
#include "configurator/core/cntfile.h"
#include "configurator/core/settingsfile.h"
#include "configurator/core/texts.h"
#include "configurator/fieldtools.h"
#include "configurator/readdata.h"
#include "configurator/readwriteaction.h"
#include "gui/picturepanel.h"
#include "gui/transferrunner.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QStackedLayout>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace {

const QString kTitle = QStringLiteral("Программатор GSM контроллера GKT4100");
const QString kFileFilter = QStringLiteral("Файлы конфигурации (*.cnt)");
const QString kOpenCaption = QStringLiteral("Открытие файла конфигурации");
const QString kSaveCaption = QStringLiteral("Сохранение конфигурации");
const QString kIcons = QStringLiteral(":/icons/");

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
    : gui::ProgramWindow(dialogs, port, parent) {
    InitResources();
    // A new window starts from cleared blocks (a new document's); FormCreate
    // fills them.

    // Menus and tool bar; the history, the differences, Правка and the field
    // tools come in after them (mainformextras.cpp).
    gui::WindowFrame frame{
        .title = kTitle,
        .icon = kIcons + QStringLiteral("app.svg"),
        .actions =
            {{"FileNew1", QStringLiteral("Установить стандартную конфигурацию"),
              QStringLiteral("Установить стандартную конфигурацию"), kIcons + QStringLiteral("new.svg"),
              gui::Slot(this, &TForm1::FileNew1Execute), &FileNew1},
             {"FileOpen1", QStringLiteral("Открыть файл конфигурации..."),
              QStringLiteral("Открыть файл конфигурации"), kIcons + QStringLiteral("open.svg"),
              gui::Slot(this, &TForm1::FileOpen1Execute), &FileOpen1},
             {"FileSave1", QStringLiteral("Сохранить текущую конфигурацию в файл..."),
              QStringLiteral("Сохранить текущую конфигурацию в файл"), kIcons + QStringLiteral("save.svg"),
              gui::Slot(this, &TForm1::FileSave1Execute), &FileSave1},
             {"ComPortConfig", QStringLiteral("COM порт..."), QStringLiteral("Настройка COM порта"),
              kIcons + QStringLiteral("comport.svg"), gui::Slot(this, &TForm1::ComPortConfigExecute),
              &ComPortConfig},
             {"Programm", QStringLiteral("Программировать"),
              QStringLiteral("Загрузить конфигурацию в контроллер"), kIcons + QStringLiteral("program.svg"),
              gui::Slot(this, &TForm1::ProgrammExecute), &Programm},
             {"ReadConf", QStringLiteral("Считать конфигурацию"),
              QStringLiteral("Считать конфигурацию контроллера"), kIcons + QStringLiteral("read.svg"),
              gui::Slot(this, &TForm1::ReadConfExecute), &ReadConf},
             {"CompareConf", QStringLiteral("Сравнить конфигурацию"),
              QStringLiteral("Сравнить текущую конфигурацию с конфигурацией контроллера"),
              kIcons + QStringLiteral("compare.svg"), gui::Slot(this, &TForm1::CompareConfExecute),
              &CompareConf},
             {"Abaut", QStringLiteral("О программе..."), QString(), kIcons + QStringLiteral("about.svg"),
              gui::Slot(this, &TForm1::AbautExecute), &Abaut},
             // The blanks belong to the caption.
             {"FileClose", QStringLiteral("Закрыть          Alt+F4"), QString(),
              kIcons + QStringLiteral("close.svg"), [this] { close(); }, &FileClose}},
        .menus = {{"MenuFile",
                   QStringLiteral("Файл"),
                   {"FileNew1", "FileOpen1", "FileSave1", "-", "FileClose"}},
                  {"MenuSettings", QStringLiteral("Настройка"), {"ComPortConfig"}},
                  {"MenuController", QStringLiteral("Контроллер"), {"Programm", "ReadConf", "CompareConf"}},
                  {"MenuHelp", QStringLiteral("?"), {"Abaut"}}},
        .tools = {
            {"FileNew1"}, {"FileOpen1"}, {"FileSave1"}, {}, {"Programm"}, {"ReadConf"}, {"CompareConf"}}};
    BuildFrame(std::move(frame));
    BuildExtraActions(menuBar()->findChild<QMenu*>(QStringLiteral("MenuFile")),
                      menuBar()->findChild<QMenu*>(QStringLiteral("MenuController")));
    BuildTree();
    BuildPageArea();
    // Widths and alignment of the four panels; the last one takes what is
    // left of the window's width. Panel 0 names the file in use.
    BuildStatusPanels(
        {{220, Qt::AlignLeft, true}, {60, Qt::AlignHCenter}, {70, Qt::AlignHCenter}, {0, Qt::AlignLeft}},
        true);
    SetStatusPanelText(1, QStringLiteral("NC"));
    FixClientSize(kClientWidth, kClientHeight);

    SetFileFlow({.filter = kFileFilter,
                 .openCaption = kOpenCaption,
                 .saveCaption = kSaveCaption,
                 .kind = QStringLiteral("cnt"),
                 .load =
                     [this](const QString& name) {
                         const int result = LoadConfiguration(name);
                         return result == config::kCntOk
                                    ? QString()
                                    : QString::fromUtf8(config::text::CntLoadFailure(result));
                     },
                 .save = [this](const QString& name) { return SaveConfiguration(name) == config::kCntOk; },
                 .loaded = [this] { ShowPage(SelectedIndex()); },
                 // The file holds what the user sees.
                 .beforeSave =
                     [this] {
                         const int selected = SelectedIndex();
                         StorePage(selected);
                         ShowPage(selected);
                     },
                 .history = history::Kind::Configuration});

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

// ---------------------------------------------------------------- start and end

void TForm1::FormCreate() {
    // The working files are opened by their bare names, in the current
    // folder: no working folder is set.
    TreeView1->expandAll();
    // The value lists belong to the pages, which fill them when they are built.
    if (ReadSettingsFile() != config::kSettingsOk)
        portName_ = config::kDefaultPortName;
    if (LoadConfiguration(WorkFile(kWorkingFileName)) != config::kCntOk)
        SetDefaultsAll();
    SetStatusPanelText(0, QString::fromLatin1(kWorkingFileName));
    OpenComPort();
    ShowPortState();
    StartPortWatch();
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
    connect(
        t, &TMainPanelControl::MessagesWaiting, this,
        [this, t] {
            for (const config::ServiceMessage& message : t->TakeMessages())
                ShowServiceMessage(message);
        },
        Qt::QueuedConnection);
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

void TForm1::Timer2Timer() {
    Timer2->stop();
    StartServicesThread();
}

void TForm1::FormClose() {
    // The results are not looked at: the program ends in any case.
    WriteSettingsFile();
    StorePage(SelectedIndex());
    FinishRecovery(SaveConfiguration(WorkFile(kWorkingFileName)) == config::kCntOk);
}

bool TForm1::ReadyToClose() {
    // During a transfer (a termination signal; the modal dialog keeps the
    // user's close box away) the run stops between two exchanges and the
    // window closes once its handler has finished.
    if (transfer_ != nullptr) {
        closeAfterTransfer_ = true;
        transfer_->Abandon();
        return false;
    }
    return true;
}

void TForm1::SaveWorkingFiles() {
    // The services thread goes first: it stops between two exchanges,
    // whatever it was waiting for, and then the files are written.
    StopServicesThread();
    FormClose();
}

void TForm1::SetDefaultsAll() {
    document_.SetDefaults();
}

int TForm1::ReadSettingsFile() {
    return config::ReadSettingsFile(LocalPath(WorkFile(config::kSettingsFileName)), portName_);
}

int TForm1::WriteSettingsFile() {
    return config::WriteSettingsFile(LocalPath(WorkFile(config::kSettingsFileName)), portName_);
}

int TForm1::LoadConfiguration(const QString& fileName) {
    return document_.Load(LocalPath(fileName));
}

int TForm1::SaveConfiguration(const QString& fileName) {
    return config::SaveConfiguration(document_.Image(), LocalPath(fileName));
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

// ---------------------------------------------------------------- actions

void TForm1::FileNew1Execute() {
    // No question and no store: edits on the page shown give way to the
    // factory values.
    SetDefaultsAll();
    ShowPage(SelectedIndex());
    SetStatusPanelText(0, QString::fromLatin1(kWorkingFileName));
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
    if (transfer_ != nullptr || (fieldTools_ != nullptr && !fieldTools_->ReadyToProgram()))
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
    if (transfer_ != nullptr)
        return;
    action->setEnabled(false);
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

    // The run works on a copy; what it hands back is applied here, on the
    // window's thread, once it has ended. It holds the port meanwhile: the
    // services thread hands it over between two of its exchanges.
    TReadData run(mode, document_.Copy());
    run.SetBackup(mode == gktlink::TransferMode::Program && fieldTools_ != nullptr &&
                  fieldTools_->BackupBeforeProgramming());
    auto runner = std::make_unique<gui::TransferRunner>(ComPort1, portLease_, transferHold_);
    transfer_ = runner.get();
    auto dialog = std::make_unique<TFormReadWriteAtion>(this);
    dialog->Follow(runner->Status());
    connect(&runner->Status(), &gui::QueuedTransferStatus::FirmwareIdChanged, this,
            [this](const QString& id) { SetStatusPanelText(2, id); });
    connect(runner.get(), &gui::TransferRunner::Finished, this, [this] {
        if (FormReadWriteAtion != nullptr)
            FormReadWriteAtion->Finish();
        update();
    });
    FormReadWriteAtion = dialog.get();
    runner->Start([&run](gktlink::Port& port, gktlink::TransferStatus& status,
                         const gktlink::CancelToken& cancel) { return run.Execute(port, status, cancel); });
    emit TransferDialogOpened(dialog.get());
    // Returns once the run has closed the dialog.
    dialog->exec();

    runner->Wait();
    // A failed read hands back the copy unchanged: the document is left as
    // it was and nothing is announced.
    const config::ConfigImage& handed = run.Handed().image;
    document_.Edit(config::ChangeKind::Transfer, [&](config::ConfigImage& image) { image = handed; });
    if (mode == gktlink::TransferMode::Read)
        ShowPage(SelectedIndex());
    TransferFinished(mode, run);
    transfer_ = nullptr;
    FormReadWriteAtion = nullptr;
    dialog.reset();
    runner.reset(); // gives the port back to the services thread
    action->setEnabled(true);

    if (closeAfterTransfer_) {
        closeAfterTransfer_ = false;
        close();
    }
}

} // namespace ostrel
