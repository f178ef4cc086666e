// Page controls with behaviour of their own: the clock buttons, the PIN
// button, the alarm zone display, the pulse switch, the key table.

#include "configurator/pages/pagefields.h"
#include "configurator/pages/pages.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>

using namespace pagefields;

namespace {

// The two texts the volt/percent button alternates between. The button names the unit the labels
// are not in: while it reads "%", UpdateBarrierLabels shows volts, and while it reads "В", it
// shows percent.
const QString kVolt = QStringLiteral("В");
const QString kPercent = QStringLiteral("%");
// The key table has this many rows. KeyCodeCell and UserNameCell take rows numbered 1 to kKeyRows,
// while the grid items are indexed 0 to kKeyRows - 1.
constexpr int kKeyRows = 8;

// Wraps any int into 0..99 first, so negative numbers and four-digit years still give exactly two
// digits: 2024 gives "24", -1 gives "99" and 5 gives "05".
QString TwoDigits(int n) {
    n = ((n % 100) + 100) % 100;
    return QString::number(n / 10) + QString::number(n % 10);
}

// The date separator the clock fields show: the one in the field's mask.
QChar ClockSeparator(const QLineEdit* edit) {
    // The mask must be at least three characters long, or four when the separator is escaped. For
    // a mask starting "00\.00", the result is '.'.
    const QString mask = edit->inputMask();
    // "00" + separator (escaped or not) + "00" ...
    return mask.at(2) == QLatin1Char('\\') ? mask.at(3) : mask.at(2);
}

} // namespace

void TPages::ShowWarning(const QString& caption, const QString& text) {
    QMessageBox::warning(pageArea_->window(), caption, text, QMessageBox::Ok);
}

// Reads the controller clock field as "dd?mm?yy hh:mm" and hands it to the requests before
// checking it. Each two-character field is then checked only against an upper bound, and the first
// field out of range shows a warning and returns false with setClockRequested left as it was.
bool TPages::Button2MouseDown() {
    const std::string text = MaskedText(maskEditContrCurTime_);
    requests_.SetClockText(text);
    struct Check {
        size_t pos;
        unsigned max;
        const char* message;
    };
    // Offsets of the day, month, year, hour and minute in the masked text; each field is two
    // characters plus one separator.
    static const Check checks[] = {
        {0, 31, "Не верно установлено число"},   {3, 12, "Не верно установлен месяц"},
        {6, 99, "Не верно установлен год"},      {9, 23, "Не верно установлены часы"},
        {12, 59, "Не верно установлены минуты"},
    };
    for (const Check& c : checks)
        if (TwoCharNumber(text, c.pos) > c.max) {
            ShowWarning(QStringLiteral("Установка времени и даты"), QString::fromUtf8(c.message));
            return false;
        }
    requests_.setClockRequested = true;
    return true;
}

// The computer clock is sent as shown, with no range check, because it comes from the system time
// and not from typing.
void TPages::Button3Click() {
    requests_.SetClockText(MaskedText(maskEditPCCurTime_));
    requests_.setClockRequested = true;
}

// Stores the selected page first, so the image holds the PIN now on screen before the send is
// requested.
void TPages::Button1Click() {
    StorePage(selectedIndex_());
    requests_.sendPinRequested = true;
}

// The bars and progress bar run 0..255. Percent is position * 100 / 255, and volts use a full
// scale of 15 on pages 14 and 15 and 5 on the others. For example, 128 gives "50.2 %" in percent,
// or 128 * 15 / 255 ≈ "7.53 В" on page 14.
void TPages::UpdateBarrierLabels() {
    double factor = 100;
    QString suffix = QStringLiteral(" %");
    if (buttonVoltPerc_->text() == kPercent) {
        const int index = selectedIndex_();
        factor = (index == 14 || index == 15) ? 15 : 5;
        suffix = QStringLiteral(" В");
    }
    const QLocale locale = QLocale::system();
    auto text = [&](int position) {
        QString number = locale.toString(position * factor / 255.0, 'g', 3);
        number.remove(locale.groupSeparator());
        return number + suffix;
    };
    labelHiBarrier_->setText(text(trackBarHiBarrier_->value()));
    labelLoBarrier_->setText(text(trackBarLoBarrier_->value()));
    labelCurrentVal_->setText(text(progressBarCurrentVal_->value()));
}

