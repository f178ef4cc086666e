#pragma once
// Moving single controls to and from the configuration image. A control is
// bound once to its field (control + field id); how it shows and stores the
// field follows from the field's display kind in the layout table, so showing
// and storing cannot drift apart. Shared by every page kind.

#include "configurator/core/block.h"
#include "configurator/core/layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QString>
#include <QValidator>

#include <string>
#include <vector>

namespace pagefields {

// Texts of the image are UTF-8; the controls hold QStrings.
inline QString ToQ(const std::string& utf8) {
    return QString::fromStdString(utf8);
}
inline std::string ToUtf8(const QString& text) {
    return text.toStdString();
}

void FillList(QComboBox* list, const std::vector<std::string>& items);

// A list shows the code as its item index; a code without an item leaves it
// without a selection. A list without a selection gives -1, which the field
// masks to its width.
void ShowListCode(QComboBox* list, unsigned code);
unsigned ListCode(const QComboBox* list);

// Sets an input mask "mask;blank" and remembers its blank character (the line
// edit does not report it back).
void SetMask(QLineEdit* edit, const QString& mask);

// The fixed-width text of a masked edit: every position of the mask, a blank
// in every empty position. A password edit gives its characters without the
// blanks (the display holds only the password characters).
std::string MaskedText(const QLineEdit* edit);

// The position of an edit with up-down: its text read as a decimal number
// (no digits give 0), limited to the up-down's range.
int UpDownPosition(const QSpinBox* edit);

// The decimal number at the start of two characters of a text, as the C
// conversion reads it: leading blanks skipped, digits up to a non-digit,
// 0 without a digit; taken as a byte.
unsigned TwoCharNumber(const std::string& text, size_t pos);

// Number fields as a control shows them and as the field stores them, by
// the field's display kind (the alarm delay is shown in seconds and kept in
// units of two seconds; the call length list has its own item order).
int ShownNumber(config::FieldId id, unsigned code);
unsigned StoredNumber(config::FieldId id, int shown);

// A control bound to one field. The record is the page's record, or a fixed
// one (the test points of one page); fields outside a record group have one.
struct Binding {
    QWidget* control;
    config::FieldId field;
    int fixedRecord = -1;
};
using Bindings = std::vector<Binding>;

// Check box (Flag), list (List, OnlineTime), up-down or track bar (Number,
// Doubled), masked edit (digit fields, the SMS password) and editable list or
// edit (text fields).
void ShowBound(const Binding& binding, const config::ConfigImage& image, int record);
void StoreBound(const Binding& binding, config::ConfigImage& image, int record);
void ShowAll(const Bindings& bindings, const config::ConfigImage& image, int record);
void StoreAll(const Bindings& bindings, config::ConfigImage& image, int record);

// Accepts only texts that code page 1251 holds, so what the user sees in an
// edit whose bytes go to the controller is what the controller gets.
class Cp1251Validator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
    static bool Holds(const QString& text);
};

// Puts the validator on an edit or an editable list.
void AcceptCp1251Only(QLineEdit* edit);
void AcceptCp1251Only(QComboBox* list);

} // namespace pagefields
