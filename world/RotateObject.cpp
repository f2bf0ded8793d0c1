/*
 * Turns the object a little each frame once its delay has passed, while the turn itself drifts
 * towards the target.
 */
#include "world/RotateObject.h"

#include "engine/math/Math.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

using namespace engine;

ROLVEX_REFLECT(RotateObject, Behaviour, RotateOffset, RotateMulti, m_delay);

void RotateObject::Awake() {
    m_Time = Time::time;
}

void RotateObject::Update() {
    if (Time::time < m_Time + m_delay) return;
    // A frame of 0.02 s closes 2% of the remaining gap; the clamp stops a frame longer than a
    // second from overshooting.
    RotateMulti = Vector3::Lerp(RotateMulti, RotateOffset, Math::Clamp01(Time::deltaTime));
    transform()->SetRotation(transform()->rotation() * Quaternion::Euler(RotateMulti));
}
