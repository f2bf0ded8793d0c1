/*
 * Fills item tooltips, keeps prices consistent on load and finds item definitions by asset name.
 * Get goes through dict, which relies on the cached registry instead of scanning the assets at
 * each call. Awake corrects a loaded asset through OnValidate.
 */
#include "core/ScriptableItem.h"

#include <algorithm>

#include "core/Extensions.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(ScriptableItem, DataAsset, maxStack, buyPrice, sellPrice, sellable, toolTip, image,
               drop);
ROLVEX_REFLECT(OreItem, ScriptableItem);
ROLVEX_REFLECT(IngotItem, ScriptableItem);
ROLVEX_REFLECT(GemItem, ScriptableItem);
ROLVEX_REFLECT(PowderItem, ScriptableItem);
ROLVEX_REFLECT(ScriptableItemAndAmount, void, item, amount);

std::string ScriptableItem::ToolTip() const {
    std::string tip = toolTip;
    ReplaceAll(tip, "{NAME}", name());
    ReplaceAll(tip, "{BUYPRICE}", std::to_string(buyPrice));
    ReplaceAll(tip, "{SELLPRICE}", std::to_string(sellPrice));
    ReplaceAll(tip, "{SELLABLE}", sellable ? "Yes" : "No");
    return tip;
}

const DefinitionDictionary<ScriptableItem>& ScriptableItem::dict() {
    // No item is filtered out: the last argument accepts every asset.
    return CachedRegistry<ScriptableItem>(
        "ScriptableItem",
        "If you are using subfolders like 'Warrior/Ring' and 'Archer/Ring', then rename them "
        "to 'Warrior/(Warrior)Ring' and 'Archer/(Archer)Ring' instead.",
        [](const auto&) { return true; });
}

ScriptableItem& ScriptableItem::Get(const std::string& name) {
    return GetDefinition(dict(), "ScriptableItem", name);
}

void ScriptableItem::OnValidate() {
    // Buying at 10 and selling at 12 becomes 10 and 10; buyPrice is left as it is.
    sellPrice = std::min(sellPrice, buyPrice);
}

void ScriptableItem::Awake() {
    // Compared before OnValidate, which would wipe out the difference the warning reports.
    if (sellPrice > buyPrice) {
        Debug::LogWarning("Item " + name() + ": sellPrice " + std::to_string(sellPrice) +
                          " is above buyPrice " + std::to_string(buyPrice) + "; lowered to it");
    }
    OnValidate();
}
