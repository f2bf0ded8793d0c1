/*
 * Parses whole numbers out of text, swaps placeholders in text and halts a navigation agent. Each
 * function works alone and keeps no state; ReplaceAll edits the caller's string in place.
 */
#include "core/Extensions.h"

#include <charconv>

#include "engine/navigation/NavMeshAgent.h"

int Extensions::ToInt(std::string_view value, int errVal) {
    errVal = 0;
    // Blanks around the number are allowed, as the usual integer parsers do.
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    int result = 0;
    const char* first = value.data();
    const char* last = value.data() + value.size();
    // std::from_chars accepts a minus sign but no plus, so "+42" needs its sign skipped here.
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, result);
    // Text left over after the digits fails the parse too: "12abc" stops at the "a", short of
    // last.
    if (ec != std::errc() || ptr != last || first == last) return errVal;
    return result;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // An empty pattern matches at every position, so the loop would never end.
    if (from.empty()) return;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Continuing behind the inserted text keeps a replacement that contains the pattern from
        // being replaced again without end.
        pos += to.size();
    }
}

void Extensions::ResetMovement(engine::NavMeshAgent* agent) {
    if (!agent) return;
    agent->ResetPath();
    agent->SetVelocity(engine::Vector3::zero);
}
