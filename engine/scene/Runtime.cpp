/*
 * Runs the game frame by frame and owns what lives in it: objects, scenes, delayed calls,
 * routines, hooks and pending destructions. Step advances the clocks, then calls behaviours,
 * invocations and routines in a fixed order and ends with destruction and clean-up. Callbacks may
 * create or destroy things in the middle of a pass, so the passes go by index, and removal leaves
 * an empty slot or a flag instead of shifting the lists. Dead objects stay in memory in a
 * graveyard until Compact, at the end of the frame, closes the gaps and frees them. Raw pointers
 * kept for longer are paired with a life record that is checked before use.
 */
#include "engine/scene/Runtime.h"

#include <algorithm>
#include <typeindex>
#include <unordered_map>

#include "engine/base/Random.h"
#include "engine/base/Time.h"

namespace engine {
namespace {

// Float game time read back against double bookkeeping; this much slack keeps a
// wait of exactly N frames from slipping by one.
constexpr double kTimeSlack = 1e-5;

// Parents come before their children and siblings keep their order, which sets the order of the
// creation and destruction callbacks.
void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* c : go->transform()->children())
        CollectSubtree(c->gameObject(), out);
}

// Handles, not pointers: the callbacks run over these may destroy components.
std::vector<Ref<Component>> ComponentsOf(const std::vector<GameObject*>& objects) {
    std::vector<Ref<Component>> comps;
    for (GameObject* go : objects) {
        for (const auto& c : go->components())
            comps.emplace_back(c.get());
    }
    return comps;
}

struct ResetHook {
    std::string name;
    std::function<void()> fn;
};

// Not a Runtime member: hooks register during static initialisation, before anything
// may build the runtime itself.
std::vector<ResetHook>& ResetHooks() {
    static std::vector<ResetHook> hooks;
    return hooks;
}

}  // namespace

Runtime& Runtime::Get() {
    // The constructor runs inside this static's initialiser, so nothing it calls may come back
    // through Get().
    static Runtime runtime;
    return runtime;
}

Runtime::Runtime() {
    // From here on there is an active scene between calls: SetActiveScene refuses null, and
    // CloseScene and Reset supply a replacement.
    activeScene_ = CreateScene("Scene");
}

// ---- frame loop ----------------------------------------------------------------------

void Runtime::StepFrames(int frames, float seconds) {
    for (int i = 0; i < frames; ++i)
        Step(seconds);
}

