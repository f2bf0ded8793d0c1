/*
 * Drives a creature through string-named states against the player. While it lives, Update finds a
 * target, refreshes the enemy panel and calls the handler of the current state, whose return value
 * becomes the next state; LateUpdate mirrors the result into the animator. The handlers share
 * target and slot, the creature's reserved place on the player's SlotManager ring, which has to be
 * given back whenever the target is dropped. Hits and death arrive as named messages, some of
 * which write state directly. After death killMonster waits, and respawn calls rebuild to begin a
 * new life.
 */
#include "world/Monster.h"

#include <cctype>
#include <random>
#include <string>

#include "core/Combat.h"
#include "core/Experience.h"
#include "core/Extensions.h"
#include "core/Health.h"
#include "core/Level.h"
#include "core/Utils.h"
#include "core/chatBox.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Debug.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/input/Input.h"
#include "engine/math/FloatText.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "player/PlayerLook.h"
#include "player/PlayerMovement.h"
#include "ui/GameStateManager.h"
#include "ui/UIHud.h"
#include "world/PlayerQuests.h"
#include "world/SlotManager.h"
#include "world/dissolver.h"

using namespace engine;
using RolvexUtils::Utils;

ROLVEX_REFLECT(Monster, FiniteStateMachine, combat, ren, collider, agent, audioSource, anii,
               attackSound, hurtSound, deathSound, useMe, generateN, alwaysFlee, wanderer, sleeps,
               friendly, walkSpeed, runSpeed, moveDistance, followDistance, attackRange,
               attackInterval, moveProbability, statusChance, stuns, sickens, confuses, bleeds,
               burns, debug, minimapGO, respawnTime, nameOf);

namespace {

// Spares the square root, so callers must compare with a squared limit.
float SqrDistance(const Vector3& a, const Vector3& b) {
    return (a - b).sqrMagnitude();
}

// How far an agent that lost the surface looks for it again, metres.
constexpr float kReplaceSearch = 10.0f;

}  // namespace

// Messages are matched by these strings, so renaming a method does not rename its message.
// killMonster also passes "respawn" to Invoke by name.
void Monster::DeclareMessages(MessageTable& t) const {
    FiniteStateMachine::DeclareMessages(t);
    t.On("OnReceivedDamage", &Monster::OnReceivedDamage);
    t.On("PlayHurt", &Monster::PlayHurt);
    t.On("PlayDead", &Monster::PlayDead);
    t.On("OnDeath", &Monster::OnDeath);
    t.On("OnRespawn", &Monster::OnRespawn);
    t.On("SendAttackDamage", &Monster::SendAttackDamage);
    t.On("respawn", &Monster::respawn);
}

// ---- life ----

void Monster::Awake() {
    if (!health) health = GetComponent<Health>();
    FindAnimator();
    // Uses the string because the hashed ids are not filled in until rebuild runs from Start.
    if (sleeps && anii) anii->SetBool("ASLEEP", true);
}

void Monster::Start() {
    // A health added after this component woke is there by now.
    if (!health) health = GetComponent<Health>();
    rebuild();
}

// Runs once from Start and again at each respawn, so whatever must be fresh for a new life belongs
// here. The component lookups come before Buildstats, which reads level and health.
void Monster::rebuild() {
    oldEulerAngles = transform()->eulerAngles();
    idMoving_ = Animator::StringToHash("MOVING");
    idSpeed_ = Animator::StringToHash("Speed");
    idStunned_ = Animator::StringToHash("STUNNED");
    idRotating_ = Animator::StringToHash("ROTATING");
    idAsleep_ = Animator::StringToHash("ASLEEP");
    idAwakening_ = Animator::StringToHash("AWAKENING");
    idDead_ = Animator::StringToHash("DEAD");
    idDead2_ = Animator::StringToHash("DEAD2");
    idDied1_ = Animator::StringToHash("Died1");
    idDied2_ = Animator::StringToHash("Died2");
    idAttack1_ = Animator::StringToHash("Attack1");
    idAttack2_ = Animator::StringToHash("Attack2");
    idAttack3_ = Animator::StringToHash("Attack3");
    idGetHit1_ = Animator::StringToHash("GetHit1");
    idGetHit2_ = Animator::StringToHash("GetHit2");
    idGetHit3_ = Animator::StringToHash("GetHit3");

    startPosition = transform()->position();
    level = GetComponent<Level>();
    Buildstats();
    realFollowDistance = followDistance;
    // A name given in data stays; a generated one is drawn anew every life.
    if (generateN) nameOf = GenerateName(Random::Range(3, 8));
    // Full health is what brings a dead creature back to work: Update returns early while current
    // is 0 or less.
    if (health) health->SetCurrent(health->max());
    if (GameObject* player = PlayerLook::player.get()) FindPlayerParts(player);
    if (wanderer) moveProbability = 0.2f;
    if (sleeps) SetAnimatorBool(idAsleep_, true);
}

