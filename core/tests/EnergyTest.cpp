/*
 * These tests run health, mana, hunger, breath and endurance through simulated seconds and check
 * what each tick adds, drains or hands on. The fixture's player has a Health, and further energies
 * are linked to it, because a character whose health is empty stops ticking. Most tests write a
 * starting value straight into the field, step whole seconds in quarter-second frames and read the
 * result through current(), which applies the limits. The death tests build on the same fixture
 * and follow an emptied health into the counters, the player's target and the display.
 */
#include <gtest/gtest.h>

#include "core/Breath.h"
#include "core/Endurance.h"
#include "core/Health.h"
#include "core/Hunger.h"
#include "core/Level.h"
#include "core/Mana.h"
#include "engine/data/Application.h"
#include "engine/data/Preferences.h"
#include "engine/data/tests/TempFolder.h"
#include "engine/scene/Runtime.h"
#include "player/PlayerLook.h"
#include "player/PlayerMovement.h"
#include "ui/GameStateManager.h"
#include "ui/UIHud.h"

using namespace engine;

namespace {

// A component whose health bonus the test sets.
class TestHealthBonus : public Behaviour, public IHealthBonus {
public:
    int bonus = 0;
    int recovery = 0;
    // Ignores the base value passed in, so the bonus is a flat number that a test can follow by
    // hand.
    int GetHealthBonus(int) override { return bonus; }
    int GetHealthRecoveryBonus() override { return recovery; }
};

// Frames of a quarter second keep every tick time exact.
constexpr float kFrame = 0.25f;

class EnergyTest : public ::testing::Test {
protected:
    void SetUp() override {
        player = GameObject::Create("player");
        health = player->AddComponent<Health>();
        // Health is linked to itself, just as AddEnergy links the other energies to it.
        health->health = health;
    }

    // The first frame starts the components; their first tick is 1 s later.
    void StartAndTick(int ticks) {
        Runtime::Get().Step(kFrame);
        // Four frames of 0.25 s make one second, and so one tick.
        Runtime::Get().StepFrames(ticks * 4, kFrame);
    }
    // Expects the components to have started already; on a fresh fixture the first of the four
    // frames would be spent on starting them.
    void Tick() { Runtime::Get().StepFrames(4, kFrame); }

    template <class T>
    T* AddEnergy(int value) {
        // The value has to be written after AddComponent, because an energy that spawns full fills
        // itself when it is added. Writing the field also bypasses SetCurrent.
        T* e = player->AddComponent<T>();
        e->health = health;
        e->_current = value;
        return e;
    }

