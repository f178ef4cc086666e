// The ARM input: its mode, the reactions on arming and disarming, and the
// Touch Memory key table.

#include "configurator/core/services.h"
#include "configurator/core/texts.h"
#include "configurator/core/toucheeprom.h"
#include "configurator/pages/pagekinds.h"
#include "configurator/pages/pagewidgets.h"
#include "gui/linklabel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace pages {

using config::FieldId;
using namespace pagefields;
using namespace pagewidgets;

namespace {

// The table has one row per key record of the Touch Memory table; the Store loop and the drag code
// all walk rows 0 to kKeyRows - 1.
constexpr int kKeyRows = Toucheeprom::kTableRows;
// Column 0 is the read-only row number that serves as the drag handle; the delegate gives the code
// mask only to kCodeColumn, so any other edited column gets the name mask.
constexpr int kNumberColumn = 0, kCodeColumn = 1, kNameColumn = 2;

// Edit masks of the key table: 16 letters or digits in capitals for the key
// code (blanks in the empty places), up to 8 letters or digits for the name.
// Every change reaches the cell at once, so that a page store, a file save or
// a key registration while a cell is being edited sees what the user typed.
class KeyCellDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Each edit opens a new QLineEdit: the code column gets a 16-place mask forced to capitals,
    // and the name column gets an 8-place mask plus a filter that accepts only cp1251 characters.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* edit = new QLineEdit(parent);
        const bool code = index.column() == kCodeColumn;
        edit->setObjectName(code ? "KeyCodeEditor" : "UserNameEditor");
        SetMask(edit, code ? QStringLiteral(">nnnnnnnnnnnnnnnn; ") : QStringLiteral("nnnnnnnn; "));
        if (!code)
            AcceptCp1251Only(edit); // the name goes to the controller as cp1251
        // createEditor is const but commitData is a signal of the delegate, so the cast is needed
        // to emit it on every keystroke; each commit then runs setModelData.
        auto* self = const_cast<KeyCellDelegate*>(this);
        connect(edit, &QLineEdit::textEdited, self, [self, edit] { emit self->commitData(edit); });
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* edit = static_cast<QLineEdit*>(editor);
        // The cell changing under an open editor: only a text that differs
        // from the editor's (a registered key) is put in, so typing keeps its place.
        const QString text = index.data().toString();
        // The comparison goes through CellText, the same reading setModelData writes. The model's
        // echo of a keystroke just committed therefore matches and leaves the editor and its
        // cursor alone.
        if (CellText(edit, index) == text)
            return;
        edit->setText(text);
        edit->setCursorPosition(0);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* edit = static_cast<QLineEdit*>(editor);
        const QString text = CellText(edit, index);
        // Writing only a changed text keeps an unchanged commit from raising itemChanged, which
        // the window's control watch counts as an edit for the recovery copy.
        if (model->data(index).toString() != text)
            model->setData(index, text);
    }

  private:
    static QString CellText(const QLineEdit* edit, const QModelIndex& index) {
        // The code column goes through MaskedText, while the name column is taken as typed.
        return index.column() == kCodeColumn ? ToQ(MaskedText(edit)) : edit->text();
    }
};

} // namespace