// Caches the player's components so that the range and life tests need no lookup each frame. A
// missing SlotManager is tolerated: SlotPoint then measures to the target itself.
void Monster::FindPlayerParts(GameObject* player) {
    pHealth = player->GetComponent<Health>();
    pCollider = player->GetComponent<Collider>();
    slotManager = player->GetComponent<SlotManager>();
}

void Monster::OnDisable() {
    // A creature switched off or on its way out gives its slot back at once.
    ReleaseSlot();
}

void Monster::OnDestroy() {
    ReleaseSlot();
}

// ---- the frame ----

void Monster::Update() {
    GameObject* player = PlayerLook::player.get();
    // A slot whose target went away is given back, dead or alive.
    if (slot != -1 && !target) ReleaseSlot();
    // A dead creature runs no state logic until it comes back.
    if (!player || !health || health->current() <= 0) return;
    // Start may have run before there was a player, so the lookup is repeated until a Health is
    // found.
    if (!pHealth) FindPlayerParts(player);

    // An agent that lost the surface (spawned in the air, pushed off) waits and
    // looks for the nearest surface point; its commands wait meanwhile.
    if (agent && agent->isActiveAndEnabled() && !agent->isOnNavMesh()) {
        NavMeshHit hit;
        if (NavMesh::SamplePosition(transform()->position(), hit, kReplaceSearch,
                                    NavMesh::AllAreas)) {
            agent->Warp(hit.position);
        }
    }

    // Only wanderers, timid creatures and confused ones walk at random.
    if (moveProbability != 0 && !alwaysFlee && !wanderer && !Confused()) moveProbability = 0;
    // Confusion gives the same walking chance as a wanderer's. For an ordinary creature the line
    // above sets it back to 0 once the confusion ends.
    if (Confused() && moveProbability != 0.2f) moveProbability = 0.2f;

    // Measured straight to the player, since no slot is held yet; a followDistance of 10 triggers
    // below a squared distance of 100. Sleepers need this target too, because UpdateAsleep wakes
    // them through withinFollowRange, which is false without one.
    if (!target && !friendly && pHealth && pHealth->current() > 0 &&
        SqrDistance(transform()->position(), player->transform()->position()) <
            followDistance * followDistance) {
        OnAggro(player);
    }

    UpdateTarget();

    // Switches off the state logic alone; finding a target and refreshing the panel have already
    // happened.
    if (!useMe) return;
    // A returned state first acts on the next frame. Any new state name needs a branch here, or it
    // ends in the error below and the creature stays stuck in it.
    if (state == "ASLEEP") {
        state = UpdateAsleep();
    } else if (state == "IDLE") {
        state = UpdateIDLE();
    } else if (state == "STUNNED") {
        state = UpdateSTUNNED();
    } else if (state == "MOVING") {
        state = UpdateMOVING();
    } else if (state == "FLEE") {
        state = UpdateFLEE();
    } else if (state == "DEAD") {
        state = UpdateDEAD();
    } else {
        Debug::LogError("invalid state: " + state);
    }
}

void Monster::LateUpdate() {
    // Creatures out of sight skip the animator work; the values are written afresh from state once
    // they are visible again.
    if (!ren || !ren->isVisible()) return;
    FindAnimator();
    if (!anii) return;
    if (sleeps && !awake) anii->SetBool(idAsleep_, true);
    // The velocity test keeps the walk animation off while the agent stands still, for example
    // when it is blocked or waiting for a path.
    const bool moving = (state == "MOVING" || (state == "FLEE" && !awakening)) && agent &&
                        agent->velocity() != Vector3::zero;
    anii->SetBool(idMoving_, moving);
    anii->SetFloat(idSpeed_, agent ? agent->speed : 0.0f);
    anii->SetBool(idStunned_, state == "STUNNED");
    anii->SetBool(idRotating_, false);
    const Vector3 angles = transform()->eulerAngles();
    // Turning is detected by comparing with the angles of the last visible frame, and it counts as
    // rotating only when the creature is not also walking.
    if (angles != oldEulerAngles) {
        anii->SetBool(idRotating_, !IsMoving());
        oldEulerAngles = angles;
    }
}

