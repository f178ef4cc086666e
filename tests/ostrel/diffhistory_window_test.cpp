// Window tests of the configuration programmer's list of differences with
// the controller and its history of transfers, against the in-process
// controller model. The history goes to a temporary XDG_DATA_HOME.
// Pictures of both dialogs are saved in <build>/screenshots/.

#include "common/history.h"
#include "configurator/core/cntfile.h"
#include "configurator/core/layout.h"
#include "configurator/differencesdialog.h"
#include "configurator/mainform.h"
#include "gui/historydialog.h"
#include "gui/lastfolders.h"
#include "gui/translations.h"
#include "simulator/simulatedport.h"
#include "tests/support/controllerimage.h"
#include "tests/support/ostrelform.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/workfolder.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

using config::FieldId;

using TestForm = testsupport::OstrelForm<>;
using testsupport::Grab;
using testsupport::Load;

} // namespace

class DiffHistoryWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void historyAfterEachRun_data();
    void historyAfterEachRun();
    void differencesAfterACompareAndARead();
    void historyOpensACopyAsTheWorkingConfiguration();

  private:
    std::unique_ptr<testsupport::WorkFolder> work;
};

void DiffHistoryWindowTest::initTestCase() {
    QVERIFY(gui::InstallRussianTranslations());
}

void DiffHistoryWindowTest::init() {
    work.reset(new testsupport::WorkFolder({{"XDG_DATA_HOME", "data"}}));
    QVERIFY(work->Entered());
}

void DiffHistoryWindowTest::cleanup() {
    work.reset();
}

// A run that ends well leaves one copy; a failed run or a compare that
// finds a difference leaves none.
void DiffHistoryWindowTest::historyAfterEachRun_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("differ");
    QTest::addColumn<bool>("noReply");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("operation");
    QTest::newRow("program") << "Programm" << true << false << 1 << int(history::Operation::Program);
    QTest::newRow("read") << "ReadConf" << true << false << 1 << int(history::Operation::Read);
    QTest::newRow("compare equal") << "CompareConf" << false << false << 1
                                   << int(history::Operation::Compare);
    QTest::newRow("compare different") << "CompareConf" << true << false << 0 << 0;
    QTest::newRow("read, no controller") << "ReadConf" << true << true << 0 << 0;
    QTest::newRow("program, no controller") << "Programm" << false << true << 0 << 0;
}

void DiffHistoryWindowTest::historyAfterEachRun() {
    QFETCH(QString, action);
    QFETCH(bool, differ);
    QFETCH(bool, noReply);
    QFETCH(int, copies);
    QFETCH(int, operation);

    TestForm form;
    config::ConfigImage other = form.Image();
    config::Set(other.settings, FieldId::AverageTime, 5, 1);
    Load(form.controller, differ ? other : form.Image());
    form.controller.faults.noReply = noReply;
    form.Action(action.toLatin1().constData())->trigger();

    const auto entries = history::List(history::Kind::Configuration);
    QCOMPARE(int(entries.size()), copies);
    if (copies == 0)
        return;
    QCOMPARE(int(entries[0].operation), operation);
    QCOMPARE(entries[0].port, form.PortName());
    QCOMPARE(QString::fromStdString(entries[0].firmware), form.StatusPanelText(2));
    std::string bytes;
    QVERIFY(history::Load(entries[0], bytes));
    // Program keeps what was written (the controller keeps its own byte for
    // itself), read and compare what was read.
    config::ConfigImage stored;
    config::ClearAll(stored);
    std::memcpy(stored.settings.data(), form.controller.memory1.data(), config::kBlockSize);
    std::memcpy(stored.names.data(), form.controller.memory1.data() + 256, config::kBlockSize);
    std::memcpy(stored.connections.data(), form.controller.memory1.data() + 512, config::kBlockSize);
    std::memcpy(stored.keys.data(), form.controller.memory2.data() + 512, config::kBlockSize);
    const bool program = operation == int(history::Operation::Program);
    QVERIFY(bytes == config::CntFileBytes(program ? form.Image() : stored));

    // The same run again keeps no second equal copy.
    form.Action(action.toLatin1().constData())->trigger();
    QCOMPARE(int(history::List(history::Kind::Configuration).size()), copies);
}

