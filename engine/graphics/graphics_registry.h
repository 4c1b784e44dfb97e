// The live drawables of a world for the renderer, kept by the components' onEnable/onDisable so
// that a frame costs no scene walk: each list holds the enabled components on active objects in
// the order they were switched on. Install it at set-up, not from inside a frame.
#pragma once

#include <vector>

#include "engine/core/world.h"

namespace eng {

class MeshRenderer;
class ParticleSystem;
class LineRenderer;
class Camera;
class Light;
class VirtualCamera;
class Environment;

namespace detail {
struct ListIndex {
    int index = -1;
};
}  // namespace detail

class GraphicsRegistry final : public System {
public:
    // Adds the registry to the world when it has none yet, listing what is already live.
    static GraphicsRegistry& install(World& world);
    static GraphicsRegistry* of(const World& world) { return world.system<GraphicsRegistry>(); }

    const std::vector<MeshRenderer*>& meshRenderers() const { return meshRenderers_.items(); }
    const std::vector<ParticleSystem*>& particleSystems() const { return particleSystems_.items(); }
    const std::vector<LineRenderer*>& lineRenderers() const { return lineRenderers_.items(); }
    const std::vector<Camera*>& cameras() const { return cameras_.items(); }
    const std::vector<Light*>& lights() const { return lights_.items(); }
    const std::vector<VirtualCamera*>& virtualCameras() const { return virtualCameras_.items(); }
    const std::vector<Environment*>& environments() const { return environments_.items(); }

    // Called by the components themselves; adding twice or removing an unlisted one is harmless.
    template <class T>
    void add(T& component);
    template <class T>
    void remove(T& component);

    // Lists a component when the world has a registry; for the components' onEnable/onDisable.
    template <class T>
    static void enlist(T& component);
    template <class T>
    static void delist(T& component);

private:
    // One list in enable order. A removal leaves a hole, closed up (in order) when the list is
    // next read or when holes make up half of it, so that a frame destroying many drawables pays
    // one pass instead of a shift per removal.
    template <class T>
    class List {
    public:
        const std::vector<T*>& items() const {
            if (holes_ > 0) compact();
            return items_;
        }
        void add(T& c);
        void remove(T& c);

    private:
        void compact() const;
        mutable std::vector<T*> items_;
        mutable std::size_t holes_ = 0;
    };

    template <class T>
    List<T>& listOf();
    template <class T>
    void scan(World& world);

    List<MeshRenderer> meshRenderers_;
    List<ParticleSystem> particleSystems_;
    List<LineRenderer> lineRenderers_;
    List<Camera> cameras_;
    List<Light> lights_;
    List<VirtualCamera> virtualCameras_;
    List<Environment> environments_;
};

}  // namespace eng
