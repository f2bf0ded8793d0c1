#pragma once

#include <string>
#include <string_view>

namespace engine {

/// The game's one text form for floats, the same on every machine and locale: up to 7
/// significant digits, trailing zeros dropped, '.' as decimal point; scientific ("1.234568E+07",
/// "1E-05") when the decimal exponent is 7 or more or -5 or less. Negative zero prints as "0";
/// NaN and the infinities print as "NaN", "Infinity" and "-Infinity".
std::string FloatToText(float value);

/// Reads what FloatToText writes, and plain decimal or scientific text ("-12", "+.5", "3.",
/// "2e-3"), NaN and Infinity in any case. The whole of text must be the number: no spaces, no
/// thousands separators, nothing after it. Values beyond the float range are rejected; values
/// too small for a float read as the nearest float (0 or a denormal). On failure value is left
/// untouched.
bool TextToFloat(std::string_view text, float& value);

}  // namespace engine
