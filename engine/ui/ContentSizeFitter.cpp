/*
 * Resizes an element, one axis at a time, to the minimum or preferred size that LayoutUtility
 * reports for it; Awake sees to the RectTransform that this needs.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/scene/Reflect.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

static const bool fitterEnums = ReflectEnum<ContentSizeFitter::FitMode>(
    "FitMode", {{"Unconstrained", ContentSizeFitter::FitMode::Unconstrained},
                {"MinSize", ContentSizeFitter::FitMode::MinSize},
                {"PreferredSize", ContentSizeFitter::FitMode::PreferredSize}});
ROLVEX_REFLECT(ContentSizeFitter, Behaviour, horizontalFit, verticalFit);

void ContentSizeFitter::Awake() {
    UISystem::EnsureRectTransform(gameObject());
    UISystem::Install();
}

void ContentSizeFitter::Fit(int axis) {
    auto rt = dynamic_cast<RectTransform*>(transform());
    const FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    // An unconstrained axis keeps the size it has, so one axis can be fitted while the other is
    // set by hand.
    if (!rt || mode == FitMode::Unconstrained) return;
    // Axis 0 is horizontal; Fit treats every other value as vertical.
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rt, axis)
                                                : LayoutUtility::GetPreferredSize(*rt, axis);
    rt->SetSizeWithCurrentAnchors(
        axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

}  // namespace engine
