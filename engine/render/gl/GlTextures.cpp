/*
 * Keeps one GL texture per drawn image, keyed by instance id. Get converts and uploads the pixels
 * when there is no copy yet or the image's apply count has moved on, and otherwise returns the
 * cached name. Collect drops copies by the lifetime of their source, not by whether they were
 * used.
 */
#include "engine/render/gl/GlTextures.h"

#include <algorithm>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/render/gl/Gl.h"

namespace engine::gl {

namespace {

// Clamps before scaling, and adds 0.5 so the cast rounds to nearest: 0.5 gives 128, and 1 gives
// 255.
uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

GlTextures::~GlTextures() {
    for (auto& [id, e] : entries_)
        glDeleteTextures(1, &e.name);
}

unsigned GlTextures::Get(Texture* texture) {
    // The cast also turns a null texture into a null image, so callers may pass null.
    auto* image = dynamic_cast<Texture2D*>(texture);
    if (!image || !image->isReadable() || image->GetPixels().empty()) return 0;
    Entry& e = entries_[image->GetInstanceID()];
    if (e.name != 0 && e.applied == image->applyCount()) return e.name;
    if (e.name == 0) glGenTextures(1, &e.name);
    e.texture = image;
    e.applied = image->applyCount();
    // Rows run from the bottom up in both the texture and GL.
    const auto& pixels = image->GetPixels();
    std::vector<uint8_t> bytes(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        bytes[i * 4 + 0] = Byte(pixels[i].r);
        bytes[i * 4 + 1] = Byte(pixels[i].g);
        bytes[i * 4 + 2] = Byte(pixels[i].b);
        bytes[i * 4 + 3] = Byte(pixels[i].a);
    }
    // Leaves the texture bound on the active unit.
    glBindTexture(GL_TEXTURE_2D, e.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width(), image->height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, bytes.data());
    const bool point = image->filterMode == FilterMode::Point;
    const bool clamp = image->wrapMode == TextureWrapMode::Clamp;
    // The trilinear minifying filter needs the full mipmap chain; without it the texture would be
    // incomplete and not sample properly.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    return e.name;
}

void GlTextures::Collect() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.texture) {
            ++it;
            continue;
        }
        glDeleteTextures(1, &it->second.name);
        it = entries_.erase(it);
    }
}

}  // namespace engine::gl
