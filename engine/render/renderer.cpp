/*
 * Draws a world with OpenGL in two steps: prepare turns it into draw lists in memory, and submit
 * uploads them and runs the passes in a fixed order. The shadow map comes first, then opaque
 * meshes, sky, transparent meshes, lines and particles, and last the UI. Each pass sets the depth,
 * blend and cull state it relies on, and those that turn depth writes off turn them on again. The
 * GL objects belong to the Gpu struct, so the context must be current from create until the
 * renderer is destroyed.
 */
#include "engine/render/renderer.h"

#include "engine/render/gl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/gl_util.h"
#include "engine/render/gpu_cache.h"
#include "engine/render/shaders.h"
#include "engine/render/ui_batch.h"
#include "engine/services/ad_sim.h"

namespace eng::render {

namespace {

void setVec3(GLint location, vec3 v) {
    glUniform3fv(location, 1, &v[0]);
}

// Points the instance attributes of the bound mesh VAO at `first` records of the bound buffer.
void meshInstanceAttributes(std::size_t first) {
    // The draw calls used here take no first instance, so the start goes into the attribute
    // offsets instead. A record is 32 floats or 128 bytes, so a batch beginning at record 10 reads
    // from byte 1280.
    const std::size_t base = first * sizeof(MeshInstance);
    // An attribute holds at most four floats, so the matrix takes locations 3 to 6, one for each
    // column.
    for (int k = 0; k < 4; ++k)
        floatAttribute(static_cast<GLuint>(3 + k), 4, sizeof(MeshInstance),
                       base + offsetof(MeshInstance, model) + sizeof(vec4) * static_cast<std::size_t>(k),
                       true);
    floatAttribute(7, 4, sizeof(MeshInstance), base + offsetof(MeshInstance, color), true);
    floatAttribute(8, 4, sizeof(MeshInstance), base + offsetof(MeshInstance, mainTexST), true);
    floatAttribute(9, 4, sizeof(MeshInstance), base + offsetof(MeshInstance, emission), true);
    floatAttribute(10, 4, sizeof(MeshInstance), base + offsetof(MeshInstance, surface), true);
}

// The shadow pass's counterpart, with records of 64 bytes. It changes the vertex array of the mesh
// itself, so meshPass has to set its own attributes again before each draw.
void casterInstanceAttributes(std::size_t first) {
    const std::size_t base = first * sizeof(CasterInstance);
    for (int k = 0; k < 4; ++k)
        floatAttribute(static_cast<GLuint>(3 + k), 4, sizeof(CasterInstance),
                       base + offsetof(CasterInstance, model) + sizeof(vec4) * static_cast<std::size_t>(k),
                       true);
    // The colour pass's attributes would point past the casters' records.
    for (GLuint location : {7u, 8u, 9u, 10u}) glDisableVertexAttribArray(location);
}

// Mixes by the source's alpha: at 0.25 the result is a quarter new colour and three quarters old.
// Blending stays on until a pass turns it off.
void blendOver() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Clip space (-1..1) to texture space (0..1), for looking up the shadow map.
const mat4 kClipToTexture = glm::translate(mat4(1.f), vec3(0.5f)) * glm::scale(mat4(1.f), vec3(0.5f));

}  // namespace

// Holds the GL objects and the instance lists packed for upload. The locations that start at -1
// are ignored by the glUniform calls until build fills them in.
struct Renderer::Gpu {
    Program mesh, shadow, sky, particle, line, ui;
    struct {
        GLint viewProjection, shadowMatrix, shadowNormalOffset, texture, textured, shadowMap, shadowTexel,
            lightDirection, lightColor, ambientSky, ambientGround, eye, fogColor, fog;
    } meshU{};
    GLint shadowViewProjection = -1;
    GLint skyInverse = -1, skyColor = -1, skyHorizon = -1, skyGround = -1;
    GLint particleViewProjection = -1, particleRight = -1, particleUp = -1;
    GLint lineViewProjection = -1;
    GLint uiScreen = -1, uiAtlas = -1, uiPictures = -1;

    MeshCache meshes;
    TextureCache textures;
    StreamBuffer instances, casters, particles, lines, uiVertices;
    GLuint lineVao = 0, uiVao = 0, skyVao = 0;
    GLuint shadowMap = 0, shadowFramebuffer = 0;
    int shadowMapSize = 0;
    GLuint atlas = 0, pictures = 0;
    std::unique_ptr<UiBatch> uiBatch;
    // Every batch's instances back to back, and every caster batch's: one upload each a frame.
    std::vector<MeshInstance> packed;
    // Both packed lists must keep the order of the scene's batches, because the passes find a
    // batch's first record by adding up the sizes of those before it.
    std::vector<CasterInstance> packedCasters;

