// One connection: telephone number, dialling and SMS rules, event sources.

#include "configurator/pages/pagekinds.h"
#include "configurator/pages/pagewidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace pages {

using config::F;
using namespace pagewidgets;
namespace items = config::items;

namespace {

// Source check boxes of a connection: inputs 1 to 8, power, ARMED, DISARMED, test.
struct Source {
    const char* caption;
    const char* dialName;
    F dial;
    const char* smsName;
    F sms;
};
const Source kSources[12] = {
    {"Вх.1", "CheckBoxMaskDInput1", F::DialInput1, "CheckBoxMaskSInput1", F::SmsInput1},
    {"Вх.2", "CheckBoxMaskDInput2", F::DialInput2, "CheckBoxMaskSInput2", F::SmsInput2},
    {"Вх.3", "CheckBoxMaskDInput3", F::DialInput3, "CheckBoxMaskSInput3", F::SmsInput3},
    {"Вх.4", "CheckBoxMaskDInput4", F::DialInput4, "CheckBoxMaskSInput4", F::SmsInput4},
    {"Вх.5", "CheckBoxMaskDInput5", F::DialInput5, "CheckBoxMaskSInput5", F::SmsInput5},
    {"Вх.6", "CheckBoxMaskDInput6", F::DialInput6, "CheckBoxMaskSInput6", F::SmsInput6},
    {"Вх.7", "CheckBoxMaskDInput7", F::DialInput7, "CheckBoxMaskSInput7", F::SmsInput7},
    {"Вх.8", "CheckBoxMaskDInput8", F::DialInput8, "CheckBoxMaskSInput8", F::SmsInput8},
    {"Неисправность питания", "CheckBoxMaskDPower", F::DialPower, "CheckBoxMaskSPower", F::SmsPower},
    {"ОХРАНА", "CheckBoxMaskDArm", F::DialArm, "CheckBoxMaskSArm", F::SmsArm},
    {"НАБЛЮДЕНИЕ", "CheckBoxMaskDDisarm", F::DialDisarm, "CheckBoxMaskSDisarm", F::SmsDisarm},
    {"Тестовое сообщение", "CheckBoxMaskDTest", F::DialTest, "CheckBoxMaskSTest", F::SmsTest},
};

} // namespace