// One frame, with the phases in an order that callbacks can rely on: input, starts, fixed steps,
// UI, Update, invocations, routines, animation, LateUpdate, GUI, render, end-of-frame routines,
// destruction.
void Runtime::Step(float seconds) {
    ++Time::frameCount;
    realTime_ += seconds;
    Time::unscaledDeltaTime = seconds;
    Time::unscaledTime = static_cast<float>(realTime_);
    Time::realtimeSinceStartup = realTime_;
    // Only game time is clamped and scaled. With a maximum of 0.1 and a scale of 2, a frame of 0.5
    // seconds moves time_ by 0.2 but realTime_ by 0.5.
    const double dt =
        static_cast<double>(std::min(seconds, Time::maximumDeltaTime)) * Time::timeScale;
    time_ += dt;
    Time::deltaTime = static_cast<float>(dt);
    Time::time = static_cast<float>(time_);

    RunHooks(FramePhase::Input);
    RunStarts();

    const double fixedStep = Time::fixedDeltaTime;
    // The fixed clock catches up with game time in whole steps and carries the rest over. With a
    // step of 0.02 and frames of 0.05, the first frame runs steps 0.02 and 0.04, the second 0.06,
    // 0.08 and 0.10. A step of zero skips the loop, which would otherwise not end.
    while (fixedStep > 0 && fixedTime_ + fixedStep <= time_ + kTimeSlack) {
        fixedTime_ += fixedStep;
        Time::fixedTime = static_cast<float>(fixedTime_);
        // Code called inside a fixed step reads the fixed clock through the ordinary time and
        // deltaTime. The frame's own values are put back after the loop.
        Time::time = Time::fixedTime;
        Time::deltaTime = static_cast<float>(fixedStep);
        Time::inFixedTimeStep = true;
        ForEachActive([](Behaviour* b) { b->FixedUpdate(); });
        RunHooks(FramePhase::PhysicsStep);
        ResumeRoutines(WaitKind::FixedUpdate);
        Time::inFixedTimeStep = false;
    }
    Time::time = static_cast<float>(time_);
    Time::deltaTime = static_cast<float>(dt);

    RunHooks(FramePhase::UIEvents);
    // A second pass, so that behaviours created in fixed steps or by UI events get Start before
    // their first Update in this same frame.
    RunStarts();
    ForEachActive([](Behaviour* b) { b->Update(); });
    RunInvokes();
    // WaitKind::None stands for the ordinary resume point of the frame, where waits for frames,
    // seconds, conditions, routines and operations are checked.
    ResumeRoutines(WaitKind::None);
    RunHooks(FramePhase::Animation);
    ForEachActive([](Behaviour* b) { b->LateUpdate(); });
    RunHooks(FramePhase::BeforeGUI);
    ForEachActive([](Behaviour* b) { b->OnGUI(); });
    RunHooks(FramePhase::AfterGUI);
    RunHooks(FramePhase::Render);
    ResumeRoutines(WaitKind::EndOfFrame);
    // Comes after rendering and the end-of-frame routines, so an object scheduled for destruction
    // is still there for both. Compact must follow, since it frees what was just buried.
    ProcessDestroys();
    Compact();
}

void Runtime::RunHooks(FramePhase phase) {
    // Hooks may add or remove hooks.
    std::vector<std::function<void()>> due;
    // Works on copies, so a hook removed by another hook of the same phase still runs this once,
    // and one added now waits for the next time the phase comes round.
    for (const Hook& h : hooks_) {
        if (h.phase == phase) due.push_back(h.fn);
    }
    for (auto& fn : due)
        Guard(fn);
}

int Runtime::AddHook(FramePhase phase, std::function<void()> hook) {
    const int id = nextHookId_++;
    hooks_.push_back({id, phase, std::move(hook)});
    return id;
}

void Runtime::RemoveHook(int id) {
    std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

void Runtime::RunStarts() {
    // Counts registered behaviours whose Start has not run, including inactive ones. It spares the
    // scan on frames where nothing is waiting.
    if (unstarted_ == 0) return;
    // Index loop: a Start may create behaviours, which start in the same pass.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || b->started_ || !b->awoken_ || b->destroyed_ || !b->isActiveAndEnabled()) continue;
        // Set before the call, so a nested pass or a failing Start cannot make it run a second
        // time. The cached run flags depend on started_ and have to be dropped with it.
        b->started_ = true;
        --unstarted_;
        runsValid_ = false;
        Guard([b] { b->Start(); });
    }
}

bool Runtime::Runs(const Behaviour* b) {
    return b && b->started_ && b->enabled_ && !b->destroyed_ &&
           b->gameObject()->activeInHierarchy();
}

// The flags match behaviours_ by position. Whatever changes an input of Runs, or the list itself,
// has to clear runsValid_, or a pass will act on stale flags.
void Runtime::RefreshRuns() {
    runs_.resize(behaviours_.size());
    for (size_t i = 0; i < behaviours_.size(); ++i)
        runs_[i] = Runs(behaviours_[i]) ? 1 : 0;
    runsValid_ = true;
}