// ---- states ----

bool Monster::AsleepTest() const {
    // A sleeper that has not woken stays asleep unless its target is already within attack range.
    // The second half holds any creature asleep until its wake-up is finished, however near the
    // target is.
    return (sleeps && !awake && !withinAttackRange()) || awakening;
}

// Does not leave ASLEEP by its return value; startAwakening writes IDLE when it is done. The
// awakening flag keeps later frames from starting a second wake-up.
std::string Monster::UpdateAsleep() {
    if (sleeps && !awake && withinFollowRange() && !awakening) StartCoroutine(startAwakening());
    return "ASLEEP";
}

Coroutine Monster::startAwakening() {
    awakening = true;
    SetAnimatorTrigger(idAwakening_);
    co_await WaitForSeconds(4);
    // Both flags must be settled before the state becomes IDLE, or AsleepTest would send the
    // creature straight back to ASLEEP.
    awakening = false;
    SetAnimatorBool(idAsleep_, false);
    awake = true;
    state = "IDLE";
}

// The order of the checks is the priority: sleep, stun and flight come before strolling, fighting
// and going home.
std::string Monster::UpdateIDLE() {
    if (AsleepTest()) return "ASLEEP";
    if (Stunned()) return "STUNNED";
    if (EventFlee()) {
        CheckRelease();
        return "FLEE";
    }
    if (EventMoveRandomly() && !withinFollowRange() && !target) {
        if (debug) Debug::Log("move randomly");
        // The circle's y becomes the world's z. With moveDistance 10, a draw of (0.3, -0.4) gives
        // the offset (3, 0, -4), a walk of 5 metres.
        const Vector2 r = Random::insideUnitCircle() * moveDistance;
        SetAgentSpeed(walkSpeed);
        SetAgentStoppingDistance(attackRange * 0.5f);
        SetAgentDestination(transform()->position() + Vector3(r.x, 0, r.y));
        return "MOVING";
    }
    // Wanderers pass even without a target, so they rest where they are instead of being sent home
    // below.
    if ((withinFollowRange() && targetAlive()) || wanderer) {
        if (targetAlive() && !friendly && !alwaysFlee) {
            // A target that is close but out of vertical reach is still chased, as a swing from
            // here could not land.
            if (!withinAttackRange() || IsTargetInRangeButNotReachable()) {
                LookAtY(target->transform()->position());
                SetAgentSpeed(runSpeed);
                SetAgentStoppingDistance(attackRange * 0.5f);
                return CheckSlot("MOVING");
            }
            LookAtY(target->transform()->position());
            // With attackInterval 2, a swing at time 10 blocks the next until after 12. A creature
            // that was just hit also holds its swing. OnAttackStarted only plays the attack;
            // damage is dealt when SendAttackDamage arrives.
            if (Time::time > attackTime && !gettingHit) {
                attackTime = Time::time + attackInterval;
                OnAttackStarted();
            }
        }
        return "IDLE";
    }
    // Nothing left to pursue, so the creature heads home. One that is already there passes through
    // MOVING and returns to IDLE once EventMoveEnd sees it standing still.
    ForgetTarget();
    SetAgentSpeed(walkSpeed);
    SetAgentStoppingDistance(attackRange * 0.5f);
    SetAgentDestination(startPosition);
    return "MOVING";
}

