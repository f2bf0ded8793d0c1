#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/BonusCache.h"
#include "core/BonusInterfaces.h"
#include "core/LevelBased.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/PersistentEvent.h"

class Level;
class Health;
class Experience;

namespace engine {
class Collider;
/// One tree, rock or ore instance of the vegetation kit.
struct VegetationInstance;
}  // namespace engine

/// Listeners take the other fighter's object and the damage dealt.
using ObjectIntEvent = engine::PersistentEvent<engine::GameObject*, int>;
/// Listeners take the other fighter's object.
using ObjectEvent = engine::PersistentEvent<engine::GameObject*>;

/// Every fighter's attack and defence: twelve attributes turned into values rolled
/// anew on each read, the player's use-trained attributes (kept in the preferences),
/// blows with their status effects, and the status effects this fighter suffers.
/// Creatures take their attributes from level-based values, randomised when created.
class Combat : public engine::Behaviour {
public:
    /// Every level-based value is taken at its current level.
    engine::Ref<Level> level;
    /// Takes no damage.
    bool invincible = false;

    bool stunned = false;
    bool sickened = false;
    bool confused = false;
    bool bleeding = false;
    bool burning = false;
    bool canBestunned = false;
    bool canBesickened = false;
    bool canBeconfused = false;
    bool canBebleeding = false;
    bool canBeburning = false;
    /// Shown while the matching status lasts.
    engine::Ref<engine::GameObject> stunnedParti;
    engine::Ref<engine::GameObject> sickenedParti;
    engine::Ref<engine::GameObject> confusedParti;
    engine::Ref<engine::GameObject> bleedingParti;
    engine::Ref<engine::GameObject> burningParti;

    // A creature's attributes by level.
    LevelBasedInt baseStength{1, 0};
    LevelBasedInt baseIntelligence{1, 0};
    LevelBasedInt baseDexterity{1, 0};
    LevelBasedInt baseDamage{1, 0};
    LevelBasedInt baseDefense{1, 0};
    LevelBasedFloat baseCourage{1, 0};
    LevelBasedFloat baseMagic{1, 0};
    LevelBasedFloat baseLoyalty{1, 0};
    LevelBasedFloat baseFocus{1, 0};
    LevelBasedFloat baseCrafting{1, 0};
    LevelBasedFloat baseTaming{1, 0};
    LevelBasedFloat baseLuck{1, 0};

    // The working attributes every formula reads.
    float baseStength1 = 0;
    float baseIntelligence1 = 0;
    float baseDexterity1 = 0;
    float baseDamage1 = 0;
    float baseDefense1 = 0;
    float baseCourage1 = 0;
    float baseMagic1 = 0;
    float baseLoyalty1 = 0;
    float baseFocus1 = 0;
    float baseCrafting1 = 0;
    float baseTaming1 = 0;
    float baseLuck1 = 0;

    // The player's training switches: rising (Increase), decaying (neither) or frozen
    // (Locked).
    bool courageIncrease = false;
    bool MagicIncrease = false;
    bool LoyaltyIncrease = false;
    bool FocusIncrease = false;
    bool CraftingIncrease = false;
    bool TamingIncrease = false;
    bool LuckIncrease = false;
    bool courageLocked = false;
    bool MagicLocked = false;
    bool LoyaltyLocked = false;
    bool FocusLocked = false;
    bool CraftingLocked = false;
    bool TamingLocked = false;
    bool LuckLocked = false;

    /// Spawned where this fighter is struck.
    engine::Ref<engine::GameObject> onDamageEffect;
    /// Raised on the struck fighter with the attacker and the damage dealt.
    ObjectIntEvent onReceivedDamage;
    /// Raised on the attacker with the victim when a blow kills.
    ObjectEvent onKilledEnemy;
    bool onMonster = false;
    /// Unset: the Health on this object.
    engine::Ref<Health> ourHealth;

    // Next tick time (game seconds) and damage per tick of sickness, confusion,
    // bleeding and burning.
    float sInterval = 0;
    float sDamage = 0;
    float cInterval = 0;
    float cDamage = 0;
    float bInterval = 0;
    float bDamage = 0;
    float buInterval = 0;
    float buDamage = 0;

