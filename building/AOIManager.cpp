/*
 * Keeps the registered finders and targets and works out which targets are in range. UpdateAOI
 * refreshes the cached positions, then queues ComputeAOI through ThreadManager. ComputeAOI passes
 * each target to HandleAOI, directly or by way of the main-thread queue, and HandleAOI delivers
 * the result to the target. The finder handed along only says whose move started the evaluation;
 * the range test looks at all registered finders.
 */
#include "building/AOIManager.h"

#include <algorithm>
#include <memory>

#include "building/BaseAOIFinder.h"
#include "building/BaseAOITarget.h"
#include "building/ThreadManager.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {
struct State {
    std::vector<BaseAOIFinder*> finders;
    std::vector<BaseAOITarget*> targets;
};
// Built on first use, so it is ready even for a caller that runs during static initialisation.
State& state() {
    static State s;
    return s;
}

// Nothing reads this value: it exists so that its initialiser registers the hook at start-up.
[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("AOIManager", [] { AOIManager::Reset(); });

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    // Null and repeated items are ignored, and the order of registration is kept.
    if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void RemoveIfThere(std::vector<T*>& list, T* item) {
    std::erase(list, item);
}
}  // namespace

// Finders and targets take themselves out when disabled or destroyed, so the raw
// pointers here are always live ones.
const std::vector<BaseAOIFinder*>& AOIManager::finders() {
    return state().finders;
}

const std::vector<BaseAOITarget*>& AOIManager::targets() {
    return state().targets;
}

void AOIManager::AddFinder(BaseAOIFinder* finder) {
    AddOnce(state().finders, finder);
}

void AOIManager::RemoveFinder(BaseAOIFinder* finder) {
    RemoveIfThere(state().finders, finder);
}

void AOIManager::AddTarget(BaseAOITarget* target) {
    auto& list = state().targets;
    if (!target || std::find(list.begin(), list.end(), target) != list.end()) return;
    // Cached at once, so a test made before the next UpdatePositions doesn't see the field's
    // default.
    target->aoiPosition = target->transform()->position();
    list.push_back(target);
}

void AOIManager::RemoveTarget(BaseAOITarget* target) {
    RemoveIfThere(state().targets, target);
}

void AOIManager::UpdatePositions() {
    for (BaseAOITarget* t : state().targets)
        t->aoiPosition = t->transform()->position();
    for (BaseAOIFinder* f : state().finders)
        f->aoiPosition = f->transform()->position();
}

void AOIManager::UpdateAOI(BaseAOIFinder* finder) {
    if (!finder) return;
    Ref<BaseAOIFinder> handle(finder);
    auto task = std::make_shared<ThreadTask<Ref<BaseAOIFinder>>>(
        [](Ref<BaseAOIFinder> f) {
            if (f) ComputeAOI(f.get());
        },
        handle);
    // Has to come before the task is queued, or the evaluation could test positions left from an
    // earlier one.
    UpdatePositions();
    ThreadManager::RunOnEdifexThread(std::move(task));
}

void AOIManager::ComputeAOI(BaseAOIFinder* finder) {
    // A copy: switching groups on the main thread may register or drop targets.
    const std::vector<BaseAOITarget*> targets = state().targets;
    for (BaseAOITarget* target : targets) {
        // The target chooses where its InZone runs: on the thread running this loop, or later on
        // the main thread.
        if (target->useMultiThreadZoneSearch()) {
            HandleAOI(target, finder, false);
        } else {
            Ref<BaseAOITarget> t(target);
            Ref<BaseAOIFinder> f(finder);
            ThreadManager::RunOnMainThread(
                std::make_shared<ThreadTask<Ref<BaseAOITarget>, Ref<BaseAOIFinder>>>(
                    [](Ref<BaseAOITarget> tt, Ref<BaseAOIFinder> ff) {
                        if (tt && ff) HandleAOI(tt.get(), ff.get(), true);
                    },
                    t, f));
        }
    }
}

void AOIManager::HandleAOI(BaseAOITarget* target, BaseAOIFinder* finder, bool onMainThread) {
    if (!target || !finder) return;
    const bool inZone = AnyFinderReaches(*target);
    // With calculateDuplicates on, a target whose inRange is already true gets nothing for another
    // true. With it off, each result is delivered, changed or not.
    if (target->calculateDuplicates() && inZone == target->inRange) return;
    if (onMainThread) {
        target->HandleAOI(finder, inZone);
        return;
    }
    ThreadManager::RunOnMainThread(
        std::make_shared<ThreadTask<Ref<BaseAOITarget>, Ref<BaseAOIFinder>, bool>>(
            [](Ref<BaseAOITarget> t, Ref<BaseAOIFinder> f, bool value) {
                // Both handles are tested again here, because this runs some time after it was
                // queued.
                if (t && f) t->HandleAOI(f.get(), value);
            },
            Ref<BaseAOITarget>(target), Ref<BaseAOIFinder>(finder), inZone));
}

// One finder in reach is enough; with none registered the answer is false.
bool AOIManager::AnyFinderReaches(const BaseAOITarget& target) {
    for (const BaseAOIFinder* f : state().finders) {
        if (target.InZone(f->aoiPosition, f->radius)) return true;
    }
    return false;
}

bool AOIManager::AnyFinderWithin(const Vector3& point) {
    for (const BaseAOIFinder* f : state().finders) {
        // The edge counts as inside: a point exactly 20 away from a finder of radius 20 is within
        // reach.
        if (Vector3::Distance(point, f->aoiPosition) <= f->radius) return true;
    }
    return false;
}

void AOIManager::Reset() {
    state() = State{};
}
