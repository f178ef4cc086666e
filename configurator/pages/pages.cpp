// The page panels: their controls, captions, lists, masks and ranges.

#include "configurator/pages/pages.h"

#include "configurator/core/layout.h"
#include "configurator/pages/pagefields.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace pagefields;
namespace items = config::items;

namespace {

constexpr int kMargin = 4;
constexpr int kSpacing = 2;
constexpr double kPageFontPoints = 8;
constexpr int kControlHeight = 20; // lists, edits and up-downs

// Shows "#" for every character of a password edit.
class HashPasswordStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* ret = nullptr) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

QStyle* HashStyle() {
    // Owned by the application, so that it outlives every edit that uses it.
    static QStyle* style = [] {
        auto* s = new HashPasswordStyle;
        s->setParent(qApp);
        return s;
    }();
    return style;
}

// A label that reports a press of the left mouse button.
class ClickLabel : public QLabel {
  public:
    ClickLabel(const QString& text, std::function<void()> onClick)
        : QLabel(text), onClick_(std::move(onClick)) {}

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            onClick_();
        QLabel::mouseReleaseEvent(e);
    }

  private:
    std::function<void()> onClick_;
};

// Edit masks of the key table: 16 letters or digits in capitals for the key
// code (blanks in the empty places), up to 8 letters or digits for the name.
// Every change reaches the cell at once, so that a page store, a file save or
// a key registration while a cell is being edited sees what the user typed.
class KeyCellDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(index.column() == 1 ? "KeyCodeEditor" : "UserNameEditor");
        SetMask(edit,
                index.column() == 1 ? QStringLiteral(">nnnnnnnnnnnnnnnn; ") : QStringLiteral("nnnnnnnn; "));
        auto* self = const_cast<KeyCellDelegate*>(this);
        connect(edit, &QLineEdit::textEdited, self, [self, edit] { emit self->commitData(edit); });
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* edit = static_cast<QLineEdit*>(editor);
        // The cell changing under an open editor: only a text that differs
        // from the editor's (a registered key) is put in, so typing keeps its place.
        const QString text = index.data().toString();
        if (CellText(edit, index) == text)
            return;
        edit->setText(text);
        edit->setCursorPosition(0);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* edit = static_cast<QLineEdit*>(editor);
        const QString text = CellText(edit, index);
        if (model->data(index).toString() != text)
            model->setData(index, text);
    }

  private:
    static QString CellText(const QLineEdit* edit, const QModelIndex& index) {
        return index.column() == 1 ? Q(MaskedText(edit)) : edit->text();
    }
};

template <class W> W* Named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLabel* Caption(const char* text) {
    return new QLabel(QString::fromUtf8(text));
}

QLabel* Title(const QString& text) {
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QGroupBox* Group(const char* caption) {
    auto* g = new QGroupBox(QString::fromUtf8(caption));
    return g;
}

template <class L> L* Tight(L* layout, int margin = kMargin) {
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(kSpacing);
    return layout;
}

QComboBox* List(const char* name, const std::vector<std::string>& items) {
    auto* c = Named(new QComboBox, name);
    FillList(c, items);
    // Long items must not widen the page; the drop-down shows them whole.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(4);
    c->view()->setMinimumWidth(c->view()->sizeHintForColumn(0) + 24);
    c->setFixedHeight(kControlHeight);
    return c;
}

QComboBox* NameList(const char* name, std::initializer_list<const char*> suggestions) {
    auto* c = Named(new QComboBox, name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    for (const char* s : suggestions)
        c->addItem(QString::fromLatin1(s));
    c->lineEdit()->setMaxLength(int(config::kTextFieldSize));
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
    s->setFixedSize(50, kControlHeight);
    return s;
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

void AddRow(QGridLayout* grid, int row, QWidget* label, QWidget* field) {
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
}

} // namespace

TPages::TPages(config::ConfigImage& image, PageRequests& requests, QWidget* pageArea,
               std::function<int()> selectedIndex)
    : image_(image), requests_(requests), pageArea_(pageArea), selectedIndex_(std::move(selectedIndex)),
      currentValueColour_(pageArea->palette().color(QPalette::Button)) {
    BuildPanel1();
    BuildPanel5();
    BuildPanel2();
    BuildPanel3();
    BuildPanel4();
    BuildPanel6();
    BuildPanel9();
    // The pages are dense: a small, narrow face (where the system has one)
    // keeps the longest captions whole. Set on every control, since a style
    // sheet stops the parent's font from reaching its children.
    for (QWidget* panel : {panel1_, panel5_, panel2_, panel3_, panel4_, panel6_, panel9_}) {
        QFont font = panel->font();
        font.setPointSizeF(kPageFontPoints);
        font.setStretch(QFont::SemiCondensed);
        panel->setFont(font);
        for (QWidget* w : panel->findChildren<QWidget*>()) {
            QFont own = font;
            own.setBold(w->font().bold());
            w->setFont(own);
        }
    }
    // Captions renumbered by ShowPage keep one width, so the rows do not shift.
    label6_->setMinimumWidth(label6_->fontMetrics().horizontalAdvance(QStringLiteral("Выход 5")) + 2);
    // The call length list shows its longest words whole.
    comboBoxOnLineTime_->setFixedWidth(
        comboBoxOnLineTime_->fontMetrics().horizontalAdvance(comboBoxOnLineTime_->itemText(0)) + 36);
    pageArea_->installEventFilter(this);
    PrepareKeyTable();
    UpdateBarrierLabels();
}

TPages::~TPages() = default;

QWidget* TPages::NewPanel(const char* name) {
    auto* panel = Named(new QWidget(pageArea_), name);
    panel->setAutoFillBackground(true);
    // Group captions sit on the frame line, between the blanks they carry.
    panel->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 3px; margin-top: 7px; padding-top: 4px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px; top: 0px;"
        " background-color: palette(window); }"));
    panel->setGeometry(pageArea_->rect());
    panel->show();
    return panel;
}

