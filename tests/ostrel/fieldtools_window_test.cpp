// Window tests of the installer's tools beside the pages: the checks list
// and the question before programming, the copy of the controller's
// configuration before programming, the CSV export and import, the saved
// report and the print preview. Against the in-process controller model; the
// history and the options go to temporary XDG folders. Pictures are saved in
// <build>/screenshots/.

#include "common/history.h"
#include "configurator/checksdialog.h"
#include "configurator/core/cntfile.h"
#include "configurator/core/csvtable.h"
#include "configurator/core/layout.h"
#include "configurator/core/modemeeprom.h"
#include "configurator/core/toucheeprom.h"
#include "configurator/fieldtools.h"
#include "configurator/finddialog.h"
#include "configurator/mainform.h"
#include "gui/translations.h"
#include "simulator/simulatedport.h"
#include "tests/support/ostrelform.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/workfolder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

using config::FieldId;

using TestForm = testsupport::OstrelForm<>;
using testsupport::Grab;

// Connection 2 sends SMS from input 1 to no number: an error of the checks.
void MakeAnError(config::ConfigImage& image) {
    // The last number is the zero-based connection, so 1 here is the page the checks name
    // Соединение 2, just as SetPhone with 4 shows up as Соединение 5 in the find test; both the
    // value and the connection happen to be 1.
    config::Set(image.connections, FieldId::SmsInput1, 1, 1);
    config::Set(image.connections, FieldId::SmsCount, 1, 1);
}

// Counts the write requests the model logged to both memories, so zero means programming never
// reached the controller; the log keeps growing until ClearLog, so compare counts only within one
// run or against zero.
int Writes(const gktsim::Controller& c) {
    return int(c.Count("write1") + c.Count("write2"));
}

// Separators become "---" so a menu's order, separators included, can be compared as one plain
// list of strings.
QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("---") : a->text());
    return texts;
}

} // namespace

// Each test builds its own form against the in-process controller model, and init gives it empty
// data and configuration folders, so options and history carry over only between forms made inside
// the same test.
class FieldToolsWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // Installed once for the whole run, because every test compares the Russian texts of menus,
    // dialogs and messages.
    void initTestCase();
    void init();
    void cleanup();

    void menusEndWithTheToolsAfterASeparator();
    void findListsCaptionsAndValuesAndShowsThePage();
    void checksListShowsTheChosenFindingsPage();
    void errorsAskBeforeProgrammingUnlessTurnedOff();
    void copyBeforeProgrammingOnlyWhenAsked();
    void csvExportAndImportAllOrNothing();
    void reportSavedAsPdfAndPreviewed();

  private:
    std::unique_ptr<testsupport::WorkFolder> work;
};

void FieldToolsWindowTest::initTestCase() {
    QVERIFY(gui::InstallRussianTranslations());
}

