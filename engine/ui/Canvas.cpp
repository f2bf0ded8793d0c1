/*
 * Works out where a canvas stands among its parents and fits the rectangle of a screen-space
 * canvas on a root object to the screen. OnEnable adds the canvas to a shared registry, names it
 * the driver of its RectTransform and fits the rectangle at once; OnDisable undoes the first two
 * and leaves the rectangle as it is. AllCanvases reads that registry, while rootCanvas and
 * renderOrder walk the parents on each call and so follow re-parenting.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

ROLVEX_REFLECT_ENUM(RenderMode, ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace);
ROLVEX_REFLECT(Canvas, Behaviour, renderMode, sortingOrder, overrideSorting, scaleFactor);

RectTransform* Canvas::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

Canvas* Canvas::OutermostAbove(const Transform* t) {
    Canvas* root = nullptr;
    for (; t; t = t->parent()) {
        if (auto c = t->gameObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) {
            // No early exit: a later match is further up, so the last one kept is the outermost.
            root = c;
        }
    }
    return root;
}

Canvas* Canvas::rootCanvas() const {
    // The search starts at the parent, so this canvas's own enabled state plays no part in the
    // answer.
    Canvas* above = OutermostAbove(transform()->parent());
    return above ? above : const_cast<Canvas*>(this);
}

bool Canvas::isRootCanvas() const {
    return rootCanvas() == this;
}

int Canvas::renderOrder() const {
    if (overrideSorting) return sortingOrder;
    for (Transform* t = transform()->parent(); t; t = t->parent()) {
        auto c = t->gameObject()->GetComponent<Canvas>();
        // The nearest enabled canvas decides, and it may pass the question on. With C in B in A,
        // sorting orders 2, 9 and 5 and no overrides, C asks B, B asks A, and the answer is 5.
        if (c && c->isActiveAndEnabled()) return c->renderOrder();
    }
    return sortingOrder;
}

Vector2 Canvas::ScreenSize() {
    return UISystem::ScreenSize();
}

void Canvas::ForceUpdateCanvases() {
    UISystem::UpdateCanvases();
}

namespace {

// Enabled canvases, so the several passes a frame makes over them don't scan every
// object of the scene.
std::vector<Ref<Canvas>>& Registry() {
    static std::vector<Ref<Canvas>> all;
    return all;
}

}  // namespace

std::vector<Canvas*> Canvas::AllCanvases() {
    auto& all = Registry();
    std::erase_if(all, [](const Ref<Canvas>& c) { return !c; });
    std::vector<Canvas*> out;
    for (const auto& c : all)
        out.push_back(c.get());
    // Creation order, whatever order they were enabled in.
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->GetInstanceID() < b->GetInstanceID();
    });
    return out;
}

void Canvas::Awake() {
    UISystem::EnsureRectTransform(gameObject());
    UISystem::Install();
}

void Canvas::OnEnable() {
    Registry().emplace_back(this);
    if (RectTransform* rt = rectTransform()) rt->drivingCanvas_ = this;
    DriveRect();
}

void Canvas::OnDisable() {
    std::erase_if(Registry(), [this](const Ref<Canvas>& c) { return !c || c.get() == this; });
    // The link is cleared only if it still names this canvas, so another canvas that took over the
    // rectangle keeps it.
    if (RectTransform* rt = rectTransform(); rt && rt->drivingCanvas_.get() == this) {
        rt->drivingCanvas_.Reset();
    }
}

bool Canvas::Drives() const {
    return renderMode != RenderMode::WorldSpace && transform()->parent() == nullptr;
}

void Canvas::DriveRect() {
    RectTransform* rt = rectTransform();
    if (!rt || !Drives()) return;
    // A factor of 0 or less counts as 1, which also keeps the division below defined. A 1600x1200
    // screen at scale 2 gives an 800x600 rectangle centred at (800, 600).
    const float scale = scaleFactor > 0 ? scaleFactor : 1.0f;
    const Vector2 screen = ScreenSize();
    const Vector2 size = screen / scale;
    const Vector2 centre = screen / 2;
    const Vector3 scale3(scale, scale, scale);
    const Vector3 lp = rt->localPosition();
    const bool same = rt->anchorMin_.x == 0 && rt->anchorMin_.y == 0 && rt->anchorMax_.x == 0 &&
                      rt->anchorMax_.y == 0 && rt->pivot_.x == 0.5f && rt->pivot_.y == 0.5f &&
                      rt->sizeDelta_.x == size.x && rt->sizeDelta_.y == size.y &&
                      lp.x == centre.x && lp.y == centre.y && lp.z == 0 &&
                      rt->localScale().x == scale && rt->localScale().y == scale &&
                      rt->localScale().z == scale;
    // Nothing to change, so the tree sync is spared.
    if (same) return;
    // Fields first, so the re-entrant size reads of the tree sync below find it done.
    rt->anchorMin_ = Vector2::zero;
    rt->anchorMax_ = Vector2::zero;
    rt->pivot_ = Vector2(0.5f, 0.5f);
    rt->sizeDelta_ = size;
    rt->anchoredPosition_ = centre;
    rt->placed_ = true;
    rt->lastParentId_ = 0;
    rt->lastRef_ = Vector2::zero;
    rt->lastLocal_ = centre;
    rt->SetLocalPosition({centre.x, centre.y, 0});
    rt->SetLocalScale(scale3);
    rt->SyncTree();
}

}  // namespace engine