// The page is built top to bottom: the mode group, the arming delay, the two sets of reaction
// lists, the report hint list and the key grid. PrepareKeyTable comes last because the column
// widths are computed from the grid's fixed width.
ArmInputPage::ArmInputPage(PageContext& context) : PageKind(context, "Panel4") {
    auto* page = Tight(new QVBoxLayout(panel_));

    auto* mode = Group(" Режим входа ");
    auto* ml = Tight(new QVBoxLayout(mode));
    ml->setSpacing(1);
    static const char* const modeNames[4] = {"RadioButtonPulsAD", "RadioButtonLevelAD", "RadioButtonPulsARM",
                                             "RadioButtonTouchAD"};
    static const char* const modeCaptions[4] = {
        "Смена режима ОХРАНА/НАБЛЮДЕНИЕ импульсом", "Активный уровень - ОХРАНА, неактивный - НАБЛЮДЕНИЕ",
        "Переход в режим ОХРАНА импульсом или TOUCH,", "Смена режима ОХРАНА/НАБЛЮДЕНИЕ - TOUCH"};
    // The button index is the ArmMode value: Store writes it and Show selects by it.
    for (int i = 0; i < 4; ++i) {
        armModeButtons_[i] = Named(new QRadioButton(QString::fromUtf8(modeCaptions[i])), modeNames[i]);
        ml->addWidget(armModeButtons_[i]);
        // The third caption ends in a comma, and Label22 carries its second half as a clickable
        // line.
        if (i == 2) {
            auto* label22 =
                Named(new gui::ClickLabel(QStringLiteral("переход в режим НАБЛЮДЕНИЕ - TOUCH")), "Label22");
            QObject::connect(label22, &gui::ClickLabel::clicked, label22,
                             [page = QPointer<ArmInputPage>(this)] {
                                 if (page)
                                     page->Label22Click();
                             });
            // Under the button's caption, as its second line.
            const int indent = armModeButtons_[i]->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                               armModeButtons_[i]->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
            label22->setContentsMargins(indent, 0, 0, 0);
            ml->addWidget(label22);
        }
    }
    page->addWidget(mode);

    auto* delay = Tight(new QHBoxLayout, 0);
    delay->addWidget(Caption("Задержка взвода после поступления\nактивного уровня, С"));
    // The arming delay goes from 0 to 60 in steps of 1.
    delay->addWidget(Bind(UpDown("EditDelayARM", 0, 60, 1), FieldId::ArmDelay));
    delay->addStretch();
    page->addLayout(delay);

    static const char* const armNames[4] = {"ComboBoxArmToRele1", "ComboBoxArmToRele2", "ComboBoxArmToRele3",
                                            "ComboBoxArmToRele4"};
    static const char* const disarmNames[4] = {"ComboBoxDisarmToRele1", "ComboBoxDisarmToRele2",
                                               "ComboBoxDisarmToRele3", "ComboBoxDisarmToRele4"};
    // On both sides the four lists map to relay 1, relay 2, output 1 and output 2 in that order,
    // matching the 1 to 4 suffixes of the names above.
    static const FieldId armFields[4] = {FieldId::ArmReactionRelay1, FieldId::ArmReactionRelay2,
                                         FieldId::ArmReactionOutput1, FieldId::ArmReactionOutput2};
    static const FieldId disarmFields[4] = {FieldId::DisarmReactionRelay1, FieldId::DisarmReactionRelay2,
                                            FieldId::DisarmReactionOutput1, FieldId::DisarmReactionOutput2};
    auto* reactions = Tight(new QHBoxLayout, 0);
    reactions->addWidget(ReactionLists("При переходе в реж. ОХРАНА ", armNames, armFields));
    reactions->addWidget(ReactionLists(" Переход в НАБЛЮДЕНИЕ ", disarmNames, disarmFields));
    page->addLayout(reactions);

    auto* hint = Bind(List("ComboBoxADHint", config::items::ReportKeyName()), FieldId::ReportKeyName);
    hint->setFixedWidth(140);
    auto* hintRow = Tight(new QHBoxLayout, 0);
    hintRow->addWidget(Caption("В сообщении передавать"));
    hintRow->addWidget(hint);
    hintRow->addStretch();
    page->addLayout(hintRow);

    stringGrid1_ = Named(new QTableWidget(kKeyRows, 3), "StringGrid1");
    stringGrid1_->setItemDelegate(new KeyCellDelegate(stringGrid1_));
    stringGrid1_->setFixedWidth(345);
    stringGrid1_->setSelectionMode(QAbstractItemView::SingleSelection);
    stringGrid1_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed lets typing on a selected cell start editing it straight away.
    stringGrid1_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    stringGrid1_->setTabKeyNavigation(true);
    stringGrid1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stringGrid1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Three columns only: the rows are dragged by their "№" cells, which
    // move the (hidden) vertical header's sections, so a moved row is
    // renumbered in one place (StringGrid1RowMoved).
    QHeaderView* rows = stringGrid1_->verticalHeader();
    rows->setSectionsMovable(true);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(stringGrid1_->fontMetrics().height() + 3);
    rows->hide();
    stringGrid1_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    stringGrid1_->horizontalHeader()->setMinimumSectionSize(8);
    stringGrid1_->horizontalHeader()->setHighlightSections(false);
    // The height fits the header, every row and both frame edges, so with the scroll bars off all
    // rows stay visible.
    stringGrid1_->setFixedHeight(stringGrid1_->horizontalHeader()->sizeHint().height() +
                                 kKeyRows * rows->defaultSectionSize() + 2 * stringGrid1_->frameWidth());
    for (int r = 0; r < kKeyRows; ++r)
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem;
            if (c == kNumberColumn) {
                // Number cells are only enabled, so they can be neither selected nor edited; the
                // code and name cells keep the default editable flags.
                item->setFlags(Qt::ItemIsEnabled);
                item->setTextAlignment(Qt::AlignCenter);
                item->setBackground(stringGrid1_->palette().color(QPalette::Button));
                item->setToolTip(QStringLiteral("Перетащите номер, чтобы переместить строку"));
            }
            stringGrid1_->setItem(r, c, item);
        }
    // Any header move, including the one made by the event filter, goes through
    // StringGrid1RowMoved.
    connect(rows, &QHeaderView::sectionMoved, this, [this] { StringGrid1RowMoved(); });
    stringGrid1_->viewport()->installEventFilter(this);
    page->addWidget(stringGrid1_);
    page->addStretch();
    SetPageFont();
    PrepareKeyTable();
}

