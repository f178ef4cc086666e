#pragma once
// Block 2, the names block: memory 1 from address 256. Every field is an
// 8-byte text field.

#include "configurator/core/block.h"

#include <string>
#include <string_view>

namespace Exteeprom {

using config::NamesBlock;

// All zero, then "SENSOR1".."SENSOR8" with "ON" and "OFF", "RELE1", "RELE2",
// "OUT1".."OUT5".
void SetDefaults(NamesBlock& b);

// input 0 to 7
std::string GetInputName(const NamesBlock& b, int input);
void SetInputName(NamesBlock& b, int input, std::string_view text);
std::string GetActiveStateName(const NamesBlock& b, int input);
void SetActiveStateName(NamesBlock& b, int input, std::string_view text);
std::string GetPassiveStateName(const NamesBlock& b, int input);
void SetPassiveStateName(NamesBlock& b, int input, std::string_view text);
// output record 0 to 6: relay 1, relay 2, outputs 1 to 5
std::string GetOutputName(const NamesBlock& b, int output);
void SetOutputName(NamesBlock& b, int output, std::string_view text);

} // namespace Exteeprom
