/*
 * Flattens the active screen-space canvases into one list of drawn graphics, sorted bottom to top,
 * and tests a screen point against it from the top down. Collect starts a walk at each sorting
 * root; Walk then descends the hierarchy, carrying placement, enclosing mask and ray blocking
 * along. The list is collected afresh for each query, so results follow the hierarchy and
 * rectangles as they stand at the call.
 */
#include "engine/ui/UIRaycast.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

namespace {

// One walk of the canvases gives each drawn graphic its placement, so a ray tests
// every graphic without climbing its parents again.
struct Clip {
    Matrix4x4 world;
    Rect rect;
    int parent;  // enclosing clip, -1 for none
};

struct Drawn {
    Graphic* graphic;
    int order;  // canvas render order
    int group;  // tie-break between canvases of the same order
    // Position within one canvas's walk, counted from 0; higher is drawn later.
    int depth;
    Matrix4x4 world;
    Rect rect;
    int clip;
    bool blocks;  // the canvas groups above let it take rays
};

// Shared by the walks of all canvases: Collect sets order, group and depth for each walk, while
// drawn and clips keep growing, so clip indices from earlier walks stay valid.
struct Walker {
    std::vector<Drawn> drawn;
    std::vector<Clip> clips;
    const Canvas* groupCanvas = nullptr;
    int order = 0;
    int group = 0;
    int depth = 0;

    void Walk(Transform* t, const Matrix4x4& parentWorld, const Vector2& parentSize, bool first,
              int clip, bool blocks) {
        GameObject* go = t->gameObject();
        if (!go->activeInHierarchy()) return;
        Canvas* ownCanvas = nullptr;
        for (const auto& c : go->components()) {
            if (auto canvas = dynamic_cast<Canvas*>(c.get())) ownCanvas = canvas;
            if (auto g = dynamic_cast<CanvasGroup*>(c.get()); g && g->isActiveAndEnabled()) {
                // A group can only narrow what its parents allow, unless it ignores them and
                // starts over with its own setting. blocks is passed by value, so siblings are not
                // affected.
                blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
            }
        }
        // A nested canvas that sorts by itself is drawn in a walk of its own.
        if (!first && ownCanvas && ownCanvas->enabled() && ownCanvas->overrideSorting) return;

        // Only the walk's first object asks for its full world matrix; below it each matrix is the
        // parent's times the local one.
        const Matrix4x4 world =
            first ? t->localToWorldMatrix()
                  : parentWorld *
                        Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
        auto rt = dynamic_cast<RectTransform*>(t);
        Vector2 size;
        Vector2 pivot;
        if (rt) {
            // The anchors span a share of the parent and sizeDelta adds to it: parent width 200,
            // anchors 0.25 to 0.75 and sizeDelta 10 give 0.5 * 200 + 10 = 110.
            size = first ? rt->rect().size()
                         : rt->sizeDelta() +
                               Vector2::Scale(rt->anchorMax() - rt->anchorMin(), parentSize);
            pivot = rt->pivot();
        }
        // Local space has its origin at the pivot, so width 110 with pivot 0.5 runs from -55 to
        // 55.
        const Rect rect(-Vector2::Scale(pivot, size), size);
        for (const auto& c : go->components()) {
            if (auto m = dynamic_cast<Mask*>(c.get()); m && m->isActiveAndEnabled() && rt) {
                // Clips link to their parent by index, since the vector may reallocate as it
                // grows. The new clip applies to this object's graphics and its descendants, not
                // to its siblings.
                clips.push_back({world, rect, clip});
                clip = static_cast<int>(clips.size()) - 1;
            }
        }
        for (const auto& c : go->components()) {
            auto g = dynamic_cast<Graphic*>(c.get());
            // enabled() is enough here, as activeInHierarchy was tested on entry. Taking depth
            // before the children are walked puts a parent beneath them.
            if (g && g->enabled() && rt) {
                drawn.push_back({g, order, group, depth++, world, rect, clip, blocks});
            }
        }
        for (Transform* child : t->children())
            Walk(child, world, size, false, clip, blocks);
    }
};

bool IsSortingRoot(const Canvas* c) {
    return c->isRootCanvas() || c->overrideSorting;
}

Walker Collect() {
    Walker w;
    for (Canvas* c : Canvas::AllCanvases()) {
        // A nested canvas without its own sorting is covered by the walk of the canvas around it.
        if (!c->isActiveAndEnabled() || !IsSortingRoot(c)) continue;
        if (c->rootCanvas()->renderMode == RenderMode::WorldSpace) continue;
        w.groupCanvas = c;
        w.order = c->renderOrder();
        w.depth = 0;
        // The group root's enclosing masks still clip it.
        int clip = -1;
        // Gathered from the parent upwards and read backwards, so each clip can link to the one
        // enclosing it.
        std::vector<Transform*> above;
        for (Transform* t = c->transform()->parent(); t; t = t->parent())
            above.push_back(t);
        for (auto it = above.rbegin(); it != above.rend(); ++it) {
            auto rt = dynamic_cast<RectTransform*>(*it);
            if (!rt) continue;
            for (Mask* m : (*it)->gameObject()->GetComponents<Mask>()) {
                if (m->isActiveAndEnabled()) {
                    w.clips.push_back({rt->localToWorldMatrix(), rt->rect(), clip});
                    clip = static_cast<int>(w.clips.size()) - 1;
                }
            }
        }
        // Canvas groups above the canvas lie outside its walk, so their effect is worked out
        // beforehand.
        const bool blocks = !c->transform()->parent() ||
                            CanvasGroup::AllowsRaycasts(c->transform()->parent()->gameObject());
        w.Walk(c->transform(), Matrix4x4::identity, {}, true, clip, blocks);
        ++w.group;
    }
    // Order decides first, then group, then depth: order 0 in group 3 lies below order 1 in group
    // 0.
    std::stable_sort(w.drawn.begin(), w.drawn.end(), [](const Drawn& a, const Drawn& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.group != b.group) return a.group < b.group;
        return a.depth < b.depth;
    });
    return w;
}

