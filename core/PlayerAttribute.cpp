/*
 * Turns spent attribute points into bonuses proportional to a base value. Strength and
 * Intelligence do so through the bonus interfaces that Health and Mana sum up for their maximums,
 * and Dexterity does the same for endurance. The reflection data for Level is registered here as
 * well.
 */
#include "core/PlayerAttribute.h"

#include "core/Level.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(Level, Behaviour, current, max);
ROLVEX_REFLECT(PlayerAttribute, Behaviour, level, value);
ROLVEX_REFLECT(Strength, PlayerAttribute, healthBonusPercentPerPoint);
ROLVEX_REFLECT(Intelligence, PlayerAttribute, manaBonusPercentPerPoint);
ROLVEX_REFLECT(Dexterity, PlayerAttribute, staminaBonusPercentPerPoint);

namespace {
// Single precision, left to right: percent × points, then × base.
int PercentOf(float percentPerPoint, int points, int base) {
    const float perPoints = percentPerPoint * static_cast<float>(points);
    // Rounding comes last, so fractions survive until then: 0.01 per point × 5 points × base 200
    // gives 10.
    return Math::RoundToInt(perPoints * static_cast<float>(base));
}
}  // namespace

int PlayerAttribute::PointsSpendable() const {
    int spent = 0;
    for (const PlayerAttribute* a : gameObject()->GetComponents<PlayerAttribute>())
        spent += a->value;
    // At level 10 with 4 and 3 points spent, 3 remain. A missing level link counts as level 1.
    return (level ? level->current : 1) - spent;
}

int Strength::GetHealthBonus(int baseHealth) {
    return PercentOf(healthBonusPercentPerPoint, value, baseHealth);
}

int Intelligence::GetManaBonus(int baseMana) {
    return PercentOf(manaBonusPercentPerPoint, value, baseMana);
}

int Dexterity::GetDexterityBonus(int baseEndurance) {
    return PercentOf(staminaBonusPercentPerPoint, value, baseEndurance);
}
