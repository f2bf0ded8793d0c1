#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

/// Small helpers the windows share.
class UIUtils {
public:
    /// Makes `parent` hold exactly `count` children: copies of `prefab` are added at
    /// the end, surplus children go from the last one. Surplus children leave the
    /// parent at once (they are destroyed at the end of the frame), so the caller can
    /// fill the rows by index straight away.
    static void BalancePrefabs(const engine::GameObject* prefab, int count,
                               engine::Transform* parent);
};
