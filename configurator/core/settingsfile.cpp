/*
 * Ties the settings file to the shared portsettings code. All four functions pass one format, so
 * reading, parsing and writing use the same header text and magic number.
 */
#include "configurator/core/settingsfile.h"

#include "common/portsettings.h"

namespace config {

namespace {
// The header text and magic number that every function here hands to portsettings.
constexpr portsettings::Format kFormat{"[DORIzuvCfg]", 0x20B84285};
} // namespace

int ReadSettingsFile(const std::string& path, std::string& portName) {
    return portsettings::Read(kFormat, path, portName);
}
int ParseSettingsFile(std::string_view bytes, std::string& portName) {
    return portsettings::Parse(kFormat, bytes, portName);
}
std::string SettingsFileBytes(const std::string& portName) {
    return portsettings::Bytes(kFormat, portName);
}
int WriteSettingsFile(const std::string& path, const std::string& portName) {
    return portsettings::Write(kFormat, path, portName);
}

} // namespace config