QWidget* TPages::PanelFor(int index) const {
    if (index == 1)
        return panel1_;
    if (index >= 2 && index <= 9)
        return panel5_;
    if (index == 10)
        return panel2_;
    if (index == 11)
        return panel3_;
    if (index == 12)
        return panel4_;
    if (index >= 14 && index <= 21)
        return panel6_;
    if (index >= 23 && index <= 29)
        return panel9_;
    return nullptr;
}

bool TPages::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pageArea_ && event->type() == QEvent::Resize) {
        for (QWidget* p : {panel1_, panel5_, panel2_, panel3_, panel4_, panel6_, panel9_})
            p->setGeometry(pageArea_->rect());
    } else if (watched == maskEditContrCurTime_) {
        if (event->type() == QEvent::FocusIn)
            requests_.clockEditActive = true;
        else if (event->type() == QEvent::FocusOut)
            requests_.clockEditActive = false;
    } else if (watched == button2_ && event->type() == QEvent::MouseButtonPress) {
        // A refused time shows a modal box: the press must not leave the
        // button held down behind it.
        return !Button2MouseDown();
    }
    return QObject::eventFilter(watched, event);
}

// Page 1: passwords, PIN, SMS centre, dial priority.
void TPages::BuildPanel1() {
    panel1_ = NewPanel("Panel1");
    auto* page = Tight(new QVBoxLayout(panel1_), 6);

    auto* security = Group(" Безопасность ");
    auto* grid = Tight(new QGridLayout(security), 6);
    grid->setVerticalSpacing(3);
    maskEditPassword_ = Masked("MaskEditPassword", QStringLiteral("nnnnnnnn; "));
    maskEditDTMFPass_ = Masked("MaskEditDTMFPass", QStringLiteral("0000; "));
    maskEditPIN_ = Masked("MaskEditPIN", QStringLiteral("00000000; "));
    maskEditPIN_->setStyle(HashStyle());
    maskEditPIN_->setEchoMode(QLineEdit::Password);
    maskEditSMSCA_ = Masked("MaskEditSMSCA", QStringLiteral("#00000000000000000; "));
    for (QLineEdit* e : {maskEditPassword_, maskEditDTMFPass_, maskEditPIN_})
        e->setFixedWidth(90);
    maskEditSMSCA_->setFixedWidth(150);
    checkBoxControlOnlyList_ =
        Check("CheckBoxControlOnlyList", "SMS управление только с телефонов из списка");
    checkBoxACK_ = Check("CheckBoxACK", "Всегда пдтверждать выполнение SMS команды");
    checkBoxDTMFControlOnlyList_ =
        Check("CheckBoxDTMFControlOnlyList", "DTMF управление только с телефонов из списка");
    button1_ = Named(new QPushButton(QStringLiteral("Установить")), "Button1");
    button1_->setToolTip(QStringLiteral("Установить PIN-код и попытаться зарегистрироваться в сети"));
    button1_->setStatusTip(button1_->toolTip());
    connect(button1_, &QPushButton::clicked, this, &TPages::Button1Click);

    // Each edit under its caption.
    auto field = [](QWidget* edit, QWidget* beside = nullptr) {
        auto* row = Tight(new QHBoxLayout, 0);
        row->addWidget(edit);
        if (beside)
            row->addWidget(beside);
        row->addStretch();
        return row;
    };
    int row = 0;
    grid->addWidget(Caption("Пароль доступа для SMS управления"), row++, 0);
    grid->addLayout(field(maskEditPassword_), row++, 0);
    grid->addWidget(checkBoxControlOnlyList_, row++, 0);
    grid->addWidget(checkBoxACK_, row++, 0);
    grid->addWidget(Caption("Пароль доступа для DTMF управления"), row++, 0);
    grid->addLayout(field(maskEditDTMFPass_), row++, 0);
    grid->addWidget(checkBoxDTMFControlOnlyList_, row++, 0);
    grid->addWidget(Caption("PIN код"), row++, 0);
    grid->addLayout(field(maskEditPIN_, button1_), row++, 0);
    grid->addWidget(Caption("Номер телефона SMS центра"), row++, 0);
    grid->addLayout(field(maskEditSMSCA_), row++, 0);
    page->addWidget(security);

    auto* priority = Group(" Принцип чередования соединений при дозвоне ");
    auto* pl = Tight(new QVBoxLayout(priority), 6);
    comboBoxDialPriority_ = List("ComboBoxDialPriority", items::DialPriority());
    pl->addWidget(comboBoxDialPriority_);
    page->addWidget(priority);
    page->addStretch();
}

