#include "engine/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/meshes.h"
#include "engine/render/textures.h"
#include "engine/render/ui_batch.h"
#include "engine/services/ad_sim.h"

namespace eng::render {

namespace {

// Shader bodies stay inside what GLSL 3.30 core and GLSL ES 3.00 share; only the first lines differ.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iTexST;
layout(location = 9) in vec4 iEmission;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    // The inverse transpose for a rotation with a scale per axis, without inverting per vertex:
    // each column is a rotated axis times its scale, so dividing by its squared length undoes it.
    mat3 m = mat3(model);
    vNormal = m[0] * (aNormal.x / max(dot(m[0], m[0]), 1e-12)) + m[1] * (aNormal.y / max(dot(m[1], m[1]), 1e-12)) +
              m[2] * (aNormal.z / max(dot(m[2], m[2]), 1e-12));
    vUv = aUv * iTexST.xy + iTexST.zw;
    vColor = iColor;
    vEmission = iEmission.rgb;
    gl_Position = uViewProjection * (model * vec4(aPosition, 1.0));
}
)";

const char* kMeshFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
uniform sampler2D uTexture;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    // A little more ambient from above than below, so faces the light misses keep their shape.
    vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
    vec4 tex = texture(uTexture, vUv);
    vec3 c = vColor.rgb * tex.rgb * (ambient + uLightColor * diffuse) + vEmission;
    fragColor = vec4(c, vColor.a * tex.a);
}
)";

const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iPositionSize;
layout(location = 4) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aPosition.xy;
    vColor = iColor;
    vec3 world = iPositionSize.xyz + (uRight * aPosition.x + uUp * aPosition.y) * iPositionSize.w;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    float r = length(vCorner) * 2.0;
    float a = vColor.a * clamp((1.0 - r) * 2.5, 0.0, 1.0);
    if (a <= 0.003) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

const char* kLineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kLineFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aShape;
layout(location = 5) in vec4 aFill;
uniform vec2 uScreen;
out vec2 vLocal;
out vec4 vColor;
out vec2 vUv;
flat out vec4 vShape;
flat out vec4 vFill;
void main() {
    vLocal = aLocal;
    vColor = aColor;
    vUv = aUv;
    vShape = aShape;
    vFill = aFill;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(
in vec2 vLocal;
in vec4 vColor;
in vec2 vUv;
flat in vec4 vShape;
flat in vec4 vFill;
uniform sampler2D uAtlas;
uniform sampler2D uPictures;
layout(location = 0) out vec4 fragColor;

float roundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float ellipse(vec2 p, vec2 b) {
    float k0 = length(p / b);
    float k1 = length(p / (b * b));
    return k1 > 0.0 ? k0 * (k0 - 1.0) / k1 : -min(b.x, b.y);
}
float triangle(vec2 p, vec2 b) {
    vec2 nr = normalize(vec2(2.0 * b.y, b.x));
    vec2 nl = vec2(-nr.x, nr.y);
    float c = nr.y * b.y;
    return max(max(dot(p, nr) - c, dot(p, nl) - c), -p.y - b.y);
}
float star(vec2 p, float r, float rf) {
    const vec2 k1 = vec2(0.809016994375, -0.587785252292);
    const vec2 k2 = vec2(-k1.x, k1.y);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= r;
    vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
bool filledAway(vec2 p, vec2 halfSize) {
    float method = vFill.y, amount = vFill.z, origin = vFill.w;
    if (method < 0.5) return false;
    if (method < 1.5) {
        float t = (p.x + halfSize.x) / (2.0 * halfSize.x);
        if (origin > 0.5) t = 1.0 - t;
        return t > amount;
    }
    if (method < 2.5) {
        float t = (p.y + halfSize.y) / (2.0 * halfSize.y);
        if (origin > 0.5) t = 1.0 - t;
        return t > amount;
    }
    // Radial: clockwise from the origin side (0 bottom, 1 right, 2 top, 3 left).
    float start = (origin < 0.5) ? -1.5707963 : (origin < 1.5) ? 0.0 : (origin < 2.5) ? 1.5707963 : 3.1415927;
    float swept = mod(start - atan(p.y, p.x), 6.2831853);
    return swept > amount * 6.2831853;
}
void main() {
    float kind = vShape.x;
    vec2 halfSize = vShape.yz;
    if (filledAway(vLocal, halfSize)) discard;
    float alpha = 1.0;
    vec3 rgb = vec3(1.0);
    if (kind > 6.5) {
        vec4 p = texture(uPictures, vUv);  // premultiplied
        alpha = p.a;
        rgb = p.a > 0.0 ? p.rgb / p.a : vec3(0.0);
    } else if (kind > 5.5) {
        float s = texture(uAtlas, vUv).r;
        float w = max(fwidth(s) * 0.75, 0.02);
        float edge = 0.5 - vFill.x;  // an outline layer's edge lies further out
        alpha = smoothstep(edge - w, edge + w, s);
    } else if (kind > 0.5) {
        float border = vFill.x;
        float d;
        if (kind < 1.5) d = roundBox(vLocal, halfSize, vShape.w);
        else if (kind < 3.5) d = ellipse(vLocal, halfSize);
        else if (kind < 4.5) d = triangle(vLocal, halfSize);
        else d = star(vLocal, min(halfSize.x, halfSize.y), 0.45);
        if (kind > 2.5 && kind < 3.5) d = abs(d + border * 0.5) - border * 0.5;
        else if (border > 0.0) d = abs(d + border * 0.5) - border * 0.5;
        alpha = clamp(0.5 - d, 0.0, 1.0);
    }
    alpha *= vColor.a;
    if (alpha <= 0.002) discard;
    fragColor = vec4(vColor.rgb * rgb, alpha);
}
)";

GLuint compile(GLenum type, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::array<char, 2048> buf{};
        glGetShaderInfoLog(s, static_cast<GLsizei>(buf.size()), nullptr, buf.data());
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + buf.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const std::string& header, const char* vertex, const char* fragment, std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, header + vertex, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, header + fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::array<char, 2048> buf{};
        glGetProgramInfoLog(p, static_cast<GLsizei>(buf.size()), nullptr, buf.data());
        error = std::string("shader link: ") + buf.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

const void* offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

void floatAttribute(GLuint location, int components, std::size_t stride, std::size_t at, bool perInstance) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), offset(at));
    glVertexAttribDivisor(location, perInstance ? 1 : 0);
}

