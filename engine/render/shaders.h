// The renderer's shader bodies. They stay inside what GLSL 3.30 core and GLSL ES 3.00 share; the
// renderer puts the context's #version line and precision statements before each.
#pragma once

namespace eng::render::shaders {

// Lit, instanced meshes: sun with soft shadow-map edges, hemispheric ambient, a highlight,
// distance fog; gamma-correct.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// Depth only, from the sun, for the shadow map.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// The sky's gradient behind everything.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// Camera-facing particle billboards, line ribbons, and the UI's shapes and text.
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace eng::render::shaders
