/*
 * Creates the Qt controls that the page panels are built from: each factory gives a widget its
 * object name through Named and, for lists, edits and up-downs, a fixed height of kControlHeight.
 * The widgets have no parent until the caller puts them into a layout, which then owns them.
 * ReactionGroup combines List, Caption and AddRow into a four-row grid and writes the lists it
 * creates back into the caller's array. HashStyle hands out one proxy style, made on its first
 * call.
 */
#include "configurator/pages/pagewidgets.h"

#include "configurator/core/block.h"
#include "configurator/core/layout.h"
#include "configurator/pages/pagefields.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QSpinBox>

namespace pagewidgets {

using namespace pagefields;

namespace {

// Shows "#" for every character of a password edit.
class HashPasswordStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* ret = nullptr) const override {
        // For the password-character hint the int is the character's code; every other hint goes
        // to the base proxy unchanged.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

} // namespace

QStyle* HashStyle() {
    // Owned by the application, so that it outlives every edit that uses it.
    static QStyle* style = [] {
        auto* s = new HashPasswordStyle;
        s->setParent(qApp);
        return s;
    }();
    // Each call returns the same pointer, so every password edit shares the one style.
    return style;
}

QLabel* Caption(const char* text) {
    return new QLabel(QString::fromUtf8(text));
}

QLabel* Title(const QString& text) {
    auto* l = new QLabel(text);
    // Only this label's own copy of the font is made bold, so other widgets keep theirs.
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QGroupBox* Group(const char* caption) {
    return new QGroupBox(QString::fromUtf8(caption));
}

QComboBox* List(const char* name, const std::vector<std::string>& items) {
    auto* c = Named(new QComboBox, name);
    FillList(c, items);
    // Long items must not widen the page; the drop-down shows them whole.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The closed box can shrink to four characters, while the popup view is widened to its widest
    // item plus 24 pixels.
    c->setMinimumContentsLength(4);
    c->view()->setMinimumWidth(c->view()->sizeHintForColumn(0) + 24);
    c->setFixedHeight(kControlHeight);
    return c;
}

QComboBox* NameList(const char* name, std::initializer_list<const char*> suggestions) {
    auto* c = Named(new QComboBox, name);
    c->setEditable(true);
    // NoInsert keeps typed text out of the suggestion items; the suggestions are read as Latin-1.
    c->setInsertPolicy(QComboBox::NoInsert);
    for (const char* s : suggestions)
        c->addItem(QString::fromLatin1(s));
    c->lineEdit()->setMaxLength(int(config::kTextFieldSize));
    AcceptCp1251Only(c);
    // With no current index the edit starts empty instead of showing the first suggestion.
    c->setCurrentIndex(-1);
    c->setFixedHeight(kControlHeight);
    return c;
}

QCheckBox* Check(const char* name, const char* caption) {
    return Named(new QCheckBox(QString::fromUtf8(caption)), name);
}

QLineEdit* Masked(const char* name, const QString& mask) {
    auto* e = Named(new QLineEdit, name);
    SetMask(e, mask);
    e->setFixedHeight(kControlHeight);
    return e;
}

QSpinBox* UpDown(const char* name, int min, int max, int step) {
    auto* s = Named(new QSpinBox, name);
    s->setRange(min, max);
    s->setSingleStep(step);
    // The width stays 50 pixels whatever the range.
    s->setFixedSize(50, kControlHeight);
    return s;
}

// Labels go in column 0 and fields in column 1, so the fields of a grid line up.
void AddRow(QGridLayout* grid, int row, QWidget* label, QWidget* field) {
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
}

// lists is filled here: each entry is overwritten with a new list whose name is names[i] and whose
// caption is labels[i]. Every list gets the same Reaction items.
QGroupBox* ReactionGroup(const char* caption, QComboBox* (&lists)[4], const char* const (&names)[4]) {
    static const char* const labels[4] = {"Реле 1", "Реле 2", "Выход 1", "Выход 2"};
    auto* g = Group(caption);
    auto* grid = Tight(new QGridLayout(g));
    grid->setVerticalSpacing(2);
    for (int i = 0; i < 4; ++i) {
        lists[i] = List(names[i], config::items::Reaction());
        AddRow(grid, i, Caption(labels[i]), lists[i]);
    }
    // Column 1 takes the spare width, so the lists grow and the captions keep their natural size.
    grid->setColumnStretch(1, 1);
    return g;
}

} // namespace pagewidgets
