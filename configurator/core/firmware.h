#pragma once
// The controller firmware the configuration programmer works with: its
// transfers and its services thread hand this list to the identification.
// 8 characters each, compared exactly.

#include <string_view>

namespace config {

inline constexpr std::string_view kConfiguratorFirmware[3] = {"QN.01.03", "QN.02.03", "WT.01.00"};

} // namespace config
