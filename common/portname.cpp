/*
 * Converts between COM numbers, device paths and short display names. It also packs a full port
 * name into the length-prefixed tail that follows a settings file's fixed bytes. EncodeTail and
 * DecodeTail round-trip any name of 1 to 255 bytes.
 */
#include "common/portname.h"

#include <filesystem>
#include <system_error>

namespace portname {
namespace {
using namespace std::string_view_literals;
// A NUL and "PORT": five bytes. (Built from a string_view literal, since a
// plain literal would end at its NUL.)
constexpr std::string_view kTailMarker = "\0PORT"sv;
static_assert(kTailMarker.size() == 5);
} // namespace

std::optional<int> ComNumber(std::string_view name) {
    // Only one digit from 1 to 8 counts, so "COM0", "COM9" and "COM10" give nothing.
    if (name.size() == 4 && name.substr(0, 3) == "COM" && name[3] >= '1' && name[3] <= '8')
        return name[3] - '0';
    return std::nullopt;
}

std::string ComName(int n) {
    return "COM" + std::to_string(n);
}

std::string DevicePath(std::string_view name) {
    if (auto n = ComNumber(name))
        return "/dev/ttyS" + std::to_string(*n - 1);
    return std::string(name);
}

std::string ShortName(std::string_view name) {
    if (ComNumber(name))
        return std::string(name);
    std::error_code ec;
    const auto resolved = std::filesystem::canonical(std::filesystem::path(name), ec);
    // A path that cannot be resolved, such as a missing device or a broken link, is used exactly
    // as given.
    const std::string path = ec ? std::string(name) : resolved.string();
    constexpr std::string_view kDev = "/dev/";
    // The strict greater-than keeps "/dev/" itself from turning into an empty name; "/dev/pts/3"
    // gives "pts/3".
    if (path.size() > kDev.size() && path.compare(0, kDev.size(), kDev) == 0)
        return path.substr(kDev.size());
    return path;
}

std::string EncodeTail(std::string_view name) {
    if (name.empty() || name.size() > 255)
        return {};
    std::string tail(kTailMarker);
    tail += static_cast<char>(name.size());
    tail += name;
    return tail;
}

std::optional<std::string> DecodeTail(std::string_view bytes) {
    if (bytes.size() < kTailMarker.size() + 1 || bytes.substr(0, kTailMarker.size()) != kTailMarker)
        return std::nullopt;
    // The length byte is read unsigned, so a length of 200 stays 200 instead of going negative.
    const size_t len = static_cast<uint8_t>(bytes[kTailMarker.size()]);
    const auto name = bytes.substr(kTailMarker.size() + 1);
    if (len == 0 || name.size() < len)
        return std::nullopt;
    return std::string(name.substr(0, len));
}

} // namespace portname
