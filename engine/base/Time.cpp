/*
 * Puts every clock field back to the value its in-class initializer gives, so both lists must
 * agree.
 */
#include "engine/base/Time.h"

namespace engine {

void Time::Reset() {
    time = 0;
    deltaTime = 0;
    unscaledTime = 0;
    unscaledDeltaTime = 0;
    fixedTime = 0;
    fixedDeltaTime = 0.02f;
    maximumDeltaTime = 1.0f / 3.0f;
    timeScale = 1;
    realtimeSinceStartup = 0;
    frameCount = 0;
    inFixedTimeStep = false;
}

}  // namespace engine