// Replaces a streaming buffer's contents, orphaning the old storage so the driver need not wait
// for draws that still read it; the storage only grows.
void upload(GLenum target, GLuint buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
    glBindBuffer(target, buffer);
    if (bytes > capacity) capacity = bytes + bytes / 2;
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

struct Program {
    GLuint id = 0;
    GLint viewProjection = -1;
    GLint uniform(const char* name) const { return glGetUniformLocation(id, name); }
};

struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
};

}  // namespace

struct Renderer::Gpu {
    Program mesh, particle, line, ui;
    GLint lightDirection = -1, lightColor = -1, ambient = -1, textureSampler = -1;
    GLint particleRight = -1, particleUp = -1, uiScreen = -1, uiAtlas = -1, uiPictures = -1;
    std::array<GpuMesh, std::size(kPrimitiveNames)> primitives{};
    GpuMesh quad;
    GLuint instanceBuffer = 0, particleBuffer = 0, lineVao = 0, lineBuffer = 0, uiVao = 0, uiBuffer = 0;
    std::size_t instanceCapacity = 0, particleCapacity = 0, lineCapacity = 0, uiCapacity = 0;
    std::vector<GLuint> textures;  // by SceneDrawList texture index
    GLuint white = 0, atlas = 0, pictures = 0;
    std::unordered_set<std::string> unknownTextures;
    std::unique_ptr<UiBatch> uiBatch;
    std::vector<MeshInstance> packed;  // every batch's instances, back to back