// Pages 2 to 9: one connection.
void TPages::BuildPanel5() {
    panel5_ = NewPanel("Panel5");
    auto* page = Tight(new QVBoxLayout(panel5_));

    label74_ = Named(Title(QStringLiteral("Соединение 1")), "Label74");
    maskEditPhone_ = Masked("MaskEditPhone", QStringLiteral("#00000000000000000; "));
    maskEditPhone_->setFixedWidth(150);
    auto* head = Tight(new QHBoxLayout, 0);
    head->addWidget(label74_);
    head->addSpacing(16);
    head->addWidget(Caption("Номер"));
    head->addWidget(maskEditPhone_);
    head->addStretch();
    page->addLayout(head);

    // The transport priority and the connection type exist for the data they
    // carry; the user never sees them.
    comboBoxTranspPrior_ = List("ComboBoxTranspPrior", items::TransportPriority());
    comboBoxVoiceData_ = List("ComboBoxVoiceData", items::ConnectionType());
    auto* hidden = Named(new QWidget(panel5_), "HiddenConnectionControls");
    auto* hl = Tight(new QHBoxLayout(hidden), 0);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Caption("Приоритет"), Caption("транспорта"), comboBoxTranspPrior_,
                                         Caption("Тип соединения"), comboBoxVoiceData_}) {
        hl->addWidget(w);
        w->setEnabled(false);
    }
    hidden->hide();

    const char* sourceCaptions[12] = {"Вх.1",   "Вх.2",       "Вх.3",
                                      "Вх.4",   "Вх.5",       "Вх.6",
                                      "Вх.7",   "Вх.8",       "Неисправность питания",
                                      "ОХРАНА", "НАБЛЮДЕНИЕ", "Тестовое сообщение"};
    static const char* const dialNames[12] = {
        "CheckBoxMaskDInput1", "CheckBoxMaskDInput2", "CheckBoxMaskDInput3", "CheckBoxMaskDInput4",
        "CheckBoxMaskDInput5", "CheckBoxMaskDInput6", "CheckBoxMaskDInput7", "CheckBoxMaskDInput8",
        "CheckBoxMaskDPower",  "CheckBoxMaskDArm",    "CheckBoxMaskDDisarm", "CheckBoxMaskDTest"};
    static const char* const smsNames[12] = {
        "CheckBoxMaskSInput1", "CheckBoxMaskSInput2", "CheckBoxMaskSInput3", "CheckBoxMaskSInput4",
        "CheckBoxMaskSInput5", "CheckBoxMaskSInput6", "CheckBoxMaskSInput7", "CheckBoxMaskSInput8",
        "CheckBoxMaskSPower",  "CheckBoxMaskSArm",    "CheckBoxMaskSDisarm", "CheckBoxMaskSTest"};
    auto sources = [&](QCheckBox*(&boxes)[12], const char* const(&names)[12]) {
        auto* g = Group(" Передавать сообщения от следующих источников ");
        auto* grid = Tight(new QGridLayout(g));
        grid->setVerticalSpacing(1);
        for (int i = 0; i < 12; ++i)
            boxes[i] = Check(names[i], sourceCaptions[i]);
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
    comboBoxDialCount_ = List("ComboBoxDialCount", items::Count());
    comboBoxDialCount_->setFixedWidth(50);
    checkBoxNotACK_ = Check("CheckBoxNotACK", "Для доставки достаточно дозвониться");
    comboBoxDialTranspWaitTime_ = List("ComboBoxDialTranspWaitTime", items::WaitTime());
    comboBoxOnLineTime_ = List("ComboBoxOnLineTime", items::OnlineTime());
    auto* countRow = Tight(new QHBoxLayout, 0);
    countRow->addWidget(Caption("Количество"));
    countRow->addWidget(comboBoxDialCount_);
    countRow->addStretch();
    dl->addLayout(countRow, 0, 0, 1, 2);
    dl->addWidget(checkBoxNotACK_, 1, 0, 1, 2);
    dl->addWidget(Caption("Снять данные с передачи, если не переданны за"), 2, 0);
    dl->addWidget(comboBoxDialTranspWaitTime_, 2, 1);
    auto* onlineRow = Tight(new QHBoxLayout, 0);
    onlineRow->addWidget(Caption("Продолжительность соединения"));
    onlineRow->addStretch();
    onlineRow->addWidget(comboBoxOnLineTime_);
    dl->addLayout(onlineRow, 3, 0, 1, 2);
    dl->addWidget(sources(dialSources_, dialNames), 4, 0, 1, 2);
    dl->setColumnStretch(0, 1);
    page->addWidget(dial);

    auto* sms = Group(" SMS ");
    auto* sl = Tight(new QGridLayout(sms));
    comboBoxSMSCount_ = List("ComboBoxSMSCount", items::Count());
    comboBoxSMSCount_->setFixedWidth(50);
    comboBoxSMSTranspWaitTime_ = List("ComboBoxSMSTranspWaitTime", items::WaitTime());
    auto* smsCountRow = Tight(new QHBoxLayout, 0);
    smsCountRow->addWidget(Caption("Количество"));
    smsCountRow->addWidget(comboBoxSMSCount_);
    smsCountRow->addStretch();
    sl->addLayout(smsCountRow, 0, 0, 1, 2);
    sl->addWidget(Caption("Снять данные с передачи, если не переданны за"), 1, 0);
    sl->addWidget(comboBoxSMSTranspWaitTime_, 1, 1);
    sl->addWidget(sources(smsSources_, smsNames), 2, 0, 1, 2);
    sl->setColumnStretch(0, 1);
    page->addWidget(sms);

    checkBoxNotRcInCall_ =
        Check("CheckBoxNotRcInCall", "Отбивать входяще вызовы (DTMF управление невозможно)");
    page->addWidget(checkBoxNotRcInCall_);
    page->addStretch();
}

