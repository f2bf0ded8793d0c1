// The same scene, input and seed played twice give the same world, bit for bit. The
// runs go through the headless runner's own loop, so what this proves holds for the
// end-to-end runs too.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/Headless.h"
#include "engine/data/tests/TempFolder.h"
#include "engine/scene/ObjectFile.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"

using namespace engine;

namespace {

constexpr int kFrames = 150;

// The player runs, turns and jumps on the movement course, then lets go.
constexpr const char* kScript = R"([
  {"do": "wait", "frames": 5},
  {"do": "axis", "name": "Vertical", "value": 1},
  {"do": "wait", "seconds": 0.5},
  {"do": "axis", "name": "Horizontal", "value": HORIZONTAL},
  {"do": "key", "key": "Space", "action": "tap"},
  {"do": "wait", "seconds": 0.75},
  {"do": "axis", "name": "Vertical", "clear": true},
  {"do": "axis", "name": "Horizontal", "clear": true}
])";

class WorldHash {
public:
    void Add(const void* data, size_t size) {
        // FNV-1a, 64 bits.
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            value_ ^= bytes[i];
            value_ *= 0x100000001B3ull;
        }
    }
    void Add(std::string_view text) {
        Add(text.data(), text.size());
        Add("\0", 1);
    }
    void Add(const Vector3& v) { Add(&v, sizeof v); }
    void Add(const Quaternion& q) { Add(&q, sizeof q); }
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 0xCBF29CE484222325ull;
};

// Every live object's name, active flag and world pose, bit for bit, then the records
// of every tree with every reflected field of every component.
uint64_t HashOfTheWorld() {
    WorldHash hash;
    std::vector<const GameObject*> roots;
    for (GameObject* go : Runtime::Get().AllObjects()) {
        const Transform* t = go->transform();
        hash.Add(go->name());
        const bool active = go->activeSelf();
        hash.Add(&active, sizeof active);
        hash.Add(t->position());
        hash.Add(t->rotation());
        hash.Add(t->lossyScale());
        if (!t->parent()) roots.push_back(go);
    }
    hash.Add(ObjectFile::Write(roots).dump());
    return hash.value();
}

class DeterminismTest : public ::testing::Test {
protected:
    // One headless run from a fresh process state; the hash of the world it leaves.
    uint64_t Play(const std::string& horizontal, uint32_t seed = 7) {
        Runtime::Get().Reset();
        std::string script = kScript;
        script.replace(script.find("HORIZONTAL"), std::strlen("HORIZONTAL"), horizontal);
        folder.Write("input.json", script);
        GameRun run;
        run.frames = kFrames;
        run.framesGiven = true;
        run.seed = seed;
        run.dataDir = folder.At("data");
        run.appDir = std::string(ROLVEX_SOURCE_DIR) + "/content";
        run.scene = "MovementTest";
        run.script = folder.At("input.json");
        EXPECT_EQ(PlayHeadless(run), 0);
        EXPECT_NE(GameObject::Find("Player"), nullptr);
        return HashOfTheWorld();
    }

    TempFolder folder;
};

TEST_F(DeterminismTest, TheSameRunTwiceLeavesTheSameWorld) {
    const uint64_t first = Play("1");
    const uint64_t second = Play("1");
    EXPECT_EQ(first, second);
}

TEST_F(DeterminismTest, OtherInputLeavesAnotherWorld) {
    // Not vacuous: the hash sees the input's effect on the world.
    EXPECT_NE(Play("1"), Play("-1"));
}

}  // namespace
