/*
 * Copies object trees, either into the scene or into templates, and builds primitives. CopyTree
 * walks the source once, asks a Maker for each new object, and records every source object and
 * component with its copy in a CopyMap. Rewire then uses the finished map to redirect references
 * between the copies, so it must run after the whole walk. Clone places the live result, works out
 * its active flags and only then runs its creation hooks. The Object::Instantiate overloads check
 * their input and hand over to Clone.
 */
#include "engine/scene/Instantiation.h"

#include <map>
#include <vector>

#include "engine/base/Debug.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Runtime.h"

namespace engine {

/// Where copied objects come from: live objects in a scene, or template objects.
class Instantiation::Maker {
public:
    virtual ~Maker() = default;
    // A null parent asks for the root of the tree. The returned pointer doesn't own the object.
    virtual GameObject* Make(const std::string& name, GameObject* parent) = 0;
};

namespace {

class LiveMaker final : public Instantiation::Maker {
public:
    GameObject* Make(const std::string& name, GameObject* parent) override {
        GameObject* go = GameObject::Create(name);
        if (parent) go->transform()->SetParent(parent->transform(), false);
        return go;
    }
};

// Holds the root until MakeTemplate moves it out; the objects below are owned by that root, not by
// this maker.
class TemplateMaker final : public Instantiation::Maker {
public:
    GameObject* Make(const std::string& name, GameObject* parent) override {
        if (parent) return Instantiation::NewTemplateChild(*parent, name);
        root = Instantiation::NewTemplateRoot(name);
        return root.get();
    }
    std::unique_ptr<GameObject> root;
};

std::unique_ptr<Component> MakeLike(const Component& c, const GameObject& owner) {
    const TypeInfo* t = Reflection::TypeOf(c);
    if (!t || !t->canCreate()) {
        Debug::LogError("Can't copy a " + reflection_detail::ShortTypeName(typeid(c)) + " of '" +
                        owner.name() +
                        "': its type isn't registered for reflection; the copy goes without it");
        return nullptr;
    }
    // The downcast holds because the type was looked up from a Component, so what it creates is
    // one as well.
    std::unique_ptr<Object> made = t->Create();
    return std::unique_ptr<Component>(static_cast<Component*>(made.release()));
}

}  // namespace

// Skips Runtime::Register, so the caller's pointer is the sole owner. The template flag is set
// before any component is attached, because Attach checks it to leave the runtime out.
std::unique_ptr<GameObject> Instantiation::NewTemplateRoot(std::string name) {
    std::unique_ptr<GameObject> go(new GameObject(std::move(name)));
    go->template_ = true;
    go->activeInHierarchy_ = false;
    go->AttachTransform(std::make_unique<Transform>());
    return go;
}

GameObject* Instantiation::NewTemplateChild(GameObject& parent, std::string name) {
    assert(parent.isTemplate() && "template objects go under template objects");
    std::unique_ptr<GameObject> go = NewTemplateRoot(std::move(name));
    GameObject* raw = go.get();
    raw->transform()->SetParent(parent.transform(), false);
    // Ownership is flat: with A above B above C, both B and C sit in A's templateParts_, and B's
    // own list stays empty.
    GameObject* root = parent.transform()->root()->gameObject();
    root->templateParts_.push_back(std::move(go));
    return raw;
}

GameObject* Instantiation::CopyTree(const GameObject& source, GameObject* parentCopy, Maker& maker,
                                    CopyMap& copies) {
    GameObject* copy = maker.Make(source.name(), parentCopy);
    copy->tag_ = source.tag_;
    copy->SetLayer(source.layer_);
    // Written directly, since SetActive would run hooks on a half-built copy. Clone works out the
    // effective flags afterwards.
    copy->activeSelf_ = source.activeSelf_;
    copies[&source] = copy;

    // Snapshot: a component's setters may add components while fields are copied.
    std::vector<const Component*> parts;
    for (const auto& c : source.components_) {
        if (!c->destroyed_) parts.push_back(c.get());
    }
    for (const Component* c : parts) {
        Component* made = nullptr;
        // The maker has already given the copy a plain Transform. Only a subclass needs a new
        // component, which AddComponent swaps in while keeping the hierarchy; if it can't be made,
        // the plain one stays.
        if (c == source.transform_) {
            if (typeid(*c) != typeid(Transform)) {
                if (auto special = MakeLike(*c, source))
                    made = copy->AddComponent(std::move(special));
            }
            if (!made) made = copy->transform_;
        } else if (auto fresh = MakeLike(*c, source)) {
            made = copy->AddComponent(std::move(fresh));
        }
        if (!made) continue;
        // The types differ when a plain Transform stands in for a subclass; the fields are then
        // not copied, but OnCopied still runs.
        if (Reflection::TypeOf(*c) && typeid(*made) == typeid(*c))
            Reflection::CopyFields(*made, *c);
        Runtime::Guard([&] { made->OnCopied(*c); });
        copies[c] = made;
    }
    for (Transform* child : source.transform_->children())
        CopyTree(*child->gameObject(), copy, maker, copies);
    return copy;
}

// Needs the complete map, because a component may refer to an object copied later than itself. The
// remap answers null for an object outside the copied tree. Map entries that are GameObjects are
// passed over.
void Instantiation::Rewire(const CopyMap& copies) {
    const RefRemap remap = [&copies](Object* o) -> Object* {
        auto it = copies.find(o);
        return it == copies.end() ? nullptr : it->second;
    };
    for (const auto& [from, to] : copies) {
        if (dynamic_cast<Component*>(to)) Reflection::RemapReferences(*to, remap);
    }
}

// A null position or rotation keeps what the copy has after parenting. A map passed in should be
// empty, as Rewire goes through all its entries.
GameObject* Instantiation::Clone(const GameObject& original, Transform* parent,
                                 bool worldPositionStays, const Vector3* position,
                                 const Quaternion* rotation, CopyMap* copies) {
    if (parent && parent->gameObject()->isTemplate()) {
        Debug::LogError("Instantiate under a template (" + parent->name() +
                        ") is not permitted; the copy goes to the scene root");
        parent = nullptr;
    }
    Runtime& rt = Runtime::Get();
    CopyMap local;
    CopyMap& map = copies ? *copies : local;
    LiveMaker maker;
    // From here Attach holds back OnComponentAdded, so components aren't announced before their
    // fields, references and place in the hierarchy are set.
    rt.BeginSilentCreation();
    GameObject* root = CopyTree(original, nullptr, maker, map);
    Rewire(map);
    Transform* t = root->transform();
    // Parenting comes first, so that an explicit position or rotation has the last word on the
    // pose.
    if (parent) t->SetParent(parent, worldPositionStays);
    if (position) t->SetPosition(*position);
    if (rotation) t->SetRotation(*rotation);
    root->RefreshActiveInHierarchy(parent ? parent->gameObject()->activeInHierarchy() : true);
    rt.EndSilentCreation();
    // Silence ends before the hooks, so that components they add are announced in the normal way.
    // A copy that is inactive, by its own flag or its parent's, gets no creation hooks here.
    if (root->activeInHierarchy()) rt.RunCreationHooks(root);
    return root;
}

std::unique_ptr<GameObject> Instantiation::MakeTemplate(const GameObject& original) {
    TemplateMaker maker;
    CopyMap map;
    Runtime& rt = Runtime::Get();
    rt.BeginSilentCreation();
    CopyTree(original, nullptr, maker, map);
    Rewire(map);
    rt.EndSilentCreation();
    // The caller becomes the owner of the root and, through templateParts_, of the whole tree.
    return std::move(maker.root);
}

// ---- Object::Instantiate ----------------------------------------------------------------

namespace {
// A destroyed original is treated like a null one: both log the error, and the callers return
// null.
bool Instantiable(const Object* original) {
    if (original && original->alive()) return true;
    Debug::LogError("The object you want to instantiate is null.");
    return false;
}
}  // namespace

GameObject* Object::Instantiate(const GameObject* original, Transform* parent,
                                bool worldPositionStays) {
    if (!Instantiable(original)) return nullptr;
    return Instantiation::Clone(*original, parent, worldPositionStays, nullptr, nullptr);
}

GameObject* Object::Instantiate(const GameObject* original, const Vector3& position,
                                const Quaternion& rotation, Transform* parent) {
    if (!Instantiable(original)) return nullptr;
    return Instantiation::Clone(*original, parent, true, &position, &rotation);
}

// Copies the component's entire object with its children, then finds the component's counterpart
// in the map. Null can also mean that this component's type couldn't be created; the copied object
// is in the scene all the same.
Component* Object::InstantiateComponent(const Component* original, const Vector3* position,
                                        const Quaternion* rotation, Transform* parent,
                                        bool worldPositionStays) {
    if (!Instantiable(original)) return nullptr;
    Instantiation::CopyMap map;
    Instantiation::Clone(*original->gameObject(), parent, worldPositionStays, position, rotation,
                         &map);
    auto it = map.find(original);
    return it == map.end() ? nullptr : static_cast<Component*>(it->second);
}

// ---- primitives -------------------------------------------------------------------------

namespace {
std::map<PrimitiveType, std::vector<std::function<void(GameObject&)>>>& primitiveBuilders() {
    // Created on first use, so builders can be added during static initialisation, whatever order
    // the source files are initialised in.
    static std::map<PrimitiveType, std::vector<std::function<void(GameObject&)>>> builders;
    return builders;
}
}  // namespace

GameObject* GameObject::CreatePrimitive(PrimitiveType type) {
    // Must follow the order of PrimitiveType, whose value is the index: Cube is 3 and picks the
    // fourth name.
    static const char* const names[] = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad"};
    GameObject* go = Create(names[static_cast<int>(type)]);
    // A type without builders gets an empty list here, and the object is returned with just its
    // transform.
    for (const auto& build : primitiveBuilders()[type])
        Runtime::Guard([&] { build(*go); });
    return go;
}

void GameObject::AddPrimitiveBuilder(PrimitiveType type, std::function<void(GameObject&)> builder) {
    primitiveBuilders()[type].push_back(std::move(builder));
}

}  // namespace engine
