/*
 * Loads game data from JSON files below the Resources root and hands out raw pointers to objects
 * it keeps. A request passes the path check, the cache and the list of broken paths before the
 * file is read. A JSON object with "class" becomes a data asset, one without it a template, and a
 * path with no file may become a named handle. The cache, the reverse lookup and the broken list
 * share one State, which has no lock; UnloadAll empties them together and destroys the objects.
 */
#include "engine/data/Resources.h"

#include <map>
#include <set>
#include <typeindex>
#include <unordered_map>

#include "engine/base/Debug.h"
#include "engine/data/Application.h"
#include "engine/data/DataAsset.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/io/JsonText.h"
#include "engine/io/Path.h"
#include "engine/scene/ObjectFile.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Runtime.h"

namespace engine {

/// The loader's way into a data asset's load and unload callbacks.
struct DataAssetEvents {
    // LoadDataAsset calls this last, so both callbacks see the fields already read.
    static void Loaded(DataAsset& so) {
        Runtime::Guard([&] { so.Awake(); });
        Runtime::Guard([&] { so.OnEnable(); });
    }
    // UnloadAll calls this while the other assets still exist, so OnDisable may use them.
    static void Unloaded(DataAsset& so) {
        Runtime::Guard([&] { so.OnDisable(); });
    }
};

namespace {

using json = nlohmann::json;

// One object kept for a path: owned or prototype holds it and asset points at it. While a template
// is being read, asset can already be set with prototype still empty.
struct Entry {
    std::unique_ptr<Object> owned;          // data assets and handles
    std::unique_ptr<GameObject> prototype;  // templates (set once fully read)
    Object* asset = nullptr;
    const std::type_info* handleType = nullptr;  // named handles only
};

struct State {
    bool rootSet = false;
    std::string root;
    // Insertion order of loads doesn't matter: LoadAll orders by path itself.
    std::map<std::string, std::vector<std::unique_ptr<Entry>>, std::less<>> byPath;
    std::unordered_map<const Object*, std::string> pathOf;
    std::set<std::string, std::less<>> broken;  // reported once, not retried
};

State& state() {
    static State s;
    return s;
}

// Kept apart from State, so unloading and the runtime reset leave the registered readers in place.
std::map<std::string, Resources::AssetReader, std::less<>>& readers() {
    static std::map<std::string, Resources::AssetReader, std::less<>> r;
    return r;
}

std::string FileOf(std::string_view path) {
    return Path::Combine(Resources::root(), std::string(path) + ".json");
}

// The reference stays valid when nested loads add more entries: the vector moves its pointers, not
// the entries, and map nodes don't move.
Entry& AddEntry(std::string_view path) {
    auto& list = state().byPath[std::string(path)];
    list.push_back(std::make_unique<Entry>());
    return *list.back();
}

// Removes one entry by identity and leaves the path's others. An emptied list stays in the map,
// which FindCached treats as a miss.
void DropEntry(std::string_view path, const Entry* entry) {
    State& s = state();
    auto it = s.byPath.find(path);
    if (it == s.byPath.end()) return;
    std::erase_if(it->second, [entry](const auto& e) { return e.get() == entry; });
}

void Remember(Entry& e, Object* asset, std::string_view path) {
    e.asset = asset;
    state().pathOf[asset] = std::string(path);
}

// Load gives null for a path listed here without reading or reporting it again, until UnloadAll
// clears the list.
void Broken(std::string_view path, const std::string& why) {
    Debug::LogError("Resources/" + std::string(path) + ".json: " + why);
    state().broken.insert(std::string(path));
}

std::optional<json> ReadJson(std::string_view path) {
    std::string error;
    auto text = File::ReadAllText(FileOf(path), &error);
    if (!text) {
        Broken(path, error);
        return std::nullopt;
    }
    auto value = JsonText::Parse(*text, error);
    if (!value) Broken(path, error);
    return value;
}

// The caller must have checked that "class" is present, because indexing a const json object by a
// missing key is undefined.
Object* LoadDataAsset(std::string_view path, const json& file) {
    const std::string assetName = Path::GetFileName(path);
    if (!file["class"].is_string()) {
        Broken(path, "\"class\" must name a type");
        return nullptr;
    }
    const std::string className = file["class"].get<std::string>();
    // Readers are asked first, so a registered reader wins over a reflected type of the same name.
    if (auto reader = readers().find(className); reader != readers().end()) {
        std::string why;
        std::unique_ptr<Object> made;
        Runtime::Guard([&] { made = reader->second(file, why); });
        if (!made) {
            Broken(path, why.empty() ? "could not be read" : why);
            return nullptr;
        }
        // Added only after the reader succeeded, so a failure leaves nothing to undo. While its
        // reader runs, the asset can't be found by path.
        Entry& entry = AddEntry(path);
        entry.owned = std::move(made);
        entry.owned->SetName(assetName);
        Remember(entry, entry.owned.get(), path);
        return entry.asset;
    }
    const TypeInfo* type = Reflection::Find(className);
    if (!type) {
        Broken(path, "unknown class '" + className + "'");
        return nullptr;
    }
    if (!type->isObject() || type->isComponent() || !type->canCreate()) {
        Broken(path, "'" + className + "' is not a data asset type");
        return nullptr;
    }
    Entry& entry = AddEntry(path);
    entry.owned = type->Create();
    Object* asset = entry.owned.get();
    asset->SetName(assetName);
    // Cached before its fields are read, so that assets referring back to it find it.
    Remember(entry, asset, path);
    void* fields = type->Cast(*asset);
    // A field that is unknown or can't be read is logged and passed over; the asset still loads
    // and its path isn't marked broken.
    for (const auto& [key, value] : file.items()) {
        if (key == "class") continue;
        const FieldInfo* f = type->FindField(key);
        if (!f) {
            Debug::LogError("Resources/" + std::string(path) + ".json: " + className +
                            " has no field '" + key + "'");
            continue;
        }
        std::string why;
        bool ok = false;
        const json& v = value;  // clang 14 can't capture a structured binding
        Runtime::Guard([&] { ok = f->FromJson(fields, v, RefContext::Default(), why); });
        if (!ok) {
            Debug::LogError("Resources/" + std::string(path) + ".json: field '" + key +
                            "': " + why);
        }
    }
    // If a field of A loads B and B refers back to A, B's callbacks run first and see A only
    // partly read.
    if (auto* so = dynamic_cast<DataAsset*>(asset)) DataAssetEvents::Loaded(*so);
    return asset;
}

Object* LoadTemplate(std::string_view path, const json& file) {
    const std::string assetName = Path::GetFileName(path);
    Entry* entry = &AddEntry(path);
    // The callback names and caches the root before the finished template is handed over, so a
    // reference back to this path can find it.
    auto prototype = ObjectFile::ReadTemplate(file, "Resources/" + std::string(path) + ".json",
                                              [&](GameObject& root) {
                                                  root.SetName(assetName);
                                                  Remember(*entry, &root, path);
                                              });
    if (!prototype) {
        // The address serves only as a key here, so the object may be gone already; if the
        // callback never ran it is null and nothing is erased. This comes before DropEntry, which
        // destroys the entry holding it.
        state().pathOf.erase(entry->asset);
        DropEntry(path, entry);
        state().broken.insert(std::string(path));
        return nullptr;
    }
    entry->prototype = std::move(prototype);
    return entry->asset;
}

Object* LoadParsed(std::string_view path, const json& file) {
    if (!file.is_object()) {
        Broken(path, "expected a JSON object (a data asset or a template)");
        return nullptr;
    }
    return file.contains("class") ? LoadDataAsset(path, file) : LoadTemplate(path, file);
}

// An asset read from a file answers a request for any type, a handle only one for its exact type.
// Asking for one fileless path as two types therefore makes two entries, and a caller can't take
// the kind of the result for granted.
Object* FindCached(std::string_view path, const std::type_info& wanted) {
    State& s = state();
    auto it = s.byPath.find(path);
    if (it == s.byPath.end()) return nullptr;
    for (const auto& e : it->second) {
        if (!e->handleType && e->asset) return e->asset;
    }
    for (const auto& e : it->second) {
        if (e->handleType && *e->handleType == wanted) return e->asset;
    }
    return nullptr;
}

// A null result is neither logged nor marked broken, so a file that appears later is still found.
Object* MakeHandle(std::string_view path, const RefTarget& wanted) {
    if (!wanted.make) return nullptr;
    const TypeInfo* type = Reflection::Find(wanted.type);
    if (type && type->IsA(DataAsset::Type())) return nullptr;  // needs a file
    Entry& entry = AddEntry(path);
    entry.owned = wanted.make();
    // A type_info lasts as long as the program, so its address may outlive the request.
    entry.handleType = &wanted.type;
    Object* handle = entry.owned.get();
    handle->SetName(Path::GetFileName(path));
    if (type) {
        // A handle type with a reflected text field called "path" is told where it came from.
        if (const FieldInfo* f = type->FindField("path"); f && f->kind() == FieldKind::String) {
            f->Set<std::string>(type->Cast(*handle), std::string(path));
        }
    }
    Remember(entry, handle, path);
    return handle;
}

bool SafePath(std::string_view path) {
    if (Path::IsSafeRelative(path)) return true;
    Debug::LogError("Resources: '" + std::string(path) +
                    "' is not a path below the Resources folder; nothing loaded");
    return false;
}

}  // namespace

// A second reader for the same class name replaces the first; assets already loaded stay as they
// are.
void Resources::RegisterAssetReader(std::string className, AssetReader reader) {
    readers()[std::move(className)] = reader;
}

bool Resources::HasAssetReader(std::string_view className) {
    return readers().contains(className);
}

void Resources::InstallHooks() {
    // The static makes this run once, however many loads ask for it. The lambdas only call Load
    // later, so they don't re-enter this start-up.
    static const bool installed = [] {
        RefContext::assetLoader = [](std::string_view path, const RefTarget& wanted) {
            return Load(path, wanted);
        };
        RefContext::assetPath = [](const Object* asset) { return PathOf(asset); };
        DataAsset::Type();
        return true;
    }();
    (void)installed;
}

Object* Resources::Load(std::string_view path, const RefTarget& wanted) {
    InstallHooks();
    if (path.empty() || !SafePath(path)) return nullptr;
    if (Object* cached = FindCached(path, wanted.type)) return cached;
    State& s = state();
    if (s.broken.contains(path)) return nullptr;
    if (File::Exists(FileOf(path))) {
        auto file = ReadJson(path);
        // A file that exists but can't be used gives null, not a handle.
        return file ? LoadParsed(path, *file) : nullptr;
    }
    return MakeHandle(path, wanted);
}

std::vector<Object*> Resources::LoadAllUntyped(std::string_view folder, const RefTarget& wanted) {
    InstallHooks();
    const TypeInfo* wantedType = Reflection::Find(wanted.type);
    std::vector<Object*> out;
    std::string base = root();
    if (!folder.empty()) {
        if (!SafePath(folder)) return out;
        base = Path::Combine(base, folder);
    }
    const std::string prefix = root() + "/";
    // A template can answer for a GameObject, a plain Object or a component type; for other types,
    // building it would be wasted work.
    const bool wantsTemplates = wanted.type == typeid(GameObject) ||
                                wanted.type == typeid(Object) ||
                                (wantedType && wantedType->isComponent());
    std::set<std::string> seen;
    for (const std::string& file : Directory::GetFiles(base, "*", true)) {
        if (file.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string ext = Path::GetExtension(file);
        // With the root "/g/Resources", "/g/Resources/items/sword.json" becomes "items/sword", the
        // same key that Load uses.
        std::string rel = file.substr(prefix.size());
        rel.resize(rel.size() - ext.size());
        if (ext != ".json") {
            // Pictures and sounds beside the data: handles of the wanted kind.
            if (wanted.make && !File::Exists(FileOf(rel)) && seen.insert(rel).second) {
                if (Object* h = Load(rel, wanted)) out.push_back(h);
            }
            continue;
        }
        if (!seen.insert(rel).second) continue;
        if (Object* cached = FindCached(rel, wanted.type)) {
            out.push_back(cached);
            continue;
        }
        if (state().broken.contains(rel)) continue;
        // Peek first, so that asking for items doesn't build every template.
        auto parsed = ReadJson(rel);
        if (!parsed) continue;
        if (parsed->is_object() && parsed->contains("class")) {
            const json& cls = (*parsed)["class"];
            const TypeInfo* type =
                cls.is_string() ? Reflection::Find(cls.get<std::string>()) : nullptr;
            // A class unknown to reflection goes on to LoadParsed, since a registered reader may
            // make it.
            if (type && wantedType && !type->IsA(*wantedType)) continue;
        } else if (parsed->is_object() && !wantsTemplates) {
            continue;
        }
        // JSON that isn't an object also gets here, so that LoadParsed reports it and marks it
        // broken.
        if (Object* o = LoadParsed(rel, *parsed)) out.push_back(o);
    }
    return out;
}

// Gives an empty text for null and for objects that weren't loaded here.
std::string Resources::PathOf(const Object* asset) {
    if (!asset) return {};
    const State& s = state();
    auto it = s.pathOf.find(asset);
    if (it != s.pathOf.end()) return it->second;
    // A component of a template names the template.
    if (auto* c = dynamic_cast<const Component*>(asset)) {
        it = s.pathOf.find(c->gameObject());
        // A template's root is what the map holds, so a component on one of its children gives an
        // empty text.
        if (it != s.pathOf.end() && c->gameObject()->isTemplate()) return it->second;
    }
    return {};
}

void Resources::SetRoot(std::string folder) {
    // Cached paths are relative to the old root, so they must go before it changes.
    UnloadAll();
    State& s = state();
    s.root = std::move(folder);
    s.rootSet = true;
}

std::string Resources::root() {
    const State& s = state();
    // The flag, not the text, decides: an empty folder passed to SetRoot still counts as set.
    return s.rootSet ? s.root : Path::Combine(Application::dataPath(), "Resources");
}

// Pointers handed out earlier dangle after this. OnDisable runs on every data asset before the
// first one is destroyed.
void Resources::UnloadAll() {
    State& s = state();
    for (auto& [path, list] : s.byPath) {
        for (auto& e : list) {
            if (auto* so = dynamic_cast<DataAsset*>(e->owned.get())) DataAssetEvents::Unloaded(*so);
        }
    }
    // Moved out first: an asset's destructor may ask about other assets.
    auto dying = std::move(s.byPath);
    // A moved-from map is valid but its contents are unspecified, so it is emptied explicitly. A
    // destructor calling PathOf then gets an empty text.
    s.byPath.clear();
    s.pathOf.clear();
    s.broken.clear();
    dying.clear();
}

namespace {
[[maybe_unused]] const bool resetHook = Runtime::AddResetHook("Resources", [] {
    Resources::UnloadAll();
    // Cleared by hand because SetRoot would leave the flag on and keep the default folder from
    // being used.
    state().rootSet = false;
    state().root.clear();
});
}  // namespace

}  // namespace engine
