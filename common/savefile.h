#pragma once
// Saving a file so that a failure never destroys the previous one: the bytes
// go to a temporary file beside the target, which is flushed to disk and then
// renamed over the target (a new target is simply given its name).
//
// Where the file system offers it, the temporary file has no name while it is
// written, so a save killed then leaves nothing behind, and a new file gets
// its name at once when whole. Replacing a file still needs a name to rename
// from: "<name>.tmp<pid>-<n>" (the name's end shortened where the suffix would
// not fit, so any name that fits can be saved), given just before the rename,
// or from the start where unnamed files are not offered. A save killed between
// naming and renaming leaves that file behind, complete; the target itself is
// always whole, old or new. The next save of the same target removes such
// files of processes that no longer run (one whose process id has been taken
// again stays until that process ends).

#include <string>
#include <string_view>

namespace savefile {

// How the temporary file is made: Unnamed falls back to Named where the file
// system does not offer unnamed files. Named is there for the tests.
enum class Temporary { Unnamed, Named };

// Writes contents as the file path. False when anything fails (the folder is
// missing or not writable, the disk is full, the target exists and is write
// protected or no ordinary file); the previous file is then untouched and no
// temporary remains. A replaced file keeps its mode and, where the user may
// give it, its owner; a new one gets the mode the umask leaves of 0666.
bool WriteWhole(const std::string& path, std::string_view contents, Temporary first = Temporary::Unnamed);

// Writes contents as the new file path with the given mode (less the umask),
// never replacing anything: false with errno EEXIST when path exists. The
// file appears whole or not at all.
bool WriteNew(const std::string& path, std::string_view contents, unsigned mode = 0666);

// Reads at most maxBytes of the file, opened for reading only. False when the
// file cannot be opened or read.
bool ReadUpTo(const std::string& path, size_t maxBytes, std::string& out);

} // namespace savefile
