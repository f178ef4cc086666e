// The configuration pages on a bare page area: show/store round trips over
// the image, the list and field conversions of every page, and the page
// controls with behaviour of their own.

#include "configurator/core/difference.h"
#include "configurator/core/eeprom.h"
#include "configurator/core/exteeprom.h"
#include "configurator/core/fieldtext.h"
#include "configurator/core/layout.h"
#include "configurator/core/modemeeprom.h"
#include "configurator/core/pagetable.h"
#include "configurator/core/servicemessage.h"
#include "configurator/core/toucheeprom.h"
#include "configurator/pages/pagefields.h"
#include "configurator/pages/pages.h"
#include "tests/support/configimages.h"
#include "tests/support/scripteddialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>

#include <functional>

using config::FieldId;

namespace {

// The page area every panel is laid out on; init sizes the area to this before the pages are
// built, and panelsShareAndFitThePageArea requires each panel's layout minimum to fit within 380
// by 470.
constexpr int kAreaWidth = 380;
constexpr int kAreaHeight = 470;

// The captions and texts of the warnings the pages showed.
QStringList WarningCaptions(const testsupport::ScriptedDialogs& dialogs) {
    // Captions are collected in the order the scripted dialogs recorded them, so comparing with a
    // one-element list also fails when a second warning appeared.
    QStringList captions;
    for (const auto& m : dialogs.messages)
        captions << m.caption;
    return captions;
}
// Texts come in the same order as WarningCaptions, so caption i and text i belong to the same
// warning.
QStringList WarningTexts(const testsupport::ScriptedDialogs& dialogs) {
    QStringList texts;
    for (const auto& m : dialogs.messages)
        texts << m.text;
    return texts;
}

// Every byte a pattern, then every field an unusual value that its page can
// show; bits that no field covers keep the pattern.
config::ConfigImage UnusualImage() {
    config::ConfigImage image;
    // Fills the settings, names, connections and keys blocks with a pattern that differs from byte
    // to byte: byte i gets 0x5A XOR the low byte of i*37+11, so byte 0 is 0x51 and byte 1 is 0x6A;
    // a store that rewrote an uncovered bit with zero shows up in the comparisons.
    for (auto* bytes :
         {&image.settings.bytes, &image.names.bytes, &image.connections.bytes, &image.keys.bytes})
        for (size_t i = 0; i < bytes->size(); ++i)
            (*bytes)[i] = uint8_t(0x5A ^ (i * 37 + 11));
    auto& s = image.settings;
    auto& c = image.connections;
    // Gives each settings or connections field a value its page can show, chosen by the field's
    // show kind; digit, text and key fields skip this loop and get their values further down.
    for (const config::FieldDef& d : config::Fields()) {
        for (int r = 0; r < config::RecordCount(d.id); ++r) {
            // Fields up to 8 bits wide keep only their own bits, e.g. width 3 gives mask 7; wider
            // fields get mask 0, so for them every case below ends up writing 0.
            const unsigned mask = d.width <= 8 ? (1u << d.width) - 1u : 0u;
            // Mixing the field id with the record number makes neighbouring records get different
            // flags and list items.
            const unsigned pick = unsigned(int(d.id) + r);
            unsigned value = 0;
            switch (d.show) {
            case config::Show::Flag:
                value = pick % 2;
                break;
            case config::Show::List:
                // The value is pick modulo the item count, so it always lies below the number of
                // items, e.g. pick 7 on a 3-item list gives 1.
                value = pick % unsigned(d.items->size());
                break;
            case config::Show::OnlineTime:
                // Records 0 to 5 get 3, 10, 17, 24, 31 and 38; records 6 and 7 get 61 and 62, the
                // codes listsWithoutItem treats apart (61 has the DTMF item, 62 has no item).
                value = r == 7 ? 62 : r == 6 ? 61 : 3 + 7 * unsigned(r);
                break;
            case config::Show::Doubled:
                // Counts down from 63 by record before masking: record 0 gets 63, record 5 gets
                // 58.
                value = 63 - unsigned(r);
                break;
            case config::Show::PulseTime:
                // Record 0 gets 0, which the output pages show as level mode (outputPages stores 0
                // for it); the others get 1 + 37*r, e.g. record 3 gets 112, before the mask
                // applies.
                value = r == 0 ? 0 : 1 + 37 * unsigned(r);
                break;
            case config::Show::Number:
                // Zero here; bounds, recovery times and the discharge threshold get non-zero
                // values after the loop.
                value = 0;
                break;
            default:
                continue; // digit, text and key fields below
            }
            value &= mask;
            // Only fields of the settings or connections blocks are written by this loop.
            if (d.block == config::BlockKind::Settings)
                config::Set(s, d.id, value, r);
            else if (d.block == config::BlockKind::Connections)
                config::Set(c, d.id, value, r);
        }
    }
    // Lower bounds 40 to 47 stay below upper bounds 230 to 223, so showing an input page never
    // makes the bars push each other; names 'ABCDEFG1' to 'ABCDEFG7' use eight characters, the
    // most a name keeps (see inputPages).
    for (int k = 0; k < 8; ++k) {
        config::Set(s, FieldId::LowerBound, 40u + unsigned(k), k);
        config::Set(s, FieldId::UpperBound, 230u - unsigned(k), k);
        config::Set(s, FieldId::RecoveryTime, 63u - unsigned(k), k);
        // Input 0 gets a Cyrillic name, so non-ASCII letters go through the name conversion too.
        Exteeprom::SetInputName(image.names, k, k == 0 ? "ДВЕРЬ" : "ABCDEFG" + std::to_string(k));
        Exteeprom::SetActiveStateName(image.names, k, "Откр" + std::to_string(k));
        Exteeprom::SetPassiveStateName(image.names, k, "shut");
    }
    // Output names mix Cyrillic letters with a digit, six characters each.
    for (int j = 0; j < 7; ++j)
        Exteeprom::SetOutputName(image.names, j, "Насос" + std::to_string(j));
    // Lists whose code has no item: shown without a selection, stored back as
    // all ones of the field.
    config::Set(s, FieldId::DialPriority, 3);
    // Code 7 on record 2 of ActiveLevel has no item; the listsWithoutItem row 'active level 6'
    // shows such a code is stored back as 7.
    config::Set(s, FieldId::ActiveLevel, 7, 2);
    config::Set(s, FieldId::ArmReactionOutput2, 3);
    config::Set(s, FieldId::PassiveReactionRelay1, 3, 4);
    for (int cn = 0; cn < 8; ++cn) {
        // Connection 2 gets transport priority 3, a code without item; the others get cn % 3, e.g.
        // connection 4 gets 1.
        config::Set(c, FieldId::TransportPriority, cn == 2 ? 3u : unsigned(cn % 3), cn);
        config::Set(c, FieldId::ConnectionType, 0, cn); // always programmed as voice
        // Numbers '+79165551000' to '+79165551007', one per connection.
        Modemeeprom::SetPhone(c, cn, "+7916555" + std::to_string(1000 + cn));
    }
    // Threshold 77 lies inside the up-down's range 1 to 80 and arm delay 59 inside 0 to 60, so
    // showing them does not clamp (see powerPage and armInputPage).
    config::Set(s, FieldId::DischargeThreshold, 77);
    config::Set(s, FieldId::ArmDelay, 59);
    config::Set(s, FieldId::ArmMode, 2);
    // A byte no page edits: the round trips check it survives, and everyPageStoresWhatItShowed
    // skips it.
    config::Set(s, FieldId::ControllerOwnedByte, 0x5A);
    // Eight digits, the most the PIN field takes (see pinShowsItsDigits).
    Eeprom::SetPin(s, "12345678");
    Eeprom::SetDtmfPassword(s, "0042");
    Eeprom::SetSmsPassword(s, "ЖУК7");
    Eeprom::SetSmsCentre(s, "+79991234567");
    // Test points at 00:00, 09:05, 21:45 and 23:59 reach both ends of the hour and minute ranges;
    // periods run from 7 down to 4.
    const int hours[4] = {0, 9, 21, 23}, minutes[4] = {0, 5, 45, 59};
    for (int i = 0; i < 4; ++i) {
        config::Set(s, FieldId::TestHour, unsigned(hours[i]), i);
        config::Set(s, FieldId::TestMinute, unsigned(minutes[i]), i);
        config::Set(s, FieldId::TestPeriod, 7u - unsigned(i), i);
    }
    // Record r holds the hex digits rotated left by r, e.g. record 2 gets '23456789ABCDEF01';
    // record 3 gets a blank code of 16 spaces and record 5 an empty user name, so empty rows go
    // through the round trip too.
    for (int r = 0; r < 8; ++r) {
        const std::string hex = "0123456789ABCDEF";
        Toucheeprom::SetKeyCode(image.keys, r,
                                r == 3 ? std::string(16, ' ') : hex.substr(r) + hex.substr(0, r));
        Toucheeprom::SetUserName(image.keys, r, r == 5 ? "" : "Юзер" + std::to_string(r));
    }
    return image;
}

// Joins each difference as 'name a -> b; ' for the failure messages of the round-trip checks; the
// text is empty when Differences finds none.
QString Diff(const config::ConfigImage& a, const config::ConfigImage& b) {
    QString text;
    for (const auto& d : config::Differences(a, b))
        text += QString::fromStdString(d.name + " " + d.a + " -> " + d.b + "; ");
    return text;
}

// The computer clock as the services thread reads it.
config::ComputerClockShown ComputerClock(int year, int month, int day, int hour, int minute, int second) {
    config::ComputerClockShown shown;
    shown.now.tm_year = year - 1900;
    shown.now.tm_mon = month - 1;
    shown.now.tm_mday = day;
    shown.now.tm_hour = hour;
    shown.now.tm_min = minute;
    shown.now.tm_sec = second;
    return shown;
}

// Takes the day first and the year as its last two digits, e.g. ControllerClock(9, 3, 7, 8, 5)
// shows '09/03/07 08:05:00'; each part is narrowed to one byte.
config::ControllerClockShown ControllerClock(int day, int month, int year, int hour, int minute) {
    return {{.year = uint8_t(year),
             .month = uint8_t(month),
             .day = uint8_t(day),
             .hour = uint8_t(hour),
             .minute = uint8_t(minute)}};
}

// A clock text with the date separator of the fields in place of "/".
QString Dated(const char* text, QChar sep) {
    // For example Dated('31/12/24 23:59:58', '.') gives '31.12.24 23:59:58'; the text is read as
    // Latin-1.
    return QString::fromLatin1(text).replace(QLatin1Char('/'), sep);
}

std::string Bytes(const uint8_t* p, size_t n) {
    // The string keeps embedded zero and 0xFF bytes, so comparisons cover the padding after a
    // short text.
    return std::string(reinterpret_cast<const char*>(p), n);
}

} // namespace

