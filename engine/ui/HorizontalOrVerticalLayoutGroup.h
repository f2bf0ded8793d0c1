#pragma once

#include "engine/ui/LayoutGroup.h"

namespace engine {

/// Lines children up along one axis, `spacing` apart. With childControlWidth/Height
/// the group sets the children's sizes from what they ask for (LayoutUtility);
/// without, it keeps their sizes and only places them. childForceExpand makes every
/// child take a share of the space left over.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = false;
    bool childControlHeight = false;
    /// Children are placed last sibling first.
    bool reverseArrangement = false;

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void GetChildSizes(const RectTransform& child, int axis, bool controlSize, bool forceExpand,
                       float& min, float& preferred, float& flexible) const;
};

}  // namespace engine