std::string Monster::UpdateMOVING() {
    if (AsleepTest()) return "ASLEEP";
    if (Stunned()) {
        // Speed 0 halts the agent without dropping its path. The branches that start a new walk
        // set the speed again.
        SetAgentSpeed(0);
        return "STUNNED";
    }
    if (EventFlee()) {
        CheckRelease();
        return "FLEE";
    }
    // Arrival leads to IDLE, the one state that starts attacks, so this exit is how a chase turns
    // into a fight.
    if (EventMoveEnd()) return "IDLE";
    if (target && !friendly) {
        // A target that died or got out of follow range is given up, and the same MOVING state
        // carries the creature home.
        if ((!withinFollowRange() || !targetAlive()) && !alwaysFlee) {
            ForgetTarget();
            SetAgentSpeed(walkSpeed);
            SetAgentStoppingDistance(0);
            SetAgentDestination(startPosition);
        } else if (targetAlive() && (!withinAttackRange() || IsTargetInRangeButNotReachable()) &&
                   !alwaysFlee) {
            SetAgentSpeed(runSpeed);
            SetAgentStoppingDistance(0);
            LookAtY(target->transform()->position());
            return CheckSlot("MOVING");
        }
    }
    return "MOVING";
}

// Keeps no timer of its own: the stun lasts as long as combat reports it, and IDLE then chooses
// what comes next.
std::string Monster::UpdateSTUNNED() {
    return Stunned() ? "STUNNED" : "IDLE";
}

std::string Monster::UpdateFLEE() {
    if (EventFlee2()) {
        // Gives the slot back but keeps the target, which EventFlee2 needs in order to go on
        // fleeing.
        CheckRelease();
        SetAgentStoppingDistance(attackRange * 0.5f);
        // At 8 health or less the creature limps at half walking speed. With whole health points,
        // runSpeed is therefore left to alwaysFlee creatures that are not badly hurt.
        SetAgentSpeed(health->current() <= 8 ? walkSpeed * 0.5f : runSpeed);
        const Vector3 own = transform()->position();
        // Mirrors the player's position through the creature: with the player at x 0 and the
        // creature at x 3, it heads for x 6. The point is taken anew each frame. Update has
        // already returned if there is no player.
        SetAgentDestination(own + (own - PlayerLook::player->transform()->position()));
        return "FLEE";
    }
    SetAgentSpeed(0);
    return "IDLE";
}

// Holds DEAD until respawn or OnRespawn writes another state.
std::string Monster::UpdateDEAD() {
    ReleaseSlot();
    return "DEAD";
}

// ---- slots ----

Vector3 Monster::SlotPoint() const {
    // The ring is asked even while slot is -1, because the range tests also run before a place has
    // been reserved.
    if (slotManager) return slotManager->GetSlotPosition(slot);
    // Without a ring the creature measures to the target itself.
    return target ? target->transform()->position() : transform()->position();
}

float Monster::SqrDistanceToSlot() const {
    return SqrDistance(transform()->position(), SlotPoint());
}

// Gives up the held place and reserves again on each call, so the destination follows the ring as
// the player moves. On a full ring the result is IDLE, and the creature tries again from there;
// otherwise the caller's own state comes back.
std::string Monster::CheckSlot(const std::string& whereFrom) {
    if (!slotManager && target) slotManager = target->GetComponent<SlotManager>();
    CheckRelease();
    if (!slotManager) return whereFrom;
    if (slot == -1) {
        slot = slotManager->Reserve(gameObject());
        if (slot == -1) return "IDLE";
    }
    SetAgentDestination(slotManager->GetSlotPosition(slot));
    return whereFrom;
}

// Finds the ring before releasing, and leaves target alone, unlike ForgetTarget. Without a target
// it does nothing.
void Monster::CheckRelease() {
    if (!target) return;
    if (!slotManager) slotManager = target->GetComponent<SlotManager>();
    ReleaseSlot();
}

// Can be called repeatedly, as -1 means that no place is held. Death, disabling and destruction
// may all reach it for the same creature.
void Monster::ReleaseSlot() {
    if (slot == -1) return;
    // Only give back what is still ours: the ring may have been rebuilt meanwhile.
    if (slotManager && slotManager->IsTaken(slot) &&
        slotManager->slots[static_cast<size_t>(slot)].get() == gameObject()) {
        slotManager->Release(slot);
    }
    slot = -1;
}

// Drops target and slot together, so that no place on the ring stays reserved for a chase that is
// over.
void Monster::ForgetTarget() {
    ReleaseSlot();
    target = nullptr;
}

// ---- tests ----

bool Monster::Confused() const {
    return combat && combat->confused;
}

bool Monster::Stunned() const {
    return combat && combat->stunned;
}

bool Monster::hasTarget() const {
    return static_cast<bool>(target);
}

