#pragma once

#include <string>

#include "engine/scene/Behaviour.h"

namespace engine {
class PlayableDirector;
}

/// Plays a timeline when the player walks in: once per game for each id (the
/// preference "TL" + id remembers it), or every time when `always` is set.
class playableTrigger : public engine::Behaviour {
public:
    engine::Ref<engine::PlayableDirector> playableDirector;
    bool always = false;
    /// 1 to 49; a new game forgets every id's playing.
    int timeLineID = 0;

    /// Plays the timeline now and remembers that it played; wired to events too.
    void PlayTimeLine();
    /// The preference key of an id's played marker.
    static std::string Key(int id);
    /// What the key holds once the id has played: the id itself, except for id 0,
    /// whose own value is what a new game writes under every key.
    static int PlayedMarker(int id);

protected:
    void OnTriggerEnter(engine::Collider* other) override;
    void DeclareMessages(engine::MessageTable& t) const override;
};
