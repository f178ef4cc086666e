// Window tests of the controller services thread running against the
// controller model: the status panels, the page services as the user sees
// them, the pause around a transfer and closing while the thread waits for a
// silent controller.

#include "configurator/core/configtransfer.h"
#include "configurator/mainform.h"
#include "simulator/simulatedport.h"
#include "tests/support/recordingstatus.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// The model's port waits nothing; this one waits out a read time-out in real
// time when a read comes up short, as a serial port does, so that the
// thread's passes take the time they take on a line.
class RealTimePort : public gktlink::Port {
  public:
    explicit RealTimePort(gktsim::Controller& c) : inner_(c) {}
    gktsim::SimulatedPort& Inner() { return inner_; }

    gktlink::OpenError Open(const std::string& name) override { return inner_.Open(name); }
    void Close() override { inner_.Close(); }
    bool Connected() const override { return inner_.Connected(); }
    std::string Name() const override { return inner_.Name(); }
    void ClearQueues() override { inner_.ClearQueues(); }
    bool WriteAll(const uint8_t* data, size_t size) override { return inner_.WriteAll(data, size); }
    size_t Read(uint8_t* data, size_t size) override {
        const size_t n = inner_.Read(data, size);
        if (n < size)
            std::this_thread::sleep_for(std::chrono::milliseconds(ReadTimeoutMs(size)));
        return n;
    }
    void SetBaudRate(int baud) override { inner_.SetBaudRate(baud); }
    int BaudRate() const override { return inner_.BaudRate(); }

  private:
    gktsim::SimulatedPort inner_;
};

struct Rig {
    testsupport::ScriptedDialogs dialogs;
    gktsim::Controller controller;
    RealTimePort port{controller};
};

// The window with the thread as the program starts it.
class ServicesForm : public Rig, public ostrel::TForm1 {
  public:
    ServicesForm() : TForm1(dialogs, &port) {}
    using TForm1::PauseServices;
    using TForm1::ResumeServices;
};

template <typename W> W* Find(QObject* in, const char* name) {
    return in->findChild<W*>(QString::fromLatin1(name));
}

} // namespace

class ServicesWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void panelTexts_data();
    void panelTexts();
    void portDialogKeepsTheThreadOffThePort();
    void inputPageShowsTheValue();
    void clockIsReadAndSet();
    void keysAreRegisteredOrWarnedAbout();
    void pinIsSentOnce();
    void pausedThreadLeavesTheTransferAlone();
    void closesWithinASecondWhileWaitingForASilentController();

  private:
    // Sets the model up before the window (and its thread) exists.
    std::unique_ptr<ServicesForm> Start(void (*setUp)(Rig&) = nullptr);
    std::unique_ptr<testsupport::WorkFolder> work;
};

void ServicesWindowTest::init() {
    work = std::make_unique<testsupport::WorkFolder>();
    QVERIFY(work->Entered());
}

void ServicesWindowTest::cleanup() {
    work.reset();
}

std::unique_ptr<ServicesForm> ServicesWindowTest::Start(void (*setUp)(Rig&)) {
    // The window opens its port in its constructor and starts the thread
    // 100 ms later: the model is set up in between, on this thread.
    auto form = std::make_unique<ServicesForm>();
    if (setUp != nullptr)
        setUp(*form);
    form->show();
    return form;
}

using SetUp = void (*)(Rig&);
Q_DECLARE_METATYPE(SetUp)

void ServicesWindowTest::panelTexts_data() {
    QTest::addColumn<SetUp>("setUp");
    QTest::addColumn<QString>("panel3");
    QTest::addColumn<QString>("panel2");
    QTest::newRow("port closed") << SetUp([](Rig& r) { r.port.Close(); }) << " COM2 не найден."
                                 << "";
    QTest::newRow("no controller") << SetUp([](Rig& r) { r.controller.faults.noReply = true; })
                                   << "Контроллер не найден на COM2"
                                   << "";
    QTest::newRow("refused version") << SetUp([](Rig& r) { r.controller.firmwareId = "WT.02.00"; })
                                     << "Версия WT.02.00 не поддерживается"
                                     << "WT.02.00";
    QTest::newRow("state 4") << SetUp([](Rig&) {}) << "Зарегистрирован в сети. Ожидание..."
                             << "QN.01.03";
    QTest::newRow("state 1") << SetUp([](Rig& r) { r.controller.state = 1; })
                             << "Неверный PIN, осталась 1 попытка"
                             << "QN.01.03";
}

