#pragma once

#include <array>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace engine {

class Canvas;

/// The transform of a user-interface element: a rectangle placed relative to its
/// parent's rectangle by anchors (fractions of the parent's size), a pivot (fraction
/// of its own size) and offsets in canvas units.
///
/// The rectangle's corners sit at anchorMin/anchorMax of the parent's rectangle plus
/// the offsets; with equal anchors sizeDelta is the size, with spread anchors it is
/// what the size adds to the anchors' span. anchoredPosition is the pivot's offset
/// from the anchors' reference point. The local position of the underlying transform
/// always follows these values; a move made through the plain transform calls
/// (SetPosition, Translate, SetParent) is taken over into anchoredPosition on the
/// next read, so both kinds of call can be mixed.
class RectTransform : public Transform {
public:
    enum class Edge { Left, Right, Top, Bottom };
    enum class Axis { Horizontal, Vertical };

    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(const Vector2& v);
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(const Vector2& v);
    /// Fraction of the element's own size; (0.5, 0.5) is the centre.
    Vector2 pivot() const { return pivot_; }
    /// Keeps anchoredPosition, so the rectangle moves around the fixed pivot point.
    void SetPivot(const Vector2& v);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(const Vector2& v);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(const Vector2& v);
    Vector3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(const Vector3& v);
    /// Bottom-left corner relative to the lower-left anchor.
    Vector2 offsetMin() const;
    void SetOffsetMin(const Vector2& v);
    /// Top-right corner relative to the upper-right anchor.
    Vector2 offsetMax() const;
    void SetOffsetMax(const Vector2& v);

    /// The rectangle in this element's local space, relative to its pivot.
    Rect rect() const;
    /// Bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    /// Bottom-left, top-left, top-right, bottom-right, in world space (screen pixels
    /// for an element of a screen-space canvas).
    /// Places the element first, so the corners are where the layout puts them.
    std::array<Vector3, 4> GetWorldCorners();
    void GetWorldCorners(Vector3 corners[4]);

    /// Sets the size along one axis, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    /// Anchors this element to one edge of its parent, `inset` units in, `size` wide.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    /// Brings the local position in line with the parent's rectangle now, for this
    /// element and everything below it. Reads do this for themselves; the UI pass
    /// runs it every frame so plain transform reads are current as well.
    void ForceUpdateRectTransforms();

protected:
    void OnCopied(const Component& source) override;

private:
    friend class Canvas;

    /// Size from sizeDelta, anchors and the parent's size; never touches positions.
    Vector2 ComputeSize() const;
    /// The anchors' reference point in the parent's local space.
    Vector2 AnchorReference() const;
    Vector2 ReferenceIn(const Vector2& parentSize, const Vector2& parentPivot) const;
    /// Takes over moves made through the transform into the anchored position and
    /// answers where the element belongs; moves nothing, so reads can use it.
    Vector2 Reconcile(const Vector2& reference) const;
    /// Reconciles, then places the element.
    void Sync();
    void SyncWith(const Vector2& reference);
    void SyncTree();
    void SyncSubtree(const Vector2& parentSize, const Vector2& parentPivot, bool rectParent);
    void Place();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    // Caches that reads bring up to date: the anchored position, and the local
    // position last seen or written against which parent and reference point, to
    // tell this class's own writes from outside ones.
    mutable Vector2 anchoredPosition_;
    mutable Vector2 lastLocal_;
    mutable Vector2 lastRef_;
    mutable int lastParentId_ = 0;
    mutable bool placed_ = false;
    Ref<Canvas> drivingCanvas_;
};

}  // namespace engine
