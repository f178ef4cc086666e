// The window's recovery copy and its question at start, one step to take
// back per control edit, and find and checks leading to the control. The
// copies go to a temporary folder; the working files to a temporary working
// folder.

#include "configurator/checksdialog.h"
#include "configurator/core/cntfile.h"
#include "configurator/core/layout.h"
#include "configurator/core/modemeeprom.h"
#include "configurator/core/pagetable.h"
#include "configurator/core/recoverycopy.h"
#include "configurator/fieldtools.h"
#include "configurator/finddialog.h"
#include "configurator/mainform.h"
#include "gui/recoverywriter.h"
#include "gui/translations.h"
#include "simulator/simulatedport.h"
#include "tests/support/configimages.h"
#include "tests/support/ostrelform.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/workfolder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using config::FieldId;

// The port cannot be opened.
struct TestForm : testsupport::OstrelForm<> {
    // Every test builds this form, so none of them depends on a real port being present.
    TestForm() : OstrelForm(gktlink::OpenError::NoSuchPort) {}
};

using testsupport::FactoryImage;

// Tests compare configuration images through these file bytes, so two images count as equal here
// exactly when CntFileBytes writes the same bytes for both.
QByteArray Bytes(const config::ConfigImage& image) {
    return QByteArray::fromStdString(config::CntFileBytes(image));
}

// A file that cannot be opened yields an empty array rather than an error, so callers notice a
// missing copy only through what they then do with the bytes.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Empties a masked edit as a user would: all selected, deleted, back to its start.
void Clear(QLineEdit* edit) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Home puts the cursor at the start of the mask, so the keyClicks that follow type from the
    // first position.
    QTest::keyClick(edit, Qt::Key_Home);
}

// Connection 1 is tree index 2.
constexpr int kConnection1 = 2;

} // namespace

// Each test runs in a fresh working folder made by init and dropped by cleanup, with copyPath
// pointing inside it.
class RecoveryWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void questionYesTakesTheCopyAsOneStepNoDiscardsIt();
    void copyFollowsEditsOnThePageAndGoesAtACleanClose();
    void eachControlEditIsOneStepAndUndoShowsIt();
    void findAndChecksFocusTheControl();

  private:
    std::unique_ptr<testsupport::WorkFolder> work;
    // Path of the recovery copy under state/ in the current working folder; set again by every
    // init.
    QString copyPath;
};

void RecoveryWindowTest::initTestCase() {
    // The question text compared below is in Russian, so the whole run stops if the translations
    // cannot be installed.
    QVERIFY(gui::InstallRussianTranslations());
}

void RecoveryWindowTest::init() {
    work = std::make_unique<testsupport::WorkFolder>();
    // Relative names such as default.cnt resolve against the current folder, so a test stops here
    // if the working folder was not entered.
    QVERIFY(work->Entered());
    copyPath = work->filePath(QStringLiteral("state/recovery.cnt"));
}

void RecoveryWindowTest::cleanup() {
    // Drops this test's working folder before the next init creates a new one.
    work.reset();
}

