// One connection: telephone number, dialling and SMS rules, event sources.

#include "configurator/pages/pagekinds.h"
#include "configurator/pages/pagewidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace pages {

using config::FieldId;
using namespace pagewidgets;
namespace items = config::items;

namespace {

// Source check boxes of a connection: inputs 1 to 8, power, ARMED, DISARMED, test.
struct Source {
    // The caption is shared by both boxes of a source. The name and field pairs belong to the dial
    // box and the SMS box respectively.
    const char* caption;
    const char* dialName;
    FieldId dial;
    const char* smsName;
    FieldId sms;
};
// The order is relied on by the layout in the constructor: indices 0 to 7 are the inputs, 8 power,
// 9 ARMED, 10 DISARMED and 11 test.
const Source kSources[12] = {
    {"Вх.1", "CheckBoxMaskDInput1", FieldId::DialInput1, "CheckBoxMaskSInput1", FieldId::SmsInput1},
    {"Вх.2", "CheckBoxMaskDInput2", FieldId::DialInput2, "CheckBoxMaskSInput2", FieldId::SmsInput2},
    {"Вх.3", "CheckBoxMaskDInput3", FieldId::DialInput3, "CheckBoxMaskSInput3", FieldId::SmsInput3},
    {"Вх.4", "CheckBoxMaskDInput4", FieldId::DialInput4, "CheckBoxMaskSInput4", FieldId::SmsInput4},
    {"Вх.5", "CheckBoxMaskDInput5", FieldId::DialInput5, "CheckBoxMaskSInput5", FieldId::SmsInput5},
    {"Вх.6", "CheckBoxMaskDInput6", FieldId::DialInput6, "CheckBoxMaskSInput6", FieldId::SmsInput6},
    {"Вх.7", "CheckBoxMaskDInput7", FieldId::DialInput7, "CheckBoxMaskSInput7", FieldId::SmsInput7},
    {"Вх.8", "CheckBoxMaskDInput8", FieldId::DialInput8, "CheckBoxMaskSInput8", FieldId::SmsInput8},
    {"Неисправность питания", "CheckBoxMaskDPower", FieldId::DialPower, "CheckBoxMaskSPower",
     FieldId::SmsPower},
    {"ОХРАНА", "CheckBoxMaskDArm", FieldId::DialArm, "CheckBoxMaskSArm", FieldId::SmsArm},
    {"НАБЛЮДЕНИЕ", "CheckBoxMaskDDisarm", FieldId::DialDisarm, "CheckBoxMaskSDisarm", FieldId::SmsDisarm},
    {"Тестовое сообщение", "CheckBoxMaskDTest", FieldId::DialTest, "CheckBoxMaskSTest", FieldId::SmsTest},
};

} // namespace