// Through init and cleanup each test gets a fresh page area, the factory image, cleared requests
// and empty scripted dialogs; the pages keep working on image_, requests_ and dialogs_, so a test
// that assigns image_ changes what the next ShowPage reads.
class PagesTest : public QObject {
    Q_OBJECT
    QWidget* area_ = nullptr;
    config::ConfigImage image_;
    // Flags and the clock text that the pages set for the services; tests read them after button
    // clicks.
    PageRequests requests_;
    // Records each warning the pages raise instead of showing a dialog.
    testsupport::ScriptedDialogs dialogs_;
    TPages* pages_ = nullptr;
    // The page index the pages read through the callback given in init; -1 means no page is
    // selected, and tests that call ShowPage directly set it first.
    int selected_ = -1;

    // Looks a control up by object name anywhere below the area; qFatal ends the whole run, not
    // only the current test, when the name is not found.
    template <class T> T* W(const char* name) {
        T* w = area_->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // Selects a page as the navigation does: store the page left, show the new one.
    void Select(int index) {
        pages_->StorePage(selected_);
        selected_ = index;
        pages_->ShowPage(index);
        pages_->UpdateBarrierLabels();
    }
    // The TOUCH key table of page 12.
    QTableWidget* Grid() { return W<QTableWidget>("StringGrid1"); }

  private slots:
    // QtTest calls init before every test function and every data row, so no state carries over
    // from one to the next.
    void init() {
        image_ = testsupport::FactoryImage();
        requests_.clockEditActive = requests_.setClockRequested = requests_.sendPinRequested = false;
        requests_.SetClockText("");
        selected_ = -1;
        dialogs_ = testsupport::ScriptedDialogs();
        area_ = new QWidget;
        area_->resize(kAreaWidth, kAreaHeight);
        pages_ = new TPages(
            image_, requests_, area_, [this] { return selected_; }, dialogs_);
        area_->show();
    }
    void cleanup() {
        // Pages go first, while the area their panels live on still exists.
        delete pages_;
        delete area_;
    }

    void panelsShareAndFitThePageArea() {
        QSet<QWidget*> panels;
        for (int i = 0; i < 30; ++i) {
            QWidget* p = pages_->PanelFor(i);
            // Exactly pages 0, 13 and 22 have no panel; the other 27 indices share 7 panels, e.g.
            // connection pages 2 to 9 use one.
            QCOMPARE(p == nullptr, i == 0 || i == 13 || i == 22);
            if (p)
                panels.insert(p);
        }
        QCOMPARE(panels.size(), 7);
        QCOMPARE(pages_->PanelFor(2), pages_->PanelFor(9));
        QCOMPARE(pages_->PanelFor(14), pages_->PanelFor(21));
        QCOMPARE(pages_->PanelFor(23), pages_->PanelFor(29));
        QVERIFY(pages_->PanelFor(-1) == nullptr && pages_->PanelFor(30) == nullptr);
        // Once the area grows, each panel must follow its size, while its layout's minimum must
        // still fit the original 380 by 470.
        area_->resize(kAreaWidth + 10, kAreaHeight + 5);
        for (QWidget* p : panels) {
            QCOMPARE(p->size(), area_->size());
            const QSize need = p->layout()->minimumSize();
            QVERIFY2(need.width() <= kAreaWidth && need.height() <= kAreaHeight,
                     qPrintable(p->objectName() +
                                QStringLiteral(" needs %1x%2").arg(need.width()).arg(need.height())));
        }
    }

    // Every page shown and stored again leaves the image as it was, on the
    // factory image and on one with unusual values in every field.
    void showThenStoreChangesNothing_data() {
        // One row runs on the factory image, the other on UnusualImage.
        QTest::addColumn<bool>("unusual");
        QTest::newRow("factory") << false;
        QTest::newRow("unusual") << true;
    }
    void showThenStoreChangesNothing() {
        QFETCH(bool, unusual);
        if (unusual)
            image_ = UnusualImage();
        const config::ConfigImage before = image_;
        // Runs from -1 to 30, one past the last page, to include no selection and an index out of
        // range; showing then storing each one must leave every byte unchanged, and Diff names
        // what moved.
        for (int index = -1; index <= 30; ++index) {
            selected_ = index;
            pages_->ShowPage(index);
            pages_->StorePage(index);
            QVERIFY2(image_ == before,
                     qPrintable(QStringLiteral("page %1: ").arg(index) + Diff(before, image_)));
        }
        // Also through the navigation, leaving each page for the next.
        for (int index = 0; index < 30; ++index)
            Select(index);
        Select(-1);
        QVERIFY(image_ == before);
    }

    void picturePagesAndNoSelectionDoNothing() {
        const config::ConfigImage before = image_;
        // No selection, the picture pages 0, 13 and 22 and indices past the last page; storing and
        // then showing each must leave the image unchanged.
        for (int index : {-1, 0, 13, 22, 30, 100}) {
            pages_->StorePage(index);
            pages_->ShowPage(index);
        }
        QVERIFY(image_ == before);
    }

    // Lists showing a code without an item, and what storing writes then.
    void listsWithoutItem_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("stored");
        // Columns: the page, field and record, the code written into the image, the list control,
        // the index the list shows (-1 for no item) and the code found after storing.
        QTest::newRow("dial priority 3")
            << 1 << int(FieldId::DialPriority) << 0 << 3 << "ComboBoxDialPriority" << -1 << 3;
        // Connection pages map page p to record p - 2, so page 4 is record 2 and page 9 record 7.
        QTest::newRow("transport priority 3")
            << 4 << int(FieldId::TransportPriority) << 2 << 3 << "ComboBoxTranspPrior" << -1 << 3;
        // Code 30 shows at index 31 and code 61 at index 1; codes 63 and 62 show no item and both
        // come back as 62.
        QTest::newRow("online 30 s") << 2 << int(FieldId::OnlineTime) << 0 << 30 << "ComboBoxOnLineTime" << 31
                                     << 30;
        QTest::newRow("online DTMF") << 2 << int(FieldId::OnlineTime) << 0 << 61 << "ComboBoxOnLineTime" << 1
                                     << 61;
        QTest::newRow("online 63") << 2 << int(FieldId::OnlineTime) << 0 << 63 << "ComboBoxOnLineTime" << -1
                                   << 62;
        QTest::newRow("online 62") << 9 << int(FieldId::OnlineTime) << 7 << 62 << "ComboBoxOnLineTime" << -1
                                   << 62;
        // Input pages map page p to record p - 14, so page 16 is record 2; code 6 shows no item
        // and comes back as 7.
        QTest::newRow("active level 6")
            << 16 << int(FieldId::ActiveLevel) << 2 << 6 << "ComboBoxSensActLevel" << -1 << 7;
        // Reaction code 3 shows no item and is kept, while input reaction 2 on page 21, record 7,
        // has an item and is kept as well.
        QTest::newRow("reaction 3") << 12 << int(FieldId::DisarmReactionOutput1) << 0 << 3
                                    << "ComboBoxDisarmToRele3" << -1 << 3;
        QTest::newRow("input reaction 2")
            << 21 << int(FieldId::PassiveReactionOutput2) << 7 << 2 << "ComboBoxPassRele4" << 2 << 2;
    }
    void listsWithoutItem() {
        QFETCH(int, page);
        QFETCH(int, field);
        QFETCH(int, record);
        QFETCH(int, code);
        QFETCH(QString, list);
        QFETCH(int, index);
        QFETCH(int, stored);
        const FieldId id = FieldId(field);
        // The field's block decides which part of the image holds it, so a row can name a settings
        // or a connections field.
        auto set = [&](unsigned v) {
            if (config::FieldDefOf(id).block == config::BlockKind::Settings)
                config::Set(image_.settings, id, v, record);
            else
                config::Set(image_.connections, id, v, record);
        };
        auto get = [&] {
            return int(config::FieldDefOf(id).block == config::BlockKind::Settings
                           ? config::Get(image_.settings, id, record)
                           : config::Get(image_.connections, id, record));
        };
        set(unsigned(code));
        // Entering the page shows the code; leaving it for no selection stores the list back.
        Select(page);
        QCOMPARE(W<QComboBox>(list.toLatin1())->currentIndex(), index);
        Select(-1);
        QCOMPARE(get(), stored);
    }

