#pragma once

#include <functional>
#include <tuple>
#include <utility>

/// One queued piece of work.
class IThreadTask {
public:
    virtual ~IThreadTask() = default;
    virtual void Invoke() = 0;
};

/// An action with its arguments, captured when the task is made.
template <class... Args>
class ThreadTask : public IThreadTask {
public:
    ThreadTask(std::function<void(Args...)> action, Args... data)
        : action_(std::move(action)), data_(std::move(data)...) {}

    void Invoke() override {
        if (action_) std::apply(action_, data_);
    }

private:
    std::function<void(Args...)> action_;
    std::tuple<Args...> data_;
};
