// Test points and the two clocks: the controller clock is set through the
// services thread, the computer clock is only shown.

#include "configurator/core/eeprom.h"
#include "configurator/pages/pagekinds.h"
#include "configurator/pages/pages.h"
#include "configurator/pages/pagewidgets.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace pages {

using config::FieldId;
using namespace pagefields;
using namespace pagewidgets;

namespace {

QString TwoDigits(int n) {
    n = ((n % 100) + 100) % 100;
    return QString::number(n / 10) + QString::number(n % 10);
}

// The date separator the clock fields show: the one in the field's mask.
QChar ClockSeparator(const QLineEdit* edit) {
    const QString mask = edit->inputMask();
    // "00" + separator (escaped or not) + "00" ...
    return mask.at(2) == QLatin1Char('\\') ? mask.at(3) : mask.at(2);
}

// The system's date separator, escaped where the input mask would read it as
// a mask character.
QString DateSeparatorForMask() {
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    // The first punctuation between the date's numbers; "." where the format
    // has none (a month written as a word).
    QChar sep = QLatin1Char('.');
    for (QChar c : format)
        if (!c.isLetterOrNumber() && !c.isSpace() && c != QLatin1Char('\'') && c != QLatin1Char(',')) {
            sep = c;
            break;
        }
    static const QString special = QStringLiteral("AaNnXx90DdHhBb#><![]{}\\;");
    return special.contains(sep) ? QStringLiteral("\\") + sep : QString(sep);
}

} // namespace

ClockTestsPage::ClockTestsPage(PageContext& context) : PageKind(context, "Panel2") {
    auto* page = Tight(new QVBoxLayout(panel_), 6);

    auto* points = Group(" Точки выдачи тестового SMS,  ЧЧ:ММ - Ч ");
    auto* grid = Tight(new QGridLayout(points), 6);
    static const char* const timeNames[4] = {"MaskEditTestTime1", "MaskEditTestTime2", "MaskEditTestTime3",
                                             "MaskEditTestTime4"};
    static const char* const listNames[4] = {"ComboBoxTestTime1", "ComboBoxTestTime2", "ComboBoxTestTime3",
                                             "ComboBoxTestTime4"};
    // Each point's caption above its time, so that the list beside the time
    // has room for its longest item ("2,4,6,...,30 числа.").
    grid->setVerticalSpacing(1);
    for (int i = 0; i < 4; ++i) {
        maskEditTestTime_[i] = Masked(timeNames[i], QStringLiteral("00:00;-"));
        maskEditTestTime_[i]->setFixedWidth(50);
        comboBoxTestTime_[i] = Bind(List(listNames[i], config::items::TestPeriod()), FieldId::TestPeriod, i);
        if (i > 0)
            grid->setRowMinimumHeight(3 * i - 1, 4);
        grid->addWidget(new QLabel(QStringLiteral("Точка %1").arg(i + 1)), 3 * i, 0);
        grid->addWidget(maskEditTestTime_[i], 3 * i + 1, 0);
        grid->addWidget(comboBoxTestTime_[i], 3 * i + 1, 1);
    }
    grid->setColumnStretch(1, 1);
    page->addWidget(points);

    const QString sep = DateSeparatorForMask();
    auto* clocks = Group(" Текущее время и дата ");
    auto* cl = Tight(new QGridLayout(clocks), 6);
    cl->setVerticalSpacing(6);
    // Seconds are not set in the controller: the field holds a fixed 00.
    maskEditContrCurTime_ = Masked("MaskEditContrCurTime", "00" + sep + "00" + sep + "00 00:00:\\0\\0;_");
    maskEditPCCurTime_ = Masked("MaskEditPCCurTime", "00" + sep + "00" + sep + "00 00:00:00;-");
    maskEditPCCurTime_->setReadOnly(true);
    for (QLineEdit* e : {maskEditContrCurTime_, maskEditPCCurTime_})
        e->setFixedWidth(112);
    maskEditContrCurTime_->installEventFilter(this);
    button2_ = Named(new QPushButton(QStringLiteral("Установить")), "Button2");
    auto* button3 = Named(new QPushButton(QStringLiteral("Синхро.")), "Button3");
    button2_->installEventFilter(this);
    connect(button3, &QPushButton::clicked, this, &ClockTestsPage::Button3Click);
    cl->addWidget(Caption("По часам контроллера"), 0, 0);
    cl->addWidget(maskEditContrCurTime_, 0, 1);
    cl->addWidget(button2_, 0, 2);
    cl->addWidget(Caption("По часам компьютера"), 1, 0);
    cl->addWidget(maskEditPCCurTime_, 1, 1);
    cl->addWidget(button3, 1, 2);
    cl->setColumnStretch(3, 1);
    page->addWidget(clocks);
    page->addStretch();
    SetPageFont();
}

