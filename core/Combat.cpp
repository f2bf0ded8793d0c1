/*
 * Turns attributes into rolled damage and defence, carries blows from attacker to target and runs
 * the statuses they leave behind. Awake and Start fill the working attributes, from preferences
 * and attribute components for the player and from level-based values for a creature. DealDamageAt
 * starts a coroutine that waits and then calls Strike, which takes the target's rolled defence off
 * the blow and lets the target roll for a status. RunStatus sets the flag, tick time and tick
 * damage that Update reads each frame. Two tables of member pointers let single loops serve the
 * trained attributes and the statuses.
 */
#include "core/Combat.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "core/DamageArea.h"
#include "core/Experience.h"
#include "core/Health.h"
#include "core/Level.h"
#include "core/PlayerAttribute.h"
#include "core/Skills.h"
#include "core/chatBox.h"
#include "engine/base/Random.h"
#include "engine/data/Preferences.h"
#include "engine/math/FloatText.h"
#include "engine/math/Math.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/scene/PersistentEventTraits.h"
#include "engine/scene/Reflect.h"
#include "player/PlayerLook.h"
#include "player/PlayerMountUsage.h"
#include "world/Monster.h"

using namespace engine;

// More fields than one registration line takes, so they go in two runs.
[[maybe_unused]] static const auto combatType =
    Reflect<Combat>("Combat").Base<Behaviour>() ROLVEX_REFLECT_FIELDS(
        Combat, level, invincible, stunned, sickened, confused, bleeding, burning, canBestunned,
        canBesickened, canBeconfused, canBebleeding, canBeburning, stunnedParti, sickenedParti,
        confusedParti, bleedingParti, burningParti, baseStength, baseIntelligence, baseDexterity,
        baseDamage, baseDefense, baseCourage, baseMagic, baseLoyalty, baseFocus, baseCrafting,
        baseTaming, baseLuck, baseStength1, baseIntelligence1, baseDexterity1, baseDamage1,
        baseDefense1, baseCourage1, baseMagic1, baseLoyalty1, baseFocus1, baseCrafting1,
        baseTaming1, baseLuck1)
        ROLVEX_REFLECT_FIELDS(
            Combat, courageIncrease, MagicIncrease, LoyaltyIncrease, FocusIncrease,
            CraftingIncrease, TamingIncrease, LuckIncrease, courageLocked, MagicLocked,
            LoyaltyLocked, FocusLocked, CraftingLocked, TamingLocked, LuckLocked, onDamageEffect,
            onReceivedDamage, onKilledEnemy, onMonster, ourHealth, sInterval, sDamage, cInterval,
            cDamage, bInterval, bDamage, buInterval, buDamage, otherHealth, otherCombat,
            skillAmount, maxSkills, SistartTime, CstartTime, BstartTime, BustartTime, avoidUpdate,
            treeMask, treeObjs, rockObjs, oreObjs, pE);