void ArmInputPage::Store(int record) {
    auto& b = context_.image.settings;
    // The first selected button gives the mode; none selected keeps it.
    for (unsigned mode = 0; mode < 4; ++mode)
        if (armModeButtons_[mode]->isChecked()) {
            // The button index 0 to 3 is stored as the ArmMode value.
            config::Set(b, FieldId::ArmMode, mode);
            break;
        }
    PageKind::Store(record);
    // Rows in the order shown; records 8 to 15 are not the table's.
    for (int r = 0; r < kKeyRows; ++r) {
        // Table row r is written to key record r, which holds because StringGrid1RowMoved keeps
        // logical rows in screen order.
        Toucheeprom::SetKeyCode(context_.image.keys, r, ToUtf8(stringGrid1_->item(r, kCodeColumn)->text()));
        Toucheeprom::SetUserName(context_.image.keys, r, ToUtf8(stringGrid1_->item(r, kNameColumn)->text()));
    }
}

QWidget* ArmInputPage::ControlOf(FieldId field, int record) const {
    if (field == FieldId::ArmMode) {
        for (QRadioButton* button : armModeButtons_)
            if (button->isChecked())
                return button;
        // With no button checked the first one stands for the field.
        return armModeButtons_[0];
    }
    // A key's cell becomes the table's current one.
    if ((field == FieldId::KeyCode || field == FieldId::UserName) && record >= 0 && record < kKeyRows) {
        // Here record is the 0-based row, unlike the 1-based row of KeyCodeCell and SetKeyRow.
        stringGrid1_->setCurrentCell(record, field == FieldId::KeyCode ? kCodeColumn : kNameColumn);
        return stringGrid1_;
    }
    return PageKind::ControlOf(field, record);
}

void ArmInputPage::Show(int record) {
    // The mask keeps the index inside the four buttons whatever the image holds: a stored 5
    // selects button 1, RadioButtonLevelAD.
    armModeButtons_[config::Get(context_.image.settings, FieldId::ArmMode) & 3u]->setChecked(true);
    PageKind::Show(record);
    // Renumbers column 0 and resets the widths before the key texts are put in.
    PrepareKeyTable();
    for (int r = 0; r < kKeyRows; ++r) {
        stringGrid1_->item(r, kCodeColumn)->setText(ToQ(Toucheeprom::GetKeyCode(context_.image.keys, r)));
        stringGrid1_->item(r, kNameColumn)->setText(ToQ(Toucheeprom::GetUserName(context_.image.keys, r)));
    }
}

void ArmInputPage::Label22Click() {
    QRadioButton* button = armModeButtons_[2];
    // Behaves like a click on button 2's own caption: focus first, then it is checked if it is not
    // already.
    button->setFocus(Qt::MouseFocusReason);
    if (!button->isChecked())
        button->setChecked(true);
}

void ArmInputPage::PrepareKeyTable() {
    stringGrid1_->setHorizontalHeaderLabels(
        {QStringLiteral("№"), QStringLiteral("Код ключа TOUCH"), QStringLiteral("Имя пользователя")});
    for (int r = 0; r < kKeyRows; ++r)
        stringGrid1_->item(r, kNumberColumn)->setText(QString::number(r + 1));
    const int first = 20;
    // With the fixed width of 345, each text column gets (345 - 20) / 2 - 12 = 150 pixels.
    const int other = (stringGrid1_->width() - first) / 2 - 12;
    stringGrid1_->setColumnWidth(kNumberColumn, first);
    stringGrid1_->setColumnWidth(kCodeColumn, other);
    stringGrid1_->setColumnWidth(kNameColumn, other);
}

