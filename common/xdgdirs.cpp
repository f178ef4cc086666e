/*
 * Finds the per-user XDG data and state folders and creates folder chains. DataHome and StateHome
 * both go through BaseFolder, which prefers an absolute environment value and otherwise builds a
 * path under the home folder. MakeFolders stands apart: it walks a path prefix by prefix and
 * creates whatever is missing.
 */
#include "common/xdgdirs.h"

#include <cerrno>
#include <cstdlib>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xdg {

std::string BaseFolder(const char* variable, const char* fallback) {
    std::string base;
    // An empty or relative value counts as unset, so the fallback under the home folder is used
    // instead.
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
        base = value;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            const passwd* pw = ::getpwuid(::getuid());
            home = pw != nullptr ? pw->pw_dir : nullptr;
        }
        if (home == nullptr || home[0] != '/')
            return {};
        base = std::string(home) + "/" + fallback;
    }
    // Trailing slashes go, but a lone "/" is kept: "/home/u//" becomes "/home/u".
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

std::string DataHome() {
    return BaseFolder("XDG_DATA_HOME", ".local/share");
}

std::string StateHome() {
    return BaseFolder("XDG_STATE_HOME", ".local/state");
}

bool MakeFolders(const std::string& path) {
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 skips a leading slash. For "/a/b" the prefixes are "/a" and then
        // the whole path, once find returns npos.
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty())
            continue;
        // EEXIST is also returned when a plain file sits in the way, which is why the final stat
        // must still confirm a folder.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace xdg
