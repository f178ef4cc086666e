// Window tests of the voice message programmer: the frame, the memory
// indicator, the event list, WAV import, voice files, start-up and shutdown
// with the working files, the COM port dialog, and the three controller
// actions through the progress dialog against the in-process controller.

#include "common/porttexts.h"
#include "gui/comportcombobox.h"
#include "gui/singleinstance.h"
#include "gui/translations.h"
#include "simulator/controller.h"
#include "simulator/simulatedport.h"
#include "tests/support/alreadyrunning.h"
#include "tests/support/scripteddialogs.h"
#include "voice/abaut.h"
#include "voice/comportsetup.h"
#include "voice/core/settingsfile.h"
#include "voice/core/voicefile.h"
#include "voice/mainform.h"
#include "voice/readwriteaction.h"
#include "wavfixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <signal.h>
#include <thread>

using testsupport::ScriptedDialogs;
using vokalo::TForm1;
using vokalo::TFormReadWriteAtion;

namespace {

// A port in front of the in-process controller that can hold the transfer
// thread at a chosen write (until the test lets it go) or slow every write
// down, so that the window's thread can act in the middle of a run.
class HeldPort : public gktlink::Port {
  public:
    // Wraps a SimulatedPort built on the given controller. Every Port call except WriteAll passes
    // straight to it, so only the timing of writes differs from a plain simulated port.
    explicit HeldPort(gktsim::Controller& controller) : port_(controller) {}

    // The write with this number (1 = the first) waits until Release().
    std::atomic<int> holdAtWrite{0};
    // Milliseconds of sleep added before every write, including a held one once it is released.
    // Zero or less adds nothing. With 1 ms, a program run of thousands of writes lasts seconds,
    // long enough to close the window in the middle of it.
    std::atomic<int> writeDelayMs{0};
    // Set by the transfer thread when it reaches the held write, before it starts waiting. The
    // window's thread polls it to know the run is parked.
    std::atomic<bool> held{false};
    // Lets a held write go on. released_ never goes back to false, so after this no later write
    // can be held.
    void Release() { released_ = true; }

