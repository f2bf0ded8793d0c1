/*
 * Moves a projectile in physics steps and settles what its contacts do. Start keeps harmful shots
 * from touching their caster and sets the lifetime, FixedUpdate moves until stop is set, and
 * OnTriggerEnter tries healing or cures, then element reactions, then the impact effect and damage
 * through the caster's Combat. A contact that healed, cured or reacted ends there. The flags once
 * and once2 keep the impact effect and the reaction spawn from repeating on later contacts.
 */
#include "core/Projectile.h"

#include <string>

#include "core/Combat.h"
#include "core/Health.h"
#include "core/chatBox.h"
#include "engine/base/Time.h"
#include "engine/math/Math.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflect.h"
#include "player/PlayerLook.h"

using namespace engine;

ROLVEX_REFLECT(Projectile, Behaviour, rigidBody, hitParti, hitParti2, doesntMove, stuns, sickens,
               confuses, bleeds, burns, heals, pacifies, purifies, soothes, closeswounds, ignites,
               flammable, eletric, speed, destroyAfter, stop, timeToWait, statusChance, once, once2,
               caster, direction, damage);

namespace {

constexpr float kReactionDamageFactor = 1.4f;
/// Seconds a water projectile lingers after quenching a fire one.
constexpr float kQuenchLinger = 0.3f;

bool NameHas(const GameObject* go, const char* word) {
    return go->name().find(word) != std::string::npos;
}

// A cure: the status it ends, the fighter's flag and display object, and what it says.
struct Cure {
    bool Projectile::*role;
    bool Combat::*flag;
    Ref<GameObject> Combat::*display;
    const char* text;
};

// Row order is priority, since checkStatus stops at the first match: a projectile that both
// pacifies and purifies ends only the confusion of a fighter who is confused and sickened.
const Cure kCures[] = {
    {&Projectile::pacifies, &Combat::confused, &Combat::confusedParti, "confusion alleviated"},
    {&Projectile::purifies, &Combat::sickened, &Combat::sickenedParti, "poison alleviated"},
    {&Projectile::soothes, &Combat::burning, &Combat::burningParti, "burning alleviated"},
    {&Projectile::closeswounds, &Combat::bleeding, &Combat::bleedingParti, "bleeding alleviated"},
};

}  // namespace

bool Projectile::IsSupport() const {
    return heals || purifies || pacifies || closeswounds || soothes;
}

void Projectile::Start() {
    // Support projectiles are left out, so they can still touch, and treat, their own caster.
    if (!IsSupport() && caster) {
        if (auto* own = GetComponent<Collider>()) {
            for (Collider* c : caster->GetComponentsInChildren<Collider>(true))
                Physics::IgnoreCollision(own, c);
        }
    }
    if (!caster) caster = PlayerLook::player;
    Invoke("DestroySelf", destroyAfter);
}

void Projectile::FixedUpdate() {
    if (doesntMove || stop) return;
    const Vector3 from = rigidBody ? rigidBody->position() : transform()->position();
    // The target is one direction vector ahead, which caps the step: speed 10 over 0.02 s moves
    // 0.2, but only 0.1 along a direction of length 0.1.
    const Vector3 to = Vector3::MoveTowards(from, from + direction, speed * Time::deltaTime);
    if (rigidBody)
        rigidBody->MovePosition(to);
    else
        transform()->SetPosition(to);
    if (direction != Vector3::zero) transform()->SetRotation(Quaternion::LookRotation(direction));
}

void Projectile::Loosed() {
    direction = transform()->forward();
}

void Projectile::DestroySelf() {
    Object::Destroy(gameObject());
}

