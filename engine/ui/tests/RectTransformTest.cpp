/*
 * Checks how rectangles get their place on the screen from anchors, pivot, size and parent. The
 * tests build elements with the fixture's Element, change one property at a time and compare world
 * corners, which on this canvas are screen pixels, with sums worked out by hand. Later tests go
 * the other way, moving or re-parenting through the plain Transform calls and reading back the
 * anchored position, and mapping screen points into a turned and scaled rectangle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/tests/UiFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

class RectTransformTest : public UiFixture {};

// Takes the lower-left corner as (x0, y0) and the upper-right as (x1, y1), so it suits only
// unrotated, unmirrored rectangles. All four corners are compared, which also pins down the order
// in which GetWorldCorners returns them. Depth is not looked at.
void ExpectCorners(RectTransform* rt, float x0, float y0, float x1, float y1) {
    const auto c = rt->GetWorldCorners();
    EXPECT_NEAR(c[0].x, x0, 1e-3f);
    EXPECT_NEAR(c[0].y, y0, 1e-3f);
    EXPECT_NEAR(c[2].x, x1, 1e-3f);
    EXPECT_NEAR(c[2].y, y1, 1e-3f);
    // Bottom-left, top-left, top-right, bottom-right.
    EXPECT_NEAR(c[1].x, x0, 1e-3f);
    EXPECT_NEAR(c[1].y, y1, 1e-3f);
    EXPECT_NEAR(c[3].x, x1, 1e-3f);
    EXPECT_NEAR(c[3].y, y0, 1e-3f);
}

TEST_F(RectTransformTest, CanvasCoversTheScreenInPixels) {
    const Vector2 screen = Canvas::ScreenSize();
    ExpectCorners(canvasRect(), 0, 0, screen.x, screen.y);

    // The factor is pixels per canvas unit: at 2 the canvas measures half as many units but still
    // spans the same pixels, so rect() halves while the corners stay.
    canvas->scaleFactor = 2;
    // Applies the new factor at once, without stepping a frame.
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(canvasRect()->rect().width, screen.x / 2, 1e-3f);
    ExpectCorners(canvasRect(), 0, 0, screen.x, screen.y);
}

TEST_F(RectTransformTest, ScreenChangesAndScalersResizeTheCanvas) {
    // With both anchors on the canvas's top-right corner and no offset, the element's centre reads
    // back the canvas size in pixels.
    RectTransform* corner = Element("corner", canvasRect(), {}, {100, 100});
    corner->SetAnchorMin({1, 1});
    corner->SetAnchorMax({1, 1});
    Screen::SetResolution(1600, 900, false);
    Frame();
    EXPECT_NEAR(Centre(corner).x, 1600, 1e-3f);
    EXPECT_NEAR(corner->position().y, 900, 1e-3f);

    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {800, 600};
    scaler->matchWidthOrHeight = 0.5f;
    Frame();
    // The width is 1600 / 800 = 2 times the reference and the height 900 / 600 = 1.5 times. A
    // match of 0.5 takes their geometric mean, sqrt(3) or about 1.732, not the plain average 1.75.
    const float factor = std::sqrt(2.0f * 1.5f);
    EXPECT_NEAR(canvas->scaleFactor, factor, 1e-4f);
    EXPECT_NEAR(canvasRect()->rect().width, 1600 / factor, 1e-2f);
    // A 100-unit element covers 100 × factor pixels.
    const auto c = corner->GetWorldCorners();
    EXPECT_NEAR(c[2].x - c[0].x, 100 * factor, 1e-2f);
    // Stepping back half the element, 50 units times the factor, from its right edge gives its
    // centre, which is still on the screen's right edge.
    EXPECT_NEAR(c[2].x - 50 * factor, 1600, 1e-2f);
}

TEST_F(RectTransformTest, AnchorsPivotAndOffsetsPlaceTheRectangle) {
    const Vector2 screen = Canvas::ScreenSize();
    // Top-right corner, pivot at its own top-right, 10 px in from both edges.
    RectTransform* corner = Element("corner", canvasRect(), {}, {200, 100});
    corner->SetAnchorMin({1, 1});
    corner->SetAnchorMax({1, 1});
    corner->SetPivot({1, 1});
    corner->SetAnchoredPosition({-10, -10});
    // The far edges lie 10 px in from the screen's, and the near ones a further 200 and 100 px
    // away: 10 + 200 = 210 and 10 + 100 = 110.
    ExpectCorners(corner, screen.x - 210, screen.y - 110, screen.x - 10, screen.y - 10);

    // Stretched across the bottom, 20 px in from each side, 50 px high.
    RectTransform* bar = Element("bar", canvasRect(), {}, {0, 0});
    bar->SetAnchorMin({0, 0});
    bar->SetAnchorMax({1, 0});
    bar->SetPivot({0.5f, 0});
    // The size delta is added to the span between the anchors. Horizontally that span is the whole
    // canvas, so -40 leaves screen.x - 40; vertically the anchors coincide, so 50 is the height
    // itself.
    bar->SetSizeDelta({-40, 50});
    bar->SetAnchoredPosition({0, 0});
    ExpectCorners(bar, 20, 0, screen.x - 20, 50);
    EXPECT_NEAR(bar->rect().width, screen.x - 40, 1e-3f);
    // The offsets run from each anchor to the matching corner. With the pivot halfway along x, the
    // -40 splits into +20 on the left and -20 on the right.
    EXPECT_EQ(bar->offsetMin(), Vector2(20, 0));
    EXPECT_EQ(bar->offsetMax(), Vector2(-20, 50));

    // Children measure from their parent's rectangle.
    RectTransform* child = Element("child", bar, {}, {10, 10});
    // Anchor and pivot are both the top-left corner, so the child hangs from the bar's corner at
    // (20, 50) and its 10 by 10 size reaches right to 30 and down to 40.
    child->SetAnchorMin({0, 1});
    child->SetAnchorMax({0, 1});
    child->SetPivot({0, 1});
    ExpectCorners(child, 20, 40, 30, 50);
}

TEST_F(RectTransformTest, ParentResizeMovesAnchoredChildren) {
    RectTransform* panel = Element("panel", canvasRect(), {}, {400, 300});
    RectTransform* tr = Element("tr", panel, {}, {20, 20});
    tr->SetAnchorMin({1, 1});
    tr->SetAnchorMax({1, 1});
    const Vector2 before = Centre(tr);
    // The panel grows about its central pivot, so 200 more width moves its right edge, and the
    // child anchored there, by only 100. The child's own anchored position must not change.
    panel->SetSizeDelta({600, 300});
    const Vector2 after = Centre(tr);
    EXPECT_NEAR(after.x - before.x, 100, 1e-3f);
    EXPECT_EQ(tr->anchoredPosition(), Vector2::zero);
    // Plain transform reads see the move too.
    EXPECT_NEAR(tr->position().x, after.x, 1e-3f);
}

TEST_F(RectTransformTest, PlainTransformMovesAreTakenOver) {
    RectTransform* panel = Element("panel", canvasRect(), {100, 50}, {200, 200});
    const Vector3 p = panel->position();
    panel->SetPosition(p + Vector3(30, -20, 0));
    // The canvas is unscaled here, so world pixels add straight to the anchored position: 100 + 30
    // = 130 and 50 - 20 = 30.
    EXPECT_EQ(panel->anchoredPosition(), Vector2(130, 30));
    panel->Translate(Vector3(5, 5, 0));
    EXPECT_EQ(panel->anchoredPosition(), Vector2(135, 35));

    // Re-parenting keeping the world position measures from the new parent.
    RectTransform* other = Element("other", canvasRect(), {-300, 0}, {100, 100});
    const Vector2 world = Centre(panel);
    panel->SetParent(other, true);
    EXPECT_NEAR(Centre(panel).x, world.x, 1e-3f);
    // The new parent's centre is 300 left of the canvas centre, so the same spot is 135 + 300 =
    // 435 from it.
    EXPECT_EQ(panel->anchoredPosition(), Vector2(435, 35));
    // Keeping the local values keeps the anchored position.
    panel->SetParent(canvasRect(), false);
    // The numbers stay while the panel itself moves: 435 is now measured from the canvas centre,
    // where it used to stand at 135.
    EXPECT_EQ(panel->anchoredPosition(), Vector2(435, 35));
}

TEST_F(RectTransformTest, ReplacingAPlainTransformKeepsPoseAndHierarchy) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* go = GameObject::Create("go");
    GameObject* kid = GameObject::Create("kid");
    go->transform()->SetParent(parent->transform());
    kid->transform()->SetParent(go->transform());
    go->transform()->SetLocalPosition({3, 4, 5});
    // Adding the component swaps out the object's transform, so the parent, the children and the
    // local pose have to be carried over to the new one.
    auto* rt = go->AddComponent<RectTransform>();
    EXPECT_EQ(go->transform(), rt);
    EXPECT_EQ(rt->parent(), parent->transform());
    ASSERT_EQ(rt->childCount(), 1);
    EXPECT_EQ(rt->GetChild(0), kid->transform());
    EXPECT_EQ(rt->localPosition(), Vector3(3, 4, 5));
    // The parent has a plain transform and so no rectangle to anchor to; the anchored position is
    // then just the local x and y.
    EXPECT_EQ(rt->anchoredPosition(), Vector2(3, 4));
}

TEST_F(RectTransformTest, InsetFromParentEdgeAndSizeWithAnchors) {
    RectTransform* panel = Element("panel", canvasRect(), {}, {400, 300});
    // A pivot away from the centre shows that insets count from the panel's edges and not from its
    // pivot. It also shifts the panel, so its corners are read only afterwards.
    panel->SetPivot({0, 1});
    RectTransform* row = Element("row", panel, {}, {50, 50});
    // Each call settles one axis, Top the vertical and Left the horizontal, and the second must
    // leave the result of the first alone.
    row->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 30, 40);
    row->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 10, 100);
    const auto panelCorners = panel->GetWorldCorners();
    const auto c = row->GetWorldCorners();
    EXPECT_NEAR(panelCorners[1].y - c[1].y, 30, 1e-3f);
    EXPECT_NEAR(c[1].y - c[0].y, 40, 1e-3f);
    EXPECT_NEAR(c[0].x - panelCorners[0].x, 10, 1e-3f);

    row->SetAnchorMin({0, 0});
    row->SetAnchorMax({1, 1});
    // The anchors now span the panel's 400 units, so a width of 250 is reached with a size delta
    // of 250 - 400 = -150.
    row->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 250);
    EXPECT_NEAR(row->rect().width, 250, 1e-3f);
    EXPECT_NEAR(row->sizeDelta().x, -150, 1e-3f);
}

TEST_F(RectTransformTest, ScreenPointsMapIntoRotatedAndScaledRectangles) {
    RectTransform* panel = Element("panel", canvasRect(), {0, 0}, {200, 100});
    // The pivot is the centre, so the turn and the scaling below leave this point where it is.
    const Vector2 centre = Centre(panel);
    panel->SetLocalEulerAngles({0, 0, 90});
    panel->SetLocalScale({2, 2, 1});
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(
        *panel, centre + Vector2(0, 150), local));
    // Undoing the quarter turn takes (0, 150) to (150, 0), and undoing the scale of 2 gives (75,
    // 0).
    EXPECT_NEAR(local.x, 75, 1e-3f);
    EXPECT_NEAR(local.y, 0, 1e-3f);
    // A quarter turn and doubled: 400 px tall, 200 px wide on screen.
    EXPECT_TRUE(
        RectTransformUtility::RectangleContainsScreenPoint(*panel, centre + Vector2(0, 190)));
    // 110 px to the side becomes 55 local units along the panel's short axis, past its half height
    // of 50.
    EXPECT_FALSE(
        RectTransformUtility::RectangleContainsScreenPoint(*panel, centre + Vector2(110, 0)));
    // Turned edge-on it covers nothing.
    panel->SetLocalEulerAngles({0, 90, 0});
    // The line of sight runs parallel to the panel's plane and meets it at no single point, so
    // there is no local point to give and the call returns false.
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*panel, centre, local));
}

}  // namespace
