#pragma once
// The faults of the controller model that spoil a reply, for tables of cases:
// set on every request they make the identification fail; limited to one
// command (onlyCommand) they hit that command only.

#include "simulator/controller.h"

namespace testsupport {

struct ReplyFault {
    const char* name;
    void (*set)(gktsim::Faults&);
    bool comesShort; // fewer characters than the reply has arrive
};

inline constexpr ReplyFault kReplyFaults[] = {
    {"no reply", [](gktsim::Faults& f) { f.noReply = true; }, true},
    {"short replies", [](gktsim::Faults& f) { f.shortReplies = -1; }, true},
    {"bad checksum", [](gktsim::Faults& f) { f.badChecksum = true; }, false},
    {"wrong echo", [](gktsim::Faults& f) { f.wrongEcho = true; }, false},
};

} // namespace testsupport
