#pragma once

#include <string>
#include <vector>

#include "core/chatBox.h"
#include "engine/math/Color.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

// The floating-text road as a scene sets it up (a template whose label is a child and
// a holder), so tests can read what the player was told. Make it after
// Runtime::Reset and step one frame before the first message.
class FloatingTextCapture {
public:
    struct Shown {
        std::string text;
        engine::Color color;
    };

    FloatingTextCapture() {
        auto* floating = engine::GameObject::Create("FloatingText");
        auto* text = floating->AddComponent<floatingTextt>();
        auto* label = engine::GameObject::Create("Label");
        label->transform()->SetParent(floating->transform());
        text->damageTextTM = label->AddComponent<engine::TextMesh>();
        holder_ = engine::GameObject::Create("Texts");
        auto* box = engine::GameObject::Create("chatBox")->AddComponent<chatBox>();
        box->textc = floating;
        box->Holder1 = holder_;
    }

    /// The texts floating now, oldest first; taken away, so the next call sees new ones.
    std::vector<Shown> Take() {
        std::vector<Shown> out;
        const std::vector<engine::Transform*> shown = holder_->transform()->children();
        for (engine::Transform* t : shown) {
            auto* label = t->gameObject()->GetComponentInChildren<engine::TextMesh>();
            out.push_back({label->text, label->color});
            engine::Object::DestroyImmediate(t->gameObject());
        }
        return out;
    }
    std::vector<std::string> TakeTexts() {
        std::vector<std::string> out;
        for (const Shown& s : Take())
            out.push_back(s.text);
        return out;
    }

private:
    engine::GameObject* holder_ = nullptr;
};
