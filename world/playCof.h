#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {
class Animation;
class AnimationClip;
}  // namespace engine

/// Plays one clip on a legacy animation player when an event in the scene asks.
class playCof : public engine::Behaviour {
public:
    engine::Ref<engine::Animation> ani;
    engine::Ref<engine::AnimationClip> clip;

    void startAni();

protected:
    void DeclareMessages(engine::MessageTable& t) const override;
};
