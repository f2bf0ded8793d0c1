#pragma once

#include <string>
#include <vector>

#include "engine/scene/Messages.h"
#include "engine/scene/Object.h"

namespace engine {

class GameObject;
class Transform;

/// Something attached to a scene object. Owned by its object.
class Component : public Object {
public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const { return transform_; }
    const std::string& name() const override;
    void SetName(std::string value) override;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    /// Calls the named method on every component of this object that answers it.
    void SendMessage(const std::string& method, const MessageArg& arg = {}) const;

protected:
    Component() = default;

    // Lifecycle the runtime drives. Awake runs once, when the object is first active;
    // OnDestroy only after Awake.
    virtual void Awake() {}
    virtual void OnDestroy() {}
    /// The component was created by copying `source` (same type); references are
    /// remapped afterwards. Lets types with hidden state copy it.
    virtual void OnCopied(const Component& /*source*/) {}

private:
    friend class GameObject;
    friend class Runtime;
    friend class Instantiation;
    GameObject* gameObject_ = nullptr;
    // The object's transform, kept by the object: the most asked-for thing about a
    // component, answered without a look at the object.
    Transform* transform_ = nullptr;
    bool awoken_ = false;
    bool destroyed_ = false;  // OnDestroy ran or the component is on its way out
};

/// A component with an enabled flag and enable/disable callbacks.
class SwitchableComponent : public Component {
public:
    bool enabled() const { return enabled_; }
    /// OnEnable/OnDisable run when this changes the behaviour's effective state.
    void SetEnabled(bool value);
    /// Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

protected:
    virtual void OnEnable() {}
    virtual void OnDisable() {}

private:
    friend class GameObject;
    friend class Runtime;
    bool enabled_ = true;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
};

}  // namespace engine
