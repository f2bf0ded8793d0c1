/*
 * Keeps a binary tree of float boxes: a leaf carries a collider entry, and an inner node's box
 * holds those of its two children. Nodes are numbers into nodes_, and freed ones form a list
 * through their parent field. Insert, Remove and Move relink leaves, then Refit climbs to the root
 * mending boxes and heights and rotating. Allocate may move the array, so a Node reference must
 * not be used across it.
 */
#include "engine/physics/QueryTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Debug.h"

namespace engine::physics_detail {
namespace {

// Half the surface of the box, which is enough because areas are only compared or added to one
// another: 1 x 2 x 3 gives 2 + 6 + 3 = 11, where the full surface is 22.
float Area(const glm::vec3& lo, const glm::vec3& hi) {
    const glm::vec3 d = hi - lo;
    return d.x * d.y + d.y * d.z + d.z * d.x;
}

}  // namespace

void Widen(const glm::dvec3& lo, const glm::dvec3& hi, glm::vec3& flo, glm::vec3& fhi) {
    for (int i = 0; i < 3; ++i) {
        flo[i] = static_cast<float>(lo[i]);
        // The cast rounds to the nearest float, which can land inside the double box; such a bound
        // moves one float outward. A lower bound of 0.1 casts to about 0.1000000015 and steps down
        // to about 0.099999994.
        if (static_cast<double>(flo[i]) > lo[i]) flo[i] = std::nextafter(flo[i], -INFINITY);
        fhi[i] = static_cast<float>(hi[i]);
        if (static_cast<double>(fhi[i]) < hi[i]) fhi[i] = std::nextafter(fhi[i], INFINITY);
    }
}

int QueryTree::Allocate() {
    if (free_ == kNone) {
        nodes_.emplace_back();
        return static_cast<int>(nodes_.size()) - 1;
    }
    const int n = free_;
    // The next free node is read before the reset wipes it. Node{} clears the children and height
    // too, so a reused node starts as a leaf like a new one.
    free_ = nodes_[n].parent;
    nodes_[n] = Node{};
    return n;
}

void QueryTree::Free(int n) {
    nodes_[n].height = -1;
    nodes_[n].entry = nullptr;
    nodes_[n].parent = free_;
    free_ = n;
}

int QueryTree::Insert(const glm::dvec3& lo, const glm::dvec3& hi, ColliderEntry* entry) {
    const int leaf = Allocate();
    Node& node = nodes_[leaf];
    Widen(lo, hi, node.lo, node.hi);
    node.entry = entry;
    InsertLeaf(leaf);
    ++leaves_;
    return leaf;
}

bool QueryTree::HasLeaf(int leaf) const {
    return leaf >= 0 && leaf < static_cast<int>(nodes_.size()) && nodes_[leaf].height == 0;
}

void QueryTree::Remove(int leaf) {
    if (!HasLeaf(leaf)) {
        Debug::LogError("The physics query tree was asked to remove a leaf it doesn't have");
        return;
    }
    // Unlinking comes first because it reads the leaf's parent, the field Free turns into the
    // free-list link.
    RemoveLeaf(leaf);
    Free(leaf);
    --leaves_;
}

void QueryTree::Move(int leaf, const glm::dvec3& lo, const glm::dvec3& hi) {
    if (!HasLeaf(leaf)) {
        Debug::LogError("The physics query tree was asked to move a leaf it doesn't have");
        return;
    }
    // Unless the leaf is the root, this frees its parent, which InsertLeaf then takes straight
    // back from the free list, so a move never grows the array.
    RemoveLeaf(leaf);
    Widen(lo, hi, nodes_[leaf].lo, nodes_[leaf].hi);
    InsertLeaf(leaf);
}

bool QueryTree::Bounds(glm::dvec3& lo, glm::dvec3& hi) const {
    if (root_ == kNone) return false;
    lo = glm::dvec3(nodes_[root_].lo);
    hi = glm::dvec3(nodes_[root_].hi);
    return true;
}

void QueryTree::Fit(Node& n) const {
    const Node& a = nodes_[n.child[0]];
    const Node& b = nodes_[n.child[1]];
    n.lo = glm::min(a.lo, b.lo);
    n.hi = glm::max(a.hi, b.hi);
    n.height = 1 + std::max(a.height, b.height);
}

int QueryTree::FindSibling(const glm::vec3& lo, const glm::vec3& hi) const {
    // Pairing the new leaf with node n costs the surface of their joint box, plus what
    // that growth adds to every ancestor of n. One path down the tree is followed,
    // into the child whose cost can go lowest, for as long as going lower can still
    // beat the best node seen.
    const float area = Area(lo, hi);
    const glm::vec3 centre = (lo + hi) * 0.5f;
    auto joined = [&](const Node& n) { return Area(glm::min(n.lo, lo), glm::max(n.hi, hi)); };
    int at = root_;
    float base = Area(nodes_[at].lo, nodes_[at].hi);
    float direct = joined(nodes_[at]);
    float inherited = 0.0f;
    int best = at;
    float bestCost = direct;
    while (!nodes_[at].leaf()) {
        const float cost = direct + inherited;
        if (cost < bestCost) {
            best = at;
            bestCost = cost;
        }
        // From here on this node counts as an ancestor, so its own growth is added for its
        // children.
        inherited += direct - base;
        float lower[2], directs[2], areas[2] = {0.0f, 0.0f};
        bool leaves[2];
        for (int i = 0; i < 2; ++i) {
            const int c = nodes_[at].child[i];
            const Node& child = nodes_[c];
            directs[i] = joined(child);
            leaves[i] = child.leaf();
            lower[i] = std::numeric_limits<float>::max();
            if (leaves[i]) {
                if (directs[i] + inherited < bestCost) {
                    best = c;
                    bestCost = directs[i] + inherited;
                }
            } else {
                areas[i] = Area(child.lo, child.hi);
                // The least cost of ending at the child or below it: pairing lower makes the child
                // grow and costs at least the new box's own area. With inherited 1, joint area 11,
                // child area 10 and new area 2 this is 1 + 11 - 8 = 4. The min keeps the child's
                // own pairing cost when the new box is the larger.
                lower[i] = inherited + directs[i] + std::min(area - areas[i], 0.0f);
            }
        }
        if (leaves[0] && leaves[1]) break;
        if (bestCost <= lower[0] && bestCost <= lower[1]) break;
        if (lower[0] == lower[1] && !leaves[0]) {
            // Both children hold the new box: the nearer one, then.
            for (int i = 0; i < 2; ++i) {
                const Node& child = nodes_[nodes_[at].child[i]];
                const glm::vec3 d = (child.lo + child.hi) * 0.5f - centre;
                lower[i] = glm::dot(d, d);
            }
        }
        const int side = lower[0] < lower[1] && !leaves[0] ? 0 : 1;
        at = nodes_[at].child[side];
        base = areas[side];
        direct = directs[side];
    }
    return best;
}

void QueryTree::InsertLeaf(int leaf) {
    if (root_ == kNone) {
        root_ = leaf;
        nodes_[leaf].parent = kNone;
        return;
    }
    const int sibling = FindSibling(nodes_[leaf].lo, nodes_[leaf].hi);
    // Read now, since Join below overwrites the sibling's parent. It is kNone when the sibling is
    // the root, and Replace then makes the new parent the root.
    const int oldParent = nodes_[sibling].parent;
    const int parent = Allocate();  // may move nodes_
    Join(parent, 0, sibling);
    Join(parent, 1, leaf);
    Replace(oldParent, sibling, parent);
    Refit(parent);
}

void QueryTree::RemoveLeaf(int leaf) {
    if (leaf == root_) {
        root_ = kNone;
        return;
    }
    // These numbers are taken before Free overwrites the parent node's own link. If the parent was
    // the root, grand is kNone: the sibling becomes the root and Refit has nothing to do.
    const int parent = nodes_[leaf].parent;
    const int grand = nodes_[parent].parent;
    const int sibling = nodes_[parent].child[nodes_[parent].child[0] == leaf ? 1 : 0];
    Free(parent);
    Replace(grand, parent, sibling);
    Refit(grand);
}

void QueryTree::Refit(int n) {
    while (n != kNone) {
        Fit(nodes_[n]);
        // Needs the boxes and heights Fit has just set. It leaves n in its place with the same
        // box, so the climb goes on from the right parent.
        Rotate(n);
        n = nodes_[n].parent;
    }
}

void QueryTree::Replace(int parent, int old, int replacement) {
    nodes_[replacement].parent = parent;
    if (parent == kNone) {
        root_ = replacement;
        return;
    }
    Node& p = nodes_[parent];
    // old must be one of the two children, since anything but child 0 is taken to be child 1.
    p.child[p.child[0] == old ? 0 : 1] = replacement;
}

void QueryTree::Join(int parent, int side, int child) {
    nodes_[parent].child[side] = child;
    nodes_[child].parent = parent;
}

void QueryTree::Rotate(int ia) {
    const Node& a = nodes_[ia];
    // Height 1 means two leaves and so no grandchildren to trade.
    if (a.height < 2) return;
    const int ib = a.child[0], ic = a.child[1];
    const Node& b = nodes_[ib];
    const Node& c = nodes_[ic];
    auto joined = [&](int x, int y) {
        return Area(glm::min(nodes_[x].lo, nodes_[y].lo), glm::max(nodes_[x].hi, nodes_[y].hi));
    };
    // Swapping a child of a with a grandchild on the other side, or two grandchildren
    // across, keeps a's box; the swap that leaves the least surface below a wins.
    // A leaf's surface is the same wherever it hangs, so it doesn't count.
    const float areaB = b.leaf() ? 0.0f : Area(b.lo, b.hi);
    const float areaC = c.leaf() ? 0.0f : Area(c.lo, c.hi);
    float best = areaB + areaC;
    int choice = -1;
    auto consider = [&](int option, float cost) {
        if (cost < best) {
            best = cost;
            choice = option;
        }
    };
    if (!c.leaf()) {
        consider(0, areaB + joined(ib, c.child[1]));  // b with c's first
        consider(1, areaB + joined(ib, c.child[0]));  // b with c's second
    }
    if (!b.leaf()) {
        consider(2, areaC + joined(ic, b.child[1]));  // c with b's first
        consider(3, areaC + joined(ic, b.child[0]));  // c with b's second
        if (!c.leaf()) {
            consider(4, joined(c.child[0], b.child[1]) +
                            joined(b.child[0], c.child[1]));  // b's first with c's first
            consider(5, joined(b.child[0], c.child[0]) +
                            joined(b.child[1], c.child[1]));  // b's second with c's first
        }
    }
    if (choice < 0) return;
    // x, the child of xParent on xSide, and y trade places.
    struct Place {
        int node, parent, side;
    };
    static constexpr int kSides[6][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 0}, {0, 1}};
    Place x{}, y{};
    if (choice < 2) {
        x = {ib, ia, 0};
        y = {c.child[kSides[choice][1]], ic, kSides[choice][1]};
    } else if (choice < 4) {
        x = {ic, ia, 1};
        y = {b.child[kSides[choice][1]], ib, kSides[choice][1]};
    } else {
        x = {c.child[0], ic, 0};
        y = {b.child[kSides[choice][1]], ib, kSides[choice][1]};
    }
    Join(x.parent, x.side, y.node);
    Join(y.parent, y.side, x.node);
    // The nodes that got a new child are refitted before a, which reads them. a's height can drop:
    // with b a leaf and c's children of heights 1 and 0, trading b for the taller takes a from 3
    // to 2.
    if (choice >= 2) Fit(nodes_[ib]);
    if (choice < 2 || choice >= 4) Fit(nodes_[ic]);
    Fit(nodes_[ia]);
}

}  // namespace engine::physics_detail