namespace {

// Booleans live in the preferences as the integers 1 and 0; anything else reads false.
bool GetPrefBool(const char* key, bool defaultValue) {
    if (!Preferences::HasKey(key)) return defaultValue;
    return Preferences::GetInt(key, 0) == 1;
}

// The seven attributes that rise by use, in the order training and decay visit them.
struct TrainedAttribute {
    // Compared with adjustSkill's argument and also shown in the chat lines, so callers have to
    // use exactly this spelling.
    const char* name;
    float Combat::*value;
    bool Combat::*increase;
    bool Combat::*locked;
    // This and the next two are the names under which the values are stored; after a rename,
    // existing values would no longer be found and the defaults would apply.
    const char* key;
    const char* increaseKey;
    const char* lockedKey;
};

const TrainedAttribute kTrained[] = {
    {"Magic", &Combat::baseMagic1, &Combat::MagicIncrease, &Combat::MagicLocked, "baseMagic1",
     "MagicIncrease", "MagicLocked"},
    {"Crafting", &Combat::baseCrafting1, &Combat::CraftingIncrease, &Combat::CraftingLocked,
     "baseCrafting1", "CraftingIncrease", "CraftingLocked"},
    {"Focus", &Combat::baseFocus1, &Combat::FocusIncrease, &Combat::FocusLocked, "baseFocus1",
     "FocusIncrease", "FocusLocked"},
    {"Courage", &Combat::baseCourage1, &Combat::courageIncrease, &Combat::courageLocked,
     "baseCourage1", "courageIncrease", "courageLocked"},
    {"Loyalty", &Combat::baseLoyalty1, &Combat::LoyaltyIncrease, &Combat::LoyaltyLocked,
     "baseLoyalty1", "LoyaltyIncrease", "LoyaltyLocked"},
    {"Luck", &Combat::baseLuck1, &Combat::LuckIncrease, &Combat::LuckLocked, "baseLuck1",
     "LuckIncrease", "LuckLocked"},
    {"Taming", &Combat::baseTaming1, &Combat::TamingIncrease, &Combat::TamingLocked, "baseTaming1",
     "TamingIncrease", "TamingLocked"},
};

// The chat lines spell out 0.01 as text, so they have to change together with this value.
constexpr float kTrainingStep = 0.01f;

// One rolled value: the main attribute weighs 0.15–0.3, the second 0.3–0.5 and the
// rest 0.11–0.15 each, every term with its own factor, summed in single precision.
int Roll(float main, float second, std::initializer_list<float> rest) {
    // With a main value of 10, a second of 20 and eight others of 5 each, the sum lies between 1.5
    // + 6 + 4.4 = 11.9 and 3 + 10 + 6 = 19.
    float sum = main * Random::Range(0.15f, 0.3f);
    sum += second * Random::Range(0.3f, 0.5f);
    for (float v : rest)
        sum += v * Random::Range(0.11f, 0.15f);
    return Math::RoundToInt(sum);
}

// How a status looks and ticks. The stun has no ticks.
struct StatusInfo {
    bool Combat::*flag;
    bool Combat::*permission;
    Ref<GameObject> Combat::*display;
    // This and the next two are null for the stun. RunStatus tests for that before writing, and
    // Update leaves the stun out of its loop.
    float Combat::*nextTick;
    float Combat::*tickDamage;
    float Combat::*windowEnd;
    /// Tick damage = blow − factor × duration base.
    float factor;
    const char* text;
};

// Rows follow the order of the Status enum and of the asked array in checkStatu, since both serve
// as an index into this table. A row out of place would start or end the wrong status.
const StatusInfo kStatus[] = {
    {&Combat::stunned, &Combat::canBestunned, &Combat::stunnedParti, nullptr, nullptr, nullptr, 0,
     "stunned"},
    {&Combat::sickened, &Combat::canBesickened, &Combat::sickenedParti, &Combat::sInterval,
     &Combat::sDamage, &Combat::SistartTime, 0.35f, "poisoned"},
    {&Combat::confused, &Combat::canBeconfused, &Combat::confusedParti, &Combat::cInterval,
     &Combat::cDamage, &Combat::CstartTime, 0.05f, "confused"},
    {&Combat::bleeding, &Combat::canBebleeding, &Combat::bleedingParti, &Combat::bInterval,
     &Combat::bDamage, &Combat::BstartTime, 0.05f, "bleeding"},
    {&Combat::burning, &Combat::canBeburning, &Combat::burningParti, &Combat::buInterval,
     &Combat::buDamage, &Combat::BustartTime, 0.05f, "burning"},
};

// Longer than kLongestStatus, so a status normally stops ticking because its flag is cleared,
// before this window closes.
constexpr float kStatusWindow = 25;   // seconds in which a status may tick
constexpr float kFirstTick = 4;       // seconds from the start to the first tick
// Ticks fall about 4 and 12 seconds after the start; a third, at 20, would come after the longest
// status has ended, so one run deals two at most.
constexpr float kTickInterval = 8;    // seconds between ticks
constexpr float kLongestStatus = 15;  // seconds

}  // namespace

// ---- attributes -------------------------------------------------------------------

int Combat::levelNow() const {
    return level ? level->current : 1;
}

void Combat::Awake() {
    Initialise(true);
}

void Combat::Start() {
    Initialise(false);
}

