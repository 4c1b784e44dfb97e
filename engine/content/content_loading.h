// Inside the content loader (not for other code): the state of one load and the reader that fills
// component and asset fields from JSON values. Every message goes through Impl::err, which puts the
// file, line:column and JSON path in front of it.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/content_library.h"
#include "engine/content/json_reader.h"
#include "engine/core/fields.h"

namespace eng {

// A reference or a call target named by path, resolved once the whole file is read.
struct PendingRef {
    RefBase* ref;
    std::string path;
    RefTarget target;
    const json::Value* at;  // the value that named it; its document lives until resolve() is done
};

struct PendingCall {
    CallList* list;
    std::size_t index;
    std::string targetPath;
    const json::Value* at;  // the call's object
};

// One file being read: where references resolve.
struct FileContext {
    std::string file;
    std::vector<GameObject*> roots;  // a template has one root; a scene may have several
    bool isScene = false;
    std::vector<PendingRef> refs;
    std::vector<PendingCall> calls;
};

struct TemplateSource {
    std::string file;
    json::Document doc;
    GameObject* root = nullptr;
    enum class State { Declared, Filling, Done } state = State::Declared;
};

struct ContentLibrary::Impl {
    ContentLibrary& lib;
    explicit Impl(ContentLibrary& l) : lib(l) {}

    std::vector<std::unique_ptr<GameObject>> objects;  // every prototype object
    std::map<std::string, TemplateSource, std::less<>> templates;
    std::map<std::string, std::vector<GameObject*>, std::less<>> scenes;
    std::vector<std::unique_ptr<Asset>> ownedAssets;
    std::map<std::pair<int, std::string>, const Asset*, std::less<>> assets;
    std::map<std::string, std::string> listedAt;  // where the build list names each scene, for messages

    GameObject* newObject(std::string name) {
        objects.push_back(GameObject::createPrototype(std::move(name)));
        return objects.back().get();
    }

    // A problem with `value`, with `key` of the object `value` (present or missing), or with a member.
    void err(const FileContext& f, const json::Value& value, std::string_view msg) {
        lib.error(json::message(f.file, value, msg));
    }
    void err(const FileContext& f, const json::Value& object, std::string_view key, std::string_view msg) {
        lib.error(json::message(f.file, object, key, msg));
    }
    void err(const FileContext& f, const json::Member& member, std::string_view msg) {
        lib.error(json::message(f.file, member, msg));
    }

    const Asset* findAsset(AssetKind kind, std::string_view name) const {
        auto it = assets.find(std::make_pair(static_cast<int>(kind), std::string(name)));
        return it == assets.end() ? nullptr : it->second;
    }

    GameObject* templateRoot(std::string_view name) {
        auto it = templates.find(name);
        return it == templates.end() ? nullptr : it->second.root;
    }

    // A parsed template file, filled later (null when its name is taken).
    TemplateSource* declareTemplate(std::string file, json::Document doc);
    void loadBuildList(const std::string& file, std::string_view text);
    void loadLayers(const std::string& file, std::string_view text);
    bool fillTemplate(TemplateSource& t);
    void fillObject(GameObject* obj, const json::Value& j, FileContext& ctx, bool isFileRoot);
    void checkObjectKeys(const json::Value& j, FileContext& ctx);
    void applyTemplate(GameObject* obj, const json::Value& j, FileContext& ctx, bool isFileRoot);
    void applyNameTagLayer(GameObject* obj, const json::Value& j, FileContext& ctx);
    void applyPose(GameObject* obj, const json::Value& j, FileContext& ctx);
    void applyOverrides(GameObject* obj, const json::Value& fields, FileContext& ctx);
    void addComponents(GameObject* obj, const json::Value& list, FileContext& ctx);
    void addComponent(GameObject* obj, const json::Value& c, FileContext& ctx);
    void addChildren(GameObject* obj, const json::Value& list, FileContext& ctx);
    void copyInto(GameObject* dst, const GameObject& src);
    void resolve(FileContext& ctx);
    void resolveRef(FileContext& ctx, PendingRef& p);
    void resolveCall(FileContext& ctx, PendingCall& p);
    GameObject* resolvePath(FileContext& ctx, std::string_view path);
};

// Reads the fields a visitor asks for from one JSON value: the members of an object, or (for an
// element of a list) the value itself. finish() reports the members no field took.
class JsonFieldReader final : public FieldVisitor {
public:
    JsonFieldReader(ContentLibrary::Impl& impl, FileContext& ctx, const json::Value& value, bool element)
        : impl_(impl), ctx_(ctx), value_(value), element_(element) {}

    void finish(std::string_view owner);

    void visit(std::string_view n, bool& v) override;
    void visit(std::string_view n, int& v) override;
    void visit(std::string_view n, float& v) override;
    void visit(std::string_view n, std::string& v) override;
    void visit(std::string_view n, vec2& v) override { readVec(n, &v.x, 2); }
    void visit(std::string_view n, vec3& v) override { readVec(n, &v.x, 3); }
    void visit(std::string_view n, vec4& v) override { readVec(n, &v.x, 4); }
    void visit(std::string_view n, quat& q) override;
    void visit(std::string_view n, Color& c) override;
    void visit(std::string_view n, LayerMask& m) override;
    void visitEnum(std::string_view n, int& v, std::span<const std::string_view> names) override;
    void visitRef(std::string_view n, RefBase& ref, RefTarget target) override;
    void visitAsset(std::string_view n, const Asset*& p, AssetKind kind) override;
    void visitCalls(std::string_view n, CallList& calls) override;
    void visitArray(std::string_view n, ArrayAccess& a) override;
    void visitStruct(std::string_view n, StructAccess& s) override;

private:
    const json::Value* take(std::string_view n);
    void bad(const json::Value& got, std::string_view expected);
    bool readVec(std::string_view n, float* out, std::size_t count);
    bool readLayer(const json::Value& e, LayerMask& m);
    bool readCall(const json::Value& c, PersistentCall& call);
    bool readCallArg(const json::Value& a, CallArg& arg);

    ContentLibrary::Impl& impl_;
    FileContext& ctx_;
    const json::Value& value_;
    bool element_;
    std::set<std::string, std::less<>> used_;
};

}  // namespace eng
