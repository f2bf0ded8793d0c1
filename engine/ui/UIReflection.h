#pragma once

// Registration of the value types several UI files use; each user calls the function
// from its own registration, so the types are there whichever of those files a
// program links.

#include "engine/math/Rect.h"
#include "engine/scene/Reflect.h"

namespace engine::ui_reflection {

inline bool RegisterSharedTypes() {
    static const bool done = [] {
        Reflect<RectOffset>("RectOffset")
            .Field("left", &RectOffset::left)
            .Field("right", &RectOffset::right)
            .Field("top", &RectOffset::top)
            .Field("bottom", &RectOffset::bottom);
        ReflectEnum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                               {"UpperCenter", TextAnchor::UpperCenter},
                                               {"UpperRight", TextAnchor::UpperRight},
                                               {"MiddleLeft", TextAnchor::MiddleLeft},
                                               {"MiddleCenter", TextAnchor::MiddleCenter},
                                               {"MiddleRight", TextAnchor::MiddleRight},
                                               {"LowerLeft", TextAnchor::LowerLeft},
                                               {"LowerCenter", TextAnchor::LowerCenter},
                                               {"LowerRight", TextAnchor::LowerRight}});
        ReflectEnum<FontStyle>("FontStyle", {{"Normal", FontStyle::Normal},
                                             {"Bold", FontStyle::Bold},
                                             {"Italic", FontStyle::Italic},
                                             {"BoldAndItalic", FontStyle::BoldAndItalic}});
        return true;
    }();
    return done;
}

}  // namespace engine::ui_reflection
