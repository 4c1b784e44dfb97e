/*
 * Holds the GLSL text of six vertex and fragment pairs: meshes, shadow depth, sky, particles,
 * lines and UI. Within a pair the out and in names must match, and attribute locations and uniform
 * names are the contract with the code that fills buffers and sets uniforms. The mesh and sky
 * fragments get TANK_GAMMA pasted in front by literal concatenation, work in linear light and
 * encode with toDisplay last. Particles, lines and UI write their colours as given. Colour goes
 * out with straight alpha, not premultiplied.
 */
#include "engine/render/shaders.h"

namespace eng::render::shaders {

// Shared by the lit passes: colours are authored as sRGB, lit in linear light, and written out as
// sRGB again (the default framebuffer is not an sRGB one on every platform, so the shaders encode).
// toDisplay is a close fit of c^(1 / 2.2) (within 1.5 % of full scale) for the price of a square
// root, as it runs for every pixel.
#define TANK_GAMMA \
    "vec3 toDisplay(vec3 c) { vec3 s = sqrt(clamp(c, 0.0, 1.0)); return s * (1.1 - 0.1 * s); }\n"

// Light that does not vary across a face (ambient, the sun's diffuse term, the highlight, the
// material's colour) is worked out per vertex: the meshes are low-poly and flat-faced, and a
// software rasteriser pays for every instruction per pixel. What does vary (the texture, the shadow,
// the fog) is looked up per pixel.
const char* const kMeshVertex = R"(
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
layout(location = 10) in vec4 iSurface;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;  // world to shadow map: xy texture coordinates, z depth, all 0..1
uniform float uShadowNormalOffset;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uEye;
out vec3 vUnshaded;  // colour x ambient + emission: what the sun's shadow leaves
out vec3 vSunlit;    // colour x sun: added where the sun reaches
out vec3 vHighlight;
out vec3 vWorld;
out vec3 vShadow;
out vec2 vUv;
out float vAlpha;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    // The inverse transpose for a rotation with a scale per axis, without inverting per vertex:
    // each column is a rotated axis times its scale, so dividing by its squared length undoes it.
    mat3 m = mat3(model);
    vec3 n = normalize(m[0] * (aNormal.x / max(dot(m[0], m[0]), 1e-12)) +
                       m[1] * (aNormal.y / max(dot(m[1], m[1]), 1e-12)) +
                       m[2] * (aNormal.z / max(dot(m[2], m[2]), 1e-12)));
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    // Looked up a little off the surface, so a surface does not shadow itself (acne).
    vShadow = (uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0)).xyz;
    vec2 uv = aUv;
    if (iSurface.y > 0.5) {
        // Projected along the face's main axis; the box faces of walls and crates are flat.
        vec3 a = abs(n);
        uv = a.y > max(a.x, a.z) ? world.xz : (a.x > a.z ? world.zy : world.xy);
    }
    vUv = uv * iTexST.xy + iTexST.zw;

    vec3 albedo = iColor.rgb;
    vec3 toLight = -uLightDirection;
    float diffuse = max(dot(n, toLight), 0.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vUnshaded = albedo * ambient + iEmission.rgb;
    vSunlit = albedo * uLightColor * diffuse;
    vec3 halfway = normalize(toLight + normalize(uEye - world.xyz));
    float h = max(dot(n, halfway), 0.0);
    float h8 = h * h;
    h8 *= h8;
    h8 *= h8;
    vHighlight = uLightColor * (iSurface.x * h8 * h8 * h8 * h8 * (diffuse > 0.0 ? 1.0 : 0.0));
    vAlpha = iColor.a;
    gl_Position = uViewProjection * world;
}
)";

// Adds up the light terms kMeshVertex split apart. The texture scales ambient and sun but not the
// highlight, so a dark texel keeps its shine. Where both sun terms are zero, as on faces turned
// away, the shadow lookup is skipped because its result would multiply nothing. A point outside
// the shadow map counts as lit. Fog is mixed in before toDisplay, in linear light: with fog from
// 40 to 140, uFog.y is 0.01, so a surface 90 away is half fog unless uFog.z caps it lower.
const char* const kMeshFragment = TANK_GAMMA R"(
in vec3 vUnshaded;
in vec3 vSunlit;
in vec3 vHighlight;
in vec3 vWorld;
in vec3 vShadow;
in vec2 vUv;
in float vAlpha;
uniform sampler2D uTexture;
uniform bool uTextured;  // false: plain colour, nothing to fetch
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;  // 0: no shadows
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec3 uFog;  // start, 1 / (end - start), most fog taken
layout(location = 0) out vec4 fragColor;

