// External power, battery, indicators: every control a plain binding.

#include "configurator/pages/pagekinds.h"
#include "configurator/pages/pagewidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>

namespace pages {

using config::FieldId;
using namespace pagewidgets;
namespace items = config::items;

PowerPage::PowerPage(PageContext& context) : PageKind(context, "Panel3") {
    // The margin of 6 replaces the default kMargin of 4, here and in each group below.
    auto* page = Tight(new QVBoxLayout(panel_), 6);

    auto* power = Group(" Внешнее питание ");
    auto* pg = Tight(new QGridLayout(power), 6);
    // Bind ties the control to its document field and returns the same control, so it can go
    // straight into a layout.
    auto* fault =
        Bind(Check("CheckBoxExtPowerFault", "Формировать сообщение при падении"), FieldId::PowerFailMessage);
    auto* restore = Bind(Check("CheckBoxExtPowerRec", "Формировать сообщение при восстановлении"),
                         FieldId::PowerRestoreMessage);
    auto* average =
        Bind(List("ComboBoxPowerSignAverTime", items::PowerAverageTime()), FieldId::PowerAverageTime);
    auto* interval =
        Bind(List("ComboBoxRecoveryTime", items::PowerInterval()), FieldId::PowerMessageInterval);
    // The fixed 90-pixel width overrides the narrow minimum that List sets, so both lists are the
    // same size.
    for (QComboBox* c : {average, interval})
        c->setFixedWidth(90);
    // The check boxes span columns 0 and 1, so their long captions do not widen the caption column
    // of the rows below.
    pg->addWidget(fault, 0, 0, 1, 2);
    pg->addWidget(restore, 1, 0, 1, 2);
    AddRow(pg, 2, Caption("Время усреднения сигнала"), average);
    AddRow(pg, 3, Caption("Формировать сообщения не чаще"), interval);
    // Column 2 is empty and takes all the spare width, so columns 0 and 1 keep their natural width
    // on the left.
    pg->setColumnStretch(2, 1);
    page->addWidget(power);

    auto* battery = Group(" Аккумулятор ");
    auto* bg = Tight(new QGridLayout(battery), 6);
    bg->addWidget(Bind(Check("CheckBoxBatteryDischargeEventEn", "Формировать сообщение при разряде"),
                       FieldId::DischargeMessage),
                  0, 0, 1, 2);
    AddRow(bg, 1, Caption("Считать разрядом значение меньше или равное, %"),
           Bind(UpDown("EditAccDischargeVal", 1, 80, 1), FieldId::DischargeThreshold));
    bg->setColumnStretch(2, 1);
    page->addWidget(battery);

    auto* leds = Group(" Индикация ");
    auto* lg = Tight(new QVBoxLayout(leds), 6);
    lg->addWidget(Bind(Check("CheckBoxIn8QualLev", "Индикатор IN8 показывает уровень принимаемого сигнала"),
                       FieldId::In8SignalLevel));
    lg->addWidget(Bind(Check("CheckBoxAllLedsDis", "Выключить все индикаторы, кроме POWER/NET и ARM"),
                       FieldId::LedsOff));
    lg->addWidget(Bind(Check("CheckBoxActSvStBlinkEn", "Показывать прошедшую активность входов вспышками"),
                       FieldId::ActivityBlink));
    page->addWidget(leds);
    // The stretch at the bottom keeps the three groups at the top of the page, however tall the
    // panel is.
    page->addStretch();
    SetPageFont();
}

} // namespace pages
