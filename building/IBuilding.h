#pragma once

/// Anything the demolition tool can bring down.
class IBuilding {
public:
    virtual void DestroyBuilding() = 0;

protected:
    ~IBuilding() = default;
};
