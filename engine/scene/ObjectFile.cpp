/*
 * Turns JSON object records into live objects or a template tree, and writes object trees back in
 * the same form. Reading takes two passes: Reader::Build creates objects and components, records
 * their ids and sets the header values, then ApplyFields sets component fields, so a field can
 * refer to an object that comes later in the file. Both passes run between BeginSilentCreation and
 * EndSilentCreation, and active live roots get their creation hooks afterwards. Writing also takes
 * two passes, AssignIds and then WriteRecord. A FileContext holds the ids of one read or write and
 * is made anew for each.
 */
#include "engine/scene/ObjectFile.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "engine/base/Debug.h"
#include "engine/scene/Instantiation.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {

using json = nlohmann::json;

/// Ids of one file: resolves {"id": N} while reading, assigns ids while writing.
class FileContext final : public RefContext {
public:
    explicit FileContext(std::string source) : source_(std::move(source)) {}

    // A value such as {"id": 7} is looked up among this file's ids only; an unknown id is an error
    // and isn't passed on to the base class. Other forms of reference go to RefContext. The result
    // is also null, with no error set, when the target was destroyed after its id was recorded.
    Object* Resolve(const json& value, const RefTarget& wanted, std::string& error) override {
        if (value.is_object() && value.contains("id") && value["id"].is_number_integer()) {
            auto it = byId_.find(value["id"].get<int64_t>());
            if (it == byId_.end()) {
                error = "no object or component with id " + value["id"].dump() + " in this file";
                return nullptr;
            }
            return it->second.get();
        }
        return RefContext::Resolve(value, wanted, error);
    }

    // The reverse of Resolve: a target with an id in this file becomes {"id": N}, and anything
    // else is named by RefContext.
    json Name(const Object* target) override {
        auto it = idOf_.find(target);
        if (it != idOf_.end()) return json{{"id", it->second}};
        return RefContext::Name(target);
    }

    /// False when the id is taken.
    bool Add(int64_t id, Object* o) {
        // emplace doesn't overwrite, so the first holder keeps the id. If two records use id 4,
        // references to 4 reach the first; the second object still exists but has no id from that
        // record.
        if (!byId_.emplace(id, Ref<Object>(o)).second) return false;
        idOf_[o] = id;
        return true;
    }
    const std::string& source() const { return source_; }

private:
    std::string source_;
    std::unordered_map<int64_t, Ref<Object>> byId_;
    std::unordered_map<const Object*, int64_t> idOf_;
};

/// A field assignment waiting for the whole file to exist.
struct PendingFields {
    // A Ref and not a raw pointer, because a setter run for an earlier entry may destroy this
    // component.
    Ref<Component> component;
    std::string where;  // "object 'Door', Door"
    // Points into the JSON the caller passed in, which must stay alive and unchanged until
    // ApplyFields has run.
    const json* fields;
};

// Serves one read: call Build for each root record, then ApplyFields once. Entries in pending_
// pile up over all Build calls and aren't cleared, so a second ApplyFields would set the fields
// again.
class Reader {
public:
    Reader(FileContext& ctx, bool asTemplate) : ctx_(ctx), asTemplate_(asTemplate) {}

    void Error(const std::string& what) { Debug::LogError(ctx_.source() + ": " + what); }