ConnectionPage::ConnectionPage(PageContext& context) : PageKind(context, "Panel5") {
    auto* page = Tight(new QVBoxLayout(panel_));

    // The title is rewritten by Show with the 1-based number of the connection shown.
    label74_ = Named(Title(QStringLiteral("Соединение 1")), "Label74");
    // Same mask as the SMS centre number: an optional sign and up to seventeen digits.
    auto* phone = Bind(Masked("MaskEditPhone", QStringLiteral("#00000000000000000; ")), FieldId::Phone);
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
        Bind(List("ComboBoxTranspPrior", items::TransportPriority()), FieldId::TransportPriority);
    // Unlike the transport priority, this list is not passed to Bind, so Show and Store set its
    // value by hand.
    comboBoxVoiceData_ = List("ComboBoxVoiceData", items::ConnectionType());
    // Parented to the panel so that it lives as long as the page, even though it is hidden and
    // never added to a layout.
    auto* hidden = Named(new QWidget(panel_), "HiddenConnectionControls");
    auto* hl = Tight(new QHBoxLayout(hidden), 0);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Caption("Приоритет"), Caption("транспорта"), transportPriority,
                                         Caption("Тип соединения"), comboBoxVoiceData_}) {
        hl->addWidget(w);
        w->setEnabled(false);
    }
    hidden->hide();

    // Called twice, once for the dial group and once for the SMS group. Each call creates twelve
    // new boxes bound to the dial fields or to the SMS fields of kSources.
    auto sources = [&](bool dial) {
        auto* g = Group(" Передавать сообщения от следующих источников ");
        auto* grid = Tight(new QGridLayout(g));
        grid->setVerticalSpacing(1);
        QCheckBox* boxes[12];
        for (int i = 0; i < 12; ++i) {
            const Source& s = kSources[i];
            boxes[i] = Bind(Check(dial ? s.dialName : s.smsName, s.caption), dial ? s.dial : s.sms);
        }
        // Inputs 1 to 8 fill two rows of four: i = 5 gives row 1, column 1, which is input 6.
        for (int i = 0; i < 8; ++i)
            grid->addWidget(boxes[i], i / 4, i % 4);
        // The four remaining sources each span two columns. Row 3 puts test on the left and
        // DISARMED on the right, so the grid order differs from the kSources order.
        grid->addWidget(boxes[8], 2, 0, 1, 2);  // power
        grid->addWidget(boxes[9], 2, 2, 1, 2);  // ARMED
        grid->addWidget(boxes[11], 3, 0, 1, 2); // test
        grid->addWidget(boxes[10], 3, 2, 1, 2); // DISARMED
        return g;
    };

    auto* dial = Group(" Дозвон ");
    auto* dl = Tight(new QGridLayout(dial));
    auto* dialCount = Bind(List("ComboBoxDialCount", items::Count()), FieldId::DialCount);
    dialCount->setFixedWidth(50);
    auto* notAck =
        Bind(Check("CheckBoxNotACK", "Для доставки достаточно дозвониться"), FieldId::DeliveredOnAnswer);
    auto* dialWait = Bind(List("ComboBoxDialTranspWaitTime", items::WaitTime()), FieldId::DialWaitTime);
    auto* online = Bind(List("ComboBoxOnLineTime", items::OnlineTime()), FieldId::OnlineTime);
    auto* countRow = Tight(new QHBoxLayout, 0);
    countRow->addWidget(Caption("Количество"));
    countRow->addWidget(dialCount);
    countRow->addStretch();
    // The count row spans both columns so that the narrow count list stays next to its caption.
    dl->addLayout(countRow, 0, 0, 1, 2);
    dl->addWidget(notAck, 1, 0, 1, 2);
    dl->addWidget(Caption("Снять данные с передачи, если не переданны за"), 2, 0);
    dl->addWidget(dialWait, 2, 1);
    auto* onlineRow = Tight(new QHBoxLayout, 0);
    onlineRow->addWidget(Caption("Продолжительность соединения"));
    onlineRow->addStretch();
    onlineRow->addWidget(online);
    dl->addLayout(onlineRow, 3, 0, 1, 2);
    // The dial group gets the sources bound to the dial fields.
    dl->addWidget(sources(true), 4, 0, 1, 2);
    dl->setColumnStretch(0, 1);
    page->addWidget(dial);

    auto* sms = Group(" SMS ");
    auto* sl = Tight(new QGridLayout(sms));
    auto* smsCount = Bind(List("ComboBoxSMSCount", items::Count()), FieldId::SmsCount);
    smsCount->setFixedWidth(50);
    auto* smsWait = Bind(List("ComboBoxSMSTranspWaitTime", items::WaitTime()), FieldId::SmsWaitTime);
    auto* smsCountRow = Tight(new QHBoxLayout, 0);
    smsCountRow->addWidget(Caption("Количество"));
    smsCountRow->addWidget(smsCount);
    smsCountRow->addStretch();
    sl->addLayout(smsCountRow, 0, 0, 1, 2);
    sl->addWidget(Caption("Снять данные с передачи, если не переданны за"), 1, 0);
    sl->addWidget(smsWait, 1, 1);
    // The SMS group gets the sources bound to the SMS fields.
    sl->addWidget(sources(false), 2, 0, 1, 2);
    sl->setColumnStretch(0, 1);
    page->addWidget(sms);

    page->addWidget(Bind(Check("CheckBoxNotRcInCall", "Отбивать входяще вызовы (DTMF управление невозможно)"),
                         FieldId::RejectIncoming));
    page->addStretch();
    // The font must be set before the call-length list is measured below, or its width would be
    // computed for the wrong font.
    SetPageFont();
    // The call length list shows its longest words whole.
    online->setFixedWidth(online->fontMetrics().horizontalAdvance(online->itemText(0)) + 36);
}

// A single page serves every connection; c is the record index, so c = 0 shows "Соединение 1".
void ConnectionPage::Show(int c) {
    label74_->setText(QStringLiteral("Соединение %1").arg(c + 1));
    // The type list is reset to its first item before the bound controls are filled, so it always
    // shows a voice connection.
    comboBoxVoiceData_->setCurrentIndex(0);
    PageKind::Show(c);
}

void ConnectionPage::Store(int c) {
    // The bound fields are stored first. The connection type is not bound, so it is written
    // separately, as 0 for record c.
    PageKind::Store(c);
    // The configurator programs voice connections only.
    config::Set(context_.image.connections, FieldId::ConnectionType, 0, c);
}

} // namespace pages