    gktlink::OpenError Open(const std::string& name) override { return port_.Open(name); }
    void Close() override { port_.Close(); }
    bool Connected() const override { return port_.Connected(); }
    std::string Name() const override { return port_.Name(); }
    void ClearQueues() override { port_.ClearQueues(); }
    // Runs on the transfer thread, while holdAtWrite, writeDelayMs and Release are used from the
    // window's thread; hence the atomics. Example: holdAtWrite 3 lets writes 1 and 2 through, and
    // write 3 sleeps in 2 ms steps until Release.
    bool WriteAll(const uint8_t* data, size_t size) override {
        // The pre-increment makes the first write number 1. A holdAtWrite of 0 therefore never
        // matches, so a HeldPort left at its defaults never holds.
        if (++writes_ == holdAtWrite.load()) {
            held = true;
            while (!released_.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (const int ms = writeDelayMs.load(); ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return port_.WriteAll(data, size);
    }
    size_t Read(uint8_t* data, size_t size) override { return port_.Read(data, size); }
    void SetBaudRate(int baud) override { port_.SetBaudRate(baud); }
    int BaudRate() const override { return port_.BaudRate(); }
    // Gives direct access to the wrapped simulated port.
    gktsim::SimulatedPort& Inner() { return port_; }

  private:
    gktsim::SimulatedPort port_;
    // The number of writes made so far, compared with holdAtWrite before each write is passed on.
    std::atomic<int> writes_{0};
    std::atomic<bool> released_{false};
};

// One status line as the progress dialog showed it, together with whether the compare check box
// was visible at that moment.
struct Shown {
    QString text;
    QColor colour;
    // Sampled when StatusShown fires, so it tells whether the check box was visible when that line
    // appeared.
    bool checkBoxVisible;
};

// Watches for the progress dialog of a run: records every status line and
// lets the test act when the dialog appears or a status is shown.
class DialogWatch : public QObject {
  public:
    // Every status line of the watched dialog, in the order StatusShown reported them.
    QList<Shown> shown;
    QList<int> progressAtStatus;
    // The dialog last seen being shown. Events from any other object are ignored by the filter.
    TFormReadWriteAtion* dialog = nullptr;
    // Read from the check box when the dialog hides. It stays true if no Hide was seen.
    bool checkBoxEnabledAtEnd = true;
    // Called once per dialog from its Show event, right after the status signal is connected. That
    // is while the modal run is still going, so the test can act in the middle of a run.
    std::function<void(TFormReadWriteAtion*)> onShow;
    // Called after each status line has been recorded, with the dialog and the line's text.
    std::function<void(TFormReadWriteAtion*, const QString&)> onStatus;
    // Restarted on every status line. At Hide it measures how long the last line stayed on screen.
    QElapsedTimer sinceLastStatus;
    // Milliseconds between the last status line and the dialog hiding. It is -1 if no status line
    // came before the Hide.
    qint64 finalHoldMs = -1;

    // Filters every event of the whole application, so the dialog is caught without the test
    // holding a pointer to it. The destructor removes the filter, so later tests are not watched.
    DialogWatch() { qApp->installEventFilter(this); }
    ~DialogWatch() override { qApp->removeEventFilter(this); }

    // Only the text of each line, for comparing with the expected lists.
    QStringList Texts() const {
        QStringList t;
        for (const Shown& s : shown)
            t << s.text;
        return t;
    }

  protected:
    // Always returns false, so every event still reaches its target; the filter only observes.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* d = qobject_cast<TFormReadWriteAtion*>(watched);
        if (d == nullptr)
            return false;
        // A second Show of the dialog already watched is ignored, so its status signal is not
        // connected twice and no line is recorded twice.
        if (event->type() == QEvent::Show && dialog != d) {
            dialog = d;
            // The watch is the connection's context, so the lambda is dropped when the watch is
            // destroyed. It captures d so the visibility check reads that very dialog.
            connect(d, &TFormReadWriteAtion::StatusShown, this,
                    [this, d](const QString& text, const QColor& c) {
                        shown.append({text, c, d->CompareConfCheckBox->isVisible()});
                        sinceLastStatus.start();
                        if (onStatus)
                            onStatus(d, text);
                    });
            if (onShow)
                onShow(d);
        } else if (event->type() == QEvent::Hide && d == dialog) {
            // An invalid timer means no status line was shown before the dialog hid.
            finalHoldMs = sinceLastStatus.isValid() ? sinceLastStatus.elapsed() : -1;
            checkBoxEnabledAtEnd = d->CompareConfCheckBox->isEnabled();
        }
        return false;
    }
};

// Colours the tests expect for a final status line: red for failed or differing runs, blue for
// successful ones.
const QColor kRed(Qt::red);
const QColor kBlue(Qt::blue);

// Puts a phrase of n samples (a tone) into a slot.
void Fill(voice::VoiceBank& bank, int slot, uint32_t n) {
    // Clearing first makes n the slot's exact count rather than an addition to what was there.
    bank.ClearSlot(uint8_t(slot));
    for (uint32_t i = 0; i < n; ++i)
        bank.AddSample(uint8_t(slot), int16_t(9000 * std::sin(double(i) * 0.07 + slot)));
}

// The same through the window's document, as the window's own edits go.
void Fill(voice::VoiceDocument& document, int slot, uint32_t n) {
    // Goes through Edit with the Import kind, so the change reaches the document's listeners and
    // undo history as a window edit does. The bank overload above skips both.
    document.Edit(voice::VoiceChangeKind::Import, [&](voice::VoiceBank& bank) { Fill(bank, slot, n); });
}

// Copies exactly s.size() bytes, zero bytes included.
QByteArray Bytes(const std::string& s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

// A missing or unopenable file gives an empty array, so a comparison with expected bytes fails
// instead of throwing.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failing QVERIFY or QCOMPARE here returns from this helper only, but the failure is still
// recorded for the running test.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// One sample count per slot, in slot order. Comparing two such vectors checks that no slot changed
// length.
std::vector<uint32_t> Counts(const voice::VoiceBank& bank) {
    std::vector<uint32_t> c;
    for (const auto& s : bank.Slots)
        c.push_back(s.Count);
    return c;
}

} // namespace

class VokaloWindowTest : public QObject {
    Q_OBJECT
  private:
    // The temporary folder that becomes the process's current folder. Every window reads and
    // writes default.vce and vkl.cfg there.
    QTemporaryDir work_;
    // Records the message boxes and file dialogs the window asks for and gives the scripted
    // answers. It is reset at the start of each test.
    ScriptedDialogs dialogs_;
    // The in-process controller behind every port the tests build. init replaces it before each
    // test.
    gktsim::Controller controller_;
    // Rebuilt in init after controller_, since the port is built on the controller and must see
    // the fresh one.
    std::unique_ptr<gktsim::SimulatedPort> port_;

    // Every window shares the test's dialogs and port, so a test reads what the window asked for
    // through dialogs_.
    std::unique_ptr<TForm1> NewForm() { return std::make_unique<TForm1>(dialogs_, *port_); }
    QString Work(const QString& name) const { return work_.filePath(name); }
    // Runs an action that shows a modal dialog; returns when it has ended.
    static void RunModal(const std::function<void()>& action) {
        bool done = false;
        QTimer::singleShot(0, [&] {
            action();
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    }

  private slots:
    void initTestCase();
    void init();

    void frameHasTitleSizeToolBarMenusAndPanels();
    void memoryText_data();
    void memoryText();
    void smallUseShowsOnTheMemoryBar();
    void eventChangeDeleteAndClear();
    void undoBringsBackDeletedAndClearedPhrases();
    void wavImport_data();
    void wavImport();
    void wavImportCutsToFreeMemory();
    void openVoiceFile_data();
    void openVoiceFile();
    void saveVoiceFile();
    void startWithWorkingFilesAndCloseWritesThem();
    void startWithDamagedWorkingFile();
    void portErrorAtStartIsShown();
    void comPortDialog();
    void alreadyRunningMessage();
    void eventListShowsTenEvents();
    void compareChoiceCaptionIsWhole();
    void programEndsOnSignalsAndGuardsOneCopy();
    void aboutBox();

    void transferTexts_data();
    void transferTexts();
    void cancelDuringIdentificationStopsAfterFirstChunk();
    void uncheckedBoxProgramsWithoutReadBack();
    void readReplacesPhrases();
    void failedReadKeepsPhrases();
    void closingDuringTransferEndsRunAndWritesFiles();
};

void VokaloWindowTest::initTestCase() {
    QVERIFY(work_.isValid());
    // The working folder is read once per process: every window of this
    // test runs in the same folder.
    QVERIFY(QDir::setCurrent(work_.path()));
    // WorkDir must equal the current folder with a trailing slash. That only holds if it is first
    // read after the setCurrent above.
    QCOMPARE(QString::fromStdString(voice::WorkDir()), QDir::currentPath() + QLatin1Char('/'));
}

// Before each test: no working files, fresh dialogs, a controller in its default-constructed state
// and a new port on it. A window built in the test therefore starts as in an empty folder.
void VokaloWindowTest::init() {
    QFile::remove(Work(QStringLiteral("default.vce")));
    QFile::remove(Work(QStringLiteral("vkl.cfg")));
    dialogs_ = ScriptedDialogs();
    controller_ = gktsim::Controller();
    port_ = std::make_unique<gktsim::SimulatedPort>(controller_);
}

void VokaloWindowTest::frameHasTitleSizeToolBarMenusAndPanels() {
    auto form = NewForm();
    form->show();
    QCOMPARE(form->windowTitle(), vokalo::kTitle);
    QCOMPARE(form->width(), TForm1::kClientWidth);
    // The specified client area; the phrase's area below its controls makes
    // the window taller, and the specified areas keep their places within it.
    QCOMPARE(form->height(), TForm1::kClientHeight + TForm1::kPhraseAreaHeight + form->menuBar()->height());
    // The memory indicator must end above the phrase area, and above the status bar within the
    // specified client area.
    auto* memoryBox = form->findChild<QWidget*>(QStringLiteral("GroupBox2"));
    auto* phraseArea = form->findChild<QWidget*>(QStringLiteral("GroupBox3"));
    QVERIFY(memoryBox && phraseArea);
    const int memoryBottom = memoryBox->mapTo(form.get(), QPoint(0, memoryBox->height())).y();
    QVERIFY(memoryBottom <= phraseArea->mapTo(form.get(), QPoint()).y());
    QVERIFY(memoryBottom <= form->menuBar()->height() + TForm1::kClientHeight - form->statusBar()->height());
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(form->minimumSize(), form->maximumSize());

    auto* bar = form->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    QVERIFY(bar);
    // The three icon-only tool buttons must each have an icon and show nothing else.
    for (const char* name : {"SpeedButton7", "SpeedButton2", "SpeedButton3"}) {
        auto* b = bar->findChild<QToolButton*>(QString::fromLatin1(name));
        QVERIFY2(b && !b->icon().isNull() && b->toolButtonStyle() == Qt::ToolButtonIconOnly, name);
    }
    const struct {
        const char* name;
        const char* text;
        const char* hint;
    } textButtons[] = {
        {"SpeedButton6", "Программировать", "Загрузить звуковые сообщения в контроллер"},
        {"SpeedButton8", "Считать", "Считать звуковые сообщения из контроллера"},
        {"SpeedButton9", "Сравнить", "Сравнить настоящие звуковые сообщения с сообщениями контроллера"},
    };
    // Each controller button is 150 pixels wide and must end inside the window's width.
    for (const auto& t : textButtons) {
        auto* b = bar->findChild<QToolButton*>(QString::fromLatin1(t.name));
        QVERIFY2(b, t.name);
        QCOMPARE(b->text(), QString::fromUtf8(t.text));
        QCOMPARE(b->toolTip(), QString::fromUtf8(t.hint));
        QCOMPARE(b->width(), 150);
        QVERIFY(b->x() + b->width() <= form->width());
    }

    QStringList menus;
    // Builds one line per menu, "Title: item | item", with "-" for separators, so the whole menu
    // structure is compared in one QCOMPARE.
    for (QAction* menu : form->menuBar()->actions()) {
        QStringList items;
        for (QAction* a : menu->menu()->actions()) {
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
            // Hints are tool tips only: a status tip would hide the panels.
            QVERIFY(a->statusTip().isEmpty());
        }
        menus << menu->text() + QStringLiteral(": ") + items.join(QStringLiteral(" | "));
    }
    QCOMPARE(menus,
             QStringList({
                 QStringLiteral(
                     "Файл: Очистить память | Открыть файл голосовых сообщений... | "
                     "Сохранить голосовые сообщения в файл... | История... | - | Закрыть          Alt+F4"),
                 QStringLiteral("Правка: Отменить | Повторить"),
                 QStringLiteral("Фрагмент: Импорт с преобразованием... | - | "
                                "Прослушать | Сохранить фрагмент... | - | Записать... | Озвучить текст... | "
                                "Озвучить все пустые события | - | Редактировать фрагмент... | "
                                "Удалить тишину по краям | Выровнять громкость | Выровнять все фразы"),
                 QStringLiteral("Настройка: COM порт..."),
                 QStringLiteral("Контроллер: Программировать | Считать | Сравнить"),
                 QStringLiteral("?: О программе... | - | Сохранить журнал обмена..."),
             }));

    auto* events = form->findChild<QComboBox*>(QStringLiteral("ComboBoxEvents"));
    // 35 events, index 0 to 34. Index 34 is the last one, which readReplacesPhrases selects.
    QCOMPARE(events->count(), 35);
    QVERIFY(!events->isEditable());
    QCOMPARE(events->maxVisibleItems(), 10);
    QCOMPARE(events->itemText(0), QStringLiteral("Переход в режим \"ОХРАНА\""));
    QCOMPARE(events->itemText(34),
             QStringLiteral("Вступительная фраза при смене режима (ОХРАНА/НАБЛЮДЕНИЕ)"));
    // A new window selects event 0.
    QCOMPARE(events->currentIndex(), 0);
    for (const char* name : {"BitBtn1", "BitBtn2"})
        QVERIFY(form->findChild<QPushButton*>(QString::fromLatin1(name)));
    QCOMPARE(form->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->text(), QStringLiteral("Открыть"));
    QCOMPARE(form->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->text(), QStringLiteral("Удалить"));
    QVERIFY(form->findChild<QLineEdit*>(QStringLiteral("EditFragmentTime"))->isReadOnly());

    // Every label's text fits its label.
    for (QLabel* label : form->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty() && !label->wordWrap())
            QVERIFY2(label->sizeHint().width() <= label->width() + 1, qPrintable(label->text()));

    // Four panels that a status message does not hide.
    QCOMPARE(form->StatusPanelText(0), QStringLiteral("default.vce"));
    // init removed vkl.cfg, so the port panel shows the default COM2.
    QCOMPARE(form->StatusPanelText(1), QStringLiteral("COM2"));
    // A temporary message replaces the status bar's normal widgets. The four panel labels must
    // stay visible through it.
    form->statusBar()->showMessage(QStringLiteral("hint"));
    for (int i = 0; i < 4; ++i)
        QVERIFY(form->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i))->isVisible());
    QCOMPARE(form->findChild<QLabel*>(QStringLiteral("StatusPanel0"))->width(), 320);
    QCOMPARE(form->findChild<QLabel*>(QStringLiteral("StatusPanel1"))->width(), 60);
    QCOMPARE(form->findChild<QLabel*>(QStringLiteral("StatusPanel2"))->width(), 70);
    // Building and showing the window asks the user nothing.
    QVERIFY(dialogs_.messages.isEmpty());
}

void VokaloWindowTest::memoryText_data() {
    // Worked values: 8000 samples are one second, so 12000 show as "1,5". Free time is the
    // capacity minus the used time, for example 134,9 − 1 = 133,9.
    QTest::addColumn<uint32_t>("samples");
    QTest::addColumn<QString>("used");
    QTest::addColumn<QString>("free");
    // The test runs with a Russian locale: the decimal separator is a comma.
    QTest::newRow("empty") << 0u << "0"
                           << "134,9";
    QTest::newRow("one second") << 8000u << "1"
                                << "133,9";
    QTest::newRow("one and a half") << 12000u << "1,5"
                                    << "133,4";
    QTest::newRow("ten seconds") << 80000u << "10"
                                 << "124,9";
    // Using the whole capacity shows the full 134,9 s used and 0 free.
    QTest::newRow("full") << voice::kSampleCapacity << "134,9"
                          << "0";
}

void VokaloWindowTest::memoryText() {
    QFETCH(uint32_t, samples);
    QFETCH(QString, used);
    QFETCH(QString, free);
    auto form = NewForm();
    // With 0 samples there is no Fill, so the new window's empty bank is measured.
    if (samples > 0)
        Fill(form->Document(), 0, samples);
    // Refreshes the duration field, Label3 and the bar from the document before they are read.
    form->UpdateMemoryInfo();
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("EditFragmentTime"))->text(),
             used + QStringLiteral(" Сек."));
    QCOMPARE(form->findChild<QLabel*>(QStringLiteral("Label3"))->text(),
             QStringLiteral("Занято: ") + used + QStringLiteral(" Сек.    Свободно: ") + free +
                 QStringLiteral(" Сек."));
    auto* bar = form->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    // The bar counts samples, with the sample capacity as its maximum.
    QCOMPARE(bar->maximum(), int(voice::kSampleCapacity));
    QCOMPARE(bar->value(), int(samples));
}

void VokaloWindowTest::smallUseShowsOnTheMemoryBar() {
    // A style that draws the bar in blocks, as some desktops' do.
    const QString savedStyle = QApplication::style()->name();
    // The Windows style draws the bar in blocks. The scope guard restores the old style even when
    // a check fails.
    QApplication::setStyle(QStringLiteral("Windows"));
    const auto restore = qScopeGuard([&savedStyle] { QApplication::setStyle(savedStyle); });
    auto form = NewForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto* bar = form->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    form->UpdateMemoryInfo();
    // A picture of the empty bar; each fill below must look different from it.
    const QImage empty = bar->grab().toImage();
    // One sample, a second, three seconds: each visibly more than nothing.
    for (const uint32_t samples : {1u, 8000u, 24000u}) {
        Fill(form->Document(), 0, samples);
        form->UpdateMemoryInfo();
        QCOMPARE(bar->value(), int(samples));
        QVERIFY2(bar->grab().toImage() != empty, qPrintable(QString::number(samples)));
    }
    // A screenshot saved under the build folder for a person to look at; nothing checks it.
    form->grab().save(QStringLiteral(GKT_BINARY_DIR "/screenshots/vokalo-small-use.png"));
}

void VokaloWindowTest::eventChangeDeleteAndClear() {
    auto form = NewForm();
    // Slot 0 gets 1 s (8000 samples) and slot 5 gets 2 s (16000 samples), 3 s in all.
    Fill(form->Document(), 0, 8000);
    Fill(form->Document(), 5, 16000);
    form->UpdateMemoryInfo();
    auto* time = form->findChild<QLineEdit*>(QStringLiteral("EditFragmentTime"));
    auto* label3 = form->findChild<QLabel*>(QStringLiteral("Label3"));
    auto* bar = form->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    const QString used = label3->text();
    // Event 0 is selected, so the field shows slot 0's 1 s.
    QCOMPARE(time->text(), QStringLiteral("1 Сек."));

    // The wheel over the list changes nothing until the list has the focus.
    auto* events = form->findChild<QComboBox*>(QStringLiteral("ComboBoxEvents"));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The focus goes to another widget, so the list does not have it when the wheel event arrives.
    form->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->setFocus();
    const QPointF at(events->rect().center());
    // One notch down (-120) is sent straight to the list. Without the focus, the list must stay at
    // index 0.
    QWheelEvent wheel(at, events->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(events, &wheel);
    QCOMPARE(events->currentIndex(), 0);

    // Choosing another event changes only the duration.
    events->setCurrentIndex(5);
    QCOMPARE(time->text(), QStringLiteral("2 Сек."));
    QCOMPARE(label3->text(), used);
    events->setCurrentIndex(7);
    // Slot 7 was never filled.
    QCOMPARE(time->text(), QStringLiteral("0 Сек."));

    // Deleting an empty slot changes nothing; a full one frees its time.
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("BitBtn2")), Qt::LeftButton);
    QCOMPARE(label3->text(), used);
    events->setCurrentIndex(5);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("BitBtn2")), Qt::LeftButton);
    // Only slot 0's 8000 samples remain: 1 s used, and 134,9 − 1 = 133,9 s free.
    QCOMPARE(time->text(), QStringLiteral("0 Сек."));
    QCOMPARE(form->Working().Slots[5].Count, 0u);
    QCOMPARE(form->Working().Slots[0].Count, 8000u);
    QCOMPARE(bar->value(), 8000);
    QCOMPARE(label3->text(), QStringLiteral("Занято: 1 Сек.    Свободно: 133,9 Сек."));

    // Clearing: event 0, nothing used, the file name stays; no question.
    form->SetStatusPanelText(0, QStringLiteral("/tmp/x.vce"));
    form->findChild<QAction*>(QStringLiteral("FileNew1"))->trigger();
    QCOMPARE(events->currentIndex(), 0);
    QCOMPARE(label3->text(), QStringLiteral("Занято: 0 Сек.    Свободно: 134,9 Сек."));
    QCOMPARE(bar->value(), 0);
    QCOMPARE(form->StatusPanelText(0), QStringLiteral("/tmp/x.vce"));
    QVERIFY(dialogs_.messages.isEmpty());
}

