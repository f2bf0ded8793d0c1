/*
 * Writes floats as text and reads them back without consulting the C locale. The writer takes
 * rounded scientific text from std::to_chars, splits it into sign, digits and exponent, and lays
 * these out again in plain or scientific form. The reader checks the grammar itself before
 * std::from_chars computes the value, counting digits on the way so that an out-of-range result
 * can be told apart as too large or too small. Seven digits do not identify every float, so a
 * value read back can differ slightly from the one written.
 */
#include "engine/math/FloatText.h"

#include "engine/math/AsciiText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace engine {

namespace {

constexpr int kSignificantDigits = 7;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string FloatToText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0.0f ? "-Infinity" : "Infinity";
    if (value == 0.0f) return "0";  // negative zero too: saves must not flicker between the two

    // Shortest correct rounding to 7 digits, independent of the C locale: "d.dddddde+XX".
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value,
                                      std::chars_format::scientific, kSignificantDigits - 1);
    (void)error;  // 32 characters always hold a 7-digit float
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));

    bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    // For 1234.5 the text is 1.234500e+03, which leaves digits 12345 once the zeros are stripped,
    // and exponent 3.
    std::size_t e = text.find('e');
    std::string digits;
    digits += text[0];
    digits += text.substr(2, e - 2);  // skip the point
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    // std::from_chars accepts a leading minus but not a plus.
    if (exponentText.front() == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    if (exponent >= kSignificantDigits || exponent <= -5) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += exponent < 0 ? "E-" : "E+";
        int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    } else if (exponent >= 0) {
        // Exponent 3 puts four digits before the point: 12345 becomes 1234.5, while 12 is padded
        // to 1200.
        std::size_t wholeDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= wholeDigits) {
            out += digits;
            out.append(wholeDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, wholeDigits);
            out += '.';
            out.append(digits, wholeDigits);
        }
    } else {
        out += "0.";
        // Exponent -3 needs two zeros after the point, so a single digit 5 becomes 0.005.
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    }
    return out;
}

bool TextToFloat(std::string_view text, float& value) {
    bool negative = false;
    std::string_view body = text;
    // The sign is taken off here because std::from_chars refuses a plus; it is applied again when
    // the value is stored. A second sign then fails the digit checks.
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    if (AsciiEqualsIgnoreCase(body, "infinity")) {
        value = negative ? -kInfinity : kInfinity;
        return true;
    }
    if (AsciiEqualsIgnoreCase(body, "nan")) {
        value = std::numeric_limits<float>::quiet_NaN();
        return true;
    }

    // Check the form ourselves: from_chars alone would also take "inf", hex-free prefixes and
    // stop quietly at trailing junk.
    std::size_t i = 0;
    std::size_t wholeDigits = 0;
    std::size_t fractionDigits = 0;
    int firstNonZero = -1;  // position among all mantissa digits
    while (i < body.size() && IsDigit(body[i])) {
        if (firstNonZero < 0 && body[i] != '0') firstNonZero = static_cast<int>(wholeDigits);
        ++wholeDigits;
        ++i;
    }
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && IsDigit(body[i])) {
            if (firstNonZero < 0 && body[i] != '0') {
                firstNonZero = static_cast<int>(wholeDigits + fractionDigits);
            }
            ++fractionDigits;
            ++i;
        }
    }
    // Empty text, a lone sign and a lone point end here; digits on either side of the point are
    // enough.
    if (wholeDigits + fractionDigits == 0) return false;
    long long exponent = 0;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
            negativeExponent = body[i] == '-';
            ++i;
        }
        if (i >= body.size() || !IsDigit(body[i])) return false;
        while (i < body.size() && IsDigit(body[i])) {
            // Later digits are still consumed but no longer added, so the exponent stays below
            // 1000000 and a long run of digits cannot overflow it.
            if (exponent < 100000) exponent = exponent * 10 + (body[i] - '0');
            ++i;
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (i != body.size()) return false;

    // A mantissa of zeros is zero whatever the exponent, so 0e999 is settled here, before any
    // range check could refuse it.
    if (firstNonZero < 0) {
        value = negative ? -0.0f : 0.0f;
        return true;
    }
    const char* first = body.data();
    const char* last = body.data() + body.size();
    float parsed = 0.0f;
    auto [end, error] = std::from_chars(first, last, parsed, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Decimal exponent of the leading digit tells overflow from underflow.
        long long magnitude = static_cast<long long>(wholeDigits) - 1 - firstNonZero + exponent;
        // For 12e40 the sum is 2 - 1 - 0 + 40 = 41, too large, so the text is refused. For
        // 0.001e-50 it is 1 - 1 - 3 - 50 = -53, too small, so the text is read as a tiny value.
        if (magnitude >= 0) return false;
        // std::from_chars leaves its output unchanged on a range error, so the text is read again
        // as a double and narrowed to a denormal or 0. Text too small even for a double becomes 0.
        double tiny = 0.0;
        auto [tinyEnd, tinyError] = std::from_chars(first, last, tiny, std::chars_format::general);
        parsed = tinyError == std::errc{} && tinyEnd == last ? static_cast<float>(tiny) : 0.0f;
    } else if (error != std::errc{} || end != last) {
        return false;
    }
    value = negative ? -parsed : parsed;
    return true;
}

}  // namespace engine