// One comparison filtered over the four nearest texels: an edge a texel (about 10 cm) soft, for one
// lookup a pixel.
float sunlight() {
    if (uShadowTexel <= 0.0) return 1.0;
    if (any(lessThan(vShadow, vec3(0.0))) || any(greaterThan(vShadow, vec3(1.0)))) return 1.0;
    return texture(uShadowMap, vShadow);
}

void main() {
    vec4 tex = uTextured ? texture(uTexture, vUv) : vec4(1.0);
    float sun = dot(vSunlit + vHighlight, vec3(1.0)) > 0.0 ? sunlight() : 0.0;
    vec3 c = tex.rgb * (vUnshaded + vSunlit * sun) + vHighlight * sun;
    float fog = clamp((length(vWorld - uEye) - uFog.x) * uFog.y, 0.0, uFog.z);
    fragColor = vec4(toDisplay(mix(c, uFogColor, fog)), vAlpha * tex.a);
}
)";

// Places instances with the same attribute locations as kMeshVertex (0 for the position, 3 to 6
// for the model matrix), so one vertex layout can feed both. Moving a location there means moving
// it here. uViewProjection must be the light's matrix in this pass, and the result is the depth
// the shadow lookup compares against.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uViewProjection;
void main() {
    gl_Position = uViewProjection * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0));
}
)";

// The empty body is enough, as the rasteriser writes depth by itself. Alpha and texture are not
// consulted, so whatever is drawn here casts a full shadow.
const char* const kShadowFragment = R"(
void main() {}
)";

// One triangle over the whole screen at the far plane, drawn after the opaque meshes: only where
// nothing was drawn does the sky show.
const char* const kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
out vec3 vDirection;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vec4 nearPoint = uInverseViewProjection * vec4(p, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vDirection = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Colours by the sine of the view's elevation; the direction is normalised per pixel because
// interpolation does not keep its length. The full sky colour is reached at up = 0.625 (about 39
// degrees), the full ground colour already at -0.125 (about 7 degrees below). Both branches give
// uHorizon at 0, so there is no seam.
const char* const kSkyFragment = TANK_GAMMA R"(
in vec3 vDirection;
uniform vec3 uSky;
uniform vec3 uHorizon;
uniform vec3 uGround;
layout(location = 0) out vec4 fragColor;
void main() {
    float up = normalize(vDirection).y;
    vec3 c = up >= 0.0 ? mix(uHorizon, uSky, pow(min(up * 1.6, 1.0), 0.7))
                       : mix(uHorizon, uGround, min(-up * 8.0, 1.0));
    fragColor = vec4(toDisplay(c), 1.0);
}
)";

// Spreads a unit quad along uRight and uUp, which must be the camera's axes for it to face the
// viewer. Corners lie at plus and minus 0.5, as kParticleFragment expects, which makes
// iPositionSize.w the full width. Locations 3 and 4 mean something else here than in the mesh
// shaders.
const char* const kParticleVertex = R"(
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

// Cuts a soft disc out of the quad: r is 1 at the middle of a side, alpha is full up to r = 0.6,
// half at 0.8 and zero from 1 on, so the quad's corners are discarded.
const char* const kParticleFragment = R"(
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

// Takes positions already in world space, with no model matrix, so a ribbon's width has to be in
// its vertices.
const char* const kLineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const kLineFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Maps pixels with the origin at the bottom left to clip space: on a 1280 wide screen x = 320
// becomes -0.5. Shape and fill are flat, taken from one vertex of a triangle, so the six vertices
// of a quad must carry the same values.
const char* const kUiVertex = R"(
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

// Picks a shape by vShape.x, compared at halves because it is a float: 0 solid, 1 rounded box, 2
// ellipse, 3 ring, 4 triangle, 5 star, 6 distance atlas, 7 picture. Shapes 1 to 5 give a signed
// pixel distance d, negative inside, and 0.5 - d makes a one pixel soft edge. A border keeps a
// band inside that edge: with border 4, d = -2 stays and d = -5 becomes 1, transparent. vFill
// holds border or outline, fill method, amount and origin.
const char* const kUiFragment = R"(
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

}  // namespace eng::render::shaders
