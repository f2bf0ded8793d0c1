#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

class Transform;

/// The transforms changed since their owner last took them, so a cache of world
/// poses (the physics world's colliders) refreshes only what moved instead of
/// comparing every entry after any move. A change is a move, turn or scale, a new
/// parent, a new sibling order, a replaced transform or a copied pose. Each changed
/// transform is listed once, in the order it first changed; a change to a parent is
/// listed on the parent only, so the owner walks the children it cares about.
/// Transforms destroyed before the owner takes them are left out.
///
/// At most kMaxLists lists exist at once; each one costs every change a few
/// instructions.
class TransformChangeList {
public:
    static constexpr int kMaxLists = 4;

    TransformChangeList();
    ~TransformChangeList();
    TransformChangeList(const TransformChangeList&) = delete;
    TransformChangeList& operator=(const TransformChangeList&) = delete;

    /// Moves the changed transforms into `out` (cleared first) and starts over.
    void Take(std::vector<Transform*>& out);
    bool empty() const;

private:
    friend class Transform;
    /// Called by every change of `t`.
    static void Record(Transform& t);
    /// Called as `t` is destroyed.
    static void Forget(Transform& t);

    int channel_ = -1;
    /// Null where a listed transform was destroyed.
    std::vector<Transform*> changed_;
    static inline std::array<TransformChangeList*, kMaxLists> lists_{};
    static inline int listCount_ = 0;
};

}  // namespace engine
