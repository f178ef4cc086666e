/*
 * Gives the voice programmer's settings file its own header text and check number, and leaves
 * reading, writing and the byte layout to the shared port-settings code.
 */
#include "voice/core/settingsfile.h"

#include "common/portsettings.h"

namespace voice {

namespace {
constexpr portsettings::Format kFormat{"[VokaloCfg]", 0x58F5B912};
} // namespace

int ReadSettingsFile(const std::string& path, std::string& portName) {
    return portsettings::Read(kFormat, path, portName);
}
std::string SettingsFileBytes(const std::string& portName) {
    return portsettings::Bytes(kFormat, portName);
}
int WriteSettingsFile(const std::string& path, const std::string& portName) {
    return portsettings::Write(kFormat, path, portName);
}

} // namespace voice
