#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace engine {

/// A multicast callback list. Listeners run in the order they were added; a
/// listener may add or remove listeners while the event runs (changes apply to the
/// next invocation).
template <class... Args>
class Event {
public:
    using Function = std::function<void(Args...)>;

    /// Returns an id that removes exactly this listener.
    int Add(Function fn) {
        listeners_.push_back({nextId_, std::move(fn), nullptr, {}});
        return nextId_++;
    }

    /// A member function listener; removable by the same object and method.
    template <class T>
    int Add(T* target, void (T::*method)(Args...)) {
        listeners_.push_back({nextId_, [target, method](Args... a) { (target->*method)(a...); },
                              target, KeyOf(method)});
        return nextId_++;
    }

    void Remove(int id) {
        std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
    }

    /// Removes the most recently added listener with this object and method.
    template <class T>
    void Remove(T* target, void (T::*method)(Args...)) {
        const MethodKey key = KeyOf(method);
        for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
            if (it->target == target && it->method == key) {
                listeners_.erase(std::next(it).base());
                return;
            }
        }
    }

    /// Removes every listener bound to the object.
    void RemoveAllOf(const void* target) {
        std::erase_if(listeners_, [target](const Listener& l) { return l.target == target; });
    }

    void Clear() { listeners_.clear(); }
    size_t count() const { return listeners_.size(); }
    bool empty() const { return listeners_.empty(); }

    void Invoke(Args... args) const {
        const auto snapshot = listeners_;
        for (const auto& l : snapshot)
            l.fn(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    // A member function of any class, kept as its bytes so one listener record fits them all.
    using MethodKey = std::array<unsigned char, 2 * sizeof(void*)>;
    template <class T>
    static MethodKey KeyOf(void (T::*method)(Args...)) {
        static_assert(sizeof(method) <= sizeof(MethodKey));
        MethodKey key{};
        std::memcpy(key.data(), &method, sizeof(method));
        return key;
    }

    struct Listener {
        int id;
        Function fn;
        const void* target;
        MethodKey method;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

}  // namespace engine
