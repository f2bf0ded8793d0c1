/*
 * Casts the player's skill whose index matches a recognized gesture, then hides the gesture
 * window. Start finds the window as the parent object and begins a timer that closes it if nothing
 * is drawn. A recognition stops that timer and goes through OnRecognize to closer, and both paths
 * end in closer2.
 */
#include "player/ExampleGestureHandler.h"

#include <string>

#include "core/Skills.h"
#include "core/chatBox.h"
#include "engine/kits/gestures/GestureDrawing.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "player/PlayerLook.h"

using namespace engine;

ROLVEX_REFLECT(ExampleGestureHandler, Behaviour, playaSKills, us);

void ExampleGestureHandler::DeclareMessages(MessageTable& t) const {
    t.On("closer2", &ExampleGestureHandler::closer2);
}

void ExampleGestureHandler::Awake() {
    drawing_ = GetComponent<GestureDrawing>();
    if (drawing_) drawing_->onRecognize.Add(this, &ExampleGestureHandler::OnRecognize);
}

void ExampleGestureHandler::OnDestroy() {
    // Undoes the subscription made in Awake, so the drawing component does not call a destroyed
    // handler.
    if (drawing_) drawing_->onRecognize.RemoveAllOf(this);
}

void ExampleGestureHandler::Start() {
    Transform* parent = transform()->parent();
    us = parent ? parent->gameObject() : nullptr;
    StartCoroutine(close());
}

Coroutine ExampleGestureHandler::close() {
    co_await WaitForSeconds(kAutoClose);
    closer2();
}

Skills* ExampleGestureHandler::PlayerSkills() {
    // The lookup is repeated until a player with skills is found, and the result is then kept.
    if (!playaSKills && PlayerLook::player)
        playaSKills = PlayerLook::player->GetComponent<Skills>();
    return playaSKills.get();
}

void ExampleGestureHandler::OnRecognize(const GestureResult& result) {
    // Cancels the pending automatic close, as this result closes the window itself.
    StopAllCoroutines();
    // A pattern whose id names no skill of the player's is as good as no match: the
    // player learns the symbol meant nothing, and no cast is tried.
    const Skills* skills = PlayerSkills();
    // The id is used as an index into the skill list: with 3 skills, only 0 to 2 are known.
    const bool known = result.matched() && skills && result.id >= 0 &&
                       result.id < static_cast<int>(skills->skills.size());
    if (known) {
        closer(result.id);
        return;
    }
    if (GameObject* player = PlayerLook::player.get())
        chatBox::fm("unknown symbol", Color::red, player->transform());
    closer(-1);
}

void ExampleGestureHandler::closer(int Id) {
    Debug::Log(std::to_string(Id));
    Skills* skills = PlayerSkills();
    // An id of -1 or a skill still cooling down casts nothing, but the window closes all the same.
    if (Id != -1 && skills && !skills->OnCoolDown(Id)) skills->StartCast(Id);
    closer2();
}

void ExampleGestureHandler::closer2() {
    if (drawing_) drawing_->ClearLines();
    if (us) us->SetActive(false);
}
