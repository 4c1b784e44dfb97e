/*
 * Uploads meshes and textures the first time they are asked for and hands back the same GL objects
 * afterwards. A zero id marks something not yet made. The destructors call GL, so the caches must
 * be destroyed while the context is still current.
 */
#include "engine/render/gpu_cache.h"

#include <cstddef>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/render/gl_util.h"

namespace eng::render {

namespace {

GpuMesh upload(const MeshData& data) {
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    floatAttribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position), false);
    floatAttribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal), false);
    floatAttribute(2, 2, sizeof(MeshVertex), offsetof(MeshVertex, uv), false);
    glGenBuffers(1, &m.indices);
    // The vertex array records this binding, so it must be made while m.vao is bound; drawing then
    // needs only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    // Unbound so that a later index buffer binding cannot change this mesh.
    glBindVertexArray(0);
    return m;
}

void destroy(GpuMesh& m) {
    // A zero vertex array means the mesh was never uploaded.
    if (!m.vao) return;
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vertices);
    glDeleteBuffers(1, &m.indices);
    m = {};
}

// Colour textures hold sRGB values: sampling one gives linear colour for the lighting. Bilinear
// within the nearer mip level rather than between two: texture fetches are the dearest part of a
// pixel on a software rasteriser, and the blend between levels halves their cost.
GLuint uploadTexture(const TextureImage& img) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, img.size, img.size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.rgba.data());
    // The smaller levels are computed from level 0, so this has to follow the upload.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
}

}  // namespace

MeshCache::~MeshCache() {
    for (GpuMesh& m : primitives_) destroy(m);
    destroy(quad_);
}

const GpuMesh& MeshCache::get(MeshKey key) {
    GpuMesh& m = primitives_[static_cast<std::size_t>(key)];
    if (!m.vao) m = upload(makePrimitive(key));
    return m;
}

const GpuMesh& MeshCache::quad() {
    if (!quad_.vao) quad_ = upload(makeQuad());
    return quad_;
}

TextureCache::~TextureCache() {
    // Several entries may hold the shared white texture; it is skipped here and deleted once
    // below.
    for (GLuint t : byIndex_)
        if (t != white_) glDeleteTextures(1, &t);
    glDeleteTextures(1, &white_);
}

GLuint TextureCache::white() {
    if (!white_) white_ = uploadTexture(makeTexture("white"));
    return white_;
}

GLuint TextureCache::load(const std::string& name) {
    if (name.empty()) return white();
    TextureImage img = makeTexture(name);
    if (img.size == 0) {
        // insert reports true only for a name not seen before, which limits the warning to one per
        // name.
        if (unknown_.insert(name).second)
            log::warn("render: no texture named '" + name + "'; drawing plain colour");
        return white();
    }
    return uploadTexture(img);
}

GLuint TextureCache::get(const SceneDrawList& list, int index) {
    // Loads just the names added since the last call: with 3 textures held and 5 names listed, it
    // loads indices 3 and 4. Held entries are not compared with their names again, so an index
    // must keep its name for the life of the cache.
    while (byIndex_.size() < list.textureNames.size())
        byIndex_.push_back(load(list.textureNames[byIndex_.size()]));
    return byIndex_[static_cast<std::size_t>(index)];
}

}  // namespace eng::render
