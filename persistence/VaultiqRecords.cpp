// The world state's text records: writing the snapshot of a tag's objects, and making
// the objects again from it.
#include <fmt/format.h>

#include "engine/base/Debug.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"
#include "persistence/DataFactory.h"
#include "persistence/Vaultiq.h"
#include "persistence/WorldStateFields.h"

using namespace engine;

namespace {

// Stored texts contain these characters, so reordering Separators changes what the accessors
// return and makes files already written unreadable.
const std::string& FieldEnd() {
    return Vaultiq::Separators[0];
}
const std::string& InEntry() {
    return Vaultiq::Separators[1];
}
const std::string& BlockEnd() {
    return Vaultiq::Separators[2];
}
const std::string& RecordEnd() {
    return Vaultiq::Separators[3];
}
const std::string& InRecord() {
    return Vaultiq::Separators[4];
}

/// Parts of `text` between the occurrences of `separator`.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator,
                                    bool keepEmpty) {
    // The parts are views into text, which must outlive them, and separator must not be empty,
    // since start would then never advance. Splitting "a|b|" at "|" gives "a", "b" and "" with
    // keepEmpty, and just "a" and "b" without it.
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        const auto part = text.substr(start, at == std::string_view::npos ? at : at - start);
        if (keepEmpty || !part.empty()) parts.push_back(part);
        if (at == std::string_view::npos) break;
        start = at + separator.size();
    }
    return parts;
}

bool IsAllowed(const std::vector<std::string>& allowed, const std::string& name) {
    return std::find(allowed.begin(), allowed.end(), name) != allowed.end();
}

template <class V>
std::optional<Vaultiq::Value> Read(std::string_view text) {
    V value{};
    if (!ValueTraits<V>::FromText(value, text)) return std::nullopt;
    return value;
}

bool ReadVector(std::string_view text, Vector3& out) {
    return ValueTraits<Vector3>::FromText(out, text);
}

/// Sets a field to a value of its own type; false when the types differ.
bool Assign(const FieldInfo& field, void* instance, const Vaultiq::Value& value) {
    // Nothing is converted: an int offered to a float field gives false. The type test comes
    // before Set so that V is the field's own type.
    return std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if (field.valueType() != typeid(V)) return false;
            field.Set<V>(instance, v);
            return true;
        },
        value);
}

}  // namespace

ObjectMap Vaultiq::GetObjectMap(const ObjectPrint& print,
                                const std::vector<std::string>& allowedComponents) {
    ObjectMap map{print.Tag, {}};
    for (const ComponentPrint& component : print.Components) {
        if (!IsAllowed(allowedComponents, component.Name)) continue;
        MapComponent entry{component.Name, {}};
        for (const FieldPrint& field : component.Fields) {
            if (IsSavedFieldType(field.Type)) entry.Fields.push_back({field.Name, field.Type});
        }
        // The entry is kept even when none of its fields has a saved type. Its empty Fields then
        // makes GetComponentData write every field caught, and SetComponentData passes over the
        // types it can't read.
        map.Components.push_back(std::move(entry));
    }
    return map;
}

std::string Vaultiq::SerializeObjects(const std::vector<ObjectPrint>& prints,
                                      const ObjectMap& map) {
    std::string out;
    // LoadObjects finds the parts by position: name 0, pose position 1, component blocks 2,
    // rotation 3, scale 4. An object without blocks still gets both separators around the empty
    // part, so rotation and scale keep their places.
    for (const ObjectPrint& print : prints) {
        // The name is cut like every value: a separator in it would split the record.
        out += CutSeparators(print.Name) + InRecord() + DataFactory::StringVector3(print.Position) +
               InRecord() + GetObjectData(print, map) + InRecord() +
               DataFactory::StringVector3(print.Rotation) + InRecord() +
               DataFactory::StringVector3(print.Scale) + RecordEnd();
    }
    return out;
}

// Blocks follow the order of the print's components. A component type that the tag's first object
// lacked is not in the map, so it is left out here even if this print has it.
std::string Vaultiq::GetObjectData(const ObjectPrint& print, const ObjectMap& map) {
    std::string out;
    for (const ComponentPrint& component : print.Components) {
        for (const MapComponent& entry : map.Components) {
            if (entry.Name == component.Name) out += GetComponentData(component, entry.Fields);
        }
    }
    return out;
}

std::string Vaultiq::GetComponentData(const ComponentPrint& component,
                                      const std::vector<MapField>& requiredFields) {
    // The type name and the entries each end with BlockEnd, also when there are no entries,
    // because the reader walks the blocks in pairs. A component Box with an Int32 field n of 2
    // gives "BoxⒷnⒶInt32Ⓐ2|Ⓑ". Only the value is cut, so type and field names must hold no
    // separators themselves.
    std::string out = component.Name + BlockEnd();
    for (const FieldPrint& field : component.Fields) {
        const bool wanted = requiredFields.empty() ||
                            std::any_of(requiredFields.begin(), requiredFields.end(),
                                        [&](const MapField& f) { return f.Name == field.Name; });
        if (!wanted) continue;
        out += field.Name + InEntry() + field.Type + InEntry() + CutSeparators(field.Value) +
               FieldEnd();
    }
    return out + BlockEnd();
}