    void commonParameters() {
        Select(1);
        QCOMPARE(W<QLineEdit>("MaskEditPassword")->text(), QStringLiteral("TOLVEKRA"));
        QCOMPARE(W<QLineEdit>("MaskEditDTMFPass")->text(), QStringLiteral("5917"));
        QCOMPARE(W<QLineEdit>("MaskEditPIN")->text(), QStringLiteral("37"));
        // One "#" for each digit the PIN holds ("37").
        QCOMPARE(W<QLineEdit>("MaskEditPIN")->displayText(), QStringLiteral("##"));
        QVERIFY(W<QCheckBox>("CheckBoxACK")->isChecked());
        QCOMPARE(W<QComboBox>("ComboBoxDialPriority")->currentIndex(), 0);

        // Byte offset of record 0 of the SMS password in the settings block; eight bytes are
        // compared from there.
        const size_t at = size_t(config::ByteOffset(FieldId::SmsPassword, 0));
        W<QLineEdit>("MaskEditPassword")->setText("ABC");
        pages_->StorePage(1);
        // 'ABC' is written, then one zero byte, then 0xFF in the four bytes after it.
        QCOMPARE(Bytes(&image_.settings[at], 8), std::string("ABC\0\xFF\xFF\xFF\xFF", 8));
        pages_->ShowPage(1);
        QCOMPARE(W<QLineEdit>("MaskEditPassword")->text(), QStringLiteral("ABC"));
        // Spaces inside the typed password are dropped before storing: 'A B  C' becomes 'ABC'.
        W<QLineEdit>("MaskEditPassword")->setText("A B  C");
        pages_->StorePage(1);
        QCOMPARE(Eeprom::GetSmsPassword(image_.settings), std::string("ABC"));

        // A leading '-' in the SMS centre is stored as '+'; clearing the DTMF-only-from-list box
        // leaves the SMS flag at 1.
        W<QLineEdit>("MaskEditSMSCA")->setText("-79161234567");
        W<QCheckBox>("CheckBoxDTMFControlOnlyList")->setChecked(false);
        pages_->StorePage(1);
        QCOMPARE(Eeprom::GetSmsCentre(image_.settings), std::string("+79161234567"));
        QCOMPARE(config::Get(image_.settings, FieldId::DtmfOnlyFromList), 0u);
        QCOMPARE(config::Get(image_.settings, FieldId::SmsOnlyFromList), 1u);
    }