// Page 10: test points and the two clocks.
void TPages::BuildPanel2() {
    panel2_ = NewPanel("Panel2");
    auto* page = Tight(new QVBoxLayout(panel2_), 6);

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
        comboBoxTestTime_[i] = List(listNames[i], items::TestPeriod());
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
    button3_ = Named(new QPushButton(QStringLiteral("Синхро.")), "Button3");
    button2_->installEventFilter(this);
    connect(button3_, &QPushButton::clicked, this, &TPages::Button3Click);
    cl->addWidget(Caption("По часам контроллера"), 0, 0);
    cl->addWidget(maskEditContrCurTime_, 0, 1);
    cl->addWidget(button2_, 0, 2);
    cl->addWidget(Caption("По часам компьютера"), 1, 0);
    cl->addWidget(maskEditPCCurTime_, 1, 1);
    cl->addWidget(button3_, 1, 2);
    cl->setColumnStretch(3, 1);
    page->addWidget(clocks);
    page->addStretch();
}

// Page 11: external power, battery, indicators.
void TPages::BuildPanel3() {
    panel3_ = NewPanel("Panel3");
    auto* page = Tight(new QVBoxLayout(panel3_), 6);

    auto* power = Group(" Внешнее питание ");
    auto* pg = Tight(new QGridLayout(power), 6);
    checkBoxExtPowerFault_ = Check("CheckBoxExtPowerFault", "Формировать сообщение при падении");
    checkBoxExtPowerRec_ = Check("CheckBoxExtPowerRec", "Формировать сообщение при восстановлении");
    comboBoxPowerSignAverTime_ = List("ComboBoxPowerSignAverTime", items::PowerAverageTime());
    comboBoxRecoveryTime_ = List("ComboBoxRecoveryTime", items::PowerInterval());
    for (QComboBox* c : {comboBoxPowerSignAverTime_, comboBoxRecoveryTime_})
        c->setFixedWidth(90);
    pg->addWidget(checkBoxExtPowerFault_, 0, 0, 1, 2);
    pg->addWidget(checkBoxExtPowerRec_, 1, 0, 1, 2);
    AddRow(pg, 2, Caption("Время усреднения сигнала"), comboBoxPowerSignAverTime_);
    AddRow(pg, 3, Caption("Формировать сообщения не чаще"), comboBoxRecoveryTime_);
    pg->setColumnStretch(2, 1);
    page->addWidget(power);

    auto* battery = Group(" Аккумулятор ");
    auto* bg = Tight(new QGridLayout(battery), 6);
    checkBoxBatteryDischargeEventEn_ =
        Check("CheckBoxBatteryDischargeEventEn", "Формировать сообщение при разряде");
    editAccDischargeVal_ = UpDown("EditAccDischargeVal", 1, 80, 1);
    bg->addWidget(checkBoxBatteryDischargeEventEn_, 0, 0, 1, 2);
    AddRow(bg, 1, Caption("Считать разрядом значение меньше или равное, %"), editAccDischargeVal_);
    bg->setColumnStretch(2, 1);
    page->addWidget(battery);

    auto* leds = Group(" Индикация ");
    auto* lg = Tight(new QVBoxLayout(leds), 6);
    checkBoxIn8QualLev_ =
        Check("CheckBoxIn8QualLev", "Индикатор IN8 показывает уровень принимаемого сигнала");
    checkBoxAllLedsDis_ = Check("CheckBoxAllLedsDis", "Выключить все индикаторы, кроме POWER/NET и ARM");
    checkBoxActSvStBlinkEn_ =
        Check("CheckBoxActSvStBlinkEn", "Показывать прошедшую активность входов вспышками");
    for (QCheckBox* c : {checkBoxIn8QualLev_, checkBoxAllLedsDis_, checkBoxActSvStBlinkEn_})
        lg->addWidget(c);
    page->addWidget(leds);
    page->addStretch();
}

