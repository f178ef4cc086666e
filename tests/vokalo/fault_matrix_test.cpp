// The voice message programmer under faults: every fault the controller model
// can show against each controller action (the final text, the window usable
// afterwards, the phrases on screen as a failed run leaves them), and a port
// whose device goes away while the window runs and comes back.

#include "gui/portwatch.h"
#include "simulator/controller.h"
#include "simulator/simulatedport.h"
#include "tests/support/replyfaults.h"
#include "tests/support/scripteddialogs.h"
#include "voice/mainform.h"
#include "voice/readwriteaction.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

using gktsim::Faults;
using vokalo::TForm1;
using vokalo::TFormReadWriteAtion;

namespace {

// Records the last status text of each progress dialog shown.
class LastText : public QObject {
  public:
    QString last;
    LastText() { qApp->installEventFilter(this); }
    ~LastText() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* d = qobject_cast<TFormReadWriteAtion*>(watched);
        if (d != nullptr && event->type() == QEvent::Show && d != seen_) {
            seen_ = d;
            connect(d, &TFormReadWriteAtion::StatusShown, this,
                    [this](const QString& text, const QColor&) { last = text; });
        }
        return false;
    }

  private:
    QObject* seen_ = nullptr;
};

void Fill(voice::VoiceBank& bank, int slot, uint32_t n) {
    bank.ClearSlot(uint8_t(slot));
    for (uint32_t i = 0; i < n; ++i)
        bank.AddSample(uint8_t(slot), int16_t(9000 * std::sin(double(i) * 0.05 + slot)));
}

// The same through the window's document, as the window's own edits go.
void Fill(voice::VoiceDocument& document, int slot, uint32_t n) {
    document.Edit(voice::VoiceChangeKind::Import, [&](voice::VoiceBank& bank) { Fill(bank, slot, n); });
}

// Runs an action whose progress dialog is modal; returns its last text. The
// final message is not held: a run takes the time of its exchanges only.
QString Run(TForm1& form, const char* action, qint64* ms = nullptr) {
    LastText text;
    form.SetTransferHold(std::chrono::milliseconds(0));
    bool done = false;
    QElapsedTimer t;
    t.start();
    QTimer::singleShot(0, [&] {
        form.findChild<QAction*>(QString::fromLatin1(action))->trigger();
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 30000))
        return QStringLiteral("(the run did not end)");
    if (ms != nullptr)
        *ms = t.elapsed();
    return text.last;
}

using SetFault = std::function<void(Faults&)>;

} // namespace
Q_DECLARE_METATYPE(SetFault)

class VokaloFaultMatrixTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void faults_data();
    void faults();
    void unpluggedAdapterShowsNcAndComesBack();

  private:
    QTemporaryDir work_;
    testsupport::ScriptedDialogs dialogs_;
    gktsim::Controller controller_;
    std::unique_ptr<gktsim::SimulatedPort> port_;
};

void VokaloFaultMatrixTest::initTestCase() {
    QVERIFY(work_.isValid());
    QVERIFY(QDir::setCurrent(work_.path())); // read once per process
}

void VokaloFaultMatrixTest::init() {
    QFile::remove(work_.filePath(QStringLiteral("default.vce")));
    dialogs_ = testsupport::ScriptedDialogs();
    controller_ = gktsim::Controller();
    port_ = std::make_unique<gktsim::SimulatedPort>(controller_);
}

void VokaloFaultMatrixTest::faults_data() {
    QTest::addColumn<SetFault>("fault");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("compare");
    const QString notFound = QStringLiteral("Контроллер не найден на COM2");
    const QString linkError = QStringLiteral("Ошибка передачи данных");
    const QString read = QStringLiteral("Голосовые сообщения считаны");
    const QString same = QStringLiteral("Сообщеня контроллера аналогичны текущим");
    constexpr int kRead2 = 0x02; // memory-2 reads: the read back, the read, the compare
    // A reply fault on every request: the identification fails; the same
    // on the memory reads only.
    for (const testsupport::ReplyFault& r : testsupport::kReplyFaults) {
        QTest::newRow(r.name) << SetFault(r.set) << notFound << notFound << notFound;
        QTest::addRow("%s, reads", r.name) << SetFault([r](Faults& f) { r.set(f), f.onlyCommand = kRead2; })
                                           << linkError << linkError << linkError;
    }
    QTest::newRow("refused write") << SetFault([](Faults& f) { f.refuseStatus = 5; }) << linkError << read
                                   << same;
    QTest::newRow("corrupted data") << SetFault([](Faults& f) { f.corruptData = true; })
                                    << QStringLiteral("Ошибка, найдены несоответствия в данных") << read
                                    << QStringLiteral("Сообщеня контроллера отличаются от текущих");
    QTest::newRow("failing chunk") << SetFault([](Faults& f) { f.failChunk = 1; }) << linkError << linkError
                                   << linkError;
    QTest::newRow("disconnect") << SetFault([](Faults& f) { f.disconnectAfter = 3; }) << linkError
                                << linkError << linkError;
}

