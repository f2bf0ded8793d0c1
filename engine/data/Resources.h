#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/RefContext.h"

namespace engine {

/// The game's assets under the Resources folder (content/Resources unless set
/// otherwise), loaded on first request, cached and owned here; callers hold Ref<T>.
///
/// Paths are relative to the folder, '/'-separated, without extension
/// ("Templates/Drops/Sword"); a path with a ".." part or a leading '/' loads nothing.
/// The asset's name is its file name without folder and extension.
///
/// File kinds:
/// - Data asset: a JSON object with "class" naming a registered DataAsset type
///   and its fields by name: {"class": "MeleeWeaponItem", "maxStack": 1,
///   "drop": "Templates/Drops/Sword"}. References are paths.
/// - Whole asset: a JSON object whose "class" names a kind with a reader of its own
///   (see RegisterAssetReader), such as "RuntimeAnimatorController".
/// - Template: a JSON object record of ObjectFile's format (no "class"); loads as a
///   template GameObject (see Instantiation) that Instantiate copies.
/// - Named handle: a type such as a sprite, texture, sound or material asked for at a
///   path with no JSON file: a blank object of that type named after the path.
///
/// A bad file (not JSON, unknown class, a field that doesn't fit) is reported in the
/// log with its path and skipped (fields that don't fit keep their defaults); loading
/// never throws. Main thread only.
class Resources {
public:
    /// The asset at `path` as a T, or null when there is none or it is another kind.
    /// For a component type, the component of a template's root.
    template <class T>
    static Ref<T> Load(std::string_view path);
    /// Every asset of kind T or a kind derived from it in `folder` and its subfolders
    /// ("" for all), in sorted path order.
    template <class T>
    static std::vector<Ref<T>> LoadAll(std::string_view folder);

    /// Untyped load for the reference readers.
    static Object* Load(std::string_view path, const RefTarget& wanted);
    /// The path an asset was loaded from; empty for everything else.
    static std::string PathOf(const Object* asset);

    /// Folder the paths are relative to; clears the cache.
    static void SetRoot(std::string folder);
    /// Defaults to Application::dataPath() + "/Resources".
    static std::string root();
    /// Drops every loaded asset; handles to them read null from then on.
    static void UnloadAll();

    /// Reads a whole asset of a kind that isn't filled field by field (an animator
    /// controller): the file's JSON in; the asset, or null with `error` set.
    using AssetReader = std::unique_ptr<Object> (*)(const nlohmann::json& file, std::string& error);
    /// Files whose "class" is `className` are read by `reader` from then on.
    static void RegisterAssetReader(std::string className, AssetReader reader);
    static bool HasAssetReader(std::string_view className);

    /// Makes the reference readers of scene and template files load through here.
    /// Runs on every load; call it before reading files some other way.
    static void InstallHooks();

private:
    /// The asset as a T: itself, or for a component type the component of a template's root.
    template <class T>
    static T* AsKind(Object* asset);
    static std::vector<Object*> LoadAllUntyped(std::string_view folder, const RefTarget& wanted);
};

// ---- templates ---------------------------------------------------------------------

template <class T>
T* Resources::AsKind(Object* asset) {
    if (T* t = dynamic_cast<T*>(asset)) return t;
    if constexpr (std::is_base_of_v<Component, T>) {
        if (auto* go = dynamic_cast<GameObject*>(asset)) return go->GetComponent<T>();
    }
    return nullptr;
}

template <class T>
Ref<T> Resources::Load(std::string_view path) {
    static_assert(std::is_base_of_v<Object, T>, "Resources load objects");
    return Ref<T>(AsKind<T>(Load(path, RefTarget::Of<T>())));
}

template <class T>
std::vector<Ref<T>> Resources::LoadAll(std::string_view folder) {
    static_assert(std::is_base_of_v<Object, T>, "Resources load objects");
    std::vector<Ref<T>> out;
    for (Object* o : LoadAllUntyped(folder, RefTarget::Of<T>())) {
        if (T* t = AsKind<T>(o)) out.emplace_back(t);
    }
    return out;
}

}  // namespace engine