void RecoveryWindowTest::questionYesTakesTheCopyAsOneStepNoDiscardsIt() {
    const config::ConfigImage working = FactoryImage();
    // default.cnt becomes the working file the window loads; edited differs from it only in the
    // phone of connections entry 0.
    QCOMPARE(config::SaveConfiguration(working, "default.cnt"), int(config::kCntOk));
    config::ConfigImage edited = working;
    Modemeeprom::SetPhone(edited.connections, 0, "+79161234567");
    const std::string path = copyPath.toStdString();

    struct Case {
        const char* name;
        QByteArray copy;
        QList<QMessageBox::StandardButton> answers;
        bool asked;
        config::ConfigImage shown; // what the window holds afterwards
        bool copyKept;
    };
    // A copy with its last 100 bytes cut off, used to check that a truncated copy is neither
    // offered nor kept.
    QByteArray shortCopy = Bytes(edited);
    shortCopy.chop(100);
    // Only a copy that parses and differs from the working file raises the question; Yes keeps the
    // copy on disk, while every other case leaves no copy behind.
    const QList<Case> cases = {
        {"Да", Bytes(edited), {QMessageBox::Yes}, true, edited, true},
        {"Нет", Bytes(edited), {QMessageBox::No}, true, working, false},
        {"the same as the working file", Bytes(working), {}, false, working, false},
        {"cut short", shortCopy, {}, false, working, false},
    };
    for (const Case& c : cases) {
        // The copy is on disk before the form exists, so StartRecovery finds it as if left by an
        // earlier run.
        QVERIFY2(config::WriteRecoveryCopy(path, c.copy.toStdString()), c.name);
        TestForm form;
        form.show();
        // Shows the connection 1 page, whose phone field displays connections entry 0.
        form.SelectIndex(kConnection1);
        // Answers are scripted before StartRecovery because the question is asked inside that
        // call.
        form.dialogs.buttonAnswers = c.answers;
        form.StartRecovery(path);
        // The question is asked exactly once or not at all; its text, buttons and default button
        // are then checked.
        QCOMPARE(form.dialogs.messages.size(), c.asked ? 1 : 0);
        if (c.asked) {
            const auto& question = form.dialogs.messages.first();
            QCOMPARE(
                question.text,
                QStringLiteral("Восстановить изменения, не сохранённые при последнем завершении программы?"));
            QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(question.defaultButton, QMessageBox::Yes);
        }
        QVERIFY2(Bytes(form.Image()) == Bytes(c.shown), c.name);
        QCOMPARE(QFile::exists(copyPath), c.copyKept);
        auto* phone = form.findChild<QLineEdit*>(QStringLiteral("MaskEditPhone"));
        QVERIFY(phone != nullptr);
        QCOMPARE(phone->text().trimmed(),
                 QString::fromStdString(Modemeeprom::GetPhone(c.shown.connections, 0)).trimmed());
        // QList::value returns a default-constructed button for an empty list, so only the case
        // answering Yes enters this branch.
        if (c.answers.value(0) == QMessageBox::Yes) {
            // One step: Отменить gives back the working file, shown.
            QVERIFY(form.Action("EditUndo")->isEnabled());
            form.Action("EditUndo")->trigger();
            QVERIFY(Bytes(form.Image()) == Bytes(working));
            QVERIFY(!form.Action("EditUndo")->isEnabled());
            QCOMPARE(phone->text().trimmed(),
                     QString::fromStdString(Modemeeprom::GetPhone(working.connections, 0)).trimmed());
        }
        // Each case ends with recovery stopped and the copy removed, so the next case sees only
        // the copy it writes itself.
        form.Recovery()->Stop();
        QFile::remove(copyPath);
    }
}

void RecoveryWindowTest::copyFollowsEditsOnThePageAndGoesAtACleanClose() {
    const std::string path = copyPath.toStdString();
    // One pass saves default.cnt normally on close; the other blocks the save by putting a folder
    // in its place.
    for (bool defaultWritable : {true, false}) {
        // Both removals are tried because the previous pass may have left default.cnt as a file or
        // as a folder.
        QFile::remove(QStringLiteral("default.cnt"));
        QDir().rmdir(QStringLiteral("default.cnt"));
        auto form = std::make_unique<TestForm>();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // With no copy on disk, starting recovery asks nothing and writes nothing yet.
        form->StartRecovery(path);
        QVERIFY(form->dialogs.messages.isEmpty());
        QVERIFY(!QFile::exists(copyPath));

        // Typed and not yet finished: only the page holds it, and the copy.
        form->SelectIndex(kConnection1);
        auto* phone = form->findChild<QLineEdit*>(QStringLiteral("MaskEditPhone"));
        phone->setFocus();
        Clear(phone);
        QTest::keyClicks(phone, QStringLiteral("+79035550101"));
        // Typing without finishing the edit makes no undo step, yet the copy must still pick the
        // text up within 2500 ms.
        QVERIFY(!form->Action("EditUndo")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(copyPath), 2500);
        config::ConfigImage copy;
        QCOMPARE(config::ParseCntFile(ReadAll(copyPath).toStdString(), copy), int(config::kCntOk));
        QCOMPARE(QString::fromStdString(Modemeeprom::GetPhone(copy.connections, 0)).trimmed(),
                 QStringLiteral("+79035550101"));
        QVERIFY(form->Recovery()->Written() >= 1);
        // No change, no write.
        const int written = form->Recovery()->Written();
        QTest::qWait(gui::RecoveryWriter::kDelayMs + 300);
        QCOMPARE(form->Recovery()->Written(), written);

        if (!defaultWritable)
            QVERIFY(QDir().mkdir(QStringLiteral("default.cnt"))); // cannot be saved over
        form->close();
        // On a clean close the typed phone reaches default.cnt and the copy is deleted; if the
        // save fails, the copy holds the phone instead.
        QVERIFY(form->HasClosed());
        if (defaultWritable) {
            QVERIFY(!QFile::exists(copyPath));
            config::ConfigImage saved;
            QCOMPARE(config::LoadConfiguration(saved, "default.cnt"), int(config::kCntOk));
            QCOMPARE(QString::fromStdString(Modemeeprom::GetPhone(saved.connections, 0)).trimmed(),
                     QStringLiteral("+79035550101"));
        } else {
            // What default.cnt could not take stays in the copy.
            QCOMPARE(config::ParseCntFile(ReadAll(copyPath).toStdString(), copy), int(config::kCntOk));
            QCOMPARE(QString::fromStdString(Modemeeprom::GetPhone(copy.connections, 0)).trimmed(),
                     QStringLiteral("+79035550101"));
        }
        QVERIFY(form->dialogs.messages.isEmpty());
    }
}