// Runs twice, from Awake and from Start. The player's second pass collects the bonuses again and
// reads the same stored values anew, while a creature collects its bonuses only in the first pass.
void Combat::Initialise(bool firstPass) {
    if (firstPass || !onMonster) bonusComponents.Collect(GetComponentsInChildren<ICombatBonus>());
    if (!ourHealth) ourHealth = GetComponent<Health>();
    if (!onMonster) {
        ReadPlayerAttributes();
        return;
    }
    // Each pass adds its own offset, so a creature's values carry two of them.
    const int L = levelNow();
    // At level 5 a draw lies between -8 and 8, so the two passes together shift a value by 16 at
    // the very most.
    auto offset = [L] { return Random::Range(-L - 3, L + 3); };
    // The offset goes into the level-based value itself, so it reaches both the working copy below
    // and the flat part that damageADD reads. The same holds for defence with defenseADD and for
    // intelligence with magicDamageADD.
    baseDamage.baseValue += offset();
    baseStength.baseValue += offset();
    baseDexterity.baseValue += offset();
    baseFocus.baseValue += static_cast<float>(offset());
    baseDefense.baseValue += offset();
    baseCourage.baseValue += static_cast<float>(offset());
    baseIntelligence.baseValue += offset();
    baseLoyalty.baseValue += static_cast<float>(offset());

    // Copies for the level at this moment, whereas damageADD and its siblings ask for the current
    // level on each call.
    baseStength1 = static_cast<float>(baseStength.Get(L));
    baseIntelligence1 = static_cast<float>(baseIntelligence.Get(L));
    baseDexterity1 = static_cast<float>(baseDexterity.Get(L));
    baseDamage1 = static_cast<float>(baseDamage.Get(L));
    baseDefense1 = static_cast<float>(baseDefense.Get(L));
    baseCourage1 = baseCourage.Get(L);
    baseMagic1 = baseMagic.Get(L);
    baseLoyalty1 = baseLoyalty.Get(L);
    baseFocus1 = baseFocus.Get(L);
    baseCrafting1 = baseCrafting.Get(L);
    baseTaming1 = baseTaming.Get(L);
    baseLuck1 = baseLuck.Get(L);
}

void Combat::ReadPlayerAttributes() {
    baseDamage1 = Preferences::GetFloat("baseDamage1", 3);
    baseDefense1 = Preferences::GetFloat("baseDefense1", 3);
    // Strength, intelligence and dexterity, in the order the player's object carries them.
    const std::vector<PlayerAttribute*> points = GetComponents<PlayerAttribute>();
    // Matched by position alone: reordering the components on the player would swap the
    // attributes. With fewer than three components, the remaining attributes keep the value they
    // had.
    float* const fromPoints[] = {&baseStength1, &baseIntelligence1, &baseDexterity1};
    for (size_t i = 0; i < points.size() && i < 3; ++i)
        *fromPoints[i] = static_cast<float>(points[i]->value);
    for (const TrainedAttribute& a : kTrained) {
        this->*a.value = Preferences::GetFloat(a.key, 0);
        // Without stored switches an attribute starts out rising and unlocked.
        this->*a.increase = GetPrefBool(a.increaseKey, true);
        this->*a.locked = GetPrefBool(a.lockedKey, false);
    }
    // Raising seven attributes from 0 to 100 would take 700 points, so a starting pool of 400
    // can't fill them all; further rises need points that decay gives back.
    maxSkills = Preferences::GetFloat("maxSkills1", 400);
}

void Combat::updateSkills() {
    bonusComponents.Collect(GetComponentsInChildren<ICombatBonus>());
    ReadPlayerAttributes();
}

// The part without chance, shared by damage(), which adds it to a roll, and maxDamage(), which
// adds it to the upper bound.
int Combat::damageADD() const {
    return bonusComponents.Sum([](ICombatBonus& b) { return b.GetDamageBonus(); }) +
           baseDamage.Get(levelNow());
}

// The flat part grows with baseIntelligence, not with baseMagic; magic enters through baseMagic1
// in the roll of magicDamage().
int Combat::magicDamageADD() const {
    return bonusComponents.Sum([](ICombatBonus& b) { return b.GetMagicDamageBonus(); }) +
           baseIntelligence.Get(levelNow());
}

int Combat::defenseADD() const {
    return bonusComponents.Sum([](ICombatBonus& b) { return b.GetDefenseBonus(); }) +
           baseDefense.Get(levelNow());
}

