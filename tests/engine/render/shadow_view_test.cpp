#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/shadow_view.h"

using namespace eng;
using render::fitShadowView;
using render::ShadowFit;
using render::ShadowView;

namespace {

struct Eye {
    vec3 position;
    vec3 euler;  // degrees
    mat4 viewProjection() const {
        const mat4 view =
            glm::mat4_cast(glm::inverse(eulerToQuat(euler))) * glm::translate(mat4(1.f), -position);
        return glm::perspectiveLH_NO(55.f * kDegToRad, 16.f / 9.f, 0.5f, 400.f) * view;
    }
};

const vec3 kSun = glm::normalize(vec3(0.5f, -0.77f, 0.4f));

ShadowFit fitFor(const Eye& eye, float previousHalfWidth = 0) {
    ShadowFit fit;
    fit.previousHalfWidth = previousHalfWidth;
    fit.eye = eye.position;
    fit.inverseViewProjection = glm::inverse(eye.viewProjection());
    fit.lightDirection = kSun;
    return fit;
}

vec3 toMap(const ShadowView& s, vec3 world) {
    vec4 clip = s.viewProjection * vec4(world, 1.f);
    return vec3(clip) / clip.w;
}

// Where a screen point's ray meets the plane y = height, within `limit` metres; false if it does not.
bool seen(const Eye& eye, vec2 ndc, float height, float limit, vec3& out) {
    const mat4 inverse = glm::inverse(eye.viewProjection());
    vec4 a = inverse * vec4(ndc, -1.f, 1.f), b = inverse * vec4(ndc, 1.f, 1.f);
    vec3 dir = glm::normalize(vec3(b) / b.w - vec3(a) / a.w);
    if (std::fabs(dir.y) < 1e-5f) return false;
    float t = (height - eye.position.y) / dir.y;
    if (t <= 0.f || t > limit) return false;
    out = eye.position + dir * t;
    return true;
}

}  // namespace

// Everything the camera sees of the ground, and of things standing on it, lies inside the map,
// for the game's camera above an arena, a low one looking at the horizon, and one looking down.
TEST(ShadowView, CoversWhatTheCameraSeesOfTheGroundAndWhatStandsOnIt) {
    const Eye eyes[] = {
        {{3, 19.5f, -22}, {45, 0, 0}},
        {{0, 2, -30}, {4, 20, 0}},
        {{-10, 30, 5}, {89, 0, 0}},
    };
    for (const Eye& eye : eyes) {
        SCOPED_TRACE(eye.euler.x);
        const ShadowFit fit = fitFor(eye);
        const ShadowView s = fitShadowView(fit);
        EXPECT_LE(s.halfWidth, fit.maxDistance * 1.5f) << "the map grew past the shadow distance";
        int points = 0;
        for (float x = -1.f; x <= 1.f; x += 0.25f)
            for (float y = -1.f; y <= 1.f; y += 0.25f)
                for (float height : {0.f, 3.f}) {
                    vec3 p;
                    if (!seen(eye, {x, y}, height, fit.maxDistance, p)) continue;
                    ++points;
                    // The ground point, and the foot of a caster of full height that shades it.
                    const vec3 caster = p - kSun * (fit.casterHeight / -kSun.y);
                    for (vec3 q : {p, caster}) {
                        vec3 m = toMap(s, q);
                        EXPECT_TRUE(std::fabs(m.x) <= 1.f && std::fabs(m.y) <= 1.f && std::fabs(m.z) <= 1.f)
                            << "(" << q.x << ", " << q.y << ", " << q.z << ") maps to " << m.x << ", " << m.y
                            << ", " << m.z;
                    }
                }
        EXPECT_GT(points, 20);
    }
}

// As the camera slides after a tank and shakes a little, the map keeps its size and moves in whole
// texels: a point of the world stays at the same place inside its texel, so edges do not crawl.
// A view that needs much less (the camera lifted and looking down) gets a smaller map.
TEST(ShadowView, MovesInWholeTexelsAndKeepsItsSizeAsTheCameraFollows) {
    Eye eye{{3, 19.5f, -22}, {45, 0, 0}};
    const ShadowView first = fitShadowView(fitFor(eye));
    EXPECT_NEAR(first.texelSize, 2.f * first.halfWidth / 2048.f, 1e-6f);
    const vec3 marks[] = {{0, 0, 0}, {7.3f, 0, 11.1f}, {-4.2f, 2.5f, 20.7f}};
    auto inTexel = [](const ShadowView& s, vec3 p) {
        vec3 m = toMap(s, p);
        vec2 texel = (vec2(m) * 0.5f + 0.5f) * 2048.f;
        return texel - glm::floor(texel);
    };
    bool moved = false;
    for (int i = 1; i <= 24; ++i) {
        eye.position += vec3(0.37f, 0.f, 0.61f);
        eye.euler = {45.f + 0.4f * std::sin(static_cast<float>(i)), 0.3f * std::cos(static_cast<float>(i)),
                     0.f};
        const ShadowView s = fitShadowView(fitFor(eye, first.halfWidth));
        ASSERT_EQ(s.halfWidth, first.halfWidth) << "step " << i;
        moved = moved || s.origin != first.origin;
        for (vec3 p : marks) {
            vec2 a = inTexel(first, p), b = inTexel(s, p);
            // Wrapped difference: 0.999 and 0.001 are the same place.
            vec2 d = glm::abs(a - b);
            d = glm::min(d, 1.f - d);
            EXPECT_LT(std::fmax(d.x, d.y), 0.02f) << "step " << i;
        }
    }
    EXPECT_TRUE(moved) << "the map never followed the camera";

    const Eye down{{0, 20, 0}, {89, 0, 0}};
    EXPECT_LT(fitShadowView(fitFor(down, first.halfWidth)).halfWidth, first.halfWidth - 8.f);
}