    ~Gpu() {
        for (GpuMesh* m : allMeshes()) {
            glDeleteVertexArrays(1, &m->vao);
            glDeleteBuffers(1, &m->vertices);
            glDeleteBuffers(1, &m->indices);
        }
        GLuint buffers[] = {instanceBuffer, particleBuffer, lineBuffer, uiBuffer};
        glDeleteBuffers(4, buffers);
        GLuint arrays[] = {lineVao, uiVao};
        glDeleteVertexArrays(2, arrays);
        for (GLuint t : textures)
            if (t != white) glDeleteTextures(1, &t);
        glDeleteTextures(1, &white);
        glDeleteTextures(1, &atlas);
        glDeleteTextures(1, &pictures);
        for (const Program* p : {&mesh, &particle, &line, &ui}) glDeleteProgram(p->id);
    }
    std::vector<GpuMesh*> allMeshes() {
        std::vector<GpuMesh*> out{&quad};
        for (GpuMesh& m : primitives) out.push_back(&m);
        return out;
    }

    GpuMesh makeMesh(const MeshData& data) {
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
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        glBindVertexArray(0);
        return m;
    }

    GLuint makeTexture(const TextureImage& img) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.size, img.size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     img.rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        return t;
    }

    GLuint texture(const SceneDrawList& list, int index) {
        while (textures.size() < list.textureNames.size()) {
            const std::string& name = list.textureNames[textures.size()];
            TextureImage img = render::makeTexture(name);
            if (img.size == 0) {
                if (unknownTextures.insert(name).second)
                    log::warn("render: no texture named '" + name + "'; drawing plain colour");
                textures.push_back(white);
            } else {
                textures.push_back(name.empty() ? white : makeTexture(img));
            }
        }
        return textures[static_cast<std::size_t>(index)];
    }
};

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(const RendererSettings& settings, std::string& error) {
    std::unique_ptr<Renderer> r(new Renderer());
    r->gpu_ = std::make_unique<Gpu>();
    Gpu& g = *r->gpu_;
    std::string header =
        epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
    g.mesh.id = link(header, kMeshVertex, kMeshFragment, error);
    if (g.mesh.id) g.particle.id = link(header, kParticleVertex, kParticleFragment, error);
    if (g.particle.id) g.line.id = link(header, kLineVertex, kLineFragment, error);
    if (g.line.id) g.ui.id = link(header, kUiVertex, kUiFragment, error);
    if (!g.ui.id) return nullptr;
    for (Program* p : {&g.mesh, &g.particle, &g.line}) p->viewProjection = p->uniform("uViewProjection");
    g.lightDirection = g.mesh.uniform("uLightDirection");
    g.lightColor = g.mesh.uniform("uLightColor");
    g.ambient = g.mesh.uniform("uAmbient");
    g.textureSampler = g.mesh.uniform("uTexture");
    g.particleRight = g.particle.uniform("uRight");
    g.particleUp = g.particle.uniform("uUp");
    g.uiScreen = g.ui.uniform("uScreen");
    g.uiAtlas = g.ui.uniform("uAtlas");
    g.uiPictures = g.ui.uniform("uPictures");

    glGenBuffers(1, &g.instanceBuffer);
    glGenBuffers(1, &g.particleBuffer);
    for (std::size_t i = 0; i < g.primitives.size(); ++i)
        g.primitives[i] = g.makeMesh(makePrimitive(static_cast<Primitive>(i)));
    g.quad = g.makeMesh(makeQuad());

    glGenVertexArrays(1, &g.lineVao);
    glBindVertexArray(g.lineVao);
    glGenBuffers(1, &g.lineBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, g.lineBuffer);
    floatAttribute(0, 3, sizeof(LineVertex), offsetof(LineVertex, position), false);
    floatAttribute(1, 4, sizeof(LineVertex), offsetof(LineVertex, color), false);

    glGenVertexArrays(1, &g.uiVao);
    glBindVertexArray(g.uiVao);
    glGenBuffers(1, &g.uiBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiBuffer);
    floatAttribute(0, 2, sizeof(UiVertex), offsetof(UiVertex, position), false);
    floatAttribute(1, 2, sizeof(UiVertex), offsetof(UiVertex, local), false);
    floatAttribute(2, 4, sizeof(UiVertex), offsetof(UiVertex, color), false);
    floatAttribute(3, 2, sizeof(UiVertex), offsetof(UiVertex, uv), false);
    floatAttribute(4, 4, sizeof(UiVertex), offsetof(UiVertex, shape), false);
    floatAttribute(5, 4, sizeof(UiVertex), offsetof(UiVertex, fill), false);
    glBindVertexArray(0);

    g.white = g.makeTexture(makeTexture("white"));
    glGenTextures(1, &g.atlas);
    glBindTexture(GL_TEXTURE_2D, g.atlas);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Atlas::kSize, Atlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenTextures(1, &g.pictures);
    glBindTexture(GL_TEXTURE_2D, g.pictures);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, PictureAtlas::kSize, PictureAtlas::kSize, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    g.uiBatch = std::make_unique<UiBatch>(settings.regularFont, settings.boldFont, settings.pictureFolder);
    if (!g.uiBatch->hasFonts()) log::warn("render: text is not drawn without its fonts");
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        log::warn("render: GL error " + std::to_string(e) + " while setting up");
    return r;
}

