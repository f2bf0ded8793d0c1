#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

/// A saved component with a field of every kind the world state meets.
class Crate : public engine::Behaviour {
public:
    int A = 0;
    float B = 0;
    double C = 0;
    std::string D = "ABC";
    bool E = true;
    engine::Vector3 V;
    engine::Vector2 W;
    engine::Ref<engine::GameObject> link;
};

/// An allowed component with no fields at all.
class Marker : public engine::Behaviour {};

/// An allowed component with fields, none of a type the records read back.
class Ballast : public engine::Behaviour {
public:
    double weight = 1;
    engine::Ref<engine::GameObject> anchor;
};

/// A fresh data folder (the persistent one, and the game's own data folder beside it)
/// and templates that live as long as the test.
class WorldStateTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A template tagged `tag`, given its components by `build` (by default one Crate).
    engine::GameObject* Template(const std::string& tag,
                                 const std::function<void(engine::GameObject&)>& build = {});
    /// A live copy of `pattern` named `name` at `position`.
    engine::GameObject* Spawn(engine::GameObject* pattern, const std::string& name,
                              const engine::Vector3& position);
    /// Hands the templates and "Crate" to the world state.
    void UsePatterns(const std::vector<engine::GameObject*>& patterns,
                     std::vector<std::string> allowed = {"Crate"});
    /// The default world's file.
    std::string WorldFile() const;
    /// The unscrambled text of the default world's file.
    std::string WorldText() const;
    std::vector<engine::GameObject*> Tagged(const std::string& tag) const;

    std::filesystem::path dir;

private:
    std::vector<std::unique_ptr<engine::GameObject>> templates_;
};
