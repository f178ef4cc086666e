#pragma once
// Building blocks of the page panels: named controls with the pages' sizes,
// captions, groups and tight layouts.

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QString>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QStyle;

namespace pagewidgets {

constexpr int kMargin = 4;
constexpr int kSpacing = 2;
constexpr int kControlHeight = 20; // lists, edits and up-downs

template <class W> W* Named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

template <class L> L* Tight(L* layout, int margin = kMargin) {
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(kSpacing);
    return layout;
}

QLabel* Caption(const char* text);
QLabel* Title(const QString& text);
QGroupBox* Group(const char* caption);
QComboBox* List(const char* name, const std::vector<std::string>& items);
// An editable list of names (at most 8 characters, code page 1251 only).
QComboBox* NameList(const char* name, std::initializer_list<const char*> suggestions);
QCheckBox* Check(const char* name, const char* caption);
QLineEdit* Masked(const char* name, const QString& mask);
QSpinBox* UpDown(const char* name, int min, int max, int step);
void AddRow(QGridLayout* grid, int row, QWidget* label, QWidget* field);
// Four reaction lists of the relays and the first two outputs, in a group.
QGroupBox* ReactionGroup(const char* caption, QComboBox* (&lists)[4], const char* const (&names)[4]);

// The style that shows "#" for every character of a password edit.
QStyle* HashStyle();

} // namespace pagewidgets
