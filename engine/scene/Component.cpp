/*
 * Answers name, tag and message calls through the owning object, so its components share them, and
 * reports enabled changes to the runtime.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace engine {

const std::string& Component::name() const {
    return gameObject_->name();
}

void Component::SetName(std::string value) {
    gameObject_->SetName(std::move(value));
}

const std::string& Component::tag() const {
    return gameObject_->tag();
}

bool Component::CompareTag(const std::string& tag) const {
    return gameObject_->CompareTag(tag);
}

void Component::SendMessage(const std::string& method, const MessageArg& arg) const {
    gameObject_->SendMessage(method, arg);
}

void SwitchableComponent::SetEnabled(bool value) {
    // Setting the same value again stops here, so the runtime hears of real changes only.
    if (enabled_ == value) return;
    enabled_ = value;
    Runtime::Get().LoopStateChanged();
    // The flag is already stored, so the runtime sees the new value.
    if (gameObject() && alive()) Runtime::Get().OnEnabledChanged(this);
}

bool SwitchableComponent::isActiveAndEnabled() const {
    return enabled_ && gameObject() && gameObject()->activeInHierarchy();
}

}  // namespace engine