    // The glDelete calls ignore the name 0, so a shadow map that was never made needs no test
    // here.
    ~Gpu() {
        for (StreamBuffer* b : {&instances, &casters, &particles, &lines, &uiVertices}) b->destroy();
        GLuint arrays[] = {lineVao, uiVao, skyVao};
        glDeleteVertexArrays(3, arrays);
        glDeleteFramebuffers(1, &shadowFramebuffer);
        glDeleteTextures(1, &shadowMap);
        glDeleteTextures(1, &atlas);
        glDeleteTextures(1, &pictures);
        for (const Program* p : {&mesh, &shadow, &sky, &particle, &line, &ui}) glDeleteProgram(p->id);
    }

    bool build(const std::string& header, std::string& error);
    void makeShadowMap(int size);

    void shadowPass(const SceneDrawList& scene, RenderStats& stats);
    void opaquePass(const SceneDrawList& scene, RenderStats& stats) { meshPass(scene, false, stats); }
    void skyPass(const SceneDrawList& scene, RenderStats& stats);
    void transparentPass(const SceneDrawList& scene, RenderStats& stats) { meshPass(scene, true, stats); }
    void effectsPass(const SceneDrawList& scene, RenderStats& stats);
    // `origin`: where the game's area starts in the window, for the scissor boxes.
    void uiPass(vec2 screen, glm::ivec2 origin, RenderStats& stats);

private:
    // Draws only the batches whose transparent flag equals the argument, so one call with each
    // value covers the whole list.
    void meshPass(const SceneDrawList& scene, bool transparent, RenderStats& stats);
    void meshUniforms(const SceneDrawList& scene);
};

bool Renderer::Gpu::build(const std::string& header, std::string& error) {
    // sampler2DShadow has no default precision in GLSL ES.
    const std::string lit =
        header + (header.find(" es") != std::string::npos ? "precision highp sampler2DShadow;\n" : "");
    struct Build {
        Program* program;
        const std::string* head;
        const char *vertex, *fragment;
    } builds[] = {
        {&mesh, &lit, shaders::kMeshVertex, shaders::kMeshFragment},
        {&shadow, &header, shaders::kShadowVertex, shaders::kShadowFragment},
        {&sky, &header, shaders::kSkyVertex, shaders::kSkyFragment},
        {&particle, &header, shaders::kParticleVertex, shaders::kParticleFragment},
        {&line, &header, shaders::kLineVertex, shaders::kLineFragment},
        {&ui, &header, shaders::kUiVertex, shaders::kUiFragment},
    };
    // A program id of 0 means the link failed. The build stops there, and create then discards the
    // whole renderer.
    for (const Build& b : builds)
        if (!(b.program->id = linkProgram(*b.head, b.vertex, b.fragment, error))) return false;

    // The values fill meshU by position, so their order must match the order of its members. All
    // are GLint, so two swapped lines would still compile and set the wrong uniforms.
    meshU = {mesh.uniform("uViewProjection"),     mesh.uniform("uShadowMatrix"),
             mesh.uniform("uShadowNormalOffset"), mesh.uniform("uTexture"),
             mesh.uniform("uTextured"),           mesh.uniform("uShadowMap"),
             mesh.uniform("uShadowTexel"),        mesh.uniform("uLightDirection"),
             mesh.uniform("uLightColor"),         mesh.uniform("uAmbientSky"),
             mesh.uniform("uAmbientGround"),      mesh.uniform("uEye"),
             mesh.uniform("uFogColor"),           mesh.uniform("uFog")};
    shadowViewProjection = shadow.uniform("uViewProjection");
    skyInverse = sky.uniform("uInverseViewProjection");
    skyColor = sky.uniform("uSky");
    skyHorizon = sky.uniform("uHorizon");
    skyGround = sky.uniform("uGround");
    particleViewProjection = particle.uniform("uViewProjection");
    particleRight = particle.uniform("uRight");
    particleUp = particle.uniform("uUp");
    lineViewProjection = line.uniform("uViewProjection");
    uiScreen = ui.uniform("uScreen");
    uiAtlas = ui.uniform("uAtlas");
    uiPictures = ui.uniform("uPictures");

    // The buffers come before the vertex arrays, since an attribute records whichever array buffer
    // is bound at the moment it is set.
    for (StreamBuffer* b : {&instances, &casters, &particles, &lines, &uiVertices}) b->create();

    glGenVertexArrays(1, &lineVao);
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lines.id);
    floatAttribute(0, 3, sizeof(LineVertex), offsetof(LineVertex, position), false);
    floatAttribute(1, 4, sizeof(LineVertex), offsetof(LineVertex, color), false);

