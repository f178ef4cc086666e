#pragma once
// Saving a file so that a failure never destroys the previous one: the bytes
// go to a temporary file beside the target, which is flushed to disk and then
// renamed over the target.

#include <string>
#include <string_view>

namespace savefile {

// Writes contents as the file path. False when anything fails (the folder is
// missing or not writable, the disk is full, the target exists and is write
// protected); the previous file is then untouched and no temporary remains.
bool WriteWhole(const std::string& path, std::string_view contents);

// Reads at most maxBytes of the file, opened for reading only. False when the
// file cannot be opened or read.
bool ReadUpTo(const std::string& path, size_t maxBytes, std::string& out);

} // namespace savefile
