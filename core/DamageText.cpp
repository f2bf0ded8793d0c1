/*
 * Moves an object from its spawn point to a slightly random end point above it while fading its
 * text, then destroys it.
 */
#include "core/DamageText.h"

#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(DamageText, Behaviour, start, end, acMove, acAlpha, time);

void DamageText::Start() {
    start = transform()->position();
    end = start + Vector3(Random::Range(-0.5f, 0.5f), 2, 0.5f);
    elapsed_ = 0;
}

void DamageText::Update() {
    if (elapsed_ > time) {
        Object::Destroy(gameObject());
        return;
    }
    // A time of 0 goes straight to the curves' end instead of dividing by zero.
    const float t = time > 0 ? elapsed_ / time : 1;
    transform()->SetPosition(Vector3::Lerp(start, end, acMove.Evaluate(t)));
    if (auto* text = GetComponentInChildren<TextMesh>()) text->color.a = 1 - acAlpha.Evaluate(t);
    elapsed_ += Time::deltaTime;
}
