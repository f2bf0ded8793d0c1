/*
 * Builds scene objects and keeps their component lists, transforms and active flags consistent,
 * telling the Runtime about changes. Added components go through AttachTransform or Attach, which
 * keep the transform at the front of components_ and its pointer cached in each component. The
 * effective active flag is stored per object and pushed down the tree when it may have changed, so
 * messages and look-ups simply read it. Messages gather their targets as Refs before calling any,
 * because a receiver may change the tree.
 */
#include "engine/scene/GameObject.h"

#include <cassert>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Runtime.h"

namespace engine {

// Leaves transform_ null; the creator must call AttachTransform before the object is used, as
// other methods dereference it unchecked.
GameObject::GameObject(std::string name) {
    SetName(std::move(name));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
    Runtime& rt = Runtime::Get();
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    go->scene_ = rt.activeScene();
    go->AttachTransform(std::make_unique<Transform>());
    // Registered last, so that the runtime receives an object that already has its scene and
    // transform.
    rt.Register(go, std::move(owned));
    return go;
}

void GameObject::SetLayer(int layer) {
    assert(layer >= 0 && layer < 32);
    // Setting the same layer again leaves the epoch alone, so caches that depend on it stay valid.
    if (layer_ == layer) return;
    layer_ = layer;
    ++layerEpoch_;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    if (template_) return;  // never active in a hierarchy, so nothing else changes
    Transform* p = transform_->parent();
    const bool was = activeInHierarchy_;
    RefreshActiveInHierarchy(p ? p->gameObject()->activeInHierarchy_ : true);
    // Reached once the whole subtree has its new flags. Under an inactive parent the effective
    // flag stays false whatever activeSelf_ becomes, and no hook runs.
    if (was != activeInHierarchy_) Runtime::Get().OnActiveChanged(this, activeInHierarchy_);
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    const bool active = !template_ && parentActive && activeSelf_;
    if (active != activeInHierarchy_) Runtime::Get().LoopStateChanged();
    activeInHierarchy_ = active;
    // Descends even if this object's flag kept its value: Clone writes activeSelf_ directly and
    // needs a full pass to bring the children's flags in line.
    for (Transform* child : transform_->children()) {
        child->gameObject()->RefreshActiveInHierarchy(activeInHierarchy_);
    }
}

void GameObject::AttachTransform(std::unique_ptr<Transform> t) {
    Transform* fresh = t.get();
    fresh->gameObject_ = this;
    if (Transform* old = transform_) {
        fresh->localPosition_ = old->localPosition_;
        fresh->localRotation_ = old->localRotation_;
        fresh->localScale_ = old->localScale_;
        fresh->parent_ = old->parent_;
        fresh->children_ = std::move(old->children_);
        old->children_.clear();
        for (Transform* child : fresh->children_)
            child->parent_ = fresh;
        if (fresh->parent_) {
            // Overwriting the pointer in place keeps the object's position among its siblings.
            for (Transform*& sibling : fresh->parent_->children_) {
                if (sibling == old) sibling = fresh;
            }
        }
        old->parent_ = nullptr;
        // The front slot holds the old transform, because the first attach inserts there.
        std::unique_ptr<Component> oldOwned = std::move(components_.front());
        components_.front() = std::move(t);
        transform_ = fresh;
        Runtime::Get().Bury(std::move(oldOwned));
    } else {
        components_.insert(components_.begin(), std::move(t));
        transform_ = fresh;
    }
    for (const auto& c : components_)
        c->transform_ = fresh;
    fresh->Touch();
}

// The component must not be null. A Transform replaces the present one instead of being appended,
// so an object has exactly one.
Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    if (auto t = dynamic_cast<Transform*>(component.get())) {
        component.release();
        AttachTransform(std::unique_ptr<Transform>(t));
        return t;
    }
    return Attach(std::move(component));
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    raw->transform_ = transform_;
    components_.push_back(std::move(c));
    if (template_) return raw;  // a template's behaviours never run
    Runtime& rt = Runtime::Get();
    // Behaviours are registered during silent creation too; only OnComponentAdded is held back,
    // and Clone calls RunCreationHooks once the tree is complete.
    if (auto b = dynamic_cast<Behaviour*>(raw)) rt.RegisterBehaviour(b);
    if (!rt.creatingSilently()) rt.OnComponentAdded(raw);
    return raw;
}