    glGenVertexArrays(1, &uiVao);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVertices.id);
    // The six attributes cover the vertex's 18 floats (2 + 2 + 4 + 2 + 4 + 4). A new field needs
    // an attribute here and an input in the shader.
    floatAttribute(0, 2, sizeof(UiVertex), offsetof(UiVertex, position), false);
    floatAttribute(1, 2, sizeof(UiVertex), offsetof(UiVertex, local), false);
    floatAttribute(2, 4, sizeof(UiVertex), offsetof(UiVertex, color), false);
    floatAttribute(3, 2, sizeof(UiVertex), offsetof(UiVertex, uv), false);
    floatAttribute(4, 4, sizeof(UiVertex), offsetof(UiVertex, shape), false);
    floatAttribute(5, 4, sizeof(UiVertex), offsetof(UiVertex, fill), false);
    glGenVertexArrays(1, &skyVao);  // the sky's triangle needs no attributes, but a bound array
    glBindVertexArray(0);

    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    // This only reserves storage; uiPass fills it once the batch's atlas is dirty.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Atlas::kSize, Atlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenTextures(1, &pictures);
    glBindTexture(GL_TEXTURE_2D, pictures);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, PictureAtlas::kSize, PictureAtlas::kSize, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    // This filter reads the smaller mipmap levels as well, which uiPass rebuilds after each
    // upload. Without them the texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// A depth texture compared in hardware: each lookup answers how much of a 2 x 2 texel patch is