void ServicesWindowTest::panelTexts() {
    QFETCH(SetUp, setUp);
    QFETCH(QString, panel3);
    QFETCH(QString, panel2);
    auto form = Start(setUp);
    QTRY_COMPARE_WITH_TIMEOUT(form->StatusPanelText(3), panel3, 5000);
    QTRY_COMPARE(form->StatusPanelText(2), panel2);
}

void ServicesWindowTest::portDialogKeepsTheThreadOffThePort() {
    auto form = Start();
    // As the port dialog does: the lease is the dialog's while it is open.
    QVERIFY(form->Lease().Acquire(gktlink::PortLease::Holder::PortSetup));
    QTRY_COMPARE_WITH_TIMEOUT(form->StatusPanelText(3), QStringLiteral("Настройка COM порта..."), 5000);
    // Holding the lease, the model may be read now.
    form->controller.ClearLog();
    QTest::qWait(600);
    QCOMPARE(form->controller.Log().size(), size_t(0));
    form->Lease().Release();
    QTRY_COMPARE_WITH_TIMEOUT(form->StatusPanelText(3), QStringLiteral("Зарегистрирован в сети. Ожидание..."),
                              5000);
}

void ServicesWindowTest::inputPageShowsTheValue() {
    auto form = Start([](Rig& r) {
        r.controller.inputs[2] = 200;
        r.controller.inputs[7] = 255;
    });
    form->SelectIndex(16); // input 3
    auto* bar = Find<QProgressBar>(form.get(), "ProgressBarCurrentVal");
    QVERIFY(bar != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 200, 5000);
    form->SelectIndex(21); // input 8
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 255, 5000);
    QCOMPARE(bar->maximum(), 255);
}

