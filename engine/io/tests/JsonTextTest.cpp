/*
 * Checks both ways JsonText::Parse can refuse a text: the depth limit, tested before parsing, and
 * the parser's own errors. Nested builds texts of an exact depth, and the wording of the error
 * tells which of the two refused.
 */
#include "engine/io/JsonText.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Nested(3) gives "[[[1]]]"; with an object opener that carries a key, a depth of 2 gives
// {"a":{"a":1}}.
std::string Nested(int depth, const std::string& open = "[", const std::string& close = "]") {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += "1";
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

TEST(JsonTextTest, NestingPastTheLimitIsRefusedAndEverythingElseParses) {
    constexpr int limit = JsonText::kMaxDepth;
    struct Case {
        std::string text;
        bool read;
    };
    const std::string keyed = R"({"a":)";
    const Case cases[] = {
        {Nested(limit), true},
        {Nested(limit + 1), false},
        {Nested(5000), false},
        {Nested(limit + 1, keyed, "}"), false},
        // Brackets inside strings, escaped quotes included, are no nesting.
        {"[\"" + std::string(5000, '[') + "\\\"" + std::string(5000, '{') + "\"]", true},
        // Closing lists again and again never nests deeper.
        {[&] {
             // Holds 20001 opening brackets but peaks at depth 3: the outer list plus the two in
             // each "[[]],". A count that ignored closing brackets would refuse it.
             std::string t = "[";
             for (int i = 0; i < 10000; ++i)
                 t += "[[]],";
             return t + "1]";
         }(),
         true},
    };
    for (const Case& c : cases) {
        std::string error;
        auto value = JsonText::Parse(c.text, error);
        // Only the first 40 characters go into a failure message, since some texts run to
        // thousands.
        EXPECT_EQ(value.has_value(), c.read) << c.text.substr(0, 40);
        if (!c.read) {
            EXPECT_NE(error.find("deeper than " + std::to_string(limit)), std::string::npos)
                << error;
        }
    }
}

TEST(JsonTextTest, InvalidTextIsRefusedWithTheParsersReason) {
    // None of these nests past the limit, so the refusal has to come from the parser. They cover
    // empty input, unfinished values, stray bytes, text after a complete value and a trailing
    // comma.
    for (const char* text : {"", "{\"a\": ", "[1, 2", "\x01\x02", "{} x", "[1,]"}) {
        std::string error;
        EXPECT_FALSE(JsonText::Parse(text, error)) << text;
        EXPECT_NE(error.find("not valid JSON"), std::string::npos) << error;
    }
    std::string error;
    auto v = JsonText::Parse(R"({"k": [1, "two", {"x": null}]})", error);
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["k"][1], "two");
}

}  // namespace
}  // namespace engine
