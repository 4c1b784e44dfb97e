#include "engine/graphics/graphics_registry.h"

#include "engine/graphics/camera.h"
#include "engine/graphics/light.h"
#include "engine/graphics/line_renderer.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/particle_system.h"
#include "engine/graphics/virtual_camera.h"

namespace eng {

template <class T>
std::vector<T*>& GraphicsRegistry::listOf() {
    if constexpr (std::is_same_v<T, MeshRenderer>) return meshRenderers_;
    else if constexpr (std::is_same_v<T, ParticleSystem>) return particleSystems_;
    else if constexpr (std::is_same_v<T, LineRenderer>) return lineRenderers_;
    else if constexpr (std::is_same_v<T, Camera>) return cameras_;
    else if constexpr (std::is_same_v<T, Light>) return lights_;
    else return virtualCameras_;
}

template <class T>
void GraphicsRegistry::add(T& c) {
    int& index = c.listIndex_.value.index;
    auto& list = listOf<T>();
    if (index >= 0 && static_cast<std::size_t>(index) < list.size() && list[static_cast<std::size_t>(index)] == &c)
        return;
    index = static_cast<int>(list.size());
    list.push_back(&c);
}

template <class T>
void GraphicsRegistry::remove(T& c) {
    int& index = c.listIndex_.value.index;
    auto& list = listOf<T>();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size() || list[static_cast<std::size_t>(index)] != &c) {
        index = -1;
        return;
    }
    // Keep the enable order (draw order and "the first camera" depend on it).
    list.erase(list.begin() + index);
    for (std::size_t i = static_cast<std::size_t>(index); i < list.size(); ++i)
        list[i]->listIndex_.value.index = static_cast<int>(i);
    index = -1;
}

template <class T>
void GraphicsRegistry::enlist(T& c) {
    if (GraphicsRegistry* r = of(c.world())) r->add(c);
}

template <class T>
void GraphicsRegistry::delist(T& c) {
    if (GraphicsRegistry* r = of(c.world())) r->remove(c);
}

template <class T>
void GraphicsRegistry::scan(World& world) {
    for (T* c : world.findObjectsOfType<T>())
        if (c->enabled()) add(*c);
}

GraphicsRegistry& GraphicsRegistry::install(World& world) {
    if (GraphicsRegistry* r = of(world)) return *r;
    GraphicsRegistry* r = world.addSystem(std::make_unique<GraphicsRegistry>());
    r->scan<MeshRenderer>(world);
    r->scan<ParticleSystem>(world);
    r->scan<LineRenderer>(world);
    r->scan<Camera>(world);
    r->scan<Light>(world);
    r->scan<VirtualCamera>(world);
    return *r;
}

#define ENG_GRAPHICS_LISTED(T)                                 \
    template void GraphicsRegistry::add<T>(T&);                \
    template void GraphicsRegistry::remove<T>(T&);             \
    template void GraphicsRegistry::enlist<T>(T&);             \
    template void GraphicsRegistry::delist<T>(T&);
ENG_GRAPHICS_LISTED(MeshRenderer)
ENG_GRAPHICS_LISTED(ParticleSystem)
ENG_GRAPHICS_LISTED(LineRenderer)
ENG_GRAPHICS_LISTED(Camera)
ENG_GRAPHICS_LISTED(Light)
ENG_GRAPHICS_LISTED(VirtualCamera)
#undef ENG_GRAPHICS_LISTED

}  // namespace eng