void VokaloFaultMatrixTest::faults() {
    QFETCH(SetFault, fault);
    QFETCH(QString, program);
    QFETCH(QString, read);
    QFETCH(QString, compare);

    TForm1 form(dialogs_, *port_);
    Fill(form.Document(), 0, 3000);
    Fill(form.Document(), 7, 1001);
    form.Document().BuildImage();
    const std::vector<uint8_t> image(form.Working().Image.begin(), form.Working().Image.end());
    voice::VoiceBank other;
    Fill(other, 3, 2500);
    other.BuildImage();
    auto* watch = form.findChild<gui::PortWatch*>();
    QVERIFY(watch != nullptr);
    const struct {
        const char* action;
        QString last;
    } runs[] = {{"Programm", program}, {"ReadConf", read}, {"CompareConf", compare}};
    for (const auto& run : runs) {
        controller_.faults = Faults{};
        controller_.Reconnect();
        // The controller holds the set on screen (compare reads it all) or
        // another one.
        const std::vector<uint8_t>& held = std::strcmp(run.action, "CompareConf") == 0 ? image : other.Image;
        std::copy(held.begin(), held.end(), controller_.memory2.begin() + 1024);
        watch->Check(); // a port lost by the last run is opened again
        QVERIFY(port_->Connected());
        fault(controller_.faults);
        qint64 ms = 0;
        const QString last = Run(form, run.action, &ms);
        if (qEnvironmentVariableIsSet("GKT_PRINT_MATRIX"))
            qInfo("%s %s: %s", QTest::currentDataTag(), run.action, qPrintable(last));
        else
            QCOMPARE(last, run.last);
        QVERIFY2(ms < 15000, qPrintable(QString::number(ms)));
        QVERIFY(form.FormReadWriteAtion == nullptr);
        QVERIFY(form.findChild<QAction*>(QString::fromLatin1(run.action))->isEnabled());
        // A read that succeeds takes the controller's set; otherwise the
        // phrases on screen stay as they were.
        form.Document().BuildImage();
        if (last == QStringLiteral("Голосовые сообщения считаны")) {
            if (!controller_.faults.corruptData)
                QVERIFY(form.Working().Image == other.Image);
            // The set on screen again for the next run.
            form.Document().ApplyImage(image, voice::VoiceChangeKind::Open);
            form.Document().BuildImage();
        }
        QVERIFY(std::equal(image.begin(), image.end(), form.Working().Image.begin()));
        QVERIFY(!QFile::exists(work_.filePath(QStringLiteral("default.vce"))));
    }
    controller_.faults = Faults{};
    controller_.Reconnect();
    watch->Check();
    QCOMPARE(form.StatusPanelText(1), QStringLiteral("COM2"));
    QCOMPARE(Run(form, "Programm"), QStringLiteral("Программирование завершено успешно"));
}

void VokaloFaultMatrixTest::unpluggedAdapterShowsNcAndComesBack() {
    TForm1 form(dialogs_, *port_);
    form.show();
    QCOMPARE(form.StatusPanelText(1), QStringLiteral("COM2"));
    port_->Unplug();
    // Nothing talks to the port while Vokalo is idle: the window's own timer
    // looks at it.
    QTRY_COMPARE_WITH_TIMEOUT(form.StatusPanelText(1), QStringLiteral("NC"), 3000);
    QCOMPARE(Run(form, "ReadConf"), QStringLiteral("Указанный COM порт не найден"));
    port_->Plug();
    QTRY_COMPARE_WITH_TIMEOUT(form.StatusPanelText(1), QStringLiteral("COM2"), 3000);
    QCOMPARE(Run(form, "CompareConf"), QStringLiteral("Сообщеня контроллера отличаются от текущих"));
    QCOMPARE(dialogs_.messages.size(), qsizetype(0));
    form.close();
}

QTEST_MAIN(VokaloFaultMatrixTest)
#include "fault_matrix_test.moc"