// Also false when the point cannot be mapped into local space; *local is then left untouched.
bool Inside(const Matrix4x4& world, const Rect& rect, const Vector2& p, Vector2* local = nullptr) {
    Vector2 l;
    if (!RectTransformUtility::ScreenPointToLocalPoint(world, p, l)) return false;
    if (local) *local = l;
    return RectTransformUtility::ContainsInclusive(rect, l);
}

}  // namespace

std::vector<Graphic*> UIRaycast::DrawnGraphics() {
    std::vector<Graphic*> out;
    for (const Drawn& d : Collect().drawn)
        out.push_back(d.graphic);
    return out;
}

std::vector<RaycastResult> UIRaycast::RaycastAll(const Vector2& screenPoint) {
    std::vector<RaycastResult> hits;
    const Walker w = Collect();
    // Going backwards through the bottom-first list makes the first hit, index 0, the topmost.
    for (auto it = w.drawn.rbegin(); it != w.drawn.rend(); ++it) {
        Graphic* g = it->graphic;
        Vector2 local;
        // A graphic that takes no rays is passed over, so one beneath it can still be hit.
        if (!g->raycastTarget || !it->blocks) continue;
        if (!Inside(it->world, it->rect, screenPoint, &local)) continue;
        bool clipped = false;
        // The point must lie inside each mask up the chain; the first miss or a parent of -1 ends
        // the loop.
        for (int c = it->clip; c >= 0 && !clipped; c = w.clips[static_cast<size_t>(c)].parent) {
            const Clip& clip = w.clips[static_cast<size_t>(c)];
            clipped = !Inside(clip.world, clip.rect, screenPoint);
        }
        if (clipped) continue;
        RaycastResult r;
        r.gameObject = g->gameObject();
        r.graphic = g;
        r.depth = it->depth;
        r.sortingOrder = it->order;
        r.index = static_cast<int>(hits.size());
        r.screenPosition = screenPoint;
        r.worldPosition = it->world.MultiplyPoint3x4(Vector3(local.x, local.y, 0));
        hits.push_back(r);
    }
    return hits;
}

RaycastResult UIRaycast::RaycastTop(const Vector2& screenPoint) {
    auto hits = RaycastAll(screenPoint);
    return hits.empty() ? RaycastResult{} : hits.front();
}

}  // namespace engine
