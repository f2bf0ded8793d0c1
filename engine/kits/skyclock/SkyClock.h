#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {

/// The world's time of day. The clock moves on with scaled game time at
/// `dayLength` real minutes per day; a length of 0 or less keeps it still.
class SkyClock : public Behaviour {
public:
    /// Hours since midnight, 0 up to (not including) 24.
    float timeOfDay = kStartHour;
    /// Minutes of game time one whole day lasts.
    float dayLength = 24;
    /// The one the sky follows (the player); kept for the sky's own use.
    Ref<GameObject> player;

    /// The hour a clock starts at, and the hour read when no clock is in the scene.
    static constexpr int kStartHour = 12;

    /// Whole hour of the day, 0..23.
    int hour() const;
    /// Whole minute of the hour, 0..59.
    int minute() const;
    /// Sets the time of day; hours and minutes outside a day wrap around.
    void SetTime(int hour, int minute);

    /// The first active clock of the scene, or null.
    static SkyClock* Main();
    /// The current hour of the scene's clock; kStartHour when there is none.
    static int CurrentHour();

protected:
    void Update() override;
};

}  // namespace engine