    void pinButtonStoresThePageFirst() {
        Select(1);
        W<QLineEdit>("MaskEditPIN")->setText("4321");
        // Button1 writes the page into the image before it requests sending the PIN, so the typed
        // '4321' is already in the image once the flag is seen.
        QTest::mouseClick(W<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(Eeprom::GetPin(image_.settings), std::string("4321"));
        QVERIFY(requests_.sendPinRequested);
        QCOMPARE(W<QPushButton>("Button1")->toolTip(),
                 QStringLiteral("Установить PIN-код и попытаться зарегистрироваться в сети"));
    }

    void connectionPages() {
        // Page 3 is connection 2, record 1; on the factory image all its check boxes are clear,
        // and the transport priority and voice/data lists stay hidden.
        Select(3);
        QCOMPARE(W<QLabel>("Label74")->text(), QStringLiteral("Соединение 2"));
        QCOMPARE(W<QLineEdit>("MaskEditPhone")->text(), QStringLiteral("+7"));
        QCOMPARE(W<QComboBox>("ComboBoxDialCount")->currentText(), QStringLiteral("0"));
        QCOMPARE(W<QComboBox>("ComboBoxSMSCount")->currentText(), QStringLiteral("0"));
        QCOMPARE(W<QComboBox>("ComboBoxDialTranspWaitTime")->currentText(), QStringLiteral("16 Мин."));
        QCOMPARE(W<QComboBox>("ComboBoxSMSTranspWaitTime")->currentIndex(), 15);
        QCOMPARE(W<QComboBox>("ComboBoxOnLineTime")->currentText(), QStringLiteral("По длине сообщения"));
        QCOMPARE(W<QComboBox>("ComboBoxOnLineTime")->count(), 62);
        for (QCheckBox* box : PanelBoxes(3))
            QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        QVERIFY(!W<QComboBox>("ComboBoxTranspPrior")->isVisibleTo(area_));
        QVERIFY(!W<QComboBox>("ComboBoxVoiceData")->isVisibleTo(area_));

        // Edits on connection 2 are stored when connection 3 is entered.
        W<QLineEdit>("MaskEditPhone")->setText("+74951112233");
        W<QCheckBox>("CheckBoxMaskDInput8")->setChecked(true);
        W<QCheckBox>("CheckBoxMaskSTest")->setChecked(true);
        W<QComboBox>("ComboBoxOnLineTime")->setCurrentIndex(31);
        // Entering page 4 stores page 3 into record 1; list index 31 comes back as code 30, as in
        // the 'online 30 s' row.
        Select(4);
        QCOMPARE(W<QLabel>("Label74")->text(), QStringLiteral("Соединение 3"));
        QCOMPARE(W<QLineEdit>("MaskEditPhone")->text(), QStringLiteral("+7"));
        QVERIFY(!W<QCheckBox>("CheckBoxMaskDInput8")->isChecked());
        QCOMPARE(Modemeeprom::GetPhone(image_.connections, 1), std::string("+74951112233"));
        QCOMPARE(config::Get(image_.connections, FieldId::DialInput8, 1), 1u);
        QCOMPARE(config::Get(image_.connections, FieldId::SmsTest, 1), 1u);
        QCOMPARE(config::Get(image_.connections, FieldId::OnlineTime, 1), 30u);
        QCOMPARE(image_.connections[15 + 11], uint8_t(0x80));

        // A modem connection read from a controller is stored as voice.
        config::Set(image_.connections, FieldId::ConnectionType, 1, 5);
        Select(7);
        QCOMPARE(W<QComboBox>("ComboBoxVoiceData")->currentText(), QStringLiteral("Голосовое"));
        Select(-1);
        QCOMPARE(config::Get(image_.connections, FieldId::ConnectionType, 5), 0u);
    }

    // The search is recursive, so boxes inside nested widgets of the panel count too.
    QList<QCheckBox*> PanelBoxes(int index) { return pages_->PanelFor(index)->findChildren<QCheckBox*>(); }

    void testPoints() {
        // Page 10 holds the four test points; on the factory image each shows 00:00 and no
        // notification.
        Select(10);
        for (int i = 1; i <= 4; ++i) {
            QCOMPARE(W<QLineEdit>(qPrintable(QStringLiteral("MaskEditTestTime%1").arg(i)))->displayText(),
                     QStringLiteral("00:00"));
            QCOMPARE(W<QComboBox>(qPrintable(QStringLiteral("ComboBoxTestTime%1").arg(i)))->currentText(),
                     QStringLiteral("Нет оповещения."));
        }
        W<QLineEdit>("MaskEditTestTime2")->setText("08:30");
        W<QComboBox>("ComboBoxTestTime2")->setCurrentIndex(1);
        // A cleared time shows '--:--', the blank form of its mask.
        W<QLineEdit>("MaskEditTestTime3")->clear();
        W<QComboBox>("ComboBoxTestTime3")->setCurrentIndex(1);
        QCOMPARE(W<QLineEdit>("MaskEditTestTime3")->displayText(), QStringLiteral("--:--"));
        // Leaving for page 11 stores the points: 08:30 with list index 1 gives hour 8, minute 30
        // and period 1.
        Select(11);
        QCOMPARE(config::Get(image_.settings, FieldId::TestHour, 1), 8u);
        QCOMPARE(config::Get(image_.settings, FieldId::TestMinute, 1), 30u);
        QCOMPARE(config::Get(image_.settings, FieldId::TestPeriod, 1), 1u);
        // An empty time empties the point whatever its list shows.
        QCOMPARE(config::Get(image_.settings, FieldId::TestPeriod, 2), 0u);
        // Shown again, point 3 reads as an empty point: index 0 and 00:00.
        Select(10);
        QCOMPARE(W<QComboBox>("ComboBoxTestTime3")->currentIndex(), 0);
        QCOMPARE(W<QLineEdit>("MaskEditTestTime3")->displayText(), QStringLiteral("00:00"));

        // An impossible time is repaired as soon as the page is shown.
        Select(11);
        // The values are written while page 11 is shown, and page 10 is then shown directly with
        // no store in between, so the show alone must empty the point with hour 25.
        config::Set(image_.settings, FieldId::TestHour, 25, 3);
        config::Set(image_.settings, FieldId::TestMinute, 10, 3);
        config::Set(image_.settings, FieldId::TestPeriod, 4, 3);
        pages_->ShowPage(10);
        selected_ = 10;
        QCOMPARE(W<QLineEdit>("MaskEditTestTime4")->displayText(), QStringLiteral("--:--"));
        QCOMPARE(W<QComboBox>("ComboBoxTestTime4")->currentIndex(), 0);
        QCOMPARE(config::Get(image_.settings, FieldId::TestHour, 3), 0u);
        QCOMPARE(config::Get(image_.settings, FieldId::TestPeriod, 3), 0u);
    }

    void powerPage() {
        Select(11);
        QCOMPARE(W<QComboBox>("ComboBoxPowerSignAverTime")->currentText(), QStringLiteral("16 Сек."));
        QCOMPARE(W<QComboBox>("ComboBoxRecoveryTime")->currentText(), QStringLiteral("32 Мин."));
        QVERIFY(W<QCheckBox>("CheckBoxExtPowerFault")->isChecked());
        QVERIFY(W<QCheckBox>("CheckBoxExtPowerRec")->isChecked());
        QVERIFY(W<QCheckBox>("CheckBoxBatteryDischargeEventEn")->isChecked());
        QCOMPARE(W<QSpinBox>("EditAccDischargeVal")->value(), 20);
        QVERIFY(!W<QCheckBox>("CheckBoxIn8QualLev")->isChecked());
        QVERIFY(!W<QCheckBox>("CheckBoxAllLedsDis")->isChecked());
        QVERIFY(W<QCheckBox>("CheckBoxActSvStBlinkEn")->isChecked());
        // The threshold up-down spans 1 to 80.
        auto* threshold = W<QSpinBox>("EditAccDischargeVal");
        QCOMPARE(threshold->minimum(), 1);
        QCOMPARE(threshold->maximum(), 80);
        // The store reads the text put into the up-down's inner line edit, as typing would leave
        // it: 55 comes back.
        threshold->findChild<QLineEdit*>()->setText("55");
        Select(-1);
        QCOMPARE(config::Get(image_.settings, FieldId::DischargeThreshold), 55u);
        // A text without digits gives the lowest position.
        Select(11);
        threshold->findChild<QLineEdit*>()->clear();
        Select(-1);
        // An empty text stores 1, the minimum.
        QCOMPARE(config::Get(image_.settings, FieldId::DischargeThreshold), 1u);
    }

    void armInputPage() {
        // Page 12 is the arming page with the TOUCH key table; on the factory image every key row
        // is blank (16 spaces) with no user name.
        Select(12);
        QVERIFY(W<QRadioButton>("RadioButtonPulsAD")->isChecked());
        QCOMPARE(W<QSpinBox>("EditDelayARM")->value(), 0);
        QCOMPARE(W<QSpinBox>("EditDelayARM")->maximum(), 60);
        for (QComboBox* list : pages_->PanelFor(12)->findChildren<QComboBox*>(QRegularExpression("ToRele")))
            QCOMPARE(list->currentText(), QStringLiteral("нет реакции"));
        QCOMPARE(W<QComboBox>("ComboBoxADHint")->currentText(), QStringLiteral("Имя пользователя"));
        QTableWidget* grid = Grid();
        QCOMPARE(grid->columnCount(), 3);
        QCOMPARE(grid->rowCount(), 8);
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("№"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Код ключа TOUCH"));
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("Имя пользователя"));
        for (int r = 1; r <= 8; ++r) {
            QCOMPARE(grid->item(r - 1, 0)->text(), QString::number(r));
            QCOMPARE(pages_->KeyCodeCell(r), QString(16, ' '));
            QCOMPARE(pages_->UserNameCell(r), QString());
        }
        // Columns of 20 + 150 + 150 = 320 pixels inside a 345-pixel table.
        QCOMPARE(grid->width(), 345);
        QCOMPARE(grid->columnWidth(0), 20);
        QCOMPARE(grid->columnWidth(1), 150);
        QCOMPARE(grid->columnWidth(2), 150);

        // A short key code is completed with zeros; a blank one stays empty.
        grid->item(0, 1)->setText("12AB            ");
        grid->item(0, 2)->setText("Иван");
        W<QRadioButton>("RadioButtonTouchAD")->setChecked(true);
        W<QSpinBox>("EditDelayARM")->setValue(45);
        W<QComboBox>("ComboBoxArmToRele2")->setCurrentIndex(2);
        W<QComboBox>("ComboBoxDisarmToRele4")->setCurrentIndex(1);
        Select(11);
        QCOMPARE(Toucheeprom::GetKeyCode(image_.keys, 0), std::string("12AB000000000000"));
        QCOMPARE(Toucheeprom::GetUserName(image_.keys, 0), std::string("Иван"));
        QCOMPARE(Bytes(&image_.keys[16], 8), std::string(8, '\0'));
        // The TOUCH radio stores arm mode 3, the up-down a delay of 45.
        QCOMPARE(config::Get(image_.settings, FieldId::ArmMode), 3u);
        QCOMPARE(config::Get(image_.settings, FieldId::ArmDelay), 45u);
        QCOMPARE(image_.settings[97], uint8_t(0x08));
        QCOMPARE(image_.settings[98], uint8_t(0x40));
        Select(12);
        QCOMPARE(pages_->KeyCodeCell(1), QStringLiteral("12AB000000000000"));
        QCOMPARE(pages_->KeyCodeCell(2), QString(16, ' '));
        QVERIFY(W<QRadioButton>("RadioButtonTouchAD")->isChecked());
    }

    void keyTableEditMasks() {
        Select(12);
        QTableWidget* grid = Grid();
        // Editors are made straight from the table's delegate, as the view would make them, to
        // check what each column accepts.
        QStyledItemDelegate* delegate = qobject_cast<QStyledItemDelegate*>(grid->itemDelegate());
        QVERIFY(delegate);
        for (int column : {1, 2}) {
            const QModelIndex index = grid->model()->index(0, column);
            std::unique_ptr<QWidget> editor(delegate->createEditor(grid->viewport(), {}, index));
            auto* edit = qobject_cast<QLineEdit*>(editor.get());
            QVERIFY(edit);
            delegate->setEditorData(edit, index);
            edit->setCursorPosition(0);
            // Key codes are upper-cased and lose the '-': '12ab-Zx9' becomes '12ABZX9', padded to
            // 16 with spaces; user names drop '_' and keep eight characters, so 'Петр_12345'
            // becomes 'Петр1234'.
            edit->insert(column == 1 ? QStringLiteral("12ab-Zx9") : QStringLiteral("Петр_12345"));
            delegate->setModelData(edit, grid->model(), index);
        }
        QCOMPARE(pages_->KeyCodeCell(1), QStringLiteral("12ABZX9         "));
        QCOMPARE(pages_->UserNameCell(1), QStringLiteral("Петр1234"));
        // The number column cannot be edited.
        QVERIFY(!(grid->item(0, 0)->flags() & Qt::ItemIsEditable));
    }

    // A cell being edited is part of the table at every keystroke: leaving
    // the page (or saving) with the editor still open stores what was typed.
    void keyCellEditedInPlace() {
        Select(12);
        QTableWidget* grid = Grid();
        grid->setCurrentItem(grid->item(2, 1));
        grid->editItem(grid->item(2, 1));
        // The key-code editor carries the object name KeyCodeEditor, which is how it is found.
        auto* editor = grid->findChild<QLineEdit*>("KeyCodeEditor");
        QVERIFY(editor);
        editor->setCursorPosition(0);
        QTest::keyClicks(editor, "12ab");
        // The cell is updated at each keystroke without moving the editor's cursor, which stays
        // after the four typed characters.
        QCOMPARE(editor->cursorPosition(), 4);
        QCOMPARE(pages_->KeyCodeCell(3), QStringLiteral("12AB            "));
        Select(-1);
        // The open editor's text, completed with zeros, is what leaving the page stores.
        QCOMPARE(Toucheeprom::GetKeyCode(image_.keys, 2), std::string("12AB000000000000"));
        // A key registered into the row under the editor shows in the editor.
        Select(12);
        grid->setCurrentItem(grid->item(0, 2));
        grid->editItem(grid->item(0, 2));
        editor = grid->findChild<QLineEdit*>("UserNameEditor");
        QVERIFY(editor);
        QTest::keyClicks(editor, "Ivan");
        QCOMPARE(pages_->UserNameCell(1), QStringLiteral("Ivan"));
        // Row 1 has no key code, so the registered key goes there, and its name 'KEY1' replaces
        // 'Ivan' in the open editor.
        QCOMPARE(pages_->RegisterKey("00000000000000AA"), TPages::KeyRegistration::Added);
        QCOMPARE(editor->text(), QStringLiteral("KEY1"));
    }

    void keyRowsMove() {
        for (int r = 0; r < 8; ++r) {
            // Row r gets 16 copies of digit r+1 and the name 'U' followed by r+1, so the row order
            // can be read from either column.
            Toucheeprom::SetKeyCode(image_.keys, r, std::string(16, char('1' + r)));
            Toucheeprom::SetUserName(image_.keys, r, "U" + std::to_string(r + 1));
        }
        // Bytes 128 to 255 of the key block are kept for the end check: moving rows must not touch
        // them.
        const auto tail = Bytes(&image_.keys[128], 128);
        Select(12);
        QHeaderView* rows = Grid()->verticalHeader();
        QVERIFY(rows->sectionsMovable());
        // moveSection(4, 1) moves the fifth row to second place, giving 1 5 2 3 4 6 7 8; the
        // number column is renumbered in visual order and the cell accessors read by visual row.
        rows->moveSection(4, 1); // row 5 dragged to row 2
        const char* order = "15234678";
        for (int r = 1; r <= 8; ++r) {
            QCOMPARE(Grid()->item(r - 1, 0)->text(), QString::number(r));
            QCOMPARE(pages_->KeyCodeCell(r), QString(16, QLatin1Char(order[r - 1])));
            QCOMPARE(pages_->UserNameCell(r), QStringLiteral("U") + QLatin1Char(order[r - 1]));
        }
        // Swapping the first two visual rows gives 5 1 2 3 4 6 7 8, which is what leaving the page
        // writes.
        rows->moveSection(0, 1); // swap rows 1 and 2
        Select(-1);
        QCOMPARE(Toucheeprom::GetUserName(image_.keys, 0), std::string("U5"));
        QCOMPARE(Toucheeprom::GetKeyCode(image_.keys, 1), std::string(16, '1'));
        QCOMPARE(Toucheeprom::GetUserName(image_.keys, 1), std::string("U1"));
        QCOMPARE(Bytes(&image_.keys[128], 128), tail);
    }

    void presentedKeys() {
        Select(12);
        // Rows 1, 2 and 5 get codes; the registered code equals row 5's, so the result is
        // AlreadyInTable with exactly one warning.
        Grid()->item(0, 1)->setText("AAAAAAAAAAAAAAAA");
        Grid()->item(1, 1)->setText("BBBBBBBBBBBBBBBB");
        Grid()->item(4, 1)->setText("0000000000000055");
        QCOMPARE(pages_->RegisterKey("0000000000000055"), TPages::KeyRegistration::AlreadyInTable);
        QCOMPARE(WarningCaptions(dialogs_), QStringList{QStringLiteral("Регистрация ключей Touch Memory")});
        QCOMPARE(WarningTexts(dialogs_),
                 QStringList{QStringLiteral("Ключ с кодом: 0000000000000055, уже внесен в таблицу")});
        // A new code goes into the first blank row, row 3, named 'KEY' followed by the row number.
        QCOMPARE(pages_->RegisterKey("0123456789ABCDEF"), TPages::KeyRegistration::Added);
        QCOMPARE(pages_->KeyCodeCell(3), QStringLiteral("0123456789ABCDEF"));
        QCOMPARE(pages_->UserNameCell(3), QStringLiteral("KEY3"));
        // Fills each blank row left with the letter 'C' + r % 3, e.g. row 4 gets 'D' sixteen
        // times, so no blank row remains.
        for (int r = 1; r <= 8; ++r)
            if (pages_->KeyCodeCell(r).trimmed().isEmpty())
                Grid()->item(r - 1, 1)->setText(QString(16, QLatin1Char('C' + char(r % 3))) + QString());
        // A full table refuses the key without another warning: the count stays at 1.
        QCOMPARE(pages_->RegisterKey("FEDCBA9876543210"), TPages::KeyRegistration::TableFull);
        QCOMPARE(WarningTexts(dialogs_).size(), 1);
    }

    void label22SelectsPulseOrTouch() {
        Select(12);
        auto* label = W<QLabel>("Label22");
        QCOMPARE(label->text(), QStringLiteral("переход в режим НАБЛЮДЕНИЕ - TOUCH"));
        QCOMPARE(W<QRadioButton>("RadioButtonPulsARM")->text(),
                 QStringLiteral("Переход в режим ОХРАНА импульсом или TOUCH,"));
        area_->activateWindow();
        // Clicking the label selects the pulse-or-TOUCH radio, which stores arm mode 2.
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(W<QRadioButton>("RadioButtonPulsARM")->isChecked());
        QVERIFY(!W<QRadioButton>("RadioButtonPulsAD")->isChecked());
        Select(-1);
        QCOMPARE(config::Get(image_.settings, FieldId::ArmMode), 2u);
    }

    void inputPages() {
        // Page 16 is input 3, record 2; its Listen box names connection number 3.
        Select(16);
        QCOMPARE(W<QLabel>("Label10")->text(), QStringLiteral("Вход 3"));
        QCOMPARE(W<QCheckBox>("CheckBoxListen")->text(),
                 QStringLiteral("Устанавливать соединение по номеру 3 из списка"));
        QVERIFY(!W<QCheckBox>("CheckBoxSensEn")->isChecked());
        QCOMPARE(W<QComboBox>("ComboBoxSensName")->currentText(), QStringLiteral("SENSOR3"));
        QCOMPARE(W<QComboBox>("ComboBoxSensActSt")->currentText(), QStringLiteral("ON"));
        QCOMPARE(W<QComboBox>("ComboBoxSensPassSt")->currentText(), QStringLiteral("OFF"));
        QCOMPARE(W<QComboBox>("ComboBoxSensType")->currentText(), QStringLiteral("Цифровой"));
        QCOMPARE(W<QComboBox>("ComboBoxSensActLevel")->currentIndex(), 0);
        QCOMPARE(W<QComboBox>("ComboBoxAverageTime")->currentText(), QStringLiteral("60 мСек."));
        QCOMPARE(W<QSpinBox>("EditAlarmDelay")->value(), 0);
        QCOMPARE(W<QSpinBox>("EditRecoveryTime")->value(), 0);
        QCOMPARE(W<QSlider>("TrackBarLoBarrier")->value(), 85);
        QCOMPARE(W<QSlider>("TrackBarHiBarrier")->value(), 170);

        // Odd delays lose their last second; names stop at 8 characters.
        auto* delay = W<QSpinBox>("EditAlarmDelay");
        QCOMPARE(delay->singleStep(), 2);
        QCOMPARE(delay->maximum(), 126);
        delay->findChild<QLineEdit*>()->setText("7");
        // The name editor keeps eight characters, so the ninth, '2', is cut.
        auto* name = W<QComboBox>("ComboBoxSensName");
        name->lineEdit()->clear();
        name->lineEdit()->insert(QStringLiteral("КОРИДОР12"));
        QCOMPARE(name->currentText(), QStringLiteral("КОРИДОР1"));
        W<QComboBox>("ComboBoxActRele3")->setCurrentIndex(1);
        W<QComboBox>("ComboBoxPassRele1")->setCurrentIndex(2);
        W<QCheckBox>("CheckBoxListen")->setChecked(true);
        Select(17);
        QCOMPARE(W<QLabel>("Label10")->text(), QStringLiteral("Вход 4"));
        // Entering page 17 stores input 3: delay 3, the name's eight bytes at offset 48 of the
        // names block, and Listen 1.
        QCOMPARE(config::Get(image_.settings, FieldId::AlarmDelay, 2), 3u);
        QCOMPARE(Bytes(&image_.names[48], 8), std::string("\xCA\xCE\xD0\xC8\xC4\xCE\xD0\x31", 8));
        QCOMPARE(image_.settings[7 * 2 + 3], uint8_t(0x10));
        QCOMPARE(image_.settings[7 * 2 + 4], uint8_t(0x02));
        QCOMPARE(config::Get(image_.settings, FieldId::Listen, 2), 1u);
        Select(16);
        QCOMPARE(delay->value(), 6);

        // Bounds read crossed: the lower bar pushes the upper one up.
        config::Set(image_.settings, FieldId::LowerBound, 200, 4);
        config::Set(image_.settings, FieldId::UpperBound, 100, 4);
        Select(18);
        QCOMPARE(W<QSlider>("TrackBarLoBarrier")->value(), 200);
        QCOMPARE(W<QSlider>("TrackBarHiBarrier")->value(), 200);
        Select(-1);
        QCOMPARE(config::Get(image_.settings, FieldId::LowerBound, 4), 200u);
        QCOMPARE(config::Get(image_.settings, FieldId::UpperBound, 4), 200u);
    }

    void barriersPushEachOther() {
        Select(14);
        auto* hi = W<QSlider>("TrackBarHiBarrier");
        auto* lo = W<QSlider>("TrackBarLoBarrier");
        // Raising the lower bar above the upper one pushes the upper along, lowering the upper
        // below the lower pulls the lower down, and raising the upper again leaves the lower where
        // it was.
        lo->setValue(230);
        QCOMPARE(hi->value(), 230);
        hi->setValue(20);
        QCOMPARE(lo->value(), 20);
        hi->setValue(120);
        QCOMPARE(lo->value(), 20);
    }

    void barrierLabels_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("hi");
        QTest::addColumn<int>("lo");
        QTest::addColumn<QString>("hiText");
        QTest::addColumn<QString>("loText");
        // The expected texts use the system decimal separator.
        const QString dp = QLocale::system().decimalPoint();
        // With no click the labels are in percent and the button offers 'В'; one click switches to
        // volts.
        QTest::newRow("percent") << 16 << 0 << 255 << 0 << "100 %"
                                 << "0 %";
        // Input 3 (page 16) spans 5 V and inputs 1 and 2 span 15 V: 255 gives '5 В' or '15 В', 1
        // on input 2 gives 15 / 255 = 0.0588 V, and 128 on input 3 gives 2.51 V.
        QTest::newRow("volts input 3") << 16 << 1 << 255 << 0 << "5 В"
                                       << "0 В";
        QTest::newRow("volts input 1") << 14 << 1 << 255 << 0 << "15 В"
                                       << "0 В";
        QTest::newRow("volts input 2") << 15 << 1 << 255 << 1 << "15 В"
                                       << "0" + dp + "0588 В";
        QTest::newRow("128 volts") << 16 << 1 << 128 << 128 << "2" + dp + "51 В"
                                   << "2" + dp + "51 В";
        // Two clicks come back to percent: 128 gives 100 * 128 / 255 = 50.2 % and 1 gives 0.392 %.
        QTest::newRow("128 percent") << 21 << 2 << 128 << 1 << "50" + dp + "2 %"
                                     << "0" + dp + "392 %";
    }
    void barrierLabels() {
        QFETCH(int, page);
        QFETCH(int, clicks);
        QFETCH(int, hi);
        QFETCH(int, lo);
        QFETCH(QString, hiText);
        QFETCH(QString, loText);
        Select(page);
        auto* unit = W<QPushButton>("ButtonVoltPerc");
        QCOMPARE(unit->text(), QStringLiteral("В"));
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(unit, Qt::LeftButton);
        QCOMPARE(unit->text(), clicks % 2 ? QStringLiteral("%") : QStringLiteral("В"));
        W<QSlider>("TrackBarHiBarrier")->setValue(hi);
        W<QSlider>("TrackBarLoBarrier")->setValue(lo);
        QCOMPARE(W<QLabel>("LabelHiBarrier")->text(), hiText);
        QCOMPARE(W<QLabel>("LabelLoBarrier")->text(), loText);
        // The current value of the shown input uses the same unit and format as the bound labels.
        QVERIFY(pages_->Deliver(config::InputValueShown{page, hi}));
        QCOMPARE(W<QLabel>("LabelCurrentVal")->text(), hiText);
        // The unit stays when another input is entered, rescaled to its range.
        Select(page == 16 ? 15 : 16);
        QCOMPARE(unit->text(), clicks % 2 ? QStringLiteral("%") : QStringLiteral("В"));
    }