template <class F>
void Runtime::ForEachActive(F&& f) {
    // Behaviours made during this pass wait for the next frame. A callback that changes
    // what the test reads sends the rest of the pass back to testing each behaviour.
    const size_t count = behaviours_.size();
    if (!runsValid_) RefreshRuns();
    // Behaviours lie all over the heap, and most callbacks do little: reading the
    // next few ahead keeps the pass from waiting on memory at every one.
    constexpr size_t kAhead = 4;
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) __builtin_prefetch(behaviours_[i + kAhead]);
        Behaviour* b = behaviours_[i];
        // Uses the cached flag while it is valid. If the callback for behaviour 3 destroys
        // behaviour 7, runsValid_ turns false and behaviour 7 is tested afresh and skipped. The
        // cache is rebuilt at the start of the next pass, not during this one.
        if (runsValid_ ? !runs_[i] : !Runs(b)) continue;
        Guard([&] { f(b); });
    }
}

// ---- invocations ---------------------------------------------------------------------

void Runtime::AddInvoke(Behaviour* b, const std::string& method, float delay, float rate) {
    // The life record is stored beside the raw pointer so that a later pass can tell whether the
    // target still exists without touching it. A negative delay counts as zero, and a negative
    // rate marks a call that is made once.
    invokes_.push_back({b, b->life(), method, time_ + std::max(0.0f, delay), rate});
}

// Only marks the entries, because a method run by RunInvokes may call this while that loop is
// walking the list. A null method matches all of the behaviour's invocations.
void Runtime::CancelInvokesOf(Behaviour* b, const std::string* method) {
    for (auto& inv : invokes_) {
        if (inv.target == b && (!method || inv.method == *method)) inv.cancelled = true;
    }
}

bool Runtime::IsInvoking(const Behaviour* b, const std::string* method) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invocation& inv) {
        return !inv.cancelled && inv.target == b && inv.life->alive &&
               (!method || inv.method == *method);
    });
}

void Runtime::RunInvokes() {
    // Invocations added by the calls below lie past this count and wait for the next frame, even
    // with no delay.
    const size_t count = invokes_.size();
    for (size_t i = 0; i < count; ++i) {
        // Copy: a call may add invocations and move the vector.
        if (invokes_[i].cancelled || !invokes_[i].life->alive) {
            invokes_[i].cancelled = true;
            continue;
        }
        // A long frame may owe a repeating call several times over.
        for (int guard = 0; guard < 1000; ++guard) {
            Invocation inv = invokes_[i];
            if (inv.cancelled || !inv.life->alive || inv.due > time_ + kTimeSlack) break;
            // The stored entry is updated before the call, so a method that cancels itself stays
            // cancelled and a single call no longer counts as pending while it runs.
            if (inv.rate < 0) {
                invokes_[i].cancelled = true;
            } else {
                // Advances from the due time and not from the clock, so late frames do not make
                // the rhythm drift.
                invokes_[i].due += inv.rate;
            }
            Guard([&] {
                if (!CallByName(*inv.target, inv.method, {})) {
                    Debug::LogError("Trying to Invoke method: " + inv.target->name() + "." +
                                    inv.method + " couldn't be called.");
                }
            });
            if (inv.rate < 0) break;
        }
    }
    // Safe to shift the list only here, once the index loop is over.
    std::erase_if(invokes_, [](const Invocation& inv) { return inv.cancelled; });
}

// ---- routines ------------------------------------------------------------------------

CoroutineHandle Runtime::StartRoutine(Behaviour* owner, Coroutine routine) {
    if (!routine.handle()) return {};
    if (!owner->gameObject()->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" + owner->name() +
                        "' is inactive!");
        return {};
    }
    auto state = std::make_shared<RoutineState>();
    state->owner = owner;
    state->ownerLife = owner->life();
    state->root = std::move(routine);
    state->top = state->root.handle();
    state->top.promise().routine = state.get();
    // Listed before its first resume, so that the body can already be found by StopRoutinesOf.
    // Resume then runs it up to its first suspension before the handle is returned.
    routines_.push_back(state);
    Resume(state);
    return CoroutineHandle(state);
}

