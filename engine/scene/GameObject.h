#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;
namespace physics_detail {
class World;
}

/// The shapes GameObject::CreatePrimitive makes.
enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

/// A scene object: a name, a tag, a layer, an active flag, a transform and the
/// components attached to it. Owned by the runtime; made with Create or
/// Instantiate, ended with Destroy.
class GameObject final : public Object {
public:
    /// A new, active, empty object at the origin of the active scene.
    static GameObject* Create(std::string name = "GameObject");
    /// A new object named after the shape ("Cube", "Capsule", ...), given its mesh and
    /// collider by the builders the render and physics areas add for that shape.
    static GameObject* CreatePrimitive(PrimitiveType type);
    /// Adds a step to the making of a primitive; builders run in the order added.
    static void AddPrimitiveBuilder(PrimitiveType type, std::function<void(GameObject&)> builder);

    ~GameObject() override;

    Transform* transform() const { return transform_; }
    /// Null for a template's objects.
    Scene* scene() const { return scene_; }
    /// Part of a template (a loaded object tree that Instantiate copies): in no scene,
    /// never active in the hierarchy, never updated, and not destroyable; owned by
    /// its template's root, which its loader owns.
    bool isTemplate() const { return template_; }

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    /// 0..31.
    int layer() const { return layer_; }
    void SetLayer(int layer);
    /// Increases whenever any object's layer changes (lets caches of layers stay).
    static uint64_t LayerEpoch() { return layerEpoch_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Runs Awake (first time), OnEnable and OnDisable across the subtree as its
    /// effective state changes; deactivation stops the subtree's routines.
    void SetActive(bool value);

    /// Adds a component; its Awake and OnEnable run at once when the object is
    /// active. Adding a Transform subclass replaces the transform, keeping pose and
    /// hierarchy.
    template <class T>
    T* AddComponent();
    /// Adds a component made elsewhere (reflection, copies). Takes ownership.
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const;
    template <class T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const;
    /// This object first, then its children depth-first; inactive objects are
    /// skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// This object first, then its parents.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

    /// Every component, the transform first, in the order they were added.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Calls the named method on every behaviour of this object that answers it;
    /// nothing happens when none does, or when the object is inactive.
    void SendMessage(const std::string& method, const MessageArg& arg = {}) const;
    /// The same on this object and then every parent.
    void SendMessageUpwards(const std::string& method, const MessageArg& arg = {}) const;
    /// The same on this object and every active child below it.
    void BroadcastMessage(const std::string& method, const MessageArg& arg = {}) const;

    // ---- scene-wide look-ups (active objects of every open scene, creation order) ----
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static GameObject* FindGameObjectWithTag(std::string_view tag) { return FindWithTag(tag); }
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class Runtime;
    friend class Component;
    friend class Transform;
    friend class Instantiation;
    friend class physics_detail::World;
    explicit GameObject(std::string name);

    void AttachTransform(std::unique_ptr<Transform> t);
    Component* Attach(std::unique_ptr<Component> c);
    void RefreshActiveInHierarchy(bool parentActive);

    template <class T>
    static T* FindInChildren(const GameObject* go, bool includeInactive);
    template <class T>
    static void CollectInChildren(const GameObject* go, bool includeInactive, std::vector<T*>& out);

    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    // Components of this object the physics world lists, kept by it, so that a moved
    // object without colliders costs it no look through the components. Declared
    // before the components, so that it outlives them.
    int physicsColliders_ = 0;
    // The one it lists, while there is exactly one; a sync then goes straight to it.
    Component* physicsCollider_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    static inline uint64_t layerEpoch_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool template_ = false;
    size_t slot_ = 0;  // index in the runtime's object list
    // A template's root owns the rest of its tree; nothing else uses this.
    std::vector<std::unique_ptr<GameObject>> templateParts_;
};

// ---- templates ---------------------------------------------------------------------

template <class T>
T* GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes component types");
    if constexpr (std::is_base_of_v<Transform, T>) {
        auto t = std::make_unique<T>();
        T* raw = t.get();
        AttachTransform(std::move(t));
        return raw;
    } else {
        return static_cast<T*>(Attach(std::make_unique<T>()));
    }
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (c->destroyed_) continue;
        if (auto t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (c->destroyed_) continue;
        if (auto t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

// Depth first, the object before its children, children in sibling order.
template <class T>
T* GameObject::FindInChildren(const GameObject* go, bool includeInactive) {
    if (!includeInactive && !go->activeInHierarchy_) return nullptr;
    if (T* found = go->GetComponent<T>()) return found;
    for (Transform* child : go->transform_->children()) {
        if (T* found = FindInChildren<T>(child->gameObject(), includeInactive)) return found;
    }
    return nullptr;
}

template <class T>
void GameObject::CollectInChildren(const GameObject* go, bool includeInactive,
                                   std::vector<T*>& out) {
    if (!includeInactive && !go->activeInHierarchy_) return;
    for (const auto& c : go->components_) {
        if (c->destroyed_) continue;
        if (auto t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (Transform* child : go->transform_->children())
        CollectInChildren(child->gameObject(), includeInactive, out);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    return FindInChildren<T>(this, includeInactive);
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(this, includeInactive, out);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (Transform* t = transform_; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (!includeInactive && !go->activeInHierarchy_) continue;
        if (T* found = go->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInParent(bool includeInactive) const {
    std::vector<T*> out;
    for (Transform* t = transform_; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (!includeInactive && !go->activeInHierarchy_) continue;
        for (T* c : go->GetComponents<T>())
            out.push_back(c);
    }
    return out;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}

}  // namespace engine
