#pragma once
// For tests of libraries loaded when first used: whether a library is
// loaded in this process, and the end of a death-test child that reports
// every check that failed.

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace testsupport {

inline bool Loaded(const char* name) {
    void* handle = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

// Ends the child process: 0 when every check held, else 1 with what failed.
[[noreturn]] inline void Exit(const std::string& failed) {
    if (!failed.empty())
        std::fprintf(stderr, "%s\n", failed.c_str());
    std::exit(failed.empty() ? 0 : 1);
}

} // namespace testsupport
