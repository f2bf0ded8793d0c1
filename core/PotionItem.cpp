#include "core/PotionItem.h"

#include "core/Extensions.h"
#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(PotionItem, UsableItem, usageHealth, usageMana, usageHunger);
ROLVEX_REFLECT(FoodItem, PotionItem);

std::string PotionItem::ToolTip() const {
    std::string tip = UsableItem::ToolTip();
    ReplaceAll(tip, "{USAGEHEALTH}", std::to_string(usageHealth));
    ReplaceAll(tip, "{USAGEMANA}", std::to_string(usageMana));
    ReplaceAll(tip, "{USAGEHUNGER}", std::to_string(usageHunger));
    return tip;
}
