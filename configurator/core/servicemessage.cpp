/*
 * Maps each service message to the page service whose page kind takes it, or to None for the
 * messages the window keeps.
 */
#include "configurator/core/servicemessage.h"

namespace config {

PageService MessageService(const ServiceMessage& message) {
    // std::visit needs an overload for every alternative of the variant, so a new message type
    // fails to compile until it gets one here.
    struct Service {
        PageService operator()(const ComputerClockShown&) const { return PageService::Clock; }
        PageService operator()(const ControllerClockShown&) const { return PageService::Clock; }
        PageService operator()(const InputValueShown&) const { return PageService::InputValue; }
        PageService operator()(const KeyRowShown&) const { return PageService::Keys; }
        PageService operator()(const StatePanelShown&) const { return PageService::None; }
        PageService operator()(const FirmwarePanelShown&) const { return PageService::None; }
        PageService operator()(const DuplicateKeyShown&) const { return PageService::None; }
    };
    return std::visit(Service{}, message);
}

} // namespace config
