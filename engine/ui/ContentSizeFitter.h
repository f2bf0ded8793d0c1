#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {

/// Sizes its own element to what its content asks for (a layout group's totals, a
/// text's extent), keeping the anchors; a scroll view's content usually has one.
class ContentSizeFitter : public Behaviour {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal() { Fit(0); }
    void SetLayoutVertical() { Fit(1); }

protected:
    void Awake() override;

private:
    void Fit(int axis);
};

}  // namespace engine