void RecoveryWindowTest::eachControlEditIsOneStepAndUndoShowsIt() {
    TestForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.SelectIndex(kConnection1);
    auto* phone = form.findChild<QLineEdit*>(QStringLiteral("MaskEditPhone"));
    auto* dialInput1 = form.findChild<QCheckBox*>(QStringLiteral("CheckBoxMaskDInput1"));
    auto* dialCount = form.findChild<QComboBox*>(QStringLiteral("ComboBoxDialCount"));
    QVERIFY(phone && dialInput1 && dialCount);
    // states records the image after each step, starting with the untouched image, so undo and
    // redo can be checked against it index by index.
    QList<QByteArray> states{Bytes(form.Image())};
    const QString startPhone = phone->text();

    // A line edit: no step while typing, one when the edit is finished.
    phone->setFocus();
    Clear(phone);
    QTest::keyClicks(phone, QStringLiteral("+79161112233"));
    // Typed text is not yet in the image; Return finishes the edit and makes it one step.
    QCOMPARE(Bytes(form.Image()), states.last());
    QTest::keyClick(phone, Qt::Key_Return);
    QVERIFY(Bytes(form.Image()) != states.last());
    states << Bytes(form.Image());
    // A check box: one step when clicked.
    QTest::mouseClick(dialInput1, Qt::LeftButton);
    QVERIFY(Bytes(form.Image()) != states.last());
    states << Bytes(form.Image());
    // A list: one step for a choice.
    dialCount->setFocus();
    QTest::keyClick(dialCount, Qt::Key_Down);
    QVERIFY(Bytes(form.Image()) != states.last());
    states << Bytes(form.Image());

    // Each edit gave the image storing the page gives; leaving the page adds nothing.
    form.SelectIndex(kConnection1 + 1);
    QCOMPARE(Bytes(form.Image()), states.last());
    form.SelectIndex(kConnection1);

    const QString shownPhone = phone->text();
    // Undo runs from the second-to-last state down to the first, so each trigger must restore the
    // state recorded just before it; afterwards undo is disabled, showing there were exactly three
    // steps.
    for (int i = states.size() - 2; i >= 0; --i) {
        form.Action("EditUndo")->trigger();
        QCOMPARE(Bytes(form.Image()), states[i]);
    }
    QVERIFY(!form.Action("EditUndo")->isEnabled());
    // The page shown follows.
    QVERIFY(!dialInput1->isChecked());
    QCOMPARE(phone->text(), startPhone);
    // Redo replays the same steps forward, and the controls must show the redone values again.
    for (int i = 1; i < states.size(); ++i) {
        form.Action("EditRedo")->trigger();
        QCOMPARE(Bytes(form.Image()), states[i]);
    }
    QVERIFY(dialInput1->isChecked());
    QCOMPARE(phone->text(), shownPhone);

    // A radio button, then an up-down: one step each, the up-down's when its
    // edit is finished (relay 1's pulse).
    form.SelectIndex(config::FirstIndexOf(config::PagePanel::Output));
    auto* pulse = form.findChild<QRadioButton*>(QStringLiteral("RadioButtonRelePulse"));
    auto* length = form.findChild<QSpinBox*>(QStringLiteral("EditRelePulseTime"));
    QVERIFY(pulse && length);
    QTest::mouseClick(pulse, Qt::LeftButton);
    const QByteArray switched = Bytes(form.Image());
    QVERIFY(switched != states.last());
    const int shownLength = length->value();
    length->setFocus();
    length->selectAll();
    QTest::keyClicks(length, QStringLiteral("7"));
    QCOMPARE(Bytes(form.Image()), switched);
    QTest::keyClick(length, Qt::Key_Return);
    // Only after Return does field PulseTime at index 0 read 7; the two undos then restore first
    // the switched image and then the image before the radio click.
    QCOMPARE(config::Get(form.Image().settings, FieldId::PulseTime, 0), 7u);
    form.Action("EditUndo")->trigger();
    QCOMPARE(Bytes(form.Image()), switched);
    QCOMPARE(length->value(), shownLength);
    form.Action("EditUndo")->trigger();
    QCOMPARE(Bytes(form.Image()), states.last());
    QVERIFY(!pulse->isChecked());
    QVERIFY(form.dialogs.messages.isEmpty());
}

