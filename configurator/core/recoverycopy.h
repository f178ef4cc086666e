#pragma once
// The recovery copy of the configuration an editor window holds: written
// shortly after every change (edits on the page shown included) and removed
// when the window closes cleanly, so that a killed program, a flat battery or
// a power cut loses nothing. At the next start in the same working folder a
// copy that differs from the working configuration is offered back.
//
// The copy is an ordinary .cnt file in $XDG_STATE_HOME/gkt4100/ostrel/
// (~/.local/state without XDG_STATE_HOME), one per working folder: its name
// is a hash of the folder's path, so a copy left in one folder is never
// offered in another.

#include "configurator/core/block.h"

#include <string>
#include <string_view>

namespace config {

// The recovery copy for a working folder (an absolute path); "" when no home
// folder is known.
std::string RecoveryCopyPath(const std::string& workingFolder);

// Writes the copy's bytes (a whole .cnt file) through a temporary file that
// is flushed and renamed over the copy; the folder is made when missing.
// False when the copy could not be written (the previous one is then whole).
bool WriteRecoveryCopy(const std::string& path, std::string_view cntBytes);

// What a start finds. A copy that is damaged or short, or holds what the
// working configuration holds, is removed and counts as none.
enum class RecoveryFound { None, Differs };
RecoveryFound FindRecoveryCopy(const std::string& path, const ConfigImage& working, ConfigImage& copy);

// Removes the copy (a missing one is no error).
void RemoveRecoveryCopy(const std::string& path);

} // namespace config
