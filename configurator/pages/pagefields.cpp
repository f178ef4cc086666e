/*
 * Moves values between Qt controls and the configuration image. Each Binding pairs a control with
 * a field. ShowBound reads the field from its block of the image, at the record RecordOf picks,
 * into the control. StoreBound does the reverse through the same switch on the field's display
 * kind. ShowAll and StoreAll run one binding list for one page record, and the helpers convert
 * list codes, masked text, up-down text and number scaling on the way.
 */
#include "configurator/pages/pagefields.h"

#include "configurator/core/services.h"

#include "common/cp1251.h"
#include "configurator/core/eeprom.h"

#include <QAbstractSlider>

#include <algorithm>
#include <cassert>

namespace pagefields {

using config::FieldId;
using config::Show;

void FillList(QComboBox* list, const std::vector<std::string>& items) {
    list->clear();
    for (const std::string& item : items)
        list->addItem(ToQ(item));
}

void ShowListCode(QComboBox* list, unsigned code) {
    // A code past the last item gives index -1, so the list shows no selection: code 5 in a list
    // of three items selects nothing.
    list->setCurrentIndex(code < unsigned(list->count()) ? int(code) : -1);
}

unsigned ListCode(const QComboBox* list) {
    return unsigned(list->currentIndex());
}

namespace {
const char* const kBlankProperty = "maskBlank";
}

void SetMask(QLineEdit* edit, const QString& mask) {
    edit->setInputMask(mask);
    // The blank is the character after the last ';'. With no ';', or a ';' at the very end, it
    // falls back to a space: "99:99;_" gives '_', "99:99" gives ' '.
    const qsizetype semicolon = mask.lastIndexOf(QLatin1Char(';'));
    const QChar blank =
        semicolon >= 0 && semicolon + 1 < mask.size() ? mask.at(semicolon + 1) : QLatin1Char(' ');
    // Kept as a dynamic property on the edit so MaskedText can read it back later.
    edit->setProperty(kBlankProperty, QString(blank));
}

std::string MaskedText(const QLineEdit* edit) {
    // A password edit displays echo characters, so its real characters come from text() instead.
    if (edit->echoMode() != QLineEdit::Normal)
        return ToUtf8(edit->text());
    if (edit->inputMask().isEmpty())
        return ToUtf8(edit->displayText());
    const QString blankText = edit->property(kBlankProperty).toString();
    const QChar blank = blankText.isEmpty() ? QLatin1Char(' ') : blankText.at(0);
    QString text = edit->displayText();
    // Every empty mask position becomes a space, keeping the text fixed-width: "12:__" with blank
    // '_' gives "12:  ".
    text.replace(blank, QLatin1Char(' '));
    return ToUtf8(text);
}

int UpDownPosition(const QSpinBox* edit) {
    const QString text = edit->cleanText();
    long value = 0;
    int i = 0;
    // Parsed like the C conversion: leading spaces are skipped, then an optional sign, then digits
    // up to the first non-digit.
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    // Accumulation stops once the value reaches 100000, so a long string of digits cannot overflow
    // the long before the clamp.
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9') && value < 100000;
         ++i)
        value = 10 * value + (text[i].unicode() - '0');
    if (negative)
        value = -value;
    // Out-of-range and empty texts end up inside the up-down's range: "  -7x" with range 0 to 99
    // reads -7 and gives 0.
    return int(std::clamp<long>(value, edit->minimum(), edit->maximum()));
}

unsigned TwoCharNumber(const std::string& text, size_t pos) {
    return config::ClockTextField(text, pos);
}

int ShownNumber(FieldId id, unsigned code) {
    switch (config::FieldDefOf(id).show) {
    case Show::Doubled:
        // Doubled fields store units of two: code 15 shows as 30.
        return int(code) * 2;
    case Show::OnlineTime:
        return config::OnlineTimeIndex(code);
    default:
        return int(code);
    }
}

unsigned StoredNumber(FieldId id, int shown) {
    switch (config::FieldDefOf(id).show) {
    case Show::Doubled:
        return unsigned(shown / 2); // rounded toward zero: an odd second is lost
    case Show::OnlineTime:
        return config::OnlineTimeCode(shown);
    default:
        return unsigned(shown);
    }
}

namespace {

int RecordOf(const Binding& b, int pageRecord) {
    // Fields outside any record group have a single record, 0, whatever the page's record is.
    if (config::FieldDefOf(b.field).group == config::Group::None)
        return 0;
    // A fixed record (0 or more) overrides the page record.
    return b.fixedRecord >= 0 ? b.fixedRecord : pageRecord;
}

// The text of an edit or of an editable list.
QString TextOf(const QWidget* control) {
    // Anything that is not a combo box is taken to be a QLineEdit.
    if (auto* list = qobject_cast<const QComboBox*>(control))
        return list->currentText();
    return ToQ(MaskedText(static_cast<const QLineEdit*>(control)));
}
void SetTextOf(QWidget* control, const QString& text) {
    if (auto* list = qobject_cast<QComboBox*>(control))
        list->setEditText(text);
    else
        static_cast<QLineEdit*>(control)->setText(text);
}

} // namespace

