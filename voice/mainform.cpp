#include "voice/mainform.h"

#include "common/porttexts.h"
#include "gui/historydialog.h"
#include "gui/lastfolders.h"
#include "gui/programicon.h"
#include "gui/undoactions.h"

#include "gui/queuedtransferstatus.h"
#include "gui/transferrunner.h"
#include "gui/wheelguard.h"
#include "gui/widgetstyles.h"
#include "voice/abaut.h"
#include "voice/comportsetup.h"
#include "voice/core/settingsfile.h"
#include "voice/core/texts.h"
#include "voice/core/voicefile.h"
#include "voice/core/wavimport.h"
#include "voice/player.h"
#include "voice/readdata.h"
#include "voice/readwriteaction.h"
#include "voice/resources.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace vokalo {
namespace {

const QString kWavFilter = QStringLiteral("Звуковые файлы (*.wav)");
const QString kSeconds = QStringLiteral(" Сек.");
const QString kIcons = QStringLiteral(":/vokalo/icons/");
// The kind of file whose folder is remembered.
const QString kWavKind = QStringLiteral("wav");

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

QString Seconds(uint32_t samples) {
    return QString::fromStdString(voice::SecondsText(samples, '.'))
        .replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

TForm1::TForm1(gui::UserDialogs& dialogs, gktlink::Port& port, QWidget* parent)
    : gui::ProgramWindow(dialogs, &port, parent) {
    InitVokaloResources();
    // Hints are tool tips only: a status tip would hide the status panels.
    const QString about = QStringLiteral("О программе...");
    // The blanks belong to the caption.
    const QString close = QStringLiteral("Закрыть          Alt+F4");
    gui::WindowFrame frame{
        .title = kTitle,
        .icon = kIcons + QStringLiteral("app.svg"),
        .actions =
            {{"FileNew1", QStringLiteral("Очистить память"),
              QStringLiteral("Очистить память голосовых сообщений"), kIcons + QStringLiteral("new.svg"),
              gui::Slot(this, &TForm1::FileNew1Execute), &FileNew1},
             {"FileOpen1", QStringLiteral("Открыть файл голосовых сообщений..."),
              QStringLiteral("Открыть файл голосовых сообщений"), kIcons + QStringLiteral("open.svg"),
              gui::Slot(this, &TForm1::FileOpen1Execute), &FileOpen1},
             {"FileSave1", QStringLiteral("Сохранить голосовые сообщения в файл..."),
              QStringLiteral("Сохранить голосовые сообщения в файл"), kIcons + QStringLiteral("save.svg"),
              gui::Slot(this, &TForm1::FileSave1Execute), &FileSave1},
             {"Programm", QStringLiteral("Программировать"),
              QStringLiteral("Загрузить звуковые сообщения в контроллер"),
              kIcons + QStringLiteral("program.svg"), gui::Slot(this, &TForm1::ProgrammExecute), &Programm},
             {"ReadConf", QStringLiteral("Считать"),
              QStringLiteral("Считать звуковые сообщения из контроллера"),
              kIcons + QStringLiteral("read.svg"), gui::Slot(this, &TForm1::ReadConfExecute), &ReadConf},
             {"CompareConf", QStringLiteral("Сравнить"),
              QStringLiteral("Сравнить текущую конфигурацию с конфигурацией контроллера"),
              kIcons + QStringLiteral("compare.svg"), gui::Slot(this, &TForm1::CompareConfExecute),
              &CompareConf},
             {"ComPortConfig", QStringLiteral("COM порт..."), QStringLiteral("Настройка COM порта"),
              kIcons + QStringLiteral("comport.svg"), gui::Slot(this, &TForm1::ComPortConfigExecute),
              &ComPortConfig},
             {"Abaut", about, about, kIcons + QStringLiteral("about.svg"),
              gui::Slot(this, &TForm1::AbautExecute), &Abaut},
             {"N7", close, close, kIcons + QStringLiteral("close.svg"), gui::Slot(this, &TForm1::N7Click),
              &N7},
             // The history (mainformhistory.cpp).
             {"History1", QStringLiteral("История..."),
              QStringLiteral("Голосовые сообщения, записанные в контроллер и считанные из него"), QString(),
              gui::Slot(this, &TForm1::HistoryExecute), &History1}},
        .menus = {{"MenuFile",
                   QStringLiteral("Файл"),
                   {"FileNew1", "FileOpen1", "FileSave1", "History1", "-", "N7"}},
                  {"MenuSettings", QStringLiteral("Настройка"), {"ComPortConfig"}},
                  {"MenuController", QStringLiteral("Контроллер"), {"Programm", "ReadConf", "CompareConf"}},
                  {"MenuHelp", QStringLiteral("?"), {"Abaut"}}},
        // The three text buttons follow their actions (caption, enabled
        // state) but keep a hint of their own where they have one.
        .tools = {{"FileNew1", "SpeedButton7"},
                  {"FileOpen1", "SpeedButton2"},
                  {"FileSave1", "SpeedButton3"},
                  {},
                  {"Programm", "SpeedButton6", true},
                  {"ReadConf", "SpeedButton8", true},
                  {"CompareConf", "SpeedButton9", true,
                   QStringLiteral("Сравнить настоящие звуковые сообщения с сообщениями контроллера")}},
        .toolBarHeight = 33};
    BuildFrame(std::move(frame));
    BuildClientArea();
    // The file name, the port, the firmware identifier; the last panel takes
    // the rest of the row.
    BuildStatusPanels({{320, Qt::AlignLeft, true},
                       {60, Qt::AlignHCenter, true},
                       {70, Qt::AlignHCenter},
                       {0, Qt::AlignLeft}},
                      false);
    BuildPhraseTools();
    // The event list changes only when it has the focus, never under a
    // resting pointer.
    gui::GuardWheel(this);
    // Below the specified controls, the selected event's phrase.
    FixClientSize(kClientWidth, kClientHeight + kPhraseAreaHeight);

    // Chosen files are shown by their full paths; the save dialog's default
    // extension: a name typed without one gets ".vce".
    SetFileFlow({.filter = QStringLiteral("Файлы голосовых сообщений (*.vce)"),
                 .openCaption = Text(voice::text::kVoiceOpenCaption),
                 .saveCaption = Text(voice::text::kVoiceSaveCaption),
                 .kind = QStringLiteral("vce"),
                 .load =
                     [this](const QString& path) {
                         const int result = LoadVoiceFile(path);
                         return result == voice::kVoiceOk
                                    ? QString()
                                    : QString::fromUtf8(voice::text::VoiceLoadFailure(result));
                     },
                 .save = [this](const QString& path) { return SaveVoiceFile(path) == voice::kVoiceOk; },
                 .beforeSave = [this] { document_.BuildImage(); },
                 .absolutePaths = true,
                 .defaultSuffix = QStringLiteral("vce"),
                 .openAtLastFolder = true,
                 .bareNameAtLastFolder = true,
                 .history = history::Kind::Voice});

    ComboBoxEvents->setCurrentIndex(0);
    UpdateMemoryInfo();
    // Whatever changes the phrases, the duration, the memory bar and the
    // phrase tools follow.
    document_.Listen([this](const voice::VoiceChange&) { UpdateMemoryInfo(); });
    // Правка: every change of the phrases can be taken back; "Удалить" and
    // "Очистить память" ask no question.
    gui::AddUndoActions(
        gui::EditMenu(*this), *this, [this] { document_.Undo(); }, [this] { document_.Redo(); });
    document_.Listen([this](const voice::VoiceChange&) {
        gui::UpdateUndoActions(*this, document_.CanUndo(), document_.CanRedo());
    });
    FormCreate();
    // The phrase of the event shown is drawn, and its loudness measured,
    // once the window is up.
    phraseLater_ = false;
    AfterFirstPaint([this] { ShowPhrase(); });
    // The phrases the window starts with are not a change to take back.
    document_.ForgetHistory();
    gui::UpdateUndoActions(*this, false, false);
}

TForm1::~TForm1() {
    StopTransfer();
    if (player_ != nullptr)
        player_->Stop();
}

void TForm1::BuildClientArea() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(6, 2, 6, 2);
    column->setSpacing(2);

    auto* GroupBox1 = new QGroupBox(QStringLiteral(" Звуковые сообщения "), client);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid1 = new QGridLayout(GroupBox1);
    grid1->setContentsMargins(8, 4, 8, 6);
    grid1->setHorizontalSpacing(8);
    grid1->setVerticalSpacing(4);
    auto* Label1 = new QLabel(QStringLiteral("Событие"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBoxEvents = new QComboBox(GroupBox1);
    ComboBoxEvents->setObjectName(QStringLiteral("ComboBoxEvents"));
    ComboBoxEvents->setEditable(false);
    ComboBoxEvents->setMaxVisibleItems(10);
    gui::KeepMaxVisibleItems(ComboBoxEvents);
    for (const char* event : voice::text::kEvents)
        ComboBoxEvents->addItem(Text(event));
    connect(ComboBoxEvents, &QComboBox::currentIndexChanged, this, &TForm1::ComboBoxEventsChange);
    BitBtn1 = new QPushButton(gui::ProgramIcon(QStringLiteral(":/vokalo/icons/import.svg")),
                              QStringLiteral("Открыть"), GroupBox1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Загрузить новый звуковой фрагмент"));
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    BitBtn2 = new QPushButton(gui::ProgramIcon(QStringLiteral(":/vokalo/icons/delete.svg")),
                              QStringLiteral("Удалить"), GroupBox1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setToolTip(QStringLiteral("Удалить звуковой фрагмент"));
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    auto* Label2 = new QLabel(QStringLiteral("Продолжительность звукового фрагмента"), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    EditFragmentTime = new QLineEdit(GroupBox1);
    EditFragmentTime->setObjectName(QStringLiteral("EditFragmentTime"));
    EditFragmentTime->setReadOnly(true);
    EditFragmentTime->setFixedWidth(70);
    for (QPushButton* b : {BitBtn1, BitBtn2})
        b->setFixedWidth(84);
    grid1->addWidget(Label1, 0, 0);
    auto* eventRow = new QHBoxLayout();
    eventRow->setSpacing(6);
    eventRow->addWidget(ComboBoxEvents, 1);
    eventRow->addWidget(MakePlayButton(GroupBox1));
    grid1->addLayout(eventRow, 0, 1);
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn2);
    row->addStretch(1);
    row->addWidget(Label2);
    row->addWidget(EditFragmentTime);
    grid1->addLayout(row, 1, 0, 1, 2);
    grid1->setColumnStretch(1, 1);

    auto* GroupBox2 = new QGroupBox(QStringLiteral(" Память голосовых сообщений "), client);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* grid2 = new QGridLayout(GroupBox2);
    grid2->setContentsMargins(8, 4, 8, 6);
    grid2->setHorizontalSpacing(8);
    grid2->setVerticalSpacing(4);
    auto* Label4 = new QLabel(QStringLiteral("Индикатор использования памяти:"), GroupBox2);
    Label4->setObjectName(QStringLiteral("Label4"));
    ProgressBar1 = new QProgressBar(GroupBox2);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    gui::ShowAnyProgress(ProgressBar1);
    ProgressBar1->setFixedHeight(16);
    Label3 = new QLabel(GroupBox2);
    Label3->setObjectName(QStringLiteral("Label3"));
    grid2->addWidget(Label4, 0, 0);
    grid2->addWidget(ProgressBar1, 0, 1);
    // Under the indicator, on its scale: each event's share.
    grid2->addWidget(BuildMemoryMap(GroupBox2), 1, 1);
    grid2->addWidget(Label3, 2, 0, 1, 2);
    grid2->setColumnStretch(1, 1);

    column->addWidget(GroupBox1);
    column->addWidget(GroupBox2);
    column->addWidget(BuildPhraseArea(client));
    column->addStretch(1);
    setCentralWidget(client);
}

int TForm1::SelectedEvent() const {
    return ComboBoxEvents->currentIndex();
}

void TForm1::SelectEvent(int event) {
    ComboBoxEvents->setCurrentIndex(event);
}

int TForm1::LoadVoiceFile(const QString& path) {
    return document_.Load(LocalPath(path));
}

int TForm1::SaveVoiceFile(const QString& path) {
    return voice::SaveVoiceFile(LocalPath(path), Working().Image);
}

int TForm1::ReadSettingsFile() {
    return voice::ReadSettingsFile(LocalPath(WorkFile(voice::kSettingsFileName)), portName_);
}

int TForm1::WriteSettingsFile() {
    return voice::WriteSettingsFile(LocalPath(WorkFile(voice::kSettingsFileName)), portName_);
}

void TForm1::FormCreate() {
    // The working files stay in the folder the program started in.
    SetWorkDir(voice::WorkDir());
    if (ReadSettingsFile() != voice::kSettingsOk)
        portName_ = voice::kDefaultPortName;
    // A missing or damaged working file gives an empty set, silently.
    if (LoadVoiceFile(WorkFile(voice::kWorkingVoiceFile)) != voice::kVoiceOk)
        document_.Clear();
    SetStatusPanelText(0, QString::fromLatin1(voice::kWorkingVoiceFile));
    SetStatusPanelText(1, QStringLiteral("NC"));
    OpenComPort(false);
    ShowPortState();
    StartPortWatch();
    // The port's error is told once the window is up and the program can be
    // closed by a signal or another start's request while the box is open.
    if (!ComPort1.Connected())
        QTimer::singleShot(0, this, [this, error = lastOpenError_] {
            if (error != gktlink::OpenError::None && !closed_)
                dialogs_.Message(this, QMessageBox::Critical, kTitle,
                                 QString::fromStdString(porttexts::OpenErrorText(error, portName_)),
                                 QMessageBox::Ok);
        });
}

void TForm1::FormClose() {
    // Failures are not shown: the program is going away.
    WriteSettingsFile();
    document_.BuildImage();
    SaveVoiceFile(WorkFile(voice::kWorkingVoiceFile));
}

bool TForm1::OpenComPort(bool tell) {
    if (ComPort1.Connected() && ComPort1.Name() == portName_)
        return true;
    if (ComPort1.Connected())
        ComPort1.Close();
    const gktlink::OpenError error = ComPort1.Open(portName_);
    lastOpenError_ = error;
    if (error != gktlink::OpenError::None && tell)
        dialogs_.Message(this, QMessageBox::Critical, kTitle,
                         QString::fromStdString(porttexts::OpenErrorText(error, portName_)), QMessageBox::Ok);
    return ComPort1.Connected();
}

void TForm1::UpdateMemoryInfo() {
    const int event = SelectedEvent();
    const voice::VoiceBank& working = Working();
    const uint32_t count = event >= 0 ? working.Slots[size_t(event)].Count : 0;
    EditFragmentTime->setText(Seconds(count) + kSeconds);
    ProgressBar1->setRange(0, int(voice::kSampleCapacity));
    ProgressBar1->setValue(int(working.UsedSamples()));
    Label3->setText(QStringLiteral("Занято: ") + Seconds(working.UsedSamples()) + kSeconds +
                    QStringLiteral("    Свободно: ") + Seconds(working.FreeSamples()) + kSeconds);
    UpdatePhraseTools();
}

void TForm1::ComboBoxEventsChange() {
    UpdateMemoryInfo();
}

void TForm1::BitBtn1Click() {
    const QString path =
        dialogs_.OpenFileName(this, Text(voice::text::kOpenCaption), gui::LastFolder(kWavKind), kWavFilter);
    if (path.isEmpty())
        return;
    gui::RememberFolder(kWavKind, path);
    const int slot = SelectedEvent();
    StorePhrase([&](voice::VoiceBank& bank, const std::function<void()>& truncated) {
        return voice::ImportWav(bank, uint8_t(slot), LocalPath(path), truncated);
    });
    // A refusal for want of memory has emptied the slot already (and said
    // so through the document); a file refused outright changed nothing,
    // and the window still shows the event afresh.
    UpdateMemoryInfo();
}

voice::WavResult TForm1::StorePhrase(
    const std::function<voice::WavImport(voice::VoiceBank&, const std::function<void()>&)>& store) {
    voice::WavImport stored;
    document_.Edit(voice::VoiceChangeKind::Import, [&](voice::VoiceBank& bank) {
        stored = store(bank, [this] {
            dialogs_.Warning(this, Text(voice::text::kLoadCaption), Text(voice::text::kTruncated));
        });
    });
    if (stored.result != voice::WavResult::Loaded)
        dialogs_.Warning(this, Text(voice::WavCaption(stored.result)),
                         Text(voice::WavMessage(stored.result)));
    return stored.result;
}

void TForm1::BitBtn2Click() {
    const auto slot = uint8_t(SelectedEvent());
    document_.Edit(voice::VoiceChangeKind::Delete, [slot](voice::VoiceBank& bank) { bank.ClearSlot(slot); });
    // Deleting an empty event changes nothing; the event is shown afresh all the same.
    UpdateMemoryInfo();
}

void TForm1::FileNew1Execute() {
    SelectEvent(0);
    document_.Clear();
}

void TForm1::N7Click() {
    close();
}

void TForm1::AbautExecute() {
    TAboutBox box(this);
    box.exec();
}

void TForm1::ComPortConfigExecute() {
    // The dialog holds the port while it is open: the port watch keeps off it.
    gktlink::LeaseGuard lease(portLease_, gktlink::PortLease::Holder::PortSetup);
    TFormCOMPortSetup dialog(
        ComPort1, portName_, [this] { return OpenComPort(true); }, [this] { ShowPortPanel(); }, this);
    dialog.exec();
}

void TForm1::ProgrammExecute() {
    RunTransfer(gktlink::TransferMode::Program, Programm);
}

void TForm1::ReadConfExecute() {
    RunTransfer(gktlink::TransferMode::Read, ReadConf);
}

void TForm1::CompareConfExecute() {
    RunTransfer(gktlink::TransferMode::Compare, CompareConf);
}

void TForm1::RunTransfer(gktlink::TransferMode mode, QAction* action) {
    if (transfer_ != nullptr || closed_)
        return;
    action->setEnabled(false);
    document_.BuildImage();

    voice::TransferControls controls;
    // The run works on a copy of the image and hands back what it read; it
    // holds the port meanwhile and stops on the dialog's Cancel.
    TReadData run(mode, Working().Image, controls);
    auto runner =
        std::make_unique<gui::TransferRunner>(ComPort1, portLease_, transferHold_, &controls.cancel);
    auto dialog = std::make_unique<TFormReadWriteAtion>(controls, this);
    TFormReadWriteAtion* d = dialog.get();
    controls.showCompareChoice = [d] {
        QMetaObject::invokeMethod(d, &TFormReadWriteAtion::ShowCompareChoice, Qt::QueuedConnection);
    };
    controls.freezeCompareChoice = [d] {
        QMetaObject::invokeMethod(d, &TFormReadWriteAtion::FreezeCompareChoice, Qt::QueuedConnection);
    };
    // What the run reports reaches the dialog and the firmware panel on this
    // thread, in order, the progress merged.
    d->Follow(runner->Status());
    connect(&runner->Status(), &gui::QueuedTransferStatus::FirmwareIdChanged, this,
            [this](const QString& id) { SetStatusPanelText(2, id); });
    connect(runner.get(), &gui::TransferRunner::Finished, d, [this, d] {
        d->Finish();
        update();
    });
    // The dialog exists before the run starts, so its first status text
    // always has a place to go.
    FormReadWriteAtion = d;
    transfer_ = runner.get();
    transferRun_ = &run;
    runner->Start([&run](gktlink::Port& port, gktlink::TransferStatus& status,
                         const gktlink::CancelToken& cancel) { return run.Execute(port, status, cancel); });
    dialog->exec();
    runner->Wait();
    TransferEnded(run);
    transfer_ = nullptr;
    transferRun_ = nullptr;
    FormReadWriteAtion = nullptr;
    dialog.reset();
    runner.reset();
    action->setEnabled(true);
}

void TForm1::TransferEnded(const TReadData& run) {
    RecordHistory(run.TransferMode, run.Result(), run.ReceivedImage());
    // After a read that failed or was cancelled the copy still holds what
    // BuildImage wrote, so the phrases stay as they were.
    if (run.TransferMode == gktlink::TransferMode::Read)
        document_.ApplyImage(run.WorkingImage(), voice::VoiceChangeKind::Transfer);
}

void TForm1::StopTransfer() {
    if (transfer_ == nullptr)
        return;
    transfer_->Abandon();
    transfer_->Wait();
    // A read that had finished is kept: the working files get its phrases.
    if (transferRun_->TransferMode == gktlink::TransferMode::Read &&
        transferRun_->Result() == gktlink::TransferOutcome::Success)
        document_.ApplyImage(transferRun_->WorkingImage(), voice::VoiceChangeKind::Transfer);
    if (FormReadWriteAtion != nullptr)
        FormReadWriteAtion->Finish();
}

bool TForm1::ReadyToClose() {
    StopTransfer();
    return true;
}

void TForm1::SaveWorkingFiles() {
    FormClose();
}

} // namespace vokalo
