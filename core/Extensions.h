#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/scene/Event.h"

namespace engine {
class NavMeshAgent;
}

/// Small shared operations on text, events and lists.
class Extensions {
public:
    /// The whole number the text spells, or 0 when it doesn't parse ("1.5", "" → 0).
    /// `errVal` is overwritten as the parser does and otherwise unused.
    static int ToInt(std::string_view value, int errVal = 0);

    /// Clears the agent's path and stops it.
    static void ResetMovement(engine::NavMeshAgent* agent);

    /// Drops every listener of the event, then adds `call`.
    template <class... A, class F>
    static void SetListener(engine::Event<A...>& event, F&& call) {
        event.Clear();
        event.Add(std::forward<F>(call));
    }

    /// The keys that occur more than once, each once, in order of first occurrence.
    template <class T, class KeySelector>
    static auto FindDuplicates(const std::vector<T>& list, KeySelector keySelector) {
        using Key = std::decay_t<decltype(keySelector(list.front()))>;
        std::unordered_map<Key, int> counts;
        std::vector<Key> order;
        for (const auto& item : list) {
            Key k = keySelector(item);
            if (counts[k]++ == 0) order.push_back(k);
        }
        std::vector<Key> result;
        for (const auto& k : order) {
            if (counts[k] > 1) result.push_back(k);
        }
        return result;
    }

    /// True when the list has fewer distinct elements than elements.
    template <class T>
    static bool HasDuplicates(const std::vector<T>& list) {
        std::unordered_set<T> seen(list.begin(), list.end());
        return seen.size() < list.size();
    }
};

/// Replaces every occurrence of `from` in `text`, left to right.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);
