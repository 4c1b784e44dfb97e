// Small per-frame pieces that move cameras and animate tank models outside the driving logic: a
// smoothed follow camera, a camera orbiting a tank on the arrow keys, a showcase glide, scrolling
// track textures and turntable spins. All but the glide run in game time and stand still at time
// scale 0; the glide halves its remaining distance every frame whatever the frame time.
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/graphics/mesh_renderer.h"

class CameraFollow final : public eng::Component {
    ENG_COMPONENT(CameraFollow)
public:
    eng::Ref<eng::GameObject> target;
    eng::vec3 offset{0.f};
    float smoothTime = 0.3f;
    eng::vec3 velocity{0.f};
    template <class V>
    void fields(V& v) {
        v("target", target);
        v("offset", offset);
        v("smoothTime", smoothTime);
    }
    void start() override;
    void update() override;
};

class CameraMove final : public eng::Component {
    ENG_COMPONENT(CameraMove)
public:
    eng::Ref<eng::GameObject> cam;
    float camSpeed = 45.f;
    eng::Ref<eng::GameObject> tank;
    template <class V>
    void fields(V& v) {
        v("camSpeed", camSpeed);
        v("tank", tank);
    }
    void start() override;
    void update() override;
};

class TankAnimation final : public eng::Component {
    ENG_COMPONENT(TankAnimation)
public:
    eng::vec3 initialPosition{0.f};
    eng::Ref<eng::GameObject> finalPosition;
    template <class V>
    void fields(V& v) {
        v("finalPosition", finalPosition);
    }
    void awake() override;
    void update() override;
    void onDisable() override;
};

// Shader property names as small integer ids, the same id for the same name for the whole run.
int shaderPropertyId(std::string_view name);

// Per-renderer material overrides, keyed by property id.
class MaterialPropertyBlock {
public:
    void setVector(int id, eng::vec4 value);
    eng::vec4 getVector(int id) const;
    bool has(int id) const;
    // Reads the renderer's current overrides of the given properties.
    void readFrom(const eng::MeshRenderer& renderer, std::initializer_list<int> ids);
    void applyTo(eng::MeshRenderer& renderer) const;

private:
    std::vector<std::pair<int, eng::vec4>> values_;
};

class TrackUVAnimation final : public eng::Component {
    ENG_COMPONENT(TrackUVAnimation)
public:
    TrackUVAnimation();

    int MainTexturePropertyID = 0;
    int NormalMapPropertyID = 0;
    float speed = 0.25f;  // texture lengths per second
    MaterialPropertyBlock materialPropertyBlock;
    eng::Ref<eng::MeshRenderer> m_Renderer;
    eng::vec4 currentOffset{1.f, 1.f, 0.f, 0.f};

    template <class V>
    void fields(V& v) {
        v("speed", speed);
    }
    void awake() override;
    void update() override;
    void SetSpeed(float s) { speed = s; }
};

// Holds the turntable speed the TankRotate pieces of a scene share.
class RotateManager final : public eng::Component {
    ENG_COMPONENT(RotateManager)
public:
    float rotateSpeed = 20.f;  // degrees per second
    template <class V>
    void fields(V& v) {
        v("rotateSpeed", rotateSpeed);
    }
};

class TankRotate final : public eng::Component {
    ENG_COMPONENT(TankRotate)
public:
    eng::Ref<RotateManager> rotate;
    void start() override;
    void update() override;
};

class RotationAnimation final : public eng::Component {
    ENG_COMPONENT(RotationAnimation)
public:
    eng::vec3 rotationAxis{0.f, 1.f, 0.f};
    float rotationSpeed = 30.f;  // degrees per second
    template <class V>
    void fields(V& v) {
        v("rotationAxis", rotationAxis);
        v("rotationSpeed", rotationSpeed);
    }
    void update() override;
};