// lit, which the shader's four lookups soften further.
void Renderer::Gpu::makeShadowMap(int size) {
    shadowMapSize = size;
    // With no size the texture and framebuffer names stay 0, which is what shadowPass and
    // meshUniforms test for.
    if (size <= 0) return;
    glGenTextures(1, &shadowMap);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    // A lookup counts as lit where the depth it asks about is at most the depth stored in the map.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
    const GLenum none = GL_NONE;
    // The framebuffer has depth alone. Without these two calls, desktop GL may call it incomplete
    // for its lack of a colour attachment.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log::warn("render: the shadow map cannot be drawn into on this context; no shadows");
        glDeleteFramebuffers(1, &shadowFramebuffer);
        glDeleteTextures(1, &shadowMap);
        // Zeroing all three turns shadows off throughout: the passes test the names, and prepare
        // hands the size to buildSceneDrawList.
        shadowFramebuffer = shadowMap = 0;
        shadowMapSize = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Gpu::shadowPass(const SceneDrawList& scene, RenderStats& stats) {
    if (!scene.shadows || !shadowFramebuffer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glViewport(0, 0, shadowMapSize, shadowMapSize);
    // glClear leaves depth untouched while the depth mask is off, so writes are enabled first.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Both sides: open meshes (a plane) cast too; the slope-scaled offset keeps lit faces clear
    // of their own depth.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.f);
    glUseProgram(shadow.id);
    glUniformMatrix4fv(shadowViewProjection, 1, GL_FALSE, &scene.shadow.viewProjection[0][0]);
    std::size_t first = 0;
    for (const CasterBatch& b : scene.casters) {
        const std::size_t begin = first;
        first += b.instances.size();
        if (b.instances.empty()) continue;
        const GpuMesh& m = meshes.get(b.mesh);
        glBindVertexArray(m.vao);
        // The instance buffer has to be bound before the attributes are set, as they take their
        // data from the buffer bound at that time.
        glBindBuffer(GL_ARRAY_BUFFER, casters.id);
        casterInstanceAttributes(begin);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(b.instances.size()));
        ++stats.drawCalls;
        ++stats.shadowDrawCalls;
    }
    // No later pass touches the polygon offset, so leaving it on would shift the depth of the
    // visible meshes too.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Gpu::meshUniforms(const SceneDrawList& scene) {
    const mat4 viewProjection = scene.projection * scene.view;
    glUniformMatrix4fv(meshU.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    const bool shadows = scene.shadows && shadowMap;
    // Read from right to left: into the light's clip space first, then to texture space, where -1
    // becomes -1 * 0.5 + 0.5 = 0 and 1 stays 1.
    const mat4 shadowMatrix = kClipToTexture * scene.shadow.viewProjection;
    glUniformMatrix4fv(meshU.shadowMatrix, 1, GL_FALSE, &shadowMatrix[0][0]);
    // One and a half shadow texels: a texelSize of 0.04 gives an offset of 0.06.
    glUniform1f(meshU.shadowNormalOffset, shadows ? scene.shadow.texelSize * 1.5f : 0.f);
    glUniform1f(meshU.shadowTexel, shadows ? 1.f / static_cast<float>(shadowMapSize) : 0.f);
    setVec3(meshU.lightDirection, scene.lightDirection);
    setVec3(meshU.lightColor, scene.lightColor);
    setVec3(meshU.ambientSky, scene.ambient);
    setVec3(meshU.ambientGround, scene.ambientGround);
    setVec3(meshU.eye, scene.cameraPosition);
    setVec3(meshU.fogColor, scene.horizonColor);
    const float fogRange = scene.fogEnd - scene.fogStart;
    // The range is sent as its inverse to spare the shader a division: fog from 20 to 70 sends 1 /
    // 50 = 0.02. An empty or reversed range sends 0 instead of dividing by zero, and without a sky
    // the fog's maximum is 0 as well.
    glUniform3f(meshU.fog, scene.fogStart, scene.hasSky && fogRange > 0.f ? 1.f / fogRange : 0.f,
                scene.hasSky ? scene.fogMax : 0.f);
    glUniform1i(meshU.texture, 0);
    glUniform1i(meshU.shadowMap, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap);  // 0 where there is none: the shader skips it
    // Unit 0 is made active again because meshPass binds each batch's texture without choosing a
    // unit.
    glActiveTexture(GL_TEXTURE0);
}

void Renderer::Gpu::meshPass(const SceneDrawList& scene, bool transparent, RenderStats& stats) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Meshes wind with the right-hand rule about their outward normals; the world is left-handed,
    // so front faces appear clockwise on screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    if (transparent) {
        blendOver();
        // Transparent meshes are tested against the depth of opaque ones but write none, so one
        // does not cut away another drawn after it.
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    glUseProgram(mesh.id);
    meshUniforms(scene);
    std::size_t first = 0;
    for (const MeshBatch& b : scene.batches) {
        // The start moves on even for batches this pass skips, since they hold their place in the
        // buffer. With batches of 3 opaque, 2 transparent and 4 opaque, the third begins at record
        // 5.
        const std::size_t begin = first;
        first += b.instances.size();
        if (b.instances.empty() || b.transparent != transparent) continue;
        const GpuMesh& m = meshes.get(b.mesh);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instances.id);
        meshInstanceAttributes(begin);
        // Texture 0 is plain white: a plain colour needs no lookup at all.
        glUniform1i(meshU.textured, b.texture != 0 ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, textures.get(scene, b.texture));
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(b.instances.size()));
        ++stats.drawCalls;
        stats.meshInstances += static_cast<int>(b.instances.size());
    }
    // Depth writes must be on again before the next depth clear, which the mask would otherwise
    // suppress.
    glDepthMask(GL_TRUE);
}

// Runs after the opaque meshes, so the depth test can drop sky pixels behind them, and before the
// transparent ones, which leave no depth and would be painted over by a later sky.
void Renderer::Gpu::skyPass(const SceneDrawList& scene, RenderStats& stats) {
    if (!scene.hasSky) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky.id);
    // The inverse takes points in clip space back into the world.
    const mat4 inverse = glm::inverse(scene.projection * scene.view);
    glUniformMatrix4fv(skyInverse, 1, GL_FALSE, &inverse[0][0]);
    setVec3(skyColor, scene.skyColor);
    setVec3(skyHorizon, scene.horizonColor);
    setVec3(skyGround, scene.groundColor);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
}

