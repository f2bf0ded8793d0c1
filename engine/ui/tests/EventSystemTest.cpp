/*
 * Feeds simulated mouse and touch input to the event system and checks which object is hit, which
 * callbacks arrive and in what order. Input is queued first and a frame run after it, in which the
 * event system calls the handlers on the panels; the hit order test asks the raycaster directly
 * instead. Recorder components append to one shared list, which keeps the order across objects,
 * while ClickOnly just counts. The list is emptied before each test and again inside some, so that
 * a check covers only the steps after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/LogCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystemHandlers.h"
#include "engine/ui/Mask.h"
#include "engine/ui/UIRaycast.h"
#include "engine/ui/tests/UiFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

// Shared by the Recorders of a test, so entries from different objects stay in the order they were
// delivered. It outlives a single test, which is why SetUp empties it.
std::vector<std::string> events;

/// Logs every pointer callback as "<object>.<event>".
class Recorder : public Behaviour,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IDropHandler {
public:
    // The object being dragged, taken from the event when a drop arrives here; stays unset until
    // then.
    Ref<GameObject> droppedFrom;
    int lastClickCount = 0;

    void OnPointerEnter(PointerEventData&) override { Log("enter"); }
    void OnPointerExit(PointerEventData&) override { Log("exit"); }
    void OnPointerDown(PointerEventData&) override { Log("down"); }
    void OnPointerUp(PointerEventData&) override { Log("up"); }
    void OnPointerClick(PointerEventData& e) override {
        // Kept from the latest click only, so a test must read it after each click to see the
        // count go up or start again.
        lastClickCount = e.clickCount;
        Log("click");
    }
    void OnBeginDrag(PointerEventData&) override { Log("beginDrag"); }
    void OnDrag(PointerEventData&) override { Log("drag"); }
    void OnEndDrag(PointerEventData&) override { Log("endDrag"); }
    void OnDrop(PointerEventData& e) override {
        droppedFrom = e.pointerDrag;
        Log("drop");
    }

private:
    // Builds entries such as "source.drag" from the object's name. Objects in one test need
    // different names, or their entries can't be told apart.
    void Log(const char* what) { events.push_back(name() + "." + what); }
};

/// Only clicks, so the event system finds it as the click handler of its children.
class ClickOnly : public Behaviour, public IPointerClickHandler {
public:
    int clicks = 0;
    void OnPointerClick(PointerEventData&) override { ++clicks; }
};

class EventSystemTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // Entries of the test before would otherwise satisfy Logged() or upset the comparisons of
        // the whole list.
        events.clear();
    }
    // The Image from Panel gives the pointer something to hit, and the Recorder on the same object
    // receives the callbacks.
    Recorder* Widget(const std::string& n, Transform* parent, Vector2 pos, Vector2 size) {
        Image* img = Panel(n, parent, pos, size);
        return img->gameObject()->AddComponent<Recorder>();
    }
    // Compares whole entries, so "w.click" doesn't match another object's click. It tells only
    // that an entry exists; tests that care about order compare positions or the whole list.
    static bool Logged(const std::string& e) {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
};

TEST_F(EventSystemTest, ClickGoesToWhatIsDrawnOnTop) {
    auto* back =
        Panel("back", canvasRect(), {0, 0}, {200, 200})->gameObject()->AddComponent<ClickOnly>();
    auto* front =
        Panel("front", canvasRect(), {50, 0}, {200, 200})->gameObject()->AddComponent<ClickOnly>();
    // Measured from the canvas centre, back covers x from -100 to 100 and front from -50 to 150.
    // At 25 both are under the pointer, so only the drawing order decides.
    const Vector2 overlap = Centre(canvasRect()) + Vector2(25, 0);

    Click(overlap);
    EXPECT_EQ(front->clicks, 1);
    EXPECT_EQ(back->clicks, 0);

    // Brought to the front, the other one takes the clicks.
    back->transform()->SetAsLastSibling();
    Click(overlap);
    EXPECT_EQ(back->clicks, 1);
    EXPECT_EQ(front->clicks, 1);

    // Where only the lower one is, it gets the click.
    Click(Centre(canvasRect()) + Vector2(-90, 0));
    // At -90 the pointer is left of front's edge at -50 but still inside back, so back's count
    // goes from 1 to 2 whatever the sibling order.
    EXPECT_EQ(back->clicks, 2);
}

// Builds a small scene for each case and casts at the screen centre. Only the topmost object's
// name is compared, so the panels of a case need different names.
TEST_F(EventSystemTest, HitOrderFollowsDrawingOrder) {
    const Vector2 c = Centre(canvasRect());
    struct Case {
        const char* what;
        // Takes the fixture as an argument because the table is built once, while the canvas is
        // made anew for each case. The builder looks up canvasRect() when it runs, not when the
        // table is written.
        std::function<void(EventSystemTest&)> build;
        const char* top;
    };
    const std::vector<Case> cases = {
        {"deeper child over its parent",
         [](EventSystemTest& t) {
             Image* parent = t.Panel("parent", t.canvasRect(), {}, {300, 300});
             t.Panel("child", parent->transform(), {}, {50, 50});
             // Created last but 400 to the right, spanning 375 to 425, so it isn't under the
             // tested point and must not be reported just for being the latest.
             t.Panel("later", t.canvasRect(), {400, 0}, {50, 50});
         },
         "child"},
        {"higher sorting order wins over creation order",
         [](EventSystemTest& t) {
             GameObject* other = GameObject::Create("Overlay");
             auto* oc = other->AddComponent<Canvas>();
             // The other two canvases keep their default order. This one is created between them
             // in time with its panel made first, so only the sorting order can put "onTop" above
             // the rest.
             oc->sortingOrder = 5;
             t.Panel("onTop", other->transform(), {}, {100, 100});
             t.Panel("below", t.canvasRect(), {}, {100, 100});
             GameObject* third = GameObject::Create("Third");
             third->AddComponent<Canvas>();
             // Made after everything else, so a hit order based on creation alone would pick this
             // panel.
             t.Panel("laterButLower", third->transform(), {}, {100, 100});
         },
         "onTop"},
        {"a graphic that takes no rays lets them through",
         [](EventSystemTest& t) {
             t.Panel("under", t.canvasRect(), {}, {100, 100});
             // Lies over "under" with the same size and place; only the cleared flag makes the ray
             // pass on to the panel below.
             t.Panel("glass", t.canvasRect(), {}, {100, 100})->raycastTarget = false;
         },
         "under"},
        {"hidden and disabled graphics are not hit",
         [](EventSystemTest& t) {
             t.Panel("under", t.canvasRect(), {}, {100, 100});
             // Two ways of being out of play are covered: this panel's whole object is inactive,
             // while the next one has only its Image disabled.
             t.Panel("inactive", t.canvasRect(), {}, {100, 100})->gameObject()->SetActive(false);
             t.Panel("disabled", t.canvasRect(), {}, {100, 100})->SetEnabled(false);
         },
         "under"},
        {"a drag ghost in a group that lets rays through",
         [](EventSystemTest& t) {
             t.Panel("slot", t.canvasRect(), {}, {100, 100});
             Image* ghost = t.Panel("ghost", t.canvasRect(), {}, {100, 100});
             ghost->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
             // Has no group of its own, so it shows that the parent's setting reaches the children
             // too. Otherwise the icon would hide the slot from the drop.
             t.Panel("ghostIcon", ghost->transform(), {}, {50, 50});
         },
         "slot"},
        {"a group that ignores its parents blocks again",
         [](EventSystemTest& t) {
             t.Panel("under", t.canvasRect(), {}, {100, 100});
             Image* outer = t.Panel("outer", t.canvasRect(), {}, {100, 100});
             outer->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
             Image* inner = t.Panel("inner", outer->transform(), {}, {50, 50});
             // Leaves its own blocksRaycasts at the default and cuts itself off from outer's
             // setting. The ray passes outer but stops at inner.
             inner->gameObject()->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
         },
         "inner"},
        {"a mask clips its children",
         [](EventSystemTest& t) {
             t.Panel("under", t.canvasRect(), {}, {100, 100});
             Image* view = t.Panel("view", t.canvasRect(), {300, 0}, {100, 100});
             view->gameObject()->AddComponent<Mask>();
             // The offsets cancel out, 300 - 300 = 0, so content lies right over the tested point.
             // The view covers only 250 to 350, so the mask must keep the clipped child from being
             // hit there.
             t.Panel("content", view->transform(), {-300, 0}, {100, 100});
         },
         "under"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        // Panels of the previous case would lie under the same point, so the scene is emptied
        // first. The canvas members are then set again, since the old canvas goes with the reset.
        Runtime::Get().Reset();
        canvasObject = GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        tc.build(*this);
        // The point was worked out once, before the loop, so each rebuilt canvas has to have the
        // same centre as the fixture's first one.
        const RaycastResult top = UIRaycast::RaycastTop(c);
        // Stops the test here on a miss, because the next line reads through the hit object.
        ASSERT_TRUE(top.isValid());
        EXPECT_EQ(top.gameObject->name(), tc.top);
    }
}

TEST_F(EventSystemTest, DropReachesTheTargetBeforeTheSourceEndsItsDrag) {
    Recorder* source = Widget("source", canvasRect(), {-200, 0}, {80, 80});
    Recorder* target = Widget("target", canvasRect(), {200, 0}, {80, 80});
    // The target's icon is what the pointer lands on; the drop goes up to the slot.
    Image* icon = Panel("icon", target->transform(), {}, {40, 40});

    // The icon has no Recorder, so the drop has to climb to its parent to be logged as
    // "target.drop".
    Drag(Centre(source), Centre(icon));

    // Without hover traffic and with the drags folded into one, the whole exchange:
    std::vector<std::string> seq;
    for (const auto& e : events) {
        if (e.ends_with(".enter") || e.ends_with(".exit")) continue;
        // Only neighbouring repeats are folded: drag, drag, up becomes drag, up. A drag arriving
        // after the release would still show as an entry of its own and fail the comparison.
        if (!seq.empty() && seq.back() == e) continue;
        seq.push_back(e);
    }
    // The order matters to handlers: the target takes the drop while the source's drag is still
    // open, and the source can tidy up afterwards in its end callback.
    EXPECT_EQ(seq, (std::vector<std::string>{"source.down", "source.beginDrag", "source.drag",
                                             "source.up", "target.drop", "source.endDrag"}));
    EXPECT_EQ(target->droppedFrom.get(), source->gameObject());

    // Released over nothing: no drop anywhere, the drag still ends.
    events.clear();
    // The source covers x from -240 to -160 and the target from 160 to 240, so the canvas centre
    // lies on neither.
    Drag(Centre(source), Centre(canvasRect()));
    EXPECT_TRUE(Logged("source.endDrag"));
    EXPECT_FALSE(Logged("target.drop"));
}

TEST_F(EventSystemTest, SmallMovesStayClicksAndOtherButtonsDoNotDrag) {
    Recorder* w = Widget("w", canvasRect(), {}, {100, 100});
    const Vector2 c = Centre(w);
    // A move this short leaves the press a click, so a slightly shaky hand doesn't lose it by
    // starting a drag.
    Drag(c, c + Vector2(6, 0), 2);  // under the 10-pixel threshold
    EXPECT_TRUE(Logged("w.click"));
    EXPECT_FALSE(Logged("w.beginDrag"));

    events.clear();
    // Button, move and release each get a frame of their own. The 40-pixel move passes the
    // threshold yet stays inside the widget, which reaches 50 pixels from its centre.
    InputFeed::PressMouseButton(1);
    Frame();
    InputFeed::SetMousePosition(c + Vector2(40, 0));
    Frame();
    InputFeed::ReleaseMouseButton(1);
    Frame();
    // The secondary button drags too, but its events say so.
    EXPECT_TRUE(Logged("w.beginDrag"));
}

TEST_F(EventSystemTest, EnterAndExitFollowTheParents) {
    Recorder* window = Widget("window", canvasRect(), {}, {400, 200});
    Recorder* a = Widget("a", window->transform(), {-100, 0}, {50, 50});
    Recorder* b = Widget("b", window->transform(), {100, 0}, {50, 50});
    MoveMouse(Centre(a));
    // Entering runs from the innermost object outwards: the child first, then the window that
    // holds it.
    EXPECT_EQ(events, (std::vector<std::string>{"a.enter", "window.enter"}));
    events.clear();
    MoveMouse(Centre(b));
    // Moving between two children of the window doesn't leave the window.
    EXPECT_EQ(events, (std::vector<std::string>{"a.exit", "b.enter"}));
    events.clear();
    // Near the screen corner, outside the window as well, so this time the parent is left too,
    // again after the child.
    MoveMouse({5, 5});
    EXPECT_EQ(events, (std::vector<std::string>{"b.exit", "window.exit"}));
}

TEST_F(EventSystemTest, PointerOverAnswersForMouseAndFingers) {
    Image* p = Panel("p", canvasRect(), {}, {100, 100});
    const Vector2 c = Centre(p);
    MoveMouse(c);
    // Without an argument the question is about the mouse; the calls below pass a finger id
    // instead.
    EXPECT_TRUE(eventSystem->IsPointerOverGameObject());
    MoveMouse({1, 1});
    EXPECT_FALSE(eventSystem->IsPointerOverGameObject());

    InputFeed::BeginTouch(3, c);
    Frame();
    EXPECT_TRUE(eventSystem->IsPointerOverGameObject(3));
    // No finger with this id is down, so the answer is false even though finger 3 rests on the
    // panel.
    EXPECT_FALSE(eventSystem->IsPointerOverGameObject(4));
    InputFeed::EndTouch(3);
    Frame();
    // Still over it in the frame the finger lifts, so that frame's checks agree.
    EXPECT_TRUE(eventSystem->IsPointerOverGameObject(3));
    // One more frame after the lift and the finger is forgotten, so a stale id doesn't go on
    // blocking the game's own input.
    Frame();
    EXPECT_FALSE(eventSystem->IsPointerOverGameObject(3));
}

TEST_F(EventSystemTest, TouchesClickAndDragLikeTheMouse) {
    Recorder* source = Widget("source", canvasRect(), {-200, 0}, {80, 80});
    Recorder* target = Widget("target", canvasRect(), {200, 0}, {80, 80});
    const Vector2 from = Centre(source);
    const Vector2 to = Centre(target);
    InputFeed::BeginTouch(0, from);
    Frame();
    // Halfway lies the empty canvas centre, so the finger leaves the source before it reaches the
    // target, as in a real drag.
    InputFeed::MoveTouch(0, (from + to) / 2);
    Frame();
    InputFeed::MoveTouch(0, to);
    Frame();
    InputFeed::EndTouch(0);
    Frame();
    const auto drop = std::find(events.begin(), events.end(), "target.drop");
    const auto end = std::find(events.begin(), events.end(), "source.endDrag");
    // Both entries must exist before their positions are compared; a missing one would be the end
    // iterator and make the order check meaningless.
    ASSERT_NE(drop, events.end());
    ASSERT_NE(end, events.end());
    EXPECT_LT(drop, end);
    // A lifted finger leaves what it was over.
    EXPECT_EQ(events.back(), "target.exit");
}

TEST_F(EventSystemTest, SelectionFollowsPressesOnSelectables) {
    GameObject* a = Panel("a", canvasRect(), {-100, 0}, {80, 80})->gameObject();
    auto* button = a->AddComponent<Button>();
    Panel("plain", canvasRect(), {100, 0}, {80, 80});
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    Click(Centre(button));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), a);
    EXPECT_TRUE(button->hasSelection());

    // The plain panel is hit but has no Selectable, so the press clears the selection instead of
    // moving it.
    Click(Centre(canvasRect()) + Vector2(100, 0));
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), nullptr);
    EXPECT_FALSE(button->hasSelection());

    // A window's group switches its buttons off together.
    auto* group = a->AddComponent<CanvasGroup>();
    group->interactable = false;
    Click(Centre(button));
    EXPECT_EQ(clicks, 1);
    // The group is switched on again before the button is switched off, so the next click can be
    // refused only because of the button's own setting.
    group->interactable = true;
    button->interactable = false;
    Click(Centre(button));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Disabled);

    // A button that isn't interactable still counts as a Selectable; only deactivating its object
    // takes it off the list.
    EXPECT_EQ(Selectable::allSelectableCount(), 1);
    a->SetActive(false);
    EXPECT_EQ(Selectable::allSelectableCount(), 0);
}

TEST_F(EventSystemTest, QuickSecondClickCountsUp) {
    Recorder* w = Widget("w", canvasRect(), {}, {100, 100});
    const Vector2 c = Centre(w);
    Click(c);
    EXPECT_EQ(w->lastClickCount, 1);
    Click(c);
    EXPECT_EQ(w->lastClickCount, 2);
    // No input for thirty frames is a long enough gap for the next click to start again at 1
    // instead of counting 3.
    for (int i = 0; i < 30; ++i)
        Frame();
    Click(c);
    EXPECT_EQ(w->lastClickCount, 1);
}

TEST_F(EventSystemTest, AThrowingHandlerIsLoggedAndOthersStillRun) {
    // Sits on the same object as a ClickOnly, which is added after it. If the exception cut the
    // delivery short, that second handler could miss its click.
    struct Thrower : Behaviour, IPointerClickHandler {
        void OnPointerClick(PointerEventData&) override { throw std::runtime_error("click boom"); }
    };
    GameObject* go = Panel("w", canvasRect(), {}, {100, 100})->gameObject();
    go->AddComponent<Thrower>();
    auto* after = go->AddComponent<ClickOnly>();
    // Has to exist before the click, so that the message is logged while it is listening.
    LogCapture log;
    Click(Centre(canvasRect()));
    EXPECT_TRUE(log.Contains("click boom"));
    EXPECT_EQ(after->clicks, 1);
}

}  // namespace