namespace {
// Four reaction lists of the relays and the first two outputs.
QGroupBox* ReactionGroup(const char* caption, QComboBox* (&lists)[4], const char* const (&names)[4]) {
    static const char* const labels[4] = {"Реле 1", "Реле 2", "Выход 1", "Выход 2"};
    auto* g = Group(caption);
    auto* grid = Tight(new QGridLayout(g));
    grid->setVerticalSpacing(2);
    for (int i = 0; i < 4; ++i) {
        lists[i] = List(names[i], items::Reaction());
        AddRow(grid, i, Caption(labels[i]), lists[i]);
    }
    grid->setColumnStretch(1, 1);
    return g;
}
} // namespace

// Page 12: the ARM input and the key table.
void TPages::BuildPanel4() {
    panel4_ = NewPanel("Panel4");
    auto* page = Tight(new QVBoxLayout(panel4_));

    auto* mode = Group(" Режим входа ");
    auto* ml = Tight(new QVBoxLayout(mode));
    ml->setSpacing(1);
    static const char* const modeNames[4] = {"RadioButtonPulsAD", "RadioButtonLevelAD", "RadioButtonPulsARM",
                                             "RadioButtonTouchAD"};
    static const char* const modeCaptions[4] = {
        "Смена режима ОХРАНА/НАБЛЮДЕНИЕ импульсом", "Активный уровень - ОХРАНА, неактивный - НАБЛЮДЕНИЕ",
        "Переход в режим ОХРАНА импульсом или TOUCH,", "Смена режима ОХРАНА/НАБЛЮДЕНИЕ - TOUCH"};
    for (int i = 0; i < 4; ++i) {
        armModeButtons_[i] = Named(new QRadioButton(QString::fromUtf8(modeCaptions[i])), modeNames[i]);
        ml->addWidget(armModeButtons_[i]);
        if (i == 2) {
            label22_ = Named(new ClickLabel(QStringLiteral("переход в режим НАБЛЮДЕНИЕ - TOUCH"),
                                            [pages = QPointer<TPages>(this)] {
                                                if (pages)
                                                    pages->Label22Click();
                                            }),
                             "Label22");
            // Under the button's caption, as its second line.
            const int indent = armModeButtons_[i]->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                               armModeButtons_[i]->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
            label22_->setContentsMargins(indent, 0, 0, 0);
            ml->addWidget(label22_);
        }
    }
    page->addWidget(mode);

    editDelayARM_ = UpDown("EditDelayARM", 0, 60, 1);
    auto* delay = Tight(new QHBoxLayout, 0);
    auto* delayText = Caption("Задержка взвода после поступления\nактивного уровня, С");
    delay->addWidget(delayText);
    delay->addWidget(editDelayARM_);
    delay->addStretch();
    page->addLayout(delay);

    static const char* const armNames[4] = {"ComboBoxArmToRele1", "ComboBoxArmToRele2", "ComboBoxArmToRele3",
                                            "ComboBoxArmToRele4"};
    static const char* const disarmNames[4] = {"ComboBoxDisarmToRele1", "ComboBoxDisarmToRele2",
                                               "ComboBoxDisarmToRele3", "ComboBoxDisarmToRele4"};
    auto* reactions = Tight(new QHBoxLayout, 0);
    reactions->addWidget(ReactionGroup("При переходе в реж. ОХРАНА ", comboBoxArmToRele_, armNames));
    reactions->addWidget(ReactionGroup(" Переход в НАБЛЮДЕНИЕ ", comboBoxDisarmToRele_, disarmNames));
    page->addLayout(reactions);

    comboBoxADHint_ = List("ComboBoxADHint", items::ReportKeyName());
    comboBoxADHint_->setFixedWidth(140);
    auto* hint = Tight(new QHBoxLayout, 0);
    hint->addWidget(Caption("В сообщении передавать"));
    hint->addWidget(comboBoxADHint_);
    hint->addStretch();
    page->addLayout(hint);

    stringGrid1_ = Named(new QTableWidget(8, 3), "StringGrid1");
    stringGrid1_->setItemDelegate(new KeyCellDelegate(stringGrid1_));
    stringGrid1_->setFixedWidth(345);
    stringGrid1_->setSelectionMode(QAbstractItemView::SingleSelection);
    stringGrid1_->setSelectionBehavior(QAbstractItemView::SelectItems);
    stringGrid1_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    stringGrid1_->setTabKeyNavigation(true);
    stringGrid1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stringGrid1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical header is the handle for dragging a row to a new place.
    QHeaderView* rows = stringGrid1_->verticalHeader();
    rows->setSectionsMovable(true);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(stringGrid1_->fontMetrics().height() + 3);
    rows->setFixedWidth(12);
    stringGrid1_->setVerticalHeaderLabels(QStringList(8, QString()));
    stringGrid1_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    stringGrid1_->horizontalHeader()->setMinimumSectionSize(8);
    stringGrid1_->horizontalHeader()->setHighlightSections(false);
    stringGrid1_->setFixedHeight(stringGrid1_->horizontalHeader()->sizeHint().height() +
                                 8 * rows->defaultSectionSize() + 2 * stringGrid1_->frameWidth());
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem;
            if (c == 0) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setTextAlignment(Qt::AlignCenter);
                item->setBackground(stringGrid1_->palette().color(QPalette::Button));
            }
            stringGrid1_->setItem(r, c, item);
        }
    connect(rows, &QHeaderView::sectionMoved, this, [this] { StringGrid1RowMoved(); });
    page->addWidget(stringGrid1_);
    page->addStretch();
}

