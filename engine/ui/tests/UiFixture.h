/*
 * Gives the interface tests a common scene and a pointer to drive it. SetUp makes the event system
 * and the canvas; Element and Panel then hang rectangles below that canvas. The mouse helpers feed
 * state into InputFeed, and it takes effect when Frame steps the runtime, so a test feeds first,
 * steps, and then checks. Positions come from Centre, which gives screen pixels on this canvas and
 * can be handed straight to the mouse helpers.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/render/Screen.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/WorldPointer.h"

namespace engine::test {

/// A clean runtime with an event system and one screen-space canvas.
class UiFixture : public ::testing::Test {
public:
    // A derived fixture with its own SetUp must call this one first, since the helpers and tests
    // rely on the canvas being there.
    void SetUp() override {
        GameObject* es = GameObject::Create("EventSystem");
        eventSystem = es->AddComponent<EventSystem>();
        canvasObject = GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }

    RectTransform* canvasRect() const { return canvas->rectTransform(); }

    /// An element with equal anchors at its parent's centre, `pos` from it.
    static RectTransform* Element(const std::string& name, Transform* parent, Vector2 pos,
                                  Vector2 size) {
        GameObject* go = GameObject::Create(name);
        // Comes before SetParent, because adding it replaces the object's plain transform. The
        // anchors and pivot keep their defaults, so callers wanting others set them on the result.
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetParent(parent, false);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return rt;
    }
    /// An element with an image that takes pointer rays.
    static Image* Panel(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
        // Returns the image; callers go through its gameObject() to add a widget to the same
        // object.
        RectTransform* rt = Element(name, parent, pos, size);
        return rt->gameObject()->AddComponent<Image>();
    }

    // Gives null for an object that has a plain Transform, so the component overload of Centre is
    // only for interface elements.
    static RectTransform* RT(const Component* c) {
        return dynamic_cast<RectTransform*>(c->transform());
    }
    /// Screen centre of an element.
    static Vector2 Centre(const Component* c) { return Centre(RT(c)); }
    // The midpoint of two opposite corners is the centre whatever the rotation or pivot, which
    // position() would not be with an off-centre pivot.
    static Vector2 Centre(RectTransform* rt) {
        const auto c = rt->GetWorldCorners();
        return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    }

    static void Frame() { Runtime::Get().Step(1.0f / 60.0f); }
    static void MoveMouse(Vector2 p) {
        InputFeed::SetMousePosition(p);
        Frame();
    }
    // Move, press and release each get a frame of their own, so the pointer already rests on the
    // target when the button goes down, and the press and the release are seen as separate
    // changes.
    static void Click(Vector2 p) {
        InputFeed::SetMousePosition(p);
        Frame();
        InputFeed::PressMouseButton(0);
        Frame();
        InputFeed::ReleaseMouseButton(0);
        Frame();
    }
    /// Press at `from`, move in steps to `to`, release there.
    static void Drag(Vector2 from, Vector2 to, int steps = 4) {
        InputFeed::SetMousePosition(from);
        Frame();
        InputFeed::PressMouseButton(0);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            // The cast keeps the division from being an integer one, which would give 0 until the
            // last step. With 4 steps the pointer stops at 0.25, 0.5, 0.75 and exactly at `to`.
            InputFeed::SetMousePosition(Vector2::Lerp(from, to, static_cast<float>(i) / steps));
            Frame();
        }
        InputFeed::ReleaseMouseButton(0);
        Frame();
    }

    EventSystem* eventSystem = nullptr;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace engine::test