void TPages::ButtonVoltPercClick() {
    buttonVoltPerc_->setText(buttonVoltPerc_->text() == kVolt ? kPercent : kVolt);
    UpdateBarrierLabels();
}

// Turns the current value red when it is in the alarm state for the active level selected in the
// combo, and the button face colour otherwise. The result is kept in currentValueColour_, so the
// hysteresis modes (4 and 5) and unknown levels keep the last colour while the value lies between
// the barriers.
void TPages::UpdateCurrentValueColour() {
    const int p = progressBarCurrentVal_->value();
    const int lo = trackBarLoBarrier_->value();
    const int hi = trackBarHiBarrier_->value();
    const QColor red(Qt::red);
    const QColor face = pageArea_->palette().color(QPalette::Button);
    QColor colour = currentValueColour_;
    switch (comboBoxSensActLevel_->currentIndex()) {
    case 0: // low or high
        colour = (p <= lo || p >= hi) ? red : face;
        break;
    case 1: // low
        colour = p <= lo ? red : face;
        break;
    case 2: // free, between the barriers
        colour = (lo <= p && p <= hi) ? red : face;
        break;
    case 3: // high
        colour = p >= hi ? red : face;
        break;
    case 4: // low with hysteresis: between the barriers the last state holds
        if (p <= lo)
            colour = red;
        else if (p >= hi)
            colour = face;
        break;
    case 5: // high with hysteresis
        if (p >= hi)
            colour = red;
        else if (p <= lo)
            colour = face;
        break;
    default:
        break;
    }
    currentValueColour_ = colour;
    QPalette palette = labelCurrentVal_->palette();
    palette.setColor(QPalette::Window, colour);
    labelCurrentVal_->setPalette(palette);
}

// Keeps the lower barrier at or below the upper one by pulling the lower bar down to meet it.
void TPages::TrackBarHiBarrierChange() {
    if (trackBarHiBarrier_->value() < trackBarLoBarrier_->value())
        trackBarLoBarrier_->setValue(trackBarHiBarrier_->value());
    UpdateBarrierLabels();
    UpdateCurrentValueColour();
}

// The mirror case: a lower bar moved past the upper one pushes the upper bar up.
void TPages::TrackBarLoBarrierChange() {
    if (trackBarLoBarrier_->value() > trackBarHiBarrier_->value())
        trackBarHiBarrier_->setValue(trackBarLoBarrier_->value());
    UpdateBarrierLabels();
    UpdateCurrentValueColour();
}

// Clamped to 0..255, the scale that UpdateBarrierLabels divides by.
void TPages::SetCurrentValue(int value) {
    progressBarCurrentVal_->setValue(std::clamp(value, 0, 255));
    UpdateBarrierLabels();
    UpdateCurrentValueColour();
}

void TPages::RadioButtonReleLevelClick() {
    editRelePulseTime_->setEnabled(radioButtonRelePulse_->isChecked());
}

// Clicking this label acts like clicking the third arm-mode button: it moves focus there and
// checks it if it is not already checked.
void TPages::Label22Click() {
    QRadioButton* button = armModeButtons_[2];
    button->setFocus(Qt::MouseFocusReason);
    if (!button->isChecked())
        button->setChecked(true);
}

// Builds "dd?mm?yy hh:mm:00" with the separator taken from the field's own mask. The controller
// gives no seconds, so they are always shown as 00.
void TPages::ShowControllerClock(int day, int month, int year, int hour, int minute) {
    const QChar sep = ClockSeparator(maskEditContrCurTime_);
    maskEditContrCurTime_->setText(TwoDigits(day) + sep + TwoDigits(month) + sep + TwoDigits(year) +
                                   QLatin1Char(' ') + TwoDigits(hour) + QLatin1Char(':') + TwoDigits(minute) +
                                   QStringLiteral(":00"));
}

