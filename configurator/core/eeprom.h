#pragma once
// Block 1, the settings block: memory 1 from address 0.

#include "configurator/core/block.h"
#include "configurator/core/layout.h"

#include <string>
#include <string_view>

namespace Eeprom {

using config::SettingsBlock;

// Factory defaults: writes exactly the default bits and leaves every other
// bit and byte (110 to 255 included) as it is.
void SetDefaults(SettingsBlock& b);

// Digit fields. The Set accessors take the fixed-width text of a masked edit
// (blanks in empty positions); the Get accessors give the text without blanks.
void SetSmsCentre(SettingsBlock& b, std::string_view text);
std::string GetSmsCentre(const SettingsBlock& b);
void SetPin(SettingsBlock& b, std::string_view text);
std::string GetPin(const SettingsBlock& b);
void SetDtmfPassword(SettingsBlock& b, std::string_view text);
std::string GetDtmfPassword(const SettingsBlock& b);

// SMS password: the text without its blanks, then one NUL and 0xFF in every
// remaining byte (an 8-character password has neither). Reading stops before
// the first NUL.
void SetSmsPassword(SettingsBlock& b, std::string_view text);
std::string GetSmsPassword(const SettingsBlock& b);

// Test point i (0 to 3) as "HH:MM". SetTestTime empties the point (hour,
// minute and period 0) and returns false when none of the four digit places
// holds a digit; otherwise it clamps the hour to 23 and the minute to 59.
bool SetTestTime(SettingsBlock& b, int point, std::string_view text);
// Gives "HH:MM"; a stored time out of range is repaired in the block (hour,
// minute and period 0) and given as "--:--" with the result false.
bool GetTestTime(SettingsBlock& b, int point, std::string& text);
// The same text without repairing anything.
std::string TestTimeText(const SettingsBlock& b, int point);

} // namespace Eeprom
