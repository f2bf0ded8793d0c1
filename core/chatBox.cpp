/*
 * Shows short coloured texts over things in the world. A started chatBox copies its two scene
 * references into statics, so the static fm can make a text from any code without holding a
 * chatBox. Each copy of the template then runs alone: floatingTextt fills in the words and sets
 * its end, and upandUp moves and turns it every frame.
 */
#include "core/chatBox.h"

#include "engine/base/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"

using namespace engine;

ROLVEX_REFLECT(chatBox, Behaviour, textc, Holder1);
ROLVEX_REFLECT(floatingTextt, Behaviour, damageTextTM);
ROLVEX_REFLECT(upandUp, Behaviour);

void chatBox::Start() {
    textF = textc;
    Holder = Holder1;
}

void chatBox::fm(const std::string& message, const Color& colour, Transform* target) {
    if (!target) return;
    Camera* cam = Camera::main();
    if (cam && target == cam->transform()) {
        GameObject* marker = GameObject::FindWithTag("camText");
        // Without the marker a camera message has no place to appear.
        if (!marker) return;
        target = marker->transform();
    }
    if (!textF) return;
    const float h = Random::Range(1.3636364f, 1.6500001f);
    GameObject* text = Object::Instantiate(textF.get(), target->position() + Vector3::up * h,
                                           Quaternion::identity);
    if (Holder) text->transform()->SetParent(Holder->transform(), true);
    if (auto* ft = text->GetComponent<floatingTextt>()) {
        ft->SetDmgInfo(message, target->position(), colour);
    }
}

void floatingTextt::SetDmgInfo(const std::string& text, const Vector3& /*position*/,
                               const Color& colour) {
    if (damageTextTM) {
        damageTextTM->text = text;
        damageTextTM->color = colour;
    }
    // Outside the check above, so a copy with no text mesh is removed as well.
    Object::Destroy(gameObject(), 1.5f);
}

void upandUp::Update() {
    Vector3 p = transform()->position();
    p.y += 0.03f;  // per frame, as the text was tuned to rise
    transform()->SetPosition(p);
    if (Camera* cam = Camera::main()) {
        // Looks along the camera's forward, not at the camera, so the text stays parallel to the
        // screen even near its edges.
        transform()->LookAt(p + cam->transform()->forward(), cam->transform()->up());
    }
}

namespace {
// The statics outlive any scene object, so a runtime reset has to empty them.
[[maybe_unused]] const bool resetHook = engine::Runtime::AddResetHook("chatBox", [] {
    chatBox::textF = nullptr;
    chatBox::Holder = nullptr;
});
}  // namespace
