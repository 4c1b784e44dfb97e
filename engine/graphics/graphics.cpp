/*
 * Enters three asset types and eight component types in the core's AssetTypes and
 * ComponentRegistry, so that start-up code needs no component header.
 */
#include "engine/graphics/graphics.h"

#include "engine/core/asset_type.h"
#include "engine/graphics/animation_clip.h"
#include "engine/graphics/animator.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/environment.h"
#include "engine/graphics/light.h"
#include "engine/graphics/line_renderer.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/particle_system.h"
#include "engine/graphics/virtual_camera.h"

namespace eng {

// A new graphics type needs its own line here. Being drawn from a GraphicsRegistry list is
// separate: Animator is registered here but has no list there.
void registerGraphicsTypes() {
    AssetTypes::add<Material>();
    AssetTypes::add<Sprite>();
    AssetTypes::add<AnimationClip>();
    ComponentRegistry::add<MeshRenderer>();
    ComponentRegistry::add<Camera>();
    ComponentRegistry::add<Light>();
    ComponentRegistry::add<ParticleSystem>();
    ComponentRegistry::add<Animator>();
    ComponentRegistry::add<LineRenderer>();
    ComponentRegistry::add<VirtualCamera>();
    ComponentRegistry::add<Environment>();
}

}  // namespace eng