// Reads the cached player health rather than the target's own, which assumes that the target is
// the player PlayerLook holds.
bool Monster::targetAlive() const {
    return target && pHealth && pHealth->current() > 0;
}

// Measures to the place on the ring, not to the player's centre. Confused and alwaysFlee creatures
// get false at any distance, which keeps them from engaging; the same holds for withinFollowRange.
bool Monster::withinAttackRange() const {
    return targetAlive() && !Confused() && !alwaysFlee &&
           SqrDistanceToSlot() <= attackRange * attackRange;
}

bool Monster::withinFollowRange() const {
    return targetAlive() && !Confused() && !alwaysFlee &&
           SqrDistanceToSlot() < followDistance * followDistance;
}

// True when the creature is near enough to strike but IsReachableVertically denies it, and the
// callers then keep chasing. If a collider is missing the answer is false, so the creature attacks
// instead of chasing without end.
bool Monster::IsTargetInRangeButNotReachable() {
    if (!target || SqrDistanceToSlot() > attackRange * attackRange) return false;
    if (!pCollider && PlayerLook::player) pCollider = PlayerLook::player->GetComponent<Collider>();
    if (!collider || !pCollider) return false;
    return !Utils::IsReachableVertically(collider.get(), pCollider.get(), attackRange);
}

// Starts flight at a shorter distance than EventFlee2 ends it, provided attackRange is below
// followDistance, so the creature does not flicker between states. With attackRange 2 and
// followDistance 10 it starts within about 4.5 metres (squared 20) and stops at 10 (squared 100).
bool Monster::EventFlee() const {
    return target && pHealth && pHealth->current() > 0 && health && health->current() > 0 &&
           SqrDistance(transform()->position(), target->transform()->position()) <
               attackRange * followDistance &&
           (alwaysFlee || health->current() < 9);
}

bool Monster::EventFlee2() const {
    return target && pHealth && pHealth->current() > 0 && health && health->current() > 0 &&
           SqrDistance(transform()->position(), target->transform()->position()) <
               followDistance * followDistance &&
           (alwaysFlee || health->current() < 9);
}

// Scaling by the frame time makes the chance independent of frame rate: 0.2 at 0.02 seconds per
// frame is 0.004 a frame, or about one walk in five seconds. A confused creature always passes.
bool Monster::EventMoveRandomly() const {
    return Random::value() <= moveProbability * Time::deltaTime || Confused();
}

bool Monster::EventMoveEnd() const {
    return state == "MOVING" && !IsMoving();
}

bool Monster::IsMoving() const {
    if (!agent) return false;
    // A pending path counts as moving; otherwise a fresh order could look finished before its path
    // exists, and MOVING would end at once.
    return agent->pathPending() || agent->remainingDistance() > agent->stoppingDistance ||
           agent->velocity() != Vector3::zero;
}

bool Monster::CanAttack(GameObject* go) const {
    return go && go->CompareTag("Player") && pHealth && pHealth->current() > 0 && health &&
           health->current() > 0;
}

// ---- targets ----

void Monster::OnAggro(GameObject* go) {
    if (!go || !go->CompareTag("Player") || !CanAttack(go)) return;
    if (!target) {
        target = go;
        return;
    }
    if (target.get() == go) return;
    const Vector3 own = transform()->position();
    const float toNew = Vector3::Distance(own, go->transform()->position());
    const float toOld = Vector3::Distance(own, target->transform()->position());
    // The newcomer must be clearly nearer, so two players at similar distances do not make the
    // creature swing back and forth. With the old target at 10 metres, the new one has to be
    // closer than 8.
    if (toNew < toOld * 0.8f) {
        ForgetTarget();
        target = go;
        return;
    }
    if (!collider) return;
    // A newcomer that is not clearly nearer still wins if it can be reached vertically and the
    // present target cannot.
    const Collider* oldCollider = target->GetComponentInChildren<Collider>();
    const Collider* newCollider = go->GetComponentInChildren<Collider>();
    if (oldCollider && Utils::IsReachableVertically(collider.get(), oldCollider, attackRange)) {
        return;
    }
    if (!newCollider || !Utils::IsReachableVertically(collider.get(), newCollider, attackRange)) {
        return;
    }
    ForgetTarget();
    target = go;
}

