#include "game/register.h"
#include "engine/core/component_type.h"
#include "game/core/audio_manager.h"
#include "game/core/loading.h"
#include "game/core/save_notice.h"
#include "game/core/screens_manager.h"

void game::registerCoreTypes() {
    using eng::ComponentRegistry;
    ComponentRegistry::add<ZuvScreensManager>();
    ComponentRegistry::add<LevelLoader>();
    ComponentRegistry::add<MyLoading>();
    ComponentRegistry::add<ChangeSceneTimmer>();
    ComponentRegistry::add<AudioManager>();
    ComponentRegistry::add<SettingsScript>();
    ComponentRegistry::add<VFXmanager>();
    ComponentRegistry::add<SaveNotice>();
}
