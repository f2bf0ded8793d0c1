/*
 * Checks the text, input, rotation and container helpers by comparing their results with literal
 * expectations; no scene is set up. The double-tap test alone leans on shared state: it writes
 * engine::Time::time before each call, so the helper sees a simulated clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Extensions.h"
#include "core/Utils.h"
#include "engine/base/Time.h"

using RolvexUtils::Utils;

namespace {

TEST(UtilsTest, PrettySeconds) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Tenths are cut, not rounded up: 2.25 gives 2.2 and 59.95 gives 59.9. 93600 is 86400 + 7200,
    // one day and two hours; units that are zero are left out.
    const Case cases[] = {
        {90, " 1m 30s"}, {1.5f, " 1.5s"},  {2.25f, " 2.2s"},   {0.05f, " 0.0s"},
        {0, "0s"},       {93600, "1d 2h"}, {59.95f, " 59.9s"}, {3600, " 1h"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utils::PrettySeconds(c.seconds), c.text) << c.seconds;
}

// Frames every 0.1 s, a tap on some of them; when the test answers true.
TEST(UtilsTest, DoubleTapCountsFromTheFirstTap) {
    struct Case {
        const char* name;
        std::vector<int> tapFrames;
        std::vector<int> doubleTapFrames;
    };
    const Case cases[] = {
        {"two quick taps", {0, 3}, {3}},
        {"idle frames don't move the window", {0, 6}, {}},
        {"a tap after a second is a fresh first tap", {0, 12, 14}, {14}},
        {"three taps in the window fire once", {0, 1, 2}, {1}},
    };
    for (const auto& c : cases) {
        // These two carry the detector's state between frames, so each case starts with a zeroed
        // pair. Taps at frames 0 and 3 are 0.3 s apart, inside the 0.5 s window; 0 and 6 are 0.6 s
        // apart and do not fire.
        float clicked = 0, clicktime = 0;
        std::vector<int> fired;
        for (int frame = 0; frame <= 20; ++frame) {
            engine::Time::time = 5.0f + 0.1f * static_cast<float>(frame);
            const bool tap =
                std::find(c.tapFrames.begin(), c.tapFrames.end(), frame) != c.tapFrames.end();
            if (Utils::DoubleTap(clicked, clicktime, 0.5f, tap)) fired.push_back(frame);
        }
        EXPECT_EQ(fired, c.doubleTapFrames) << c.name;
    }
}

TEST(UtilsTest, ClampRotationAroundXAxis) {
    const auto pitched = engine::Quaternion::Euler(80, 0, 0);
    const auto clamped = Utils::ClampRotationAroundXAxis(pitched, -45, 45);
    // Reading the angle from x alone presumes a result scaled to w = 1, where x is tan(angle / 2),
    // about 0.414 for 45 degrees.
    EXPECT_NEAR(2 * std::atan(clamped.x) * 57.29578f, 45.0f, 1e-3f);
    // A half turn (w = 0) stays finite and is clamped too.
    const auto half = Utils::ClampRotationAroundXAxis(engine::Quaternion(1, 0, 0, 0), -60, 60);
    for (float v : {half.x, half.y, half.z, half.w})
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(2 * std::atan(half.x / half.w) * 57.29578f, 60.0f, 1e-3f);
}

TEST(ExtensionsTest, ToInt) {
    EXPECT_EQ(Extensions::ToInt("12", 0), 12);
    EXPECT_EQ(Extensions::ToInt("-7", 0), -7);
    // Text that is not wholly an integer, is empty or exceeds int yields the second argument.
    EXPECT_EQ(Extensions::ToInt("1.5", 0), 0);
    EXPECT_EQ(Extensions::ToInt("", 0), 0);
    EXPECT_EQ(Extensions::ToInt("99999999999", 0), 0);
}

TEST(ExtensionsTest, FindAndHasDuplicates) {
    const std::vector<std::string> names{"A", "B", "A", "C", "B", "A"};
    const auto dups = Extensions::FindDuplicates(names, [](const std::string& s) { return s; });
    EXPECT_EQ(dups, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(
        Extensions::FindDuplicates(std::vector<std::string>{"x", "y"}, [](const std::string& s) {
            return s;
        }).empty());
    EXPECT_TRUE(Extensions::HasDuplicates(std::vector<int>{1, 2, 1}));
    EXPECT_FALSE(Extensions::HasDuplicates(std::vector<int>{1, 2, 3}));
}

TEST(ExtensionsTest, ReplaceAllDoesNotRescanReplacedText) {
    // The replacement contains the search text, so rescanning the result would never end.
    std::string s = "{A}{A}x";
    ReplaceAll(s, "{A}", "{A}{A}");
    EXPECT_EQ(s, "{A}{A}{A}{A}x");
}

}  // namespace