void VokaloWindowTest::undoBringsBackDeletedAndClearedPhrases() {
    auto form = NewForm();
    auto* undo = form->findChild<QAction*>(QStringLiteral("EditUndo"));
    auto* redo = form->findChild<QAction*>(QStringLiteral("EditRedo"));
    QVERIFY(undo && redo);
    QCOMPARE(undo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(redo->shortcuts(), (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Y")),
                                                     QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}));
    // A new window has nothing to undo or redo.
    QVERIFY(!undo->isEnabled() && !redo->isEnabled());
    Fill(form->Document(), 0, 8000);
    Fill(form->Document(), 5, 16000);
    // Each edit through the document, Fill included, makes undo available and leaves redo off.
    QVERIFY(undo->isEnabled() && !redo->isEnabled());
    // The image built after both fills is the reference that undo must restore exactly.
    form->Document().BuildImage();
    const std::vector<uint8_t> both = form->Working().Image;
    auto* time = form->findChild<QLineEdit*>(QStringLiteral("EditFragmentTime"));
    auto* label3 = form->findChild<QLabel*>(QStringLiteral("Label3"));
    auto* events = form->findChild<QComboBox*>(QStringLiteral("ComboBoxEvents"));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Keyboard shortcuts need an active window, so the test waits for activation before sending
    // Ctrl+Z.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Event 5 holds the 2 s phrase that Удалить will remove.
    events->setCurrentIndex(5);
    const QString used = label3->text();

    // Удалить asks nothing; Ctrl+Z brings the phrase back byte for byte and shows it.
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("BitBtn2")), Qt::LeftButton);
    QCOMPARE(time->text(), QStringLiteral("0 Сек."));
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->Working().Image, both);
    QCOMPARE(time->text(), QStringLiteral("2 Сек."));
    QCOMPARE(label3->text(), used);
    QVERIFY(redo->isEnabled());
    // Ctrl+Y redoes the deletion.
    QTest::keyClick(form.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(time->text(), QStringLiteral("0 Сек."));
    QCOMPARE(form->Working().Slots[5].Count, 0u);
    // Undoing once more brings slot 5 back before the clearing below. The clearing's undo is then
    // checked against the image with both phrases.
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);

    // Очистить память likewise.
    form->findChild<QAction*>(QStringLiteral("FileNew1"))->trigger();
    QCOMPARE(form->Working().UsedSamples(), 0u);
    // Undoing the clearing brings both phrases back.
    undo->trigger();
    QCOMPARE(form->Working().Image, both);
    QCOMPARE(label3->text(), used);
    redo->trigger();
    QCOMPARE(form->Working().UsedSamples(), 0u);
    // After the one redo there is nothing left to redo.
    QVERIFY(!redo->isEnabled());
    QVERIFY(dialogs_.messages.isEmpty());
}

