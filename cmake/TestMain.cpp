// The one main of every test program. Each test starts and ends with the whole
// process at its start-up state: the runtime's reset destroys every object and runs
// the reset hook of every piece of global state linked into the program, so no
// fixture has to know which statics an earlier test may have touched.
#include <gtest/gtest.h>

#include "engine/scene/Runtime.h"

namespace {

class ResetAroundEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { engine::Runtime::Get().Reset(); }
    // After the fixture is gone, so that nothing a test made outlives it.
    void OnTestEnd(const ::testing::TestInfo&) override { engine::Runtime::Get().Reset(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAroundEachTest);
    return RUN_ALL_TESTS();
}