// Each call draws new factors, so two reads within one blow would disagree; keep the result if it
// is needed twice. Crafting and taming have no part in this roll or in the two below.
int Combat::damage() {
    return Roll(baseDamage1, baseStength1,
                {baseDefense1, baseCourage1, baseDexterity1, baseFocus1, baseIntelligence1,
                 baseMagic1, baseLuck1, baseLoyalty1}) +
           damageADD();
}

int Combat::magicDamage() {
    return Roll(baseMagic1, baseIntelligence1,
                {baseDamage1, baseStength1, baseDefense1, baseCourage1, baseDexterity1, baseFocus1,
                 baseLuck1, baseLoyalty1}) +
           magicDamageADD();
}

int Combat::defense() {
    return Roll(baseDefense1, baseDexterity1,
                {baseDamage1, baseStength1, baseCourage1, baseFocus1, baseIntelligence1, baseMagic1,
                 baseLuck1, baseLoyalty1}) +
           defenseADD();
}

// Uses the upper end of each factor range in Roll. With damage 10, strength 10 and the others
// adding up to 20, that is 3 + 5 + 3 = 11 on top of the flat part.
int Combat::maxDamage() const {
    const float rest = baseDefense1 + baseCourage1 + baseDexterity1 + baseFocus1 +
                       baseIntelligence1 + baseMagic1 + baseLuck1 + baseLoyalty1;
    return damageADD() + Math::RoundToInt(0.3f * baseDamage1 + 0.5f * baseStength1 + 0.15f * rest);
}

int Combat::maxdefense() const {
    const float rest = baseDamage1 + baseStength1 + baseDefense1 + baseCourage1 + baseFocus1 +
                       baseIntelligence1 + baseLuck1 + baseLoyalty1;
    return defenseADD() + Math::RoundToInt(0.5f * baseDexterity1 + 0.15f * rest);
}

// ---- training ---------------------------------------------------------------------

void Combat::adjustSkill(const std::string& skillName) {
    if (onMonster) return;
    // An empty pool rules out a rise, but the decay pass at the end still runs and can refill it.
    if (maxSkills > 0) {
        const int r = Random::Range(0, 100);
        // Luck 20 gives a bound of 8, so rolls from 0 to 7 succeed, about 8 in 100; without luck
        // it is about 5 in 100.
        if (baseLuck1 * 0.15f + 5 > static_cast<float>(r)) {
            for (const TrainedAttribute& a : kTrained) {
                float& value = this->*a.value;
                if (skillName != a.name || value >= 100 || !(this->*a.increase) || this->*a.locked)
                    continue;
                // The value and the pool move by the same step in opposite directions, which keeps
                // their total constant apart from rounding. Both are stored at once so that the
                // preferences agree with each other.
                value += kTrainingStep;
                Preferences::SetFloat(a.key, value);
                maxSkills -= kTrainingStep;
                Preferences::SetFloat("maxSkills1", maxSkills);
                chatBox::fm(skillName + " has increased by 0.01", Color::grey, transform());
                break;
            }
        }
    }
    // Reached whether or not the attribute rose, and also for a name that matches nothing in the
    // table.
    checkDecrease();
}

void Combat::checkDecrease() {
    for (const TrainedAttribute& a : kTrained) {
        float& value = this->*a.value;
        // Decay needs an attribute that is neither rising nor locked and still above zero.
        if (this->*a.increase || this->*a.locked || !(value > 0)) continue;
        const int r = Random::Range(0, 100);
        // Each attribute rolls for itself. Luck 20 gives a bound of 18, about 18 in 100, so luck
        // speeds up decay as well as growth.
        if (!(baseLuck1 * 0.15f + 15 > static_cast<float>(r))) continue;
        value -= kTrainingStep;
        Preferences::SetFloat(a.key, value);
        chatBox::fm(std::string(a.name) + " has decreased by 0.01", Color::grey, transform());
        maxSkills += kTrainingStep;
        Preferences::SetFloat("maxSkills1", maxSkills);
    }
}

// ---- blows ------------------------------------------------------------------------