void VokaloWindowTest::wavImport_data() {
    // A channels value of 0 means no file is written, so the dialog's answer names a file that
    // does not exist.
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    // Only mono 8000 Hz is accepted. Stereo or any other rate gets the format warning, and the
    // selected slot is left alone.
    QTest::newRow("good") << 1 << 8000 << QString() << QString();
    QTest::newRow("stereo")
        << 2 << 8000
        << "Неверный формат файла.\nИспользуйте только WAV файл формата: PCM 8000 кГц; 16 бит; Моно."
        << "Открытие файла";
    QTest::newRow("11025 Hz")
        << 1 << 11025
        << "Неверный формат файла.\nИспользуйте только WAV файл формата: PCM 8000 кГц; 16 бит; Моно."
        << "Открытие файла";
    QTest::newRow("not a file") << 0 << 0 << "Невозможно открыть файл"
                                << "Открытие файла";
}

void VokaloWindowTest::wavImport() {
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    auto form = NewForm();
    // Slot 3 starts with 4000 samples (0,5 s) and is selected, so a good import must replace them.
    Fill(form->Document(), 3, 4000);
    form->SelectEvent(3);
    const std::vector<uint32_t> before = Counts(form->Working());

    QString path = Work(QStringLiteral("missing.wav"));
    if (channels > 0) {
        wavfixture::Wav w;
        w.channels = uint16_t(channels);
        w.rate = uint32_t(rate);
        // Two bytes per sample per channel. For stereo at 8000 Hz this gives a byte rate of 32000
        // and an alignment of 4.
        w.byteRate = uint32_t(rate * 2 * channels);
        w.align = uint16_t(2 * channels);
        // 12000 samples, 1,5 s at 8000 per second, as the good row expects.
        w.samples = wavfixture::Tone(12000);
        path = Work(QStringLiteral("phrase.wav"));
        WriteAll(path, Bytes(wavfixture::Bytes(w)));
    }
    // The open dialog answers this path once.
    dialogs_.fileAnswers = {path};
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    QCOMPARE(dialogs_.fileRequests.size(), 1);
    QCOMPARE(dialogs_.fileRequests[0].caption, QStringLiteral("Открытие файла"));
    QCOMPARE(dialogs_.fileRequests[0].filter, QStringLiteral("Звуковые файлы (*.wav)"));
    if (message.isEmpty()) {
        QVERIFY(dialogs_.messages.isEmpty());
        // The slot ends with the file's 12000 samples; the 4000 it held before are gone.
        QCOMPARE(form->Working().Slots[3].Count, 12000u);
        QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("EditFragmentTime"))->text(),
                 QStringLiteral("1,5 Сек."));
    } else {
        QCOMPARE(dialogs_.messages.size(), 1);
        QCOMPARE(dialogs_.messages[0].icon, QMessageBox::Warning);
        QCOMPARE(dialogs_.messages[0].text, message);
        QCOMPARE(dialogs_.messages[0].caption, caption);
        QCOMPARE(dialogs_.messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // A rejected file changes no slot.
        QVERIFY(Counts(form->Working()) == before);
    }

    // A cancelled dialog does nothing.
    dialogs_ = ScriptedDialogs();
    // The counts before the dialog, which a cancelled request must leave unchanged.
    const std::vector<uint32_t> now = Counts(form->Working());
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    QVERIFY(dialogs_.messages.isEmpty());
    QVERIFY(Counts(form->Working()) == now);
}

void VokaloWindowTest::wavImportCutsToFreeMemory() {
    auto form = NewForm();
    // 2 seconds free, a 5-second file.
    Fill(form->Document(), 0, voice::kSampleCapacity - 16000);
    form->SelectEvent(1);
    wavfixture::Wav w;
    w.samples = wavfixture::Tone(40000);
    dialogs_.fileAnswers = {Work(QStringLiteral("long.wav"))};
    WriteAll(dialogs_.fileAnswers[0], Bytes(wavfixture::Bytes(w)));
    // BitBtn1Click is the handler of the Открыть button, called directly here.
    form->BitBtn1Click();
    QCOMPARE(dialogs_.messages.size(), 1);
    QCOMPARE(dialogs_.messages[0].caption, QStringLiteral("Загрузка звукового фрагмента"));
    QCOMPARE(dialogs_.messages[0].text,
             QStringLiteral("Продолжительность звукового фрагмента превышает допустимое "
                            "значение.\nФрагмент будет урезан."));
    // The phrase is cut to exactly the free 16000 samples, which leaves 0 s free.
    QCOMPARE(form->Working().Slots[1].Count, 16000u);
    QVERIFY(form->findChild<QLabel*>(QStringLiteral("Label3"))
                ->text()
                .endsWith(QStringLiteral("Свободно: 0 Сек.")));

    // Memory full and the selected slot empty: the 100% message, nothing changes.
    dialogs_ = ScriptedDialogs();
    form->SelectEvent(2);
    // long.wav is still on disk from the first half.
    dialogs_.fileAnswers = {Work(QStringLiteral("long.wav"))};
    const std::vector<uint32_t> before = Counts(form->Working());
    form->BitBtn1Click();
    QCOMPARE(dialogs_.messages.size(), 1);
    QCOMPARE(dialogs_.messages[0].text,
             QStringLiteral("Загрузка звукового фрагмента невозможна.\nИспользовано 100% памяти."));
    QVERIFY(Counts(form->Working()) == before);
}

void VokaloWindowTest::openVoiceFile_data() {
    QTest::addColumn<int>("damage"); // 0 none, 1 an image byte, 2 the header, 3 the checksum byte cut off
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("fromArgument"); // named at start or by another start, not in the dialog
    QTest::newRow("good") << 0 << QString() << false;
    // A changed image byte gives the unknown-format message. A changed header or a missing last
    // byte gives the cannot-open message.
    QTest::newRow("image byte changed") << 1 << "Неизвестный формат файла" << false;
    QTest::newRow("header changed") << 2 << "Невозможно открыть файл" << false;
    QTest::newRow("checksum missing") << 3 << "Невозможно открыть файл" << false;
    QTest::newRow("good, as argument") << 0 << QString() << true;
    QTest::newRow("image byte changed, as argument") << 1 << "Неизвестный формат файла" << true;
    QTest::newRow("checksum missing, as argument") << 3 << "Невозможно открыть файл" << true;
}

