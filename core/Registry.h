#pragma once

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Debug.h"
#include "engine/scene/Object.h"

/// Raised when a name is looked up that a registry doesn't hold. The frame loop logs
/// it and goes on; the operation that asked is abandoned.
class KeyNotFoundError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

/// Definition assets of one kind by asset name, iterated in the order the resource
/// folder delivered them. The resource cache owns the assets; entries are handles.
template <class T>
class DefinitionDictionary {
public:
    using Entry = std::pair<std::string, engine::Ref<T>>;

    bool ContainsKey(const std::string& name) const { return TryGet(name) != nullptr; }
    /// Null when the name is not registered.
    T* TryGet(const std::string& name) const {
        auto it = index_.find(name);
        return it == index_.end() ? nullptr : entries_[it->second].second.get();
    }
    size_t Count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    void Add(std::string name, T* asset) {
        index_.emplace(name, entries_.size());
        entries_.emplace_back(std::move(name), engine::Ref<T>(asset));
    }
    /// True once the assets were unloaded (a new resource folder): build again.
    bool stale() const { return !entries_.empty() && !entries_.front().second; }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> index_;
};

/// Builds a registry from assets in folder order. With duplicate names it logs one
/// error per name ("Resources folder contains multiple <kind>s with the name <name>.
/// <hint>") and answers false, leaving `out` empty so the next access tries again.
template <class T>
bool BuildRegistry(const std::vector<T*>& assets, const std::string& kind, const std::string& hint,
                   DefinitionDictionary<T>& out);

/// The definition `name` of `registry`; raises KeyNotFoundError with the standard hint
/// for definitions of `kind` ("ScriptableItem").
template <class T>
T& GetDefinition(const DefinitionDictionary<T>& registry, const std::string& kind,
                 const std::string& name) {
    if (T* definition = registry.TryGet(name)) return *definition;
    throw KeyNotFoundError("There is no " + kind + " with name=" + name + ". Make sure that all " +
                           kind + "s are in the Resources folder so they are loaded properly.");
}

/// The registry of one definition kind, built on first access from every asset of
/// that kind in the resource folder (those `keep` accepts), kept for the run.
template <class T, class Keep>
const DefinitionDictionary<T>& CachedRegistry(const std::string& kind, const std::string& hint,
                                              Keep keep);

// ---- implementation ------------------------------------------------------------------

#include "core/Extensions.h"
#include "engine/data/Resources.h"

template <class T>
bool BuildRegistry(const std::vector<T*>& assets, const std::string& kind, const std::string& hint,
                   DefinitionDictionary<T>& out) {
    out = DefinitionDictionary<T>();
    const auto duplicates =
        Extensions::FindDuplicates(assets, [](const T* a) { return a->name(); });
    if (!duplicates.empty()) {
        for (const auto& name : duplicates) {
            engine::Debug::LogError("Resources folder contains multiple " + kind +
                                    "s with the name " + name + ". " + hint);
        }
        return false;
    }
    for (T* a : assets)
        out.Add(a->name(), a);
    return true;
}

template <class T, class Keep>
const DefinitionDictionary<T>& CachedRegistry(const std::string& kind, const std::string& hint,
                                              Keep keep) {
    static DefinitionDictionary<T> registry;
    static bool built = false;
    if (!built || registry.stale()) {
        std::vector<T*> assets;
        for (const auto& ref : engine::Resources::LoadAll<T>("")) {
            if (T* a = ref.get(); a && keep(*a)) assets.push_back(a);
        }
        built = BuildRegistry(assets, kind, hint, registry);
    }
    return registry;
}
