// One sensor input: its record, its three names and the alarm-zone display.

#include "configurator/core/pagetable.h"
#include "configurator/pages/pagekinds.h"
#include "configurator/pages/pagewidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

namespace pages {

using config::FieldId;
using namespace pagewidgets;
namespace items = config::items;

namespace {
// The button shows the unit it switches to: while its text is kVolt the labels are in percent, and
// while it is kPercent they are in volts.
const QString kVolt = QStringLiteral("В");
const QString kPercent = QStringLiteral("%");
} // namespace

// Builds the page on "Panel6". One set of controls serves every input, and Show relabels it for
// the record shown.
InputPage::InputPage(PageContext& context) : PageKind(context, "Panel6") {
    auto* page = Tight(new QVBoxLayout(panel_));

    label10_ = Named(Title(QStringLiteral("Вход 1")), "Label10");
    auto* enabled = Bind(Check("CheckBoxSensEn", "Разрешен"), FieldId::InputEnabled);
    // The input type list is bound to the Analog field.
    auto* type = Bind(List("ComboBoxSensType", items::InputType()), FieldId::Analog);
    type->setFixedWidth(100);
    auto* head = Tight(new QHBoxLayout, 0);
    head->addWidget(label10_);
    head->addSpacing(12);
    head->addWidget(enabled);
    head->addStretch();
    head->addWidget(Caption("Тип входа"));
    head->addWidget(type);
    page->addLayout(head);

    auto* names = Tight(new QGridLayout, 0);
    names->setVerticalSpacing(2);
    auto* name = Bind(NameList("ComboBoxSensName", {"SENSOR1", "ZONE1", "DOOR", "WINDOW", "HALL"}),
                      FieldId::InputName);
    auto* active =
        Bind(NameList("ComboBoxSensActSt", {"ON", "OFF", "OPEN", "CLOSE", "MOVE", "SMOKE", "CLEAR"}),
             FieldId::ActiveStateName);
    auto* passive =
        Bind(NameList("ComboBoxSensPassSt", {"ON", "OFF", "OPEN", "CLOSE", "MOVE", "SMOKE", "CLEAR"}),
             FieldId::PassiveStateName);
    for (QComboBox* c : {name, active, passive})
        c->setFixedWidth(100);
    AddRow(names, 0, Caption("Название входа"), name);
    AddRow(names, 1, Caption("Название активного состояния входа"), active);
    AddRow(names, 2, Caption("Название пассивного состояния входа"), passive);
    names->setColumnStretch(0, 1);
    page->addLayout(names);

    auto* level = Group(" Активный входной уровень ");
    auto* lv = Tight(new QVBoxLayout(level));
    // The first item is as wide as the page allows: no side margins.
    lv->setContentsMargins(1, kMargin, 1, kMargin);
    comboBoxSensActLevel_ = Bind(List("ComboBoxSensActLevel", items::ActiveLevel()), FieldId::ActiveLevel);
    lv->addWidget(comboBoxSensActLevel_);
    page->addWidget(level);

    // Alarm-zone bars: the upper one is shown first, then the lower one;
    // each setting pushes the other bar when they would cross.
    auto bar = [](const char* barName) {
        auto* s = Named(new QSlider(Qt::Horizontal), barName);
        s->setRange(0, 255);
        s->setPageStep(16);
        return s;
    };
    // Both sliders are created and bound here, but they are placed in the alarm-zone group further
    // down.
    trackBarHiBarrier_ = Bind(bar("TrackBarHiBarrier"), FieldId::UpperBound);
    trackBarLoBarrier_ = Bind(bar("TrackBarLoBarrier"), FieldId::LowerBound);

    page->addWidget(Bind(Check("CheckBox24HZone", "Всегда контролировать этот вход (24 часа в сутки)"),
                         FieldId::AlwaysArmed));

    auto* timing = Tight(new QGridLayout, 0);
    timing->setVerticalSpacing(2);
    auto* average = Bind(List("ComboBoxAverageTime", items::AverageTime()), FieldId::AverageTime);
    average->setFixedWidth(90);
    auto* alarmDelay = Bind(UpDown("EditAlarmDelay", 0, 126, 2), FieldId::AlarmDelay);
    auto* recovery = Bind(UpDown("EditRecoveryTime", 0, 63, 1), FieldId::RecoveryTime);
    // The list sits on a row of its own so that the up-down column stays
    // narrow and the two-line captions beside it keep their whole text.
    auto* averageRow = Tight(new QHBoxLayout, 0);
    averageRow->addWidget(Caption("Время усреднения входного сгнала"));
    averageRow->addStretch();
    averageRow->addWidget(average);
    timing->addLayout(averageRow, 0, 0, 1, 2);
    timing->addWidget(
        Caption("Задержка выдачи сигнального сообщения\nи управления выходами при активизации входа, С"), 1,
        0);
    timing->addWidget(alarmDelay, 1, 1, Qt::AlignLeft);
    timing->addWidget(Caption("Время восстановления опроса\nдатчика после срабатывания, Мин"), 2, 0);
    timing->addWidget(recovery, 2, 1, Qt::AlignLeft);
    timing->setColumnStretch(0, 1);
    page->addLayout(timing);

    page->addWidget(Bind(Check("CheckBoxReleToAlarm", "Все выходы/реле управляется тревожным событием"),
                         FieldId::OutputsOnAlarm));
    checkBoxListen_ =
        Bind(Check("CheckBoxListen", "Устанавливать соединение по номеру 1 из списка"), FieldId::Listen);
    page->addWidget(checkBoxListen_);

    auto* zone = Group(" Границы тревожной зоны ");
    auto* zg = Tight(new QGridLayout(zone));
    zg->setVerticalSpacing(1);
    // The same 0 to 255 range as the sliders, so UpdateCurrentValueColour compares the raw
    // positions directly.
    progressBarCurrentVal_ = Named(new QProgressBar, "ProgressBarCurrentVal");
    progressBarCurrentVal_->setRange(0, 255);
    progressBarCurrentVal_->setValue(0);
    progressBarCurrentVal_->setTextVisible(false);
    progressBarCurrentVal_->setFixedHeight(12);
    labelHiBarrier_ = Named(new QLabel, "LabelHiBarrier");
    labelLoBarrier_ = Named(new QLabel, "LabelLoBarrier");
    labelCurrentVal_ = Named(new QLabel, "LabelCurrentVal");
    for (QLabel* l : {labelHiBarrier_, labelLoBarrier_, labelCurrentVal_}) {
        l->setFixedWidth(54);
        l->setAlignment(Qt::AlignCenter);
    }
    // Without an auto-filled background, the Window colour set in UpdateCurrentValueColour would
    // not be painted behind the label.
    labelCurrentVal_->setAutoFillBackground(true);
    // Starting with kVolt means the labels start in percent.
    buttonVoltPerc_ = Named(new QPushButton(kVolt), "ButtonVoltPerc");
    buttonVoltPerc_->setFixedWidth(28);
    zg->addWidget(Caption("Верхняя граница"), 0, 0);
    zg->addWidget(trackBarHiBarrier_, 0, 1);
    zg->addWidget(labelHiBarrier_, 0, 2);
    zg->addWidget(Caption("Нижняя граница"), 1, 0);
    zg->addWidget(trackBarLoBarrier_, 1, 1);
    zg->addWidget(labelLoBarrier_, 1, 2);
    zg->addWidget(Caption("Текущее значение"), 2, 0);
    zg->addWidget(progressBarCurrentVal_, 2, 1);
    zg->addWidget(labelCurrentVal_, 2, 2);
    // The button spans all three rows of the group in the fourth column, centred vertically.
    zg->addWidget(buttonVoltPerc_, 0, 3, 3, 1, Qt::AlignVCenter);
    zg->setColumnStretch(1, 1);
    page->addWidget(zone);
    // valueChanged also fires on programmatic setValue, so these handlers run when a bound value
    // is shown and when one bar pushes the other.
    connect(trackBarHiBarrier_, &QSlider::valueChanged, this, [this] { TrackBarHiBarrierChange(); });
    connect(trackBarLoBarrier_, &QSlider::valueChanged, this, [this] { TrackBarLoBarrierChange(); });
    connect(buttonVoltPerc_, &QPushButton::clicked, this, &InputPage::ButtonVoltPercClick);

    static const char* const actNames[4] = {"ComboBoxActRele1", "ComboBoxActRele2", "ComboBoxActRele3",
                                            "ComboBoxActRele4"};
    static const char* const passNames[4] = {"ComboBoxPassRele1", "ComboBoxPassRele2", "ComboBoxPassRele3",
                                             "ComboBoxPassRele4"};
    // Both arrays follow the same order: relay 1, relay 2, output 1, output 2. The names arrays
    // pair with them by index.
    static const FieldId actFields[4] = {FieldId::ActiveReactionRelay1, FieldId::ActiveReactionRelay2,
                                         FieldId::ActiveReactionOutput1, FieldId::ActiveReactionOutput2};
    static const FieldId passFields[4] = {FieldId::PassiveReactionRelay1, FieldId::PassiveReactionRelay2,
                                          FieldId::PassiveReactionOutput1, FieldId::PassiveReactionOutput2};
    auto* reactions = Tight(new QHBoxLayout, 0);
    reactions->addWidget(ReactionLists(" При переходе в акт. сост. ", actNames, actFields));
    reactions->addWidget(ReactionLists(" При переходе в пасс. сост. ", passNames, passFields));
    page->addLayout(reactions);
    page->addStretch();
    SetPageFont();
}

// k is the input record, shown 1-based: k = 2 gives "Вход 3", and the listen box names connection
// 3.
void InputPage::Show(int k) {
    label10_->setText(QStringLiteral("Вход %1").arg(k + 1));
    checkBoxListen_->setText(QStringLiteral("Устанавливать соединение по номеру %1 из списка").arg(k + 1));
    PageKind::Show(k);
}

// The record passed for scaling comes from the page table, and is -1 when the selected page is not
// an input page. Each value is formatted in the system locale with three significant digits, with
// group separators removed; a value of 12.5 in a decimal-comma locale shows as "12,5 В".
void InputPage::UpdateBarrierLabels() {
    const bool volts = buttonVoltPerc_->text() == kPercent;
    const config::PageInfo* shown = config::PageAt(context_.selectedIndex());
    const int input = shown && shown->panel == config::PagePanel::Input ? shown->record : -1;
    const QString suffix = volts ? QStringLiteral(" В") : QStringLiteral(" %");
    const QLocale locale = QLocale::system();
    auto text = [&](int position) {
        QString number = locale.toString(config::ScaledPosition(position, volts, input), 'g', 3);
        number.remove(locale.groupSeparator());
        return number + suffix;
    };
    labelHiBarrier_->setText(text(trackBarHiBarrier_->value()));
    labelLoBarrier_->setText(text(trackBarLoBarrier_->value()));
    labelCurrentVal_->setText(text(progressBarCurrentVal_->value()));
}

void InputPage::ButtonVoltPercClick() {
    // Toggles the unit and relabels at once. The slider and bar positions themselves are
    // unchanged.
    buttonVoltPerc_->setText(buttonVoltPerc_->text() == kVolt ? kPercent : kVolt);
    UpdateBarrierLabels();
}

// The previous colour is passed back into CurrentValueColour and the result is kept for the next
// call. Red paints the label red; any other result restores the page area's button colour.
void InputPage::UpdateCurrentValueColour() {
    currentValueColour_ = config::CurrentValueColour(
        comboBoxSensActLevel_->currentIndex(), progressBarCurrentVal_->value(), trackBarLoBarrier_->value(),
        trackBarHiBarrier_->value(), currentValueColour_);
    const QColor colour = currentValueColour_ == config::ZoneColour::Red
                              ? QColor(Qt::red)
                              : context_.pageArea->palette().color(QPalette::Button);
    QPalette palette = labelCurrentVal_->palette();
    palette.setColor(QPalette::Window, colour);
    labelCurrentVal_->setPalette(palette);
}

// If the upper bar is moved below the lower one, the lower bar follows: upper 100 with lower 120
// sets lower to 100. That setValue runs TrackBarLoBarrierChange, which finds the two equal and
// pushes nothing back, so the handlers do not loop.
void InputPage::TrackBarHiBarrierChange() {
    if (trackBarHiBarrier_->value() < trackBarLoBarrier_->value())
        trackBarLoBarrier_->setValue(trackBarHiBarrier_->value());
    UpdateBarrierLabels();
    UpdateCurrentValueColour();
}

// The mirror of the upper-bar handler: raising the lower bar above the upper one drags the upper
// bar up to the same position.
void InputPage::TrackBarLoBarrierChange() {
    if (trackBarLoBarrier_->value() > trackBarHiBarrier_->value())
        trackBarHiBarrier_->setValue(trackBarLoBarrier_->value());
    UpdateBarrierLabels();
    UpdateCurrentValueColour();
}

// Returns true only for an input value meant for the page shown now. Any other message, and any
// value for another page, is left unconsumed.
bool InputPage::Serve(const config::ServiceMessage& message) {
    const auto* input = std::get_if<config::InputValueShown>(&message);
    // A value read for an input page the user has just left does not belong
    // on the page shown now (the input pages share their controls).
    if (input == nullptr || input->page != context_.selectedIndex())
        return false;
    SetCurrentValue(input->value);
    return true;
}

void InputPage::SetCurrentValue(int value) {
    // Values outside the bar's range are clamped: 300 shows as 255 and -5 as 0, and the labels and
    // colour then use the clamped value.
    progressBarCurrentVal_->setValue(std::clamp(value, 0, 255));
    UpdateBarrierLabels();
    UpdateCurrentValueColour();
}

} // namespace pages
