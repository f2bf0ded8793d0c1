/*
 * Hooks particle updates and the closing of a frame's draws into the runtime's render phase,
 * registered once.
 */
#include "engine/render/RenderFrame.h"

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Runtime.h"

namespace engine {

void RenderFrame::Install() {
    static const int hook = Runtime::Get().AddHook(FramePhase::Render, [] {
        ParticleSystem::AdvanceAll();
        EndFrame();
    });
    (void)hook;
}

}  // namespace engine
