/*
 * Turns vectors, colours, layer masks and plain numbers into text and back, and reads them from
 * JSON. The traits at the bottom lean on the helpers at the top: text goes through ParseVector,
 * and JSON lists go through ReadFloats or ReadInts. Parsing works on locals and assigns to the
 * caller's value once the whole input has passed, so a rejected input leaves the field as it was.
 * Text is read loosely, with optional brackets and spare parts ignored, while a JSON list must
 * have an accepted length.
 */
#include "engine/scene/ValueTraits.h"

#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/math/AsciiText.h"
#include "engine/math/FloatText.h"

namespace engine {
namespace reflection_detail {

// The result is a view into the same characters, so it lives only as long as the caller's text.
// Line breaks are kept.
std::string_view Trim(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    return t;
}

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, so it has to be released with std::free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && demangled ? demangled.get() : type.name();
    // Drop template arguments' namespaces too crude to matter; keep the last name.
    const auto angle = full.find('<');
    // The search for the last "::" stops at the first '<', so a namespace inside the arguments
    // isn't taken for the type's own. "engine::Ref<engine::Transform>" gives the head
    // "engine::Ref" and returns "Ref<engine::Transform>".
    const auto head = full.substr(0, angle);
    const auto colon = head.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

std::string VectorText(const float* values, int count) {
    // One decimal with halves away from zero; "-0.0" reads as plain "0.0".
    std::string out = "(";
    for (int i = 0; i < count; ++i) {
        if (i) out += ", ";
        const double v = values[i];
        // Infinity and NaN have no digits to split, and casting them to an integer below would be
        // undefined.
        if (!std::isfinite(v)) {
            out += FloatToText(values[i]);
            continue;
        }
        // Rounding to whole tenths first lets a carry reach the integer part: 1.96 becomes 20
        // tenths, so whole is 2 and frac is 0.
        const double tenths = std::round(v * 10.0);
        const bool negative = tenths < 0;
        const double mag = std::fabs(tenths);
        const auto whole = static_cast<long long>(mag / 10.0);
        const auto frac = static_cast<int>(mag - static_cast<double>(whole) * 10.0);
        // The sign comes from the rounded value: -1.25 becomes -13 tenths and prints "-1.3", while
        // -0.04 rounds to zero and loses its minus.
        if (negative && mag > 0) out += '-';
        out += std::to_string(whole) + "." + std::to_string(frac);
    }
    return out + ")";
}

// Needs at least `count` parts and writes `values` only when each of the first `count` reads as a
// number. `count` can be at most 4, the size of `parsed`.
bool ParseVector(std::string_view text, float* values, int count) {
    // "(1.5, 2, 3)": the first part between brackets, split at commas.
    std::string_view inner = text;
    while (!inner.empty() && (inner.front() == '(' || inner.front() == ')'))
        inner.remove_prefix(1);
    // Cuts at the next bracket of either kind. Without one both finds give npos and the whole text
    // stays, so "1, 2" reads like "(1, 2)".
    inner = inner.substr(0, std::min(inner.find('('), inner.find(')')));
    std::vector<std::string_view> parts;
    while (!inner.empty()) {
        const auto comma = inner.find(',');
        std::string_view part = inner.substr(0, comma);
        // Emptiness is tested before trimming: "1,,2" gives two parts, but "1, ,2" gives three
        // with a blank one in the middle.
        if (!part.empty()) parts.push_back(Trim(part));
        if (comma == std::string_view::npos) break;
        inner.remove_prefix(comma + 1);
    }
    // Extra parts are ignored, so "(1, 2, 3)" read for two values gives 1 and 2.
    if (static_cast<int>(parts.size()) < count) return false;
    float parsed[4] = {};
    for (int i = 0; i < count; ++i) {
        if (!TextToFloat(parts[static_cast<size_t>(i)], parsed[i])) return false;
    }
    std::copy(parsed, parsed + count, values);
    return true;
}

bool ParseInt64(std::string_view text, int64_t& out) {
    text = Trim(text);
    // std::from_chars takes a leading minus but not a plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up, so "12a" fails, as does a number too large for int64_t.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = v;
    return true;
}

bool ParseBool(std::string_view text, bool& out) {
    text = Trim(text);
    if (AsciiEqualsIgnoreCase(text, "true")) {
        out = true;
        return true;
    }
    if (AsciiEqualsIgnoreCase(text, "false")) {
        out = false;
        return true;
    }
    return false;
}

std::string FloatText(double value, bool single) {
    if (single) return FloatToText(static_cast<float>(value));
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // Without a precision, std::to_chars writes the shortest text that reads back as the same
    // double.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

bool ParseFloat(std::string_view text, double& out, bool single) {
    text = Trim(text);
    float f = 0;
    if (!TextToFloat(text, f)) return false;  // accepts the spellings; precision below
    if (single) {
        out = f;
        return true;
    }
    // Reads the text again at full precision, since a widened float would turn 0.1 into about
    // 0.1000000015. Where from_chars can't take the whole text, the float already read is used.
    double d = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    out = (ec == std::errc() && end == text.data() + text.size()) ? d : f;
    return true;
}

// The list must have exactly `count` items, at most 4, and whole numbers count as numbers too.
bool ReadFloats(const nlohmann::json& j, float* values, int count, std::string& error) {
    if (!j.is_array() || static_cast<int>(j.size()) != count) {
        error = "expected a list of " + std::to_string(count) + " numbers";
        return false;
    }
    float parsed[4] = {};
    for (int i = 0; i < count; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) {
            error = "expected a list of " + std::to_string(count) + " numbers";
            return false;
        }
        parsed[i] = j[static_cast<size_t>(i)].get<float>();
    }
    std::copy(parsed, parsed + count, values);
    return true;
}

}  // namespace reflection_detail

bool ValueTraits<Color>::FromJson(Color& v, const nlohmann::json& j, RefContext&,
                                  std::string& error) {
    if (j.is_string()) {
        Color c;
        if (!ColorUtility::TryParseHtmlString(j.get<std::string>(), c)) {
            error = "'" + j.get<std::string>() + "' is not a colour";
            return false;
        }
        v = c;
        return true;
    }
    // Three numbers mean an opaque colour, so alpha is filled in as 1.
    if (j.is_array() && j.size() == 3) {
        float rgb[3];
        if (!reflection_detail::ReadFloats(j, rgb, 3, error)) return false;
        v = Color(rgb[0], rgb[1], rgb[2], 1);
        return true;
    }
    float rgba[4];
    if (!reflection_detail::ReadFloats(j, rgba, 4, error)) {
        // Replaces the message from ReadFloats, which would mention only the list of four.
        error = "expected [r, g, b], [r, g, b, a] or \"#RRGGBB\"";
        return false;
    }
    v = Color(rgba[0], rgba[1], rgba[2], rgba[3]);
    return true;
}

std::string ValueTraits<Color>::ToText(const Color& v) {
    return "RGBA(" + FloatToText(v.r) + ", " + FloatToText(v.g) + ", " + FloatToText(v.b) + ", " +
           FloatToText(v.a) + ")";
}

bool ValueTraits<Color>::FromText(Color& v, std::string_view t) {
    float c[4];
    std::string_view inner = t;
    // Strips the prefix ToText writes, leaving "(r, g, b, a)" for ParseVector. Plain bracketed
    // numbers work too, but all four are required.
    if (inner.substr(0, 4) == "RGBA") inner.remove_prefix(4);
    if (!reflection_detail::ParseVector(inner, c, 4)) return false;
    v = Color(c[0], c[1], c[2], c[3]);
    return true;
}

namespace {
bool ReadInts(const nlohmann::json& j, int* out, int count, std::string& error) {
    if (!j.is_array() || static_cast<int>(j.size()) != count) {
        error = "expected a list of " + std::to_string(count) + " whole numbers";
        return false;
    }
    int parsed[3] = {};
    for (int i = 0; i < count; ++i) {
        // The int traits reject fractions and out-of-range numbers and set `error`. They ignore
        // the context, so the default one will do.
        if (!ValueTraits<int>::FromJson(parsed[i], j[static_cast<size_t>(i)], RefContext::Default(),
                                        error))
            return false;
    }
    std::copy(parsed, parsed + count, out);
    return true;
}

bool ParseInts(std::string_view t, int* out, int count) {
    float f[3];
    if (!reflection_detail::ParseVector(t, f, count)) return false;
    for (int i = 0; i < count; ++i) {
        // NaN differs from itself and fails the first test; infinity passes it and fails the
        // second. The limit sits below the int maximum of 2147483647, which keeps the cast
        // defined.
        if (f[i] != std::floor(f[i]) || std::fabs(f[i]) > 2.1e9f) return false;
        out[i] = static_cast<int>(f[i]);
    }
    return true;
}
}  // namespace

bool ValueTraits<Vector2Int>::FromJson(Vector2Int& v, const nlohmann::json& j, RefContext&,
                                       std::string& error) {
    int c[2];
    if (!ReadInts(j, c, 2, error)) return false;
    v = Vector2Int(c[0], c[1]);
    return true;
}
std::string ValueTraits<Vector2Int>::ToText(const Vector2Int& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
}
bool ValueTraits<Vector2Int>::FromText(Vector2Int& v, std::string_view t) {
    int c[2];
    if (!ParseInts(t, c, 2)) return false;
    v = Vector2Int(c[0], c[1]);
    return true;
}

bool ValueTraits<Vector3Int>::FromJson(Vector3Int& v, const nlohmann::json& j, RefContext&,
                                       std::string& error) {
    int c[3];
    if (!ReadInts(j, c, 3, error)) return false;
    v = Vector3Int(c[0], c[1], c[2]);
    return true;
}
std::string ValueTraits<Vector3Int>::ToText(const Vector3Int& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ")";
}
bool ValueTraits<Vector3Int>::FromText(Vector3Int& v, std::string_view t) {
    int c[3];
    if (!ParseInts(t, c, 3)) return false;
    v = Vector3Int(c[0], c[1], c[2]);
    return true;
}

bool ValueTraits<LayerMask>::FromJson(LayerMask& v, const nlohmann::json& j, RefContext& ctx,
                                      std::string& error) {
    if (j.is_array()) {
        int bits = 0;
        for (const auto& name : j) {
            const int layer =
                name.is_string() ? LayerMask::NameToLayer(name.get<std::string>()) : -1;
            // An item that isn't a string also arrives here as -1, so one bad entry rejects the
            // list and leaves the mask alone.
            if (layer < 0) {
                error = "unknown layer " + name.dump();
                return false;
            }
            // Layers 0 and 3 give 1 | 8 = 9. Repeated names change nothing, and an empty list
            // gives the mask 0.
            bits |= 1 << layer;
        }
        v.value = bits;
        return true;
    }
    return ValueTraits<int>::FromJson(v.value, j, ctx, error);
}

}  // namespace engine
