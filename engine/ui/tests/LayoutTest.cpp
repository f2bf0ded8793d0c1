/*
 * Checks where layout groups put their children and what size they give them. A test builds a list
 * element, adds a group and some children, runs a frame so that the layout happens, and then
 * measures corners and sizes. One check rebuilds at once instead of waiting for a frame.
 * BalancePrefabs is a helper that fits the number of children to an amount, and the last test
 * follows instance ids to show which children survive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/tests/UiFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

class LayoutTest : public UiFixture {
protected:
    /// Top-left corner of an element relative to the top-left corner of `within`.
    static Vector2 Offset(RectTransform* rt, RectTransform* within) {
        // Corner 1 is the top left. The y difference is turned round because world y grows upwards
        // while offsets here grow downwards, as the rows do.
        const auto c = rt->GetWorldCorners();
        const auto w = within->GetWorldCorners();
        return {c[1].x - w[1].x, w[1].y - c[1].y};
    }
    static Vector2 Size(const RectTransform* rt) { return rt->rect().size(); }

    RectTransform* list = nullptr;
    // Must be called before a group is added, since list is null until then.
    void MakeList(Vector2 size) { list = Element("List", canvasRect(), {}, size); }
};

/// Makes `parent` hold exactly `amount` children: copies of `prefab` are added at the
/// end, surplus children are destroyed from the end (as the game's slot windows do).
void BalancePrefabs(const GameObject* prefab, int amount, Transform* parent) {
    // At most one of the two loops does anything: this one when children are missing, the other
    // when there are too many. With the right number both are skipped and nothing changes.
    for (int i = parent->childCount(); i < amount; ++i) {
        GameObject* go = Object::Instantiate(prefab);
        go->transform()->SetParent(parent, false);
    }
    // Counts down from the end, so the indices still to be visited stay valid even if a destroyed
    // child leaves the list at once, and the first children keep their places.
    for (int i = parent->childCount() - 1; i >= amount; --i)
        Object::Destroy(parent->GetChild(i)->gameObject());
}

TEST_F(LayoutTest, VerticalGroupStacksActiveChildrenInSiblingOrder) {
    MakeList({200, 400});
    auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->padding = {10, 10, 5, 5};
    group->spacing = 4;
    // Otherwise spare height would be shared among the children and the offsets below would no
    // longer follow from their sizes.
    group->childForceExpandHeight = false;
    RectTransform* a = Element("a", list, {}, {50, 30});
    RectTransform* b = Element("b", list, {}, {60, 20});
    RectTransform* c = Element("c", list, {}, {70, 40});
    Frame();
    EXPECT_EQ(Offset(a, list), Vector2(10, 5));
    // 5 of padding + 30 for a + 4 of spacing = 39; then 39 + 20 + 4 = 63 for c.
    EXPECT_EQ(Offset(b, list), Vector2(10, 39));
    EXPECT_EQ(Offset(c, list), Vector2(10, 63));
    EXPECT_EQ(Size(b), Vector2(60, 20));  // not controlled: sizes kept

    // Order follows the siblings; inactive and ignored children take no room.
    c->SetAsFirstSibling();
    b->gameObject()->SetActive(false);
    Frame();
    EXPECT_EQ(Offset(c, list), Vector2(10, 5));
    // With b inactive, a comes right after c: 5 + 40 + 4 = 49. Neither b's height nor a second gap
    // is counted.
    EXPECT_EQ(Offset(a, list), Vector2(10, 49));
    b->gameObject()->SetActive(true);
    b->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
    // The group would have moved b away from here in the next frame; staying put shows that it is
    // left alone.
    b->SetAnchoredPosition({0, 0});
    Frame();
    EXPECT_EQ(b->anchoredPosition(), Vector2(0, 0));

    // Controlling width with force-expand makes every child as wide as the padded group.
    group->childControlWidth = true;
    // Lays the list out at once, so the sizes can be read without running a frame. The width is
    // 200 - 10 - 10 = 180.
    LayoutRebuilder::ForceRebuildLayoutImmediate(*list);
    EXPECT_EQ(Size(a).x, 180);
    EXPECT_EQ(Size(c).x, 180);
}

TEST_F(LayoutTest, HorizontalGroupSharesSpaceByFlexibleSize) {
    MakeList({300, 50});
    auto* group = list->gameObject()->AddComponent<HorizontalLayoutGroup>();
    group->childControlWidth = true;
    group->childControlHeight = true;
    group->childForceExpandWidth = false;
    RectTransform* a = Element("a", list, {}, {10, 10});
    RectTransform* b = Element("b", list, {}, {10, 10});
    auto* ea = a->gameObject()->AddComponent<LayoutElement>();
    ea->preferredWidth = 100;
    auto* eb = b->gameObject()->AddComponent<LayoutElement>();
    eb->preferredWidth = 50;
    eb->flexibleWidth = 1;
    Frame();
    EXPECT_FLOAT_EQ(Size(a).x, 100);
    // The preferred widths use 100 + 50 of the 300. The remaining 150 goes to b, the only child
    // given a flexible width: 50 + 150 = 200.
    EXPECT_FLOAT_EQ(Size(b).x, 200);  // takes what is left
    EXPECT_FLOAT_EQ(Offset(b, list).x, 100);
    EXPECT_FLOAT_EQ(Size(a).y, 50);
}

TEST_F(LayoutTest, GridFillsRowsFromTheCornerAndFitterSizesTheContent) {
    MakeList({330, 100});
    // With the pivot on the top edge, the fitter's change of height extends the list downwards and
    // leaves its top where it was.
    list->SetPivot({0.5f, 1});
    auto* grid = list->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 50};
    grid->spacing = {10, 5};
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 7; ++i)
        cells.push_back(Element("cell" + std::to_string(i), list, {}, {1, 1}));
    auto* fitter = list->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    Frame();
    // Three columns fit in 330; seven cells make three rows.
    EXPECT_EQ(Offset(cells[0], list), Vector2(0, 0));
    // Two steps of cell plus spacing: 2 * (100 + 10) = 220. The cell ends at 320, and a fourth
    // column would need 430.
    EXPECT_EQ(Offset(cells[2], list), Vector2(220, 0));
    EXPECT_EQ(Offset(cells[3], list), Vector2(0, 55));
    EXPECT_EQ(Offset(cells[6], list), Vector2(0, 110));
    EXPECT_EQ(Size(cells[4]), Vector2(100, 50));
    // Three rows of 50 and two gaps of 5: 150 + 10 = 160, replacing the height of 100 the list was
    // made with.
    EXPECT_FLOAT_EQ(list->rect().height, 160);

    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    // Seven cells in two columns need four rows, the last one half full, so the fitter has to make
    // the list taller again.
    grid->constraintCount = 2;
    grid->startCorner = GridLayoutGroup::Corner::UpperRight;
    Frame();
    // Cells 0 and 2 both start a row and so share a column, which is now the right one because
    // filling begins in the upper right corner.
    EXPECT_EQ(Offset(cells[0], list).x, Offset(cells[2], list).x);
    EXPECT_GT(Offset(cells[0], list).x, Offset(cells[1], list).x);
    EXPECT_FLOAT_EQ(list->rect().height, 4 * 50 + 3 * 5);
}

TEST_F(LayoutTest, TextSizesDriveControlledChildren) {
    MakeList({200, 300});
    auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->childControlHeight = true;
    group->childControlWidth = true;
    group->childForceExpandHeight = false;
    auto* t = Element("line", list, {}, {10, 10})->gameObject()->AddComponent<Text>();
    t->fontSize = 20;
    // Two lines of text, so the controlled height comes from the Text and replaces the 10 the
    // element was made with.
    t->text = "one\ntwo";
    Frame();
    EXPECT_FLOAT_EQ(Size(RT(t)).y, 2 * t->lineHeight());
}

TEST_F(LayoutTest, BalancingSlotsKeepsTheFirstChildrenInOrder) {
    MakeList({200, 600});
    auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->childForceExpandHeight = false;
    // The slot template, kept inactive outside the canvas.
    GameObject* slot = GameObject::Create("Slot");
    slot->AddComponent<RectTransform>()->SetSizeDelta({100, 40});
    slot->AddComponent<Image>();
    slot->SetActive(false);

    // Ids rather than a count, so the test can tell a kept child from a new one in the same place.
    auto children = [&] {
        std::vector<int> ids;
        for (Transform* t : list->children())
            ids.push_back(t->gameObject()->GetInstanceID());
        return ids;
    };
    BalancePrefabs(slot, 5, list);
    // The template is inactive, and inactive children take no room in the layout, so the copies
    // are switched on before their places are checked.
    for (Transform* t : list->children())
        t->gameObject()->SetActive(true);
    Frame();
    const std::vector<int> five = children();
    ASSERT_EQ(five.size(), 5u);
    // Copies keep the template's size and become rectangles under the list.
    EXPECT_EQ(Size(dynamic_cast<RectTransform*>(list->GetChild(4))), Vector2(100, 40));
    // Four slots of 40 lie above the fifth: 4 * 40 = 160, with no spacing set.
    EXPECT_EQ(Offset(dynamic_cast<RectTransform*>(list->GetChild(4)), list).y, 160);

    // Steady state: nothing made, nothing destroyed.
    BalancePrefabs(slot, 5, list);
    Frame();
    EXPECT_EQ(children(), five);

    BalancePrefabs(slot, 3, list);
    // A frame runs after each balancing, so the destroyed children are gone before the ids are
    // read.
    Frame();
    EXPECT_EQ(children(), std::vector<int>(five.begin(), five.begin() + 3));

    BalancePrefabs(slot, 4, list);
    Frame();
    const auto four = children();
    ASSERT_EQ(four.size(), 4u);
    // Growing again must leave the three survivors alone and in order, so that slots already
    // filled don't change their contents.
    EXPECT_EQ(std::vector<int>(four.begin(), four.begin() + 3),
              std::vector<int>(five.begin(), five.begin() + 3));
    EXPECT_NE(four[3], five[3]);  // a fresh copy at the end

    // The lower bound: with an amount of 0 the second loop runs down to index 0 and empties the
    // list.
    BalancePrefabs(slot, 0, list);
    Frame();
    EXPECT_EQ(list->childCount(), 0);
}

}  // namespace
