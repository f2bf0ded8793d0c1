#pragma once

// References in data: what a reference field wants, how a copied tree rewires its
// references, and the context that names and resolves references while fields go
// to or come from JSON.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Object.h"

namespace engine {

class Component;
class GameObject;

/// What a reference field wants: its type, and how to make a blank one when the
/// asset it names is a named handle (a sprite, a sound) without a file of its own.
struct RefTarget {
    const std::type_info& type;
    /// Null when the type can't be made that way (components, scene objects, abstract types).
    std::unique_ptr<Object> (*make)() = nullptr;

    template <class T>
    static RefTarget Of() {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T> &&
                      !std::is_base_of_v<Component, T> && !std::is_same_v<T, GameObject> &&
                      !std::is_same_v<T, Object>) {
            return {typeid(T), [] { return std::unique_ptr<Object>(new T()); }};
        } else {
            return {typeid(T), nullptr};
        }
    }
};

/// Replaces a reference while a copied tree is rewired: returns the object to point
/// at instead, or null to keep the reference as it is.
using RefRemap = std::function<Object*(Object*)>;

/// Reads and writes references while fields go to or come from JSON. A reference is
/// written as an asset path ("Templates/Drops/Sword"), as {"id": N} naming an object
/// or component of the same file, or as null. The default context loads asset paths
/// through the asset hooks and refuses file ids; scene and template readers derive.
class RefContext {
public:
    virtual ~RefContext() = default;
    /// Null with `error` set when the value names nothing usable.
    virtual Object* Resolve(const nlohmann::json& value, const RefTarget& wanted,
                            std::string& error);
    /// JSON that names `target` in this context; null JSON when it can't be named.
    virtual nlohmann::json Name(const Object* target);

    /// The context used when a caller passes none.
    static RefContext& Default();

    /// Set by the resource loader: loads (or finds in its cache) the asset at a
    /// Resources-relative path, as something of `wanted` type where that matters.
    static inline std::function<Object*(std::string_view path, const RefTarget& wanted)>
        assetLoader;
    /// Set by the resource loader: the path of an asset it owns, empty otherwise.
    static inline std::function<std::string(const Object*)> assetPath;
};

}  // namespace engine
