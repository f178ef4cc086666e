#pragma once
// Block 3, the connections block: memory 1 from address 512; eight
// connection records of 15 bytes.

#include "configurator/core/block.h"

#include <string>
#include <string_view>

namespace Modemeeprom {

using config::ConnectionsBlock;

// All zero, then each connection gets the number "+7" and both wait times
// 16 minutes.
void SetDefaults(ConnectionsBlock& b);

// connection 0 to 7; the text is the 18-position masked edit text
void SetPhone(ConnectionsBlock& b, int connection, std::string_view text);
std::string GetPhone(const ConnectionsBlock& b, int connection);

// The configurator always programs voice connections.
void ClearConnectionTypes(ConnectionsBlock& b);

} // namespace Modemeeprom