void VokaloWindowTest::openVoiceFile() {
    QFETCH(int, damage);
    QFETCH(QString, message);
    QFETCH(bool, fromArgument);
    voice::VoiceBank other;
    // Slot 4 gets 9000 samples (1,125 s) and slot 20 gets 3001, so the set differs from the
    // window's own.
    Fill(other, 4, 9000);
    Fill(other, 20, 3001);
    other.BuildImage();
    QByteArray bytes = Bytes(voice::VoiceFileBytes(other.Image));
    if (damage == 1)
        bytes[5000] = char(bytes[5000] ^ 0x10);
    else if (damage == 2)
        bytes[1] = 'v';
    else if (damage == 3)
        bytes.chop(1);
    const QString path = Work(QStringLiteral("set.vce"));
    WriteAll(path, bytes);
    // The last line of the test gives back write permission to the owner.
    QFile::setPermissions(path, QFile::ReadOwner); // write-protected files open too

    auto form = NewForm();
    // The window starts with a different set: 100 samples in slot 0, with event 4 selected.
    Fill(form->Document(), 0, 100);
    form->SelectEvent(4);
    const std::vector<uint32_t> before = Counts(form->Working());
    if (fromArgument) {
        form->OpenFileFromArgument(path);
        // Opening from an argument asks for no file.
        QCOMPARE(dialogs_.OpenRequests(), 0);
    } else {
        dialogs_.fileAnswers = {path};
        form->findChild<QAction*>(QStringLiteral("FileOpen1"))->trigger();
        QCOMPARE(dialogs_.OpenRequests(), 1);
        QCOMPARE(dialogs_.fileRequests[0].caption, QStringLiteral("Открытие файла голосовых сообщений"));
        QCOMPARE(dialogs_.fileRequests[0].filter, QStringLiteral("Файлы голосовых сообщений (*.vce)"));
    }
    if (message.isEmpty()) {
        QVERIFY(dialogs_.messages.isEmpty());
        // Success takes every slot's count from the file and keeps event 4 selected, whose 9000
        // samples show as 1,125 s.
        QVERIFY(Counts(form->Working()) == Counts(other));
        QCOMPARE(form->StatusPanelText(0), path);
        QCOMPARE(form->SelectedEvent(), 4);
        QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("EditFragmentTime"))->text(),
                 QStringLiteral("1,125 Сек."));
    } else {
        QCOMPARE(dialogs_.messages.size(), 1);
        QCOMPARE(dialogs_.messages[0].caption, QStringLiteral("Открытие файла голосовых сообщений"));
        QCOMPARE(dialogs_.messages[0].text, message);
        QVERIFY(Counts(form->Working()) == before);
        // A failed open leaves the file name panel on default.vce.
        QCOMPARE(form->StatusPanelText(0), QStringLiteral("default.vce"));
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void VokaloWindowTest::saveVoiceFile() {
    auto form = NewForm();
    Fill(form->Document(), 2, 5555);
    const QString caption = QStringLiteral("Сохранение файла голосовых сообщений");

    // A new file, typed without its extension.
    dialogs_.fileAnswers = {Work(QStringLiteral("saved"))};
    form->findChild<QAction*>(QStringLiteral("FileSave1"))->trigger();
    QCOMPARE(dialogs_.SaveRequests(), 1);
    // The first save proposes default.vce.
    QCOMPARE(dialogs_.fileRequests[0].proposedName, QStringLiteral("default.vce"));
    QCOMPARE(dialogs_.fileRequests[0].caption, caption);
    QCOMPARE(dialogs_.fileRequests[0].filter, QStringLiteral("Файлы голосовых сообщений (*.vce)"));
    QVERIFY(dialogs_.messages.isEmpty());
    const QString saved = Work(QStringLiteral("saved.vce"));
    form->Document().BuildImage();
    // The file must hold VoiceFileBytes of the image built from the document.
    QCOMPARE(ReadAll(saved), Bytes(voice::VoiceFileBytes(form->Working().Image)));
    QCOMPARE(form->StatusPanelText(0), saved);

    // Over an existing file: the question; No keeps the file.
    Fill(form->Document(), 2, 100);
    dialogs_ = ScriptedDialogs();
    dialogs_.fileAnswers = {saved};
    dialogs_.buttonAnswers = {QMessageBox::No};
    const QByteArray old = ReadAll(saved);
    form->FileSave1Execute();
    // The next save proposes the full path of the last saved file.
    QCOMPARE(dialogs_.fileRequests[0].proposedName, saved);
    QCOMPARE(dialogs_.messages.size(), 1);
    QCOMPARE(dialogs_.messages[0].text, QStringLiteral("Файл уже существует, заменить?"));
    QCOMPARE(dialogs_.messages[0].caption, caption);
    QCOMPARE(dialogs_.messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
    // No leaves the file's bytes untouched.
    QCOMPARE(ReadAll(saved), old);
    // Yes replaces it.
    dialogs_ = ScriptedDialogs();
    dialogs_.fileAnswers = {saved};
    dialogs_.buttonAnswers = {QMessageBox::Yes};
    form->FileSave1Execute();
    QCOMPARE(dialogs_.messages.size(), 1);
    // Yes writes the current image, with the 100 samples in slot 2.
    QCOMPARE(ReadAll(saved), Bytes(voice::VoiceFileBytes(form->Working().Image)));

    // A folder that does not exist: the failure message, the name stays.
    dialogs_ = ScriptedDialogs();
    dialogs_.fileAnswers = {Work(QStringLiteral("no-such-folder/x.vce"))};
    form->FileSave1Execute();
    QCOMPARE(dialogs_.messages.size(), 1);
    QCOMPARE(dialogs_.messages[0].text, QStringLiteral("Невозможно сохранить файл"));
    QCOMPARE(dialogs_.messages[0].caption, caption);
    // The failed save keeps the panel on the last name that was saved.
    QCOMPARE(form->StatusPanelText(0), saved);

    // Cancelled: nothing.
    dialogs_ = ScriptedDialogs();
    form->FileSave1Execute();
    QVERIFY(dialogs_.messages.isEmpty());

    // Saved in another folder, the next save proposes that file in its
    // folder, and the open dialog starts there too, also in a new
    // window (the folders are remembered between runs).
    QVERIFY(QDir().mkpath(Work(QStringLiteral("мой набор"))));
    const QString elsewhere = Work(QStringLiteral("мой набор/склад.vce"));
    dialogs_ = ScriptedDialogs();
    dialogs_.fileAnswers = {elsewhere};
    form->FileSave1Execute();
    QCOMPARE(form->StatusPanelText(0), elsewhere);
    dialogs_ = ScriptedDialogs();
    form->FileSave1Execute();
    QCOMPARE(dialogs_.fileRequests[0].proposedName, elsewhere);
    // The paths are compared as QDir, so separators and trailing slashes do not matter.
    QCOMPARE(QDir(dialogs_.fileRequests[0].folder), QDir(Work(QStringLiteral("мой набор"))));
    // The window is destroyed and a new one is built. Its open dialog must start in the folder the
    // first window remembered.
    form.reset();
    form = NewForm();
    dialogs_ = ScriptedDialogs();
    form->FileOpen1Execute();
    QCOMPARE(QDir(dialogs_.fileRequests[0].folder), QDir(Work(QStringLiteral("мой набор"))));
}

void VokaloWindowTest::startWithWorkingFilesAndCloseWritesThem() {
    voice::VoiceBank set;
    // Each event, 0 to kEventCount − 1, gets a different length: 1000, 1037, 1074 and so on.
    for (int k = 0; k < voice::kEventCount; ++k)
        Fill(set, k, 1000 + 37 * uint32_t(k));
    set.BuildImage();
    WriteAll(Work(QStringLiteral("default.vce")), Bytes(voice::VoiceFileBytes(set.Image)));
    // vkl.cfg names COM5, so the window must use that port instead of the default.
    WriteAll(Work(QStringLiteral("vkl.cfg")), Bytes(voice::SettingsFileBytes("COM5")));
    {
        auto form = NewForm();
        QVERIFY(Counts(form->Working()) == Counts(set));
        QCOMPARE(form->PortName(), std::string("COM5"));
        QCOMPARE(form->StatusPanelText(1), QStringLiteral("COM5"));
        // Both files are removed while the window runs. Finding them afterwards shows the window
        // wrote them when it closed.
        QFile::remove(Work(QStringLiteral("default.vce")));
        QFile::remove(Work(QStringLiteral("vkl.cfg")));
        // N7 closes the window; afterwards it is no longer visible.
        form->findChild<QAction*>(QStringLiteral("N7"))->trigger();
        QVERIFY(!form->isVisible());
        // Written at closing, byte for byte.
        QCOMPARE(ReadAll(Work(QStringLiteral("default.vce"))), Bytes(voice::VoiceFileBytes(set.Image)));
        QCOMPARE(ReadAll(Work(QStringLiteral("vkl.cfg"))), Bytes(voice::SettingsFileBytes("COM5")));
    }
    QVERIFY(dialogs_.messages.isEmpty());

    // In an empty folder: COM2 and an empty set; a device path survives.
    QFile::remove(Work(QStringLiteral("default.vce")));
    QFile::remove(Work(QStringLiteral("vkl.cfg")));
    {
        auto form = NewForm();
        // With no files, the port falls back to COM2 and the bank is empty.
        QCOMPARE(form->PortName(), std::string("COM2"));
        QCOMPARE(form->Working().UsedSamples(), 0u);
        // After close, and the window's destruction at the end of the block, both files must hold
        // the empty set and COM2.
        form->close();
    }
    voice::VoiceBank empty;
    empty.BuildImage();
    // The image of a new, empty bank is what an empty set must be written as.
    QCOMPARE(ReadAll(Work(QStringLiteral("default.vce"))), Bytes(voice::VoiceFileBytes(empty.Image)));
    QCOMPARE(ReadAll(Work(QStringLiteral("vkl.cfg"))), Bytes(voice::SettingsFileBytes("COM2")));
}

void VokaloWindowTest::startWithDamagedWorkingFile() {
    voice::VoiceBank set;
    Fill(set, 0, 5000);
    set.BuildImage();
    QByteArray bytes = Bytes(voice::VoiceFileBytes(set.Image));
    // Flipping one bit of byte 300 damages the working file.
    bytes[300] = char(bytes[300] ^ 1);
    WriteAll(Work(QStringLiteral("default.vce")), bytes);
    // A 16-byte settings file that the window does not accept.
    WriteAll(Work(QStringLiteral("vkl.cfg")), QByteArray("[VokaloCfg]\x05\x00\x00\x00\x00", 16));
    auto form = NewForm();
    // Damaged working files are dropped without a message: an empty bank, COM2, and the indicator
    // at 0 s used.
    QCOMPARE(form->Working().UsedSamples(), 0u);
    QCOMPARE(form->PortName(), std::string("COM2"));
    QVERIFY(dialogs_.messages.isEmpty());
    QCOMPARE(form->findChild<QLabel*>(QStringLiteral("Label3"))->text(),
             QStringLiteral("Занято: 0 Сек.    Свободно: 134,9 Сек."));
}

void VokaloWindowTest::portErrorAtStartIsShown() {
    // The next Open on this port fails with NoSuchPort.
    port_->FailOpen(gktlink::OpenError::NoSuchPort);
    voice::VoiceBank set;
    Fill(set, 1, 800);
    set.BuildImage();
    WriteAll(Work(QStringLiteral("default.vce")), Bytes(voice::VoiceFileBytes(set.Image)));
    auto form = NewForm();
    // Told once the window is up.
    QVERIFY(dialogs_.messages.isEmpty());
    QTRY_COMPARE(dialogs_.messages.size(), 1);
    QCOMPARE(dialogs_.messages[0].icon, QMessageBox::Critical);
    QCOMPARE(dialogs_.messages[0].text,
             QString::fromStdString(porttexts::OpenErrorText(gktlink::OpenError::NoSuchPort, "COM2")));
    // The failed open puts NC in the port panel, yet the voice file still loads.
    QCOMPARE(form->StatusPanelText(1), QStringLiteral("NC"));
    QCOMPARE(form->Working().Slots[1].Count, 800u);

    // A transfer now ends with the port message.
    DialogWatch watch;
    // The compare run ends at once, with the port's message in red as its only status line.
    RunModal([&] { form->CompareConfExecute(); });
    QCOMPARE(watch.Texts(), QStringList{QStringLiteral("Указанный COM порт не найден")});
    QCOMPARE(watch.shown[0].colour, kRed);
}

void VokaloWindowTest::comPortDialog() {
    auto form = NewForm();
    QCOMPARE(form->StatusPanelText(1), QStringLiteral("COM2"));
    // Each case opens the dialog through the window's action and looks at it
    // while it is shown; a dialog the case left open is cancelled.
    auto withDialog = [&](const std::function<void(vokalo::TFormCOMPortSetup&)>& check) {
        // found stays false if the timer fires with no dialog open, which fails the QVERIFY after
        // the action returns.
        bool found = false;
        // The timer fires inside the dialog's modal loop started by ComPortConfigExecute, so check
        // sees the open dialog. With the form as context, the timer is dropped if the form is
        // destroyed.
        QTimer::singleShot(0, form.get(), [&] {
            auto* dialog = form->findChild<vokalo::TFormCOMPortSetup*>();
            if (dialog == nullptr)
                return;
            found = true;
            check(*dialog);
            // A dialog still open after check is rejected, so ComPortConfigExecute can return.
            if (dialog->isVisible())
                dialog->reject();
        });
        form->ComPortConfigExecute();
        QVERIFY(found);
    };
    withDialog([&](vokalo::TFormCOMPortSetup& dialog) {
        // The dialog has a fixed size of 193 by 105.
        QCOMPARE(dialog.size(), QSize(193, 105));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Выбор COM порта"));
        QCOMPARE(dialog.ComComboBox1->currentText(), QStringLiteral("COM2"));
        QCOMPARE(dialog.Button1->text(), QStringLiteral("OK"));
        QCOMPARE(dialog.Button2->text(), QStringLiteral("Отмена"));
        // Cancel after choosing another entry keeps the port.
        dialog.ComComboBox1->setCurrentText(QStringLiteral("/dev/ttyUSB7"));
        dialog.Button2Click();
        QCOMPARE(form->PortName(), std::string("COM2"));
        QCOMPARE(form->StatusPanelText(1), QStringLiteral("COM2"));
    });
    withDialog([&](vokalo::TFormCOMPortSetup& dialog) {
        // OK with the port already open closes the dialog without reopening
        // it (a reopening would fail here and say so).
        port_->FailOpen(gktlink::OpenError::Busy);
        dialog.Button1Click();
        QVERIFY(dialogs_.messages.isEmpty());
        QVERIFY(!dialog.isVisible());
        QVERIFY(port_->Connected());
        QCOMPARE(form->StatusPanelText(1), QStringLiteral("COM2"));
    });
    withDialog([&](vokalo::TFormCOMPortSetup& dialog) {
        // A port that cannot be opened: the error, the dialog stays, the old
        // port is closed; Cancel then leaves "NC".
        port_->FailOpen(gktlink::OpenError::Busy);
        // A different name makes OK open a port, which hits the armed Busy failure.
        dialog.ComComboBox1->setCurrentText(QStringLiteral("/dev/ttyUSB7"));
        dialog.Button1Click();
        QCOMPARE(dialogs_.messages.size(), 1);
        QCOMPARE(dialogs_.messages[0].text,
                 QString::fromStdString(porttexts::OpenErrorText(gktlink::OpenError::Busy, "/dev/ttyUSB7")));
        QVERIFY(dialog.isVisible());
        // The old port was closed before the new one failed, so nothing is connected.
        QVERIFY(!port_->Connected());
        dialog.Button2Click();
        QCOMPARE(form->StatusPanelText(1), QStringLiteral("NC"));
    });
    withDialog([&](vokalo::TFormCOMPortSetup& dialog) {
        // OK with a port that opens: closed, the panel names it, kept at close.
        port_->FailOpen(gktlink::OpenError::None);
        dialog.ComComboBox1->setCurrentText(QStringLiteral("/dev/pts/42"));
        dialog.Button1Click();
        QVERIFY(!dialog.isVisible());
        // The panel shows the name without /dev/.
        QCOMPARE(form->StatusPanelText(1), QStringLiteral("pts/42")); // its short name
        QCOMPARE(port_->Name(), std::string("/dev/pts/42"));
    });
    // Closing writes vkl.cfg. ReadSettingsFile must return 0 and the last port chosen.
    form->close();
    std::string name;
    QCOMPARE(voice::ReadSettingsFile(Work(QStringLiteral("vkl.cfg")).toStdString(), name), 0);
    QCOMPARE(name, std::string("/dev/pts/42"));
}

void VokaloWindowTest::alreadyRunningMessage() {
    // The same box as Ostrel's: owned by the window, the window stays usable.
    auto form = NewForm();
    form->show();
    // CheckAlreadyRunningBox finds the box and checks it against the title text given.
    form->ShowAlreadyRunning();
    // Told in the box alone, not through the program's message dialogs.
    QVERIFY(dialogs_.messages.isEmpty());
    testsupport::CheckAlreadyRunningBox(*form, QStringLiteral("Программатор голосовых сообщений"));
    QVERIFY(dialogs_.messages.isEmpty());
}

void VokaloWindowTest::eventListShowsTenEvents() {
    auto form = NewForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto* box = form->findChild<QComboBox*>(QStringLiteral("ComboBoxEvents"));
    QCOMPARE(box->count(), 35);
    box->setCurrentIndex(17);
    box->showPopup();
    QAbstractItemView* view = box->view();
    QTRY_VERIFY(view->isVisible());
    // The viewport height divided by one row's height is the number of rows visible at once, which
    // must be 10.
    QCOMPARE(view->viewport()->height() / view->sizeHintForRow(0), 10);
    const QString dir = QStringLiteral(GKT_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    QPixmap shot = form->grab();
    {
        // The list where it opens, over the window.
        QPainter painter(&shot);
        // The popup is a separate top-level window that form->grab does not capture. It is painted
        // over the shot at its own place, mapped into window coordinates.
        painter.drawPixmap(form->mapFromGlobal(view->window()->mapToGlobal(QPoint(0, 0))),
                           view->window()->grab());
    }
    shot.save(dir + QStringLiteral("/vokalo-event-list.png"));
    box->hidePopup();
}

void VokaloWindowTest::compareChoiceCaptionIsWhole() {
    // A desktop font wider than the one the layout was drawn for.
    const QFont saved = QApplication::font();
    QFont wide = saved;
    // 1.5 pixels more between letters widens every text drawn in this font.
    wide.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    QApplication::setFont(wide);
    voice::TransferControls controls;
    // The dialog is built while the wide font is the application font, so its layout uses it. The
    // font is restored right after, so nothing else in the test sees it.
    TFormReadWriteAtion d(controls);
    QApplication::setFont(saved);
    // Shows the check box, as a program run does.
    d.ShowCompareChoice();
    d.ShowStatus(QStringLiteral("Программирование голосовых сообщений..."), gktlink::StatusColour::Normal);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The check box must be at least as wide as its text needs, and it must end left of Button1.
    QVERIFY(d.CompareConfCheckBox->width() >= d.CompareConfCheckBox->sizeHint().width());
    QVERIFY(d.CompareConfCheckBox->geometry().right() < d.Button1->geometry().left());
    QVERIFY(d.rect().contains(d.Button1->geometry()));
    QVERIFY(d.rect().contains(d.ProgressBar->geometry()));
    const QString dir = QStringLiteral(GKT_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    d.grab().save(dir + QStringLiteral("/vokalo-progress-wide-font.png"));
}

void VokaloWindowTest::programEndsOnSignalsAndGuardsOneCopy() {
    QTemporaryDir firstDir, secondDir;
    // Starts the built program in the given folder with no arguments, and returns whether the
    // process started.
    auto start = [](QProcess& p, const QString& dir) {
        p.setWorkingDirectory(dir);
        p.start(QStringLiteral(VOKALO_BINARY), {});
        return p.waitForStarted();
    };
    // The local server name that a running copy listens on.
    const QString socket = gui::SingleInstance::ServerName(QStringLiteral("vokalo"));
    // A socket left by a copy killed in an earlier run would look like a
    // running copy; what counts is a copy that accepts connections.
    QLocalServer::removeServer(socket);
    // A copy counts as running only if a connection succeeds within 200 ms.
    auto listening = [&socket] {
        QLocalSocket probe;
        probe.connectToServer(socket);
        return probe.waitForConnected(200);
    };
    const QString vce = QDir(firstDir.path()).filePath(QStringLiteral("default.vce"));
    const QString cfg = QDir(firstDir.path()).filePath(QStringLiteral("vkl.cfg"));
    voice::VoiceBank set;
    Fill(set, 7, 4321);
    set.BuildImage();
    const QByteArray setBytes = Bytes(voice::VoiceFileBytes(set.Image));
    // A port that cannot be opened: its message box is open when the
    // signals come, and must not keep the program alive.
    const QByteArray cfgBytes = Bytes(voice::SettingsFileBytes("/nonexistent/ttyGKT"));
    // Written long ago: a fresh time shows the program wrote them at its end.
    const QDateTime past(QDate(2001, 1, 1), QTime(0, 0));
    // Writes the file, then sets its modification time far in the past, so a later time shows it
    // was rewritten.
    auto writeOld = [&](const QString& path, const QByteArray& bytes) {
        WriteAll(path, bytes);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.setFileTime(past, QFileDevice::FileModificationTime));
    };
    // One day of margin above the old time.
    auto rewritten = [&](const QString& path) { return QFileInfo(path).lastModified() > past.addDays(1); };
    writeOld(vce, setBytes);
    writeOld(cfg, cfgBytes);

    QProcess first;
    QVERIFY(start(first, firstDir.path()));
    // Waits up to 30 s for the first copy's server to accept connections.
    QTRY_VERIFY_WITH_TIMEOUT(listening(), 30000);

    // A second start tells the first and ends at once, touching nothing.
    QProcess second;
    QVERIFY(start(second, secondDir.path()));
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);
    // The second copy, in its own empty folder, writes no default.vce.
    QVERIFY(!QFileInfo::exists(QDir(secondDir.path()).filePath(QStringLiteral("default.vce"))));
    // The first copy is still running after the second has ended.
    QCOMPARE(first.state(), QProcess::Running);

    // SIGTERM closes the window as its close box does: both files written.
    first.terminate();
    QVERIFY(first.waitForFinished(30000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    QVERIFY(rewritten(vce) && rewritten(cfg));
    // The bytes are the same as at start. The program rewrites the set it loaded, and the port
    // name it could not open.
    QCOMPARE(ReadAll(vce), setBytes);
    QCOMPARE(ReadAll(cfg), cfgBytes);
    // The server's socket file is gone, so a next start does not find a stale copy.
    QVERIFY(!QFileInfo::exists(socket));

    // SIGINT likewise.
    writeOld(vce, setBytes);
    QProcess third;
    QVERIFY(start(third, firstDir.path()));
    QTRY_VERIFY_WITH_TIMEOUT(listening(), 30000);
    // The copy listens before its window exists; a start it answers shows
    // that its message loop, and so its signal handling, runs.
    QProcess probe;
    QVERIFY(start(probe, secondDir.path()));
    // The probe's end shows that the third copy answered it.
    QVERIFY(probe.waitForFinished(30000));
    ::kill(pid_t(third.processId()), SIGINT);
    QVERIFY(third.waitForFinished(30000));
    QCOMPARE(third.exitStatus(), QProcess::NormalExit);
    QVERIFY(rewritten(vce));
    QCOMPARE(ReadAll(vce), setBytes);
}

void VokaloWindowTest::aboutBox() {
    vokalo::TAboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("О программе"));
    // The box has a fixed size of 369 by 276.
    QCOMPARE(box.size(), QSize(369, 276));
    QStringList texts;
    for (QLabel* l : box.findChildren<QLabel*>())
        if (!l->text().isEmpty())
            texts << l->text();
    QVERIFY(texts.contains(QStringLiteral("Программатор голосовых сообщений")));
    QVERIFY(texts.contains(QStringLiteral("GSM контроллера GKT4100 - Q / N / E / K / WT / PV")));
    QVERIFY(texts.contains(QStringLiteral("Версия 1.02 для следующих FW версий:")));
    auto* memo = box.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    QVERIFY(memo && memo->isReadOnly());
    // The memo's lines are compared as one exact list.
    QCOMPARE(memo->toPlainText().split(QLatin1Char('\n')),
             QStringList({"QN.01.03/02.03", "E.02.03/03.03", "K.01.00/02.00", "WT.01.00", "PV.01.00"}));
    // MailLink is a mailto URL whose decoded query contains the text checked below.
    QCOMPARE(vokalo::TAboutBox::MailLink().scheme(), QStringLiteral("mailto"));
    QVERIFY(vokalo::TAboutBox::MailLink()
                .query(QUrl::FullyDecoded)
                .contains(QStringLiteral("GSM контроллер GKT4100")));
    box.show();
    // Once the box is shown, each label's wanted width must fit its actual width within one pixel.
    for (QLabel* l : box.findChildren<QLabel*>())
        QVERIFY2(l->sizeHint().width() <= l->width() + 1, qPrintable(l->text()));
}

void VokaloWindowTest::transferTexts_data() {
    // Expected status lines per mode. A program run reads back after writing, so it has three
    // steps before its last line, while read and compare have two.
    QTest::addColumn<int>("mode"); // 0 read, 1 program, 2 compare
    QTest::addColumn<bool>("controllerDiffers");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("blue");
    const QString id = QStringLiteral("Идентификация...");
    const QString prog = QStringLiteral("Программирование голосовых сообщений...");
    const QString read = QStringLiteral("Чтение голосовых сообщений...");
    QTest::newRow("program") << 1 << false
                             << QStringList{id, prog, read,
                                            QStringLiteral("Программирование завершено успешно")}
                             << true;
    QTest::newRow("read") << 0 << false
                          << QStringList{id, read, QStringLiteral("Голосовые сообщения считаны")} << true;
    QTest::newRow("compare equal") << 2 << false
                                   << QStringList{id, read,
                                                  QStringLiteral("Сообщеня контроллера аналогичны текущим")}
                                   << true;
    // Only a differing compare ends in red; the other rows end in blue.
    QTest::newRow("compare different")
        << 2 << true << QStringList{id, read, QStringLiteral("Сообщеня контроллера отличаются от текущих")}
        << false;
}

void VokaloWindowTest::transferTexts() {
    QFETCH(int, mode);
    QFETCH(bool, controllerDiffers);
    QFETCH(QStringList, texts);
    QFETCH(bool, blue);
    auto form = NewForm();
    // 6000 samples in slot 0 and 2001 in slot 9.
    Fill(form->Document(), 0, 6000);
    Fill(form->Document(), 9, 2001);
    form->Document().BuildImage();
    // The controller holds the same set, or one with a phrase more.
    std::copy(form->Working().Image.begin(), form->Working().Image.end(), controller_.memory2.begin() + 1024);
    if (controllerDiffers)
        controller_.memory2[1024 + 100000] ^= 1;
    const std::vector<uint32_t> before = Counts(form->Working());

    DialogWatch watch;
    // The action's object name: ReadConf for mode 0, Programm for 1, CompareConf for 2.
    QAction* action = form->findChild<QAction*>(QString::fromLatin1(mode == 0   ? "ReadConf"
                                                                    : mode == 1 ? "Programm"
                                                                                : "CompareConf"));
    bool enabledDuring = true;
    // Runs when the dialog appears, inside the action's modal run; the action must be disabled by
    // then.
    watch.onShow = [&](TFormReadWriteAtion* d) {
        enabledDuring = action->isEnabled();
        QCOMPARE(d->windowTitle(), QStringLiteral("Передача данных"));
        QCOMPARE(d->size(), QSize(376, 113));
        // The check box's caption whole, clear of Cancel.
        QVERIFY(d->CompareConfCheckBox->width() >= d->CompareConfCheckBox->sizeHint().width());
        QVERIFY(d->CompareConfCheckBox->geometry().right() < d->Button1->geometry().left());
        QVERIFY(!(d->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(d->CompareConfCheckBox->isChecked());
        // The user cannot close it.
        QTest::keyClick(d, Qt::Key_Escape);
        d->close();
        QVERIFY(d->isVisible());
    };
    RunModal([&] { action->trigger(); });
    QVERIFY(!enabledDuring);
    // After the run the action is enabled again.
    QVERIFY(action->isEnabled());
    QCOMPARE(watch.Texts(), texts);
    QCOMPARE(watch.shown.last().colour, blue ? kBlue : kRed);
    // Step texts in the colour of the moment: the default at first.
    QCOMPARE(watch.shown.first().colour, QApplication::palette().color(QPalette::WindowText));
    // The check box appears in a program run only.
    for (const Shown& s : watch.shown)
        QCOMPARE(s.checkBoxVisible, mode == 1);
    if (mode == 1)
        QVERIFY(!watch.checkBoxEnabledAtEnd);
    // The final message stays 1.5 s before the dialog closes.
    QVERIFY2(watch.finalHoldMs >= 1400, qPrintable(QString::number(watch.finalHoldMs)));
    // In each of the four rows, panel 2 ends up showing QN.01.03.
    QCOMPARE(form->StatusPanelText(2), QStringLiteral("QN.01.03"));
    // The window clears its pointer to the dialog once the run has ended.
    QVERIFY(form->FormReadWriteAtion == nullptr);
    // A program run must leave the window's image in memory2 at offset 1024, byte for byte.
    if (mode == 1)
        QVERIFY(std::equal(form->Working().Image.begin(), form->Working().Image.end(),
                           controller_.memory2.begin() + 1024));
    // Counts are unchanged in every row: read brings back the same set, and the other modes do not
    // replace the phrases.
    QVERIFY(Counts(form->Working()) == before);
}

void VokaloWindowTest::cancelDuringIdentificationStopsAfterFirstChunk() {
    HeldPort port(controller_);
    auto form = std::make_unique<TForm1>(dialogs_, port);
    DialogWatch watch;
    // The first write waits until the dialog's Cancel has been clicked.
    port.holdAtWrite = 1; // the identification request
    watch.onShow = [&](TFormReadWriteAtion* d) {
        // Button1 is clicked while the transfer thread sits in the held write; only then is the
        // write let go.
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        port.Release();
    };
    RunModal([&] { form->ProgrammExecute(); });
    QCOMPARE(watch.Texts(), QStringList({QStringLiteral("Идентификация..."),
                                         QStringLiteral("Программирование голосовых сообщений..."),
                                         QStringLiteral("Передача данных прервана пользователем")}));
    QCOMPARE(watch.shown.last().colour, kRed);
    // The controller saw just the one write and no reads.
    QCOMPARE(controller_.Count("raw-write2"), size_t(1));
    QCOMPARE(controller_.Count("raw-read2"), size_t(0));
}

void VokaloWindowTest::uncheckedBoxProgramsWithoutReadBack() {
    HeldPort port(controller_);
    auto form = std::make_unique<TForm1>(dialogs_, port);
    Fill(form->Document(), 2, 3000);
    DialogWatch watch;
    // Identification, "FPRG", then the first chunk waits for the user.
    port.holdAtWrite = 3;
    watch.onStatus = [&](TFormReadWriteAtion* d, const QString& text) {
        if (text == QStringLiteral("Программирование голосовых сообщений...")) {
            // The status line can come before the transfer thread reaches write 3. QTRY waits
            // until the thread is parked there, so the click lands before that write goes through.
            QTRY_VERIFY(port.held.load());
            QVERIFY(d->CompareConfCheckBox->isVisible());
            QVERIFY(d->CompareConfCheckBox->isEnabled());
            // Unchecking while the run is held turns off the read-back for this run.
            d->CompareConfCheckBox->click();
            QVERIFY(!d->CompareConfCheckBox->isChecked());
            port.Release();
        }
    };
    RunModal([&] { form->ProgrammExecute(); });
    QCOMPARE(watch.Texts().last(), QStringLiteral("Программирование завершено без проверки"));
    QCOMPARE(watch.shown.last().colour, kBlue);
    // The write count of this whole run; closingDuringTransferEndsRunAndWritesFiles expects fewer
    // than this.
    QCOMPARE(controller_.Count("raw-write2"), size_t(2249));
    // No reads at all: the run did not read back what it wrote.
    QCOMPARE(controller_.Count("raw-read2"), size_t(0));
}

void VokaloWindowTest::readReplacesPhrases() {
    voice::VoiceBank other;
    // The controller's set: 7000 samples in slot 0 and 12001 in slot 34, unlike the window's 999
    // in slot 5.
    Fill(other, 0, 7000);
    Fill(other, 34, 12001);
    other.BuildImage();
    std::copy(other.Image.begin(), other.Image.end(), controller_.memory2.begin() + 1024);
    auto form = NewForm();
    Fill(form->Document(), 5, 999);
    form->SelectEvent(34);
    // What the run read is applied on the window's thread once it is over:
    // at every status text the phrases are still the ones on screen, and the
    // run holds the port.
    const std::vector<uint32_t> before = Counts(form->Working());
    QList<QThread*> threads;
    // Records the thread of every change notification. Each one must come from the window's
    // thread.
    form->Document().Listen([&](const voice::VoiceChange&) { threads << QThread::currentThread(); });
    bool sameDuringRun = true;
    DialogWatch watch;
    watch.onStatus = [&](TFormReadWriteAtion*, const QString&) {
        // At every status line, the window still has its old counts and the transfer holds the
        // lease.
        sameDuringRun = sameDuringRun && Counts(form->Working()) == before &&
                        form->Lease().HeldBy() == gktlink::PortLease::Holder::Transfer;
    };
    RunModal([&] { form->ReadConfExecute(); });
    QCOMPARE(watch.Texts().last(), QStringLiteral("Голосовые сообщения считаны"));
    QVERIFY(sameDuringRun);
    // After the run the lease is held by no one.
    QCOMPARE(form->Lease().HeldBy(), gktlink::PortLease::Holder::None);
    QVERIFY(!threads.isEmpty());
    for (QThread* t : threads)
        QCOMPARE(t, form->thread());
    QVERIFY(Counts(form->Working()) == Counts(other));
    // Event 34 stays selected; its 12001 samples show as 1,5 s.
    QVERIFY(form->Working().Slots[34].Data == other.Slots[34].Data);
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("EditFragmentTime"))->text(),
             QStringLiteral("1,5 Сек."));
}

void VokaloWindowTest::failedReadKeepsPhrases() {
    // The controller fails the transfer at chunk 40, part way through the read.
    controller_.faults.failChunk = 40;
    auto form = NewForm();
    Fill(form->Document(), 5, 999);
    Fill(form->Document(), 6, 4000);
    const std::vector<uint32_t> before = Counts(form->Working());
    form->Document().BuildImage();
    const std::vector<uint8_t> image = form->Working().Image;
    DialogWatch watch;
    RunModal([&] { form->ReadConfExecute(); });
    QCOMPARE(watch.Texts().last(), QStringLiteral("Ошибка передачи данных"));
    QCOMPARE(watch.shown.last().colour, kRed);
    QVERIFY(Counts(form->Working()) == before);
    // Both the counts and the built image match what they were before the run.
    QVERIFY(form->Working().Image == image);
}

void VokaloWindowTest::closingDuringTransferEndsRunAndWritesFiles() {
    HeldPort port(controller_);
    port.writeDelayMs = 1; // a full run would now take seconds
    auto form = std::make_unique<TForm1>(dialogs_, port);
    // The window is shown, so closing it makes it invisible.
    form->show();
    Fill(form->Document(), 3, 20000);
    DialogWatch watch;
    QElapsedTimer clock;
    // When programming starts, the window is closed from inside the modal run, and the clock
    // starts at that moment.
    watch.onStatus = [&](TFormReadWriteAtion*, const QString& text) {
        if (text == QStringLiteral("Программирование голосовых сообщений...")) {
            clock.start();
            form->close();
        }
    };
    RunModal([&] { form->ProgrammExecute(); });
    QVERIFY(!form->isVisible());
    // Closing must end the run in under 3 s instead of waiting for all the slowed writes.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    // Fewer writes than the complete run in uncheckedBoxProgramsWithoutReadBack.
    QVERIFY(controller_.Count("raw-write2") < 2249);
    form->Document().BuildImage();
    // The working file holds the window's phrases even though the run was cut short.
    QCOMPARE(ReadAll(Work(QStringLiteral("default.vce"))),
             Bytes(voice::VoiceFileBytes(form->Working().Image)));
    QVERIFY(QFile::exists(Work(QStringLiteral("vkl.cfg"))));
}

int main(int argc, char** argv) {
    // A locale with a decimal comma, whatever the machine's.
    qputenv("LC_ALL", "ru_RU.UTF-8");
    qputenv("LANG", "ru_RU.UTF-8");
    // The environment is set before QApplication is built, so the application takes the Russian
    // locale with its decimal comma.
    QApplication app(argc, argv);
    gui::InstallRussianTranslations();
    VokaloWindowTest test;
    // initTestCase runs once, then init before each private slot.
    return QTest::qExec(&test, argc, argv);
}

#include "vokalo_window_test.moc"
