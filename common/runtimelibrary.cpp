#include "common/runtimelibrary.h"

namespace common {

bool RuntimeLibrary::UseName(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (tried_)
        return false;
    name_ = name;
    return true;
}

std::string RuntimeLibrary::Error() const {
    std::lock_guard lock(mutex_);
    return loaded_ ? std::string() : error_;
}

bool RuntimeLibrary::Open() {
    // Its symbols stay its own, so nothing else binds to them by chance.
    handle_ = dlopen(name_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error_ = why != nullptr ? why : name_ + ": cannot be loaded";
    }
    return handle_ != nullptr;
}

void RuntimeLibrary::Close() {
    if (handle_ != nullptr)
        dlclose(handle_);
    handle_ = nullptr;
}

} // namespace common
