#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/scene/Event.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Object.h"

namespace engine {

/// One call wired in data: a method, by name, on a component of a target object.
/// In files: {"target": {"id": 3}, "component": "Door", "method": "Open"} with at
/// most one argument key: "int", "float", "string", "object" (a reference), or
/// "dynamic": true to pass on the event's own first argument.
struct PersistentCall {
    /// An object (the call goes to its first component of type `component`) or a
    /// component (the call goes to it).
    Ref<Object> target;
    /// Type name of the receiving component; empty: the target itself when it is a
    /// behaviour, else every behaviour of the object that answers the method.
    std::string component;
    std::string method;
    /// The fixed argument; monostate for none. Objects go in objectArgument.
    MessageArg argument;
    Ref<Object> objectArgument;
    /// Pass the event's first argument instead of the fixed one.
    bool dynamic = false;

    /// Runs the call; false when the target is gone or nothing answered the method.
    bool Invoke(const MessageArg& eventArgument = {}) const;
};

namespace persistent_event_detail {
template <class A>
MessageArg ToMessageArg(const A& a) {
    using T = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float> ||
                  std::is_same_v<T, std::string>) {
        return a;
    } else if constexpr (std::is_same_v<T, bool>) {
        return a ? 1 : 0;
    } else if constexpr (std::is_pointer_v<T> &&
                         std::is_base_of_v<Object, std::remove_pointer_t<T>>) {
        return static_cast<Object*>(const_cast<std::remove_const_t<std::remove_pointer_t<T>>*>(a));
    } else if constexpr (std::is_arithmetic_v<T>) {
        return static_cast<float>(a);
    } else {
        return std::monostate{};
    }
}
}  // namespace persistent_event_detail

/// An event whose listeners are partly wired in data (persistent calls, resolved when
/// the scene or template is read) and partly added at run time. Invoke runs the
/// persistent calls first, then the run-time listeners, each guarded so that one
/// failing listener doesn't stop the rest. Copying copies the persistent calls only:
/// run-time listeners belong to the object that added them.
template <class... Args>
class PersistentEvent {
public:
    PersistentEvent() = default;
    PersistentEvent(const PersistentEvent& other) : calls(other.calls) {}
    PersistentEvent& operator=(const PersistentEvent& other) {
        calls = other.calls;
        return *this;
    }
    PersistentEvent(PersistentEvent&&) = default;
    PersistentEvent& operator=(PersistentEvent&&) = default;

    /// Returns an id for RemoveListener.
    int AddListener(std::function<void(Args...)> fn) { return listeners_.Add(std::move(fn)); }
    template <class T>
    int AddListener(T* target, void (T::*method)(Args...)) {
        return listeners_.Add(target, method);
    }
    void RemoveListener(int id) { listeners_.Remove(id); }
    template <class T>
    void RemoveListener(T* target, void (T::*method)(Args...)) {
        listeners_.Remove(target, method);
    }
    /// Run-time listeners only; wired calls stay.
    void RemoveAllListeners() { listeners_.Clear(); }
    int GetPersistentEventCount() const { return static_cast<int>(calls.size()); }
    size_t listenerCount() const { return listeners_.count(); }

    void Invoke(Args... args) const {
        MessageArg first;
        if constexpr (sizeof...(Args) > 0) {
            first = FirstArg(args...);
        }
        const auto wired = calls;  // a call may rewire the event
        for (const PersistentCall& c : wired)
            c.Invoke(first);
        listeners_.Invoke(args...);
    }

    /// The calls wired in data, in order.
    std::vector<PersistentCall> calls;

private:
    template <class A, class... Rest>
    static MessageArg FirstArg(const A& a, const Rest&...) {
        return persistent_event_detail::ToMessageArg(a);
    }
    Event<Args...> listeners_;
};

/// The common no-argument event list of buttons and triggers.
using EventList = PersistentEvent<>;

}  // namespace engine