    /// Creates one record's object and its children (no fields yet). Null when the
    /// record isn't an object record at all.
    GameObject* Build(const json& r, GameObject* parent, Scene* scene,
                      std::unique_ptr<GameObject>* templateRoot) {
        if (!r.is_object()) {
            Error("an object record must be a JSON object, not " + r.dump());
            return nullptr;
        }
        std::string name = "GameObject";
        if (r.contains("name")) {
            if (r["name"].is_string()) {
                name = r["name"].get<std::string>();
            } else {
                Error("object name must be text: " + r["name"].dump());
            }
        }
        GameObject* go = nullptr;
        // Template objects are made through Instantiation and stay out of any scene. templateRoot
        // is written only for the record without a parent, so it may be null for live objects.
        if (asTemplate_) {
            if (parent) {
                go = Instantiation::NewTemplateChild(*parent, name);
            } else {
                *templateRoot = Instantiation::NewTemplateRoot(name);
                go = templateRoot->get();
                if (onRootMade) onRootMade(*go);
            }
        } else {
            go = GameObject::Create(name);
            if (parent) {
                // False keeps the local pose, which matches the record: its position, rotation and
                // scale are relative to the parent.
                go->transform()->SetParent(parent->transform(), false);
            } else if (scene) {
                Runtime::Get().MoveGameObjectToScene(go, scene);
            }
        }
        const std::string where = "object '" + name + "'";
        // Unknown keys are logged but don't stop the read, so a misspelt key shows up in the log
        // while the rest of the record still loads.
        for (const auto& [key, value] : r.items()) {
            static const char* const known[] = {"id",         "name",     "tag",      "layer",
                                                "active",     "position", "rotation", "scale",
                                                "components", "children"};
            if (std::find(std::begin(known), std::end(known), key) == std::end(known))
                Error(where + ": unknown key \"" + key + "\" (ignored)");
        }
        if (r.contains("id")) AddId(r["id"], go, where);
        ReadHeader(r, *go, where);
        if (r.contains("components")) ReadComponents(r["components"], *go, where);
        if (r.contains("children")) {
            if (!r["children"].is_array()) {
                Error(where + ": \"children\" must be a list");
            } else {
                // Depth first, with this object as the parent. A bad child record is logged and
                // skipped, and its siblings are still built.
                for (const json& child : r["children"])
                    Build(child, go, scene, templateRoot);
            }
        }
        return go;
    }

    // Sets the fields collected by Build, in file order. A bad field is logged and skipped without
    // affecting the others.
    void ApplyFields() {
        for (const PendingFields& p : pending_) {
            Component* c = p.component.get();
            if (!c) continue;  // a setter destroyed it
            const TypeInfo* type = Reflection::TypeOf(*c);
            if (!type) continue;
            if (!p.fields->is_object()) {
                Error(p.where + ": \"fields\" must be an object");
                continue;
            }
            for (const auto& [key, value] : p.fields->items()) {
                const FieldInfo* f = type->FindField(key);
                if (!f) {
                    Error(p.where + " has no field '" + key + "'");
                    continue;
                }
                std::string why;
                bool ok = false;
                const json& v = value;  // clang 14 can't capture a structured binding
                // ok stays false unless FromJson reports success, so a call that ends early inside
                // Guard is logged as "not applied" when it left no reason in why.
                Runtime::Guard([&] { ok = f->FromJson(f->owner().Cast(*c), v, ctx_, why); });
                if (!ok) Error(p.where + "." + key + ": " + (why.empty() ? "not applied" : why));
                // The setter just run may have destroyed the component, which would leave c
                // dangling for the next field.
                if (!p.component) break;
            }
        }
    }

    // Called for a template root only, straight after it is made: the object has its name, but no
    // id, header values, components or children from the record yet.
    std::function<void(GameObject&)> onRootMade;

private:
    void AddId(const json& id, Object* o, const std::string& where) {
        if (!id.is_number_integer()) {
            Error(where + ": id must be a whole number, not " + id.dump());
        } else if (!ctx_.Add(id.get<int64_t>(), o)) {
            Error(where + ": id " + id.dump() + " is used twice");
        }
    }

