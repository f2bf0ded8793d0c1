#pragma once

#include <memory>
#include <string_view>

#include "engine/scene/Object.h"

namespace engine {

class TypeInfo;

/// Base of data assets: named objects that live outside any scene (item, skill and
/// quest definitions). Loaded and owned by Resources, one JSON file each; the name is
/// the file name. A subclass registers with reflection like a component:
/// ROLVEX_REFLECT(ScriptableItem, DataAsset, maxStack, buyPrice, ...).
class DataAsset : public Object {
public:
    /// A blank instance of a registered asset type, not cached; owned by the caller.
    /// Null (logged) when the name is unknown or isn't a data asset type.
    static std::unique_ptr<DataAsset> CreateInstance(std::string_view typeName);
    template <class T>
    static std::unique_ptr<T> CreateInstance() {
        auto made = std::make_unique<T>();
        // Through the base: subclasses may keep their overrides protected.
        DataAsset* base = made.get();
        base->Awake();
        base->OnEnable();
        return made;
    }

    /// The registered type every data asset type derives from.
    static const TypeInfo& Type();

protected:
    DataAsset() = default;
    /// Runs once the asset's fields are read (or at once for CreateInstance).
    virtual void Awake() {}
    virtual void OnEnable() {}
    /// Runs when the asset is unloaded.
    virtual void OnDisable() {}

private:
    friend struct DataAssetEvents;
};

}  // namespace engine
