#include "world/EarthQuakeCame.h"

#include "engine/base/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

using namespace engine;

ROLVEX_REFLECT(EarthQuakeCame, Behaviour, power, duration, slowDownAmount, camera, shouldShake,
               startPosition, initialDuration);

void EarthQuakeCame::DeclareMessages(MessageTable& t) const {
    t.On("ShakeCam", &EarthQuakeCame::ShakeCam);
}

void EarthQuakeCame::Start() {
    TakeCamera();
}

void EarthQuakeCame::TakeCamera() {
    Camera* main = Camera::main();
    camera = main ? main->transform() : nullptr;
    if (camera) startPosition = camera->localPosition();
    initialDuration = duration;
}

void EarthQuakeCame::ShakeCam() {
    // A shake that comes while one runs keeps the resting place and the full length
    // it took first: taken now, they would be a shaken position and a part-spent time,
    // and the camera would never come back to rest where it was.
    if (!shouldShake) TakeCamera();
    shouldShake = true;
}

void EarthQuakeCame::Update() {
    if (!shouldShake || !camera) return;
    if (duration > 0) {
        camera->SetLocalPosition(startPosition + Random::insideUnitSphere() * power);
        duration -= Time::deltaTime * slowDownAmount;
    } else {
        shouldShake = false;
        duration = initialDuration;
        camera->SetLocalPosition(startPosition);
    }
}
