/*
 * Checks how building parts are assembled: flag helpers, anchor positions derived from renderers,
 * the sockets, conditions and snap points created under a part, copied templates, and the reset of
 * a whole scene. Tests that need a rendered part start from BoxPart, whose size and position fix
 * the numbers expected later. Its sum box of 11 by 1 by 12 puts the anchors 5.5, 0.5 and 6 away
 * from the part, and the tests of created pieces reuse those distances.
 */
#include <gtest/gtest.h>

#include "building/BaseCondition.h"
#include "building/BaseSnapPoint.h"
#include "building/BaseSocket.h"
#include "building/CheckForBuildingCondition.h"
#include "building/FlagsHelper.h"
#include "building/Template.h"
#include "building/TransformExtensions.h"
#include "building/tests/BuildingFixture.h"
#include "engine/base/LogCapture.h"
#include "engine/scene/Reflection.h"

using namespace engine;

namespace {

class PartAuthoringTest : public BuildingFixture {
protected:
    // A part whose only renderer is a 2 x 1 x 4 box centred on the part at (10, 0, 10).
    BaseBuilding* BoxPart() {
        // The 3 joins the socket-based bit (1) and the free-placement bit (2), so the part accepts
        // either way of placing.
        GameObject* go =
            Spawn(Part("Box", 1, 3, {Box("Model", {0, 0, 0}, {2, 1, 4})}), Vector3(10, 0, 10));
        return go->GetComponent<BaseBuilding>();
    }
};

TEST(FlagsHelperTest, SharedBitsAndMaskBits) {
    EXPECT_TRUE(FlagsHelper::IsBitSet(BuildingType::Wall | BuildingType::Door, BuildingType::Door));
    EXPECT_FALSE(FlagsHelper::IsBitSet(BuildingType::Wall, BuildingType::Foundation));
    // Zero shares no bit with anything, itself included, so None never counts as set.
    EXPECT_FALSE(FlagsHelper::IsBitSet(BuildingType::None, BuildingType::None));
    EXPECT_TRUE(FlagsHelper::IsBitSet(
        PlacingRestrictionType::SocketBased | PlacingRestrictionType::FreelyBased,
        PlacingRestrictionType::FreelyBased));
    EXPECT_TRUE(FlagsHelper::isInsideMask(9, 1 << 9));
    // 41 is 32 + 9, so its low five bits are 9 and it tests the same bit as layer 9. In the same
    // way -1 becomes 31, the top bit.
    EXPECT_TRUE(FlagsHelper::isInsideMask(41, 1 << 9));  // low five bits
    EXPECT_TRUE(FlagsHelper::isInsideMask(-1, static_cast<int>(1u << 31)));
    EXPECT_FALSE(FlagsHelper::isInsideMask(3, 1 << 9));
    // Along one axis, the tolerance lies between 0.3 and 0.4 units.
    EXPECT_TRUE(TransformExtensions::FloatPercisionEquals({0, 0, 0}, {0.3f, 0, 0}));
    EXPECT_FALSE(TransformExtensions::FloatPercisionEquals({0, 0, 0}, {0.4f, 0, 0}));
}

// The sum box always reaches back to the world origin, so anchors of parts away from
// it lie farther out than their own renderers.
TEST_F(PartAuthoringTest, AnchorsLieOnTheSumBoxThatHoldsTheOrigin) {
    BaseBuilding* part = BoxPart();
    const Transform* t = part->transform();
    // The box spans 9 to 11 in x, -0.5 to 0.5 in y and 8 to 12 in z. Stretched to hold the origin,
    // x runs from 0 to 11 and z from 0 to 12, while y already contains 0.
    EXPECT_EQ(TransformExtensions::GetRenderersSum(t), Vector3(11, 1, 12));
    EXPECT_EQ(TransformExtensions::GetRendererCenter(t), Vector3(10, 0, 10));
    EXPECT_EQ(TransformExtensions::GetRendererSize(t), Vector3(2, 1, 4));
    EXPECT_EQ(TransformExtensions::GetUp(t), Vector3(10, 0.5f, 10));
    EXPECT_EQ(TransformExtensions::GetBackwards(t), Vector3(10, 0, 4));
    struct Case {
        SocketPositionAnchor anchor;
        Vector3 at;
    };
    // Each anchor is the part's position plus or minus half the sum size: Right is 10 + 5.5 and
    // Back is 10 - 6. The offsets start from the part, not from the middle of the sum box. A value
    // outside the enum, such as 42, falls back to the centre.
    for (const Case& c : {Case{SocketPositionAnchor::Right, {15.5f, 0, 10}},
                          Case{SocketPositionAnchor::Left, {4.5f, 0, 10}},
                          Case{SocketPositionAnchor::Forward, {10, 0, 16}},
                          Case{SocketPositionAnchor::Back, {10, 0, 4}},
                          Case{SocketPositionAnchor::Up, {10, 0.5f, 10}},
                          Case{SocketPositionAnchor::Down, {10, -0.5f, 10}},
                          Case{SocketPositionAnchor::ForwardRight, {15.5f, 0, 16}},
                          Case{SocketPositionAnchor::ForwardLeft, {4.5f, 0, 16}},
                          Case{SocketPositionAnchor::BackRight, {15.5f, 0, 4}},
                          Case{SocketPositionAnchor::BackLeft, {4.5f, 0, 4}},
                          Case{SocketPositionAnchor::Center, {10, 0, 10}},
                          Case{static_cast<SocketPositionAnchor>(42), {10, 0, 10}}}) {
        EXPECT_EQ(BaseBuilding::ReturnPosition(c.anchor, t), c.at) << static_cast<int>(c.anchor);
    }
}

TEST_F(PartAuthoringTest, WithoutRenderersEveryAnchorIsThePosition) {
    GameObject* go = Spawn(Part("Bare", 1, 1, nlohmann::json::array()), Vector3(3, 2, 1));
    // The centre reads as the world origin rather than the part's position, so anchors must not be
    // taken from it when there are no renderers.
    EXPECT_EQ(TransformExtensions::GetRendererCenter(go->transform()), Vector3::zero);
    EXPECT_EQ(TransformExtensions::GetRendererSize(go->transform()), Vector3::zero);
    for (int a = 0; a <= 10; ++a) {
        EXPECT_EQ(
            BaseBuilding::ReturnPosition(static_cast<SocketPositionAnchor>(a), go->transform()),
            Vector3(3, 2, 1));
    }
}

TEST_F(PartAuthoringTest, CreatedPiecesGoUnderTheirCollectionsAtTheirAnchors) {
    BaseBuilding* part = BoxPart();
    // A lookup with false yields null while nothing has been created, and the refusal test below
    // relies on the same behaviour.
    EXPECT_EQ(part->ReturnParent("Sockets", false), nullptr);

    BaseSocket* socket =
        part->CreateSocket("Top", SocketPositionAnchor::Up, nullptr, BuildingType::Wall,
                           PlacingRestrictionType::SocketBased);
    Transform* sockets = part->ReturnParent("Sockets", false);
    ASSERT_NE(sockets, nullptr);
    // The collection sits exactly on the part, so it adds no offset of its own to the pieces below
    // it.
    EXPECT_EQ(sockets->localPosition(), Vector3::zero);
    EXPECT_EQ(socket->transform()->parent(), sockets);
    EXPECT_EQ(socket->gameObject()->name(), "Top");
    EXPECT_EQ(socket->transform()->position(), Vector3(10, 0.5f, 10));
    EXPECT_EQ(socket->receiveType, BuildingType::Wall);
    ASSERT_EQ(part->sockets().size(), 1u);
    EXPECT_EQ(part->sockets().back(), socket);
    // The part is still a preview, so its new socket is held off like the others.
    EXPECT_FALSE(socket->isActive());
    // With true, an existing collection is returned again, so later pieces share one parent.
    EXPECT_EQ(part->ReturnParent("Sockets", true), sockets);

    auto* condition =
        part->CreateCondition<CheckForBuildingCondition>("Near", SocketPositionAnchor::Down);
    ASSERT_NE(condition, nullptr);
    EXPECT_EQ(condition->rootBuilding, part);
    EXPECT_EQ(condition->transform()->parent(), part->ReturnParent("Conditions", false));
    // Still half of the box's height below the part: the socket added before must not widen the
    // sum box. The snap point further down depends on the same.
    EXPECT_EQ(condition->transform()->position(), Vector3(10, -0.5f, 10));
    EXPECT_EQ(part->conditions().back(), condition);

    BaseSnapPoint* point =
        part->CreateSnapPoint("Edge", SocketPositionAnchor::Right, BuildingType::Props);
    EXPECT_EQ(point->transform()->parent(), part->ReturnParent("Snap Points", false));
    EXPECT_EQ(point->transform()->position(), Vector3(15.5f, 0, 10));
    EXPECT_EQ(point->building, part);
    EXPECT_TRUE(part->snapPoints().empty());  // it snaps once the list is set again
}

TEST_F(PartAuthoringTest, AbstractOrForeignConditionTypesAreRefused) {
    BaseBuilding* part = BoxPart();
    // Must exist before the calls, since the error count below covers both refusals.
    LogCapture log;
    EXPECT_EQ(part->CreateCondition("Plain", SocketPositionAnchor::Center,
                                    *Reflection::Of<BaseCondition>()),
              nullptr);
    EXPECT_TRUE(log.Contains("Cannot create condition because the condition class is abstract."));
    // BaseSocket is a component but no condition, so this is refused for its kind, not for being
    // abstract.
    EXPECT_EQ(
        part->CreateCondition("Odd", SocketPositionAnchor::Center, *Reflection::Of<BaseSocket>()),
        nullptr);
    EXPECT_EQ(log.ErrorCount(), 2);
    EXPECT_TRUE(part->conditions().empty());
    // The refusal has to come before the collection is made, otherwise a failed call would leave
    // an empty "Conditions" object on the part.
    EXPECT_EQ(part->ReturnParent("Conditions", false), nullptr);
}

TEST_F(PartAuthoringTest, TemplatesAreCopiedOntoThePartAndRemovedAtOnce) {
    BaseBuilding* part = BoxPart();
    GameObject* source =
        Spawn({{"name", "Banner"},
               {"position", {50, 0, 0}},
               {"components", {{{"type", "Template"}, {"fields", {{"templateName", "banner"}}}}}}});
    part->AddTemplate(source->GetComponent<Template>());
    ASSERT_EQ(part->templates.size(), 1u);
    Template* copy = part->templates[0].get();
    EXPECT_NE(copy, source->GetComponent<Template>());
    EXPECT_EQ(copy->gameObject()->name(), "Banner");
    EXPECT_EQ(copy->templateName, "banner");
    EXPECT_EQ(copy->transform()->parent(), part->transform());
    EXPECT_EQ(copy->transform()->localPosition(), Vector3::zero);
    // Held through a Ref because the raw copy pointer may not be used once the template is
    // removed; the Ref then reads as false.
    Ref<GameObject> copyObject = copy->gameObject();
    part->RemoveTemplate(source->GetComponent<Template>());  // not listed: nothing
    EXPECT_EQ(part->templates.size(), 1u);
    part->RemoveTemplate(copy);
    EXPECT_TRUE(part->templates.empty());
    // No Frame() runs before this check, so the removal must destroy the object immediately, not
    // at the end of a frame.
    EXPECT_FALSE(copyObject);
}

TEST_F(PartAuthoringTest, ResettingTheSceneDestroysEveryPartAndLogs) {
    BoxPart();
    Spawn(Part("Other", 4, 1, nlohmann::json::array()));
    LogCapture log;
    BaseBuilding::ResetBuildingsInScene();
    // The parts are looked for only after a frame has run, so destruction may be deferred until
    // then.
    Frame();
    EXPECT_TRUE(FindObjectsOfType<BaseBuilding>().empty());
    // The part's name follows the word directly, without a space.
    EXPECT_TRUE(log.Contains("destroyingBox"));
    EXPECT_TRUE(log.Contains("Reseting scene-buildings done."));

    int packed = 0;
    BaseBuilding::CallPack(nullptr);  // no subscriber: nothing
    BaseBuilding::OnNetworkInstancePackedEvent.Add([&packed](BaseBuilding*) { ++packed; });
    BaseBuilding::CallPack(nullptr);
    BaseBuilding::CallLoad(nullptr);
    // Only the second CallPack counts: the first came before the subscription, and CallLoad must
    // not raise the pack event.
    EXPECT_EQ(packed, 1);
    // The event belongs to the class and outlives this test, while the subscriber refers to the
    // local packed; left in place, a later CallPack would write to a variable that is gone.
    BaseBuilding::OnNetworkInstancePackedEvent.Clear();
}

}  // namespace