void ShowBound(const Binding& b, const config::ConfigImage& image, int pageRecord) {
    const config::FieldDef& d = config::FieldDefOf(b.field);
    const int record = RecordOf(b, pageRecord);
    // Bit fields are read from the block start with field and record. Byte fields (digits, text)
    // are read from the field's own bytes for that record.
    const uint8_t* block = config::BlockBytes(image, d.block);
    const uint8_t* bytes = block + config::ByteOffset(b.field, record);
    switch (d.show) {
    case Show::Flag:
        static_cast<QCheckBox*>(b.control)->setChecked(config::GetBits(block, b.field, record) != 0);
        return;
    case Show::List:
        ShowListCode(static_cast<QComboBox*>(b.control), config::GetBits(block, b.field, record));
        return;
    case Show::OnlineTime:
    case Show::Number:
    case Show::Doubled: {
        const int shown = ShownNumber(b.field, config::GetBits(block, b.field, record));
        // A number field may sit in a list (as an index), a slider or a spin box. Anything that is
        // neither a list nor a slider is treated as a spin box.
        if (auto* list = qobject_cast<QComboBox*>(b.control))
            list->setCurrentIndex(shown);
        else if (auto* slider = qobject_cast<QAbstractSlider*>(b.control))
            slider->setValue(shown);
        else
            static_cast<QSpinBox*>(b.control)->setValue(shown);
        return;
    }
    case Show::DigitsU:
    case Show::DigitsS:
        SetTextOf(b.control,
                  ToQ(config::DecodeDigits(bytes, config::ByteWidth(b.field), d.show == Show::DigitsS)));
        return;
    case Show::Password:
        // The password comes from the settings through Eeprom, not from the bytes at the field's
        // offset.
        SetTextOf(b.control, ToQ(Eeprom::GetSmsPassword(image.settings)));
        return;
    case Show::Text:
        SetTextOf(b.control, ToQ(config::ReadText(bytes)));
        return;
    case Show::PulseTime:
    case Show::KeyCode:
        break; // pages handle these with controls of their own
    }
    // Reached for PulseTime and KeyCode. Without asserts the call leaves the control unchanged.
    assert(!"field kind without a binding");
}

void StoreBound(const Binding& b, config::ConfigImage& image, int pageRecord) {
    const config::FieldDef& d = config::FieldDefOf(b.field);
    const int record = RecordOf(b, pageRecord);
    uint8_t* block = config::BlockBytes(image, d.block);
    uint8_t* bytes = block + config::ByteOffset(b.field, record);
    switch (d.show) {
    case Show::Flag:
        config::SetBits(block, b.field, static_cast<const QCheckBox*>(b.control)->isChecked() ? 1u : 0u,
                        record);
        return;
    case Show::List:
        config::SetBits(block, b.field, ListCode(static_cast<const QComboBox*>(b.control)), record);
        return;
    case Show::OnlineTime:
    case Show::Number:
    case Show::Doubled: {
        int shown = 0;
        if (auto* list = qobject_cast<const QComboBox*>(b.control))
            shown = list->currentIndex();
        else if (auto* slider = qobject_cast<const QAbstractSlider*>(b.control))
            shown = slider->value();
        else
            shown = UpDownPosition(static_cast<const QSpinBox*>(b.control));
        config::SetBits(block, b.field, StoredNumber(b.field, shown), record);
        return;
    }
    case Show::DigitsU:
    case Show::DigitsS:
        config::EncodeDigits(bytes, config::ByteWidth(b.field), ToUtf8(TextOf(b.control)),
                             d.show == Show::DigitsS);
        return;
    case Show::Password:
        Eeprom::SetSmsPassword(image.settings, ToUtf8(TextOf(b.control)));
        return;
    case Show::Text:
        config::WriteText(bytes, ToUtf8(TextOf(b.control)));
        return;
    case Show::PulseTime:
    case Show::KeyCode:
        break;
    }
    // As in ShowBound, PulseTime and KeyCode write nothing here.
    assert(!"field kind without a binding");
}

void ShowAll(const Bindings& bindings, const config::ConfigImage& image, int record) {
    for (const Binding& b : bindings)
        ShowBound(b, image, record);
}

void StoreAll(const Bindings& bindings, config::ConfigImage& image, int record) {
    for (const Binding& b : bindings)
        StoreBound(b, image, record);
}

bool Cp1251Validator::Holds(const QString& text) {
    // Every character must survive the round trip through the code page;
    // one it cannot hold comes back as '?'.
    const std::string utf8 = ToUtf8(text);
    return cp1251::ToUtf8(cp1251::FromUtf8(utf8)) == utf8;
}

QValidator::State Cp1251Validator::validate(QString& input, int&) const {
    // Intermediate is never returned, so an edit that would add a character the code page lacks is
    // refused, and the text stays as it was.
    return Holds(input) ? Acceptable : Invalid;
}

void AcceptCp1251Only(QLineEdit* edit) {
    // The validator is parented to the edit, so Qt deletes it together with the edit.
    edit->setValidator(new Cp1251Validator(edit));
}

void AcceptCp1251Only(QComboBox* list) {
    list->setValidator(new Cp1251Validator(list));
}

} // namespace pagefields
