#pragma once

// The boxes the physics queries search: a bounding-volume tree of the colliders'
// broadphase boxes, kept apart from the simulation's own broadphase so that the
// queries walk only colliders (no rigid bodies' proxies). Its nodes lie side by
// side in one array and a walk keeps its stack on the C stack, so a query touches
// little memory and allocates nothing. Leaves join where adding them grows the
// tree's surface least, and rotations on the way up shrink it further.

#include <algorithm>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine::physics_detail {

struct ColliderEntry;

/// The float box that holds the double box lo..hi.
void Widen(const glm::dvec3& lo, const glm::dvec3& hi, glm::vec3& flo, glm::vec3& fhi);

class QueryTree {
public:
    static constexpr int kNone = -1;

    /// A new leaf for `entry` with the box lo..hi; returns its number.
    int Insert(const glm::dvec3& lo, const glm::dvec3& hi, ColliderEntry* entry);
    void Remove(int leaf);
    /// The leaf's box becomes lo..hi; the leaf keeps its number.
    void Move(int leaf, const glm::dvec3& lo, const glm::dvec3& hi);
    /// The box around every leaf; false when there are none.
    bool Bounds(glm::dvec3& lo, glm::dvec3& hi) const;
    int leafCount() const { return leaves_; }
    /// Nodes on the longest path from the root to a leaf; 0 when empty.
    int height() const { return root_ == kNone ? 0 : nodes_[root_].height + 1; }

    /// Calls f(entry) for the leaves whose boxes meet lo..hi.
    template <class F>
    void VisitBox(const glm::dvec3& lo, const glm::dvec3& hi, F&& f) const;
    /// Calls f(entry) for the leaves whose boxes meet a box of half size `half`
    /// swept from `from` along `path`.
    template <class F>
    void VisitSwept(const glm::dvec3& from, const glm::dvec3& path, const glm::dvec3& half,
                    F&& f) const;

private:
    struct Node {
        glm::vec3 lo{0.0f};
        glm::vec3 hi{0.0f};
        /// The parent; for a free node the next free one.
        int parent = kNone;
        int child[2] = {kNone, kNone};
        /// 0 for a leaf, -1 for a free node.
        int height = 0;
        ColliderEntry* entry = nullptr;
        bool leaf() const { return child[0] == kNone; }
    };

    /// A walk's pending nodes: on the C stack unless the tree is unusually deep.
    class Stack {
    public:
        void Push(int n) {
            if (size_ < kLocal) {
                local_[size_] = n;
            } else {
                spill_.push_back(n);
            }
            ++size_;
        }
        bool Pop(int& n) {
            if (size_ == 0) return false;
            --size_;
            if (size_ < kLocal) {
                n = local_[size_];
            } else {
                n = spill_.back();
                spill_.pop_back();
            }
            return true;
        }

    private:
        static constexpr int kLocal = 64;
        int local_[kLocal];
        int size_ = 0;
        std::vector<int> spill_;
    };

    bool HasLeaf(int leaf) const;
    int Allocate();
    void Free(int n);
    /// The node a new leaf with box lo..hi is best paired with.
    int FindSibling(const glm::vec3& lo, const glm::vec3& hi) const;
    void InsertLeaf(int leaf);
    void RemoveLeaf(int leaf);
    /// Trades a child of n for a grandchild on its other side, or two grandchildren
    /// across, where that leaves less surface below n.
    void Rotate(int n);
    /// Boxes and heights from n up to the root, rotating on the way.
    void Refit(int n);
    void Fit(Node& n) const;
    /// `child` becomes `parent`'s child on `side`.
    void Join(int parent, int side, int child);
    /// `replacement` takes `old`'s place under `parent` (the root's, for kNone).
    void Replace(int parent, int old, int replacement);

    std::vector<Node> nodes_;
    int root_ = kNone;
    int free_ = kNone;
    int leaves_ = 0;
};

template <class F>
void QueryTree::VisitBox(const glm::dvec3& lo, const glm::dvec3& hi, F&& f) const {
    if (root_ == kNone) return;
    glm::vec3 qlo, qhi;
    Widen(lo, hi, qlo, qhi);
    Stack stack;
    stack.Push(root_);
    int n;
    while (stack.Pop(n)) {
        const Node& node = nodes_[n];
        if (node.lo.x > qhi.x || node.lo.y > qhi.y || node.lo.z > qhi.z || qlo.x > node.hi.x ||
            qlo.y > node.hi.y || qlo.z > node.hi.z)
            continue;
        if (node.leaf()) {
            f(node.entry);
        } else {
            stack.Push(node.child[1]);
            stack.Push(node.child[0]);
        }
    }
}

template <class F>
void QueryTree::VisitSwept(const glm::dvec3& from, const glm::dvec3& path, const glm::dvec3& half,
                           F&& f) const {
    if (root_ == kNone) return;
    const glm::vec3 o(from), h(half);
    // Slabs met from the side the path comes from. Along an axis the path doesn't
    // move on, a huge factor stands in for the infinite one: a slab then spans the
    // whole path when it holds the start and lies wholly beyond it otherwise.
    glm::vec3 inverse;
    bool back[3];
    for (int i = 0; i < 3; ++i) {
        inverse[i] = path[i] == 0.0 ? 1e30f : static_cast<float>(1.0 / path[i]);
        back[i] = inverse[i] < 0.0f;
    }
    Stack stack;
    stack.Push(root_);
    int n;
    while (stack.Pop(n)) {
        const Node& node = nodes_[n];
        float t0 = 0.0f, t1 = 1.0f;
        for (int i = 0; i < 3; ++i) {
            const float lo = node.lo[i] - h[i], hi = node.hi[i] + h[i];
            t0 = std::max(t0, ((back[i] ? hi : lo) - o[i]) * inverse[i]);
            t1 = std::min(t1, ((back[i] ? lo : hi) - o[i]) * inverse[i]);
        }
        if (!(t0 <= t1)) continue;
        if (node.leaf()) {
            f(node.entry);
        } else {
            stack.Push(node.child[1]);
            stack.Push(node.child[0]);
        }
    }
}

}  // namespace engine::physics_detail
