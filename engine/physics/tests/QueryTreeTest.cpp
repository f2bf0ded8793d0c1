#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/ColliderGeometry.h"
#include "engine/physics/QueryTree.h"

namespace engine::physics_detail {
namespace {

using glm::dvec3;

struct Box {
    dvec3 lo, hi;
    int leaf = QueryTree::kNone;
};

bool Meets(const Box& b, const dvec3& lo, const dvec3& hi) {
    return glm::all(glm::lessThanEqual(b.lo, hi)) && glm::all(glm::lessThanEqual(lo, b.hi));
}

// The tree stands in for ColliderEntry pointers with the boxes' own addresses.
ColliderEntry* Tag(Box& b) {
    return reinterpret_cast<ColliderEntry*>(&b);
}

std::vector<const Box*> Sorted(std::vector<const Box*> v) {
    std::sort(v.begin(), v.end());
    return v;
}

class QueryTreeAgainstEveryBox : public ::testing::Test {
protected:
    std::mt19937 random{7};
    std::vector<Box> boxes = std::vector<Box>(300);  // never reallocated: tags are addresses
    QueryTree tree;

    Box RandomBox(double world, double most) {
        std::uniform_real_distribution<double> at(-world, world), size(0.0, most);
        const dvec3 lo(at(random), at(random) * 0.1, at(random));
        return {lo, lo + dvec3(size(random), size(random), size(random))};
    }

    // Leaves hold float boxes rounded outwards: the tree finds every box a search
    // of the double boxes finds, and besides them only boxes within a float's
    // rounding of the query.
    template <class Meets>
    void ExpectFound(const std::vector<const Box*>& found, Meets&& meets) {
        std::vector<const Box*> expected, nearly;
        for (const Box& b : boxes) {
            if (b.leaf == QueryTree::kNone) continue;
            if (meets(b, 0.0)) expected.push_back(&b);
            if (meets(b, 1e-4)) nearly.push_back(&b);
        }
        const std::vector<const Box*> got = Sorted(found);
        EXPECT_TRUE(std::includes(got.begin(), got.end(), expected.begin(), expected.end()));
        EXPECT_TRUE(std::includes(nearly.begin(), nearly.end(), got.begin(), got.end()));
        EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << "found twice";
    }

    void ExpectBoxQuery(const dvec3& lo, const dvec3& hi) {
        std::vector<const Box*> found;
        tree.VisitBox(lo, hi,
                      [&](ColliderEntry* e) { found.push_back(reinterpret_cast<const Box*>(e)); });
        ExpectFound(found, [&](const Box& b, double grow) {
            return Meets(b, lo - dvec3(grow), hi + dvec3(grow));
        });
    }

    void ExpectSweptQuery(const dvec3& from, const dvec3& to, const dvec3& half) {
        std::vector<const Box*> found;
        tree.VisitSwept(from, to - from, half, [&](ColliderEntry* e) {
            found.push_back(reinterpret_cast<const Box*>(e));
        });
        ExpectFound(found, [&](const Box& b, double grow) {
            double t0 = 0.0, t1 = 1.0;
            return SlabRange(from, to - from, b.lo - half - dvec3(grow), b.hi + half + dvec3(grow),
                             t0, t1);
        });
    }
};

TEST_F(QueryTreeAgainstEveryBox, FindsWhatABruteForceSearchFinds) {
    EXPECT_EQ(tree.height(), 0);
    ExpectBoxQuery(dvec3(-1e9), dvec3(1e9));
    for (Box& b : boxes) {
        const Box r = RandomBox(100, 6);
        b.lo = r.lo;
        b.hi = r.hi;
        b.leaf = tree.Insert(b.lo, b.hi, Tag(b));
    }
    // One huge box, as a terrain is, among the small ones.
    boxes[0].lo = dvec3(-150, -5, -150);
    boxes[0].hi = dvec3(150, 10, 150);
    tree.Move(boxes[0].leaf, boxes[0].lo, boxes[0].hi);
    std::uniform_real_distribution<double> step(-3, 3), pick(0, 1);
    for (int round = 0; round < 40; ++round) {
        for (Box& b : boxes) {
            if (&b == &boxes[0]) continue;  // the terrain stays
            const double p = pick(random);
            if (b.leaf == QueryTree::kNone) {
                if (p < 0.3) b.leaf = tree.Insert(b.lo, b.hi, Tag(b));
            } else if (p < 0.05) {
                tree.Remove(b.leaf);
                b.leaf = QueryTree::kNone;
            } else if (p < 0.5) {
                const dvec3 d(step(random), step(random) * 0.1, step(random));
                b.lo += d;
                b.hi += d;
                tree.Move(b.leaf, b.lo, b.hi);
            }
        }
        const Box q = RandomBox(100, 20);
        ExpectBoxQuery(q.lo, q.hi);
        const Box s = RandomBox(120, 0);
        const Box t = RandomBox(120, 0);
        ExpectSweptQuery(s.lo, t.lo, dvec3(0.0));
        ExpectSweptQuery(s.lo, t.lo, dvec3(0.3, 0.9, 0.3));
        // Along an axis, where the sweep's path is flat in two directions.
        ExpectSweptQuery(s.lo, s.lo + dvec3(80, 0, 0), dvec3(0.5));
    }
    const int live = static_cast<int>(std::count_if(
        boxes.begin(), boxes.end(), [](const Box& b) { return b.leaf != QueryTree::kNone; }));
    EXPECT_EQ(tree.leafCount(), live);
    // The rotations keep the tree shallow: far less than one level per leaf.
    EXPECT_LT(tree.height(), 4 * static_cast<int>(std::log2(live)) + 4);
    dvec3 lo, hi;
    ASSERT_TRUE(tree.Bounds(lo, hi));
    EXPECT_LE(lo.x, -150);
    EXPECT_GE(hi.x, 150);
    for (Box& b : boxes) {
        if (b.leaf != QueryTree::kNone) tree.Remove(b.leaf);
        b.leaf = QueryTree::kNone;
    }
    EXPECT_EQ(tree.leafCount(), 0);
    EXPECT_FALSE(tree.Bounds(lo, hi));
    ExpectBoxQuery(dvec3(-1e9), dvec3(1e9));
}

TEST(QueryTree, LeavesHoldTheirWholeDoubleBox) {
    QueryTree tree;
    // Far from the origin a float can't hold these bounds exactly; the leaf's box
    // must still reach them, so a query touching only the very edge finds it.
    const dvec3 lo(100000.0000001, 0.1, -3.3), hi(100000.3000001, 0.7, -3.1);
    Box b{lo, hi};
    b.leaf = tree.Insert(lo, hi, Tag(b));
    int found = 0;
    tree.VisitBox(dvec3(hi.x, 0.5, -3.2), dvec3(hi.x + 1, 1, -3), [&](ColliderEntry*) { ++found; });
    tree.VisitBox(dvec3(lo.x - 1, 0, -4), dvec3(lo.x, 0.2, -3.3), [&](ColliderEntry*) { ++found; });
    EXPECT_EQ(found, 2);
}

}  // namespace
}  // namespace engine::physics_detail