    void ReadHeader(const json& r, GameObject& go, const std::string& where) {
        // Vectors hold no references, so the default context is enough and the pose can be set
        // before the other objects exist.
        RefContext& plain = RefContext::Default();
        std::string why;
        if (r.contains("tag")) {
            if (r["tag"].is_string()) {
                go.SetTag(r["tag"].get<std::string>());
            } else {
                Error(where + ": tag must be text");
            }
        }
        if (r.contains("layer")) {
            const json& l = r["layer"];
            // Stays -1 for a value that is neither a whole number nor text, and for an unknown
            // name, so one range check covers each case. For example, "UI" gives 5 by default,
            // while 32 is refused.
            int layer = -1;
            if (l.is_number_integer()) layer = l.get<int>();
            if (l.is_string()) layer = LayerMask::NameToLayer(l.get<std::string>());
            if (layer >= 0 && layer < 32) {
                go.SetLayer(layer);
            } else {
                Error(where + ": no layer " + l.dump());
            }
        }
        if (r.contains("active")) {
            if (r["active"].is_boolean()) {
                go.SetActive(r["active"].get<bool>());
            } else {
                Error(where + ": active must be true or false");
            }
        }
        Transform* t = go.transform();
        // A missing key leaves the transform's value as it is; a malformed one is logged and also
        // leaves it.
        auto pose = [&](const char* key, const std::string& what,
                        void (Transform::*set)(const Vector3&)) {
            if (!r.contains(key)) return;
            Vector3 v;
            if (ValueTraits<Vector3>::FromJson(v, r[key], plain, why)) {
                (t->*set)(v);
            } else {
                Error(where + ": " + what + ": " + why);
            }
        };
        pose("position", "position", &Transform::SetLocalPosition);
        pose("rotation", "rotation (Euler degrees)", &Transform::SetLocalEulerAngles);
        pose("scale", "scale", &Transform::SetLocalScale);
    }

    void ReadComponents(const json& list, GameObject& go, const std::string& where) {
        if (!list.is_array()) {
            Error(where + ": \"components\" must be a list");
            return;
        }
        for (const json& entry : list) {
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
                Error(where + ": a component needs a \"type\" name: " + entry.dump());
                continue;
            }
            const std::string typeName = entry["type"].get<std::string>();
            const TypeInfo* type = Reflection::Find(typeName);
            Component* c = nullptr;
            // The object already has its transform, so this entry gives that one an id and fields
            // and doesn't create a second.
            if (type && type == Reflection::Of<Transform>()) {
                c = go.transform();
            } else if (!type || !type->isComponent() || !type->canCreate()) {
                Error(where + ": unknown component type '" + typeName + "'; skipped");
                continue;
            } else {
                // The isComponent check above is what makes the static_cast valid. release() hands
                // ownership over to the pointer given to AddComponent.
                std::unique_ptr<Object> made = type->Create();
                c = go.AddComponent(
                    std::unique_ptr<Component>(static_cast<Component*>(made.release())));
            }
            for (const auto& [key, value] : entry.items()) {
                if (key != "type" && key != "id" && key != "fields")
                    Error(where + ", " + typeName + ": unknown key \"" + key + "\" (ignored)");
            }
            if (entry.contains("id")) AddId(entry["id"], c, where + ", " + typeName);
            if (entry.contains("fields")) {
                pending_.push_back({Ref<Component>(c), where + ", " + typeName, &entry["fields"]});
            }
        }
    }

    FileContext& ctx_;
    bool asTemplate_;
    std::vector<PendingFields> pending_;
};

// ---- writing -------------------------------------------------------------------------

json FloatTriple(const Vector3& v) {
    return json::array({v.x, v.y, v.z});
}

// Numbers an object, then its components, then its children, with next carried on across roots. An
// object with two components takes 1, 2 and 3, and its first child takes 4.
void AssignIds(const GameObject& go, FileContext& ctx, int64_t& next) {
    ctx.Add(next++, const_cast<GameObject*>(&go));
    for (const auto& c : go.components())
        ctx.Add(next++, c.get());
    for (Transform* child : go.transform()->children())
        AssignIds(*child->gameObject(), ctx, next);
}