void Combat::DealDamageAt(GameObject* other, int amountdd, const Vector3& hitPoint,
                          const Vector3& hitNormal, Collider* hitCollider, bool stuns, bool sickens,
                          bool confuses, bool bleeds, bool burns, float statusChance,
                          float timeToWait, const std::string& wepType,
                          std::weak_ptr<VegetationInstance> vege) {
    assert(other && "a blow always strikes something");
    StartCoroutine(DealDamageAt1(other, amountdd, hitPoint, hitNormal, hitCollider, stuns, sickens,
                                 confuses, bleeds, burns, statusChance, timeToWait, wepType,
                                 std::move(vege)));
}

// Takes its arguments by value because the routine outlives the call that started it: after the
// wait, references to the caller's variables could be dangling. The handles show whether the
// target still exists by then.
Coroutine Combat::DealDamageAt1(Ref<GameObject> other, int amountdd, Vector3 hitPoint,
                                Vector3 hitNormal, Ref<Collider> hitCollider, bool stuns,
                                bool sickens, bool confuses, bool bleeds, bool burns,
                                float statusChance, float timeToWait, std::string wepType,
                                std::weak_ptr<VegetationInstance> vege) {
    if (!pE) pE = GetComponent<Experience>();
    co_await WaitForSeconds(timeToWait);

    // The flag interrupts a cast the target has running; it lasts for this step only.
    const Ref<Skills> skills = other ? other->GetComponent<Skills>() : nullptr;
    if (skills) skills->attacked = true;

    // Blows on trees, rocks and ores harvest them by weapon type instead.
    if (const std::shared_ptr<VegetationInstance> vegetation = vege.lock()) {
        // The shared pointer taken above keeps the instance alive until the harvest is done.
        Harvest(*vegetation, wepType);
    } else if (other) {
        // Also reached when the blow named an instance that has gone during the wait: the weak
        // pointer then yields nothing, and `other` is struck as an ordinary target.
        Strike(other, amountdd, hitPoint, hitNormal, hitCollider.get(), stuns, sickens, confuses,
               bleeds, burns, statusChance);
    }
    if (skills) skills->attacked = false;
}

void Combat::Strike(Ref<GameObject> other, int amountdd, const Vector3& hitPoint,
                    const Vector3& hitNormal, Collider* hitCollider, bool stuns, bool sickens,
                    bool confuses, bool bleeds, bool burns, float statusChance) {
    // Components are looked up only when the target changes, so repeated blows on the same enemy
    // reuse the handles.
    if (!otherHealth || otherHealth->gameObject() != other.get()) {
        otherHealth = other->GetComponent<Health>();
        otherCombat = other->GetComponent<Combat>();
    }
    // Listeners of the events below may destroy things; the handles notice.
    const Ref<Health> health = otherHealth;
    const Ref<Combat> target = otherCombat;
    // A target needs both components and at least 1 health. Returning here also means that blows
    // on the dead or the invincible earn no experience.
    if (!health || !target || health->current() < 1 || target->invincible) return;

    MaybeGainExperience();

    float multiplier = 1;
    if (hitCollider) {
        if (auto* area = hitCollider->GetComponent<DamageArea>()) multiplier = area->multiplier;
    }
    // The multiplier applies before defence. A blow of 15 on an area with multiplier 2 becomes 30;
    // a defence roll of 12 leaves 18, while a roll of 40 leaves the minimum of 1.
    const int scaled = Math::RoundToInt(multiplier * static_cast<float>(amountdd));
    const int dealt = std::max(scaled - target->defense(), 1);

    health->SetCurrent(health->current() - dealt);
    if (health) chatBox::fm("-" + std::to_string(dealt), Color::red, health->transform());
    if (target && health) {
        // Called on the target, so that the status routine is started by the struck fighter's
        // component and not by the attacker's.
        target->checkStatu(health.get(), target.get(), stuns, sickens, confuses, bleeds, burns,
                           statusChance, dealt);
    }
    if (target) target->ShowDamageEffect(dealt, hitPoint, hitNormal);
    if (target) target->onReceivedDamage.Invoke(gameObject(), dealt);
    // Comes last, after the target's own listeners have run, and needs the victim to exist still
    // because its object is passed on.
    if (other && health && health->current() == 0) onKilledEnemy.Invoke(other.get());
}