// Lines go first and particles blend over them. Neither writes depth, but both are hidden by
// opaque meshes in front. Culling is off, so their winding does not matter.
void Renderer::Gpu::effectsPass(const SceneDrawList& scene, RenderStats& stats) {
    const mat4 viewProjection = scene.projection * scene.view;
    glEnable(GL_DEPTH_TEST);
    blendOver();
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    if (!scene.lines.empty()) {
        glUseProgram(line.id);
        glUniformMatrix4fv(lineViewProjection, 1, GL_FALSE, &viewProjection[0][0]);
        glBindVertexArray(lineVao);
        // The list already holds triangles, three vertices each, so its size is the vertex count.
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(scene.lines.size()));
        ++stats.drawCalls;
    }
    if (!scene.particles.empty()) {
        glUseProgram(particle.id);
        glUniformMatrix4fv(particleViewProjection, 1, GL_FALSE, &viewProjection[0][0]);
        setVec3(particleRight, scene.cameraRight);
        setVec3(particleUp, scene.cameraUp);
        const GpuMesh& quad = meshes.quad();
        glBindVertexArray(quad.vao);
        glBindBuffer(GL_ARRAY_BUFFER, particles.id);
        // Locations 3 and 4 advance once per particle. All particles form a single batch, so the
        // offsets start at the beginning of the buffer.
        floatAttribute(3, 4, sizeof(BillboardInstance), offsetof(BillboardInstance, positionSize), true);
        floatAttribute(4, 4, sizeof(BillboardInstance), offsetof(BillboardInstance, color), true);
        glDrawElementsInstanced(GL_TRIANGLES, quad.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(scene.particles.size()));
        ++stats.drawCalls;
        stats.particles = static_cast<int>(scene.particles.size());
    }
    glDepthMask(GL_TRUE);
}

// Draws the ranges in the batch's order with no depth test, so what comes later lies on top. The
// atlases are brought up to date first, even if there turns out to be nothing to draw.
void Renderer::Gpu::uiPass(vec2 screen, glm::ivec2 origin, RenderStats& stats) {
    UiBatch& batch = *uiBatch;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    blendOver();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas);
    if (batch.atlas().dirty()) {
        // One byte a texel means a row's length need not be a multiple of four, which the default
        // alignment expects.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Atlas::kSize, Atlas::kSize, GL_RED, GL_UNSIGNED_BYTE,
                        batch.atlas().pixels().data());
        batch.atlas().clearDirty();
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, pictures);
    if (batch.pictures().dirty()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, PictureAtlas::kSize, PictureAtlas::kSize, GL_RGBA,
                        GL_UNSIGNED_BYTE, batch.pictures().pixels().data());
        // The upload replaces level 0 only, so the smaller levels have to be rebuilt from it.
        glGenerateMipmap(GL_TEXTURE_2D);
        batch.pictures().clearDirty();
    }
    glActiveTexture(GL_TEXTURE0);
    if (batch.vertices().empty()) return;
    uiVertices.upload(batch.vertices().data(), batch.vertices().size() * sizeof(UiVertex));
    glUseProgram(ui.id);
    glUniform2f(uiScreen, screen.x, screen.y);
    glUniform1i(uiAtlas, 0);
    glUniform1i(uiPictures, 1);
    glBindVertexArray(uiVao);
    for (const UiRange& range : batch.ranges()) {
        if (range.count == 0) continue;
        if (range.clipped) {
            // A clip without area hides its whole range. Skipping it also keeps negative sizes
            // from glScissor, which rejects them as an error.
            if (range.clip.width <= 0.f || range.clip.height <= 0.f) continue;
            glEnable(GL_SCISSOR_TEST);
            // Scissor boxes are measured from the window's corner and ignore the viewport, so the
            // origin is added: an area starting at 100 and a clip at 20.7 give 120. Positions drop
            // their fraction, while sizes round to the nearest pixel, 50.6 to 51.
            glScissor(origin.x + static_cast<GLint>(range.clip.x),
                      origin.y + static_cast<GLint>(range.clip.y),
                      static_cast<GLsizei>(range.clip.width + 0.5f),
                      static_cast<GLsizei>(range.clip.height + 0.5f));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(range.first), static_cast<GLsizei>(range.count));
        ++stats.drawCalls;
    }
    // The test would also limit later clears, so it does not stay on after the last range.
    glDisable(GL_SCISSOR_TEST);
    stats.uiQuads = static_cast<int>(batch.vertices().size() / 6);
}

// Both are defined here, where Gpu is a complete type, as unique_ptr needs that to destroy it.
Renderer::Renderer() = default;
Renderer::~Renderer() = default;