// Clears the old wait, then lets the innermost coroutine run until it suspends or ends. A routine
// left with WaitKind::None is not picked up again by ResumeRoutines, so a suspension has to record
// what it waits for.
void Runtime::Resume(const std::shared_ptr<RoutineState>& r) {
    if (r->ended) return;
    r->wait = WaitKind::None;
    r->running = true;
    r->top.resume();
    r->running = false;
    if (r->error) {
        try {
            // Rethrown only to reach the exception's text for the log. The error ends this routine
            // and leaves the others alone.
            std::rethrow_exception(r->error);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        } catch (...) {
            Debug::LogError("Unknown exception escaped a routine");
        }
        r->ended = true;
    }
    // A stop asked for while the body ran is carried out now, because a coroutine frame must not
    // be destroyed while it is executing.
    if (r->ended || r->stopRequested) FinishRoutine(*r);
}

// May be called on a routine that has already ended, as Reset does; the steps then find nothing
// left to release.
void Runtime::FinishRoutine(RoutineState& r) {
    r.ended = true;
    r.wait = WaitKind::None;
    r.condition = nullptr;
    r.awaited.reset();
    r.operation.reset();
    // Destroying the root frame also destroys the nested frames it awaits.
    Coroutine dead = std::move(r.root);
    // Cleared before the frames go, which happens when the local coroutine leaves scope.
    // Destructors of the frames' locals therefore see a routine already marked as ended, and a
    // stop request from them returns at once.
    r.top = {};
}

void Runtime::StopRoutine(const std::shared_ptr<RoutineState>& r) {
    if (!r || r->ended) return;
    if (r->running) {
        r->stopRequested = true;
    } else {
        FinishRoutine(*r);
    }
}

void Runtime::StopRoutinesOf(Behaviour* b) {
    const size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        // A shared copy keeps the state alive even if destructors run by the stop start new
        // routines and the list moves.
        auto r = routines_[i];
        if (r->owner == b && !r->ended) StopRoutine(r);
    }
}

void Runtime::ResumeRoutines(WaitKind kind) {
    // Routines started during the pass have already run to their first wait and are left for a
    // later pass.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<RoutineState> r = routines_[i];
        if (r->ended || r->running) continue;
        if (!r->ownerLife->alive) {
            FinishRoutine(*r);
            continue;
        }
        // Keeps a wait from ending in the frame recorded as its start, even when its time or
        // condition is already met.
        const bool nextFrame = Time::frameCount > r->sinceFrame;
        bool ready = false;
        switch (r->wait) {
            case WaitKind::None:
                break;
            case WaitKind::FixedUpdate:
                ready = kind == WaitKind::FixedUpdate;
                break;
            case WaitKind::EndOfFrame:
                ready = kind == WaitKind::EndOfFrame;
                break;
            case WaitKind::NextFrame:
                ready = kind == WaitKind::None && nextFrame;
                break;
            case WaitKind::Seconds:
                // Measured on game time, so a time scale of zero holds it back, while the
                // real-time wait below carries on.
                ready = kind == WaitKind::None && nextFrame && time_ + kTimeSlack >= r->until;
                break;
            case WaitKind::RealSeconds:
                ready = kind == WaitKind::None && nextFrame &&
                        Time::realtimeSinceStartup + kTimeSlack >= r->until;
                break;
            case WaitKind::Condition:
                if (kind == WaitKind::None && nextFrame) {
                    bool value = !r->conditionWanted;
                    try {
                        value = r->condition();
                    } catch (const std::exception& e) {
                        Debug::LogException(e);
                        FinishRoutine(*r);
                        continue;
                    }
                    // One case serves both directions: with conditionWanted true the wait ends
                    // once the condition holds, with false once it no longer does.
                    ready = value == r->conditionWanted;
                }
                break;
            case WaitKind::Routine:
                // No new frame is required: if the awaited routine ended earlier in this pass, the
                // waiter goes on at once. A stopped routine counts as ended too, so stopping it
                // releases its waiter.
                ready = kind == WaitKind::None && (!r->awaited || r->awaited->ended);
                break;
            case WaitKind::Operation:
                ready = kind == WaitKind::None && (!r->operation || r->operation->isDone());
                break;
        }
        if (ready) Resume(r);
    }
}

