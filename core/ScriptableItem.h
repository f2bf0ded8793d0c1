#pragma once

#include <cstdint>
#include <string>

#include "core/Registry.h"
#include "engine/data/DataAsset.h"
#include "engine/scene/GameObject.h"

namespace engine {
class Sprite;
}

/// An item definition. Run-time records hold only its asset name and look it up in
/// `dict()` whenever they need it.
class ScriptableItem : public engine::DataAsset {
public:
    int maxStack = 1;
    int64_t buyPrice = 0;
    /// Never above buyPrice once validated.
    int64_t sellPrice = 0;
    bool sellable = true;
    /// Template with {NAME}, {BUYPRICE}, {SELLPRICE}, {SELLABLE}; kinds add their own.
    std::string toolTip;
    engine::Ref<engine::Sprite> image;
    /// The world object made when the item is dropped or looted.
    engine::Ref<engine::GameObject> drop;

    virtual std::string ToolTip() const;

    /// Every item asset of the resource folder by name; empty while names repeat.
    static const DefinitionDictionary<ScriptableItem>& dict();
    /// Looks up a definition; raises KeyNotFoundError with the standard hint.
    static ScriptableItem& Get(const std::string& name);

    /// The rule applied when a definition is written: sellPrice ≤ buyPrice.
    void OnValidate();

protected:
    /// Asset files are validated as they load; a change is reported.
    void Awake() override;
};

// Crafting materials, told apart by kind only.
class OreItem : public ScriptableItem {};
class IngotItem : public ScriptableItem {};
class GemItem : public ScriptableItem {};
class PowderItem : public ScriptableItem {};

/// A recipe ingredient or an equipment slot's default content.
struct ScriptableItemAndAmount {
    engine::Ref<ScriptableItem> item;
    int amount = 0;
};
