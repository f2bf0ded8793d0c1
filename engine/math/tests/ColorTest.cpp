/*
 * Checks conversions and arithmetic on colours. Float colours go to hue, saturation and value and
 * back, to byte colours and back, and to HTML text and back, with hand-worked expected values at
 * each stage. Bad input gets its own cases: a non-finite hue, a NaN channel and malformed text
 * must each give a defined result. The tests share no state, so they can run in any order.
 */
#include "engine/math/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

TEST(ColorTest, HsvRoundTrip) {
    struct Case {
        Color rgb;
        float h;
        float s;
        float v;
    };
    // Hue is a fraction of a full turn, not degrees. For (0.2, 0.4, 0.3) the spread is 0.2, so
    // saturation is 0.2 / 0.4 = 0.5 and hue is (2 + 0.1 / 0.2) / 6 = 0.41667. Gray and black have
    // no spread, and their hue is defined as 0.
    const Case cases[] = {
        {Color::red, 0.0f, 1.0f, 1.0f},
        {Color::green, 1.0f / 3.0f, 1.0f, 1.0f},
        {Color::blue, 2.0f / 3.0f, 1.0f, 1.0f},
        {Color::magenta, 5.0f / 6.0f, 1.0f, 1.0f},
        {{1.0f, 0.0f, 0.2f}, 0.96666667f, 1.0f, 1.0f},  // red side of magenta wraps near 1
        {{0.2f, 0.4f, 0.3f}, 0.41666667f, 0.5f, 0.4f},
        {Color::gray, 0.0f, 0.0f, 0.5f},
        {Color::black, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rgb.r << ", " << c.rgb.g << ", " << c.rgb.b);
        // Starting at -1, which no row expects, makes an output that was never written fail the
        // checks.
        float h = -1;
        float s = -1;
        float v = -1;
        Color::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-5f);
        EXPECT_NEAR(s, c.s, 1e-5f);
        EXPECT_NEAR(v, c.v, 1e-5f);
        EXPECT_EQ(Color::HSVToRGB(h, s, v), Color(c.rgb.r, c.rgb.g, c.rgb.b, 1.0f));
    }
    EXPECT_EQ(Color::HSVToRGB(1.0f, 1.0f, 1.0f), Color::red);  // hue wraps
    // With false as the last argument, a value of 2 is limited to 1 per channel and gives plain
    // white.
    EXPECT_EQ(Color::HSVToRGB(0.0f, 0.0f, 2.0f, false), Color::white);
    // A hue read from bad data must not turn into a NaN channel (or an undefined cast).
    for (float hue : {Math::Infinity, -Math::Infinity, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(Color::HSVToRGB(hue, 1.0f, 1.0f), Color::red) << hue;
    }
}

TEST(ColorTest, ByteConversionRoundsAndClamps) {
    // 0.5 * 255 is 127.5, which rounds up to 128; 1.2 and -0.3 clamp to the ends of the byte
    // range.
    EXPECT_EQ(Color32(Color(0.5f, 1.2f, -0.3f, 1.0f)), Color32(128, 255, 0, 255));
    EXPECT_EQ(Color32(Color(std::numeric_limits<float>::quiet_NaN(), 0, 0, 0)),
              Color32(0, 0, 0, 0));
    Color back = Color32(51, 102, 204, 255);
    EXPECT_EQ(back, Color(0.2f, 0.4f, 0.8f, 1.0f));
    // Byte interpolation drops the fraction, unlike the conversion above: halfway to 255 is 127.5
    // and gives 127.
    EXPECT_EQ(Color32::Lerp({0, 0, 0, 0}, {200, 100, 50, 255}, 0.5f), Color32(100, 50, 25, 127));
}

TEST(ColorTest, HtmlTextFormatAndParse) {
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB(Color(1.0f, 0.5f, 0.0f)), "FF8000");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(Color(0.0f, 0.0f, 1.0f, 0.0f)), "0000FF00");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(Color::clear), "00000000");

    struct Case {
        const char* text;
        Color32 expected;
    };
    // Short forms double each digit, so #F80 means FF 88 00, or 255, 136, 0. Alpha is 255 unless a
    // fourth or eighth digit position supplies it.
    const Case good[] = {
        {"#FF8000", {255, 128, 0, 255}}, {"#ff8000cc", {255, 128, 0, 204}},
        {"#F80", {255, 136, 0, 255}},    {"#F808", {255, 136, 0, 136}},
        {"red", {255, 0, 0, 255}},       {"Orange", {255, 165, 0, 255}},
        {"darkblue", {0, 0, 160, 255}},  {"grey", {128, 128, 128, 255}},
    };
    for (const Case& c : good) {
        SCOPED_TRACE(c.text);
        Color parsed;
        ASSERT_TRUE(ColorUtility::TryParseHtmlString(c.text, parsed));
        EXPECT_EQ(Color32(parsed), c.expected);
    }
    // These cover a missing #, digit counts other than 3, 4, 6 or 8, non-hex digits, trailing text
    // and a near-miss name.
    const char* bad[] = {"",         "#",       "FF8000",   "#FF",  "#FF800",
                         "#FF80000", "#GG0000", "#FF8000 ", "redd", "#FF8000FF00"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // A failed parse must leave the caller's colour as it was, so callers can preset a
        // default.
        Color untouched = Color::cyan;
        EXPECT_FALSE(ColorUtility::TryParseHtmlString(text, untouched));
        EXPECT_EQ(untouched, Color::cyan);
    }
    Color roundTrip;
    ASSERT_TRUE(ColorUtility::TryParseHtmlString(
        "#" + ColorUtility::ToHtmlStringRGBA(Color(0.1f, 0.2f, 0.3f, 0.4f)), roundTrip));
    // Rounding to a byte moves a channel by at most half a step, which is 0.5 / 255.
    EXPECT_NEAR(roundTrip.g, 0.2f, 0.5f / 255.0f);
}

TEST(ColorTest, Arithmetic) {
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.25f), Color(0.25f, 0.25f, 0.25f, 1.0f));
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 4.0f), Color::white);
    // Scaling and adding treat alpha like the other channels and do not clamp: red plus blue has
    // alpha 2.
    EXPECT_EQ(Color::red * 0.5f, Color(0.5f, 0, 0, 0.5f));
    EXPECT_EQ(Color::red + Color::blue, Color(1, 0, 1, 2));
    EXPECT_EQ(Color::white * Color(0.5f, 0.25f, 0, 1), Color(0.5f, 0.25f, 0, 1));
    // Yellow is not (1, 1, 0): its green is 235 / 255 and its blue 4 / 255.
    EXPECT_EQ(Color::yellow, Color(1.0f, 0.92156863f, 0.015686275f, 1.0f));
}

}  // namespace
}  // namespace engine
