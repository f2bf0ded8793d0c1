/*
 * Runs method calls that were wired in data, and turns lists of them into JSON and back. Invoke
 * works out which behaviours a call is meant for, then hands them to the Runtime by method name.
 * The helpers below it are what the event's ValueTraits forward to. They leave naming and
 * resolving references to the RefContext they are given, so the same code serves whatever kind of
 * file is being read or written.
 */
#include "engine/scene/PersistentEvent.h"

#include "engine/base/Debug.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/PersistentEventTraits.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Runtime.h"

namespace engine {

bool PersistentCall::Invoke(const MessageArg& eventArgument) const {
    Object* t = target.get();
    if (!t) return false;
    // The event's own argument wins over an object argument, which wins over the fixed one. An
    // objectArgument that yields null falls through to `argument`, which is monostate for calls
    // read from JSON with an "object" key.
    MessageArg arg = argument;
    if (dynamic) {
        arg = eventArgument;
    } else if (Object* o = objectArgument.get()) {
        arg = o;
    }

    // Held as Refs, not raw pointers, because a called method may destroy a behaviour further down
    // the list; the null check in the loop skips it.
    std::vector<Ref<Behaviour>> receivers;
    // An unregistered component name leaves `wanted` null, so nothing matches and the call ends in
    // the warning below.
    const TypeInfo* wanted = component.empty() ? nullptr : Reflection::Find(component);
    auto matches = [&](const Component& c) {
        if (component.empty()) return true;
        const TypeInfo* type = Reflection::TypeOf(c);
        return wanted && type && type->IsA(*wanted);
    };
    // A targeted behaviour of another type is not an error: the search moves to its game object.
    // With a Door as target and "Lamp" as component, the first Lamp beside that Door gets the
    // call.
    if (auto* b = dynamic_cast<Behaviour*>(t); b && matches(*b)) {
        receivers.emplace_back(b);
    } else {
        GameObject* go = dynamic_cast<GameObject*>(t);
        if (auto* c = dynamic_cast<Component*>(t)) go = c->gameObject();
        if (!go) return false;
        for (Behaviour* b2 : go->GetComponents<Behaviour>()) {
            if (!matches(*b2)) continue;
            receivers.emplace_back(b2);
            if (!component.empty()) break;
        }
    }

    bool answered = false;
    Runtime& rt = Runtime::Get();
    for (const auto& r : receivers) {
        Behaviour* b = r.get();
        if (!b) continue;
        // CallByName stands left of || so that it still runs once an earlier receiver has
        // answered.
        Runtime::Guard([&] { answered = rt.CallByName(*b, method, arg) || answered; });
    }
    if (!answered) {
        Debug::LogWarning("Wired call " + (component.empty() ? std::string("?") : component) + "." +
                          method + " on " + t->name() + " found no receiver");
    }
    return answered;
}

namespace persistent_event_detail {

nlohmann::json CallsToJson(const std::vector<PersistentCall>& calls, RefContext& ctx) {
    nlohmann::json out = nlohmann::json::array();
    for (const PersistentCall& c : calls) {
        nlohmann::json e;
        e["target"] = c.target ? ctx.Name(c.target.get()) : nlohmann::json();
        if (!c.component.empty()) e["component"] = c.component;
        e["method"] = c.method;
        // Same precedence as in Invoke, and at most one key is written, since CallsFromJson
        // rejects more. A monostate argument writes none.
        if (c.dynamic) {
            e["dynamic"] = true;
        } else if (c.objectArgument) {
            e["object"] = ctx.Name(c.objectArgument.get());
        } else if (auto i = std::get_if<int>(&c.argument)) {
            e["int"] = *i;
        } else if (auto f = std::get_if<float>(&c.argument)) {
            e["float"] = *f;
        } else if (auto s = std::get_if<std::string>(&c.argument)) {
            e["string"] = *s;
        }
        out.push_back(std::move(e));
    }
    return out;
}

// All or nothing: calls gather in `out` and replace `calls` only at the end, so a failure leaves
// the old list as it was. Errors carry the zero-based index: a second entry without a method gives
// "call 1: needs a "method" name".
bool CallsFromJson(std::vector<PersistentCall>& calls, const nlohmann::json& j, RefContext& ctx,
                   std::string& error) {
    if (!j.is_array()) {
        error = "expected a list of calls";
        return false;
    }
    std::vector<PersistentCall> out;
    for (size_t i = 0; i < j.size(); ++i) {
        const nlohmann::json& e = j[i];
        const std::string where = "call " + std::to_string(i) + ": ";
        if (!e.is_object() || !e.contains("method") || !e["method"].is_string()) {
            error = where + "needs a \"method\" name";
            return false;
        }
        PersistentCall c;
        c.method = e["method"].get<std::string>();
        if (e.contains("component")) {
            if (!e["component"].is_string()) {
                error = where + "\"component\" is a type name";
                return false;
            }
            c.component = e["component"].get<std::string>();
        }
        if (e.contains("target") &&
            !ValueTraits<Ref<Object>>::FromJson(c.target, e["target"], ctx, error)) {
            error = where + "target: " + error;
            return false;
        }
        // Presence counts, not value: {"int": 1, "dynamic": false} has two keys and is refused.
        int argKeys = 0;
        for (const char* key : {"int", "float", "string", "object", "dynamic"})
            argKeys += e.contains(key) ? 1 : 0;
        if (argKeys > 1) {
            error = where + "takes at most one argument";
            return false;
        }
        bool ok = true;
        if (e.contains("int")) {
            int v = 0;
            ok = ValueTraits<int>::FromJson(v, e["int"], ctx, error);
            c.argument = v;
        } else if (e.contains("float")) {
            float v = 0;
            ok = ValueTraits<float>::FromJson(v, e["float"], ctx, error);
            c.argument = v;
        } else if (e.contains("string")) {
            std::string v;
            ok = ValueTraits<std::string>::FromJson(v, e["string"], ctx, error);
            c.argument = v;
        } else if (e.contains("object")) {
            ok = ValueTraits<Ref<Object>>::FromJson(c.objectArgument, e["object"], ctx, error);
        } else if (e.contains("dynamic")) {
            // Anything but a boolean true reads as false, without an error.
            c.dynamic = e["dynamic"].is_boolean() && e["dynamic"].get<bool>();
        }
        if (!ok) {
            error = where + "argument: " + error;
            return false;
        }
        out.push_back(std::move(c));
    }
    calls = std::move(out);
    return true;
}

// Only the two references change; component and method stay as names, looked up again on every
// Invoke.
void RemapCalls(std::vector<PersistentCall>& calls, const RefRemap& map) {
    for (PersistentCall& c : calls) {
        ValueTraits<Ref<Object>>::Remap(c.target, map);
        ValueTraits<Ref<Object>>::Remap(c.objectArgument, map);
    }
}

}  // namespace persistent_event_detail
}  // namespace engine