bool ArmInputPage::eventFilter(QObject* watched, QEvent* event) {
    // A row is dragged by its "№" cell: pressed there, released on another row.
    // The event type is looked at first: the viewport's last events come
    // while the table is being destroyed, when it must not be called.
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) {
        if (watched == stringGrid1_->viewport()) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
                // A press outside the number column leaves dragRow_ at -1, so the matching release
                // does nothing.
                dragRow_ = stringGrid1_->columnAt(at.x()) == kNumberColumn ? stringGrid1_->rowAt(at.y()) : -1;
                if (dragRow_ >= 0)
                    stringGrid1_->viewport()->setCursor(Qt::ClosedHandCursor);
            } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
                       dragRow_ >= 0) {
                const int from = dragRow_;
                const int to = stringGrid1_->rowAt(at.y());
                dragRow_ = -1;
                stringGrid1_->viewport()->unsetCursor();
                // A release on the same row or below the last row (rowAt gives -1) only ends the
                // drag, and the event goes on to the table.
                if (to >= 0 && to != from) {
                    QHeaderView* rows = stringGrid1_->verticalHeader();
                    // Example: a drag from row 1 to row 4 moves visual section 1 to 4, giving
                    // screen order 0,2,3,4,1; StringGrid1RowMoved then shifts rows 2 to 4 up by
                    // one and puts the dragged row at 4. The release is consumed.
                    rows->moveSection(rows->visualIndex(from), rows->visualIndex(to));
                    return true;
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void ArmInputPage::StringGrid1RowMoved() {
    // The rows keep their visual order: take the cells in that order, put the
    // header back to its natural order and write them back, so that row r of
    // the table is always the r-th row on screen.
    if (restoringRows_)
        return;
    QHeaderView* header = stringGrid1_->verticalHeader();
    QStringList codes, names;
    for (int v = 0; v < kKeyRows; ++v) {
        const int r = header->logicalIndex(v);
        codes << stringGrid1_->item(r, kCodeColumn)->text();
        names << stringGrid1_->item(r, kNameColumn)->text();
    }
    // The moveSection calls below raise sectionMoved again, and the flag keeps them from
    // re-entering this method.
    restoringRows_ = true;
    // Moving each logical row to its own visual place in ascending order gives back the identity
    // order.
    for (int r = 0; r < kKeyRows; ++r)
        if (header->visualIndex(r) != r)
            header->moveSection(header->visualIndex(r), r);
    restoringRows_ = false;
    // These setText calls raise itemChanged, so the window's watch sees the move as an edit while
    // the page store waits for the page.
    for (int r = 0; r < kKeyRows; ++r) {
        stringGrid1_->item(r, kNumberColumn)->setText(QString::number(r + 1));
        stringGrid1_->item(r, kCodeColumn)->setText(codes[r]);
        stringGrid1_->item(r, kNameColumn)->setText(names[r]);
    }
}

QString ArmInputPage::KeyCodeCell(int row) const {
    // Rows are 1-based; any other row gives an empty string.
    return row >= 1 && row <= kKeyRows ? stringGrid1_->item(row - 1, kCodeColumn)->text() : QString();
}

QString ArmInputPage::UserNameCell(int row) const {
    return row >= 1 && row <= kKeyRows ? stringGrid1_->item(row - 1, kNameColumn)->text() : QString();
}

// Returns false for any message that is not a shown key row, leaving it to the caller.
bool ArmInputPage::Serve(const config::ServiceMessage& message) {
    const auto* key = std::get_if<config::KeyRowShown>(&message);
    // Once the key page has been left its rows were stored: the row is not
    // written into a table the image no longer follows.
    if (key == nullptr || config::ServiceOf(context_.selectedIndex()) != config::PageService::Keys)
        return false;
    SetKeyRow(key->row, QString::fromStdString(key->code), QString::fromStdString(key->name));
    return true;
}

void ArmInputPage::SetKeyRow(int row, const QString& code, const QString& name) {
    // Rows are 1-based, as in the messages and in KeyPlacement; a row out of range is ignored.
    if (row < 1 || row > kKeyRows)
        return;
    stringGrid1_->item(row - 1, kCodeColumn)->setText(code);
    stringGrid1_->item(row - 1, kNameColumn)->setText(name);
}

KeyRegistration ArmInputPage::RegisterKey(const QString& keyText) {
    std::array<std::string, config::kKeyTableRows> keys;
    // PlaceKey gets the code column as it stands on screen, including codes not yet stored into
    // the image.
    for (int row = 1; row <= kKeyRows; ++row)
        keys[size_t(row - 1)] = KeyCodeCell(row).toStdString();
    const std::string code = keyText.toStdString();
    const config::KeyPlacement place = config::PlaceKey(keys, code);
    switch (place.kind) {
    // The table is left unchanged and the user is told the key is already listed.
    case config::KeyPlacement::Kind::Duplicate:
        context_.warn(QString::fromUtf8(config::text::kKeysCaption),
                      QString::fromStdString(config::text::DuplicateKey(code)));
        return KeyRegistration::AlreadyInTable;
    case config::KeyPlacement::Kind::NewRow:
        // A new row gets the code as it was given and a name made from its row number.
        SetKeyRow(place.row, keyText, QString::fromStdString(config::text::NewKeyName(place.row)));
        return KeyRegistration::Added;
    case config::KeyPlacement::Kind::Full:
        break;
    }
    // A full table, and any placement kind not listed above, ends here.
    return KeyRegistration::TableFull;
}

} // namespace pages
