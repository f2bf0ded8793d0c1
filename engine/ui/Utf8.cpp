/*
 * Converts between UTF-8 bytes and code points. Decode validates and drops what is malformed,
 * Append writes one code point and Encode repeats it over a string, while Length only counts.
 */
#include "engine/ui/Utf8.h"

namespace engine {

std::u32string Utf8::Decode(std::string_view text, bool* valid) {
    std::u32string out;
    bool ok = true;
    size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        // Smallest value that needs this many bytes; anything lower is an overlong form, such as
        // C0 80 for 0.
        char32_t minimum = 0;
        if (b0 < 0x80) {
            out += static_cast<char32_t>(b0);
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1;
            c = b0 & 0x1F;
            minimum = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2;
            c = b0 & 0x0F;
            minimum = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3;
            c = b0 & 0x07;
            minimum = 0x10000;
        } else {
            ok = false;
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool good = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= text.size() || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
                good = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            c = (c << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
        }
        if (!good || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            ok = false;
            // A complete sequence with a forbidden value is skipped whole. A broken one loses only
            // its lead byte, so the next byte is read afresh: E2 41 still yields 'A'.
            i = good ? j : i + 1;
            continue;
        }
        out += c;
        i = j;
    }
    if (valid) *valid = ok;
    return out;
}

// Picks the length by range and does not validate, so c must be a valid code point. 0xE9 becomes
// C3 A9.
void Utf8::Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf8::Encode(std::u32string_view text) {
    std::string out;
    // One byte per code point is the minimum; text beyond ASCII grows the buffer further.
    out.reserve(text.size());
    for (char32_t c : text)
        Append(out, c);
    return out;
}

size_t Utf8::Length(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text) {
        // Counts the bytes that are not continuations, so C3 A9 counts once.
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

}  // namespace engine
