#pragma once
// The per-user folders of the XDG base directory rules, where the programs
// keep what is theirs beyond the working files: the history of transfers
// under the data home, the recovery copies under the state home.

#include <string>

namespace xdg {

// The folder named by the environment variable when it holds an absolute
// path, otherwise $HOME/fallback (the home folder from the password database
// when HOME is unset or relative); "" when neither is known. No trailing
// slash.
std::string BaseFolder(const char* variable, const char* fallback);

// $XDG_DATA_HOME, else ~/.local/share.
std::string DataHome();
// $XDG_STATE_HOME, else ~/.local/state.
std::string StateHome();

// Makes a folder and the folders above it that are missing (new ones with
// mode 0700). True when the folder exists afterwards.
bool MakeFolders(const std::string& path);

} // namespace xdg
