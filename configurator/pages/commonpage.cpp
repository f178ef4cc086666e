// Common connection parameters: passwords, PIN, SMS centre, dial priority.

#include "configurator/pages/pagekinds.h"
#include "configurator/pages/pages.h"
#include "configurator/pages/pagewidgets.h"

#include "configurator/core/services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace pages {

using config::FieldId;
using namespace pagewidgets;

namespace {

// The PIN: up to eight digits, shown as one "#" for each digit typed (an
// empty PIN shows nothing). Without an input mask, since a mask would show
// every one of its positions as a "#".
QLineEdit* PinEdit(const char* name) {
    auto* e = Named(new QLineEdit, name);
    e->setMaxLength(8);
    // The pattern allows zero to eight digits, so the validator accepts an emptied field, and it
    // agrees with the maximum length set above.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), e));
    e->setStyle(HashStyle());
    // Password echo gives one hidden glyph per typed character, so the field's width tracks the
    // number of digits typed and not a fixed mask length.
    e->setEchoMode(QLineEdit::Password);
    e->setFixedHeight(kControlHeight);
    return e;
}

} // namespace

// Builds the page on "Panel1". Each control passed to Bind is attached to its FieldId; the PIN
// button is the only control wired to a handler here.
CommonPage::CommonPage(PageContext& context) : PageKind(context, "Panel1") {
    auto* page = Tight(new QVBoxLayout(panel_), 6);

    auto* security = Group(" Безопасность ");
    auto* grid = Tight(new QGridLayout(security), 6);
    grid->setVerticalSpacing(3);
    // In a Qt input mask each "n" is an optional letter or digit, so the password takes up to
    // eight characters. Unfilled positions show as spaces.
    auto* password = Bind(Masked("MaskEditPassword", QStringLiteral("nnnnnnnn; ")), FieldId::SmsPassword);
    pagefields::AcceptCp1251Only(password);
    // A "0" position accepts a digit but does not require one, so the DTMF password is up to four
    // digits.
    auto* dtmf = Bind(Masked("MaskEditDTMFPass", QStringLiteral("0000; ")), FieldId::DtmfPassword);
    auto* pin = Bind(PinEdit("MaskEditPIN"), FieldId::Pin);
    // "#" allows an optional leading plus or minus sign, followed by up to seventeen optional
    // digits.
    auto* smsCentre =
        Bind(Masked("MaskEditSMSCA", QStringLiteral("#00000000000000000; ")), FieldId::SmsCentre);
    for (QLineEdit* e : {password, dtmf, pin})
        e->setFixedWidth(90);
    smsCentre->setFixedWidth(150);
    auto* smsOnlyList = Bind(Check("CheckBoxControlOnlyList", "SMS управление только с телефонов из списка"),
                             FieldId::SmsOnlyFromList);
    auto* ack =
        Bind(Check("CheckBoxACK", "Всегда пдтверждать выполнение SMS команды"), FieldId::AlwaysAcknowledge);
    auto* dtmfOnlyList =
        Bind(Check("CheckBoxDTMFControlOnlyList", "DTMF управление только с телефонов из списка"),
             FieldId::DtmfOnlyFromList);
    auto* button1 = Named(new QPushButton(QStringLiteral("Установить")), "Button1");
    button1->setToolTip(QStringLiteral("Установить PIN-код и попытаться зарегистрироваться в сети"));
    button1->setStatusTip(button1->toolTip());
    connect(button1, &QPushButton::clicked, this, &CommonPage::Button1Click);

    // Each edit under its caption.
    auto field = [](QWidget* edit, QWidget* beside = nullptr) {
        auto* row = Tight(new QHBoxLayout, 0);
        row->addWidget(edit);
        if (beside)
            row->addWidget(beside);
        row->addStretch();
        return row;
    };
    // Each grid line uses row++, so inserting or removing a line renumbers everything below it.
    int row = 0;
    grid->addWidget(Caption("Пароль доступа для SMS управления"), row++, 0);
    grid->addLayout(field(password), row++, 0);
    grid->addWidget(smsOnlyList, row++, 0);
    grid->addWidget(ack, row++, 0);
    grid->addWidget(Caption("Пароль доступа для DTMF управления"), row++, 0);
    grid->addLayout(field(dtmf), row++, 0);
    grid->addWidget(dtmfOnlyList, row++, 0);
    grid->addWidget(Caption("PIN код"), row++, 0);
    grid->addLayout(field(pin, button1), row++, 0);
    grid->addWidget(Caption("Номер телефона SMS центра"), row++, 0);
    grid->addLayout(field(smsCentre), row++, 0);
    page->addWidget(security);

    auto* priority = Group(" Принцип чередования соединений при дозвоне ");
    auto* pl = Tight(new QVBoxLayout(priority), 6);
    pl->addWidget(Bind(List("ComboBoxDialPriority", config::items::DialPriority()), FieldId::DialPriority));
    page->addWidget(priority);
    page->addStretch();
    SetPageFont();
}

// The shown page is stored first, so a PIN typed but not yet stored is in the image before
// PinBytes reads it. Only then is the request flagged for the services thread.
void CommonPage::Button1Click() {
    context_.storePage(context_.selectedIndex());
    context_.requests.SetPin(config::PinBytes(context_.image));
    context_.requests.sendPinRequested = true;
}

} // namespace pages