// OnAggro does not look at friendly, so a friendly creature also takes its attacker as target.
void Monster::OnReceivedDamage(GameObject* attacker) {
    OnAggro(attacker);
}

void Monster::LookAtY(const Vector3& point) {
    const Vector3 own = transform()->position();
    const Vector3 flat(point.x - own.x, 0, point.z - own.z);
    // The height was removed so that the creature turns without tilting. A point straight above or
    // below leaves no direction to look in, and the old rotation stays.
    if (flat == Vector3::zero) return;
    transform()->SetRotation(Quaternion::LookRotation(flat));
}

// ---- fighting ----

void Monster::OnAttackStarted() {
    FindAnimator();
    const int r = Random::Range(0, 100);
    // The draw runs from 0 to 99: 0 to 50 picks Attack3 (51 in 100), 51 to 75 Attack2 (25) and 76
    // to 99 Attack1 (24).
    SetAnimatorTrigger(r >= 76 ? idAttack1_ : r <= 50 ? idAttack3_ : idAttack2_);
    if (Random::Range(0, 100) < 46) return;
    PlayOneOf(attackSound);
}

void Monster::SendAttackDamage() {
    if (!target) return;
    auto* targetHealth = target->GetComponent<Health>();
    if (health && health->current() > 0 && targetHealth && targetHealth->current() > 0) {
        if (!uiH) uiH = UIHud::Find();
        // Range is tested again because the target may have moved since the swing began.
        if (!withinAttackRange()) return;
        // A dodge replaces the damage entirely: the player trains three skills and the dodge is
        // counted.
        if (uiH && uiH->dodging) {
            if (!pcombat && PlayerLook::player)
                pcombat = PlayerLook::player->GetComponent<Combat>();
            if (pcombat) {
                pcombat->adjustSkill("Courage");
                pcombat->adjustSkill("Luck");
                pcombat->adjustSkill("Focus");
            }
            GameStateManager::successfulDodgesS++;
            if (PlayerLook::player) {
                chatBox::fm("dodged!", Color::green, PlayerLook::player->transform());
            }
        } else if (combat) {
            combat->DealDamageAt(target.get(), combat->damage(),
                                 target->transform()->position() + Vector3::up * 1.5f,
                                 -transform()->forward(),
                                 target->GetComponentInChildren<Collider>(), stuns, sickens,
                                 confuses, bleeds, burns, statusChance, 0, " ");
        }
    }
    if (targetHealth && targetHealth->current() == 0) ForgetTarget();
}

void Monster::PlayHurt() {
    friendly = false;
    if (!target) {
        // Lets a creature hit from afar notice its attacker: 10 becomes 15. Further hits without a
        // target widen it again, and each one restarts the 25 seconds, so the old timer has to be
        // stopped first.
        followDistance *= 1.5f;
        if (followRestore_) StopCoroutine(followRestore_);
        followRestore_ = StartCoroutine(increaseFollowDistance());
    }
    // Holds back the next swing in UpdateIDLE until gettingHitA clears it.
    gettingHit = true;
    StartCoroutine(gettingHitA());
    if (!pcombat && PlayerLook::player) pcombat = PlayerLook::player->GetComponent<Combat>();
    if (pcombat) {
        pcombat->adjustSkill("Courage");
        pcombat->adjustSkill("Focus");
    }
    if (Random::Range(0, 100) > 45) PlayOneOf(hurtSound);
    const int r = Random::Range(0, 100);
    SetAnimatorTrigger(r >= 76 ? idGetHit1_ : r <= 50 ? idGetHit3_ : idGetHit2_);
}

// Ends the widened reach, despite its name, by putting realFollowDistance back.
Coroutine Monster::increaseFollowDistance() {
    co_await WaitForSeconds(25);
    followDistance = realFollowDistance;
}

Coroutine Monster::gettingHitA() {
    co_await WaitForSeconds(0.5f);
    gettingHit = false;
}

// ---- death and respawn ----