// ---- messages ------------------------------------------------------------------------

const MessageTable& Runtime::MessagesFor(const Behaviour& b) {
    // The table is built from the first instance met of each dynamic type and then shared, so
    // DeclareMessages must depend on the type and not on the state of the instance.
    static std::unordered_map<std::type_index, std::unique_ptr<MessageTable>> tables;
    auto& slot = tables[std::type_index(typeid(b))];
    if (!slot) {
        slot = std::make_unique<MessageTable>();
        b.DeclareMessages(*slot);
    }
    return *slot;
}

bool Runtime::CallByName(Behaviour& b, const std::string& method, const MessageArg& arg) {
    const MessageTable::Handler* h = MessagesFor(b).Find(method);
    if (!h) return false;
    (*h)(b, arg);
    return true;
}

// ---- creation and activation -----------------------------------------------------------

void Runtime::Register(GameObject* go, std::unique_ptr<GameObject> owned) {
    // The slot is the object's index in objects_. DestroyObjectNow uses it to find the owning
    // pointer, and Compact renumbers it.
    go->slot_ = objects_.size();
    objects_.push_back(std::move(owned));
}

void Runtime::RegisterBehaviour(Behaviour* b) {
    b->slot_ = behaviours_.size();
    behaviours_.push_back(b);
    if (!b->started_) ++unstarted_;
    runsValid_ = false;
}

void Runtime::Unregister(Behaviour* b) {
    // The slot has to hold this very behaviour, which makes a second call harmless. It is then
    // emptied and not erased, so the indexes of running passes and of the other behaviours stay
    // right until Compact.
    if (b->slot_ >= behaviours_.size() || behaviours_[b->slot_] != b) return;
    if (!b->started_) --unstarted_;
    behaviours_[b->slot_] = nullptr;
    runsValid_ = false;
}

// Does nothing on an inactive object; OnActiveChanged calls it again when the object is switched
// on. Awake runs once in a component's life, while OnEnable runs again after each OnDisable.
void Runtime::AwakeAndEnable(Component* c) {
    GameObject* go = c->gameObject();
    if (!c->alive() || c->destroyed_ || !go->activeInHierarchy()) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        Guard([c] { c->Awake(); });
    }
    auto b = dynamic_cast<SwitchableComponent*>(c);
    // The tests are repeated because Awake may have destroyed the component, switched it off or
    // deactivated its object.
    if (b && c->alive() && !c->destroyed_ && b->enabled_ && !b->enableCalled_ &&
        go->activeInHierarchy()) {
        b->enableCalled_ = true;
        Guard([b] { b->OnEnable(); });
    }
}

void Runtime::DisableComponent(Component* c) {
    auto b = dynamic_cast<SwitchableComponent*>(c);
    // OnDisable answers an OnEnable that was called. The flag is cleared first, so a nested call
    // does not send it twice.
    if (b && b->enableCalled_) {
        b->enableCalled_ = false;
        Guard([b] { b->OnDisable(); });
    }
}

void Runtime::OnComponentAdded(Component* c) {
    if (c->gameObject()->activeInHierarchy()) AwakeAndEnable(c);
}

void Runtime::RunCreationHooks(GameObject* root) {
    std::vector<GameObject*> all;
    CollectSubtree(root, all);
    // Each component gets Awake and OnEnable together before the next one is touched, parents
    // first. A component destroyed by an earlier callback is skipped through its empty handle.
    for (const auto& c : ComponentsOf(all)) {
        if (Component* raw = c.get()) AwakeAndEnable(raw);
    }
}

