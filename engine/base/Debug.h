#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace engine {

enum class LogType { Error, Assert, Warning, Log, Exception };

/// The engine log. Every message goes to the subscribers (in subscription order)
/// and, unless `echo` is off, to standard error.
class Debug {
public:
    using Listener = std::function<void(LogType, const std::string&)>;

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(const std::exception& e);
    static void Write(LogType type, std::string_view message);

    template <class... A>
    static void LogFormat(fmt::format_string<A...> f, A&&... args) {
        Log(fmt::format(f, std::forward<A>(args)...));
    }
    template <class... A>
    static void LogWarningFormat(fmt::format_string<A...> f, A&&... args) {
        LogWarning(fmt::format(f, std::forward<A>(args)...));
    }
    template <class... A>
    static void LogErrorFormat(fmt::format_string<A...> f, A&&... args) {
        LogError(fmt::format(f, std::forward<A>(args)...));
    }

    /// Returns an id for Unsubscribe. Listeners may not subscribe or unsubscribe
    /// from inside a callback.
    static int Subscribe(Listener listener);
    static void Unsubscribe(int id);

    /// Print every message to standard error (on by default).
    static inline bool echo = true;
};

const char* LogTypeName(LogType type);

}  // namespace engine