void Renderer::prepare(World& world, int width, int height) {
    Gpu& g = *gpu_;
    const vec2 screen(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
    buildSceneDrawList(world, screen, scene_);
    g.packed.clear();
    for (const MeshBatch& b : scene_.batches)
        g.packed.insert(g.packed.end(), b.instances.begin(), b.instances.end());
    g.uiBatch->build(world, screen, diagnostics_);
}

void Renderer::render(World& world, int width, int height, int x, int y) {
    Gpu& g = *gpu_;
    stats_ = {};
    if (width <= 0 || height <= 0) return;
    const vec2 screen(static_cast<float>(width), static_cast<float>(height));
    prepare(world, width, height);

    glViewport(x, y, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (x != 0 || y != 0) {  // the bands around a letterboxed area
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, width, height);
    }
    const vec4 clear = scene_.hasCamera ? scene_.clearColor : vec4(0.f, 0.f, 0.f, 1.f);
    glClearColor(clear.r, clear.g, clear.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    if (scene_.hasCamera) {
        const mat4 viewProjection = scene_.projection * scene_.view;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Meshes wind with the right-hand rule about their outward normals; the world is
        // left-handed, so front faces appear clockwise on screen.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);

        // Every batch's instances go up in one buffer; each draw points the instance attributes
        // at its own part of it.
        if (!g.packed.empty())
            upload(GL_ARRAY_BUFFER, g.instanceBuffer, g.instanceCapacity, g.packed.data(),
                   g.packed.size() * sizeof(MeshInstance));

        glUseProgram(g.mesh.id);
        glUniformMatrix4fv(g.mesh.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
        vec3 dir =
            glm::length(scene_.lightDirection) > 0.f ? glm::normalize(scene_.lightDirection) : vec3(0, -1, 0);
        glUniform3fv(g.lightDirection, 1, &dir[0]);
        glUniform3fv(g.lightColor, 1, &scene_.lightColor[0]);
        glUniform3fv(g.ambient, 1, &scene_.ambient[0]);
        glUniform1i(g.textureSampler, 0);
        glActiveTexture(GL_TEXTURE0);
        for (int pass = 0; pass < 2; ++pass) {  // opaque, then see-through without depth writes
            const bool transparent = pass == 1;
            if (transparent) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
            }
            std::size_t first = 0;
            for (const MeshBatch& b : scene_.batches) {
                std::size_t begin = first;
                first += b.instances.size();
                if (b.instances.empty() || b.transparent != transparent) continue;
                const GpuMesh& mesh = g.primitives[static_cast<std::size_t>(b.mesh)];
                glBindVertexArray(mesh.vao);
                glBindBuffer(GL_ARRAY_BUFFER, g.instanceBuffer);
                std::size_t base = begin * sizeof(MeshInstance);
                for (int k = 0; k < 4; ++k)
                    floatAttribute(
                        static_cast<GLuint>(3 + k), 4, sizeof(MeshInstance),
                        base + offsetof(MeshInstance, model) + sizeof(vec4) * static_cast<std::size_t>(k),
                        true);
                floatAttribute(7, 4, sizeof(MeshInstance), base + offsetof(MeshInstance, color), true);
                floatAttribute(8, 4, sizeof(MeshInstance), base + offsetof(MeshInstance, mainTexST), true);
                floatAttribute(9, 4, sizeof(MeshInstance), base + offsetof(MeshInstance, emission), true);
                glBindTexture(GL_TEXTURE_2D, g.texture(scene_, b.texture));
                glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                        static_cast<GLsizei>(b.instances.size()));
                ++stats_.drawCalls;
                stats_.meshInstances += static_cast<int>(b.instances.size());
            }
        }

        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        if (!scene_.lines.empty()) {
            upload(GL_ARRAY_BUFFER, g.lineBuffer, g.lineCapacity, scene_.lines.data(),
                   scene_.lines.size() * sizeof(LineVertex));
            glUseProgram(g.line.id);
            glUniformMatrix4fv(g.line.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
            glBindVertexArray(g.lineVao);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(scene_.lines.size()));
            ++stats_.drawCalls;
        }
        if (!scene_.particles.empty()) {
            upload(GL_ARRAY_BUFFER, g.particleBuffer, g.particleCapacity, scene_.particles.data(),
                   scene_.particles.size() * sizeof(BillboardInstance));
            glUseProgram(g.particle.id);
            glUniformMatrix4fv(g.particle.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
            glUniform3fv(g.particleRight, 1, &scene_.cameraRight[0]);
            glUniform3fv(g.particleUp, 1, &scene_.cameraUp[0]);
            glBindVertexArray(g.quad.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.particleBuffer);
            floatAttribute(3, 4, sizeof(BillboardInstance), offsetof(BillboardInstance, positionSize), true);
            floatAttribute(4, 4, sizeof(BillboardInstance), offsetof(BillboardInstance, color), true);
            glDrawElementsInstanced(GL_TRIANGLES, g.quad.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                    static_cast<GLsizei>(scene_.particles.size()));
            ++stats_.drawCalls;
            stats_.particles = static_cast<int>(scene_.particles.size());
        }
        glDepthMask(GL_TRUE);
    }

    // The UI over everything.
    UiBatch& ui = *g.uiBatch;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.atlas);
    if (ui.atlas().dirty()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Atlas::kSize, Atlas::kSize, GL_RED, GL_UNSIGNED_BYTE,
                        ui.atlas().pixels().data());
        ui.atlas().clearDirty();
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.pictures);
    if (ui.pictures().dirty()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, PictureAtlas::kSize, PictureAtlas::kSize, GL_RGBA,
                        GL_UNSIGNED_BYTE, ui.pictures().pixels().data());
        glGenerateMipmap(GL_TEXTURE_2D);
        ui.pictures().clearDirty();
    }
    glActiveTexture(GL_TEXTURE0);
    if (!ui.vertices().empty()) {
        upload(GL_ARRAY_BUFFER, g.uiBuffer, g.uiCapacity, ui.vertices().data(),
               ui.vertices().size() * sizeof(UiVertex));
        glUseProgram(g.ui.id);
        glUniform2f(g.uiScreen, screen.x, screen.y);
        glUniform1i(g.uiAtlas, 0);
        glUniform1i(g.uiPictures, 1);
        glBindVertexArray(g.uiVao);
        for (const UiRange& range : ui.ranges()) {
            if (range.count == 0) continue;
            if (range.clipped) {
                if (range.clip.width <= 0.f || range.clip.height <= 0.f) continue;
                glEnable(GL_SCISSOR_TEST);
                glScissor(x + static_cast<GLint>(range.clip.x), y + static_cast<GLint>(range.clip.y),
                          static_cast<GLsizei>(range.clip.width + 0.5f),
                          static_cast<GLsizei>(range.clip.height + 0.5f));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(range.first), static_cast<GLsizei>(range.count));
            ++stats_.drawCalls;
        }
        glDisable(GL_SCISSOR_TEST);
        stats_.uiQuads = static_cast<int>(ui.vertices().size() / 6);
    }
    glBindVertexArray(0);
}

bool Renderer::adOverlayClick(World& world, vec2 screenPoint, vec2 screen) {
    AdNetworkSim* network = UiBatch::showingAdNetwork(world);
    if (!network) return false;
    if (UiBatch::adCloseButton(screen).contains(screenPoint)) network->closeCurrent();
    return true;
}

}  // namespace eng::render