void Runtime::OnActiveChanged(GameObject* root, bool nowActive) {
    if (silent_ > 0) return;
    // The objects whose state flipped: the root and each child active by itself.
    std::vector<GameObject*> changed;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        changed.push_back(go);
        const auto& kids = go->transform()->children();
        // Pushed in reverse so that the stack hands the children back in their own order. A child
        // that is switched off itself is left out with all below it, as its state in the hierarchy
        // has not changed.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            if ((*it)->gameObject()->activeSelf()) stack.push_back((*it)->gameObject());
        }
    }
    for (const auto& ref : ComponentsOf(changed)) {
        Component* c = ref.get();
        if (!c) continue;
        if (nowActive) {
            AwakeAndEnable(c);
        } else {
            DisableComponent(c);
            // Deactivating an object stops its routines, whereas disabling just the component, in
            // OnEnabledChanged, lets them run on. Pending invocations are kept in both cases.
            if (auto mb = dynamic_cast<Behaviour*>(c)) StopRoutinesOf(mb);
        }
    }
}

void Runtime::OnEnabledChanged(SwitchableComponent* b) {
    // A component that has not been awoken is left out, because AwakeAndEnable will look at its
    // enabled state when its turn comes.
    if (silent_ > 0 || !b->awoken_ || !b->gameObject()->activeInHierarchy()) return;
    if (b->enabled_) {
        AwakeAndEnable(b);
    } else {
        DisableComponent(b);
    }
}

// ---- destruction ---------------------------------------------------------------------

void Runtime::ScheduleDestroy(Object* target, float delay) {
    // Even a delay of zero only queues the target; it is destroyed by ProcessDestroys at the end
    // of the frame.
    destroys_.push_back({target, target->life(), time_ + std::max(0.0f, delay)});
}

bool Runtime::DestroyDue(const Object* target) const {
    return std::any_of(destroys_.begin(), destroys_.end(), [&](const PendingDestroy& d) {
        return d.target == target && d.life->alive && d.due <= time_ + kTimeSlack;
    });
}

void Runtime::DestroyNow(Object* target) {
    if (!target || !target->alive()) return;
    if (auto go = dynamic_cast<GameObject*>(target)) {
        DestroyObjectNow(go);
    } else if (auto t = dynamic_cast<Transform*>(target)) {
        Debug::LogError("Destroying the transform component of " + t->name() +
                        " is not allowed; destroy the object instead");
    } else if (auto c = dynamic_cast<Component*>(target)) {
        DestroyComponentNow(c);
    } else {
        Debug::LogWarning("Destroy ignored: " + target->name() + " is not a scene object");
    }
}

// The object is dead at once for every alive() test, but its memory lasts until Compact, so
// pointers held further up the call stack stay valid.
void Runtime::Bury(std::unique_ptr<Object> dead) {
    dead->Kill();
    graveyard_.push_back(std::move(dead));
}

void Runtime::DestroyObjectNow(GameObject* go) {
    // The flag is set on the whole subtree before any callback runs, so a callback that destroys
    // the object or one of its children again returns here.
    if (go->destroying_) return;
    std::vector<GameObject*> all;
    CollectSubtree(go, all);
    for (GameObject* g : all)
        g->destroying_ = true;

    for (GameObject* g : all) {
        // A copy, because callbacks may add or remove components. One removed on the way lies in
        // the graveyard, so its pointer can still be read. This first loop sends OnDisable
        // throughout the subtree before any OnDestroy.
        std::vector<Component*> comps;
        for (const auto& c : g->components())
            comps.push_back(c.get());
        for (Component* c : comps)
            DisableComponent(c);
    }
    for (GameObject* g : all) {
        std::vector<Component*> comps;
        for (const auto& c : g->components())
            comps.push_back(c.get());
        for (Component* c : comps) {
            if (auto mb = dynamic_cast<Behaviour*>(c)) {
                StopRoutinesOf(mb);
                CancelInvokesOf(mb, nullptr);
            }
            // A component that never awoke gets no OnDestroy, and one destroyed by an earlier
            // callback does not get a second.
            if (c->awoken_ && !c->destroyed_) Guard([c] { c->OnDestroy(); });
            c->destroyed_ = true;
        }
        runsValid_ = false;
    }

    Transform* t = go->transform();
    // Cut loose only after the callbacks, so that OnDestroy still sees the parent. Links inside
    // the subtree are left as they are.
    if (t->parent_) {
        t->parent_->RemoveChild(t);
        t->parent_ = nullptr;
    }
    for (GameObject* g : all) {
        for (const auto& c : g->components_) {
            if (auto mb = dynamic_cast<Behaviour*>(c.get())) Unregister(mb);
            c->Kill();
        }
        g->Kill();
        // Moving the owner out leaves a null in objects_, so the slots of the other objects still
        // match.
        graveyard_.push_back(std::move(objects_[g->slot_]));
    }
    needsCompaction_ = true;
}

