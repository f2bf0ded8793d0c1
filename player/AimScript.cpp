/*
 * On each late update, rebuilds the bone's rotation from the camera's forward, with one of the
 * bone's own axes, read before the turn, as hint.
 */
#include "player/AimScript.h"

#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

using namespace engine;

ROLVEX_REFLECT(AimScript, Behaviour, chest, aiming, Up, cam);

void AimScript::Start() {
    cam = Camera::main();
}

void AimScript::LateUpdate() {
    if (!aiming || !chest || !cam) return;
    const Vector3 hint = Up ? chest->forward() : chest->right();
    chest->SetRotation(Quaternion::LookRotation(cam->transform()->forward(), hint));
}