void TPages::ShowComputerClock(const QDateTime& now) {
    const QChar sep = ClockSeparator(maskEditPCCurTime_);
    const QDate d = now.date();
    const QTime t = now.time();
    maskEditPCCurTime_->setText(TwoDigits(d.day()) + sep + TwoDigits(d.month()) + sep + TwoDigits(d.year()) +
                                QLatin1Char(' ') + TwoDigits(t.hour()) + QLatin1Char(':') +
                                TwoDigits(t.minute()) + QLatin1Char(':') + TwoDigits(t.second()));
}

// Assumes the grid already has items in columns 0..2 of all kKeyRows rows. Column 0 is 20 px wide
// and the other two share the rest less 12 each, so a 400 px grid gives (400 - 20) / 2 - 12 = 178.
void TPages::PrepareKeyTable() {
    stringGrid1_->setHorizontalHeaderLabels(
        {QStringLiteral("№"), QStringLiteral("Код ключа TOUCH"), QStringLiteral("Имя пользователя")});
    for (int r = 0; r < kKeyRows; ++r)
        stringGrid1_->item(r, 0)->setText(QString::number(r + 1));
    const int first = 20;
    const int other = (stringGrid1_->width() - first) / 2 - 12;
    stringGrid1_->setColumnWidth(0, first);
    stringGrid1_->setColumnWidth(1, other);
    stringGrid1_->setColumnWidth(2, other);
}

void TPages::StringGrid1RowMoved() {
    // The rows keep their visual order: take the cells in that order, put the
    // header back to its natural order and write them back, so that row r of
    // the table is always the r-th row on screen.
    if (restoringRows_)
        return;
    // moveSection below emits header signals that call back into this method; restoringRows_ makes
    // that nested call return at once.
    QHeaderView* header = stringGrid1_->verticalHeader();
    QStringList codes, names;
    // v is the screen position and r the item row shown there, so codes[v] and names[v] follow
    // what the user sees.
    for (int v = 0; v < kKeyRows; ++v) {
        const int r = header->logicalIndex(v);
        codes << stringGrid1_->item(r, 1)->text();
        names << stringGrid1_->item(r, 2)->text();
    }
    restoringRows_ = true;
    for (int r = 0; r < kKeyRows; ++r)
        if (header->visualIndex(r) != r)
            header->moveSection(header->visualIndex(r), r);
    restoringRows_ = false;
    for (int r = 0; r < kKeyRows; ++r) {
        stringGrid1_->item(r, 0)->setText(QString::number(r + 1));
        stringGrid1_->item(r, 1)->setText(codes[r]);
        stringGrid1_->item(r, 2)->setText(names[r]);
    }
}

// Returns an empty string for a row outside 1..kKeyRows instead of touching the grid.
QString TPages::KeyCodeCell(int row) const {
    return row >= 1 && row <= kKeyRows ? stringGrid1_->item(row - 1, 1)->text() : QString();
}

QString TPages::UserNameCell(int row) const {
    return row >= 1 && row <= kKeyRows ? stringGrid1_->item(row - 1, 2)->text() : QString();
}

// First checks every row for the same code and warns if one is found. Otherwise the key goes into
// the first row whose code cell holds exactly 16 spaces, and that row gets the name "KEY" plus its
// row number (a key placed in row 3 is named "KEY3"). When no row is free, the table is left
// unchanged.
TPages::KeyRegistration TPages::RegisterKey(const QString& keyText) {
    for (int row = 1; row <= kKeyRows; ++row)
        if (KeyCodeCell(row) == keyText) {
            ShowWarning(QStringLiteral("Регистрация ключей Touch Memory"),
                        QStringLiteral("Ключ с кодом: ") + keyText +
                            QStringLiteral(", уже внесен в таблицу"));
            return KeyRegistration::AlreadyInTable;
        }
    const QString empty(16, QLatin1Char(' '));
    for (int row = 1; row <= kKeyRows; ++row)
        if (KeyCodeCell(row) == empty) {
            stringGrid1_->item(row - 1, 1)->setText(keyText);
            stringGrid1_->item(row - 1, 2)->setText(QStringLiteral("KEY") + QString::number(row));
            return KeyRegistration::Added;
        }
    return KeyRegistration::TableFull;
}
