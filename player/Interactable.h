#pragma once

#include <string>

namespace engine {
class GameObject;
}

/// Something in the world the player can use by looking at it and tapping twice.
/// A component takes part by deriving from this beside its behaviour base.
class Interactable {
public:
    virtual ~Interactable() = default;
    virtual bool IsInteractable() const = 0;
    virtual std::string GetInteractionText() const = 0;
    virtual void OnInteract(engine::GameObject* player) = 0;
};
