/*
 * Assigns the clip and then plays it on the startAni message; without an animation player the
 * message does nothing.
 */
#include "world/playCof.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(playCof, Behaviour, ani, clip);

void playCof::DeclareMessages(MessageTable& t) const {
    t.On("startAni", &playCof::startAni);
}

void playCof::startAni() {
    if (!ani) return;
    ani->SetClip(clip);
    ani->Play();
}