// The XDG variables name folders inside the work folder, so the options file and the history start
// absent each test and the defaults checked later are the program's own.
void FieldToolsWindowTest::init() {
    work.reset(new testsupport::WorkFolder({{"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "config"}}));
    QVERIFY(work->Entered());
}

void FieldToolsWindowTest::cleanup() {
    work.reset();
}

// The tools block must start right after a separator and be followed only by a separator and the
// close item, so any item added after the tools fails here.
void FieldToolsWindowTest::menusEndWithTheToolsAfterASeparator() {
    TestForm form;
    QMenu* file = form.menuBar()->findChild<QMenu*>(QStringLiteral("MenuFile"));
    QVERIFY(file != nullptr);
    const QStringList fileTexts = MenuTexts(file);
    // The window's own items first and Закрыть last, as before.
    const qsizetype print = fileTexts.indexOf(QStringLiteral("Печать..."));
    // Above zero also keeps print - 1 a valid index for the separator check.
    QVERIFY(print > 0);
    QCOMPARE(fileTexts[print - 1], QStringLiteral("---"));
    QCOMPARE(fileTexts.mid(print, 5),
             (QStringList{QStringLiteral("Печать..."), QStringLiteral("Сохранить отчёт..."),
                          QStringLiteral("Экспорт номеров телефонов..."),
                          QStringLiteral("Экспорт таблицы ключей..."), QStringLiteral("Импорт...")}));
    // mid from print + 5 takes everything left, so exactly two entries may follow the tools.
    QCOMPARE(fileTexts.mid(print + 5),
             (QStringList{QStringLiteral("---"), form.Action("FileClose")->text()}));
    QCOMPARE(form.Action("PrintReport")->shortcut(), QKeySequence(QKeySequence::Print));

    // The controller menu has no object name checked here; it is found as the menu holding the
    // Programm action, the last such menu winning.
    QMenu* controller = nullptr;
    for (QMenu* m : form.menuBar()->findChildren<QMenu*>())
        if (m->actions().contains(form.Action("Programm")))
            controller = m;
    QVERIFY(controller != nullptr);
    const QStringList texts = MenuTexts(controller);
    QCOMPARE(texts.mid(texts.size() - 4),
             (QStringList{QStringLiteral("---"), QStringLiteral("Проверить конфигурацию"),
                          QStringLiteral("Проверять конфигурацию перед программированием"),
                          QStringLiteral("Сохранять конфигурацию контроллера перед программированием")}));
    // With an empty configuration folder these are the defaults: the checks question on, the copy
    // before programming off.
    QVERIFY(form.Action("AskBeforeProgramming")->isChecked());
    QVERIFY(!form.Action("BackupBeforeProgramming")->isChecked());
}

void FieldToolsWindowTest::findListsCaptionsAndValuesAndShowsThePage() {
    TestForm form;
    form.show();
    // Правка sits between Файл and Настройка.
    QStringList menus;
    for (QAction* a : form.menuBar()->actions())
        menus << a->text();
    QCOMPARE(menus.mid(0, 3),
             (QStringList{QStringLiteral("Файл"), QStringLiteral("Правка"), QStringLiteral("Настройка")}));
    QCOMPARE(form.Action("Find")->shortcut(), QKeySequence(QKeySequence::Find));

    // Index 4 is connection 5 and key index 2 is key № 3, as the expected rows below show.
    form.Document().Edit(config::ChangeKind::PageStore, [](config::ConfigImage& i) {
        Modemeeprom::SetPhone(i.connections, 4, "+79161112233");
    });
    form.Document().Edit(config::ChangeKind::PageStore, [](config::ConfigImage& i) {
        Toucheeprom::SetKeyCode(i.keys, 2, "00000000C0FFEE42");
    });
    struct Search {
        QString text;
        QStringList rows; // page | field | value
    };
    // The searches show matching ignores case ("c0ffee" finds the upper-case code) but not script:
    // the Cyrillic "ПИН" finds nothing while "pin" finds the caption "PIN код", whose value is
    // shown as "##".
    const QList<Search> searches = {
        {QStringLiteral("1112233"), {QStringLiteral("Соединение 5 | Номер | +79161112233")}},
        {QStringLiteral("c0ffee"),
         {QStringLiteral("Вход [ОХРАНА] | Код ключа TOUCH № 3 | 00000000C0FFEE42")}},
        {QStringLiteral("ПИН"), {}},
        {QStringLiteral("pin"), {QStringLiteral("Общие параметры соединений | PIN код | ##")}},
    };
    QList<QStringList> found;
    int pageShown = -1;
    // The dialog is modal, so everything runs inside this handler while it is open; reject is
    // queued with singleShot(0) so it fires once the dialog's own loop runs, and trigger returns
    // only after that.
    connect(form.FieldTools(), &ostrel::TFieldTools::FindDialogOpened, &form, [&](ostrel::TFindDialog* d) {
        for (const Search& s : searches) {
            d->Text()->setText(s.text);
            QStringList rows;
            for (int i = 0; i < d->List()->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = d->List()->topLevelItem(i);
                rows << item->text(0) + QStringLiteral(" | ") + item->text(1) + QStringLiteral(" | ") +
                            item->text(2);
            }
            found << rows;
        }
        d->Text()->setText(QStringLiteral("название"));
        Grab(d, "ostrel-find.png");
        d->Text()->setText(QStringLiteral("+7916111"));
        // Choosing a row jumps to its page: the connection pages start at index 2, so connection
        // 5, zero-based 4, gives 2 + 4 = 6.
        d->List()->setCurrentItem(d->List()->topLevelItem(0));
        pageShown = form.SelectedIndex();
        QTimer::singleShot(0, d, &QDialog::reject);
    });
    form.Action("Find")->trigger();
    QCOMPARE(found.size(), searches.size());
    for (int i = 0; i < searches.size(); ++i)
        QCOMPARE(found[i], searches[i].rows);
    QCOMPARE(pageShown, 2 + 4);
}

void FieldToolsWindowTest::checksListShowsTheChosenFindingsPage() {
    TestForm form;
    form.show();
    form.Document().Edit(config::ChangeKind::PageStore, MakeAnError);
    form.ShowPage(form.SelectedIndex());
    QStringList rows;
    int pageShown = -1;
    connect(form.FieldTools(), &ostrel::TFieldTools::ChecksDialogOpened, &form,
            [&](ostrel::TChecksDialog* d) {
                QTreeWidget* list = d->List();
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    rows << list->topLevelItem(i)->text(0) + QStringLiteral(" | ") +
                                list->topLevelItem(i)->text(1);
                // The error on connection 2 follows the factory warnings of the common page.
                list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
                pageShown = form.SelectedIndex();
                d->resize(820, 260);
                Grab(d, "ostrel-checks.png");
                QTimer::singleShot(0, d, &QDialog::reject);
            });
    form.Action("CheckConf")->trigger();
    // Four factory warnings of the common page come first and the error last; choosing that last
    // row shows page 2 + 1 = 3 for connection 2.
    QCOMPARE(rows, (QStringList{QStringLiteral("Общие параметры соединений | Предупреждение"),
                                QStringLiteral("Общие параметры соединений | Предупреждение"),
                                QStringLiteral("Общие параметры соединений | Предупреждение"),
                                QStringLiteral("Общие параметры соединений | Предупреждение"),
                                QStringLiteral("Соединение 2 | Ошибка")}));
    QCOMPARE(pageShown, 3);
}

void FieldToolsWindowTest::errorsAskBeforeProgrammingUnlessTurnedOff() {
    {
        TestForm form;
        form.Document().Edit(config::ChangeKind::PageStore, MakeAnError);
        // Unanswered (closed) and "Нет": nothing is written.
        form.dialogs.buttonAnswers = {QMessageBox::NoButton, QMessageBox::No};
        for (int i = 0; i < 2; ++i)
            form.Action("Programm")->trigger();
        QCOMPARE(Writes(form.controller), 0);
        QCOMPARE(form.dialogs.messages.size(), 2);
        const auto& question = form.dialogs.messages.last();
        QVERIFY(question.text.contains(QStringLiteral("Соединение 2")));
        QVERIFY(question.text.endsWith(QStringLiteral("Программировать всё равно?")));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        // "Да" programs.
        form.dialogs.buttonAnswers = {QMessageBox::Yes};
        form.Action("Programm")->trigger();
        QVERIFY(Writes(form.controller) > 0);
        // Turned off: no question, and kept for the next start.
        form.Action("AskBeforeProgramming")->trigger();
        QVERIFY(!form.Action("AskBeforeProgramming")->isChecked());
    }
    TestForm again;
    QVERIFY(!again.Action("AskBeforeProgramming")->isChecked());
    again.Document().Edit(config::ChangeKind::PageStore, MakeAnError);
    again.Action("Programm")->trigger();
    // No question at all, not even a box answered automatically, with the error still present.
    QVERIFY(again.dialogs.messages.isEmpty());
    QVERIFY(Writes(again.controller) > 0);
    QVERIFY(QFile::exists(ostrel::TFieldTools::SettingsPath()));
}

void FieldToolsWindowTest::copyBeforeProgrammingOnlyWhenAsked() {
    TestForm form;
    // What the controller holds before: another configuration.
    config::ConfigImage held = form.Image();
    Modemeeprom::SetPhone(held.connections, 4, "+79160000005");
    // The first programming makes the controller hold +79160000005, so every later run starts from
    // a known controller configuration.
    form.Document().Replace(held, config::ChangeKind::Open);
    form.Action("Programm")->trigger();
    {
        // Off: the line carries the program run alone (one read per block and
        // half-block as before), and no copy is kept.
        form.controller.ClearLog();
        form.Document().Replace(held, config::ChangeKind::Open);
        form.Document().Edit(config::ChangeKind::PageStore, [](config::ConfigImage& i) {
            Modemeeprom::SetPhone(i.connections, 4, "+79160000006");
        });
        form.Action("Programm")->trigger();
        // With the copy off the run reads eight times in all, across both memories; this is the
        // base the copy is measured against.
        QCOMPARE(int(form.controller.Count("read1") + form.controller.Count("read2")), 8);
        for (const auto& e : history::List(history::Kind::Configuration))
            QVERIFY(e.operation != history::Operation::BeforeProgram);
    }
    form.Action("BackupBeforeProgramming")->trigger();
    QVERIFY(form.Action("BackupBeforeProgramming")->isChecked());
    form.controller.ClearLog();
    form.Document().Edit(config::ChangeKind::PageStore, [](config::ConfigImage& i) {
        Modemeeprom::SetPhone(i.connections, 4, "+79160000007");
    });
    form.Action("Programm")->trigger();
    // The copy before programming doubles the reads to 16, a full read of the controller on top of
    // the program run's own.
    QCOMPARE(int(form.controller.Count("read1") + form.controller.Count("read2")), 16);
    const auto entries = history::List(history::Kind::Configuration);
    QVERIFY(entries.size() >= 2);
    // The test expects the copy at the second place of the history list, not the first.
    QCOMPARE(int(entries[1].operation), int(history::Operation::BeforeProgram));
    config::ConfigImage copy;
    QCOMPARE(config::LoadConfiguration(copy, entries[1].path), config::kCntOk);
    // The copy holds +79160000006, what the controller got from the previous run, while the window
    // keeps the newly edited +79160000007.
    QCOMPARE(QString::fromStdString(Modemeeprom::GetPhone(copy.connections, 4)),
             QStringLiteral("+79160000006"));
    QCOMPARE(QString::fromStdString(Modemeeprom::GetPhone(form.Image().connections, 4)),
             QStringLiteral("+79160000007"));
}

void FieldToolsWindowTest::csvExportAndImportAllOrNothing() {
    TestForm form;
    form.Document().Edit(config::ChangeKind::PageStore, [](config::ConfigImage& i) {
        Modemeeprom::SetPhone(i.connections, 0, "+79161234567");
    });
    // In a folder of its own, which the next CSV dialog starts in (the
    // first one starts beside the configuration file).
    QVERIFY(QDir(work->path()).mkdir(QStringLiteral("tables")));
    const QString phones = work->filePath(QStringLiteral("tables/phones.csv"));
    form.dialogs.fileAnswers = {phones};
    form.Action("ExportPhones")->trigger();
    // The first CSV dialog starts in the current folder, where the configuration file sits; the
    // import dialog afterwards starts in "tables", where the export went.
    QCOMPARE(form.dialogs.fileRequests.last().folder, QDir::currentPath());
    QFile file(phones);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray exported = file.readAll();
    file.close();
    // Connection index 0 is exported as "Соединение 1", with a semicolon between fields and CR LF
    // line ends.
    QVERIFY(exported.contains("Соединение 1;+79161234567\r\n"));

    // A good file changes the numbers; a bad one nothing, naming its lines.
    const QString edited = work->filePath(QStringLiteral("edited.csv"));
    QFile out(edited);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The replacement keeps whatever followed "+7", so the expected +79990001122 holds only if
    // connection 3 was exported with the bare number "+7".
    out.write(QByteArray(exported).replace("Соединение 3;+7", "Соединение 3;+79990001122"));
    out.close();
    form.dialogs.fileAnswers = {edited};
    form.Action("ImportCsv")->trigger();
    QCOMPARE(form.dialogs.fileRequests.last().folder, work->filePath(QStringLiteral("tables")));
    QCOMPARE(Modemeeprom::GetPhone(form.Image().connections, 2), std::string("+79990001122"));
    QVERIFY(form.dialogs.messages.isEmpty());

    const config::ConfigImage before = form.Image();
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(
        "№;Код ключа TOUCH;Имя пользователя\n1;0123456789ABCDEF;Ок\n2;XYZ;Б\n3;;\n4;;ОченьДлинноеИмя\n");
    out.close();
    form.dialogs.fileAnswers = {edited};
    form.Action("ImportCsv")->trigger();
    QVERIFY(form.Image() == before);
    QCOMPARE(form.dialogs.messages.size(), 1);
    const QString text = form.dialogs.messages[0].text;
    QVERIFY2(text.contains(QStringLiteral("Строка 3:")) && text.contains(QStringLiteral("Строка 5:")) &&
                 !text.contains(QStringLiteral("Строка 2:")),
             qPrintable(text));
}

void FieldToolsWindowTest::reportSavedAsPdfAndPreviewed() {
    TestForm form;
    form.show();
    form.Document().Edit(config::ChangeKind::PageStore, [](config::ConfigImage& i) {
        Modemeeprom::SetPhone(i.connections, 6, "+74950001177");
    });
    const QString pdf = work->filePath(QStringLiteral("site.pdf"));
    form.dialogs.fileAnswers = {pdf};
    form.Action("SaveReport")->trigger();
    QProcess pdftotext;
    // pdftotext must be on the path; "-" sends the text to standard output, which is read once the
    // process ends within 20 s.
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(20000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Index 6 appears as "Соединение 7" in the report.
    QVERIFY(text.contains(QStringLiteral("Соединение 7")));
    QVERIFY(text.contains(QStringLiteral("+74950001177")));

    bool previewed = false;
    connect(form.FieldTools(), &ostrel::TFieldTools::PrintPreviewOpened, &form, [&](QWidget* preview) {
        // The 300 ms gives the modal preview time to lay out its pages before the picture; preview
        // is captured by value, and previewed by reference stays valid because trigger returns
        // only after the dialog closes.
        QTimer::singleShot(300, preview, [&, preview] {
            preview->resize(900, 700);
            Grab(preview, "ostrel-print-preview.png");
            previewed = true;
            static_cast<QDialog*>(preview)->reject();
        });
    });
    form.Action("PrintReport")->trigger();
    QVERIFY(previewed);
}

// The test runner builds the application and calls the slots in declaration order, init and
// cleanup around each; the moc include is needed because the Q_OBJECT class is declared in this
// file.
QTEST_MAIN(FieldToolsWindowTest)
#include "fieldtools_window_test.moc"
