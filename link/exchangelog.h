#pragma once
// The last exchanges of a port, kept in memory for support: the lines a
// TracingPort writes (every character sent and received, time-stamped, as
// `gkt --trace` writes them), the oldest dropped once the log holds more than
// its bound. Lines arrive from whichever thread talks over the port and are
// read from another, so every call takes the log's own lock.

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

namespace gktlink {

class ExchangeLog {
  public:
    // About a full voice program's conversation.
    static constexpr size_t kDefaultBytes = 4u << 20;

    explicit ExchangeLog(size_t maxBytes = kDefaultBytes) : maxBytes_(maxBytes) {}

    // One line, without its line end.
    void Append(std::string line);
    // The lines kept, each ended by a line end.
    std::string Text() const;
    // How many of the oldest lines were dropped to stay within the bound.
    size_t Dropped() const;
    // The bytes the kept lines take (line ends counted).
    size_t Bytes() const;

  private:
    mutable std::mutex lock_;
    std::deque<std::string> lines_;
    size_t bytes_ = 0;
    size_t dropped_ = 0;
    size_t maxBytes_;
};

} // namespace gktlink
