/*
 * Subscribes to the log for the object's lifetime, stores the messages, and counts or searches
 * them. The destructor puts back the echo setting found at construction, so nested captures work
 * when destroyed in reverse order.
 */
#include "engine/base/LogCapture.h"

#include <algorithm>

namespace engine {

LogCapture::LogCapture() : echo_(Debug::echo) {
    Debug::echo = false;
    id_ = Debug::Subscribe([this](LogType t, const std::string& m) { entries_.push_back({t, m}); });
}

LogCapture::~LogCapture() {
    Debug::Unsubscribe(id_);
    Debug::echo = echo_;
}

int LogCapture::ErrorCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
        // Assert messages count as errors too, beside Error and Exception.
        return e.type == LogType::Error || e.type == LogType::Exception ||
               e.type == LogType::Assert;
    }));
}

int LogCapture::WarningCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
        return e.type == LogType::Warning;
    }));
}

bool LogCapture::Contains(const std::string& text) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.message.find(text) != std::string::npos; });
}

}  // namespace engine
