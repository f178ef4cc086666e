// Window tests of the voice programmer's history of transfers: a read and a
// program each keep a copy (an equal one only once), a failed run keeps
// none, and "История..." opens a copy as the working voice set. The history
// goes to a temporary XDG_DATA_HOME; a picture of the dialog is saved in
// <build>/screenshots/.

#include "common/history.h"
#include "gui/historydialog.h"
#include "simulator/controller.h"
#include "simulator/simulatedport.h"
#include "tests/support/scripteddialogs.h"
#include "voice/core/voicefile.h"
#include "voice/mainform.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <cmath>
#include <functional>

using vokalo::TForm1;

namespace {

void Fill(voice::VoiceBank& bank, int slot, uint32_t n) {
    bank.ClearSlot(uint8_t(slot));
    for (uint32_t i = 0; i < n; ++i)
        bank.AddSample(uint8_t(slot), int16_t(7000 * std::sin(double(i) * 0.05 + slot)));
}

// The same through the window's document, as the window's own edits go.
void Fill(voice::VoiceDocument& document, int slot, uint32_t n) {
    document.Edit(voice::VoiceChangeKind::Import, [&](voice::VoiceBank& bank) { Fill(bank, slot, n); });
}

// Runs an action that shows a modal dialog; returns when it has ended.
void RunModal(const std::function<void()>& action) {
    bool done = false;
    QTimer::singleShot(0, [&] {
        action();
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
}

} // namespace

class VokaloHistoryTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void runsKeepCopiesAndTheDialogOpensOne();

  private:
    QTemporaryDir work_;
    QByteArray savedDataHome_;
};

void VokaloHistoryTest::initTestCase() {
    QVERIFY(work_.isValid());
    QVERIFY(QDir::setCurrent(work_.path()));
    savedDataHome_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", work_.filePath(QStringLiteral("data")).toLocal8Bit());
}

void VokaloHistoryTest::cleanupTestCase() {
    qputenv("XDG_DATA_HOME", savedDataHome_);
}

void VokaloHistoryTest::runsKeepCopiesAndTheDialogOpensOne() {
    testsupport::ScriptedDialogs dialogs;
    gktsim::Controller controller;
    gktsim::SimulatedPort port(controller);
    voice::VoiceBank other;
    Fill(other, 0, 3000);
    Fill(other, 20, 5001);
    other.BuildImage();
    std::copy(other.Image.begin(), other.Image.end(), controller.memory2.begin() + 1024);
    const std::string readFile = voice::VoiceFileBytes(other.Image);

    TForm1 form(dialogs, port);
    auto copies = [] { return history::List(history::Kind::Voice); };

    // A read keeps what was read; the same read again keeps nothing new.
    RunModal([&] { form.ReadConfExecute(); });
    QCOMPARE(copies().size(), size_t(1));
    QCOMPARE(copies()[0].operation, history::Operation::Read);
    std::string bytes;
    QVERIFY(history::Load(copies()[0], bytes));
    QVERIFY(bytes == readFile);
    QCOMPARE(QString::fromStdString(copies()[0].firmware), form.StatusPanelText(2));
    RunModal([&] { form.ReadConfExecute(); });
    QCOMPARE(copies().size(), size_t(1));

    // A program keeps what was written.
    Fill(form.Document(), 7, 2000);
    RunModal([&] { form.ProgrammExecute(); });
    QCOMPARE(copies().size(), size_t(2));
    QCOMPARE(copies()[0].operation, history::Operation::Program);
    form.Document().BuildImage();
    QVERIFY(history::Load(copies()[0], bytes));
    QVERIFY(bytes == voice::VoiceFileBytes(form.Working().Image));

    // A failed read keeps nothing.
    controller.faults.failChunk = 40;
    RunModal([&] { form.ReadConfExecute(); });
    QCOMPARE(copies().size(), size_t(2));
    controller.faults.failChunk = 0;

    // The dialog lists both, newest first, and opens the read one.
    QStringList operations;
    QString limits;
    auto c = connect(&form, &TForm1::HistoryDialogOpened, &form, [&](gui::HistoryDialog* dialog) {
        for (int i = 0; i < dialog->List()->topLevelItemCount(); ++i)
            operations << dialog->List()->topLevelItem(i)->text(1);
        limits = dialog->findChild<QLabel*>(QStringLiteral("Limits"))->text();
        const QString dir = QStringLiteral(GKT_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        dialog->grab().save(dir + QStringLiteral("/vokalo-history.png"));
        QTimer::singleShot(0, dialog, [dialog] { dialog->OpenRow(1); });
    });
    RunModal([&] { form.findChild<QAction*>(QStringLiteral("History1"))->trigger(); });
    disconnect(c);
    QCOMPARE(operations, (QStringList{QStringLiteral("Программирование"), QStringLiteral("Чтение")}));
    QVERIFY(limits.contains(QStringLiteral("50")));
    form.Document().BuildImage();
    QVERIFY(voice::VoiceFileBytes(form.Working().Image) == readFile);
    QCOMPARE(form.Working().Slots[20].Count, other.Slots[20].Count);

    // The opened copy is a record: the panel says where it came from, the
    // save proposes no name of it, and a save into the history is refused.
    const history::Entry read = copies()[1];
    QCOMPARE(form.StatusPanelText(0), gui::HistoryOriginText(read));
    QVERIFY(form.StatusPanelText(0).startsWith(QStringLiteral("История: Чтение ")));
    QVERIFY((QFileInfo(QString::fromStdString(read.path)).permissions() & QFile::WriteOwner) == 0);
    Fill(form.Document(), 3, 1234);
    dialogs = testsupport::ScriptedDialogs();
    dialogs.fileAnswers = {QString::fromStdString(read.path)};
    dialogs.buttonAnswers = {QMessageBox::Yes};
    form.FileSave1Execute();
    QCOMPARE(dialogs.fileRequests.size(), 1);
    QVERIFY(dialogs.fileRequests[0].proposedName.isEmpty());
    QVERIFY(!dialogs.fileRequests[0].folder.contains(QStringLiteral("history")));
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages[0].text, gui::HistorySaveRefusedText());
    QVERIFY(history::Load(read, bytes));
    QVERIFY(bytes == readFile);
    QCOMPARE(form.StatusPanelText(0), gui::HistoryOriginText(read));
}

QTEST_MAIN(VokaloHistoryTest)
#include "history_window_test.moc"
