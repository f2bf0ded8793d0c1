#pragma once

// How event lists go to and from data: the wired calls as a JSON list, and their
// references rewired when a tree is copied. Included by the .cpp files that
// register a type with an event field (and by the readers), not by the headers
// that declare such fields.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/PersistentEvent.h"
#include "engine/scene/RefContext.h"
#include "engine/scene/ValueTraits.h"

namespace engine {

namespace persistent_event_detail {
nlohmann::json CallsToJson(const std::vector<PersistentCall>& calls, RefContext& ctx);
bool CallsFromJson(std::vector<PersistentCall>& calls, const nlohmann::json& j, RefContext& ctx,
                   std::string& error);
void RemapCalls(std::vector<PersistentCall>& calls, const RefRemap& map);
}  // namespace persistent_event_detail

template <class... Args>
struct ValueTraits<PersistentEvent<Args...>> {
    using V = PersistentEvent<Args...>;
    static constexpr FieldKind kind = FieldKind::Event;
    static std::string ShortName() { return "PersistentEvent"; }
    static nlohmann::json ToJson(const V& v, RefContext& ctx) {
        return persistent_event_detail::CallsToJson(v.calls, ctx);
    }
    static bool FromJson(V& v, const nlohmann::json& j, RefContext& ctx, std::string& error) {
        return persistent_event_detail::CallsFromJson(v.calls, j, ctx, error);
    }
    static std::string ToText(const V& v) { return ToJson(v, RefContext::Default()).dump(); }
    static bool FromText(V&, std::string_view) { return false; }
    static void Remap(V& v, const RefRemap& map) {
        persistent_event_detail::RemapCalls(v.calls, map);
    }
};

}  // namespace engine