// Pages 14 to 21: one input.
void TPages::BuildPanel6() {
    panel6_ = NewPanel("Panel6");
    auto* page = Tight(new QVBoxLayout(panel6_));

    label10_ = Named(Title(QStringLiteral("Вход 1")), "Label10");
    checkBoxSensEn_ = Check("CheckBoxSensEn", "Разрешен");
    comboBoxSensType_ = List("ComboBoxSensType", items::InputType());
    comboBoxSensType_->setFixedWidth(100);
    auto* head = Tight(new QHBoxLayout, 0);
    head->addWidget(label10_);
    head->addSpacing(12);
    head->addWidget(checkBoxSensEn_);
    head->addStretch();
    head->addWidget(Caption("Тип входа"));
    head->addWidget(comboBoxSensType_);
    page->addLayout(head);

    auto* names = Tight(new QGridLayout, 0);
    names->setVerticalSpacing(2);
    comboBoxSensName_ = NameList("ComboBoxSensName", {"SENSOR1", "ZONE1", "DOOR", "WINDOW", "HALL"});
    comboBoxSensActSt_ =
        NameList("ComboBoxSensActSt", {"ON", "OFF", "OPEN", "CLOSE", "MOVE", "SMOKE", "CLEAR"});
    comboBoxSensPassSt_ =
        NameList("ComboBoxSensPassSt", {"ON", "OFF", "OPEN", "CLOSE", "MOVE", "SMOKE", "CLEAR"});
    for (QComboBox* c : {comboBoxSensName_, comboBoxSensActSt_, comboBoxSensPassSt_})
        c->setFixedWidth(100);
    AddRow(names, 0, Caption("Название входа"), comboBoxSensName_);
    AddRow(names, 1, Caption("Название активного состояния входа"), comboBoxSensActSt_);
    AddRow(names, 2, Caption("Название пассивного состояния входа"), comboBoxSensPassSt_);
    names->setColumnStretch(0, 1);
    page->addLayout(names);

    auto* level = Group(" Активный входной уровень ");
    auto* lv = Tight(new QVBoxLayout(level));
    // The first item is as wide as the page allows: no side margins.
    lv->setContentsMargins(1, kMargin, 1, kMargin);
    comboBoxSensActLevel_ = List("ComboBoxSensActLevel", items::ActiveLevel());
    lv->addWidget(comboBoxSensActLevel_);
    page->addWidget(level);

    checkBox24HZone_ = Check("CheckBox24HZone", "Всегда контролировать этот вход (24 часа в сутки)");
    page->addWidget(checkBox24HZone_);

    auto* timing = Tight(new QGridLayout, 0);
    timing->setVerticalSpacing(2);
    comboBoxAverageTime_ = List("ComboBoxAverageTime", items::AverageTime());
    comboBoxAverageTime_->setFixedWidth(90);
    editAlarmDelay_ = UpDown("EditAlarmDelay", 0, 126, 2);
    editRecoveryTime_ = UpDown("EditRecoveryTime", 0, 63, 1);
    // The list sits on a row of its own so that the up-down column stays
    // narrow and the two-line captions beside it keep their whole text.
    auto* averageRow = Tight(new QHBoxLayout, 0);
    averageRow->addWidget(Caption("Время усреднения входного сгнала"));
    averageRow->addStretch();
    averageRow->addWidget(comboBoxAverageTime_);
    timing->addLayout(averageRow, 0, 0, 1, 2);
    timing->addWidget(
        Caption("Задержка выдачи сигнального сообщения\nи управления выходами при активизации входа, С"), 1,
        0);
    timing->addWidget(editAlarmDelay_, 1, 1, Qt::AlignLeft);
    timing->addWidget(Caption("Время восстановления опроса\nдатчика после срабатывания, Мин"), 2, 0);
    timing->addWidget(editRecoveryTime_, 2, 1, Qt::AlignLeft);
    timing->setColumnStretch(0, 1);
    page->addLayout(timing);

    checkBoxReleToAlarm_ = Check("CheckBoxReleToAlarm", "Все выходы/реле управляется тревожным событием");
    checkBoxListen_ = Check("CheckBoxListen", "Устанавливать соединение по номеру 1 из списка");
    page->addWidget(checkBoxReleToAlarm_);
    page->addWidget(checkBoxListen_);

    auto* zone = Group(" Границы тревожной зоны ");
    auto* zg = Tight(new QGridLayout(zone));
    zg->setVerticalSpacing(1);
    auto bar = [](const char* name) {
        auto* s = Named(new QSlider(Qt::Horizontal), name);
        s->setRange(0, 255);
        s->setPageStep(16);
        return s;
    };
    trackBarHiBarrier_ = bar("TrackBarHiBarrier");
    trackBarLoBarrier_ = bar("TrackBarLoBarrier");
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
    labelCurrentVal_->setAutoFillBackground(true);
    buttonVoltPerc_ = Named(new QPushButton(QStringLiteral("В")), "ButtonVoltPerc");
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
    zg->addWidget(buttonVoltPerc_, 0, 3, 3, 1, Qt::AlignVCenter);
    zg->setColumnStretch(1, 1);
    page->addWidget(zone);
    connect(trackBarHiBarrier_, &QSlider::valueChanged, this, [this] { TrackBarHiBarrierChange(); });
    connect(trackBarLoBarrier_, &QSlider::valueChanged, this, [this] { TrackBarLoBarrierChange(); });
    connect(buttonVoltPerc_, &QPushButton::clicked, this, &TPages::ButtonVoltPercClick);

    static const char* const actNames[4] = {"ComboBoxActRele1", "ComboBoxActRele2", "ComboBoxActRele3",
                                            "ComboBoxActRele4"};
    static const char* const passNames[4] = {"ComboBoxPassRele1", "ComboBoxPassRele2", "ComboBoxPassRele3",
                                             "ComboBoxPassRele4"};
    auto* reactions = Tight(new QHBoxLayout, 0);
    reactions->addWidget(ReactionGroup(" При переходе в акт. сост. ", comboBoxActRele_, actNames));
    reactions->addWidget(ReactionGroup(" При переходе в пасс. сост. ", comboBoxPassRele_, passNames));
    page->addLayout(reactions);
    page->addStretch();
}

