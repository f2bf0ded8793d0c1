#pragma once

#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/scene/Runtime.h"

namespace engine {

/// The physics tests' fixture; the shared test main gives each an empty scene and the
/// default settings.
class PhysicsFixture : public ::testing::Test {};

}  // namespace engine
