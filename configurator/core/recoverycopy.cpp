/*
 * Maps a working folder to a fixed-length file name under the state home, writes the
 * configuration's file bytes there, and at start compares what it finds with the working
 * configuration. RecoveryCopyPath gives the path the other functions take, and an empty path makes
 * each of them do nothing. FindRecoveryCopy removes a copy it rejects and hands back only one
 * whose file bytes differ.
 */
#include "configurator/core/recoverycopy.h"

#include "common/savefile.h"
#include "common/xdgdirs.h"
#include "configurator/core/cntfile.h"

#include <cstdint>
#include <cstdio>

#include <unistd.h>

namespace config {

namespace {

// 64-bit FNV-1a: a stable name for a folder's path, whatever bytes it holds.
uint64_t PathHash(std::string_view text) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// No slash, or only the leading one, gives the root: "/home/u/x.cnt" gives "/home/u", while
// "/x.cnt" and "x.cnt" give "/".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

std::string RecoveryCopyPath(const std::string& workingFolder) {
    const std::string base = xdg::StateHome();
    if (base.empty())
        return {};
    char name[32];
    // The hash is zero-padded to 16 hex digits, so every name is 20 characters and fits name[32]
    // with its terminator.
    std::snprintf(name, sizeof name, "%016llx.cnt", static_cast<unsigned long long>(PathHash(workingFolder)));
    return base + "/gkt4100/ostrel/" + name;
}

bool WriteRecoveryCopy(const std::string& path, std::string_view cntBytes) {
    if (path.empty() || !xdg::MakeFolders(FolderOf(path)))
        return false;
    return savefile::WriteWhole(path, cntBytes);
}

RecoveryFound FindRecoveryCopy(const std::string& path, const ConfigImage& working, ConfigImage& copy) {
    if (path.empty())
        return RecoveryFound::None;
    // A read that fails returns None and leaves the file in place; only a read that succeeds is
    // checked and may lead to removal.
    std::string bytes;
    // One byte more than a whole file tells a file that is too long.
    if (!savefile::ReadUpTo(path, kCntFileSize + 1, bytes))
        return RecoveryFound::None;
    // The copy is parsed into a duplicate of the working image, and the two are compared as file
    // bytes: an equal copy holds nothing to recover.
    ConfigImage read = working;
    if (bytes.size() != kCntFileSize || ParseCntFile(bytes, read) != kCntOk ||
        CntFileBytes(read) == CntFileBytes(working)) {
        RemoveRecoveryCopy(path);
        return RecoveryFound::None;
    }
    copy = read;
    return RecoveryFound::Differs;
}

void RemoveRecoveryCopy(const std::string& path) {
    if (!path.empty())
        ::unlink(path.c_str());
}

} // namespace config
