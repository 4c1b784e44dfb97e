/*
 * Runs the whole game inside a test, without a player. boot() builds a host that is kept in the
 * fixture, and everything else reaches the world through it, so boot() has to come first. Time
 * moves only when a test steps frames, each 1/60 of a second, which makes waits repeatable.
 * click() finds an object by its path and calls its handlers directly, with no pointer position
 * involved.
 */
#include "tests/game/support/game_fixture.h"

#include "engine/audio/audio_source.h"
#include "engine/store/store_system.h"
#include "engine/ui/button.h"
#include "engine/ui/pointer_events.h"
#include "game/core/keys.h"

namespace testing_support {

std::filesystem::path contentDir() {
    // A macro supplied by the build, so the tests do not depend on the folder they are run from.
    return TANK_TEST_CONTENT_DIR;
}

GameFixture::~GameFixture() = default;

void GameFixture::boot(const std::string& scene, int level, const std::filesystem::path& saveDir) {
    // Destroys the running game before the next is built; the assignment alone would have both
    // alive for a moment. Pointers into the old world end here.
    host_.reset();
    host_ = std::make_unique<app::GameHost>();
    app::HostSettings s;
    s.contentDir = contentDir();
    s.saveDir = saveDir;
    s.startScene = scene;
    s.startLevel = level;
    std::string error;
    ASSERT_TRUE(host_->init(s, error)) << error;
}

eng::Store& GameFixture::store() {
    return world().system<eng::StoreSystem>()->store();
}

void GameFixture::markControlTutorialSeen() {
    store().setInt(keys::GamePlayTut, 1);
}

void GameFixture::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        host_->frame(1.f / 60.f);
        host_->countFrame();
    }
}

eng::audio::AudioSystem& GameFixture::audio() {
    return eng::AudioService::of(world())->system();
}

std::vector<eng::audio::AudioSystem::Event> GameFixture::soundPlays(const std::string& clip) {
    std::vector<eng::audio::AudioSystem::Event> out;
    // The events are copied, so the result stays valid when the log grows or is cleared.
    for (const auto& e : audio().events())
        if (e.kind == eng::audio::AudioSystem::Event::Play && e.clip == clip) out.push_back(e);
    return out;
}

bool GameFixture::runUntilScene(const std::string& name, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        // Tested before stepping, so a scene that is already up costs no frame. A scene still
        // loading does not count yet.
        if (scene() == name && !world().scenes().loading()) return true;
        step(1);
    }
    return scene() == name;
}

void GameFixture::click(const std::string& path) {
    std::size_t slash = path.find('/');
    std::string root = path.substr(0, slash);
    eng::GameObject* o = nullptr;
    for (eng::GameObject* r : world().roots())
        if (r->name() == root && r->activeInHierarchy() && !r->destroyed()) o = r;
    ASSERT_NE(o, nullptr) << "no root " << root;
    if (slash != std::string::npos) o = o->findChild(path.substr(slash + 1));
    ASSERT_NE(o, nullptr) << "no object " << path;
    if (auto* b = o->getComponent<eng::Button>()) {
        b->onClick.invoke();
        return;
    }
    if (auto* p = o->getComponent<eng::PointerEvents>()) {
        // The same order as a real tap: press, release, click.
        p->onPointerDown.invoke();
        p->onPointerUp.invoke();
        p->onPointerClick.invoke();
        return;
    }
    FAIL() << path << " is neither a button nor a pointer-events area";
}

}  // namespace testing_support