void Combat::MaybeGainExperience() {
    if (onMonster) return;
    // With luck 10 and focus 25 the attributes add 3 + 5 = 8, so r has to exceed 77, about 22
    // rolls in 100. With neither, it has to exceed 85.
    const int r = Random::Range(0, 100);
    // A fire zone or trap is no creature and has no experience to gain.
    if (baseLuck1 * 0.3f + static_cast<float>(r) + baseFocus1 * 0.2f > 85 && pE)
        pE->SetCurrent(pE->current() + 1);
}

void Combat::ShowDamageEffect(int /*amount*/, const Vector3& hitPoint, const Vector3& hitNormal) {
    if (!onDamageEffect) return;
    Object::Instantiate(onDamageEffect.get(), hitPoint, Quaternion::LookRotation(-hitNormal));
}

// ---- status effects ---------------------------------------------------------------

void Combat::checkStatu(Health* /*otherHealth*/, Combat* otherCombat, bool stuns, bool sickens,
                        bool confuses, bool bleeds, bool burns, float statusChance,
                        int startAmount) {
    // Statuses are for objects with a Monster or a PlayerLook component; other fighters take the
    // damage alone.
    if (!GetComponent<Monster>() && !GetComponent<PlayerLook>()) return;
    const bool asked[] = {stuns, sickens, confuses, bleeds, burns};
    for (int i = 0; i < 5; ++i) {
        const StatusInfo& s = kStatus[i];
        // Passing over a status that is running or not permitted gives the next one its turn: a
        // blow that asks for poison and fire rolls for fire on a target already poisoned.
        if (!asked[i] || this->*s.flag || !(this->*s.permission)) continue;
        // One roll for the first candidate; a miss ends the blow's chances.
        if (static_cast<float>(Random::Range(0, 100)) < statusChance)
            StartCoroutine(RunStatus(static_cast<Status>(i), otherCombat, startAmount));
        return;
    }
}

// This and the next four go straight to RunStatus, so the permission and chance tests in
// checkStatu don't apply to a status started through them.
Coroutine Combat::endStun(Ref<Combat> otherCombat, int damage) {
    return RunStatus(Status::Stun, std::move(otherCombat), damage);
}
Coroutine Combat::endSick(Ref<Combat> otherCombat, int damage) {
    return RunStatus(Status::Sickness, std::move(otherCombat), damage);
}
Coroutine Combat::endConfused(Ref<Combat> otherCombat, int damage) {
    return RunStatus(Status::Confusion, std::move(otherCombat), damage);
}
Coroutine Combat::endBleed(Ref<Combat> otherCombat, int damage) {
    return RunStatus(Status::Bleeding, std::move(otherCombat), damage);
}
Coroutine Combat::endBurn(Ref<Combat> otherCombat, int damage) {
    return RunStatus(Status::Burning, std::move(otherCombat), damage);
}

float Combat::StatusBase() const {
    if (GetComponent<PlayerLook>()) {
        // The player shrugs a status off by its own level.
        const Level* own = GetComponent<Level>();
        const float L = static_cast<float>(own ? own->current : 1);
        // Level 10 gives 15.5 to 18.5, which RunStatus turns into about 11.6 to 13.9 seconds. A
        // larger base lengthens the status but lowers its damage per tick.
        return Random::Range(0.35f * L, 0.65f * L) + 12;
    }
    // A creature suffers longer the cleverer and nimbler the player is.
    float I = 0;
    float S = 0;
    if (GameObject* player = PlayerLook::player.get()) {
        const std::vector<PlayerAttribute*> points = player->GetComponents<PlayerAttribute>();
        // Index 1 is intelligence and index 2 dexterity, as in ReadPlayerAttributes; a missing
        // component counts as 0.
        if (points.size() > 1) I = static_cast<float>(points[1]->value);
        S = I + (points.size() > 2 ? static_cast<float>(points[2]->value) : 0);
    }
    // With intelligence and dexterity at 10 each, both terms lie between 3 and 7, so the base is
    // 12 to 20 and the status lasts 9 to 15 seconds. Without a player the base is 6, or 4.5
    // seconds.
    const float fromIntelligence = Random::Range(0.3f * I, 0.7f * I);
    const float fromBoth = Random::Range(0.15f * S, 0.35f * S);
    return static_cast<float>(Math::RoundToInt(fromIntelligence + 6 + fromBoth));
}