void RecoveryWindowTest::findAndChecksFocusTheControl() {
    TestForm form;
    form.show();
    // One PageStore edit sets the phone of connections entry 4 and creates the error described
    // below for entry 1.
    form.Document().Edit(config::ChangeKind::PageStore, [](config::ConfigImage& i) {
        Modemeeprom::SetPhone(i.connections, 4, "+79161112233");
        // Connection 2 sends SMS from input 1 to no number: an error.
        config::Set(i.connections, FieldId::SmsInput1, 1, 1);
        config::Set(i.connections, FieldId::SmsCount, 1, 1);
    });
    QString focused;
    // The handler searches for the phone prefix, picks the first hit and records the focused
    // control while the dialog is still open.
    connect(form.FieldTools(), &ostrel::TFieldTools::FindDialogOpened, &form, [&](ostrel::TFindDialog* d) {
        d->Text()->setText(QStringLiteral("+7916111"));
        d->List()->setCurrentItem(d->List()->topLevelItem(0));
        focused = form.focusWidget() ? form.focusWidget()->objectName() : QString();
        // The reject is queued rather than called directly, so the dialog closes from the event
        // loop after the handler has returned.
        QTimer::singleShot(0, d, &QDialog::reject);
    });
    form.Action("Find")->trigger();
    // The hit lies in connections entry 4, which is tree index 2 + 4 = 6, and the phone field must
    // hold the focus.
    QCOMPARE(form.SelectedIndex(), kConnection1 + 4);
    QCOMPARE(focused, QStringLiteral("MaskEditPhone"));

    focused.clear();
    connect(form.FieldTools(), &ostrel::TFieldTools::ChecksDialogOpened, &form,
            [&](ostrel::TChecksDialog* d) {
                // The last item of the checks list is picked, which must lead to connection 2 at
                // tree index 3.
                d->List()->setCurrentItem(d->List()->topLevelItem(d->List()->topLevelItemCount() - 1));
                focused = form.focusWidget() ? form.focusWidget()->objectName() : QString();
                QTimer::singleShot(0, d, &QDialog::reject);
            });
    form.Action("CheckConf")->trigger();
    QCOMPARE(form.SelectedIndex(), kConnection1 + 1);
    // Only that some control got the focus is checked, not which one.
    QVERIFY2(!focused.isEmpty(), "a control of connection 2 has the focus");
}

QTEST_MAIN(RecoveryWindowTest)
#include "recovery_window_test.moc"