void Monster::PlayDead() {
    if (!once) {
        // The flag allows one death animation per life, since a second message would otherwise
        // trigger another; respawn clears it.
        once = true;
        if (Random::Range(0, 100) <= 50) {
            SetAnimatorBool(idDead2_, true);
            SetAnimatorTrigger(idDied2_);
        } else {
            SetAnimatorBool(idDead_, true);
            SetAnimatorTrigger(idDied1_);
        }
    }
    PlayOneOf(deathSound);
    GameStateManager::enemiesDefeatedS++;
    if (GameObject* player = PlayerLook::player.get()) {
        if (auto* experience = player->GetComponent<Experience>()) {
            experience->OnKilledEnemy(gameObject());
        }
        if (auto* quests = player->GetComponent<PlayerQuests>())
            quests->OnKilledEnemy(gameObject());
    }
    Extensions::ResetMovement(agent.get());
    if (minimapGO) minimapGO->SetActive(false);
    // The dead give their slot back at once, so no slot stays held by a corpse.
    ForgetTarget();
    // Keeps the corpse from being hit or clicked through this collider until respawn switches it
    // on again.
    if (collider) collider->SetEnabled(false);
    StartCoroutine(killMonster());
}

// The two waits add up: with a respawnTime of 60 the creature returns 70 seconds after PlayDead.
Coroutine Monster::killMonster() {
    co_await WaitForSeconds(10);
    Invoke("respawn", respawnTime);
}

void Monster::OnDeath() {
    state = "DEAD";
    Extensions::ResetMovement(agent.get());
    ForgetTarget();
}

void Monster::respawn() {
    // The warp must come before rebuild, which records the current position as startPosition;
    // otherwise home would move to wherever the creature died.
    if (agent) agent->Warp(startPosition);
    if (minimapGO) minimapGO->SetActive(true);
    if (auto* d = GetComponent<dissolver>()) d->resetAmount();
    if (collider) collider->SetEnabled(true);
    rebuild();
    once = false;
    // PlayDead set just one of the two flags, chosen at random, so both are cleared.
    SetAnimatorBool(idDead2_, false);
    SetAnimatorBool(idDead_, false);
    if (sleeps) {
        awake = false;
        awakening = false;
        SetAnimatorBool(idAsleep_, true);
        if (anii) anii->ResetTrigger(idAwakening_);
    }
    // A sleeper starts in IDLE as well and goes back to ASLEEP through AsleepTest.
    state = "IDLE";
}

// Restores only place and state; health, collider and animator flags are left to respawn.
void Monster::OnRespawn() {
    if (agent) agent->Warp(startPosition);
    state = "IDLE";
}

// ---- the enemy panel and selection ----

void Monster::UpdateTarget() {
    if (!pHealth) return;
    if (!playa && PlayerLook::player) playa = PlayerLook::player->GetComponent<PlayerMovement>();
    // Only the creature the player has selected writes to the shared panel; without this test each
    // living one would overwrite it.
    if (!playa || !health || playa->target.get() != transform()) return;
    if (health->current() <= 0) {
        playa->target = nullptr;
        return;
    }
    if (UIHud::HPPanelText) {
        UIHud::HPPanelText->text = nameOf + health->nameOfMob + "  " +
                                   std::to_string(health->current()) + " / " +
                                   std::to_string(health->max());
    }
    if (UIHud::sliderS) UIHud::sliderS->SetValue(health->Percent());
}

void Monster::OnMouseEnter() {
    isOver = true;
}

void Monster::OnMouseExit() {
    isOver = false;
}

void Monster::OnMouseOver() {
    if (!uiH) uiH = UIHud::Find();
    if (!isOver || Utils::IsCursorOverUserInterface() || PlayerLook::casting) return;
    bool follow;
    // Tested before the single click because the second press of a double click is also a button
    // press. A single click selects, a double click also makes the player follow.
    if (DoubleClick()) {
        follow = true;
    } else if (Input::GetMouseButtonDown(0)) {
        follow = false;
    } else {
        return;
    }
    GameObject* player = PlayerLook::player.get();
    // The limit is squared, so selection works up to about 31.6 metres.
    if (!player || SqrDistance(transform()->position(), player->transform()->position()) >= 1000) {
        return;
    }
    if (uiH) uiH->removeTarget();
    if (!playa) playa = player->GetComponent<PlayerMovement>();
    if (playa) {
        playa->targetFollow = follow;
        playa->target = transform();
        playa->targetH = health;
    }
    // Shows the text as Buildstats left it at the last rebuild, so later changes to the stats do
    // not appear.
    if (uiH && uiH->HPPanelInfoText1) uiH->HPPanelInfoText1->text = MonsterStats;
}