    /// The last fighter this one struck.
    engine::Ref<Health> otherHealth;
    engine::Ref<Combat> otherCombat;
    /// Rows of the attributes window.
    float skillAmount = 0;
    /// The ICombatBonus components of this object and its children.
    BonusCache<ICombatBonus> bonusComponents;
    /// The player's training pool: a rise takes 0.01, a decay gives 0.01 back.
    float maxSkills = 0;
    // Game time at which the damage ticks of sickness, confusion, bleeding and
    // burning stop.
    float SistartTime = 0;
    float CstartTime = 0;
    float BstartTime = 0;
    float BustartTime = 0;
    /// Switches the per-frame status ticks off.
    bool avoidUpdate = false;
    /// Left where a vegetation instance was removed.
    engine::Ref<engine::GameObject> treeMask;
    std::vector<engine::Ref<engine::GameObject>> treeObjs;
    std::vector<engine::Ref<engine::GameObject>> rockObjs;
    /// Seven ore drops: copper, coal, gold, iron, platinum, silver, steel.
    std::vector<engine::Ref<engine::GameObject>> oreObjs;
    /// Looked up at the first blow; may stay unset.
    engine::Ref<Experience> pE;

    int damageADD() const;
    int magicDamageADD() const;
    int defenseADD() const;
    /// Rolled anew on every read.
    int damage();
    int magicDamage();
    int defense();
    /// Fixed display values for the same attributes.
    int maxDamage() const;
    int maxdefense() const;

    /// Reloads the player's attributes from the preferences and the attribute
    /// components, and collects the bonus components again.
    void updateSkills();
    /// One training attempt of the named attribute ("Magic", "Crafting", "Focus",
    /// "Courage", "Loyalty", "Luck", "Taming"), then one decay pass. Player only.
    void adjustSkill(const std::string& skillName);
    /// One decay pass over the seven trained attributes.
    void checkDecrease();
    /// Ends every status whose display object is set and active.
    void killPartis();
    /// Destroys this object after `time` seconds.
    void Destroyer(int time);
    /// Spawns onDamageEffect at the hit point, facing against the hit normal.
    void ShowDamageEffect(int amount, const engine::Vector3& hitPoint,
                          const engine::Vector3& hitNormal);

    /// Strikes `other` (never null) after `timeToWait` seconds: the blow's damage less
    /// the target's defence (at least 1), maybe one of the asked-for statuses with
    /// `statusChance` percent. A blow that names a live vegetation instance harvests
    /// it instead. Returns at once.
    void DealDamageAt(engine::GameObject* other, int amountdd, const engine::Vector3& hitPoint,
                      const engine::Vector3& hitNormal, engine::Collider* hitCollider, bool stuns,
                      bool sickens, bool confuses, bool bleeds, bool burns, float statusChance,
                      float timeToWait, const std::string& wepType,
                      std::weak_ptr<engine::VegetationInstance> vege = {});
    /// The routine DealDamageAt starts; fire zones start it themselves.
    engine::Coroutine DealDamageAt1(engine::Ref<engine::GameObject> other, int amountdd,
                                    engine::Vector3 hitPoint, engine::Vector3 hitNormal,
                                    engine::Ref<engine::Collider> hitCollider, bool stuns,
                                    bool sickens, bool confuses, bool bleeds, bool burns,
                                    float statusChance, float timeToWait, std::string wepType,
                                    std::weak_ptr<engine::VegetationInstance> vege);
    /// On the struck fighter: rolls for the first asked-for status that may start.
    /// `startAmount` is the damage the blow dealt.
    void checkStatu(Health* otherHealth, Combat* otherCombat, bool stuns, bool sickens,
                    bool confuses, bool bleeds, bool burns, float statusChance, int startAmount);

    // The status routines, run on the affected fighter (`otherCombat`); `damage` is
    // the blow that started them.
    engine::Coroutine endStun(engine::Ref<Combat> otherCombat, int damage);
    engine::Coroutine endSick(engine::Ref<Combat> otherCombat, int damage);
    engine::Coroutine endConfused(engine::Ref<Combat> otherCombat, int damage);
    engine::Coroutine endBleed(engine::Ref<Combat> otherCombat, int damage);
    engine::Coroutine endBurn(engine::Ref<Combat> otherCombat, int damage);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    enum class Status { Stun, Sickness, Confusion, Bleeding, Burning };

    int levelNow() const;
    void Initialise(bool firstPass);
    void ReadPlayerAttributes();
    void Strike(engine::Ref<engine::GameObject> other, int amountdd,
                const engine::Vector3& hitPoint, const engine::Vector3& hitNormal,
                engine::Collider* hitCollider, bool stuns, bool sickens, bool confuses, bool bleeds,
                bool burns, float statusChance);
    engine::Coroutine RunStatus(Status status, engine::Ref<Combat> fighter, int damage);
    /// A blow on a tree, rock or ore: it loses health and may drop resources into the
    /// bag; one already used up is removed instead.
    void Harvest(engine::VegetationInstance& vegetation, const std::string& wepType);
    /// One point of experience now and then for a player's blow.
    void MaybeGainExperience();
    /// Seconds-scale base of a status's length and tick damage on this fighter.
    float StatusBase() const;
};
