#pragma once

#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/scene/Runtime.h"

namespace engine {

/// Every physics test starts and ends with an empty scene and default settings.
class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Runtime::Get().Reset();
        Physics::ResetSettings();
    }
    void TearDown() override {
        Runtime::Get().Reset();
        Physics::ResetSettings();
    }
};

}  // namespace engine
