/*
 * Changes and reads the pitch of this object's transform through its world Euler angles.
 */
#include "player/PlayerAim.h"

#include "engine/math/Quaternion.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

using namespace engine;

ROLVEX_REFLECT(PlayerAim, Behaviour);

void PlayerAim::SetRotation(float amount) {
    Vector3 euler = transform()->eulerAngles();
    euler.x -= amount;
    transform()->SetRotation(Quaternion::Euler(euler));
}

float PlayerAim::GetAngle() const {
    return CheckAngle(transform()->eulerAngles().x);
}

float PlayerAim::CheckAngle(float value) {
    // Maps 350 to -10 and leaves 10 as 10; exactly 180 stays 180.
    const float shifted = value - 180;
    return shifted > 0 ? shifted - 180 : shifted + 180;
}
