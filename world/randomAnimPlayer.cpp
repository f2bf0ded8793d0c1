/*
 * Plays one of two death clips at start, picked evenly because Range(0, 2) gives 0 or 1.
 */
#include "world/randomAnimPlayer.h"

#include "engine/animation/Animation.h"
#include "engine/base/Random.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(randomAnimPlayer, Behaviour);

void randomAnimPlayer::Start() {
    if (auto* animation = GetComponent<Animation>())
        animation->Play(Random::Range(0, 2) == 0 ? "death01" : "death02");
}
