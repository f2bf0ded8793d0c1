/*
 * Measures children, then places them. CalcAlongAxis totals what the children ask for on one axis
 * and passes it to SetLayoutInputForAxis; SetChildrenAlongAxis reads minSize, preferredSize and
 * flexibleSize and turns the real size into positions, so an axis must be measured before it is
 * placed. Both take a child's numbers from GetChildSizes, which keeps measuring and placing in
 * agreement. Along the stack children share the room one after another; across it each is fitted
 * alone.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include "engine/scene/Reflect.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {

ROLVEX_REFLECT(HorizontalOrVerticalLayoutGroup, LayoutGroup, spacing, childForceExpandWidth,
               childForceExpandHeight, childControlWidth, childControlHeight, reverseArrangement);
ROLVEX_REFLECT(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup);
ROLVEX_REFLECT(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup);

// Without size control the child's sizeDelta serves as both min and preferred, so interpolating
// between the two later cannot change it. Force expand can still enlarge the cell around such a
// child.
void HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform& child, int axis,
                                                    bool controlSize, bool forceExpand, float& min,
                                                    float& preferred, float& flexible) const {
    if (!controlSize) {
        min = child.sizeDelta()[axis];
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    if (forceExpand) flexible = Math::Max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float combinedPadding = PaddingAlong(axis);
    const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;

    float totalMin = combinedPadding;
    float totalPreferred = combinedPadding;
    float totalFlexible = 0;
    // True on the axis across the stack: a vertical group gives true for axis 0 and false for axis
    // 1, a horizontal group the reverse.
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const auto& children = rectChildren();
    for (const RectTransform* child : children) {
        float min, preferred, flexible;
        GetChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        if (alongOtherAxis) {
            totalMin = Math::Max(min + combinedPadding, totalMin);
            totalPreferred = Math::Max(preferred + combinedPadding, totalPreferred);
            totalFlexible = Math::Max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    // The loop adds a gap after each child, one too many. Padding 20, three children of min 50 and
    // spacing 10 give 20 + 3 * 60 = 200, then 190. An empty group has no gap to take back.
    if (!alongOtherAxis && !children.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    totalPreferred = Math::Max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    const float size = rectTransform()->rect().size()[axis];
    const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float alignmentOnAxis = GetAlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const auto& children = rectChildren();
    const int count = static_cast<int>(children.size());
    auto childAt = [&](int i) -> RectTransform& {
        return *children[static_cast<size_t>(reverseArrangement ? count - 1 - i : i)];
    };

    if (alongOtherAxis) {
        const float innerSize = size - PaddingAlong(axis);
        for (int i = 0; i < count; ++i) {
            RectTransform& child = childAt(i);
            float min, preferred, flexible;
            GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
            // With size 200 and padding 20 the inner size is 180: a child of min 50 and preferred
            // 100 gets 100 if not flexible, 180 if flexible.
            const float required = Math::Clamp(innerSize, min, flexible > 0 ? size : preferred);
            const float start = GetStartOffset(axis, required);
            if (controlSize) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                const float offsetInCell = (required - child.sizeDelta()[axis]) * alignmentOnAxis;
                SetChildAlongAxis(child, axis, start + offsetInCell);
            }
        }
        return;
    }

    float pos = PaddingStart(axis);
    float itemFlexibleMultiplier = 0;
    const float surplus = size - preferredSize(axis);
    // Spare room goes to flexible children, or, when the total flexibility is 0, stays outside the
    // block, which is aligned as a whole. Size 400, preferred 300 and total flexible 2 add 50 per
    // unit of flexibility.
    if (surplus > 0) {
        if (flexibleSize(axis) == 0) {
            pos = GetStartOffset(axis, preferredSize(axis) - PaddingAlong(axis));
        } else if (flexibleSize(axis) > 0) {
            itemFlexibleMultiplier = surplus / flexibleSize(axis);
        }
    }
    float minMaxLerp = 0;
    // Short of the preferred size, children grow from min by one common fraction: size 150 between
    // min 100 and preferred 200 gives 0.5. Equal totals would divide by zero, so they keep 0.
    if (minSize(axis) != preferredSize(axis)) {
        minMaxLerp = Math::Clamp01((size - minSize(axis)) / (preferredSize(axis) - minSize(axis)));
    }
    for (int i = 0; i < count; ++i) {
        RectTransform& child = childAt(i);
        float min, preferred, flexible;
        GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
        float childSize = Math::Lerp(min, preferred, minMaxLerp);
        childSize += flexible * itemFlexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            const float offsetInCell = (childSize - child.sizeDelta()[axis]) * alignmentOnAxis;
            SetChildAlongAxis(child, axis, pos + offsetInCell);
        }
        pos += childSize + spacing;
    }
}

}  // namespace engine
