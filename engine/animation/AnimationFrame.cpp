/*
 * Hooks the animation advance into the frame loop; the function-local static makes the hook
 * register on the first Install call and never again.
 */
#include "engine/animation/AnimationFrame.h"

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/animation/PlayableDirector.h"
#include "engine/scene/Runtime.h"

namespace engine {

void AnimationFrame::Install() {
    static const int hook = Runtime::Get().AddHook(FramePhase::Animation, [] {
        Animator::AdvanceAll();
        Animation::AdvanceAll();
        PlayableDirector::AdvanceAll();
    });
    (void)hook;
}

}  // namespace engine
