#pragma once
// The configuration pages of the editor window: the page panels, their
// controls, moving them into the configuration image (StorePage) and filling
// them from it (ShowPage), and the page controls with behaviour of their own.
// The window (TForm1) owns one TPages and places its panels in the page area.
//
// Every control carries an object name (MaskEditPassword, ComboBoxDialPriority,
// TrackBarHiBarrier, StringGrid1, ...) so that the window, the services thread
// and the tests can find it. An edit with its up-down button is one QSpinBox
// named after the edit (EditDelayARM, EditAlarmDelay, ...).

#include "configurator/core/block.h"
#include "configurator/core/layout.h"
#include "configurator/core/pagetable.h"
#include "configurator/core/servicemessage.h"
#include "gui/userdialogs.h"

#include <QColor>
#include <QObject>
#include <QWidget>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// Request and state flags the pages hand to the controller services thread.
struct PageRequests {
    std::atomic<bool> clockEditActive{false};
    std::atomic<bool> setClockRequested{false};
    std::atomic<bool> sendPinRequested{false};

    // The clock text is written before setClockRequested is set and read by
    // the services thread after it has seen the flag; a copy under the lock.
    void SetClockText(const std::string& text) {
        std::lock_guard<std::mutex> g(clockLock_);
        clockText_ = text;
    }
    std::string ClockText() const {
        std::lock_guard<std::mutex> g(clockLock_);
        return clockText_;
    }

    // The PIN bytes of the image, written before sendPinRequested is set
    // (the page was stored first) and read by the services thread when it
    // takes the request.
    void SetPin(const std::array<uint8_t, 4>& pin) {
        std::lock_guard<std::mutex> g(clockLock_);
        pin_ = pin;
    }
    std::array<uint8_t, 4> Pin() const {
        std::lock_guard<std::mutex> g(clockLock_);
        return pin_;
    }

  private:
    mutable std::mutex clockLock_;
    std::string clockText_;
    std::array<uint8_t, 4> pin_{};
};

namespace pages {
struct PageContext;
class PageKind;
class CommonPage;
class ClockTestsPage;
class ArmInputPage;
class InputPage;
// What became of a key presented to the controller.
enum class KeyRegistration { Added, AlreadyInTable, TableFull };
} // namespace pages

class TPages : public QObject {
    Q_OBJECT
  public:
    // The panels are created as children of pageArea. selectedIndex gives the
    // tree index of the selected node (-1 for none).
    // Warnings are asked through dialogs.
    // With WhenNeeded a page kind is built when it is first asked for (shown,
    // stored, or one of its controls' behaviour called); a page never shown
    // costs nothing. Until the key table is built its cells read as empty,
    // as a table never shown does.
    enum class Building { AllAtOnce, WhenNeeded };
    TPages(config::ConfigImage& image, PageRequests& requests, QWidget* pageArea,
           std::function<int()> selectedIndex, gui::UserDialogs& dialogs,
           Building building = Building::AllAtOnce);
    ~TPages() override;

    // The panel of a tree index 0 to 29; several indexes share a panel. The
    // three picture pages (0, 13, 22) are the window's: nullptr here.
    QWidget* PanelFor(int index) const;

    // Controls of the page into the image / from the image. Indexes 0, 13,
    // 22 and every index outside 0 to 29 do nothing.
    void StorePage(int index);
    void ShowPage(int index);
    // The image as storing the page of index would make it, with the image
    // itself and the controls left as they are (what the page holds that is
    // not stored yet, for a copy of the configuration).
    config::ConfigImage WithPageStored(int index);
    // The control of the page of index that shows a field of its record (to
    // be focused); nullptr when the page has none.
    QWidget* ControlFor(int index, config::FieldId field, int record) const;
    // Every store runs inside scope (the window's document edit, which then
    // tells what the store changed); without one a store writes the image
    // directly.
    using StoreScope = std::function<void(const std::function<void()>& store)>;
    void SetStoreScope(StoreScope scope) { storeScope_ = std::move(scope); }
    // Told of every panel as it is built (the window watches the key table).
    void SetOnBuilt(std::function<void(QWidget* panel)> onBuilt) { onBuilt_ = std::move(onBuilt); }

    // Key table headers, row numbers and column widths (before page 12 is shown).
    void PrepareKeyTable();
    // Barrier and present-value labels in volts or percent for the selected page.
    void UpdateBarrierLabels();
    // Colour of the present-value label from the value, the barriers and the level.
    void UpdateCurrentValueColour();

    // --- Page controls with behaviour of their own (window's thread) ---

    // The clock page's "Установить": checks the typed controller time and,
    // when it is valid, asks the services thread to set the controller clock.
    // Runs on a mouse press on the button. Returns true when the request was made.
    bool Button2MouseDown();
    // The clock page's "Синхро.": the computer's time goes to the controller.
    void Button3Click();
    // Page 1's "Установить": stores the selected page, then asks for the PIN.
    void Button1Click();
    void ButtonVoltPercClick();
    // The label under "Переход в режим ОХРАНА импульсом или TOUCH,".
    void Label22Click();

    // --- What the controller services thread shows (window's thread) ---

    // Hands a message to the page kind registered for its service (the page
    // table's PanelServing): the clock page shows the two clocks, the input
    // page the present value of the input it was read for, the key page a
    // presented key's row while it is shown. False when no kind showed it:
    // a message of no page service, a page kind not built yet (its page was
    // never shown), or a page no longer shown.
    bool Deliver(const config::ServiceMessage& message);

    // A key presented to the controller (16 upper-case hexadecimal digits).
    using KeyRegistration = pages::KeyRegistration;
    // Puts the key into the first row whose key code is 16 blanks, with the
    // user name "KEY" and the row number. A key already in the table shows
    // the warning (through ShowWarning, so this returns when it was closed)
    // and changes nothing; a full table changes nothing.
    KeyRegistration RegisterKey(const QString& keyText);

    // Texts of the key table row 1 to 8 (in the order shown), for the services thread.
    QString KeyCodeCell(int row) const;
    QString UserNameCell(int row) const;

    // The remembered colour of the present-value label.
    QColor CurrentValueColour() const;

  protected:
    // Every warning of the pages goes through here: a modal warning box with
    // an OK button, asked through the window's dialogs.
    void ShowWarning(const QString& caption, const QString& text);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The page kind that shows a tree index; nullptr for the pictures and
    // for indexes outside the tree.
    pages::PageKind* KindFor(int index) const;
    // The page kind of a panel, built now if it was not yet.
    pages::PageKind* Kind(config::PagePanel panel) const;
    pages::CommonPage* Common() const;
    pages::ClockTestsPage* Clock() const;
    pages::ArmInputPage* ArmInput() const;
    pages::InputPage* Input() const;

    gui::UserDialogs& dialogs_;
    QWidget* pageArea_;
    StoreScope storeScope_;
    std::unique_ptr<pages::PageContext> context_;
    // By panel (config::PagePanel); the picture panels have none.
    mutable std::array<std::unique_ptr<pages::PageKind>, 10> kinds_;
    std::function<void(QWidget* panel)> onBuilt_;
    bool lazy_ = false;
};