// Pages 23 to 29: one relay or output.
void TPages::BuildPanel9() {
    panel9_ = NewPanel("Panel9");
    auto* page = Tight(new QVBoxLayout(panel9_), 6);
    page->setSpacing(6);

    label6_ = Named(Title(QStringLiteral("Реле 1")), "Label6");
    checkBoxReleEn_ = Check("CheckBoxReleEn", "Разрешено");
    auto* head = Tight(new QHBoxLayout, 0);
    head->addWidget(label6_);
    head->addSpacing(16);
    head->addWidget(checkBoxReleEn_);
    head->addStretch();
    page->addLayout(head);

    comboBoxReleName_ = NameList("ComboBoxReleName", {"RELAY", "OUT", "HEATER", "LAMP", "LOCK", "MOTOR"});
    comboBoxReleName_->setFixedWidth(100);
    auto* name = Tight(new QHBoxLayout, 0);
    name->addWidget(Caption("Название"));
    name->addWidget(comboBoxReleName_);
    name->addStretch();
    page->addLayout(name);

    auto* kind = Group(" Тип коммутации ");
    auto* kl = Tight(new QGridLayout(kind), 6);
    radioButtonReleLevel_ = Named(new QRadioButton(QStringLiteral("уровень")), "RadioButtonReleLevel");
    radioButtonRelePulse_ = Named(new QRadioButton(QStringLiteral("импульс")), "RadioButtonRelePulse");
    editRelePulseTime_ = UpDown("EditRelePulseTime", 1, 250, 1);
    kl->addWidget(radioButtonReleLevel_, 0, 0);
    kl->addWidget(radioButtonRelePulse_, 1, 0);
    kl->addWidget(editRelePulseTime_, 1, 1);
    kl->addWidget(Caption("Сек."), 1, 2);
    kl->setColumnStretch(3, 1);
    connect(radioButtonReleLevel_, &QRadioButton::toggled, this, [this] { RadioButtonReleLevelClick(); });
    connect(radioButtonRelePulse_, &QRadioButton::toggled, this, [this] { RadioButtonReleLevelClick(); });
    page->addWidget(kind);

    checkBoxSMSControlEn_ = Check("CheckBoxSMSControlEn", "Разрешено управлять командами по SMS");
    checkBoxDTMFControlEn_ = Check("CheckBoxDTMFControlEn", "Разрешено управлять по DTMF");
    checkBoxReleInversion_ = Check("CheckBoxReleInversion", "Инверсия выхода");
    for (QCheckBox* c : {checkBoxSMSControlEn_, checkBoxDTMFControlEn_, checkBoxReleInversion_})
        page->addWidget(c);
    page->addStretch();
    RadioButtonReleLevelClick();
}