void Runtime::DestroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    DisableComponent(c);
    auto mb = dynamic_cast<Behaviour*>(c);
    if (mb) {
        StopRoutinesOf(mb);
        CancelInvokesOf(mb, nullptr);
    }
    if (c->awoken_) Guard([c] { c->OnDestroy(); });
    c->destroyed_ = true;
    runsValid_ = false;
    // OnDestroy may have destroyed the whole object, which has already unregistered and buried
    // this component.
    if (!c->alive()) return;
    if (mb) Unregister(mb);
    GameObject* go = c->gameObject();
    auto& list = go->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) {
        // Ownership is taken out before the erase, which would otherwise delete the component
        // while callers may still use it.
        std::unique_ptr<Component> owned = std::move(*it);
        list.erase(it);
        Bury(std::move(owned));
    }
    needsCompaction_ = true;
}

void Runtime::ProcessDestroys() {
    // OnDestroy may schedule more; those due now go in the same frame.
    for (int round = 0; round < 16 && !destroys_.empty(); ++round) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& d : destroys_) {
            (d.due <= time_ + kTimeSlack ? due : later).push_back(d);
        }
        // Replaced before anything is destroyed, so requests made by callbacks land in the new
        // list and are seen by the next round. After 16 rounds what remains waits for the next
        // frame.
        destroys_ = std::move(later);
        if (due.empty()) break;
        for (auto& d : due) {
            // An earlier entry may have taken this target with it, such as a child of a destroyed
            // parent.
            if (d.life->alive) DestroyNow(d.target);
        }
    }
}

// Moves and renumbers slots and frees the graveyard, so it must not run while a pass over the
// lists is under way.
void Runtime::Compact() {
    std::erase_if(routines_, [](const auto& r) { return r->ended; });
    if (needsCompaction_) {
        needsCompaction_ = false;
        std::erase(objects_, nullptr);
        for (size_t i = 0; i < objects_.size(); ++i)
            objects_[i]->slot_ = i;
        std::erase(behaviours_, nullptr);
        for (size_t i = 0; i < behaviours_.size(); ++i)
            behaviours_[i]->slot_ = i;
        runsValid_ = false;
    }
    graveyard_.clear();
    closedScenes_.clear();
}

// ---- scenes --------------------------------------------------------------------------

std::vector<GameObject*> Runtime::AllObjects() const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    for (const auto& go : objects_) {
        if (go && go->alive()) out.push_back(go.get());
    }
    return out;
}

void Runtime::SetActiveScene(Scene* scene) {
    // The scene kept across scene changes cannot become active, and null leaves the current
    // choice.
    if (scene && scene != keepAlive_) activeScene_ = scene;
}

Scene* Runtime::CreateScene(const std::string& name, int buildIndex) {
    scenes_.push_back(std::make_unique<Scene>(name, buildIndex));
    scenes_.back()->handle_ = nextSceneHandle_++;
    return scenes_.back().get();
}

std::vector<Scene*> Runtime::scenes() const {
    std::vector<Scene*> out;
    for (const auto& s : scenes_) {
        if (s.get() != keepAlive_) out.push_back(s.get());
    }
    return out;
}

