/*
 * Casts a projectile spell: checks the caster and the template, takes the reagents, then either
 * fires or arms a tap. Firing creates a copy at the mount and gives it caster, damage and
 * direction. For a location spell the template and the rolled damage are left in PlayerLook's
 * static fields instead, and nothing is created here.
 */
#include "core/ProjectileSkill.h"

#include "core/Combat.h"
#include "core/MeteorSwarmScript.h"
#include "core/Projectile.h"
#include "core/Reagents.h"
#include "core/Skills.h"
#include "core/chatBox.h"
#include "engine/base/Debug.h"
#include "engine/base/Time.h"
#include "engine/scene/Reflect.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"
#include "ui/GameStateManager.h"

using namespace engine;

ROLVEX_REFLECT(ProjectileSkill, DamageSkill, projectile, selectLocation, reagents, markLocation,
               OpenGate);

namespace {
/// Seconds a location spell waits for its tap.
constexpr int kTapDeadline = 3;

void TellPlayer(const char* message) {
    if (PlayerLook::player) chatBox::fm(message, Color::red, PlayerLook::player->transform());
}
}  // namespace

bool ProjectileSkill::checkReagents() {
    return Reagents::Take(reagents, playerInventory);
}

bool ProjectileSkill::Apply(Skills* caster, int /*skillLevel*/, const Vector3& lookAt) {
    auto* combat = caster->GetComponent<Combat>();
    if (combat && combat->stunned) {
        TellPlayer("Stunned");
        return false;
    }
    // The template is checked before the reagents are taken, so a broken spell
    // consumes nothing.
    const Projectile* shot = projectile ? projectile->GetComponent<Projectile>() : nullptr;
    if (!shot) {
        Debug::LogWarning(name() + ": missing projectile");
        return false;
    }
    // Once this succeeds the reagents are spent, whether the spell fires now or waits for a tap.
    if (!checkReagents()) {
        TellPlayer("Missing Reagents");
        return false;
    }
    const int rolled = combat ? combat->magicDamage() : 0;
    if (selectLocation) {
        PlayerLook::particle = projectile;
        PlayerLook::casting = true;
        PlayerLook::damage = rolled;
        // Counted in whole seconds: a cast at 12.7 gives 12 + 3 = 15, which is 2.3 s away.
        PlayerLook::spellTime = static_cast<int>(Time::time) + kTapDeadline;
        if (markLocation) PlayerLook::markingRune = true;
        if (OpenGate) PlayerLook::openingGate = true;
        return true;
    }
    Transform* mount = caster->effectMount ? caster->effectMount.get() : caster->transform();
    GameObject* copy = Object::Instantiate(projectile.get(), mount->position(), mount->rotation());
    // Not null, since the template was found to carry a Projectile above.
    auto* fired = copy->GetComponent<Projectile>();
    fired->caster = caster->gameObject();
    fired->damage = rolled;
    // Not normalised: its length is the distance from mount to lookAt, while Projectile takes its
    // pace from speed and uses this length only as a cap on one step.
    fired->direction = lookAt - mount->position();
    if (auto* swarm = copy->GetComponentInChildren<MeteorSwarmScript>(true))
        swarm->damage = fired->damage;
    ++GameStateManager::spellsCastedS;
    return true;
}
