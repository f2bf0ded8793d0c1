#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>

namespace engine {

class Object;
class Component;

/// The one optional argument of a message sent by name.
using MessageArg =
    std::variant<std::monostate, int, float, std::string, std::array<int, 2>, Object*>;

/// The methods a behaviour answers by name (messages, invokes, wired events).
/// Filled once per type; handlers take no argument or one of MessageArg's kinds
/// (an object pointer parameter may be any Object subclass).
class MessageTable {
public:
    using Handler = std::function<void(Component&, const MessageArg&)>;

    template <class T>
    void On(std::string_view name, void (T::*method)()) {
        handlers_[std::string(name)] = [method](Component& c, const MessageArg&) {
            (static_cast<T&>(c).*method)();
        };
    }

    template <class T, class A>
    void On(std::string_view name, void (T::*method)(A)) {
        using Arg = std::remove_cvref_t<A>;
        std::string key(name);
        handlers_[key] = [method, key](Component& c, const MessageArg& arg) {
            (static_cast<T&>(c).*method)(Convert<Arg>(arg, key));
        };
    }

    /// Null when the name is not answered.
    const Handler* Find(std::string_view name) const;
    bool empty() const { return handlers_.empty(); }

private:
    template <class Arg>
    static Arg Convert(const MessageArg& arg, const std::string& name);
    [[noreturn]] static void WrongArgument(const std::string& name);

    std::unordered_map<std::string, Handler> handlers_;
};

template <class Arg>
Arg MessageTable::Convert(const MessageArg& arg, const std::string& name) {
    if constexpr (std::is_pointer_v<Arg>) {
        using Target = std::remove_pointer_t<Arg>;
        if (std::holds_alternative<std::monostate>(arg)) return nullptr;
        if (auto p = std::get_if<Object*>(&arg)) {
            if (*p == nullptr) return nullptr;
            if (auto t = dynamic_cast<Target*>(*p)) return t;
        }
        WrongArgument(name);
    } else if constexpr (std::is_same_v<Arg, float>) {
        if (auto p = std::get_if<float>(&arg)) return *p;
        if (auto p = std::get_if<int>(&arg)) return static_cast<float>(*p);
        WrongArgument(name);
    } else {
        if (auto p = std::get_if<Arg>(&arg)) return *p;
        WrongArgument(name);
    }
}

}  // namespace engine