// Returns null only when a shader program fails to build. A missing shadow map, missing fonts or a
// GL error during setup is logged, and the renderer still works without them.
std::unique_ptr<Renderer> Renderer::create(const RendererSettings& settings, std::string& error) {
    std::unique_ptr<Renderer> r(new Renderer());
    r->settings_ = settings;
    r->gpu_ = std::make_unique<Gpu>();
    Gpu& g = *r->gpu_;
    const std::string header =
        desktopGl() ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
    if (!g.build(header, error)) return nullptr;
    g.makeShadowMap(settings.shadowMapSize);
    g.uiBatch = std::make_unique<UiBatch>(settings.regularFont, settings.boldFont, settings.pictureFolder);
    if (!g.uiBatch->hasFonts()) log::warn("render: text is not drawn without its fonts");
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        log::warn("render: GL error " + std::to_string(e) + " while setting up");
    return r;
}

// Fills the lists that submit reads, so it has to run first for each new picture. Sizes are raised
// to at least 1, which keeps later divisions by the screen size away from zero.
void Renderer::prepare(World& world, int width, int height) {
    Gpu& g = *gpu_;
    const vec2 screen(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
    buildSceneDrawList(world, screen, scene_, g.shadowMapSize);
    g.packed.clear();
    for (const MeshBatch& b : scene_.batches)
        g.packed.insert(g.packed.end(), b.instances.begin(), b.instances.end());
    g.packedCasters.clear();
    for (const CasterBatch& b : scene_.casters)
        g.packedCasters.insert(g.packedCasters.end(), b.instances.begin(), b.instances.end());
    g.uiBatch->build(world, screen, diagnostics_);
}

void Renderer::render(World& world, int width, int height, int x, int y) {
    // The counters are cleared before the size test, so a minimised window reports zeros and not
    // the last frame's numbers.
    stats_ = {};
    if (width <= 0 || height <= 0) return;
    prepare(world, width, height);
    submit(width, height, x, y);
}

// Draws what the last prepare left behind, using the same size; x and y place the area's bottom
// left corner in the window.
void Renderer::submit(int width, int height, int x, int y) {
    Gpu& g = *gpu_;
    stats_ = {};
    if (width <= 0 || height <= 0) return;
    // A scissor box left over from elsewhere would cut the shadow map's clear as well as the
    // window's.
    glDisable(GL_SCISSOR_TEST);
    if (scene_.hasCamera) {
        // Each batch's draw points the instance attributes at its own part of one buffer.
        if (!g.packed.empty()) g.instances.upload(g.packed.data(), g.packed.size() * sizeof(MeshInstance));
        if (scene_.shadows && !g.packedCasters.empty())
            g.casters.upload(g.packedCasters.data(), g.packedCasters.size() * sizeof(CasterInstance));
        if (!scene_.lines.empty())
            g.lines.upload(scene_.lines.data(), scene_.lines.size() * sizeof(LineVertex));
        if (!scene_.particles.empty())
            g.particles.upload(scene_.particles.data(), scene_.particles.size() * sizeof(BillboardInstance));
        // The shadow pass sets its own viewport and ends on the default framebuffer, so it must
        // come before the viewport is set for the window.
        g.shadowPass(scene_, stats_);
    }

    glViewport(x, y, width, height);
    glDepthMask(GL_TRUE);
    // glClear ignores the viewport, so the whole window is painted black first and the scissor box
    // then keeps the scene's clear inside the area. An area at (0, 0) skips this, and its clear
    // reaches the whole window.
    if (x != 0 || y != 0) {  // the bands around a letterboxed area
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, width, height);
    }
    // Without a camera the scene passes are skipped, and the UI is drawn on plain black.
    const vec4 clear = scene_.hasCamera ? scene_.clearColor : vec4(0.f, 0.f, 0.f, 1.f);
    glClearColor(clear.r, clear.g, clear.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    if (scene_.hasCamera) {
        g.opaquePass(scene_, stats_);
        g.skyPass(scene_, stats_);
        g.transparentPass(scene_, stats_);
        g.effectsPass(scene_, stats_);
    }
    g.uiPass(vec2(static_cast<float>(width), static_cast<float>(height)), glm::ivec2(x, y), stats_);
    glBindVertexArray(0);
}

// Answers true whenever an ad is showing, wherever the click falls, so the caller can keep it from
// the game beneath. Only a click on the close button closes the ad. The point and the screen size
// must share one coordinate system.
bool Renderer::adOverlayClick(World& world, vec2 screenPoint, vec2 screen) {
    AdNetworkSim* network = UiBatch::showingAdNetwork(world);
    if (!network) return false;
    if (UiBatch::adCloseButton(screen).contains(screenPoint)) network->closeCurrent();
    return true;
}

}  // namespace eng::render