void ClockTestsPage::Store(int record) {
    auto& b = context_.image.settings;
    for (int i = 0; i < 4; ++i) {
        // The period first: an empty time then empties the whole point.
        StoreBound(bindings_[size_t(i)], context_.image, record);
        Eeprom::SetTestTime(b, i, MaskedText(maskEditTestTime_[i]));
    }
}

QWidget* ClockTestsPage::ControlOf(FieldId field, int record) const {
    // A point's hour and minute are its one time edit.
    if ((field == FieldId::TestHour || field == FieldId::TestMinute) && record >= 0 && record < 4)
        return maskEditTestTime_[record];
    return PageKind::ControlOf(field, record);
}

void ClockTestsPage::Show(int record) {
    auto& b = context_.image.settings;
    for (int i = 0; i < 4; ++i) {
        std::string text;
        Eeprom::GetTestTime(b, i, text); // repairs a point with an impossible time
        ShowBound(bindings_[size_t(i)], context_.image, record);
        maskEditTestTime_[i]->setText(ToQ(text));
    }
}

bool ClockTestsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == maskEditContrCurTime_) {
        if (event->type() == QEvent::FocusIn)
            context_.requests.clockEditActive = true;
        else if (event->type() == QEvent::FocusOut)
            context_.requests.clockEditActive = false;
    } else if (watched == button2_ && event->type() == QEvent::MouseButtonPress) {
        // A refused time shows a modal box: the press must not leave the
        // button held down behind it.
        return !Button2MouseDown();
    }
    return QObject::eventFilter(watched, event);
}

bool ClockTestsPage::Button2MouseDown() {
    const std::string text = MaskedText(maskEditContrCurTime_);
    context_.requests.SetClockText(text);
    struct Check {
        size_t pos;
        unsigned max;
        const char* message;
    };
    static const Check checks[] = {
        {0, 31, "Не верно установлено число"},   {3, 12, "Не верно установлен месяц"},
        {6, 99, "Не верно установлен год"},      {9, 23, "Не верно установлены часы"},
        {12, 59, "Не верно установлены минуты"},
    };
    for (const Check& c : checks)
        if (TwoCharNumber(text, c.pos) > c.max) {
            context_.warn(QStringLiteral("Установка времени и даты"), QString::fromUtf8(c.message));
            return false;
        }
    context_.requests.setClockRequested = true;
    return true;
}

void ClockTestsPage::Button3Click() {
    context_.requests.SetClockText(MaskedText(maskEditPCCurTime_));
    context_.requests.setClockRequested = true;
}

bool ClockTestsPage::Serve(const config::ServiceMessage& message) {
    if (const auto* clock = std::get_if<config::ControllerClockShown>(&message)) {
        const gktlink::ClockFields& c = clock->clock;
        ShowControllerClock(c.day, c.month, c.year, c.hour, c.minute);
        return true;
    }
    if (const auto* computer = std::get_if<config::ComputerClockShown>(&message)) {
        const std::tm& now = computer->now;
        ShowComputerClock(QDateTime(QDate(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday),
                                    QTime(now.tm_hour, now.tm_min, now.tm_sec)));
        return true;
    }
    return false;
}

void ClockTestsPage::ShowControllerClock(int day, int month, int year, int hour, int minute) {
    const QChar sep = ClockSeparator(maskEditContrCurTime_);
    maskEditContrCurTime_->setText(TwoDigits(day) + sep + TwoDigits(month) + sep + TwoDigits(year) +
                                   QLatin1Char(' ') + TwoDigits(hour) + QLatin1Char(':') + TwoDigits(minute) +
                                   QStringLiteral(":00"));
}

void ClockTestsPage::ShowComputerClock(const QDateTime& now) {
    const QChar sep = ClockSeparator(maskEditPCCurTime_);
    const QDate d = now.date();
    const QTime t = now.time();
    maskEditPCCurTime_->setText(TwoDigits(d.day()) + sep + TwoDigits(d.month()) + sep + TwoDigits(d.year()) +
                                QLatin1Char(' ') + TwoDigits(t.hour()) + QLatin1Char(':') +
                                TwoDigits(t.minute()) + QLatin1Char(':') + TwoDigits(t.second()));
}

} // namespace pages