void Projectile::OnTriggerEnter(Collider* co) {
    // Set before any return, so even a contact that does nothing else ends the flight.
    stop = true;
    if (NameHas(gameObject(), "Meteor Strike")) return;
    if (checkStatus(co) || checkInteract(co)) return;
    if (!once && hitParti) {
        once = true;
        Object::Instantiate(hitParti.get(), transform()->position(), transform()->rotation());
    }
    // A support projectile that treated nothing does not hurt a target whose root shares the
    // caster's tag, and this contact does not destroy it.
    if (IsSupport() && caster && co->transform()->root()->gameObject()->CompareTag(caster->tag()))
        return;

    auto* health = co->GetComponent<Health>();
    Combat* combat = caster ? caster->GetComponent<Combat>() : nullptr;
    // A target below 1 health, or a caster without Combat, means no damage, yet the steps below
    // still run.
    if (health && health->current() >= 1 && combat) {
        combat->DealDamageAt(health->gameObject(), combat->damage() + damage,
                             transform()->position(), -direction, co, stuns, sickens, confuses,
                             bleeds, burns, statusChance, timeToWait, " ");
    }
    if (doesntMove || NameHas(gameObject(), "Meteor")) return;
    if (rigidBody) {
        rigidBody->SetUseGravity(false);
        rigidBody->SetConstraints(RigidbodyConstraints::FreezePosition);
    }
    Object::Destroy(gameObject());
}

bool Projectile::checkStatus(Collider* co) {
    Combat* fighter = co->GetComponentInParent<Combat>();
    if (!fighter) return false;
    auto* health = co->GetComponent<Health>();
    // Healing wins over cures: the loop below runs only when heals is off or the collider has no
    // Health of its own.
    if (heals && health) {
        chatBox::fm("+" + std::to_string(damage) + " hp", Color::green, co->transform());
        health->SetCurrent(health->current() + damage);
    } else {
        const Cure* cure = nullptr;
        for (const Cure& c : kCures) {
            if (this->*c.role && fighter->*c.flag) {
                cure = &c;
                break;
            }
        }
        if (!cure) return false;
        fighter->*cure->flag = false;
        if (GameObject* display = (fighter->*cure->display).get()) display->SetActive(false);
        chatBox::fm(cure->text, Color::green, fighter->transform());
    }
    // With its collider off the projectile treats one fighter, then waits for its timer.
    if (auto* own = GetComponent<Collider>()) own->SetEnabled(false);
    return true;
}

bool Projectile::checkInteract(Collider* co) {
    auto* other = co->GetComponent<Projectile>();
    if (!other) return false;
    if (ignites && other->flammable) {
        if (!once2) SpawnReaction(other->hitParti2.get(), co->transform());
        Object::Destroy(other->gameObject());
        Object::Destroy(gameObject());
    } else if (soothes && other->ignites) {
        if (!once2) SpawnReaction(other->hitParti2.get(), co->transform());
        Object::Destroy(other->gameObject());
        Object::Destroy(gameObject(), kQuenchLinger);
    } else if (eletric && other->soothes) {
        // Here the reaction template is this projectile's own; the two branches above take it from
        // the other one.
        if (!once2) SpawnReaction(hitParti2.get(), co->transform());
        Object::Destroy(other->gameObject());
        Object::Destroy(gameObject());
    } else {
        return false;
    }
    // Matters for a quenching projectile, which lives on for 0.3 s and could meet another fire
    // one.
    once2 = true;
    return true;
}

void Projectile::SpawnReaction(const GameObject* reaction, const Transform* at) const {
    if (!reaction) return;
    GameObject* copy = Object::Instantiate(reaction, at->position(), at->rotation());
    if (auto* p = copy->GetComponent<Projectile>()) {
        // Damage 10 becomes 14, and 7 becomes 9.8, rounded to 10.
        p->damage = Math::RoundToInt(static_cast<float>(damage) * kReactionDamageFactor);
        p->caster = caster;
        // Cleared so the copy spawns no impact effect and offers no reaction template of its own.
        p->hitParti = nullptr;
        p->hitParti2 = nullptr;
    }
}

void Projectile::DeclareMessages(MessageTable& t) const {
    t.On("DestroySelf", &Projectile::DestroySelf);
    t.On("Loosed", &Projectile::Loosed);
}
