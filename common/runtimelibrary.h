#pragma once
// A shared library loaded by name when it is first needed rather than with
// the program, for libraries most starts never use: loaded once per process,
// from any thread, and never unloaded once its functions were found.

#include <dlfcn.h>
#include <mutex>
#include <string>

namespace common {

class RuntimeLibrary {
  public:
    // `name` is a file name as dlopen takes it (the library's soname).
    explicit RuntimeLibrary(std::string name) : name_(std::move(name)) {}
    RuntimeLibrary(const RuntimeLibrary&) = delete;
    RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;

    // Loads the named library instead (tests use it). False, and nothing
    // changes, once loading was tried.
    bool UseName(const std::string& name);

    // Loads the library on the first call and has `find` look up the
    // functions the caller needs (with Find); false when the library cannot
    // be loaded or `find` returns false, and the library is then let go.
    // Later calls give the first call's answer without calling `find`, so
    // what `find` filled stays valid while the answer is true.
    template <typename FindAll> bool Load(FindAll&& find) {
        std::lock_guard lock(mutex_);
        if (!tried_) {
            tried_ = true;
            loaded_ = Open() && find(*this);
            if (!loaded_)
                Close();
        }
        return loaded_;
    }

    // Finds the named function into a typed pointer; false when the library
    // has none of that name. Only inside Load's `find`.
    template <typename F> bool Find(const char* symbol, F& function) {
        function = reinterpret_cast<F>(dlsym(handle_, symbol));
        if (function == nullptr)
            error_ = name_ + ": no function " + symbol;
        return function != nullptr;
    }

    // Why the library could not be used (empty while it can, or before it
    // was tried).
    std::string Error() const;

  private:
    bool Open();
    void Close();

    mutable std::mutex mutex_;
    std::string name_;
    void* handle_ = nullptr;
    bool tried_ = false;
    bool loaded_ = false;
    std::string error_;
};

} // namespace common
