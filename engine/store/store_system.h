// The saved store as a world service, so game code reaches it through the world it runs in.
#pragma once

#include <memory>

#include "engine/core/world.h"
#include "engine/store/store.h"

namespace eng {

class StoreSystem final : public System {
public:
    explicit StoreSystem(std::unique_ptr<Store> store) : store_(std::move(store)) {}
    Store& store() { return *store_; }
    void onSceneLoaded(World&, std::string_view) override { store_->checkpoint(); }
    // The store of the current world; a process-wide memory store when there is none (tools, tests).
    static Store& current() {
        if (World* w = World::current())
            if (StoreSystem* s = w->system<StoreSystem>()) return s->store();
        static std::unique_ptr<Store> fallback = Store::memory();
        return *fallback;
    }

private:
    std::unique_ptr<Store> store_;
};

}  // namespace eng
