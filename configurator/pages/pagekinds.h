#pragma once
// One class per page kind behind the TPages front: each builds its panel,
// binds its controls to their fields once (a binding list that Show and
// Store iterate), and keeps the controls that need code of their own.

#include "configurator/core/block.h"
#include "configurator/core/inputscale.h"
#include "configurator/core/servicemessage.h"
#include "configurator/pages/pagefields.h"
#include "configurator/pages/pages.h"

#include <QObject>
#include <QString>

#include <functional>

class QDateTime;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTableWidget;

namespace pages {

// What the page kinds share with the front and the window.
struct PageContext {
    config::ConfigImage& image;
    PageRequests& requests;
    QWidget* pageArea;
    std::function<int()> selectedIndex;
    std::function<void(const QString& caption, const QString& text)> warn;
    std::function<void(int index)> storePage;
};

class PageKind : public QObject {
  public:
    PageKind(PageContext& context, const char* panelName);
    QWidget* Panel() const { return panel_; }
    // The controls of one record of the page from the image / into the image.
    virtual void Show(int record) { pagefields::ShowAll(bindings_, context_.image, record); }
    virtual void Store(int record) { pagefields::StoreAll(bindings_, context_.image, record); }
    // A message of the service registered to this kind's pages (window's
    // thread). False when the kind did not show it (its page is not shown).
    virtual bool Serve(const config::ServiceMessage& message) {
        (void)message;
        return false;
    }
    // The control that shows a field of the record on display (the one to
    // focus); nullptr when the page has none for it.
    virtual QWidget* ControlOf(config::FieldId field, int record) const;

  protected:
    // Binds a control to its field and gives the control back.
    template <class W> W* Bind(W* control, config::FieldId field, int fixedRecord = -1) {
        bindings_.push_back({control, field, fixedRecord});
        return control;
    }
    // A group of the four reaction lists (relays 1, 2, outputs 1, 2), each
    // bound to its field.
    QGroupBox* ReactionLists(const char* caption, const char* const (&names)[4],
                             const config::FieldId (&fields)[4]);
    // The pages' small face, set on every control once the panel is built.
    void SetPageFont();

    PageContext& context_;
    QWidget* panel_;
    pagefields::Bindings bindings_;
};

// Common connection parameters: passwords, PIN, SMS centre, dial priority.
class CommonPage : public PageKind {
  public:
    explicit CommonPage(PageContext& context);
    void Button1Click();
};

// One connection of eight.
class ConnectionPage : public PageKind {
  public:
    explicit ConnectionPage(PageContext& context);
    void Show(int record) override;
    void Store(int record) override;

  private:
    QLabel* label74_ = nullptr;
    QComboBox* comboBoxVoiceData_ = nullptr;
};

// Test points and the two clocks.
class ClockTestsPage : public PageKind {
  public:
    explicit ClockTestsPage(PageContext& context);
    void Show(int record) override;
    void Store(int record) override;
    bool Serve(const config::ServiceMessage& message) override;
    QWidget* ControlOf(config::FieldId field, int record) const override;
    bool Button2MouseDown();
    void Button3Click();
    void ShowControllerClock(int day, int month, int year, int hour, int minute);
    void ShowComputerClock(const QDateTime& now);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* maskEditTestTime_[4] = {};
    QComboBox* comboBoxTestTime_[4] = {};
    QLineEdit* maskEditContrCurTime_ = nullptr;
    QLineEdit* maskEditPCCurTime_ = nullptr;
    QPushButton* button2_ = nullptr;
};

// External power, battery, indicators.
class PowerPage : public PageKind {
  public:
    explicit PowerPage(PageContext& context);
};

// The ARM input and the key table.
class ArmInputPage : public PageKind {
  public:
    explicit ArmInputPage(PageContext& context);
    void Show(int record) override;
    void Store(int record) override;
    bool Serve(const config::ServiceMessage& message) override;
    QWidget* ControlOf(config::FieldId field, int record) const override;
    void PrepareKeyTable();
    void Label22Click();
    void SetKeyRow(int row, const QString& code, const QString& name);
    KeyRegistration RegisterKey(const QString& keyText);
    QString KeyCodeCell(int row) const;
    QString UserNameCell(int row) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void StringGrid1RowMoved();

    QRadioButton* armModeButtons_[4] = {}; // PulsAD, LevelAD, PulsARM, TouchAD
    QTableWidget* stringGrid1_ = nullptr;
    bool restoringRows_ = false;
    int dragRow_ = -1; // the row whose "№" cell was pressed
};

// One input of eight.
class InputPage : public PageKind {
  public:
    explicit InputPage(PageContext& context);
    void Show(int record) override;
    bool Serve(const config::ServiceMessage& message) override;
    void UpdateBarrierLabels();
    void UpdateCurrentValueColour();
    void ButtonVoltPercClick();
    void SetCurrentValue(int value);
    config::ZoneColour CurrentValueColour() const { return currentValueColour_; }

  private:
    void TrackBarHiBarrierChange();
    void TrackBarLoBarrierChange();

    config::ZoneColour currentValueColour_ = config::ZoneColour::ButtonFace;
    QLabel* label10_ = nullptr;
    QCheckBox* checkBoxListen_ = nullptr;
    QComboBox* comboBoxSensActLevel_ = nullptr;
    QSlider* trackBarHiBarrier_ = nullptr;
    QSlider* trackBarLoBarrier_ = nullptr;
    QProgressBar* progressBarCurrentVal_ = nullptr;
    QLabel* labelHiBarrier_ = nullptr;
    QLabel* labelLoBarrier_ = nullptr;
    QLabel* labelCurrentVal_ = nullptr;
    QPushButton* buttonVoltPerc_ = nullptr;
};

// One relay or output of seven.
class OutputPage : public PageKind {
  public:
    explicit OutputPage(PageContext& context);
    void Show(int record) override;
    void Store(int record) override;
    QWidget* ControlOf(config::FieldId field, int record) const override;

  private:
    void RadioButtonReleLevelClick();

    QLabel* label6_ = nullptr;
    QCheckBox* checkBoxReleEn_ = nullptr;
    QRadioButton* radioButtonReleLevel_ = nullptr;
    QRadioButton* radioButtonRelePulse_ = nullptr;
    QSpinBox* editRelePulseTime_ = nullptr;
};

} // namespace pages