    GameObject* player = nullptr;
    Health* health = nullptr;
};

TEST_F(EnergyTest, TicksOnceASecondFromOneSecondAfterStart) {
    health->_current = 50;
    health->baseRecoveryPerTick = 1;
    Runtime::Get().Step(kFrame);
    // Three frames after the starting one make 0.75 s, so nothing has changed yet; the fourth
    // completes the second and brings the first point.
    Runtime::Get().StepFrames(3, kFrame);
    EXPECT_EQ(health->current(), 50);
    Runtime::Get().Step(kFrame);
    EXPECT_EQ(health->current(), 51);
    Runtime::Get().StepFrames(3, kFrame);
    EXPECT_EQ(health->current(), 51);
    Runtime::Get().Step(kFrame);
    EXPECT_EQ(health->current(), 52);
}

TEST_F(EnergyTest, DrainToZeroRaisesEmptyOnceAndStopsTheCharacter) {
    int empties = 0;
    health->onEmpty.AddListener([&] { ++empties; });
    health->_current = 5;
    // The tick would take health from 5 to -5, but the value is held at 0.
    health->baseRecoveryPerTick = -10;
    // Left to tick, mana would gain its usual point and read 11, so an unchanged 10 shows that the
    // empty health blocks it.
    auto* mana = AddEnergy<Mana>(10);
    StartAndTick(1);
    EXPECT_EQ(health->current(), 0);
    EXPECT_EQ(empties, 1);
    // Health ticked first (it came first) and from then on nothing of the character
    // recovers or drains.
    Tick();
    Tick();
    EXPECT_EQ(empties, 1);
    EXPECT_EQ(health->current(), 0);
    EXPECT_EQ(mana->current(), 10);
}

TEST_F(EnergyTest, StarvingHungerDrainsHealthThroughItsUnderflowLink) {
    health->_current = 50;
    auto* hunger = AddEnergy<Hunger>(1);
    // Whatever hunger cannot take from itself is taken from health. Hunger loses 2 a tick: the
    // first tick goes from 1 to -1, so it stops at 0 and passes 1 on (50 to 49), and the second
    // passes on the full 2 (49 to 47).
    hunger->underflowInto = health;
    int hungerEmpties = 0;
    hunger->onEmpty.AddListener([&] { ++hungerEmpties; });

    StartAndTick(1);
    EXPECT_EQ(hunger->current(), 0);
    EXPECT_EQ(hungerEmpties, 1);
    EXPECT_EQ(health->current(), 49);
    Tick();
    EXPECT_EQ(hunger->current(), 0);
    // Hunger was already at 0 when the second tick came, so no new empty event is raised although
    // the deficit still flows.
    EXPECT_EQ(hungerEmpties, 1);
    EXPECT_EQ(health->current(), 47);
}

TEST_F(EnergyTest, SurplusOverflowsAndExactLandingsPassNothingOn) {
    health->_current = 50;
    auto* mana = AddEnergy<Mana>(99);
    mana->baseRecoveryPerTick = 5;
    auto* breath = AddEnergy<Breath>(10);
    // With no recovery of its own, breath changes only by what the links bring.
    breath->baseRecoveryPerTick = 0;
    mana->overflowInto = breath;
    StartAndTick(1);
    EXPECT_EQ(mana->current(), 100);
    // 99 + 5 is 104, so mana stops at its maximum of 100 and the surplus of 4 goes to breath: 10 +
    // 4 = 14.
    EXPECT_EQ(breath->current(), 14);

    // Exactly onto the maximum and exactly onto 0: the links get nothing.
    mana->_current = 95;
    Tick();
    EXPECT_EQ(mana->current(), 100);
    EXPECT_EQ(breath->current(), 14);
    mana->baseRecoveryPerTick = -5;
    mana->underflowInto = breath;
    // 5 - 5 lands on 0 with no deficit, so the new underflow link stays unused.
    mana->_current = 5;
    Tick();
    EXPECT_EQ(mana->current(), 0);
    EXPECT_EQ(breath->current(), 14);
}

TEST_F(EnergyTest, DeficitChainsThroughSeveralEnergies) {
    health->_current = 50;
    auto* hunger = AddEnergy<Hunger>(0);
    // Hunger starts at 0, so the whole 30 becomes deficit. Its rate is kept in _recoveryPerTick,
    // while mana and breath are set through baseRecoveryPerTick.
    hunger->_recoveryPerTick = -30;
    auto* breath = AddEnergy<Breath>(20);
    breath->baseRecoveryPerTick = 0;
    hunger->underflowInto = breath;
    breath->underflowInto = health;
    int breathEmpties = 0;
    breath->onEmpty.AddListener([&] { ++breathEmpties; });
    StartAndTick(1);
    // Hunger passes −30 to breath, which drops to 0; a write is not a tick, so the
    // rest of the deficit stops there.
    EXPECT_EQ(breath->current(), 0);
    EXPECT_EQ(breathEmpties, 1);
    EXPECT_EQ(health->current(), 50);
}

TEST_F(EnergyTest, EmptyEventOncePerDropToZero) {
    int empties = 0;
    health->onEmpty.AddListener([&] { ++empties; });
    health->SetCurrent(10);
    // The value is held at 0, and this is the drop that raises the event; the following write of 0
    // starts from 0 and raises none. Only after rising to 1 can the next drop count again.
    health->SetCurrent(-5);
    health->SetCurrent(0);
    EXPECT_EQ(empties, 1);
    health->SetCurrent(1);
    health->SetCurrent(0);
    EXPECT_EQ(empties, 2);
    health->SetCurrent(1000);
    // Writes above the maximum are cut to it, here from 1000 to 100.
    EXPECT_EQ(health->current(), 100);
}

TEST_F(EnergyTest, ShrunkMaximumCapsReadsAndZeroMaximumReadsEmpty) {
    auto* other = GameObject::Create("other");
    auto* bonus = other->AddComponent<TestHealthBonus>();
    // Must be set before Health is added, because Health fills itself at that moment: 100 + 20 =
    // 120.
    bonus->bonus = 20;
    auto* h = other->AddComponent<Health>();  // spawns full with the bonus
    EXPECT_EQ(h->current(), 120);
    h->_current = 115;
    // The stored value stays at 115 while the maximum falls to 100. The cap is applied on reading,
    // so the fraction cannot exceed 1 either.
    bonus->bonus = 0;
    EXPECT_EQ(h->max(), 100);
    EXPECT_EQ(h->current(), 100);
    EXPECT_FLOAT_EQ(h->Percent(), 1.0f);

    h->baseHealth = {0, 0};
    // A maximum of 0 reads as an empty bar instead of dividing by zero.
    EXPECT_EQ(h->Percent(), 0.0f);
    EXPECT_EQ(h->current(), 0);
}

TEST_F(EnergyTest, BonusesAreThoseOfTheFirstReadAndDestroyedOnesStopCounting) {
    auto* other = GameObject::Create("other");
    auto* first = other->AddComponent<TestHealthBonus>();
    first->bonus = 10;
    first->recovery = 2;
    auto* h = other->AddComponent<Health>();
    EXPECT_EQ(h->max(), 110);
    EXPECT_EQ(h->recoveryPerTick(), 2);
    // The bonus components have been gathered by now, so one added later is not counted and the
    // maximum stays at 110 rather than 160. A gathered component's value is still read afresh each
    // time, and a destroyed one drops out.
    other->AddComponent<TestHealthBonus>()->bonus = 50;
    EXPECT_EQ(h->max(), 110);
    Object::DestroyImmediate(first);
    EXPECT_EQ(h->max(), 100);
    EXPECT_EQ(h->recoveryPerTick(), 0);
}

TEST_F(EnergyTest, EnduranceDrainsInTheListedMovementStates) {
    health->_current = 50;
    auto* movement = player->AddComponent<PlayerMovement>();
    auto* endurance = AddEnergy<Endurance>(5);
    EXPECT_EQ(endurance->recoveryPerTick(), 1);  // no movement linked yet
    endurance->movement = movement;
    struct Case {
        MoveState state;
        int perTick;
    };
    // The first three states drain a point per tick, while the others let endurance recover.
    // Changing the state takes effect on the next read.
    const Case cases[] = {{MoveState::RUNNING, -1},  {MoveState::STUNNED, -1},
                          {MoveState::AIRBORNE, -1}, {MoveState::IDLE, 1},
                          {MoveState::WALKING, 1},   {MoveState::SWIMMING, 1}};
    for (const Case& c : cases) {
        movement->state = c.state;
        EXPECT_EQ(endurance->recoveryPerTick(), c.perTick) << static_cast<int>(c.state);
    }
    movement->state = MoveState::RUNNING;
    StartAndTick(2);
    // Two running ticks take 5 down to 3; one idle tick then gives a point back.
    EXPECT_EQ(endurance->current(), 3);
    movement->state = MoveState::IDLE;
    Tick();
    EXPECT_EQ(endurance->current(), 4);
}

TEST_F(EnergyTest, BreathSwitchSetsTheSignOnly) {
    auto* breath = AddEnergy<Breath>(50);
    breath->Switch(true);
    // The repeated call must change nothing: flipping the sign each time would bring the rate back
    // to 10.
    breath->Switch(true);
    EXPECT_EQ(breath->recoveryPerTick(), -10);
    breath->Switch(false);
    EXPECT_EQ(breath->recoveryPerTick(), 10);
    breath->Switch(false);
    EXPECT_EQ(breath->recoveryPerTick(), 10);
}

TEST_F(EnergyTest, DisabledEnergyKeepsItsTimerButSkipsItsEffect) {
    health->_current = 50;
    auto* mana = AddEnergy<Mana>(10);
    Runtime::Get().Step(kFrame);
    mana->SetEnabled(false);
    Tick();
    Tick();
    EXPECT_EQ(mana->current(), 10);
    mana->SetEnabled(true);
    Tick();
    // One enabled tick adds one point, so the two ticks that passed while disabled are not made up
    // for.
    EXPECT_EQ(mana->current(), 11);
}

TEST_F(EnergyTest, LinksDestroyedSinceTheyWereSetAreSkipped) {
    auto* other = GameObject::Create("other");
    auto* otherHealth = other->AddComponent<Health>();
    auto* hunger = AddEnergy<Hunger>(1);
    hunger->health = otherHealth;
    hunger->underflowInto = otherHealth;
    Runtime::Get().Step(kFrame);
    // Destroys the object behind both of hunger's links, leaving them to be found dead at the next
    // tick.
    Object::DestroyImmediate(other);
    // Without the linked health the tick falls back on the one beside it.
    health->_current = 50;
    Tick();
    // Hunger still ticks, on the strength of the player's own health. It falls by 2 from 1, and
    // the leftover point is dropped because its underflow target is gone, so the player's health
    // stays at 50.
    EXPECT_EQ(hunger->current(), 0);
    EXPECT_EQ(health->current(), 50);
}

TEST_F(EnergyTest, LevelUpRestoresFullHealthAtTheNewMaximum) {
    auto* level = player->AddComponent<Level>();
    level->max = 10;
    health->level = level;
    health->baseHealth = {100, 10};
    health->_current = 30;
    level->current = 3;
    // The level is raised first, so the refill uses the new maximum: 100 + 2 × 10 = 120 at level
    // 3.
    health->OnLevelUp();
    EXPECT_EQ(health->current(), 120);
}

TEST_F(EnergyTest, TemplateCopiesKeepTheirLinksInsideTheCopy) {
    auto* tmpl = GameObject::Create("creature");
    auto* h = tmpl->AddComponent<Health>();
    h->health = h;
    h->baseHealth = {80, 5};
    h->nameOfMob = "Wolf";
    auto* hunger = tmpl->AddComponent<Hunger>();
    hunger->health = h;
    hunger->underflowInto = h;
    auto* endurance = tmpl->AddComponent<Endurance>();
    endurance->drainStates = {{MoveState::SWIMMING, -3}};
    endurance->spawnFull = false;

    GameObject* copy = Object::Instantiate(tmpl);
    auto* copyHealth = copy->GetComponent<Health>();
    EXPECT_EQ(copyHealth->baseHealth.baseValue, 80);
    EXPECT_EQ(copyHealth->baseHealth.bonusPerLevel, 5);
    EXPECT_EQ(copyHealth->nameOfMob, "Wolf");
    // Links between components of the template must point to their counterparts in the copy;
    // otherwise a starving copy would drain the template's health.
    EXPECT_EQ(copyHealth->health.get(), copyHealth);
    EXPECT_EQ(copy->GetComponent<Hunger>()->underflowInto.get(), copyHealth);
    const auto& drains = copy->GetComponent<Endurance>()->drainStates;
    ASSERT_EQ(drains.size(), 1u);
    EXPECT_EQ(drains[0].state, MoveState::SWIMMING);
    EXPECT_EQ(drains[0].drain, -3);
    EXPECT_FALSE(copy->GetComponent<Endurance>()->spawnFull);
}

class DeathTest : public EnergyTest {
protected:
    void SetUp() override {
        EnergyTest::SetUp();
        // Points the data path at a folder of the test's own before a test body touches the
        // preferences.
        Application::SetPersistentDataPath(folder.path());
    }
    TempFolder folder;
};

TEST_F(DeathTest, DeathIsCountedAndClearsThePlayersTarget) {
    Preferences::SetInt("timesDied", 4);
    Preferences::SetInt("itemsCrafted", 2);
    // The counters are loaded as soon as the component is added, so the preferences have to be
    // written before this line. A key that was not stored gives 0.
    GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
    EXPECT_EQ(GameStateManager::timesDiedS, 4);
    EXPECT_EQ(GameStateManager::itemsCraftedS, 2);
    EXPECT_EQ(GameStateManager::enemiesDefeatedS, 0);

    player->AddComponent<PlayerLook>();
    auto* movement = player->AddComponent<PlayerMovement>();
    auto* creature = GameObject::Create("creature");
    movement->target = creature->transform();
    movement->targetH = creature->AddComponent<Health>();
    movement->targetFollow = true;

    auto* hudObject = GameObject::Create("HUD");
    hudObject->SetTag("HUD");
    auto* info = GameObject::Create("info");
    auto* hud = hudObject->AddComponent<UIHud>();
    hud->HPPanelInfo1 = info;
    // Lets the components start before the enemy panel is opened.
    Runtime::Get().Step(kFrame);
    hud->OpenEnemyStats();
    EXPECT_TRUE(info->activeSelf());

    // Wired as a scene wires it: the handler by name.
    PersistentCall death;
    death.target = health;
    death.method = "hasDied";
    health->onEmpty.calls.push_back(death);
    // Health drops from full to 0, which raises onEmpty and so calls hasDied by name. That one
    // call adds the death to the loaded 4, changes the layer, clears the target and closes the
    // panel.
    health->SetCurrent(0);
    EXPECT_EQ(GameStateManager::timesDiedS, 5);
    EXPECT_EQ(player->layer(), 24);
    EXPECT_FALSE(movement->target);
    EXPECT_FALSE(movement->targetH);
    EXPECT_FALSE(movement->targetFollow);
    EXPECT_FALSE(hud->openedStats);
    EXPECT_FALSE(info->activeSelf());
    // Only the save writes the counters back.
    EXPECT_EQ(Preferences::GetInt("timesDied"), 4);
}

TEST_F(DeathTest, DeathWithoutHeadsUpDisplayStillCounts) {
    // Calls the handler directly, with no display or state manager in the scene. The counter is
    // static, so the expected 1 holds only when it stands at 0 as the test begins.
    health->hasDied();
    EXPECT_EQ(GameStateManager::timesDiedS, 1);
    EXPECT_EQ(player->layer(), 24);
}

}  // namespace