Coroutine Combat::RunStatus(Status status, Ref<Combat> fighter, int damage) {
    const StatusInfo& s = kStatus[static_cast<int>(status)];
    if (!fighter) co_return;
    // Good only up to the wait below; the fighter may be destroyed meanwhile, so the pointer is
    // fetched again from the handle afterwards.
    Combat* f = fighter.get();
    const float now = Time::time;
    if (s.windowEnd) f->*s.windowEnd = now + kStatusWindow;
    const float a = f->StatusBase();
    if (s.nextTick) {
        f->*s.nextTick = now + kFirstTick;
        // A blow of 20 with a base of 16 gives 20 - 5.6 = 14.4 for sickness, cut to 14, and 19 for
        // the three with the smaller factor. A weak blow can end up negative, which Update
        // corrects.
        f->*s.tickDamage = std::trunc(static_cast<float>(damage) - s.factor * a);
    }
    // Set before the wait, so that checkStatu passes over this status while it runs.
    f->*s.flag = true;
    if (GameObject* display = (f->*s.display).get()) display->SetActive(true);
    chatBox::fm(s.text, Color::blue, f->transform());
    if (status == Status::Stun) {
        // Thrown off: neither side of the ride holds on to the other.
        if (auto* mountUsage = f->GetComponent<PlayerMountUsage>()) mountUsage->LeaveMount();
    }

    // The cap takes hold from a base of 20, since 0.75 × 20 is 15.
    co_await WaitForSeconds(std::min(0.75f * a, kLongestStatus));

    f = fighter.get();
    // A flag already cleared, for example by killPartis, means the status was ended early, so
    // there is nothing left to undo or announce.
    if (!f || !(f->*s.flag)) co_return;
    f->*s.flag = false;
    if (GameObject* display = (f->*s.display).get()) display->SetActive(false);
    if (f->ourHealth && f->ourHealth->current() >= 1)
        chatBox::fm("recovered", Color::blue, f->transform());
}

void Combat::Update() {
    if (avoidUpdate) return;
    for (Status status : {Status::Sickness, Status::Confusion, Status::Bleeding, Status::Burning}) {
        // A tick that kills ends the others for this frame too.
        if (!ourHealth || ourHealth->current() < 1) return;
        const StatusInfo& s = kStatus[static_cast<int>(status)];
        const float now = Time::time;
        // Due once nextTick has been reached, and only while the window is open. These pointers
        // are set for the four statuses in this loop.
        if (!(this->*s.flag) || this->*s.nextTick > now || !(this->*s.windowEnd > now)) continue;
        float& perTick = this->*s.tickDamage;
        // perTick refers to the stored value, so the correction lasts for later ticks: a blow of 3
        // with a sickness base of 16 was stored as -2 and now deals 1.
        if (perTick < 0) perTick = 1;
        // Counted from this frame and not from the missed due time, so a long frame delays the
        // next tick instead of causing several in a row.
        this->*s.nextTick = now + kTickInterval;
        ourHealth->SetCurrent(ourHealth->current() - static_cast<int>(perTick));
        chatBox::fm("-" + FloatToText(perTick), Color::blue, transform());
    }
}

void Combat::killPartis() {
    for (const StatusInfo& s : kStatus) {
        GameObject* display = (this->*s.display).get();
        if (!display || !display->activeSelf()) continue;
        // The waiting RunStatus finds the flag cleared and ends without a "recovered" message. A
        // status without an active display is passed over above and keeps running.
        this->*s.flag = false;
        display->SetActive(false);
    }
}

void Combat::Destroyer(int time) {
    Object::Destroy(gameObject(), static_cast<float>(time));
}

void Combat::DeclareMessages(MessageTable& t) const {
    // The strings are the names under which messages reach these methods, so renaming a method
    // leaves its message name as it is.
    t.On("killPartis", &Combat::killPartis);
    t.On("Destroyer", &Combat::Destroyer);
    t.On("updateSkills", &Combat::updateSkills);
}
