#pragma once

/// Said by components whose objects the socket line-of-sight test passes over.
class IEdPhysicsIgnored {
public:
    virtual ~IEdPhysicsIgnored() = default;
    virtual bool ignore() const = 0;
};
