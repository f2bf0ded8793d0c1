/*
 * Maps the health fraction to volume on every update, so 0.25 health gives 0.75 volume.
 */
#include "player/PlayerHeartbeat.h"

#include "core/Health.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(PlayerHeartbeat, Behaviour, audioSource, health);

void PlayerHeartbeat::Update() {
    if (audioSource && health) audioSource->SetVolume(1 - health->Percent());
}
