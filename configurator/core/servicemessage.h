#pragma once
// What a pass of the controller services has the window show, as one value.
// The services thread posts each message in the order the pass makes them;
// the window's thread hands it to the page kind registered for its service
// (the page table's PanelServing) or, for the status panels and the
// duplicate-key warning, keeps it itself.

#include "configurator/core/pagetable.h"
#include "configurator/core/services.h"
#include "link/commands.h"

#include <ctime>
#include <string>
#include <variant>

namespace config {

// Status bar panel 3: the port, controller or state text.
struct StatePanelShown {
    std::string text;
};
// Status bar panel 2: the firmware identifier ("" to clear).
struct FirmwarePanelShown {
    std::string text;
};
// The clock page's computer clock field: this local date and time.
struct ComputerClockShown {
    std::tm now{};
};
// The clock page's controller clock field, as the controller sent it.
struct ControllerClockShown {
    gktlink::ClockFields clock;
};
// The input bar of the input page the value was read for (tree index).
struct InputValueShown {
    int page = -1;
    int value = 0;
};
// A presented key for key table row 1 to 8: code and user name.
struct KeyRowShown {
    int row = 0;
    std::string code;
    std::string name;
};
// The warning for a key already in the table; the pass waits until it was
// closed.
struct DuplicateKeyShown {
    std::string text;
    std::string caption;
};

using ServiceMessage = std::variant<StatePanelShown, FirmwarePanelShown, ComputerClockShown,
                                    ControllerClockShown, InputValueShown, KeyRowShown, DuplicateKeyShown>;

// The page service a message belongs to; PageService::None for the window's
// own (the status panels, the warning).
PageService MessageService(const ServiceMessage& message);

// A services sink that turns everything a pass shows into messages and posts
// them. page is the tree index the pass runs for (the input value's page).
class MessageSink : public ServicesSink {
  public:
    virtual void Post(ServiceMessage message) = 0;

    void SetStatePanel(const std::string& text) override { Post(StatePanelShown{text}); }
    void SetFirmwarePanel(const std::string& text) override { Post(FirmwarePanelShown{text}); }
    void SetComputerClock(const std::tm& now) override { Post(ComputerClockShown{now}); }
    void SetControllerClock(const gktlink::ClockFields& clock) override { Post(ControllerClockShown{clock}); }
    void SetInputValue(int value) override { Post(InputValueShown{page, value}); }
    void SetKeyRow(int row, const std::string& code, const std::string& name) override {
        Post(KeyRowShown{row, code, name});
    }
    void WarnDuplicateKey(const std::string& text, const std::string& caption) override {
        Post(DuplicateKeyShown{text, caption});
    }

    int page = -1;
};

} // namespace config
