#include <gtest/gtest.h>

#include <memory>

#include "building/BaseSocket.h"
#include "building/tests/BuildingFixture.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "world/ItemDrop.h"

using namespace engine;

namespace {

constexpr int kFoundation = static_cast<int>(BuildingType::Foundation);
constexpr int kWall = static_cast<int>(BuildingType::Wall);
constexpr int kProps = static_cast<int>(BuildingType::Props);
constexpr int kSocketBased = 1;
constexpr int kFree = 2;

class PlacementTest : public BuildingFixture {
protected:
    static BaseBuilding* Content(const std::string& name,
                                 const Vector3& at = Vector3(-999, -999, -999)) {
        return SpawnContent("Templates/Building/" + name, at)->GetComponent<BaseBuilding>();
    }
    static BaseSocket* SocketNamed(const BaseBuilding& part, const std::string& name) {
        for (const auto& s : part.sockets()) {
            if (s->gameObject()->name() == name) return s.get();
        }
        ADD_FAILURE() << "no socket " << name;
        return nullptr;
    }
    /// What the build tool does each frame: the socket ray's hits, nearest first.
    static bool Aim(BaseBuilding& preview, const Vector3& from, const Vector3& direction) {
        EdPhysicsHitsArray hits =
            EdPhysics::RaycastAll(Ray(from, direction), 30, LayersData::SocketMask(), 0);
        hits.Sort();
        return preview.HandlePlacing(hits);
    }
    static int DropsLying() {
        int n = 0;
        for (const ItemDrop* d : FindObjectsOfType<ItemDrop>())
            n += d != nullptr;
        return n;
    }
};

// The build tool's ray meets the foundation's wall sockets: the wall moves onto the
// nearest, takes its turn, joins the foundation's group and holds the socket.
TEST_F(PlacementTest, AWallSnapsOntoAFoundationSocketAndJoinsItsGroup) {
    BaseBuilding* foundation = Content("WoodenFoundation", Vector3::zero);
    foundation->PlaceBuilding();
    ASSERT_TRUE(foundation->hasGroup());
    EXPECT_EQ(foundation->buildingGroup()->gameObject()->name(), "BuildingGroup : 1");

    BaseBuilding* wall = Content("WoodenWall");
    BaseSocket* back = SocketNamed(*foundation, "Wall Back");
    ASSERT_TRUE(Aim(*wall, {0, 2, -8}, Vector3::forward));
    EXPECT_EQ(wall->SnappedTo.get(), back);
    EXPECT_EQ(wall->placedOn(), foundation);
    EXPECT_EQ(wall->transform()->position(), back->transform()->position());
    wall->PlaceBuilding();
    EXPECT_EQ(wall->buildingGroup(), foundation->buildingGroup());
    EXPECT_EQ(wall->transform()->parent(), foundation->buildingGroup()->transform());
    EXPECT_TRUE(back->isOccupied());
    EXPECT_FALSE(back->isActive());
    EXPECT_EQ(wall->uid(), 1);
    EXPECT_EQ(BaseBuilding::globalCount, 2);

    // From the side the ray meets the right wall socket, turned a quarter.
    BaseBuilding* second = Content("WoodenWall");
    ASSERT_TRUE(Aim(*second, {8, 2, 0}, Vector3::left));
    EXPECT_EQ(second->SnappedTo.get(), SocketNamed(*foundation, "Wall Right"));
    EXPECT_NEAR(second->transform()->eulerAngles().y, 90, 1e-3f);
    // Its own sockets and colliders are off, so the next frame's ray finds the same.
    second->transform()->Rotate(Vector3::up, 180, Space::World);
    ASSERT_TRUE(Aim(*second, {8, 2, 0}, Vector3::left));
    EXPECT_NEAR(second->transform()->eulerAngles().y, 270, 1e-3f);
    // The placed part ignores the placement decision.
    EXPECT_FALSE(Aim(*wall, {8, 2, 0}, Vector3::left));
}

// A socket the conditions don't hold at moves the preview there, but it may not be
// placed; a socket outside any part leaves the preview on no support.
TEST_F(PlacementTest, ASocketWhereTheConditionsFailMovesThePreviewButRefusesIt) {
    GameObject* loose = Spawn(Socket("Loose", {20, 5, 0}, kWall, kSocketBased, {4, 3, 0.3f}));
    BaseBuilding* wall = Content("WoodenWall");
    EXPECT_FALSE(Aim(*wall, {20, 6, -8}, Vector3::forward));
    EXPECT_EQ(wall->transform()->position(), loose->transform()->position());
    EXPECT_EQ(wall->placedOn(), nullptr);
}

// Free placement on ground that lets foundations sit freely, under the foundation's
// own conditions: nothing solid in the way and terrain right below.
TEST_F(PlacementTest, AFoundationSitsFreelyWhereItsConditionsHold) {
    struct Case {
        const char* what;
        bool rock;
        bool raised;  // on a platform far above the terrain
        bool placeable;
    };
    for (const Case& c :
         {Case{"clear ground", false, false, true}, Case{"a rock in the way", true, false, false},
          Case{"no terrain below", false, true, false}}) {
        Clean();
        BuildableTerrain();
        Vector3 from(0, 10, 0);
        if (c.rock) Spawn(Box("Rock", {1, 0.3f, 1}, {1, 1, 1}));
        if (c.raised) {
            GameObject* platform = Spawn(Box("Platform", {30, 5, 0}, {10, 1, 10}));
            auto* s = platform->AddComponent<BaseSocket>();
            s->receiveType = BuildingType::Foundation;
            s->placingType = PlacingRestrictionType::FreelyBased;
            from = {30, 10, 0};
        }
        BaseBuilding* foundation = Content("WoodenFoundation");
        Aim(*foundation, from, Vector3::down);
        Frame();  // the collision trigger collects what it overlaps
        EXPECT_EQ(Aim(*foundation, from, Vector3::down), c.placeable) << c.what;
        EXPECT_EQ(foundation->SnappedTo.get(), nullptr) << c.what;
        EXPECT_NEAR(foundation->transform()->position().x, from.x, 1e-4f) << c.what;
    }
}

// Hits that bring no fitting socket: a bare object, a hover target of another kind, a
// socket that merely doesn't fit, and the socket the preview already sits on.
TEST_F(PlacementTest, HitsWithoutAFittingSocketMoveThePreviewOnlyWhereTheyShould) {
    GameObject* bare = Spawn(Box("Bare", {0, 0, 0}, {1, 1, 1}));
    GameObject* hover =
        Spawn(Socket("Hover", {5, 0, 0}, kFoundation, kSocketBased, Vector3::one, true));
    GameObject* plain = Spawn(Socket("Plain", {10, 0, 0}, kFoundation, kSocketBased));
    GameObject* fits = Spawn(Socket("Fits", {15, 0, 0}, kProps, kSocketBased | kFree));
    BaseBuilding* prop = Spawn(Part("Prop", kProps, kSocketBased | kFree, nlohmann::json::array()))
                             ->GetComponent<BaseBuilding>();
    prop->placingOffset = {0, 1, 0};
    const auto hitOn = [](GameObject* go, const Vector3& point) {
        EdPhysicsHitsArray hits;
        auto h = std::make_shared<EdPhysicsHit>();
        h->transform = go->transform();
        h->point = point;
        hits.AddToList(h);
        return hits;
    };
    EXPECT_FALSE(prop->HandlePlacing(hitOn(bare, {0, 3, 0})));
    EXPECT_EQ(prop->transform()->position(), Vector3(0, 4, 0));
    EXPECT_FALSE(prop->HandlePlacing(hitOn(hover, {5, 3, 0})));
    EXPECT_EQ(prop->transform()->position(), Vector3(5, 4, 0));
    EXPECT_FALSE(prop->HandlePlacing(hitOn(plain, {10, 3, 0})));
    EXPECT_EQ(prop->transform()->position(), Vector3(5, 4, 0));

    ASSERT_TRUE(prop->HandlePlacing(hitOn(fits, {15, 3, 0})));
    EXPECT_EQ(prop->transform()->position(), Vector3(15, 1, 0));
    // On the socket, a bare hit keeps it there while the socket still fits...
    EXPECT_TRUE(prop->HandlePlacing(hitOn(bare, {0, 3, 0})));
    EXPECT_EQ(prop->SnappedTo.get(), fits->GetComponent<BaseSocket>());
    // ...and once only free placement fits, it leaves the socket where the ray points.
    prop->placingRestrictionType = PlacingRestrictionType::FreelyBased;
    EXPECT_TRUE(prop->HandlePlacing(hitOn(bare, {0, 3, 0})));
    EXPECT_EQ(prop->SnappedTo.get(), nullptr);
}

// On a new socket a part may turn step by step about its own axis until its
// conditions hold, but no more steps than it is given.
TEST_F(PlacementTest, APartTurnsOnANewSocketUntilItsConditionsHold) {
    for (const int steps : {4, 0}) {
        Clean();
        GameObject* socket = Spawn(Socket("Loose", Vector3::zero, kWall, kSocketBased));
        // The support it needs lies to its right; its condition looks ahead.
        Spawn(Part("Support", kFoundation, kSocketBased, {Box("Model", {2, 0.5f, 0}, {1, 1, 1})}))
            ->GetComponent<BaseBuilding>()
            ->SetIsBeingPlaced(false);
        nlohmann::json ahead = {{"name", "Ahead"},
                                {"position", {0, 0.5f, 0}},
                                {"components",
                                 {{{"type", "CheckForBuildingCondition"},
                                   {"fields", {{"buildings", kFoundation}, {"distance", 3}}}}}}};
        BaseBuilding* wall =
            Spawn(Part("Wall", kWall, kSocketBased, {ahead},
                       {{"rotateToFit", true}, {"rotateAxis", "Y"}, {"rotationSteps", steps}}))
                ->GetComponent<BaseBuilding>();
        EdPhysicsHitsArray hits;
        auto h = std::make_shared<EdPhysicsHit>();
        h->transform = socket->transform();
        hits.AddToList(h);
        EXPECT_EQ(wall->HandlePlacing(hits), steps > 0) << steps;
        EXPECT_NEAR(wall->transform()->eulerAngles().y, steps > 0 ? 90 : 0, 1e-3f) << steps;
    }
}

// Health stays within bounds and destroys at 0, once; a part placed again keeps its
// first uid while the counter moves on.
TEST_F(PlacementTest, HealthDestroysOnceAndAPartKeepsItsFirstUid) {
    BaseBuilding* part = Spawn(Part("Crate", kProps, kFree, nlohmann::json::array(),
                                    {{"resourcer", "Templates/Drops/WoodenChest"}}))
                             ->GetComponent<BaseBuilding>();
    part->PlaceBuilding();
    EXPECT_EQ(part->uid(), 0);
    part->SetIsBeingPlaced(true);
    part->PlaceBuilding();
    EXPECT_EQ(part->uid(), 0);
    EXPECT_EQ(BaseBuilding::globalCount, 2);
    part->SetUid(7);
    EXPECT_EQ(part->uid(), 0);

    int changes = 0, destroys = 0;
    part->OnHealthChangedEvent.Add([&] { ++changes; });
    part->OnDestroyEvent.Add([&] { ++destroys; });
    part->SetHealth(250);
    EXPECT_EQ(part->health(), 100);
    EXPECT_EQ(changes, 0);
    part->SetMaxHealth(-5);
    EXPECT_EQ(part->maxHealth(), 0);
    part->SetMaxHealth(100);
    part->SetHealth(40);
    part->SetHealth(-3);
    part->SetHealth(0);
    EXPECT_EQ(part->health(), 0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(destroys, 1);
    Frame();
    EXPECT_EQ(DropsLying(), 1);
    EXPECT_TRUE(BaseBuildingGroup::groups().empty());
}

// Tints go to every material of every renderer; placing gives each material its own
// colour back, in order.
TEST_F(PlacementTest, TintsCoverEveryMaterialAndPlacingRestoresTheirColours) {
    const nlohmann::json twoMaterials = {
        {"type", "MeshRenderer"},
        {"fields", {{"sharedMaterials", {"Materials/Wolf", "Materials/Deer"}}}}};
    nlohmann::json a = Box("A", {0, 0, 0}, {1, 1, 1}, false);
    nlohmann::json b = Box("B", {2, 0, 0}, {1, 1, 1}, false);
    a["components"][1] = twoMaterials;
    b["components"][1] = twoMaterials;
    b["components"][1]["fields"]["sharedMaterials"] = {"Materials/Player", "Materials/Drop"};
    BaseBuilding* part = Spawn(Part("Tinted", kProps, kFree, {a, b}))->GetComponent<BaseBuilding>();
    ASSERT_EQ(part->originalMats.size(), 4u);
    const auto colours = [&] {
        std::vector<Color> out;
        for (const auto& r : part->meshRenderers)
            for (const auto& m : r->sharedMaterials())
                out.push_back(m->color());
        return out;
    };
    const std::vector<Color> original = colours();

    int tints = 0;
    part->OnMaterialColorChangedEvent.Add([&](const BuildingMaterialData&) { ++tints; });
    part->HandleMaterial({nullptr, Color::red});  // no material: nothing is tinted
    EXPECT_EQ(colours(), original);
    auto tint = std::make_unique<Material>();
    part->HandleMaterial({tint.get(), Color::red});
    EXPECT_EQ(colours(), std::vector<Color>(4, Color::red));
    EXPECT_EQ(tints, 2);
    part->PlaceBuilding();
    EXPECT_EQ(colours(), original);
}

// Bringing the foundation down: its item is left at once, the walls standing on it and
// the wall on top of one of them fall and are gone within two seconds, each leaving its
// item; a crate without a ground condition stays, its support reading as gone.
TEST_F(PlacementTest, DestroyingAFoundationBringsDownWhatStandsOnIt) {
    BaseBuilding* foundation = Content("WoodenFoundation", Vector3::zero);
    foundation->PlaceBuilding();
    BaseBuilding* back = Content("WoodenWall");
    ASSERT_TRUE(Aim(*back, {0, 2, -8}, Vector3::forward));
    back->PlaceBuilding();
    BaseBuilding* right = Content("WoodenWall");
    ASSERT_TRUE(Aim(*right, {8, 2, 0}, Vector3::left));
    right->PlaceBuilding();
    BaseBuilding* top = Content("WoodenWall");
    ASSERT_TRUE(Aim(*top, {0, 5, -8}, Vector3::forward));
    EXPECT_EQ(top->placedOn(), back);
    top->PlaceBuilding();
    BaseBuilding* crate =
        Spawn(Part("Crate", kProps, kFree, nlohmann::json::array()))->GetComponent<BaseBuilding>();
    crate->SetPlacedOn(foundation);
    crate->PlaceBuilding();
    BaseBuildingGroup* group = foundation->buildingGroup();
    ASSERT_EQ(group->buildings().size(), 5u);
    Ref<GameObject> fallen[] = {back->gameObject(), right->gameObject(), top->gameObject()};

    foundation->SetHealth(0);
    EXPECT_EQ(DropsLying(), 1);
    EXPECT_EQ(group->buildings().size(), 1u);  // the crate
    Frame();
    EXPECT_EQ(crate->placedOn(), nullptr);
    Seconds(2.1f);
    for (const auto& f : fallen)
        EXPECT_FALSE(f);
    EXPECT_EQ(DropsLying(), 4);
    EXPECT_TRUE(crate->hasGroup());
}

}  // namespace
