// One relay or output: its record and its name.

#include "configurator/pages/pagekinds.h"
#include "configurator/pages/pagewidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>

namespace pages {

using config::FieldId;
using namespace pagefields;
using namespace pagewidgets;

namespace {
constexpr int kPulseTimeMax = 250;
constexpr int kRelays = 2; // records 0 and 1 are the relays, 2 to 6 the outputs
} // namespace

OutputPage::OutputPage(PageContext& context) : PageKind(context, "Panel9") {
    auto* page = Tight(new QVBoxLayout(panel_), 6);
    page->setSpacing(6);

    label6_ = Named(Title(QStringLiteral("Реле 1")), "Label6");
    checkBoxReleEn_ = Bind(Check("CheckBoxReleEn", "Разрешено"), FieldId::OutputEnabled);
    auto* head = Tight(new QHBoxLayout, 0);
    head->addWidget(label6_);
    head->addSpacing(16);
    head->addWidget(checkBoxReleEn_);
    head->addStretch();
    page->addLayout(head);

    auto* releName = Bind(NameList("ComboBoxReleName", {"RELAY", "OUT", "HEATER", "LAMP", "LOCK", "MOTOR"}),
                          FieldId::OutputName);
    releName->setFixedWidth(100);
    auto* name = Tight(new QHBoxLayout, 0);
    name->addWidget(Caption("Название"));
    name->addWidget(releName);
    name->addStretch();
    page->addLayout(name);

    auto* kind = Group(" Тип коммутации ");
    auto* kl = Tight(new QGridLayout(kind), 6);
    radioButtonReleLevel_ = Named(new QRadioButton(QStringLiteral("уровень")), "RadioButtonReleLevel");
    radioButtonRelePulse_ = Named(new QRadioButton(QStringLiteral("импульс")), "RadioButtonRelePulse");
    editRelePulseTime_ = UpDown("EditRelePulseTime", 1, kPulseTimeMax, 1);
    kl->addWidget(radioButtonReleLevel_, 0, 0);
    kl->addWidget(radioButtonRelePulse_, 1, 0);
    kl->addWidget(editRelePulseTime_, 1, 1);
    kl->addWidget(Caption("Сек."), 1, 2);
    kl->setColumnStretch(3, 1);
    connect(radioButtonReleLevel_, &QRadioButton::toggled, this, [this] { RadioButtonReleLevelClick(); });
    connect(radioButtonRelePulse_, &QRadioButton::toggled, this, [this] { RadioButtonReleLevelClick(); });
    page->addWidget(kind);

    page->addWidget(
        Bind(Check("CheckBoxSMSControlEn", "Разрешено управлять командами по SMS"), FieldId::SmsControl));
    page->addWidget(
        Bind(Check("CheckBoxDTMFControlEn", "Разрешено управлять по DTMF"), FieldId::DtmfControl));
    page->addWidget(Bind(Check("CheckBoxReleInversion", "Инверсия выхода"), FieldId::Inverted));
    page->addStretch();
    RadioButtonReleLevelClick();
    SetPageFont();
    // Captions renumbered by Show keep one width, so the rows do not shift.
    label6_->setMinimumWidth(label6_->fontMetrics().horizontalAdvance(QStringLiteral("Выход 5")) + 2);
}

void OutputPage::Store(int j) {
    PageKind::Store(j);
    // The pulse switch and its length are one field: 0 for "уровень".
    config::Set(context_.image.settings, FieldId::PulseTime,
                radioButtonReleLevel_->isChecked() ? 0u : unsigned(UpDownPosition(editRelePulseTime_)), j);
}

QWidget* OutputPage::ControlOf(FieldId field, int record) const {
    // The pulse length, or the switch that says there is none.
    if (field == FieldId::PulseTime)
        return editRelePulseTime_->isEnabled() ? static_cast<QWidget*>(editRelePulseTime_)
                                               : static_cast<QWidget*>(radioButtonReleLevel_);
    return PageKind::ControlOf(field, record);
}

void OutputPage::Show(int j) {
    const bool relay = j < kRelays;
    label6_->setText(relay ? QStringLiteral("Реле %1").arg(j + 1) : QStringLiteral("Выход %1").arg(j - 1));
    checkBoxReleEn_->setText(relay ? QStringLiteral("Разрешено") : QStringLiteral("Разрешен"));
    PageKind::Show(j);
    const int pulse = int(config::Get(context_.image.settings, FieldId::PulseTime, j));
    // A pulse longer than the up-down offers (only from a controller or a
    // file) is shown and kept as it is rather than cut to the bound.
    editRelePulseTime_->setMaximum(std::max(pulse, kPulseTimeMax));
    if (pulse != 0) {
        radioButtonRelePulse_->setChecked(true);
        editRelePulseTime_->setValue(pulse);
    } else {
        radioButtonReleLevel_->setChecked(true);
        editRelePulseTime_->setValue(0);
    }
    RadioButtonReleLevelClick();
}

void OutputPage::RadioButtonReleLevelClick() {
    editRelePulseTime_->setEnabled(radioButtonRelePulse_->isChecked());
}

} // namespace pages
