/*
 * Opens and closes a door or gate by tap. Tap flips the open state and raises do1 or do2, Update
 * moves the door while either is up, and LockOut lowers both. Since taps are refused while
 * runnings is set, the two motions never run together.
 */
#include "world/openDoor.h"

#include "core/chatBox.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

using namespace engine;

ROLVEX_REFLECT(openDoor, Behaviour, openAud, closeAud, isGate, locked, open, doorOpenAngle,
               doorCloseAngle, smooth, do1, do2, runnings, auds, playa, doorC, isOver);

void openDoor::Start() {
    // Whatever the scene has stored, the door starts out closed.
    open = false;
    doorC = GetComponent<BoxCollider>();
}

void openDoor::OnMouseEnter() {
    isOver = true;
}

void openDoor::OnMouseExit() {
    isOver = false;
}

void openDoor::OnMouseUp() {
    if (isOver) Tap();
}

void openDoor::Tap() {
    if (!playa) {
        if (GameObject* player = GameObject::FindWithTag("Player")) playa = player->transform();
    }
    if (!auds) auds = GetComponent<AudioSource>();
    if (!playa) return;
    const bool near = Vector3::Distance(transform()->position(), playa->position()) < kReach;
    if (!near || runnings) return;

    if (locked) {
        chatBox::fm("Locked", Color::red, playa.get());
        // The lock-out runs here too, so quick taps on a locked door don't repeat the message.
        StartCoroutine(LockOut());
        return;
    }
    open = !open;
    (open ? do1 : do2) = true;
    Play(open ? openAud.get() : closeAud.get());
    StartCoroutine(LockOut());
    // An open door lets the player through; a closed one blocks again.
    if (doorC) doorC->SetIsTrigger(open);
}

Coroutine openDoor::LockOut() {
    runnings = true;
    co_await WaitForSeconds(kLockOut);
    runnings = false;
    // Clearing both flags ends the motion whether or not the target was reached, so smooth must be
    // high enough to get there in time.
    do1 = false;
    do2 = false;
}

void openDoor::Play(AudioClip* clip) {
    if (auds && clip) auds->PlayOneShot(clip);
}

void openDoor::Update() {
    if (do1) MoveTowards(doorOpenAngle);
    if (do2) MoveTowards(doorCloseAngle);
}

void openDoor::MoveTowards(float target) {
    Transform* t = transform();
    // For a gate the step is a distance: smooth 1 moves it 1 m a second, so at most about 4 m
    // before the lock-out ends. For a door it is a share of the remaining turn: smooth 2 in a 0.02
    // s frame covers 4% of it, so the swing slows towards the end.
    const float step = smooth * Time::deltaTime;
    if (isGate) {
        const Vector3 at = t->localPosition();
        t->SetLocalPosition(Vector3::MoveTowards(at, {at.x, target, at.z}, step));
    } else {
        t->SetLocalRotation(
            Quaternion::Slerp(t->localRotation(), Quaternion::Euler(0, target, 0), step));
    }
}
