#pragma once

namespace engine {

class RectTransform;

/// The sizes an element offers to the layout group it sits in, per axis (0 width,
/// 1 height): a LayoutElement's values where it sets them, else the largest that the
/// element's content asks for (a layout group's totals, a text's extent).
struct LayoutUtility {
    static float GetMinSize(const RectTransform& rect, int axis);
    /// Never below the minimum size.
    static float GetPreferredSize(const RectTransform& rect, int axis);
    static float GetFlexibleSize(const RectTransform& rect, int axis);
    static float GetPreferredWidth(const RectTransform& rect) { return GetPreferredSize(rect, 0); }
    static float GetPreferredHeight(const RectTransform& rect) { return GetPreferredSize(rect, 1); }
};

/// Runs layout groups and size fitters: all widths first (sizes asked bottom-up,
/// then set top-down), then all heights the same way, so a child's height may depend
/// on the width its group gave it.
struct LayoutRebuilder {
    /// The layout of this element's subtree, now.
    static void ForceRebuildLayoutImmediate(RectTransform& root);
    /// Every screen-space canvas's layout; the UI pass runs it every frame.
    static void RebuildAll();
};

}  // namespace engine
