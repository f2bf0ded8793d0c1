/*
 * Checks how sockets and snap points take, hold and release building parts. The fixture builds a
 * placed foundation with one wall socket and walls to set against it; tests then drive that socket
 * directly, through a part's events, through a group or through the global switch, and compare its
 * flags after each step. Further tests cover the choice of snap point, the move onto it, the
 * preview copy and the drawn box. Where a test loops over cases that leave groups or moved objects
 * behind, it resets them at the start of each pass.
 */
#include <gtest/gtest.h>

#include "building/BaseSnapPoint.h"
#include "building/BaseSocket.h"
#include "building/CheckForBuildingCondition.h"
#include "building/PreviewBuilding.h"
#include "building/tests/BuildingFixture.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/scene/LayerMask.h"

using namespace engine;

namespace {

// Part and socket descriptions take plain integers, so the enum values are cast here. Kinds are
// bit flags: kWall | kDoor describes a socket that takes either.
constexpr int kWall = static_cast<int>(BuildingType::Wall);
constexpr int kDoor = static_cast<int>(BuildingType::Door);
constexpr int kFoundation = static_cast<int>(BuildingType::Foundation);
constexpr int kProps = static_cast<int>(BuildingType::Props);
// The fit test shows the meaning at work: a socket built with this value accepts
// PlacingRestrictionType::SocketBased and refuses FreelyBased.
constexpr int kSocketBased = 1;
constexpr int kFree = 2;

class SocketTest : public BuildingFixture {
protected:
    // A placed 4 x 1 x 4 foundation with a wall socket on its right edge.
    BaseBuilding* Foundation(const Vector3& at = Vector3::zero) {
        // The box is centred at y 0.5 and is 1 high, so its top lies at y 1, and half its width of
        // 4 puts the edge at x 2. That gives the socket's position (2, 1, 0).
        return Placed(Spawn(
            Part("Foundation", kFoundation, kSocketBased,
                 {Box("Model", {0, 0.5f, 0}, {4, 1, 4}),
                  Socket("Wall Right", {2, 1, 0}, kWall | kDoor, kSocketBased, {4, 3, 0.3f})}),
            at));
    }
    // The wall comes back spawned but not placed; a test that needs it standing passes its object
    // to Placed. Its box is centred at 1.5 and is 3 high, so the origin is at its foot.
    BaseBuilding* Wall(const Vector3& at) {
        return Spawn(Part("Wall", kWall, kSocketBased, {Box("Model", {0, 1.5f, 0}, {0.2f, 3, 4})}),
                     at)
            ->GetComponent<BaseBuilding>();
    }
    // Occupied is not simply the opposite of active: forcing an occupied socket on leaves both
    // true.
    struct State {
        bool active, forced, occupied;
    };
    // Uses EXPECT, not ASSERT, so a wrong step reports all three flags and the later steps still
    // run.
    static void ExpectState(const BaseSocket& s, State want, const char* step) {
        EXPECT_EQ(s.isActive(), want.active) << step;
        EXPECT_EQ(s.isForced(), want.forced) << step;
        EXPECT_EQ(s.isOccupied(), want.occupied) << step;
    }
};

// Runs one socket through a chain in which each step starts from the state the last one left, so
// moving or dropping a step changes what the following ones must expect.
TEST_F(SocketTest, StateTransitions) {
    BaseBuilding* part = Foundation();
    BaseSocket& s = *part->sockets()[0];
    ExpectState(s, {true, false, false}, "placed part: free");
    struct Step {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; the socket
        // arrives as the argument.
        void (*act)(BaseSocket&);
        State after;
    };
    // Two ways of being off are told apart. ForceEnable(false) and occupation set the forced flag,
    // and EnableSocket(true) cannot lift it; EnableSocket(false) leaves no such hold, so
    // EnableSocket(true) is enough to bring the socket back.
    const Step steps[] = {
        {"preview: off", [](BaseSocket& x) { x.ForceEnable(false); }, {false, true, false}},
        {"held off refuses on", [](BaseSocket& x) { x.EnableSocket(true); }, {false, true, false}},
        {"on again", [](BaseSocket& x) { x.ForceEnable(true); }, {true, false, false}},
        {"snapped: occupied", [](BaseSocket& x) { x.BuildingSnapped(true); }, {false, true, true}},
        {"occupied refuses on", [](BaseSocket& x) { x.EnableSocket(true); }, {false, true, true}},
        {"forced on clears the hold",
         [](BaseSocket& x) { x.ForceEnable(true); },
         {true, false, true}},
        {"occupied again", [](BaseSocket& x) { x.SetIsOccupied(true); }, {false, true, true}},
        {"left: free", [](BaseSocket& x) { x.BuildingSnapped(false); }, {true, false, false}},
        {"out of interest", [](BaseSocket& x) { x.EnableSocket(false); }, {false, false, false}},
        {"back in interest", [](BaseSocket& x) { x.EnableSocket(true); }, {true, false, false}},
        {"occupied, then freed",
         [](BaseSocket& x) { x.SetIsOccupied(true), x.SetIsOccupied(false); },
         {true, false, false}},
    };
    for (const Step& step : steps) {
        step.act(s);
        ExpectState(s, step.after, step.what);
    }
    // The part's own switching follows the same states.
    part->SetIsBeingPlaced(true);
    // Going back to preview holds the socket off exactly as ForceEnable(false) does, without
    // marking it occupied.
    ExpectState(s, {false, true, false}, "part back to preview");
    part->SetIsBeingPlaced(false);
    ExpectState(s, {true, false, false}, "part placed again");
}

TEST_F(SocketTest, FitNeedsASharedKindThePlacingWayAndAnActiveSocket) {
    BaseSocket& s = *Foundation()->sockets()[0];
    struct Case {
        int kind;
        PlacingRestrictionType way;
        bool fits;
    };
    // One shared bit is enough: kWall | kProps meets the socket's kWall | kDoor in kWall and fits,
    // although the socket does not take props. A foundation shares no bit, and the last case has
    // the right kind but the wrong way of placing.
    for (const Case& c : {Case{kWall, PlacingRestrictionType::SocketBased, true},
                          Case{kDoor, PlacingRestrictionType::SocketBased, true},
                          Case{kWall | kProps, PlacingRestrictionType::SocketBased, true},
                          Case{kFoundation, PlacingRestrictionType::SocketBased, false},
                          Case{kWall, PlacingRestrictionType::FreelyBased, false}}) {
        // The wall stands far from the socket at x 2, so the answer rests on kind, way and state
        // and not on distance.
        BaseBuilding* part = Wall({30, 0, 0});
        part->buildingType = static_cast<BuildingType>(c.kind);
        EXPECT_EQ(s.IsFit(*part, c.way), c.fits) << c.kind << " " << static_cast<int>(c.way);
    }
    BaseBuilding* wall = Wall({30, 0, 0});
    // The ways of placing are flags too; with both set, the freely based way refused in the table
    // above now fits.
    s.placingType = PlacingRestrictionType::SocketBased | PlacingRestrictionType::FreelyBased;
    EXPECT_TRUE(s.isSocketPlaceType() && s.isFreePlaceType());
    EXPECT_TRUE(s.IsFit(*wall, PlacingRestrictionType::FreelyBased));
    // Kind and way still match here, so the refusal can only come from the socket being off.
    s.EnableSocket(false);
    EXPECT_FALSE(s.IsFit(*wall, PlacingRestrictionType::SocketBased));
}

// A part snapped onto a socket holds it off until it goes; then the socket takes
// ray hits again.
TEST_F(SocketTest, ASnappedWallOccupiesItsSocketUntilItIsDestroyed) {
    BaseSocket* s = Foundation()->sockets()[0].get();
    // The ray runs left at height 2.5, above the foundation's top at 1, from x 8 to x -12, and so
    // passes the socket at x 2.
    const Vector3 from(8, 2.5f, 0);
    const auto socketHits = [&] {
        int n = 0;
        // Counts hits on the socket alone, since the wall placed at the same spot also stands in
        // the ray's way.
        for (const auto& h : EdPhysics::RaycastAll(from, Vector3::left, 20, -1, 0).data)
            n += h->transform == s->transform();
        return n;
    };
    ASSERT_EQ(socketHits(), 1);
    BaseBuilding* wall = Placed(Wall(s->transform()->position())->gameObject());
    // The test does the snapping by hand: it records the socket on the wall, then raises the event
    // with the same socket.
    wall->SnappedTo = s;
    wall->OnSnappedToSocketEvent(s);
    EXPECT_TRUE(s->isOccupied());
    EXPECT_FALSE(s->isActive());
    EXPECT_EQ(socketHits(), 0);
    wall->DestroyBuilding();
    // The socket is checked one frame after the wall goes, so the test does not require it to be
    // free within the DestroyBuilding call.
    Frame();
    EXPECT_FALSE(s->isOccupied());
    EXPECT_TRUE(s->isActive());
    EXPECT_EQ(socketHits(), 1);
}

// Members of a group mark each other's sockets by exact position and kind.
TEST_F(SocketTest, GroupMembersOccupySocketsAtTheirPositionOnly) {
    struct Case {
        Vector3 offset;
        int kind;
        bool occupies;
    };
    // The first four cases bracket the tolerance: an offset of 0.000005 still counts as the same
    // position, 0.0001 no longer does. The last is exactly in place but of a kind the socket does
    // not take.
    for (const Case& c : {Case{{0, 0, 0}, kWall, true}, Case{{0.000005f, 0, 0}, kWall, true},
                          Case{{0.0001f, 0, 0}, kWall, false}, Case{{0.001f, 0, 0}, kWall, false},
                          Case{{0, 0, 0}, kProps, false}}) {
        // Removes the previous case's parts and group, which could otherwise stand at the same
        // positions.
        Clean();
        BaseBuilding* foundation = Foundation();
        BaseSocket* s = foundation->sockets()[0].get();
        BaseBuildingGroup* group = BaseBuildingGroup::CreateGroup(Vector3::zero);
        group->AddBuilding(foundation);
        BaseBuilding* wall = Placed(Wall(s->transform()->position() + c.offset)->gameObject());
        // The kind has to be set before AddBuilding, because joining the group is what compares
        // the wall with the sockets.
        wall->buildingType = static_cast<BuildingType>(c.kind);
        group->AddBuilding(wall);
        EXPECT_EQ(s->isOccupied(), c.occupies) << c.offset.x << " " << c.kind;
        EXPECT_EQ(wall->transform()->parent(), group->transform());
        // Leaving must free an occupied socket and must not disturb one that was never taken, so
        // the same checks hold for every case.
        group->RemoveBuilding(wall);
        EXPECT_FALSE(s->isOccupied());
        EXPECT_TRUE(s->isActive());
        EXPECT_EQ(wall->transform()->parent(), nullptr);
    }
    // Five groups were made, yet one is left and it is numbered 1: neither the list nor the
    // numbering carries over a Clean.
    EXPECT_EQ(BaseBuildingGroup::groups().size(), 1u);
    EXPECT_EQ(BaseBuildingGroup::groups()[0]->gameObject()->name(), "BuildingGroup : 1");
}

// Switching all sockets off sets the forced flag, so switching them on has to clear it as well;
// otherwise a later EnableSocket(true) would be refused.
TEST_F(SocketTest, GloballySwitchingSocketsLeavesNoHoldBehind) {
    BaseBuilding* foundation = Foundation();
    BaseBuildingGroup::CreateGroup(Vector3::zero)->AddBuilding(foundation);
    BaseSocket& s = *foundation->sockets()[0];
    BaseSocket::GloballyEnableSockets(false);
    ExpectState(s, {false, true, false}, "all off");
    BaseSocket::GloballyEnableSockets(true);
    ExpectState(s, {true, false, false}, "all on");
}

TEST_F(SocketTest, SnapPointsPairByNearestAcceptingPointAndTiesGoToTheLater) {
    GameObject* holder = GameObject::Create("Points");
    const auto point = [holder](const Vector3& at, BuildingType type) {
        GameObject* go = GameObject::Create("Point");
        go->transform()->SetParent(holder->transform());
        go->transform()->SetPosition(at);
        auto* p = go->AddComponent<BaseSnapPoint>();
        p->receiveType = type;
        return Ref<BaseSnapPoint>(p);
    };
    // The order matters: the first two points are equally far from the origin, and the position in
    // this list decides between them.
    const std::vector<Ref<BaseSnapPoint>> points{
        point({2, 0, 0}, BuildingType::Props),
        point({-2, 0, 0}, BuildingType::Props),
        point({0, 0, 1}, BuildingType::Wall),
        point({0, 0, 5000}, BuildingType::Props),
    };
    struct Case {
        Vector3 influence;
        BuildingType type;
        int want;  // index in points, -1 for none
    };
    // From the origin, points 0 and 1 are both 2 away and the later wins; from x 1 they are 1 and
    // 3 away, so point 0 wins. Asking for props or wall finds the wall point at distance 1 before
    // the props at 2. No point receives doors. From z -2000 the nearest props are over 2000 away
    // and out of reach, while from z 4999 point 3 is only 1 away.
    for (const Case& c :
         {Case{{0, 0, 0}, BuildingType::Props, 1},  // tie: the later
          Case{{1, 0, 0}, BuildingType::Props, 0}, Case{{0, 0, 0}, BuildingType::Wall, 2},
          Case{{0, 0, 0}, BuildingType::Props | BuildingType::Wall, 2},
          Case{{0, 0, 0}, BuildingType::Door, -1}, Case{{0, 0, 4999}, BuildingType::Props, 3},
          Case{{0, 0, -2000}, BuildingType::Props, -1}}) {  // beyond 999
        BaseSnapPoint* got = BaseSnapPoint::ReturnClosest(points, c.influence, c.type);
        EXPECT_EQ(got, c.want < 0 ? nullptr : points[static_cast<size_t>(c.want)].get())
            << c.influence.x << "," << c.influence.z;
    }
    EXPECT_EQ(BaseSnapPoint::ReturnClosest({}, Vector3::zero, BuildingType::Props), nullptr);
}

// The owner's box edge on the snap point's side meets the point on x and z; the
// owner takes the point's height; a point straight above the centre leaves that axis.
TEST_F(SocketTest, SnappingPutsTheBoxEdgeOnThePoint) {
    GameObject* chest =
        Spawn(Part("Chest", kProps, 3, {Box("Model", {0, 0.4f, 0}, {1, 0.8f, 0.6f})}),
              Vector3(0.5f, 0, 0.5f));
    struct Case {
        Vector3 point;
        Vector3 owner;
    };
    // The box's half sizes are 0.5 on x and 0.3 on z. For the point (2, 0.5, 2) the owner lands at
    // 2 - 0.5 = 1.5 and 2 - 0.3 = 1.7; on the negative side the halves are added. In the last case
    // z 0.4 lies below the centre's 0.5, so the owner moves up to 0.4 + 0.3 = 0.7.
    for (const Case& c :
         {Case{{2, 0.5f, 2}, {1.5f, 0.5f, 1.7f}}, Case{{-2, 0.5f, -2}, {-1.5f, 0.5f, -1.7f}},
          Case{{0.5f, 1, 3}, {0.5f, 1, 2.7f}},        // sx = 0
          Case{{0.5f, 0, 0.4f}, {0.5f, 0, 0.7f}}}) {  // centre at z 0.5
        // Snap moves the chest, and the side it snaps from depends on where it stands, so each
        // case starts from the same place.
        chest->transform()->SetPosition({0.5f, 0, 0.5f});
        GameObject* go = GameObject::Create("Point");
        go->transform()->SetPosition(c.point);
        auto* p = go->AddComponent<BaseSnapPoint>();
        p->Snap(chest->transform());
        EXPECT_EQ(chest->transform()->position(), c.owner) << c.point.x << "," << c.point.z;
    }
}

TEST_F(SocketTest, APreviewObjectIsACopyWithoutSocketsConditionsOrPart) {
    // The template has a part, a socket and a condition, so that each of them can be seen missing
    // from the copy.
    GameObject* wallTemplate = Spawn(
        Part("Wall Look", kWall, kSocketBased,
             {Box("Model", {0, 1.5f, 0}, {0.2f, 3, 4}),
              Socket("Top", {0, 3, 0}, kWall, kSocketBased),
              {{"name", "Near"}, {"components", {{{"type", "CheckForBuildingCondition"}}}}}}));
    wallTemplate->transform()->SetLocalScale({2, 2, 2});
    wallTemplate->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    GameObject* socketObject = GameObject::Create("Socket");
    auto* s = socketObject->AddComponent<BaseSocket>();
    EXPECT_EQ(s->building, nullptr);  // outside any part
    std::vector<GameObject*> announced;
    // The listener captures a local vector by reference, so its number is kept to remove it before
    // the test ends.
    const int listener = BaseSocket::OnPreviewObjectChangedEvent.Add(
        [&](GameObject* go) { announced.push_back(go); });

    s->InitiateComponents(wallTemplate, Vector3::one);
    ASSERT_TRUE(s->previewInstance);
    GameObject* copy = s->previewInstance->gameObject();
    EXPECT_EQ(s->PreviewObject(), wallTemplate);
    EXPECT_EQ(s->previewInstance->previewPrefab, wallTemplate);
    EXPECT_EQ(copy->transform()->parent(), s->transform());
    EXPECT_EQ(copy->transform()->localScale(), Vector3::one);
    // The template's scale and rotation end up on the socket. The copy below it keeps a local
    // scale of 1 and still appears at twice the size.
    EXPECT_EQ(s->transform()->localScale(), Vector3(2, 2, 2));
    EXPECT_TRUE(Quaternion::Angle(s->transform()->rotation(), Quaternion::Euler(0, 90, 0)) < 0.01f);
    EXPECT_EQ(copy->GetComponent<BaseBuilding>(), nullptr);
    EXPECT_TRUE(copy->GetComponentsInChildren<BaseSocket>(true).empty());
    EXPECT_TRUE(copy->GetComponentsInChildren<BaseCondition>(true).empty());
    EXPECT_EQ(copy->transform()->Find("Model") != nullptr, true);
    // Listeners receive the template, not the copy made from it.
    EXPECT_EQ(announced, std::vector<GameObject*>{wallTemplate});

    s->SetPreviewObject(wallTemplate);  // the same: nothing
    EXPECT_EQ(announced.size(), 1u);
    // The reference is taken while the copy still exists; it turns false once the copy is
    // destroyed, where the raw pointer would only dangle.
    Ref<GameObject> copyRef(copy);
    s->SetPreviewObject(nullptr);
    EXPECT_FALSE(copyRef);
    EXPECT_FALSE(s->previewInstance);
    // Clearing the preview is not announced, so the count stays at one.
    EXPECT_EQ(announced.size(), 1u);
    BaseSocket::OnPreviewObjectChangedEvent.Remove(listener);
}

TEST_F(SocketTest, SocketsMoveOffForeignLayersAndDrawTheirBoxWhenAsked) {
    GameObject* go = GameObject::Create("Loose");
    go->SetLayer(0);
    auto* s = go->AddComponent<BaseSocket>();
    // The layer has changed as soon as the component is added, before any frame runs.
    EXPECT_EQ(go->layer(), LayerMask::NameToLayer("BuildingSocket"));
    Frame();
    EXPECT_TRUE(Graphics::lastFrameDraws().empty());
    s->drawIndividual = true;
    Frame();
    ASSERT_EQ(Graphics::lastFrameDraws().size(), 1u);
    const DrawMeshCall& draw = Graphics::lastFrameDraws()[0];
    EXPECT_EQ(draw.mesh, BaseSocket::cubeMesh());
    EXPECT_EQ(draw.material, BaseSocket::socketMat());
    EXPECT_EQ(BaseSocket::socketMat()->renderQueue(), 3000);
    EXPECT_FLOAT_EQ(BaseSocket::socketMat()->color().a, 0.2f);
    // The drawIndividual flag is still set; being switched off is enough to stop the drawing.
    s->EnableSocket(false);
    Frame();
    EXPECT_TRUE(Graphics::lastFrameDraws().empty());
}

}  // namespace