void DiffHistoryWindowTest::differencesAfterACompareAndARead() {
    TestForm form;
    QAction* differences = form.Action("Differences1");
    QVERIFY(differences != nullptr);
    QVERIFY(!differences->isEnabled());

    config::ConfigImage controller = form.Image();
    config::Set(controller.settings, FieldId::AverageTime, 5, 1); // Input2, the first block
    const int free = [] {
        for (int i = 0; i < int(config::kBlockSize); ++i)
            if (config::CoveredBits(config::BlockKind::Settings, i) == 0)
                return i;
        return -1;
    }();
    QVERIFY(free >= 0);
    controller.settings[size_t(free)] ^= 0x11;
    config::WriteText(controller.names.data(), "Склад"); // Input1's name, the second block
    Load(form.controller, controller);

    // The compare stops at the first block: only that block is listed.
    form.Action("CompareConf")->trigger();
    QVERIFY(differences->isEnabled());
    QCOMPARE(form.ControllerConfiguration().blocks, (config::BlockSet{true, false, false, false}));

    QStringList names;
    int rowsAfterTake = -1, rowsAfterUndo = -1, rowsAfterRedo = -1;
    int pageShown = -1;
    auto c = connect(&form, &ostrel::TForm1::DifferencesDialogOpened, &form,
                     [&](ostrel::TDifferencesDialog* dialog) {
                         QTreeWidget* list = dialog->List();
                         for (int i = 0; i < list->topLevelItemCount(); ++i)
                             names << list->topLevelItem(i)->text(0) + QStringLiteral(" | ") +
                                          list->topLevelItem(i)->text(1);
                         if (names.size() == 2) {
                             // The field's row shows its page; its value is taken.
                             list->setCurrentItem(list->topLevelItem(0));
                             pageShown = form.SelectedIndex();
                             Grab(dialog, "ostrel-differences.png");
                             QVERIFY(dialog->TakeButton()->isEnabled());
                             dialog->TakeButton()->click();
                             rowsAfterTake = list->topLevelItemCount();
                             // The list follows a step taken back and made again.
                             form.Document().Undo();
                             rowsAfterUndo = list->topLevelItemCount();
                             form.Document().Redo();
                             rowsAfterRedo = list->topLevelItemCount();
                         }
                         QTimer::singleShot(0, dialog, &QDialog::reject);
                     });
    differences->trigger();
    // Each row names its page and its control as the page shows them, not
    // the field's identifier.
    QCOMPARE(names, (QStringList{QStringLiteral("Вход 2 | Время усреднения входного сгнала"),
                                 QStringLiteral("— | настройки, байт %1").arg(free)}));
    QCOMPARE(pageShown, 14 + 1);
    QCOMPARE(rowsAfterTake, 1);
    QCOMPARE(rowsAfterUndo, 2);
    QCOMPARE(rowsAfterRedo, 1);
    QCOMPARE(config::Get(form.Image().settings, FieldId::AverageTime, 1), 5u);

    // A read brings every block: the names differ no more, nothing is left.
    names.clear();
    form.Action("ReadConf")->trigger();
    QCOMPARE(form.ControllerConfiguration().blocks, config::kAllBlocks);
    differences->trigger();
    QVERIFY(names.isEmpty());
    disconnect(c);
}

void DiffHistoryWindowTest::historyOpensACopyAsTheWorkingConfiguration() {
    TestForm form;
    config::ConfigImage controller = form.Image();
    config::Set(controller.connections, FieldId::DialCount, 3, 4);
    Load(form.controller, controller);
    form.Action("ReadConf")->trigger();
    const std::string readBytes = config::CntFileBytes(form.Image());

    form.Document().Edit(config::ChangeKind::PageStore, [](config::ConfigImage& i) {
        config::Set(i.connections, FieldId::DialCount, 0, 4);
    });
    QVERIFY(config::CntFileBytes(form.Image()) != readBytes);

    int rows = -1;
    QString limits;
    auto c = connect(&form, &ostrel::TForm1::HistoryDialogOpened, &form, [&](gui::HistoryDialog* dialog) {
        rows = dialog->List()->topLevelItemCount();
        limits = dialog->findChild<QLabel*>(QStringLiteral("Limits"))->text();
        Grab(dialog, "ostrel-history.png");
        QTimer::singleShot(0, dialog, [dialog] { dialog->OpenRow(0); });
    });
    form.Action("History1")->trigger();
    disconnect(c);
    QCOMPARE(rows, 1);
    QVERIFY(limits.contains(QStringLiteral("1000")));
    QVERIFY(config::CntFileBytes(form.Image()) == readBytes);
    QCOMPARE(config::Get(form.Image().connections, FieldId::DialCount, 4), 3u);
    // The copy is a record, not the file in use: the panel says where it came
    // from, the save starts in the folder last used and proposes no name, and
    // a save into the history is refused, leaving the copy as it was.
    const history::Entry copy = history::List(history::Kind::Configuration)[0];
    QCOMPARE(form.StatusPanelText(0), gui::HistoryOriginText(copy));
    const QString objects = work->path() + QStringLiteral("/objects");
    QVERIFY(QDir().mkpath(objects));
    gui::RememberFolder(QStringLiteral("cnt"), objects + QStringLiteral("/a.cnt"));
    form.Document().Edit(config::ChangeKind::PageStore, [](config::ConfigImage& i) {
        config::Set(i.connections, FieldId::DialCount, 1, 4);
    });
    form.dialogs = testsupport::ScriptedDialogs();
    form.dialogs.fileAnswers = {QString::fromStdString(copy.path)};
    form.dialogs.buttonAnswers = {QMessageBox::Yes};
    form.Action("FileSave1")->trigger();
    QCOMPARE(form.dialogs.fileRequests.size(), 1);
    QVERIFY(form.dialogs.fileRequests[0].proposedName.isEmpty());
    QCOMPARE(QDir(form.dialogs.fileRequests[0].folder), QDir(objects));
    QCOMPARE(form.dialogs.messages.size(), 1);
    QCOMPARE(form.dialogs.messages[0].text, gui::HistorySaveRefusedText());
    std::string bytes;
    QVERIFY(history::Load(copy, bytes));
    QVERIFY(bytes == readBytes);
    QCOMPARE(form.StatusPanelText(0), gui::HistoryOriginText(copy));
}

QTEST_MAIN(DiffHistoryWindowTest)
#include "diffhistory_window_test.moc"