void GameObject::SendMessage(const std::string& method, const MessageArg& arg) const {
    if (!alive() || !activeInHierarchy_) return;
    // Receivers may add or destroy components; walk a snapshot.
    std::vector<Ref<Behaviour>> receivers;
    for (const auto& c : components_) {
        if (c->destroyed_) continue;
        if (auto b = dynamic_cast<Behaviour*>(c.get())) receivers.emplace_back(b);
    }
    Runtime& rt = Runtime::Get();
    for (const auto& r : receivers) {
        // Looked up just before the call, since an earlier receiver may have destroyed this one.
        // The active flag was tested once, so deactivation halfway doesn't stop the rest.
        if (Behaviour* b = r.get()) {
            Runtime::Guard([&] { rt.CallByName(*b, method, arg); });
        }
    }
}

void GameObject::SendMessageUpwards(const std::string& method, const MessageArg& arg) const {
    std::vector<Ref<GameObject>> chain;
    // The chain is fixed before the first call, so a receiver that reparents the object doesn't
    // change who is told.
    for (Transform* t = transform_; t; t = t->parent())
        chain.emplace_back(t->gameObject());
    for (const auto& go : chain) {
        if (go) go->SendMessage(method, arg);
    }
}

void GameObject::BroadcastMessage(const std::string& method, const MessageArg& arg) const {
    std::vector<Ref<GameObject>> all;
    std::vector<const GameObject*> stack{this};
    while (!stack.empty()) {
        const GameObject* go = stack.back();
        stack.pop_back();
        // Skips the whole subtree, as nothing below an inactive object is active in the hierarchy.
        if (!go->activeInHierarchy_) continue;
        all.emplace_back(const_cast<GameObject*>(go));
        const auto& kids = go->transform_->children();
        // Pushed in reverse so that the first child is popped first: with children A and B, the
        // order is this object, A, A's subtree, then B.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back((*it)->gameObject());
    }
    for (const auto& go : all) {
        if (go) go->SendMessage(method, arg);
    }
}

// A plain "Door" matches at any depth, while "/Door" matches only objects without a parent.
// "/A/B/C" splits into the root name "A" and the rest "B/C", which the root's transform resolves.
GameObject* GameObject::Find(std::string_view nameOrPath) {
    Runtime& rt = Runtime::Get();
    std::string_view path = nameOrPath;
    const bool rooted = !path.empty() && path.front() == '/';
    if (rooted) path.remove_prefix(1);
    const auto slash = path.find('/');
    if (slash == std::string_view::npos && !rooted) {
        for (GameObject* go : rt.AllObjects()) {
            if (go->activeInHierarchy_ && go->name() == path) return go;
        }
        return nullptr;
    }
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (GameObject* go : rt.AllObjects()) {
        if (go->transform_->parent() || go->name() != rootName) continue;
        GameObject* found = go;
        if (!rest.empty()) {
            Transform* t = go->transform_->Find(rest);
            found = t ? t->gameObject() : nullptr;
        }
        // Root names may repeat, so a missing or inactive result moves on to the next root of that
        // name.
        if (found && found->activeInHierarchy_) return found;
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (GameObject* go : Runtime::Get().AllObjects()) {
        if (go->activeInHierarchy_ && go->tag_ == tag) return go;
    }
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* go : Runtime::Get().AllObjects()) {
        if (go->activeInHierarchy_ && go->tag_ == tag) out.push_back(go);
    }
    return out;
}

}  // namespace engine
