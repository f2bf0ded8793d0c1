// The world file's text forms: the key-value text of the store, and the scrambled form
// that goes to disk.
//
// Scrambling: the text's UTF-8 bytes, last byte first, each written as its decimal
// value and a "+" ("104+105+" for "ih"). Then every byte token of the table below
// becomes a two-letter code, one pair after the other in table order. The table is
// built so that unscrambling can never go wrong:
// - every first text is one byte's number with its "+": a match lies inside a single
//   token and never joins the end of one byte to the start of the next (a "48+" inside
//   "148+" leaves "1" and the code, which comes back as "148+");
// - every code is an upper-case letter and a lower-case one, and nothing else in the
//   scrambled text is a letter, so a code can only be found where it was written: a
//   letter pair across two codes would start with a lower-case letter;
// - three-digit tokens come first, so they are replaced whole before their last two
//   digits could match a shorter one.
// The tokens are the bytes that world-state text uses most (the separators' UTF-8
// bytes, digits, punctuation, common letters).
#include <array>

#include "persistence/DataFactory.h"

namespace {

constexpr char kKeyEnd[] = "\u00A1";    // "¡" between a key and its value
constexpr char kValueEnd[] = "\u00BF";  // "¿" after a value

// 52 pairs: byte token, code.
constexpr std::array<const char*, 104> CryptAssocs = {
    "226+", "Ak", "146+", "Bk", "182+", "Ck", "183+", "Dk",  //
    "184+", "Ek", "185+", "Fk", "194+", "Gk", "161+", "Hk",  //
    "191+", "Ik", "124+", "Jk", "101+", "Kk", "105+", "Lk",  //
    "110+", "Mk", "111+", "Nk", "114+", "Ok", "115+", "Pk",  //
    "116+", "Qk", "108+", "Rk", "117+", "Sk", "100+", "Tk",  //
    "109+", "Uk", "103+", "Vk", "104+", "Wk", "112+", "Xk",  //
    "102+", "Yk", "118+", "Zk", "48+",  "Aw", "49+",  "Bw",  //
    "50+",  "Cw", "51+",  "Dw", "52+",  "Ew", "53+",  "Fw",  //
    "54+",  "Gw", "55+",  "Hw", "56+",  "Iw", "57+",  "Jw",  //
    "46+",  "Kw", "44+",  "Lw", "32+",  "Mw", "40+",  "Nw",  //
    "41+",  "Ow", "45+",  "Pw", "97+",  "Qw", "99+",  "Rw",  //
    "83+",  "Sw", "73+",  "Tw", "84+",  "Uw", "86+",  "Vw",  //
    "66+",  "Ww", "70+",  "Xw", "95+",  "Yw", "65+",  "Zw",
};

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
        out.append(text.substr(start, at - start));
        out.append(to);
        start = at + from.size();
    }
    out.append(text.substr(start));
    return out;
}

}  // namespace

std::string DataFactory::ComposeData(const std::map<std::string, std::string>& store) {
    const auto clean = [](const std::string& s) {
        return ReplaceAll(ReplaceAll(s, kValueEnd, "?"), kKeyEnd, "!");
    };
    std::string out;
    for (const auto& [key, value] : store)
        out += clean(key) + kKeyEnd + clean(value) + kValueEnd;
    return out;
}

std::map<std::string, std::string> DataFactory::ParseData(std::string_view text) {
    std::map<std::string, std::string> store;
    const std::string_view end = kValueEnd;
    const std::string_view keyEnd = kKeyEnd;
    size_t start = 0;
    while (start < text.size()) {
        const auto stop = text.find(end, start);
        const auto part = text.substr(start, stop == std::string_view::npos ? stop : stop - start);
        if (const auto split = part.find(keyEnd); split != std::string_view::npos) {
            store.insert_or_assign(std::string(part.substr(0, split)),
                                   std::string(part.substr(split + keyEnd.size())));
        }
        if (stop == std::string_view::npos) break;
        start = stop + end.size();
    }
    return store;
}

std::string DataFactory::Encrypt(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 4);
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        out += std::to_string(static_cast<unsigned char>(*it));
        out += '+';
    }
    for (size_t i = 0; i < CryptAssocs.size(); i += 2)
        out = ReplaceAll(out, CryptAssocs[i], CryptAssocs[i + 1]);
    return out;
}

std::optional<std::string> DataFactory::Decrypt(std::string_view text) {
    std::string tokens(text);
    for (size_t i = 0; i < CryptAssocs.size(); i += 2)
        tokens = ReplaceAll(tokens, CryptAssocs[i + 1], CryptAssocs[i]);
    std::string bytes;
    bytes.reserve(tokens.size() / 3);
    size_t start = 0;
    while (start < tokens.size()) {
        auto stop = tokens.find('+', start);
        if (stop == std::string::npos) stop = tokens.size();
        if (stop > start) {
            unsigned value = 0;
            for (size_t i = start; i < stop; ++i) {
                const char c = tokens[i];
                if (c < '0' || c > '9') return std::nullopt;
                value = value * 10 + static_cast<unsigned>(c - '0');
                if (value > 255) return std::nullopt;
            }
            bytes += static_cast<char>(value);
        }
        start = stop + 1;
    }
    return std::string(bytes.rbegin(), bytes.rend());
}

std::vector<uint8_t> DataFactory::StringToBytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string DataFactory::BytesToString(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}
