#pragma once
// Moving single controls to and from the configuration image: lists, check
// boxes, masked edits and edits with up-down buttons. Shared by the page
// panels and the page exchange.

#include "configurator/core/block.h"
#include "configurator/core/layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QString>

#include <string>
#include <vector>

namespace pagefields {

inline QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}
inline std::string S(const QString& text) {
    return text.toStdString();
}

void FillList(QComboBox* list, const std::vector<std::string>& items);

// A list shows the code as its item index; a code without an item leaves it
// without a selection. A list without a selection gives -1, which the field
// masks to its width.
void ShowListCode(QComboBox* list, unsigned code);
unsigned ListCode(const QComboBox* list);

template <config::BlockKind K>
void ShowList(QComboBox* list, const config::Block<K>& b, config::F id, int record = 0) {
    ShowListCode(list, config::Get(b, id, record));
}
template <config::BlockKind K>
void StoreList(const QComboBox* list, config::Block<K>& b, config::F id, int record = 0) {
    config::Set(b, id, ListCode(list), record);
}
template <config::BlockKind K>
void ShowFlag(QCheckBox* box, const config::Block<K>& b, config::F id, int record = 0) {
    box->setChecked(config::Get(b, id, record) != 0);
}
template <config::BlockKind K>
void StoreFlag(const QCheckBox* box, config::Block<K>& b, config::F id, int record = 0) {
    config::Set(b, id, box->isChecked() ? 1u : 0u, record);
}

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

} // namespace pagefields
