#pragma once

#include <string>
#include <vector>

#include "engine/base/Debug.h"

namespace engine {

/// Records every log message while it lives; tests use it to assert on what was
/// reported. Echo to standard error is turned off for its lifetime.
class LogCapture {
public:
    struct Entry {
        LogType type;
        std::string message;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Entry>& entries() const { return entries_; }
    /// Messages of Error and Exception type.
    int ErrorCount() const;
    int WarningCount() const;
    /// True when some message contains the text.
    bool Contains(const std::string& text) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
    int id_;
    bool echo_;
};

}  // namespace engine