bool Monster::DoubleClick() {
    if (!Input::GetMouseButtonDown(0)) return false;
    return Utils::DoubleTap(clicked, clicktime, clickdelay, !Utils::IsCursorOverUserInterface());
}

// ---- texts ----

void Monster::Buildstats() {
    const std::string mob = health ? health->nameOfMob : std::string();
    // A creature without a Level is listed as level 1.
    const int lvl = level ? level->current : 1;
    std::string s = nameOf + mob + "\nLevel : " + std::to_string(lvl);
    if (combat) {
        s += "\nStrength : " + std::to_string(combat->baseStength.baseValue) +
             "\nIntelligence : " + std::to_string(combat->baseIntelligence.baseValue) +
             "\nDexterity : " + std::to_string(combat->baseDexterity.baseValue) +
             "\nFocus : " + FloatToText(combat->baseFocus.baseValue) +
             "\nLoyalty : " + FloatToText(combat->baseLoyalty.baseValue) +
             "\nCourage : " + FloatToText(combat->baseCourage.baseValue) +
             "\nMax Damage : " + std::to_string(combat->maxDamage()) +
             "\nDefense : " + std::to_string(combat->maxdefense()) + "\n";
    } else {
        s += "\n";
    }
    if (bleeds) s += "Inflicts Bleeding.\n";
    if (sickens) s += "Contagious.\n";
    if (stuns) s += "Hinders Mobility.\n";
    if (burns) s += "Ignites.\n";
    if (confuses) s += "Confuses.\n";
    MonsterStats = s;
}

// Counts two letters per syllable and rounds up: a len of 5 gives three syllables. Entries such as
// "sh" and "ae" can make the name longer than len. The ending " : " separates it from nameOfMob in
// the texts.
std::string Monster::GenerateName(int len) {
    static const char* const kConsonants[] = {"b",  "c",  "d", "f", "g", "h", "j", "k",
                                              "l",  "m",  "l", "n", "p", "q", "r", "s",
                                              "sh", "zh", "t", "v", "w", "x"};
    static const char* const kVowels[] = {"a", "e", "i", "o", "u", "ae", "y"};
    // The seed has 10000 possible values, which also caps the number of different names for a
    // given len.
    std::mt19937 generator(static_cast<uint32_t>(Random::Range(0, 10000)));
    auto draw = [&generator](int n) {
        return static_cast<size_t>(std::uniform_int_distribution<int>(0, n - 1)(generator));
    };
    // 22 and 7 are the table sizes and must change along with the tables. "l" is listed twice, so
    // it is drawn twice as often.
    std::string consonant = kConsonants[draw(22)];
    consonant[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(consonant[0])));
    std::string name;
    int syllables = 0;
    while (true) {
        name += consonant;
        name += kVowels[draw(7)];
        ++syllables;
        if (2 * syllables >= len) break;
        consonant = kConsonants[draw(22)];
    }
    return name + " : ";
}

// ---- helpers ----

void Monster::FindAnimator() {
    if (!anii) anii = GetComponent<Animator>();
}

void Monster::SetAnimatorBool(int id, bool value) {
    FindAnimator();
    if (anii) anii->SetBool(id, value);
}

void Monster::SetAnimatorTrigger(int id) {
    FindAnimator();
    if (anii) anii->SetTrigger(id);
}

void Monster::PlayOneOf(const std::vector<Ref<AudioClip>>& clips) {
    // An empty list has to stop here, since there would be no valid index to draw.
    if (clips.empty() || !audioSource) return;
    const auto& clip = clips[static_cast<size_t>(Random::Range(0, static_cast<int>(clips.size())))];
    if (clip) audioSource->PlayOneShot(clip.get());
}

bool Monster::AgentReady() {
    return agent && agent->isActiveAndEnabled() && agent->isOnNavMesh();
}

void Monster::SetAgentSpeed(float speed) {
    if (agent) agent->speed = speed;
}

void Monster::SetAgentStoppingDistance(float distance) {
    if (agent) agent->stoppingDistance = distance;
}

// An order given while the agent is off the surface is dropped, not queued; the state handlers
// issue it again on a later pass.
void Monster::SetAgentDestination(const Vector3& point) {
    if (AgentReady()) agent->SetDestination(point);
}
