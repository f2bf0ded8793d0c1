#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Coroutine.h"
#include "world/FiniteStateMachine.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class Collider;
class NavMeshAgent;
class Renderer;
}  // namespace engine

class Combat;
class Level;
class PlayerMovement;
class SlotManager;
class UIHud;

/// A creature of the world. Its state machine ("ASLEEP", "IDLE", "MOVING", "STUNNED",
/// "FLEE", "DEAD") notices the player within its follow distance, runs to a free
/// attack slot around the player, attacks on an interval with damage landing at the
/// attack animation's hit frame, flees when weak, may sleep until the player comes
/// near, and after death comes back at home (10 s plus `respawnTime`). While it is the
/// player's target it keeps the heads-up display's enemy panel up to date.
class Monster : public FiniteStateMachine {
public:
    // ---- set on each creature ----
    engine::Ref<Combat> combat;
    /// Animation parameters are written only while this is visible.
    engine::Ref<engine::Renderer> ren;
    /// Body collider: off while dead, origin of the reach tests.
    engine::Ref<engine::Collider> collider;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::AudioSource> audioSource;
    /// Looked up on the creature's object when unset.
    engine::Ref<engine::Animator> anii;
    std::vector<engine::Ref<engine::AudioClip>> attackSound;
    std::vector<engine::Ref<engine::AudioClip>> hurtSound;
    std::vector<engine::Ref<engine::AudioClip>> deathSound;
    /// Run the state machine; when false only the aggro test and the enemy panel run.
    bool useMe = false;
    bool generateN = false;
    /// Never chases or attacks; flees when the player comes close.
    bool alwaysFlee = false;
    bool wanderer = false;
    bool sleeps = false;
    /// Doesn't take the player as target by distance, chase or attack; the first hurt
    /// clears it for good.
    bool friendly = false;
    float walkSpeed = 1;
    float runSpeed = 5;
    float moveDistance = 10;
    float followDistance = 20;
    float attackRange = 3;
    /// Seconds between attack starts, at least.
    float attackInterval = 0.5f;
    /// Chance of a random walk per second.
    float moveProbability = 0.06f;
    /// Percent, passed with each hit to the status effects.
    float statusChance = 0;
    bool stuns = false;
    bool sickens = false;
    bool confuses = false;
    bool bleeds = false;
    bool burns = false;
    bool debug = false;
    engine::Ref<engine::GameObject> minimapGO;
    /// Seconds after the fixed 10 s before the creature comes back.
    float respawnTime = 35;

    // ---- run time ----
    engine::Ref<Combat> pcombat;
    engine::Ref<PlayerMovement> playa;
    engine::Ref<Health> pHealth;
    engine::Ref<UIHud> uiH;
    engine::Vector3 startPosition;
    engine::Ref<Level> level;
    engine::Ref<engine::Collider> pCollider;
    engine::Vector3 oldEulerAngles;
    /// The attack slot held in slotManager; −1 when none.
    int32_t slot = -1;
    engine::Ref<SlotManager> slotManager;
    std::string MonsterStats;
    /// The generated personal name with its " : ", or empty.
    std::string nameOf;
    bool once = false;
    bool isOver = false;
    bool gettingHit = false;
    bool awake = false;
    bool awakening = false;
    /// Game time before which no attack starts.
    float attackTime = 0;
    float clicked = 0;
    float clicktime = 0;
    float clickdelay = 0.5f;
    float realFollowDistance = 20;

    void OnAggro(engine::GameObject* go) override;
    /// True on the second press within clickdelay.
    virtual bool DoubleClick();

    // Handlers wired on the creature's object.
    void OnReceivedDamage(engine::GameObject* attacker);
    void PlayHurt();
    void PlayDead();
    void OnDeath();
    void OnRespawn();
    /// Raised by the attack animations at their hit frame.
    void SendAttackDamage();
    void respawn();

    // ---- parts of the machine, public for the world's tools and tests ----
    void rebuild();
    void Buildstats();
    /// A name of `len` letters' worth of syllables followed by " : ".
    std::string GenerateName(int len);
    void UpdateTarget();
    std::string CheckSlot(const std::string& whereFrom);
    void CheckRelease();
    void OnAttackStarted();
    std::string UpdateAsleep();
    std::string UpdateIDLE();
    std::string UpdateMOVING();
    std::string UpdateSTUNNED();
    std::string UpdateFLEE();
    std::string UpdateDEAD();
    void LookAtY(const engine::Vector3& point);

    bool hasTarget() const;
    bool targetAlive() const;
    bool withinAttackRange() const;
    bool withinFollowRange() const;
    bool IsTargetInRangeButNotReachable();
    bool EventFlee() const;
    bool EventFlee2() const;
    bool EventMoveRandomly() const;
    bool EventMoveEnd() const;
    bool IsMoving() const;
    bool CanAttack(engine::GameObject* go) const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnMouseEnter() override;
    void OnMouseExit() override;
    void OnMouseOver() override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    engine::Coroutine startAwakening();
    engine::Coroutine increaseFollowDistance();
    engine::Coroutine gettingHitA();
    engine::Coroutine killMonster();

    /// The point the range tests measure to: the held slot's, or slot −1's.
    engine::Vector3 SlotPoint() const;
    float SqrDistanceToSlot() const;
    bool Confused() const;
    bool Stunned() const;
    bool AsleepTest() const;
    /// Gives the held slot back whether or not there is a target.
    void ReleaseSlot();
    void ForgetTarget();
    void FindPlayerParts(engine::GameObject* player);
    /// Agent commands that wait while the agent is off the surface.
    bool AgentReady();
    void SetAgentSpeed(float speed);
    void SetAgentStoppingDistance(float distance);
    void SetAgentDestination(const engine::Vector3& point);
    void PlayOneOf(const std::vector<engine::Ref<engine::AudioClip>>& clips);
    void FindAnimator();
    void SetAnimatorBool(int id, bool value);
    void SetAnimatorTrigger(int id);

    engine::CoroutineHandle followRestore_;
    // Animator parameter ids, looked up at each rebuild.
    int idMoving_ = 0, idSpeed_ = 0, idStunned_ = 0, idRotating_ = 0, idAsleep_ = 0,
        idAwakening_ = 0, idDead_ = 0, idDead2_ = 0, idDied1_ = 0, idDied2_ = 0, idAttack1_ = 0,
        idAttack2_ = 0, idAttack3_ = 0, idGetHit1_ = 0, idGetHit2_ = 0, idGetHit3_ = 0;
};