    void currentValueColour_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QString>("colours"); // r = red, f = button face
        // With bounds 50 and 200, level 0 is red at 50 or below and at 200 or above, level 1 only
        // at 50 or below, level 2 from 50 to 200 inclusive, and level 3 at 200 or above.
        QTest::newRow("low or high") << 0 << QList<int>{50, 51, 199, 200, 120} << "rffrf";
        QTest::newRow("low") << 1 << QList<int>{50, 51, 255} << "rff";
        QTest::newRow("free") << 2 << QList<int>{49, 50, 200, 201} << "frrf";
        QTest::newRow("high") << 3 << QList<int>{199, 200, 0} << "frf";
        // The hysteresis levels remember the last state, so order counts: level 4 turns red at 40,
        // stays red at 120, clears at 210, stays clear at 120 and turns red at 50; level 5 does
        // the same from the other side.
        QTest::newRow("low hysteresis") << 4 << QList<int>{40, 120, 210, 120, 50} << "rrffr";
        QTest::newRow("high hysteresis") << 5 << QList<int>{210, 120, 50, 120, 200} << "rrffr";
    }
    void currentValueColour() {
        QFETCH(int, level);
        QFETCH(QList<int>, values);
        QFETCH(QString, colours);
        Select(14);
        W<QSlider>("TrackBarHiBarrier")->setValue(200);
        W<QSlider>("TrackBarLoBarrier")->setValue(50);
        W<QComboBox>("ComboBoxSensActLevel")->setCurrentIndex(level);
        // 'Face' is the area's button colour; the expected colour must match both what the pages
        // report and the label's window background.
        const QColor face = area_->palette().color(QPalette::Button);
        auto* label = W<QLabel>("LabelCurrentVal");
        for (int i = 0; i < values.size(); ++i) {
            // Values are delivered one at a time to page 14, so the hysteresis cases see them in
            // the listed order.
            QVERIFY(pages_->Deliver(config::InputValueShown{14, values[i]}));
            const QColor expected = colours[i] == 'r' ? QColor(Qt::red) : face;
            QCOMPARE(pages_->CurrentValueColour(), expected);
            QCOMPARE(label->palette().color(QPalette::Window), expected);
            QCOMPARE(W<QProgressBar>("ProgressBarCurrentVal")->value(), values[i]);
        }
    }

    void outputPages() {
        // Page 24 is relay 2, record 1 of the outputs; in level mode the pulse up-down is
        // disabled.
        Select(24);
        QCOMPARE(W<QLabel>("Label6")->text(), QStringLiteral("Реле 2"));
        QCOMPARE(W<QCheckBox>("CheckBoxReleEn")->text(), QStringLiteral("Разрешено"));
        QCOMPARE(W<QComboBox>("ComboBoxReleName")->currentText(), QStringLiteral("RELE2"));
        QVERIFY(W<QRadioButton>("RadioButtonReleLevel")->isChecked());
        QVERIFY(!W<QSpinBox>("EditRelePulseTime")->isEnabled());
        for (const char* box :
             {"CheckBoxReleEn", "CheckBoxSMSControlEn", "CheckBoxDTMFControlEn", "CheckBoxReleInversion"})
            QVERIFY(!W<QCheckBox>(box)->isChecked());

        QTest::mouseClick(W<QRadioButton>("RadioButtonRelePulse"), Qt::LeftButton);
        QVERIFY(W<QSpinBox>("EditRelePulseTime")->isEnabled());
        W<QSpinBox>("EditRelePulseTime")->setValue(30);
        W<QCheckBox>("CheckBoxReleInversion")->setChecked(true);
        // Page 27 reuses the panel with an output's texts ('Выход 3', 'Разрешен'); entering it
        // stores relay 2 with pulse 30 and inversion.
        Select(27);
        QCOMPARE(W<QLabel>("Label6")->text(), QStringLiteral("Выход 3"));
        QCOMPARE(W<QCheckBox>("CheckBoxReleEn")->text(), QStringLiteral("Разрешен"));
        QCOMPARE(W<QComboBox>("ComboBoxReleName")->currentText(), QStringLiteral("OUT3"));
        QCOMPARE(config::Get(image_.settings, FieldId::PulseTime, 1), 30u);
        QCOMPARE(config::Get(image_.settings, FieldId::Inverted, 1), 1u);
        Select(24);
        QVERIFY(W<QRadioButton>("RadioButtonRelePulse")->isChecked());
        QCOMPARE(W<QSpinBox>("EditRelePulseTime")->value(), 30);
        // Back in level mode, the pulse time is stored as 0.
        W<QRadioButton>("RadioButtonReleLevel")->setChecked(true);
        QVERIFY(!W<QSpinBox>("EditRelePulseTime")->isEnabled());
        Select(-1);
        QCOMPARE(config::Get(image_.settings, FieldId::PulseTime, 1), 0u);

        // Bits of the output record that no control owns are left alone; a
        // pulse beyond the up-down's range is kept.
        image_.settings[56 + 2 * 6 + 1] |= 0xF0;
        config::Set(image_.settings, FieldId::PulseTime, 253, 6);
        const config::ConfigImage before = image_;
        Select(29);
        QCOMPARE(W<QSpinBox>("EditRelePulseTime")->value(), 253);
        Select(-1);
        QVERIFY(image_ == before);
    }

    void clockValidation_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // Typed as 'dd mm yy hh:mm', with the two spaces later replaced by the field's date
        // separator.
        QTest::newRow("day 32") << "32 01 07 12:00"
                                << "Не верно установлено число";
        QTest::newRow("month 13") << "31 13 07 12:00"
                                  << "Не верно установлен месяц";
        QTest::newRow("hour 24") << "31 12 07 24:00"
                                 << "Не верно установлены часы";
        QTest::newRow("minute 60") << "31 12 07 23:60"
                                   << "Не верно установлены минуты";
        // Checks run day, month, hour, minute, and only the first failure is reported; zeros and
        // an empty field pass.
        QTest::newRow("all wrong, day first") << "99 99 99 99:99"
                                              << "Не верно установлено число";
        QTest::newRow("zeros pass") << "00 00 00 00:00"
                                    << "";
        QTest::newRow("empty passes") << ""
                                      << "";
    }
    void clockValidation() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Select(10);
        auto* edit = W<QLineEdit>("MaskEditContrCurTime");
        // The separator is read from the input mask at position 2, or at 3 when position 2 is a
        // backslash escaping it.
        const QChar sep = edit->inputMask().at(edit->inputMask().at(2) == '\\' ? 3 : 2);
        QString text = typed;
        if (text.isEmpty()) {
            edit->clear();
        } else {
            text[2] = sep;
            text[5] = sep;
            // Seconds are appended as ':00'.
            edit->setText(text + ":00");
        }
        // The set button acts on the mouse press itself, so the checks run between press and
        // release.
        QTest::mousePress(W<QPushButton>("Button2"), Qt::LeftButton);
        // The clock text is handed over even when a check fails; the mask's '_' blanks become
        // spaces, and 'dd/mm/yy hh:mm' fills the first 14 characters, so ':00' follows.
        QCOMPARE(QString::fromStdString(requests_.ClockText()), edit->displayText().replace('_', ' '));
        QCOMPARE(QString::fromStdString(requests_.ClockText()).mid(14), QStringLiteral(":00"));
        if (message.isEmpty()) {
            QVERIFY(WarningTexts(dialogs_).isEmpty());
            QVERIFY(requests_.setClockRequested);
        } else {
            QCOMPARE(WarningTexts(dialogs_), QStringList{message});
            QCOMPARE(WarningCaptions(dialogs_), QStringList{QStringLiteral("Установка времени и даты")});
            QVERIFY(!requests_.setClockRequested);
        }
        QTest::mouseRelease(W<QPushButton>("Button2"), Qt::LeftButton);
    }

    // Each clock field is read from its two characters alone, as C reads a number.
    void twoCharacterNumbers() {
        const struct {
            const char* text;
            size_t pos;
            unsigned value;
        } cases[] = {{"31", 0, 31}, {"3 ", 0, 3},   {" 7", 0, 7},   {"  ", 0, 0},    {"1a", 0, 1},
                     {"a1", 0, 0},  {"-5", 0, 251}, {"123", 0, 12}, {"0512", 2, 12}, {"05", 4, 0}};
        for (const auto& c : cases)
            QCOMPARE(pagefields::TwoCharNumber(c.text, c.pos), c.value);
    }

    // Each message of the services reaches the page kind registered for its
    // service while one of its pages is shown; the window keeps its own, and
    // a message not delivered changes nothing.
    void serviceMessagesReachTheirPage() {
        const QString key = QStringLiteral("0123456789ABCDEF");
        // Each seen-function looks its control up again when called and returns what it displays.
        auto text = [this](const char* name) {
            return [this, name] { return W<QLineEdit>(name)->displayText(); };
        };
        auto bar = [this] { return QString::number(W<QProgressBar>("ProgressBarCurrentVal")->value()); };
        auto cell = [this](int row) { return [this, row] { return pages_->KeyCodeCell(row); }; };
        const QString mask = W<QLineEdit>("MaskEditContrCurTime")->inputMask();
        const QChar sep = mask.at(mask.at(2) == '\\' ? 3 : 2);
        struct Case {
            const char* what;
            int selected;
            config::ServiceMessage message;
            bool delivered;
            std::function<QString()> seen; // what shows it
            QString expected;              // when delivered
        };
        // Clock messages reach page 10, input values only the shown input, key rows only page 12;
        // state, firmware and duplicate-key messages reach no page.
        const Case cases[] = {
            {"controller clock", 10, ControllerClock(9, 3, 7, 8, 5), true, text("MaskEditContrCurTime"),
             Dated("09/03/07 08:05:00", sep)},
            {"computer clock", 10, ComputerClock(2024, 12, 31, 23, 59, 58), true, text("MaskEditPCCurTime"),
             Dated("31/12/24 23:59:58", sep)},
            {"input value", 14, config::InputValueShown{14, 77}, true, bar, QStringLiteral("77")},
            {"value of an input left", 14, config::InputValueShown{15, 99}, false, bar, {}},
            {"key row", 12, config::KeyRowShown{3, key.toStdString(), "KEY3"}, true, cell(3), key},
            {"key row after the key page",
             1,
             config::KeyRowShown{4, key.toStdString(), "KEY4"},
             false,
             cell(4),
             {}},
            {"state panel", 12, config::StatePanelShown{"Регистрация в сети..."}, false, cell(3), {}},
            {"firmware panel", 12, config::FirmwarePanelShown{"QN.01.03"}, false, cell(3), {}},
            {"duplicate key", 12, config::DuplicateKeyShown{"Ключ", "Ключи"}, false, cell(3), {}},
        };
        for (const Case& c : cases) {
            Select(c.selected);
            // What the control shows before the message; a message not delivered must leave it so.
            const QString before = c.seen();
            QVERIFY2(pages_->Deliver(c.message) == c.delivered, c.what);
            QVERIFY2(c.seen() == (c.delivered ? c.expected : before), c.what);
        }
        // No case may raise a warning.
        QVERIFY(dialogs_.messages.isEmpty());
    }

    void clockButtonsAndFields() {
        Select(10);
        auto* controller = W<QLineEdit>("MaskEditContrCurTime");
        auto* computer = W<QLineEdit>("MaskEditPCCurTime");
        QVERIFY(computer->isReadOnly());
        QVERIFY(!controller->isReadOnly());
        const QChar sep = controller->inputMask().at(controller->inputMask().at(2) == '\\' ? 3 : 2);
        // A cleared controller field shows its blanks with ':00' fixed as seconds.
        controller->clear();
        QCOMPARE(controller->displayText(), Dated("__/__/__ __:__:00", sep));

        QVERIFY(pages_->Deliver(ControllerClock(9, 3, 7, 8, 5)));
        QCOMPARE(controller->displayText(), Dated("09/03/07 08:05:00", sep));
        QVERIFY(pages_->Deliver(ComputerClock(2024, 12, 31, 23, 59, 58)));
        QCOMPARE(computer->displayText(), Dated("31/12/24 23:59:58", sep));

        // "Синхро." hands over the computer's time whatever the other field holds.
        controller->setText("99");
        QTest::mouseClick(W<QPushButton>("Button3"), Qt::LeftButton);
        QCOMPARE(QString::fromStdString(requests_.ClockText()), computer->displayText());
        QVERIFY(requests_.setClockRequested);
        requests_.setClockRequested = false;

        // The set button reacts to the press itself, not to a keyboard click.
        QVERIFY(pages_->Deliver(ControllerClock(31, 12, 7, 23, 59)));
        // click() emits the button's signals without a mouse press event, and no request follows;
        // a right-button press is enough.
        W<QPushButton>("Button2")->click();
        QVERIFY(!requests_.setClockRequested);
        QTest::mousePress(W<QPushButton>("Button2"), Qt::RightButton);
        QVERIFY(requests_.setClockRequested);
        QCOMPARE(QString::fromStdString(requests_.ClockText()), Dated("31/12/07 23:59:00", sep));
        QTest::mouseRelease(W<QPushButton>("Button2"), Qt::RightButton);

        // While the controller clock field has the focus, the services thread leaves it alone.
        area_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(area_));
        controller->setFocus();
        QTRY_VERIFY(requests_.clockEditActive);
        computer->setFocus();
        QTRY_VERIFY(!requests_.clockEditActive);
    }

    // Every data page through the page table and its bindings: shown from an
    // unusual image, stored into a cleared one, each field comes back equal.
    void everyPageStoresWhatItShowed() {
        // Each data page is shown from the unusual image and then stored into the image the
        // earlier pages built, starting from a cleared one, so a field comes out only through the
        // controls of its own page.
        const config::ConfigImage unusual = UnusualImage();
        config::ConfigImage out;
        config::ClearAll(out);
        for (int index = 0; index < config::kPageCount; ++index) {
            if (!config::PageHoldsData(index))
                continue;
            image_ = unusual;
            selected_ = index;
            pages_->ShowPage(index);
            // image_ is swapped between show and store, so StorePage writes into the accumulated
            // image what ShowPage put into the controls.
            image_ = out;
            pages_->StorePage(index);
            out = image_;
        }
        for (const config::FieldDef& d : config::Fields()) {
            if (d.id == FieldId::ControllerOwnedByte)
                continue; // no page edits it
            for (int r = 0; r < config::RecordCount(d.id); ++r) {
                if (d.group == config::Group::Key && r >= 8)
                    continue; // the table shows records 0 to 7
                // Compared as value texts, so each field must come back with the same shown value.
                QVERIFY2(config::FieldValueText(out, d.id, r) == config::FieldValueText(unusual, d.id, r),
                         qPrintable(QString::fromStdString(std::string(d.name)) +
                                    QStringLiteral(" record %1").arg(r)));
            }
        }
    }

    // The PIN shows one "#" for each digit it holds, also after the page was
    // left and shown again, and keeps its digit-field bytes.
    void pinShowsItsDigits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QByteArray>("bytes");
        // Columns: the keys typed, the PIN the edit then holds, and its four bytes after storing,
        // two digits per byte with 0xFF filling the rest, e.g. '37' gives 37 FF FF FF.
        QTest::newRow("empty") << ""
                               << "" << QByteArray("\xFF\xFF\xFF\xFF", 4);
        QTest::newRow("factory 37") << "37"
                                    << "37" << QByteArray("\x37\xFF\xFF\xFF", 4);
        QTest::newRow("eight digits") << "12345678"
                                      << "12345678" << QByteArray("\x12\x34\x56\x78", 4);
        QTest::newRow("letters refused") << "1a2b"
                                         << "12" << QByteArray("\x12\xFF\xFF\xFF", 4);
        QTest::newRow("ninth digit refused") << "123456789"
                                             << "12345678" << QByteArray("\x12\x34\x56\x78", 4);
    }
    void pinShowsItsDigits() {
        QFETCH(QString, typed);
        QFETCH(QString, pin);
        QFETCH(QByteArray, bytes);
        Select(1);
        auto* edit = W<QLineEdit>("MaskEditPIN");
        // Select-all and Backspace empty the field through the keyboard.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->displayText(), QString());
        QTest::keyClicks(edit, typed);
        const QString hashes(pin.size(), QLatin1Char('#'));
        QCOMPARE(edit->text(), pin);
        QCOMPARE(edit->displayText(), hashes);
        // Leaving for page 11 stores the PIN; showing page 1 again must give the same text and the
        // same number of '#'.
        Select(11);
        const size_t at = size_t(config::ByteOffset(FieldId::Pin, 0));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&image_.settings[at]), 4), bytes);
        Select(1);
        QCOMPARE(edit->text(), pin);
        QCOMPARE(edit->displayText(), hashes);
    }

    // A wheel turned over a list, an up-down or a bar changes it only when it
    // has the keyboard focus.
    void wheelNeedsFocus() {
        Select(16);
        area_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(area_));
        auto* list = W<QComboBox>("ComboBoxAverageTime");
        auto* upDown = W<QSpinBox>("EditRecoveryTime");
        auto* bar = W<QSlider>("TrackBarHiBarrier");
        auto* elsewhere = W<QCheckBox>("CheckBoxSensEn");
        // Starting values lie away from the ends, so one notch can change each control.
        list->setCurrentIndex(5);
        upDown->setValue(10);
        auto turn = [](QWidget* w) {
            const QPointF at(w->width() / 2.0, w->height() / 2.0);
            // One notch of the wheel (-120) at the control's centre.
            QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &wheel);
        };
        auto values = [&] { return QList<int>{list->currentIndex(), upDown->value(), bar->value()}; };
        // A check box takes the focus first, so none of the three controls has it.
        elsewhere->setFocus();
        QTRY_VERIFY(elsewhere->hasFocus());
        const QList<int> before = values();
        for (QWidget* w : std::initializer_list<QWidget*>{list, upDown, bar}) {
            // With StrongFocus a wheel turn does not give these controls the focus, so an
            // unfocused turn must change nothing.
            QCOMPARE(w->focusPolicy(), Qt::StrongFocus);
            turn(w);
        }
        QCOMPARE(values(), before);
        for (QWidget* w : std::initializer_list<QWidget*>{list, upDown, bar}) {
            w->setFocus();
            QTRY_VERIFY(w->hasFocus());
            turn(w);
        }
        const QList<int> after = values();
        for (int i = 0; i < 3; ++i)
            QVERIFY2(after[i] != before[i], qPrintable(QStringLiteral("control %1 did not react").arg(i)));
    }

    // Three columns, the first holding the numbers; a row is dragged by its
    // number cell, renumbered and stored in its new place.
    void keyRowDraggedByItsNumber() {
        for (int r = 0; r < 8; ++r) {
            Toucheeprom::SetKeyCode(image_.keys, r, std::string(16, char('1' + r)));
            Toucheeprom::SetUserName(image_.keys, r, "U" + std::to_string(r + 1));
        }
        Select(12);
        QTableWidget* grid = Grid();
        // The vertical header is hidden and the number column starts at x 0, so rows are dragged
        // by their number cells.
        QVERIFY(!grid->verticalHeader()->isVisibleTo(grid));
        QCOMPARE(grid->columnViewportPosition(0), 0);
        auto numberCell = [&](int row) { return grid->visualRect(grid->model()->index(row, 0)).center(); };
        // Row 5 by its number onto row 2.
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, numberCell(4));
        QTest::mouseMove(grid->viewport(), numberCell(2));
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, numberCell(1));
        const char* order = "15234678";
        for (int r = 1; r <= 8; ++r) {
            QCOMPARE(grid->item(r - 1, 0)->text(), QString::number(r));
            QCOMPARE(pages_->KeyCodeCell(r), QString(16, QLatin1Char(order[r - 1])));
        }
        // A press on a key code cell drags nothing.
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(0, 1)).center());
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, numberCell(3));
        QCOMPARE(pages_->KeyCodeCell(1), QString(16, QLatin1Char('1')));
        // Released on its own row: nothing moves.
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, numberCell(6));
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, numberCell(6));
        QCOMPARE(pages_->KeyCodeCell(7), QString(16, QLatin1Char('7')));
        Select(-1);
        for (int r = 0; r < 8; ++r) {
            QCOMPARE(Toucheeprom::GetKeyCode(image_.keys, r), std::string(16, order[r]));
            QCOMPARE(Toucheeprom::GetUserName(image_.keys, r), std::string("U") + order[r]);
        }
    }

    // Texts that go to the controller accept only what code page 1251 holds.
    void textsTheControllerCanStore_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // Input names and state names on page 14, relay names on page 23, the user-name editor of
        // the key table and the SMS password.
        for (const char* name : {"ComboBoxSensName", "ComboBoxSensActSt", "ComboBoxReleName",
                                 "UserNameEditor", "MaskEditPassword"}) {
            const bool masked =
                QByteArray(name) == "UserNameEditor" || QByteArray(name) == "MaskEditPassword";
            // 'Ж' and '€' exist in code page 1251, '中' and 'ő' do not.
            QTest::newRow(qPrintable(QStringLiteral("%1 Ж").arg(name))) << name << "Ж" << true;
            QTest::newRow(qPrintable(QStringLiteral("%1 中").arg(name))) << name << "中" << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 ő").arg(name))) << name << "ő" << false;
            // The masks of these two take letters and digits only.
            if (!masked)
                QTest::newRow(qPrintable(QStringLiteral("%1 €").arg(name))) << name << "€" << true;
        }
    }
    void textsTheControllerCanStore() {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QLineEdit* edit = nullptr;
        std::unique_ptr<QWidget> editor;
        // The user-name editor is made from the delegate and owned by the unique_ptr; the other
        // controls live on their pages.
        if (control == "UserNameEditor") {
            Select(12);
            auto* delegate = qobject_cast<QStyledItemDelegate*>(Grid()->itemDelegate());
            editor.reset(delegate->createEditor(Grid()->viewport(), {}, Grid()->model()->index(0, 2)));
            edit = qobject_cast<QLineEdit*>(editor.get());
        } else if (control == "MaskEditPassword") {
            Select(1);
            edit = W<QLineEdit>("MaskEditPassword");
        } else {
            Select(control == "ComboBoxReleName" ? 23 : 14);
            edit = W<QComboBox>(control.toLatin1())->lineEdit();
        }
        QVERIFY(edit);
        edit->clear();
        edit->setCursorPosition(0);
        // Typed key by key, as a keyboard layout would deliver the letters.
        for (QChar c : QStringLiteral("A") + typed + QStringLiteral("B")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
        QCOMPARE(edit->text().trimmed(),
                 accepted ? QStringLiteral("A") + typed + QStringLiteral("B") : QStringLiteral("AB"));
        // Whatever was accepted must fit code page 1251.
        QVERIFY(pagefields::Cp1251Validator::Holds(edit->text()));
    }

    // Renders every panel, with factory values and with unusual ones, for a
    // look at its layout.
    void screenshots() {
        // GKT_BINARY_DIR comes from the build; the directory is created if missing.
        const QString dir = QStringLiteral(GKT_BINARY_DIR "/screenshots/pages");
        QDir().mkpath(dir);
        for (bool unusual : {false, true}) {
            if (unusual) {
                image_ = UnusualImage();
                // In the unusual pass one click on the unit button switches the bound labels to
                // volts.
                QTest::mouseClick(W<QPushButton>("ButtonVoltPerc"), Qt::LeftButton);
            }
            for (int index : {1, 4, 10, 11, 12, 16, 23, 27}) {
                Select(index);
                // Values that arrive only as service messages are delivered, so the current-value
                // bar and the computer clock show something.
                if (unusual && index == 16)
                    pages_->Deliver(config::InputValueShown{16, 140});
                if (unusual && index == 10)
                    pages_->Deliver(ComputerClock(2024, 5, 17, 9, 41, 7));
                // Panels share the area, so this page's panel is raised above the others, and
                // processEvents lets pending layout and painting run before the grab.
                pages_->PanelFor(index)->raise();
                QCoreApplication::processEvents();
                const QImage shot = area_->grab().toImage();
                QVERIFY(shot.save(
                    QStringLiteral("%1/page%2%3.png").arg(dir).arg(index).arg(unusual ? "-values" : "")));
            }
        }
    }
};

// Creates the QApplication the widgets need and runs the argument-free private slots of PagesTest
// as test functions, with init and cleanup around each.
QTEST_MAIN(PagesTest)
#include "pages_test.moc"
