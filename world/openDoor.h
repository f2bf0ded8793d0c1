#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {
class AudioClip;
class AudioSource;
class BoxCollider;
}  // namespace engine

/// A door that swings about its local y axis, or a portcullis that slides along it,
/// opened and closed by a tap from within 8 m. Every change (and the "Locked" answer
/// of a locked door) is followed by a 4 s lock-out in which taps are ignored; the
/// motion runs until the lock-out ends.
class openDoor : public engine::Behaviour {
public:
    engine::Ref<engine::AudioClip> openAud;
    engine::Ref<engine::AudioClip> closeAud;
    /// A portcullis that slides along its local y instead of swinging.
    bool isGate = false;
    bool locked = false;
    bool open = false;
    /// A door's local yaw in degrees when open and closed; a gate's local height.
    float doorOpenAngle = 0;
    float doorCloseAngle = 0;
    /// Speed factor of the motion.
    float smooth = 1;
    /// Opening and closing motion in progress.
    bool do1 = false;
    bool do2 = false;
    /// The lock-out is running.
    bool runnings = false;
    /// Found on the first tap.
    engine::Ref<engine::AudioSource> auds;
    engine::Ref<engine::Transform> playa;
    /// Found at start.
    engine::Ref<engine::BoxCollider> doorC;
    bool isOver = false;

    /// Metres from the player within which a tap works.
    static constexpr float kReach = 8;
    /// Seconds of lock-out after each change.
    static constexpr float kLockOut = 4;

    /// What a tap's release does.
    void Tap();

protected:
    void Start() override;
    void Update() override;
    void OnMouseEnter() override;
    void OnMouseExit() override;
    void OnMouseUp() override;

private:
    engine::Coroutine LockOut();
    void Play(engine::AudioClip* clip);
    void MoveTowards(float target);
};
