/*
 * Works out element sizes and drives layout over a tree of rect transforms. Each axis takes two
 * walks: CalculatePass lets groups total their children's needs from the leaves up, then
 * ControlPass sets sizes and positions from the root down. GetLayoutProperty links the levels,
 * since a group's stored totals become the size its own element offers to the group above.
 * Inactive objects end the walk, so nothing below them is visited.
 */
#include "engine/ui/LayoutRebuilder.h"

#include "engine/scene/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

enum class Property { Min, Preferred, Flexible };

float ElementValue(const LayoutElement& e, Property p, int axis) {
    switch (p) {
        case Property::Min:
            return axis == 0 ? e.minWidth : e.minHeight;
        case Property::Preferred:
            return axis == 0 ? e.preferredWidth : e.preferredHeight;
        case Property::Flexible:
            return axis == 0 ? e.flexibleWidth : e.flexibleHeight;
    }
    return -1;
}

// A LayoutElement's own values win where set (>= 0); otherwise the largest value
// that the content offers.
float GetLayoutProperty(const RectTransform& rect, Property p, int axis) {
    const GameObject* go = rect.gameObject();
    // Starts at the unset value, so several elements combine by maximum: -1 and 80 give 80, even
    // if the text would ask for 120. A set 0 also wins and hides the content's wish.
    float fromElement = -1;
    for (LayoutElement* e : go->GetComponents<LayoutElement>()) {
        if (!e->isActiveAndEnabled() || e->ignoreLayout) continue;
        fromElement = Math::Max(fromElement, ElementValue(*e, p, axis));
    }
    if (fromElement >= 0) return fromElement;

    float best = 0;
    for (LayoutGroup* g : go->GetComponents<LayoutGroup>()) {
        if (!g->isActiveAndEnabled()) continue;
        // These totals are stored by the group's last calculation, not worked out here, so they
        // are current only after CalculatePass has visited that group for this axis.
        const float v = p == Property::Min         ? g->minSize(axis)
                        : p == Property::Preferred ? g->preferredSize(axis)
                                                   : g->flexibleSize(axis);
        best = Math::Max(best, v);
    }
    // Text contributes a preferred size only; without an element or group, its minimum and
    // flexible sizes are 0.
    if (p == Property::Preferred) {
        for (Text* t : go->GetComponents<Text>()) {
            if (!t->isActiveAndEnabled()) continue;
            best = Math::Max(best, axis == 0 ? t->preferredWidth() : t->preferredHeight());
        }
    }
    return best;
}

// The passes visit every element of every canvas twice a frame; they look at the
// components in place rather than collecting them.
template <class T, class F>
void ForEachEnabled(const GameObject* go, F&& f) {
    for (const auto& c : go->components()) {
        if (auto t = dynamic_cast<T*>(c.get()); t && t->isActiveAndEnabled()) {
            Runtime::Guard([&] { f(*t); });
        }
    }
}

// Children go before their parent's groups, because a group that asks for a child's size may read
// totals the child's own groups have just stored.
template <class F>
void CalculatePass(RectTransform& rect, F&& step) {
    if (!rect.gameObject()->activeInHierarchy()) return;
    for (Transform* child : rect.children()) {
        if (auto rt = dynamic_cast<RectTransform*>(child)) CalculatePass(*rt, step);
    }
    ForEachEnabled<LayoutGroup>(rect.gameObject(), step);
}

// Parents go before children, because a nested group divides the room its own element has, and
// that size must be final by then.
template <class Fit, class Group>
void ControlPass(RectTransform& rect, Fit&& fit, Group&& group) {
    if (!rect.gameObject()->activeInHierarchy()) return;
    // An element sizes itself before it places its children.
    ForEachEnabled<ContentSizeFitter>(rect.gameObject(), fit);
    ForEachEnabled<LayoutGroup>(rect.gameObject(), group);
    for (Transform* child : rect.children()) {
        if (auto rt = dynamic_cast<RectTransform*>(child)) ControlPass(*rt, fit, group);
    }
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    return GetLayoutProperty(rect, Property::Min, axis);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    // A minimum of 120 with a preferred size of 80 gives 120.
    return Math::Max(GetLayoutProperty(rect, Property::Min, axis),
                     GetLayoutProperty(rect, Property::Preferred, axis));
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    return GetLayoutProperty(rect, Property::Flexible, axis);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
    CalculatePass(root, [](LayoutGroup& g) { g.CalculateLayoutInputHorizontal(); });
    ControlPass(
        root, [](ContentSizeFitter& f) { f.SetLayoutHorizontal(); },
        [](LayoutGroup& g) { g.SetLayoutHorizontal(); });
    // Heights are asked for only after the walk above has set the widths; asked earlier, wrapped
    // content would answer for its old width.
    CalculatePass(root, [](LayoutGroup& g) { g.CalculateLayoutInputVertical(); });
    ControlPass(
        root, [](ContentSizeFitter& f) { f.SetLayoutVertical(); },
        [](LayoutGroup& g) { g.SetLayoutVertical(); });
}

void LayoutRebuilder::RebuildAll() {
    for (Canvas* c : Canvas::AllCanvases()) {
        // Starts only from canvases without a parent. One nested in another through rect
        // transforms is reached by the outer canvas's walk, so starting there too would lay it out
        // twice.
        if (!c->isActiveAndEnabled() || c->transform()->parent()) continue;
        if (RectTransform* rt = c->rectTransform()) ForceRebuildLayoutImmediate(*rt);
    }
}

}  // namespace engine
