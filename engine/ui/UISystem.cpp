/*
 * Ties the user interface to the frame through hooks that latch typed text, process pointer events
 * and bracket the immediate-mode GUI. UpdateCanvases runs before the events, so hits use current
 * rectangles, and again before the GUI, to take in what handlers changed.
 */
#include "engine/ui/UISystem.h"

#include "engine/render/Screen.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GUI.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/WorldPointer.h"

namespace engine {

void UISystem::Install() {
    // A function-local static runs its initializer once, so repeated calls add no second set of
    // hooks.
    static const bool installed = [] {
        Runtime& rt = Runtime::Get();
        rt.AddHook(FramePhase::Input, [] { TextInput::Latch(); });
        rt.AddHook(FramePhase::UIEvents, [] {
            UpdateCanvases();
            // The world pointer is updated even when there is no current event system.
            if (EventSystem* es = EventSystem::current()) es->Process();
            WorldPointer::Process();
        });
        rt.AddHook(FramePhase::BeforeGUI, [] {
            UpdateCanvases();
            GUI::BeginFrame();
        });
        rt.AddHook(FramePhase::AfterGUI, [] { GUI::EndFrame(); });
        return true;
    }();
    (void)installed;
}

Vector2 UISystem::ScreenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

RectTransform* UISystem::EnsureRectTransform(GameObject* go) {
    if (auto rt = dynamic_cast<RectTransform*>(go->transform())) return rt;
    return go->AddComponent<RectTransform>();
}

void UISystem::UpdateCanvases() {
    for (Canvas* c : Canvas::AllCanvases()) {
        if (!c->isActiveAndEnabled() || c->transform()->parent()) continue;
        // Scaling goes before placing the rectangles, and all canvases are placed before the
        // layouts are rebuilt from them.
        if (auto scaler = c->GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled()) {
            scaler->Apply();
        }
        if (RectTransform* rt = c->rectTransform()) rt->ForceUpdateRectTransforms();
    }
    LayoutRebuilder::RebuildAll();
}

}  // namespace engine
