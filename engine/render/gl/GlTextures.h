#pragma once

#include <unordered_map>

#include "engine/render/Texture.h"
#include "engine/scene/Object.h"

namespace engine::gl {

/// GPU copies of the textures drawn, made on first use and refreshed when the
/// texture's pixels were applied again. Needs the GL context current for every call.
class GlTextures {
public:
    GlTextures() = default;
    GlTextures(const GlTextures&) = delete;
    GlTextures& operator=(const GlTextures&) = delete;
    ~GlTextures();

    /// The GL name of the texture's copy; 0 when it has no pixels to draw (a handle
    /// to an image that was never read, a render texture).
    unsigned Get(Texture* texture);
    /// Frees the copies of textures that are gone.
    void Collect();

private:
    struct Entry {
        Ref<Texture> texture;
        unsigned name = 0;
        int applied = -1;
    };
    std::unordered_map<int, Entry> entries_;  // by instance id
};

}  // namespace engine::gl