std::string Vaultiq::CutSeparators(std::string_view text) {
    std::string out(text);
    for (const std::string& separator : Separators) {
        // A separator of several bytes shrinks to a single "?", and the search goes on just after
        // it: "a|bⒹc" becomes "a?b?c". The change is one-way, so a restored text keeps the
        // question marks.
        for (auto at = out.find(separator); at != std::string::npos;
             at = out.find(separator, at + 1)) {
            out.replace(at, separator.size(), "?");
        }
    }
    return out;
}

// The names tested here must agree with IsSavedFieldType and with the alternatives of Value; a new
// saved type needs all three. A String always reads, even an empty one, while the other types can
// fail.
std::optional<Vaultiq::Value> Vaultiq::ParseValue(std::string_view text,
                                                  std::string_view typeName) {
    if (typeName == "String") return Value(std::string(text));
    if (typeName == "Int32") return Read<int>(text);
    if (typeName == "Boolean") return Read<bool>(text);
    if (typeName == "Single") return Read<float>(text);
    if (typeName == "Vector2") return Read<Vector2>(text);
    if (typeName == "Vector3") return Read<Vector3>(text);
    return std::nullopt;
}

void Vaultiq::SetComponentData(Component& component, std::string_view data) {
    if (data.empty()) return;
    const TypeInfo* type = Reflection::TypeOf(component);
    if (!type) return;
    // Snapshot lists fields through the same SavedFields, so an entry can't reach a field that the
    // save would not have written.
    const auto fields = SavedFields(*type);
    for (const std::string_view entry : Split(data, FieldEnd(), false)) {
        const auto fail = [&](const std::string& why) {
            Debug::LogError(fmt::format("Very seriously error: {0}\nEx: {1}", entry, why));
        };
        // Empty parts are kept so that an empty String value still counts as the third part.
        const auto parts = Split(entry, InEntry(), true);
        if (parts.size() < 3) {
            fail("a field entry needs a name, a type and a value");
            continue;
        }
        const auto field = std::find_if(fields.begin(), fields.end(),
                                        [&](const FieldInfo* f) { return f->name() == parts[0]; });
        // A field that the component no longer has is passed over without a log line, so the rest
        // of an older record still loads.
        if (field == fields.end()) continue;
        // A type the records don't read back (a reference, a list) keeps what the
        // template gave the field.
        if (!IsSavedFieldType(parts[1])) continue;
        const auto value = ParseValue(parts[2], parts[1]);
        if (!value) {
            fail("'" + std::string(parts[2]) + "' does not read as " + std::string(parts[1]));
            continue;
        }
        // The value was read as the type named in the record, while Assign compares it with the
        // field's type today, so a field whose type has changed is logged and keeps its template
        // value. The cast goes to the owner because the field may be declared in a base type.
        if (!Assign(**field, (*field)->owner().Cast(static_cast<Object&>(component)), *value)) {
            fail("a " + std::string(parts[1]) + " does not fit the field " + (*field)->name() +
                 " of type " + (*field)->typeName());
        }
    }
}

int Vaultiq::LoadObjects(const std::string& key, const GameObject* pattern) {
    const std::string text = DataFactory::GetString(key, "");
    if (text.empty()) return 0;
    if (!pattern) {
        Debug::LogWarning("World state: " + key + " has no template to make its objects from");
        return 0;
    }
    int made = 0;
    int number = 0;
    // The record, its fields and its blocks are all views into text, which lives until the
    // function returns. Dropping empty parts removes the one after the last RecordEnd.
    for (const std::string_view record : Split(text, RecordEnd(), false)) {
        ++number;
        const auto fields = Split(record, InRecord(), true);
        const auto skip = [&](const std::string& why) {
            Debug::LogWarning(fmt::format("World state: record {} of {} skipped ({}): {}", number,
                                          key, why, record));
        };
        Vector3 position;
        // A name and a position are the least a record needs. With fewer than five parts it still
        // loads, at zero rotation and a scale of one.
        if (fields.size() < 2 || !ReadVector(fields[1], position)) {
            skip("no position");
            continue;
        }
        Vector3 rotation = Vector3::zero;
        Vector3 scale = Vector3::one;
        if (fields.size() >= 5 &&
            (!ReadVector(fields[3], rotation) || !ReadVector(fields[4], scale))) {
            skip("no rotation or scale");
            continue;
        }
        // The pose is read in full before the copy is made, so a skipped record leaves no half-set
        // object in the scene.
        GameObject* go = Object::Instantiate(pattern);
        if (!go) continue;
        ++made;
        go->SetName(std::string(fields[0]));
        // World position but local rotation and scale, matching what Snapshot took from the
        // transform.
        go->transform()->SetPosition(position);
        go->transform()->SetLocalRotation(Quaternion::Euler(rotation));
        go->transform()->SetLocalScale(scale);
        // No component data is no error: the copy has already been counted and keeps the
        // template's field values.
        if (fields.size() < 3 || fields[2].empty()) continue;
        // Type name, entries, type name, entries, ... and the empty text after the last
        // block's end.
        const auto blocks = Split(fields[2], BlockEnd(), true);
        for (Component* component : go->GetComponents<Component>()) {
            const TypeInfo* type = Reflection::TypeOf(*component);
            if (!type) continue;
            // With "AⒷxⒷBⒷyⒷ" the five parts are A, x, B, y and an empty one: i takes 0 and 2,
            // then stops at 4 because no partner follows. Blocks of a type the copy lacks match
            // nothing and are ignored.
            for (size_t i = 0; i + 1 < blocks.size(); i += 2) {
                if (blocks[i] == type->name()) SetComponentData(*component, blocks[i + 1]);
            }
        }
    }
    return made;
}
