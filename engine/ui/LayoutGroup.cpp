/*
 * Holds what concrete layout groups share: the children to place, the size totals per axis and the
 * arithmetic of alignment. The horizontal calculation refills the child list, derived classes
 * store totals through SetLayoutInputForAxis, and offsets from GetStartOffset can go to
 * SetChildAlongAxis, which turns them into insets from the parent's left or top edge.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/scene/Reflect.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIReflection.h"
#include "engine/ui/UISystem.h"

namespace engine {

static const bool layoutShared = ui_reflection::RegisterSharedTypes();
ROLVEX_REFLECT(LayoutGroup, Behaviour, padding, childAlignment);

void LayoutGroup::Awake() {
    UISystem::EnsureRectTransform(gameObject());
    UISystem::Install();
}

RectTransform* LayoutGroup::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
    // The horizontal pass comes first in every rebuild, so the child list is
    // gathered here and reused by the other three steps.
    rectChildren_.clear();
    for (Transform* t : transform()->children()) {
        auto rt = dynamic_cast<RectTransform*>(t);
        if (!rt || !rt->gameObject()->activeInHierarchy()) continue;
        bool ignored = false;
        for (LayoutElement* e : rt->gameObject()->GetComponents<LayoutElement>()) {
            // One enabled element with the flag is enough; a disabled one has no say.
            if (e->enabled() && e->ignoreLayout) ignored = true;
        }
        if (!ignored) rectChildren_.push_back(rt);
    }
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
    totals_[axis] = {min, preferred, flexible};
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    // Relies on anchors numbered row by row, three to a row: value 5 gives 5 % 3 = 2, so 1 across,
    // and 5 / 3 = 1, so 0.5 down.
    const int a = static_cast<int>(childAlignment);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float required = requiredSpaceWithoutPadding + PaddingAlong(axis);
    const float available = rectTransform()->rect().size()[axis];
    // With 200 available, paddings 10 and 20 and a block of 100, the surplus is 70; centred, the
    // block starts at 10 + 35 = 45. A negative surplus makes a centred block spill over both ends.
    const float surplus = available - required;
    return PaddingStart(axis) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) {
    SetChildAlongAxis(child, axis, pos, child.sizeDelta()[axis]);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    child.SetInsetAndSizeFromParentEdge(
        axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

}  // namespace engine
