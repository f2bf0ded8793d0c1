/*
 * Sends each message to standard error, if echo is on, and then to the subscribers. The Log
 * functions all end in Write, which holds one lock while it prints and calls the listeners, so
 * messages from different threads don't interleave. A listener runs on the thread that logged, and
 * other threads' messages wait until it returns.
 */
#include "engine/base/Debug.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct Subscription {
    int id;
    Debug::Listener listener;
};

// Background workers (save thread, jobs) log too, so the list is guarded.
std::recursive_mutex& LogMutex() {
    // Recursive so that a listener may itself log: the nested Write takes the lock again on the
    // same thread instead of deadlocking.
    static std::recursive_mutex m;
    return m;
}

std::vector<Subscription>& Subscribers() {
    static std::vector<Subscription> list;
    return list;
}

int nextId = 1;

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Warning:
            return "Warning";
        case LogType::Log:
            return "Log";
        case LogType::Exception:
            return "Exception";
    }
    // Reached only by a value outside the enum.
    return "Log";
}

void Debug::Write(LogType type, std::string_view message) {
    std::lock_guard lock(LogMutex());
    std::string text(message);
    if (echo) {
        std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), text.c_str());
    }
    for (const auto& s : Subscribers())
        s.listener(type, text);
}

void Debug::Log(std::string_view message) {
    Write(LogType::Log, message);
}
void Debug::LogWarning(std::string_view message) {
    Write(LogType::Warning, message);
}
void Debug::LogError(std::string_view message) {
    Write(LogType::Error, message);
}
void Debug::LogException(const std::exception& e) {
    Write(LogType::Exception, e.what());
}

int Debug::Subscribe(Listener listener) {
    std::lock_guard lock(LogMutex());
    int id = nextId++;
    Subscribers().push_back({id, std::move(listener)});
    return id;
}

void Debug::Unsubscribe(int id) {
    std::lock_guard lock(LogMutex());
    auto& list = Subscribers();
    std::erase_if(list, [id](const Subscription& s) { return s.id == id; });
}

}  // namespace engine
