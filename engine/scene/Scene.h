#pragma once

#include <any>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class GameObject;

/// An open scene: a named set of root objects. Objects belong to exactly one scene.
/// Owned by the runtime; scene loading fills and unloads them.
class Scene {
public:
    explicit Scene(std::string name, int buildIndex = -1)
        : name_(std::move(name)), buildIndex_(buildIndex) {}

    const std::string& name() const { return name_; }
    /// Position in the build list, -1 for scenes made at run time.
    int buildIndex() const { return buildIndex_; }
    const std::string& path() const { return path_; }
    void SetPath(std::string p) { path_ = std::move(p); }
    bool isLoaded() const { return loaded_; }
    void SetLoaded(bool v) { loaded_ = v; }
    int handle() const { return handle_; }

    /// Root objects in creation order.
    std::vector<GameObject*> GetRootGameObjects() const;
    int rootCount() const { return static_cast<int>(GetRootGameObjects().size()); }

    /// Per-scene state of other engine areas (a physics world, a navigation set),
    /// made on first request and dropped with the scene.
    template <class T>
    T& Service() {
        auto& slot = services_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *std::static_pointer_cast<T>(slot);
    }
    template <class T>
    T* FindService() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

private:
    friend class Runtime;
    std::string name_;
    int buildIndex_;
    std::string path_;
    bool loaded_ = true;
    int handle_ = 0;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
};

}  // namespace engine
