/*
 * Moves cameras, glides and spins display objects, and scrolls a texture, each driven from its own
 * update(). The scrolling works through a small property block: names become numeric ids, values
 * are stored by id, and applyTo() turns the ids back into names to write them to a renderer. The
 * name list behind the ids is shared by the whole program, while each block keeps its own values.
 */
#include "game/tank/tank_visuals.h"

#include <string>

#include "engine/core/world.h"
#include "engine/input/touch_input.h"

using eng::vec3;
using eng::vec4;

void CameraFollow::start() {
    // Starts on the target itself, without the offset; update() then eases the camera out to it.
    if (target) transform().setPosition(target->transform().position());
}

void CameraFollow::update() {
    if (!target) return;
    vec3 goal = target->transform().position() + offset;
    // `velocity` carries smoothDamp's state from one frame to the next, so clearing it in mid-move
    // would make the camera stutter.
    transform().setPosition(
        eng::smoothDamp(transform().position(), goal, velocity, smoothTime, world().time().deltaTime()));
}

// ---------------------------------------------------------------------------------------------

void CameraMove::start() {
    cam = &gameObject();
}

void CameraMove::update() {
    eng::TouchInput* in = world().system<eng::TouchInput>();
    if (!in || !tank || !cam) return;
    // The step is an angle around the tank, so distance and height stay the same. With both arrows
    // held the two turns cancel out.
    float step = camSpeed * world().time().deltaTime();
    vec3 centre = tank->transform().position();
    if (in->key(eng::KeyCode::LeftArrow)) cam->transform().rotateAround(centre, {0, 1, 0}, step);
    if (in->key(eng::KeyCode::RightArrow)) cam->transform().rotateAround(centre, {0, 1, 0}, -step);
}

// ---------------------------------------------------------------------------------------------

void TankAnimation::awake() {
    initialPosition = transform().position();
}

void TankAnimation::update() {
    if (!finalPosition) return;
    // Halving per frame, not per second: the glide takes the same number of frames at any rate.
    transform().setPosition(glm::mix(transform().position(), finalPosition->transform().position(), 0.5f));
}

// Goes back to the position saved in awake(), so the next time the object is shown the glide
// starts from the same place.
void TankAnimation::onDisable() {
    transform().setPosition(initialPosition);
}

// ---------------------------------------------------------------------------------------------

namespace {
// A static inside a function is built on first use, so ids can be asked for at any point of
// start-up.
std::vector<std::string>& propertyNames() {
    static std::vector<std::string> names;
    return names;
}
}  // namespace

// An id is the name's place in the list plus 1. The list only grows, so an id stays valid and 0
// never names a property. If "_MainTex_ST" is the first name asked for it gets 1, and asking again
// returns 1.
int shaderPropertyId(std::string_view name) {
    std::vector<std::string>& names = propertyNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i) + 1;
    names.emplace_back(name);
    return static_cast<int>(names.size());
}

namespace {
// Gives null for an id that was never handed out. The pointer leads into the list, which may move
// when a new name is added, so use it at once and do not store it.
const std::string* propertyName(int id) {
    const std::vector<std::string>& names = propertyNames();
    return id >= 1 && id <= static_cast<int>(names.size()) ? &names[static_cast<std::size_t>(id - 1)]
                                                           : nullptr;
}
}  // namespace

// Overwrites an existing entry, so an id occurs at most once in the block.
void MaterialPropertyBlock::setVector(int id, vec4 value) {
    for (auto& [k, v] : values_)
        if (k == id) {
            v = value;
            return;
        }
    values_.emplace_back(id, value);
}

// An absent id reads as all zeros, the same as a stored zero vector; has() tells the two apart.
vec4 MaterialPropertyBlock::getVector(int id) const {
    for (const auto& [k, v] : values_)
        if (k == id) return v;
    return vec4(0.f);
}

bool MaterialPropertyBlock::has(int id) const {
    for (const auto& kv : values_)
        if (kv.first == id) return true;
    return false;
}

void MaterialPropertyBlock::readFrom(const eng::MeshRenderer& renderer, std::initializer_list<int> ids) {
    // Old values go first, so the block ends up with only the requested ids, less those without a
    // name.
    values_.clear();
    for (int id : ids)
        if (const std::string* name = propertyName(id)) setVector(id, renderer.getVector(*name));
}

void MaterialPropertyBlock::applyTo(eng::MeshRenderer& renderer) const {
    for (const auto& [id, v] : values_)
        if (const std::string* name = propertyName(id)) renderer.setVector(*name, v);
}

TrackUVAnimation::TrackUVAnimation()
    : MainTexturePropertyID(shaderPropertyId("_MainTex_ST")),
      NormalMapPropertyID(shaderPropertyId("_DetailNormalMap_ST")) {}

void TrackUVAnimation::awake() {
    currentOffset = vec4(1.f, 1.f, 0.f, 0.f);
    materialPropertyBlock = MaterialPropertyBlock();
    m_Renderer = getComponent<eng::MeshRenderer>();
    if (m_Renderer) materialPropertyBlock.readFrom(*m_Renderer, {MainTexturePropertyID});
}

void TrackUVAnimation::update() {
    // Wrapping keeps the offset between 0 and 1: 0.95 plus 0.1 becomes 0.05. On a repeating
    // texture that looks the same, and the number never grows large enough to lose precision.
    currentOffset.w = eng::repeat01(currentOffset.w + speed * world().time().deltaTime());
    materialPropertyBlock.setVector(MainTexturePropertyID, currentOffset);
    if (m_Renderer) materialPropertyBlock.applyTo(*m_Renderer);
}

// ---------------------------------------------------------------------------------------------

void TankRotate::start() {
    if (eng::GameObject* o = world().find("Rotate")) rotate = o->getComponent<RotateManager>();
}

void TankRotate::update() {
    // The speed is read from the shared RotateManager in each frame, so changing it there affects
    // the objects that found it in start(). Without one the object stays still.
    if (rotate) transform().rotate({0, 1, 0}, rotate->rotateSpeed * world().time().deltaTime(), true);
}

void RotationAnimation::update() {
    transform().rotate(rotationAxis, rotationSpeed * world().time().deltaTime(), true);
}
