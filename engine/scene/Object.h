#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class Object;
class Component;
class GameObject;
class Transform;
template <class T>
class Ref;

/// Shared between an object and every handle to it; cleared when the object is
/// really destroyed, so handles read as null from then on.
struct ObjectLife {
    bool alive = true;
};

/// A handle to a scene object, component or asset. Reads as null once the target is
/// destroyed; never dangles. Copyable, cheap, and converts to a raw pointer that is
/// valid for the current call only.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target);
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.ptr_), life_(other.life_) {}

    /// The target, or null once it is destroyed.
    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator T*() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    /// The same target as another type, or null when it isn't one.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    void Reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    template <class U>
    friend class Ref;
    T* ptr_ = nullptr;
    std::shared_ptr<ObjectLife> life_;
};

/// Base of everything with a name and an identity: scene objects, components and
/// assets. Scene objects and components are owned by the runtime and die through
/// Destroy; assets are owned by their loader.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Unique per run; never reused.
    int GetInstanceID() const { return instanceId_; }
    virtual const std::string& name() const { return name_; }
    virtual void SetName(std::string value) { name_ = std::move(value); }

    /// False once the object has been destroyed for real (handles read null).
    bool alive() const { return life_->alive; }
    const std::shared_ptr<ObjectLife>& life() const { return life_; }

    /// Destroys a scene object (with its children) or a component at the end of the
    /// frame, or `delay` seconds of game time later. Null is ignored.
    static void Destroy(Object* target, float delay = 0);
    /// Destroys now, running OnDisable and OnDestroy at once. For tools and tests.
    static void DestroyImmediate(Object* target);
    /// Keeps a root scene object (and its tree) alive across scene loads.
    static void KeepAcrossScenes(Object* target);

    /// Copies a live object or a template with its whole tree: every component with
    /// every registered field. References that point into the copied tree point at
    /// the copy. The copy goes under `parent` (keeping its local pose, or its world
    /// pose with `worldPositionStays`), else into the active scene; Awake and
    /// OnEnable have run when it returns. Null (logged) for a null original.
    static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                                   bool worldPositionStays = false);
    /// The same, placed at a world position and rotation.
    static GameObject* Instantiate(const GameObject* original, const Vector3& position,
                                   const Quaternion& rotation, Transform* parent = nullptr);
    /// Copies a component's object and returns the copy's counterpart component.
    template <class T, class = std::enable_if_t<!std::is_same_v<T, GameObject>>>
    static T* Instantiate(const T* original, Transform* parent = nullptr,
                          bool worldPositionStays = false) {
        return static_cast<T*>(
            InstantiateComponent(original, nullptr, nullptr, parent, worldPositionStays));
    }
    template <class T, class = std::enable_if_t<!std::is_same_v<T, GameObject>>>
    static T* Instantiate(const T* original, const Vector3& position, const Quaternion& rotation,
                          Transform* parent = nullptr) {
        return static_cast<T*>(InstantiateComponent(original, &position, &rotation, parent, true));
    }
    template <class T>
    static T* Instantiate(const Ref<T>& original, Transform* parent = nullptr,
                          bool worldPositionStays = false) {
        return Instantiate(static_cast<const T*>(original.get()), parent, worldPositionStays);
    }
    template <class T>
    static T* Instantiate(const Ref<T>& original, const Vector3& position,
                          const Quaternion& rotation, Transform* parent = nullptr) {
        return Instantiate(static_cast<const T*>(original.get()), position, rotation, parent);
    }

protected:
    /// Marks the object dead for every handle. Called by whoever owns it.
    void Kill() { life_->alive = false; }
    friend class Runtime;

    static Component* InstantiateComponent(const Component* original, const Vector3* position,
                                           const Quaternion* rotation, Transform* parent,
                                           bool worldPositionStays);

private:
    std::string name_;
    int instanceId_;
    std::shared_ptr<ObjectLife> life_;
};

template <class T>
Ref<T>::Ref(T* target) : ptr_(target) {
    if (target) life_ = static_cast<const Object*>(target)->life();
}

}  // namespace engine