void ServicesWindowTest::clockIsReadAndSet() {
    auto form = Start();
    form->SelectIndex(10);
    auto* controller = Find<QLineEdit>(form.get(), "MaskEditContrCurTime");
    auto* computer = Find<QLineEdit>(form.get(), "MaskEditPCCurTime");
    QVERIFY(controller && computer);
    // Both fields are filled by the thread: the controller's clock is the
    // computer's in the model.
    const QString year = QString::number(QDate::currentDate().year() % 100).rightJustified(2, '0');
    QTRY_VERIFY_WITH_TIMEOUT(computer->text().mid(6, 2) == year, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(controller->text().mid(6, 2) == year, 5000);
    QVERIFY(controller->text().endsWith(QStringLiteral(":00")));
    // Set to a given time: the request is served and the field shows the
    // controller's answer.
    const QChar sep = controller->text().at(2);
    controller->setText(QStringLiteral("31") + sep + QStringLiteral("12") + sep +
                        QStringLiteral("07 23:59:00"));
    QVERIFY(form->Pages().Button2MouseDown());
    QTRY_VERIFY_WITH_TIMEOUT(!form->Requests().setClockRequested, 5000);
    form->PauseServices();
    std::string sent;
    for (const auto& e : form->controller.Log())
        if (e.kind == "set-clock")
            sent = e.text;
    QCOMPARE(QString::fromStdString(sent), QStringLiteral("31070C1F173BF7\r"));
    QTRY_COMPARE(controller->text(),
                 QStringLiteral("31") + sep + QStringLiteral("12") + sep + QStringLiteral("07 23:59:00"));
    form->ResumeServices();
}

void ServicesWindowTest::keysAreRegisteredOrWarnedAbout() {
    auto form = Start();
    form->SelectIndex(12);
    auto* grid = Find<QTableWidget>(form.get(), "StringGrid1");
    QVERIFY(grid != nullptr);
    // Rows 1 and 2 taken: the key goes to row 3 as KEY3.
    grid->item(0, 1)->setText(QStringLiteral("1111111111111111"));
    grid->item(1, 1)->setText(QStringLiteral("2222222222222222"));
    form->PauseServices();
    form->controller.PresentKey({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF});
    form->ResumeServices();
    QTRY_COMPARE_WITH_TIMEOUT(form->Pages().KeyCodeCell(3), QStringLiteral("0123456789ABCDEF"), 5000);
    QCOMPARE(form->Pages().UserNameCell(3), QStringLiteral("KEY3"));
    // Presented again: the warning, the table as it was.
    form->PauseServices();
    form->controller.PresentKey({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF});
    form->ResumeServices();
    QTRY_COMPARE_WITH_TIMEOUT(form->dialogs.messages.size(), 1, 5000);
    QCOMPARE(form->dialogs.messages[0].caption, QStringLiteral("Регистрация ключей Touch Memory"));
    QCOMPARE(form->dialogs.messages[0].text,
             QStringLiteral("Ключ с кодом: 0123456789ABCDEF, уже внесен в таблицу"));
    QCOMPARE(form->dialogs.messages[0].icon, QMessageBox::Warning);
    QCOMPARE(form->Pages().KeyCodeCell(4), QString(16, QLatin1Char(' ')));
    // The thread goes on after the box was closed.
    QTRY_VERIFY_WITH_TIMEOUT(form->StatusPanelText(3).startsWith(QStringLiteral("Зарег")), 5000);
}

void ServicesWindowTest::pinIsSentOnce() {
    auto form = Start([](Rig& r) { r.controller.state = 3; });
    form->SelectIndex(1);
    QTRY_COMPARE_WITH_TIMEOUT(form->StatusPanelText(3), QStringLiteral("Регистрация в сети..."), 5000);
    form->Pages().Button1Click();
    QTRY_COMPARE_WITH_TIMEOUT(form->StatusPanelText(3), QStringLiteral("Зарегистрирован в сети. Ожидание..."),
                              5000);
    QVERIFY(!form->Requests().sendPinRequested);
    form->PauseServices();
    QCOMPARE(form->controller.Count("write1"), size_t(1));
    QCOMPARE(form->controller.Count("register"), size_t(1));
    const auto& pin = form->controller.memory1;
    QCOMPARE(pin[0x51], form->Image().settings.data()[81]);
    QCOMPARE(pin[0x54], form->Image().settings.data()[84]);
    form->ResumeServices();
}

void ServicesWindowTest::pausedThreadLeavesTheTransferAlone() {
    auto form = Start();
    form->SelectIndex(14); // a service on every pass
    QTRY_VERIFY_WITH_TIMEOUT(form->StatusPanelText(3).startsWith(QStringLiteral("Зарег")), 5000);
    form->PauseServices();
    form->controller.ClearLog();
    // The transfer runs on its own thread, as the window's would, while this
    // thread goes on with the window's events for a while.
    config::ConfigImage image;
    RecordingStatus status;
    gktlink::TransferOutcome outcome{};
    std::thread transfer([&] {
        outcome = config::RunConfigurationTransfer(gktlink::TransferMode::Read, image, form->port, status);
    });
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 700)
        QTest::qWait(50);
    transfer.join();
    QCOMPARE(int(outcome), int(gktlink::TransferOutcome::Success));
    QVERIFY(!form->controller.Log().empty());
    QCOMPARE(form->controller.Log().front().kind, std::string("identify"));
    for (size_t i = 1; i < form->controller.Log().size(); ++i) {
        const std::string& kind = form->controller.Log()[i].kind;
        QVERIFY2(kind == "read1" || kind == "read2", kind.c_str());
    }
    // Let go: the passes go on.
    form->controller.ClearLog();
    form->ResumeServices();
    QTest::qWait(1200);
    form->PauseServices();
    QVERIFY(form->controller.Count("read-input") > 0);
    form->ResumeServices();
}

void ServicesWindowTest::closesWithinASecondWhileWaitingForASilentController() {
    auto form = Start([](Rig& r) { r.controller.faults.noReply = true; });
    QTRY_COMPARE_WITH_TIMEOUT(form->StatusPanelText(3), QStringLiteral("Контроллер не найден на COM2"), 5000);
    // Well into the next pass's waits.
    QTest::qWait(400);
    QElapsedTimer t;
    t.start();
    QVERIFY(form->close());
    form.reset();
    QVERIFY2(t.elapsed() < 1000, QByteArray::number(t.elapsed()).constData());
    // The working files were written as always.
    QVERIFY(QFile::exists(QStringLiteral("default.cnt")));
    QVERIFY(QFile::exists(QStringLiteral("DORIzuv.cfg")));
}

QTEST_MAIN(ServicesWindowTest)
#include "services_window_test.moc"
