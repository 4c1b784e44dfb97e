/*
 * Keeps a vector of pointers per drawable type, with each component carrying its own slot number
 * so that removal needs no search. Enabling appends a component and disabling nulls its slot; a
 * later read or add squeezes out the nulls and renumbers the rest. install() fills the lists from
 * a world already populated, after which enlist and delist keep them current. The lists don't own
 * what they point to.
 */
#include "engine/graphics/graphics_registry.h"

#include "engine/graphics/camera.h"
#include "engine/graphics/environment.h"
#include "engine/graphics/light.h"
#include "engine/graphics/line_renderer.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/particle_system.h"
#include "engine/graphics/virtual_camera.h"

namespace eng {

template <class T>
GraphicsRegistry::List<T>& GraphicsRegistry::listOf() {
    // The final else serves VirtualCamera; another type needs its own branch, or the returned
    // list's type won't match and the build fails.
    if constexpr (std::is_same_v<T, MeshRenderer>) return meshRenderers_;
    else if constexpr (std::is_same_v<T, ParticleSystem>) return particleSystems_;
    else if constexpr (std::is_same_v<T, LineRenderer>) return lineRenderers_;
    else if constexpr (std::is_same_v<T, Camera>) return cameras_;
    else if constexpr (std::is_same_v<T, Light>) return lights_;
    else if constexpr (std::is_same_v<T, Environment>) return environments_;
    else return virtualCameras_;
}

template <class T>
void GraphicsRegistry::List<T>::add(T& c) {
    int& index = c.listIndex_.value.index;
    // The slot must also point back at c: a stale index may lie in range yet belong to another
    // component.
    if (index >= 0 && static_cast<std::size_t>(index) < items_.size() &&
        items_[static_cast<std::size_t>(index)] == &c)
        return;
    // Compact before taking the index, since this shortens the list: with 5 slots and 3 holes, 6 >
    // 5 leaves 2 entries and c gets index 2.
    if (holes_ * 2 > items_.size()) compact();
    index = static_cast<int>(items_.size());
    items_.push_back(&c);
}

template <class T>
void GraphicsRegistry::List<T>::remove(T& c) {
    int& index = c.listIndex_.value.index;
    if (index >= 0 && static_cast<std::size_t>(index) < items_.size() &&
        items_[static_cast<std::size_t>(index)] == &c) {
        // Nulling instead of erasing keeps the other components' indices valid.
        items_[static_cast<std::size_t>(index)] = nullptr;
        ++holes_;
    }
    index = -1;
}

// Keeps the enable order: draw order and "the first camera" depend on it.
template <class T>
void GraphicsRegistry::List<T>::compact() const {
    std::size_t kept = 0;
    for (T* c : items_) {
        if (!c) continue;
        c->listIndex_.value.index = static_cast<int>(kept);
        // Writing during the loop is sound because kept never passes the slot being read.
        items_[kept++] = c;
    }
    items_.resize(kept);
    holes_ = 0;
}

template <class T>
void GraphicsRegistry::add(T& c) {
    listOf<T>().add(c);
}

template <class T>
void GraphicsRegistry::remove(T& c) {
    listOf<T>().remove(c);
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
    // A second call returns the existing registry without scanning again.
    if (GraphicsRegistry* r = of(world)) return *r;
    GraphicsRegistry* r = world.addSystem(std::make_unique<GraphicsRegistry>());
    r->scan<MeshRenderer>(world);
    r->scan<ParticleSystem>(world);
    r->scan<LineRenderer>(world);
    r->scan<Camera>(world);
    r->scan<Light>(world);
    r->scan<VirtualCamera>(world);
    r->scan<Environment>(world);
    return *r;
}

#define ENG_GRAPHICS_LISTED(T)                     \
    template class GraphicsRegistry::List<T>;      \
    template void GraphicsRegistry::add<T>(T&);    \
    template void GraphicsRegistry::remove<T>(T&); \
    template void GraphicsRegistry::enlist<T>(T&); \
    template void GraphicsRegistry::delist<T>(T&);
// The template bodies live in this .cpp while component headers call enlist and delist, so a
// listed type without a line here fails to link.
ENG_GRAPHICS_LISTED(MeshRenderer)
ENG_GRAPHICS_LISTED(ParticleSystem)
ENG_GRAPHICS_LISTED(LineRenderer)
ENG_GRAPHICS_LISTED(Camera)
ENG_GRAPHICS_LISTED(Light)
ENG_GRAPHICS_LISTED(VirtualCamera)
ENG_GRAPHICS_LISTED(Environment)
#undef ENG_GRAPHICS_LISTED

}  // namespace eng