Scene* Runtime::keepAcrossScenesScene() {
    // Made on first request. It sits in scenes_ like the others, but listing and searching by name
    // leave it out.
    if (!keepAlive_) keepAlive_ = CreateScene("KeepAcrossScenes");
    return keepAlive_;
}

Scene* Runtime::FindScene(const std::string& name) const {
    for (const auto& s : scenes_) {
        if (s.get() != keepAlive_ && s->name() == name) return s.get();
    }
    return nullptr;
}

void Runtime::MoveGameObjectToScene(GameObject* go, Scene* scene) {
    if (!go || !scene) return;
    std::vector<GameObject*> all;
    CollectSubtree(go, all);
    // Objects store their scene individually, so the whole subtree is updated.
    for (GameObject* g : all)
        g->scene_ = scene;
}

void Runtime::CloseScene(Scene* scene) {
    if (!scene) return;
    for (GameObject* root : scene->GetRootGameObjects()) {
        // Callbacks from an earlier root may already have destroyed this one.
        if (root->alive()) DestroyObjectNow(root);
    }
    scene->loaded_ = false;
    auto it = std::find_if(scenes_.begin(), scenes_.end(),
                           [scene](const auto& s) { return s.get() == scene; });
    if (it == scenes_.end()) return;
    if (scene == keepAlive_) keepAlive_ = nullptr;
    // Freed later: callers may still hold the pointer during this frame.
    std::unique_ptr<Scene> owned = std::move(*it);
    scenes_.erase(it);
    closedScenes_.push_back(std::move(owned));
    if (activeScene_ == scene) {
        activeScene_ = nullptr;
        // The oldest remaining ordinary scene takes over, or a new empty one if there is none.
        for (const auto& s : scenes_) {
            if (s.get() != keepAlive_) {
                activeScene_ = s.get();
                break;
            }
        }
        if (!activeScene_) activeScene_ = CreateScene("Scene");
    }
}

// ---- whole-run control ---------------------------------------------------------------

void Runtime::Quit() {
    if (quitRequested_) return;
    // Set first, so a Quit called from OnApplicationQuit returns at once. The size is read anew on
    // each turn, so behaviours added by a callback are told as well.
    quitRequested_ = true;
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b && !b->destroyed_) Guard([b] { b->OnApplicationQuit(); });
    }
}

void Runtime::Reset() {
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        // Destroying the roots takes their subtrees along. This comes first, while the scenes and
        // lists that callbacks may use still exist.
        if (go && go->alive() && !go->transform()->parent()) DestroyObjectNow(go);
    }
    for (auto& r : routines_)
        FinishRoutine(*r);
    routines_.clear();
    invokes_.clear();
    destroys_.clear();
    objects_.clear();
    behaviours_.clear();
    runs_.clear();
    runsValid_ = false;
    unstarted_ = 0;
    graveyard_.clear();
    scenes_.clear();
    closedScenes_.clear();
    keepAlive_ = nullptr;
    activeScene_ = CreateScene("Scene");
    silent_ = 0;
    time_ = fixedTime_ = realTime_ = 0;
    quitRequested_ = false;
    needsCompaction_ = false;
    Time::Reset();
    Random::Reset();
    // By index: a hook may register another (a lazily made registry).
    for (size_t i = 0; i < ResetHooks().size(); ++i) {
        // Copied because a hook that registers another may move the list while it runs. Hooks
        // added through AddHook are not touched by a reset.
        const std::function<void()> fn = ResetHooks()[i].fn;
        Guard(fn);
    }
}

bool Runtime::AddResetHook(std::string name, std::function<void()> hook) {
    ResetHooks().push_back({std::move(name), std::move(hook)});
    // The constant result lets a registration be written as the initialiser of a static variable.
    return true;
}

std::vector<std::string> Runtime::ResetHookNames() {
    std::vector<std::string> names;
    for (const ResetHook& h : ResetHooks())
        names.push_back(h.name);
    return names;
}

}  // namespace engine