ConnectionPage::ConnectionPage(PageContext& context) : PageKind(context, "Panel5") {
    auto* page = Tight(new QVBoxLayout(panel_));

    label74_ = Named(Title(QStringLiteral("Соединение 1")), "Label74");
    auto* phone = Bind(Masked("MaskEditPhone", QStringLiteral("#00000000000000000; ")), F::Phone);
    phone->setFixedWidth(150);
    auto* head = Tight(new QHBoxLayout, 0);
    head->addWidget(label74_);
    head->addSpacing(16);
    head->addWidget(Caption("Номер"));
    head->addWidget(phone);
    head->addStretch();
    page->addLayout(head);

    // The transport priority and the connection type exist for the data they
    // carry; the user never sees them. The type is always shown and stored
    // as a voice connection (Show, Store).
    auto* transportPriority =
        Bind(List("ComboBoxTranspPrior", items::TransportPriority()), F::TransportPriority);
    comboBoxVoiceData_ = List("ComboBoxVoiceData", items::ConnectionType());
    auto* hidden = Named(new QWidget(panel_), "HiddenConnectionControls");
    auto* hl = Tight(new QHBoxLayout(hidden), 0);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Caption("Приоритет"), Caption("транспорта"), transportPriority,
                                         Caption("Тип соединения"), comboBoxVoiceData_}) {
        hl->addWidget(w);
        w->setEnabled(false);
    }
    hidden->hide();

    auto sources = [&](bool dial) {
        auto* g = Group(" Передавать сообщения от следующих источников ");
        auto* grid = Tight(new QGridLayout(g));
        grid->setVerticalSpacing(1);
        QCheckBox* boxes[12];
        for (int i = 0; i < 12; ++i) {
            const Source& s = kSources[i];
            boxes[i] = Bind(Check(dial ? s.dialName : s.smsName, s.caption), dial ? s.dial : s.sms);
        }
        for (int i = 0; i < 8; ++i)
            grid->addWidget(boxes[i], i / 4, i % 4);
        grid->addWidget(boxes[8], 2, 0, 1, 2);  // power
        grid->addWidget(boxes[9], 2, 2, 1, 2);  // ARMED
        grid->addWidget(boxes[11], 3, 0, 1, 2); // test
        grid->addWidget(boxes[10], 3, 2, 1, 2); // DISARMED
        return g;
    };

    auto* dial = Group(" Дозвон ");
    auto* dl = Tight(new QGridLayout(dial));
    auto* dialCount = Bind(List("ComboBoxDialCount", items::Count()), F::DialCount);
    dialCount->setFixedWidth(50);
    auto* notAck = Bind(Check("CheckBoxNotACK", "Для доставки достаточно дозвониться"), F::DeliveredOnAnswer);
    auto* dialWait = Bind(List("ComboBoxDialTranspWaitTime", items::WaitTime()), F::DialWaitTime);
    auto* online = Bind(List("ComboBoxOnLineTime", items::OnlineTime()), F::OnlineTime);
    auto* countRow = Tight(new QHBoxLayout, 0);
    countRow->addWidget(Caption("Количество"));
    countRow->addWidget(dialCount);
    countRow->addStretch();
    dl->addLayout(countRow, 0, 0, 1, 2);
    dl->addWidget(notAck, 1, 0, 1, 2);
    dl->addWidget(Caption("Снять данные с передачи, если не переданны за"), 2, 0);
    dl->addWidget(dialWait, 2, 1);
    auto* onlineRow = Tight(new QHBoxLayout, 0);
    onlineRow->addWidget(Caption("Продолжительность соединения"));
    onlineRow->addStretch();
    onlineRow->addWidget(online);
    dl->addLayout(onlineRow, 3, 0, 1, 2);
    dl->addWidget(sources(true), 4, 0, 1, 2);
    dl->setColumnStretch(0, 1);
    page->addWidget(dial);

    auto* sms = Group(" SMS ");
    auto* sl = Tight(new QGridLayout(sms));
    auto* smsCount = Bind(List("ComboBoxSMSCount", items::Count()), F::SmsCount);
    smsCount->setFixedWidth(50);
    auto* smsWait = Bind(List("ComboBoxSMSTranspWaitTime", items::WaitTime()), F::SmsWaitTime);
    auto* smsCountRow = Tight(new QHBoxLayout, 0);
    smsCountRow->addWidget(Caption("Количество"));
    smsCountRow->addWidget(smsCount);
    smsCountRow->addStretch();
    sl->addLayout(smsCountRow, 0, 0, 1, 2);
    sl->addWidget(Caption("Снять данные с передачи, если не переданны за"), 1, 0);
    sl->addWidget(smsWait, 1, 1);
    sl->addWidget(sources(false), 2, 0, 1, 2);
    sl->setColumnStretch(0, 1);
    page->addWidget(sms);

    page->addWidget(Bind(Check("CheckBoxNotRcInCall", "Отбивать входяще вызовы (DTMF управление невозможно)"),
                         F::RejectIncoming));
    page->addStretch();
    SetPageFont();
    // The call length list shows its longest words whole.
    online->setFixedWidth(online->fontMetrics().horizontalAdvance(online->itemText(0)) + 36);
}

void ConnectionPage::Show(int c) {
    label74_->setText(QStringLiteral("Соединение %1").arg(c + 1));
    comboBoxVoiceData_->setCurrentIndex(0);
    PageKind::Show(c);
}

void ConnectionPage::Store(int c) {
    PageKind::Store(c);
    // The configurator programs voice connections only.
    config::Set(context_.image.connections, F::ConnectionType, 0, c);
}

} // namespace pages