// Needs AssignIds to have run over every root, since ids are read back through ctx.Name. Tag,
// layer and active are written only when they differ from "Untagged", 0 and true.
json WriteRecord(const GameObject& go, FileContext& ctx) {
    json r;
    r["id"] = ctx.Name(&go)["id"];
    r["name"] = go.name();
    if (go.tag() != "Untagged") r["tag"] = go.tag();
    if (go.layer() != 0) r["layer"] = go.layer();
    if (!go.activeSelf()) r["active"] = false;
    const Transform* t = go.transform();
    r["position"] = FloatTriple(t->localPosition());
    r["rotation"] = FloatTriple(t->localEulerAngles());
    r["scale"] = FloatTriple(t->localScale());
    json comps = json::array();
    for (const auto& c : go.components()) {
        const TypeInfo* type = Reflection::TypeOf(*c);
        if (!type) {
            // typeid of a reference to a polymorphic object gives its actual type, so the warning
            // names the concrete component and not Component.
            const Component& unregistered = *c;
            Debug::LogWarning("Not written: the " +
                              reflection_detail::ShortTypeName(typeid(unregistered)) + " of '" +
                              go.name() + "' isn't registered for reflection");
            continue;
        }
        json e;
        e["type"] = type->name();
        e["id"] = ctx.Name(c.get())["id"];
        json fields = json::object();
        for (const FieldInfo* f : type->AllFields()) {
            // The record's own pose keys carry these.
            if (c.get() == t && f->owner().name() == "Transform") continue;
            fields[f->name()] = f->ToJson(f->owner().Cast(*c), ctx);
        }
        if (!fields.empty()) e["fields"] = std::move(fields);
        comps.push_back(std::move(e));
    }
    r["components"] = std::move(comps);
    if (t->childCount() > 0) {
        json kids = json::array();
        for (Transform* child : t->children())
            kids.push_back(WriteRecord(*child->gameObject(), ctx));
        r["children"] = std::move(kids);
    }
    return r;
}

}  // namespace

std::vector<GameObject*> ObjectFile::ReadLive(const json& records, Scene* scene,
                                              const std::string& source) {
    FileContext ctx(source);
    Reader reader(ctx, false);
    std::vector<Ref<GameObject>> roots;
    // Refs, because field setters and creation hooks can destroy a root before the list is
    // returned.
    if (!records.is_array()) {
        reader.Error("expected a list of object records");
        return {};
    }
    Runtime& rt = Runtime::Get();
    // Comes after the list check, so that the early return can't leave silent creation switched
    // on.
    rt.BeginSilentCreation();
    for (const json& r : records) {
        if (GameObject* go = reader.Build(r, nullptr, scene, nullptr)) roots.emplace_back(go);
    }
    reader.ApplyFields();
    rt.EndSilentCreation();
    std::vector<GameObject*> out;
    for (const auto& root : roots) {
        if (GameObject* go = root.get()) {
            // Runs only once all records are built and their fields set, so hooks see finished
            // objects. Inactive roots are passed over.
            if (go->activeInHierarchy()) rt.RunCreationHooks(go);
        }
    }
    // A separate loop, because the hooks of a later root may destroy an earlier one; only roots
    // still alive at the end are returned.
    for (const auto& root : roots) {
        if (GameObject* go = root.get()) out.push_back(go);
    }
    return out;
}

// Returns null when the record isn't a JSON object. Otherwise the caller owns the root and with it
// the whole tree. Unlike ReadLive, it runs no creation hooks.
std::unique_ptr<GameObject> ObjectFile::ReadTemplate(
    const json& record, const std::string& source,
    const std::function<void(GameObject&)>& onRootMade) {
    FileContext ctx(source);
    Reader reader(ctx, true);
    reader.onRootMade = onRootMade;
    std::unique_ptr<GameObject> root;
    Runtime& rt = Runtime::Get();
    rt.BeginSilentCreation();
    reader.Build(record, nullptr, nullptr, &root);
    if (root) reader.ApplyFields();
    rt.EndSilentCreation();
    return root;
}

json ObjectFile::Write(const std::vector<const GameObject*>& roots) {
    FileContext ctx("(written)");
    int64_t next = 1;
    // All roots get ids before any is written, so a field in the first root can refer to an object
    // in the last.
    for (const GameObject* go : roots)
        AssignIds(*go, ctx, next);
    json out = json::array();
    for (const GameObject* go : roots)
        out.push_back(WriteRecord(*go, ctx));
    return out;
}

}  // namespace engine
