#pragma once

#include <vector>

#include "engine/math/Rect.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class RectTransform;

/// Places the active children of its element (in sibling order) and reports the
/// size they need. Children that have no RectTransform, are inactive, or carry a
/// LayoutElement with ignoreLayout are left alone. The layout pass calls the four
/// steps; game code changes fields and the next frame shows the result (or calls
/// LayoutRebuilder::ForceRebuildLayoutImmediate).
class LayoutGroup : public Behaviour {
public:
    RectOffset padding;
    /// Where children sit when they take less room than there is.
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    RectTransform* rectTransform() const;

    /// Sizes the children need along an axis (0 width, 1 height), padding included;
    /// valid after the layout pass has asked for them.
    float minSize(int axis) const { return totals_[axis].min; }
    float preferredSize(int axis) const { return totals_[axis].preferred; }
    float flexibleSize(int axis) const { return totals_[axis].flexible; }

    virtual void CalculateLayoutInputHorizontal();
    virtual void CalculateLayoutInputVertical() = 0;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;

protected:
    void Awake() override;

    const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }
    void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
    /// Both paddings across the axis (left + right for 0, top + bottom for 1).
    float PaddingAlong(int axis) const {
        return static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    }
    /// The padding at the axis's start edge (left for 0, top for 1).
    float PaddingStart(int axis) const {
        return static_cast<float>(axis == 0 ? padding.left : padding.top);
    }
    /// Offset from the start edge (left or top) of a block `requiredSpaceWithoutPadding`
    /// long, aligned by childAlignment inside the padded rectangle.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    /// 0, 0.5 or 1 along the axis (1 = right or bottom).
    float GetAlignmentOnAxis(int axis) const;
    /// Puts the child `pos` units from the left (axis 0) or top (axis 1) edge; with a
    /// size also sets its size along that axis.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos);
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);

private:
    struct Totals {
        float min = 0;
        float preferred = 0;
        float flexible = 0;
    };
    Totals totals_[2];
    std::vector<RectTransform*> rectChildren_;  // valid during one layout pass
};

}  // namespace engine
