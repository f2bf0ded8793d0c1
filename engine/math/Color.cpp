/*
 * Converts colours between float channels, bytes, hue with saturation and value, and HTML text.
 * Float channels become bytes through one rounding helper, which the hex writers reach by building
 * a Color32, so their text holds 8 bits per channel and cuts HDR values to 1. The parser works the
 * other way: it finds a name or assembles bytes, then lets Color32 convert itself to Color.
 */
#include "engine/math/Color.h"

#include "engine/math/AsciiText.h"

#include <array>
#include <cmath>
#include <optional>

namespace engine {

namespace {

// Both ends are settled before the cast, which is undefined for values a byte cannot hold. Ties go
// to the even neighbour, so 0.5 becomes 127.5 and then 128.
std::uint8_t ToByte(float channel) {
    if (!(channel > 0.0f)) return 0;  // also NaN
    if (channel >= 1.0f) return 255;
    return static_cast<std::uint8_t>(Math::Round(channel * 255.0f));
}

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

void AppendHex(std::string& out, std::uint8_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    out += kDigits[value >> 4];
    out += kDigits[value & 15];
}

struct NamedColor {
    std::string_view name;
    Color32 value;
};

// The HTML colour names designers type in data.
constexpr std::array<NamedColor, 23> kNamedColors{{
    {"red", {255, 0, 0}},       {"cyan", {0, 255, 255}},        {"blue", {0, 0, 255}},
    {"darkblue", {0, 0, 160}},  {"lightblue", {173, 216, 230}}, {"purple", {128, 0, 128}},
    {"yellow", {255, 255, 0}},  {"lime", {0, 255, 0}},          {"fuchsia", {255, 0, 255}},
    {"white", {255, 255, 255}}, {"silver", {192, 192, 192}},    {"grey", {128, 128, 128}},
    {"gray", {128, 128, 128}},  {"black", {0, 0, 0}},           {"orange", {255, 165, 0}},
    {"brown", {165, 42, 42}},   {"maroon", {128, 0, 0}},        {"green", {0, 128, 0}},
    {"olive", {128, 128, 0}},   {"navy", {0, 0, 128}},          {"teal", {0, 128, 128}},
    {"aqua", {0, 255, 255}},    {"magenta", {255, 0, 255}},
}};

}  // namespace

void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
    float max = Math::Max({rgb.r, rgb.g, rgb.b});
    float min = Math::Min({rgb.r, rgb.g, rgb.b});
    float delta = max - min;
    v = max;
    s = max > 0.0f ? delta / max : 0.0f;
    // Greys have no hue, and a zero delta must not reach the divisions below.
    if (delta <= 0.0f) {
        h = 0.0f;
        return;
    }
    float sector;
    // The largest channel picks the base sector and the other two shift it by at most one either
    // way: (1, 0.5, 0) gives sector 0.5 and hue 0.083.
    if (max == rgb.r) {
        sector = (rgb.g - rgb.b) / delta;
        // More blue than green falls just below red: (1, 0, 0.5) gives -0.5, which wraps to 5.5.
        if (sector < 0.0f) sector += 6.0f;
    } else if (max == rgb.g) {
        sector = 2.0f + (rgb.b - rgb.r) / delta;
    } else {
        sector = 4.0f + (rgb.r - rgb.g) / delta;
    }
    h = sector / 6.0f;
    // A tiny negative sector plus 6 can round to exactly 6, which has to read as hue 0.
    if (h >= 1.0f) h -= 1.0f;
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
    Color out{v, v, v, 1.0f};
    if (s > 0.0f) {
        // Subtracting the floor wraps negative hues too, so -0.25 and 0.75 both give 4.5.
        float hue = (h - std::floor(h)) * 6.0f;
        if (!std::isfinite(hue)) hue = 0.0f;  // an infinite hue has no direction: call it red
        // For a tiny negative h the wrapped value can round up to 1 and hue to 6; the modulo
        // returns that to sector 0.
        int sector = static_cast<int>(std::floor(hue)) % 6;
        float f = hue - std::floor(hue);
        // p is the lowest channel, while q falls and t rises across a sector. With s and v at 1
        // and hue at 0.5, p is 0 and t is 0.5, giving (1, 0.5, 0).
        float p = v * (1.0f - s);
        float q = v * (1.0f - s * f);
        float t = v * (1.0f - s * (1.0f - f));
        switch (sector) {
            case 0:
                out = {v, t, p, 1.0f};
                break;
            case 1:
                out = {q, v, p, 1.0f};
                break;
            case 2:
                out = {p, v, t, 1.0f};
                break;
            case 3:
                out = {p, q, v, 1.0f};
                break;
            case 4:
                out = {t, p, v, 1.0f};
                break;
            default:
                out = {v, p, q, 1.0f};
                break;
        }
    }
    if (!hdr) {
        out.r = Math::Clamp01(out.r);
        out.g = Math::Clamp01(out.g);
        out.b = Math::Clamp01(out.b);
    }
    return out;
}

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32 Color32::Lerp(const Color32& a, const Color32& b, float t) {
    t = Math::Clamp01(t);
    auto mix = [t](std::uint8_t x, std::uint8_t y) {
        // Float arithmetic lets the difference go negative. The cast drops the fraction, so 0 to
        // 255 at 0.5 gives 127.
        return static_cast<std::uint8_t>(static_cast<float>(x) +
                                         (static_cast<float>(y) - static_cast<float>(x)) * t);
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

std::string ColorUtility::ToHtmlStringRGB(const Color& color) {
    Color32 c = color;
    std::string out;
    AppendHex(out, c.r);
    AppendHex(out, c.g);
    AppendHex(out, c.b);
    return out;
}

std::string ColorUtility::ToHtmlStringRGBA(const Color& color) {
    Color32 c = color;
    std::string out = ToHtmlStringRGB(color);
    AppendHex(out, c.a);
    return out;
}

bool ColorUtility::TryParseHtmlString(std::string_view text, Color& color) {
    if (text.empty()) return false;
    // Without '#' only a table name can match, so the output of ToHtmlStringRGB needs a '#' put in
    // front before it can be read back.
    if (text[0] != '#') {
        for (const NamedColor& named : kNamedColors) {
            if (AsciiEqualsIgnoreCase(text, named.name)) {
                color = named.value;
                return true;
            }
        }
        return false;
    }
    std::string_view hex = text.substr(1);
    std::size_t length = hex.size();
    if (length != 3 && length != 4 && length != 6 && length != 8) return false;
    std::array<int, 8> digits{};
    for (std::size_t i = 0; i < length; ++i) {
        std::optional<int> digit = HexDigit(hex[i]);
        if (!digit) return false;
        digits[i] = *digit;
    }
    // Alpha starts opaque because the 3 and 6 digit forms never fill the fourth channel.
    std::array<std::uint8_t, 4> channels{0, 0, 0, 255};
    bool shortForm = length <= 4;
    std::size_t count = shortForm ? length : length / 2;
    for (std::size_t i = 0; i < count; ++i) {
        // "#F80" means "#FF8800": a short digit stands for itself twice.
        int value = shortForm ? digits[i] * 17 : digits[2 * i] * 16 + digits[2 * i + 1];
        channels[i] = static_cast<std::uint8_t>(value);
    }
    color = Color32{channels[0], channels[1], channels[2], channels[3]};
    return true;
}

}  // namespace engine
