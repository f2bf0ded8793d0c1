/*
 * Pins down the text form of floats in both directions. FloatToText is checked against exact
 * strings, TextToFloat against accepted and rejected inputs, and a last sweep feeds the output of
 * the first into the second. The text keeps seven significant digits, so a value may shift
 * slightly on the way through, but its text must not change when written again.
 */
#include "engine/math/FloatText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {
namespace {

TEST(FloatTextTest, WritesTheGeneralFormWithSevenDigits) {
    struct Case {
        float value;
        const char* text;
    };
    // Plain notation covers decimal exponents from -4 to 6, and anything outside uses E with a
    // sign and at least two digits. The choice follows rounding to seven digits: 0.000099999997
    // becomes 0.0001 first and so stays plain. Trailing zeros are dropped, and negative zero loses
    // its sign.
    const Case cases[] = {
        {1.5f, "1.5"},
        {-2.5f, "-2.5"},
        {123.45678f, "123.4568"},
        {100.0f, "100"},
        {1234567.0f, "1234567"},
        {1000000.0f, "1000000"},
        {9999999.0f, "9999999"},
        {1e7f, "1E+07"},
        {12345678.0f, "1.234568E+07"},
        {0.000099999997f, "0.0001"},  // rounding carries out of the scientific range
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.3333333"},
        {0.0001f, "0.0001"},
        {0.00012345f, "0.00012345"},
        {0.0000099999997f, "1E-05"},
        {1e-5f, "1E-05"},
        {0.000012345f, "1.2345E-05"},
        {-3.25e-12f, "-3.25E-12"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {std::numeric_limits<float>::max(), "3.402823E+38"},
        {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatToText(c.value), c.text) << "for " << c.value;
    }
}

TEST(FloatTextTest, ReadsNumbersAndRejectsEverythingElse) {
    struct Case {
        const char* text;
        float value;
    };
    // A sign, leading zeros, a lower-case e and a missing digit run on one side of the point are
    // all allowed.
    const Case good[] = {
        {"1.5", 1.5f},
        {"-1.5", -1.5f},
        {"+1.5", 1.5f},
        {"00012", 12.0f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"1E+07", 1e7f},
        {"1e7", 1e7f},
        {"2.5E-3", 0.0025f},
        {"1.234568E+07", 12345680.0f},
        {"1.401298E-45", std::numeric_limits<float>::denorm_min()},
        {"1E-50", 0.0f},  // below the smallest float: the nearest float, not an error
        {"0E+999", 0.0f},
        {"Infinity", std::numeric_limits<float>::infinity()},
        {"-infinity", -std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : good) {
        SCOPED_TRACE(c.text);
        float value = -123.0f;
        ASSERT_TRUE(TextToFloat(c.text, value));
        EXPECT_EQ(value, c.value);
    }
    // NaN equals nothing, itself included, so it can't go in the table above.
    float nan = 0.0f;
    ASSERT_TRUE(TextToFloat("NaN", nan));
    EXPECT_TRUE(std::isnan(nan));
    // Reading keeps the sign of zero although writing drops it. Since -0 == 0, only signbit can
    // tell them apart.
    float negativeZero = 1.0f;
    ASSERT_TRUE(TextToFloat("-0", negativeZero));
    EXPECT_TRUE(negativeZero == 0.0f && std::signbit(negativeZero));

    // The whole text must be a number, with no spaces, comma, hex or leftovers. Too large is an
    // error (1e39), whereas too small gives zero (1E-50 above).
    const char* bad[] = {"",     "+",    "-",     ".",     "e5",       "1e",       "1e+",   "1.5x",
                         " 1.5", "1.5 ", "1,5",   "0x10",  "inf",      "1e39",     "-1e39", "1..5",
                         "--1",  "NaNa", "1.5\n", "1e5.5", "\xd9\xa1", "Infinity1"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        float untouched = 42.0f;
        EXPECT_FALSE(TextToFloat(text, untouched));
        EXPECT_EQ(untouched, 42.0f);
    }
}

// The 64-bit counter matters: a 32-bit one could never exceed 0xFFFFFFFF, and the loop would not
// end. The stride visits about 57,600 patterns.
TEST(FloatTextTest, TextRoundTripsAcrossTheWholeRange) {
    // A stride through every bit pattern hits normals, denormals and both signs.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 0x00012345u) {
        float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        // Infinity and NaN would make the difference below NaN, which fails any comparison.
        if (!std::isfinite(value)) continue;
        std::string text = FloatToText(value);
        float back = 0.0f;
        ASSERT_TRUE(TextToFloat(text, back)) << text;
        // Texts are compared rather than floats because seven digits can't tell all neighbouring
        // floats apart.
        ASSERT_EQ(FloatToText(back), text);
        // Seven digits cost at most 5e-7 of the value, and reading back adds about 6e-8 more. The
        // added smallest denormal covers tiny values, where float spacing outweighs any relative
        // bound.
        ASSERT_LE(std::fabs(back - value),
                  std::fabs(value) * 5.7e-7f + std::numeric_limits<float>::denorm_min())
            << text;
    }
}

}  // namespace
}  // namespace engine
