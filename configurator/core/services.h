#pragma once
// The controller services of the configuration programmer: one pass of the
// services thread, which identifies the controller and serves the page shown
// (send the PIN, read and set the clock, register presented keys, show an
// input's value). No Qt and no thread here: the window's services thread
// copies its state into a ServicesState, runs RunServicesPass, writes back
// the request flags the pass consumed, and forwards what the ServicesSink is
// told to the window's thread.
//
// Every exchange of a pass goes through the exchange layer (link/exchange.h),
// clears both queues first and is not repeated: a failed service runs again
// on the next pass.

#include "configurator/core/block.h"
#include "link/commands.h"
#include "link/port.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace config {

constexpr int kKeyTableRows = 8;

// What a pass reads of the window. The window fills it at the start of a
// pass; the pass clears the request flag it serves before its request is
// sent, and tells the sink (TakeRequest) so that the window clears its own
// flag at that moment.
struct ServicesState {
    int pageIndex = -1;             // the selected tree index, -1: none
    bool portSetupActive = false;   // the COM port dialog is open
    bool sendPinRequested = false;  // the PIN button was pressed
    bool setClockRequested = false; // a clock button was pressed
    bool clockEditActive = false;   // the controller clock field has the focus
    std::string clockText;          // "dd.mm.yy hh:mm:ss" to set the clock to
    std::array<uint8_t, 4> pin{};   // the settings block's PIN field as it stands
    // Column 1 (key code) of the key table's rows 1 to 8, as shown.
    std::array<std::string, kKeyTableRows> keys;
};

// The requests a pass takes from the window's flags.
enum class ServiceRequest : uint8_t { SendPin, SetClock };

// What a pass has the window show. Called on the services thread; the window
// forwards each call to its own thread, in order.
class ServicesSink {
  public:
    virtual ~ServicesSink() = default;
    // Called before every exchange, with the port free: a paused thread is
    // held here. False ends the pass at once, showing nothing more (the
    // window is closing).
    virtual bool BeforeExchange() { return true; }
    // The pass serves a pending request; its request is sent next. The
    // window clears its flag here and may bring the request's data (the
    // PIN, clockText) in state up to date.
    virtual void TakeRequest(ServiceRequest request, ServicesState& state) {
        (void)request;
        (void)state;
    }
    // Status bar panel 3: the port, controller or state text.
    virtual void SetStatePanel(const std::string& text) = 0;
    // Status bar panel 2: the firmware identifier ("" to clear).
    virtual void SetFirmwarePanel(const std::string& text) = 0;
    // The computer clock field: this local date and time.
    virtual void SetComputerClock(const std::tm& now) = 0;
    // The controller clock field: day, month, two-digit year, hours and
    // minutes as the controller sent them (the field adds the fixed seconds).
    virtual void SetControllerClock(const gktlink::ClockFields& clock) = 0;
    // The input bar (0 to 255); the barrier labels and the value colour
    // follow it.
    virtual void SetInputValue(int value) = 0;
    // A presented key goes into key table row (1 to 8): code and user name.
    virtual void SetKeyRow(int row, const std::string& code, const std::string& name) = 0;
    // The warning message box for a key already in the table (OK button);
    // returns when it was closed.
    virtual void WarnDuplicateKey(const std::string& text, const std::string& caption) = 0;
};

// PollControllerState's answer when no usable controller answered.
constexpr uint8_t kNoController = 255;

// The services' identification: up to three attempts (each drops one stray
// character, then exchanges once), then panels 2 and 3 as the reply says.
// Gives the controller state code, or kNoController.
uint8_t PollControllerState(gktlink::Port& port, ServicesSink& sink);

// One pass for state.pageIndex, at the local time now (the computer clock
// field of the clock page). The window's thread owns everything it reads;
// see ServicesState for the request flags.
void RunServicesPass(gktlink::Port& port, ServicesState& state, ServicesSink& sink, const std::tm& now);
// The same at the present local time.
void RunServicesPass(gktlink::Port& port, ServicesState& state, ServicesSink& sink);

// ---- Clock text: the one place where it is read ---------------------------

// Day (positions 0-1), month (3-4), year (6-7), hours (9-10) and minutes
// (12-13) of "dd.mm.yy hh:mm:ss", each read like a C decimal conversion of
// its two characters alone (leading blanks skipped, digits up to a non-digit,
// 0 without a digit or beyond the text) and taken modulo 256. The separators
// are not looked at.
gktlink::ClockFields ParseClockText(std::string_view text);
// One such field: the two characters at pos.
uint8_t ClockTextField(std::string_view text, size_t pos);

// The 4 bytes of the settings block's PIN field as they stand: what the PIN
// request writes to the controller.
std::array<uint8_t, 4> PinBytes(const ConfigImage& image);

// ---- Key table ------------------------------------------------------------

// Where a presented key goes: a row that already holds it (a warning), the
// first row whose key code is 16 blanks (the key and "KEY<row>" go there), or
// nowhere when the table is full. Rows count from 1.
struct KeyPlacement {
    enum class Kind : uint8_t { Duplicate, NewRow, Full } kind = Kind::Full;
    int row = 0;
};
KeyPlacement PlaceKey(const std::array<std::string, kKeyTableRows>& keys, const std::string& code);

} // namespace config
