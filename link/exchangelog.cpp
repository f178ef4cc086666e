/*
 * Keeps a bounded, lock-guarded log of lines: Append adds at the back and drops the oldest while
 * over the bound; Text joins what is kept.
 */
#include "link/exchangelog.h"

namespace gktlink {

void ExchangeLog::Append(std::string line) {
    std::lock_guard lock(lock_);
    // One byte per line end is counted, so bytes_ equals the length of Text's result.
    bytes_ += line.size() + 1;
    lines_.push_back(std::move(line));
    // The newest line stays even when it alone is over the bound.
    while (bytes_ > maxBytes_ && lines_.size() > 1) {
        bytes_ -= lines_.front().size() + 1;
        lines_.pop_front();
        ++dropped_;
    }
}

std::string ExchangeLog::Text() const {
    std::lock_guard lock(lock_);
    std::string text;
    text.reserve(bytes_);
    for (const std::string& line : lines_) {
        text += line;
        text += '\n';
    }
    return text;
}

size_t ExchangeLog::Dropped() const {
    std::lock_guard lock(lock_);
    return dropped_;
}

size_t ExchangeLog::Bytes() const {
    std::lock_guard lock(lock_);
    return bytes_;
}

} // namespace gktlink
