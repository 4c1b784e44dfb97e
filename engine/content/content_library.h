// Content: templates, scenes, assets and the build list, loaded from JSON files at start-up
// (the format is described in docs/content.md). Every problem is reported as
//   "content/templates/Hull3.json:14:22: /components/1/fields/moveSpeed: expected a number, got a string"
// and loading carries on with what is sound; nothing here throws or crashes on bad content (the JSON
// reader, engine/content/json_reader.h, bounds how deep a file may nest).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"

namespace eng {

class World;

class ContentLibrary {
public:
    ContentLibrary();
    ~ContentLibrary();
    ContentLibrary(const ContentLibrary&) = delete;
    ContentLibrary& operator=(const ContentLibrary&) = delete;

    // Loads <root>/build.json, config/layers.json, assets/*.json, templates/*.json, scenes/*.json.
    // Returns false when anything was wrong; errors() lists every problem.
    bool loadDirectory(const std::filesystem::path& root);

    // Single pieces from text, for tests and tools. `file` names the source in messages.
    bool loadAssetsText(std::string_view file, std::string_view json);
    bool loadTemplateText(std::string_view file, std::string_view json);
    bool loadSceneText(std::string_view file, std::string_view json);

    void addAsset(std::unique_ptr<Asset> asset);
    const Asset* findAsset(AssetKind kind, std::string_view name) const;
    template <class T>
    const T* asset(std::string_view name) const {
        return static_cast<const T*>(findAsset(T::kKind, name));
    }
    std::vector<const Asset*> assets(AssetKind kind) const;

    const GameObject* findTemplate(std::string_view name) const;
    bool hasScene(std::string_view name) const;
    // The objects buildScene copies into a world (none for an unknown scene), to be read, not used.
    std::vector<const GameObject*> sceneRoots(std::string_view name) const;
    // Creates the scene's root objects in the world (awake and onEnable run as they appear).
    bool buildScene(World& world, std::string_view name) const;

    const std::vector<std::string>& buildList() const { return buildList_; }
    // The folder loadDirectory() read (empty for content given as text): the game's own settings
    // files (config/) sit beside the content.
    const std::filesystem::path& directory() const { return directory_; }
    void setBuildList(std::vector<std::string> list) { buildList_ = std::move(list); }
    const std::vector<std::string>& errors() const { return errors_; }
    void clearErrors() { errors_.clear(); }

    // Used while loading: every problem goes through here.
    void error(std::string message);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::vector<std::string> buildList_;
    std::filesystem::path directory_;
    std::vector<std::string> errors_;
};

}  // namespace eng
