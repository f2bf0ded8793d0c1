/*
 * Starts a timeline on the player's entry or on a PlayTimeLine message, and stores a marker in the
 * preferences. Only entry checks that marker; the message plays regardless.
 */
#include "world/playableTrigger.h"

#include "engine/animation/PlayableDirector.h"
#include "engine/data/Preferences.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(playableTrigger, Behaviour, playableDirector, always, timeLineID);

void playableTrigger::DeclareMessages(MessageTable& t) const {
    t.On("PlayTimeLine", &playableTrigger::PlayTimeLine);
}

std::string playableTrigger::Key(int id) {
    return "TL" + std::to_string(id);
}

int playableTrigger::PlayedMarker(int id) {
    // Id 3 stores 3 under "TL3". Id 0 stores −1, because a key never written reads as 0 and would
    // pass for played.
    return id == 0 ? -1 : id;
}

void playableTrigger::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("Player")) return;
    if (!always && Preferences::GetInt(Key(timeLineID), 0) == PlayedMarker(timeLineID)) return;
    PlayTimeLine();
}

void playableTrigger::PlayTimeLine() {
    if (playableDirector) playableDirector->Play();
    Preferences::SetInt(Key(timeLineID), PlayedMarker(timeLineID));
}
