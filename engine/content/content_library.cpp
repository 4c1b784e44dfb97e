#include "engine/content/content_library.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/asset_type.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/remap.h"
#include "engine/core/world.h"

namespace eng {

using json = nlohmann::json;

namespace {

std::string kindOf(const json& j) {
    switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "something else";
    }
}

std::string joinPath(const std::string& base, std::string_view key) {
    std::string out = base + "/";
    for (char c : key) {  // JSON pointer escaping
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

bool parseHexColor(const std::string& s, Color& c) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    auto hex = [&](std::size_t i, float& out) {
        int v = 0;
        for (std::size_t k = i; k < i + 2; ++k) {
            char ch = s[k];
            int d = ch >= '0' && ch <= '9'   ? ch - '0'
                    : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                    : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                             : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        out = static_cast<float>(v) / 255.f;
        return true;
    };
    Color r;
    if (!hex(1, r.r) || !hex(3, r.g) || !hex(5, r.b)) return false;
    r.a = 1.f;
    if (s.size() == 9 && !hex(7, r.a)) return false;
    c = r;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Loading state

struct PendingRef {
    RefBase* ref;
    std::string path;
    RefTarget target;
    std::string where;
};

struct PendingCall {
    CallList* list;
    std::size_t index;
    std::string targetPath;
    std::string where;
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
    json doc;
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

    GameObject* newObject(std::string name) {
        objects.push_back(GameObject::createPrototype(std::move(name)));
        return objects.back().get();
    }

    void err(const FileContext& f, const std::string& path, const std::string& msg) {
        lib.error(f.file + ": " + (path.empty() ? "/" : path) + ": " + msg);
    }

    const Asset* findAsset(AssetKind kind, std::string_view name) const {
        auto it = assets.find(std::make_pair(static_cast<int>(kind), std::string(name)));
        return it == assets.end() ? nullptr : it->second;
    }

    GameObject* templateRoot(std::string_view name) {
        auto it = templates.find(name);
        return it == templates.end() ? nullptr : it->second.root;
    }

    bool fillTemplate(TemplateSource& t);
    bool fillObject(GameObject* obj, const json& j, const std::string& path, FileContext& ctx,
                    bool isFileRoot);
    void copyInto(GameObject* dst, const GameObject& src);
    void resolve(FileContext& ctx);
    GameObject* resolvePath(FileContext& ctx, std::string_view path);
};

// ---------------------------------------------------------------------------------------------
// Field reader

class JsonFieldReader final : public FieldVisitor {
public:
    JsonFieldReader(ContentLibrary::Impl& impl, FileContext& ctx, const json& value, std::string path,
                    bool element)
        : impl_(impl), ctx_(ctx), value_(value), path_(std::move(path)), element_(element) {}

    // Reports keys that no field took.
    void finish(std::string_view owner) {
        if (element_ || !value_.is_object()) return;
        for (auto it = value_.begin(); it != value_.end(); ++it)
            if (!used_.count(it.key()))
                impl_.err(ctx_, joinPath(path_, it.key()),
                          "unknown field '" + it.key() + "' of " + std::string(owner));
    }

    void visit(std::string_view n, bool& v) override {
        if (const json* j = take(n)) {
            if (j->is_boolean()) v = j->get<bool>();
            else bad(n, "a boolean", *j);
        }
    }
    void visit(std::string_view n, int& v) override {
        if (const json* j = take(n)) {
            if (j->is_number_integer()) {
                long long x = j->get<long long>();
                if (x < INT32_MIN || x > INT32_MAX) impl_.err(ctx_, at(n), "integer out of range");
                else v = static_cast<int>(x);
            } else {
                bad(n, "an integer", *j);
            }
        }
    }
    void visit(std::string_view n, float& v) override {
        if (const json* j = take(n)) {
            if (j->is_number()) v = j->get<float>();
            else bad(n, "a number", *j);
        }
    }
    void visit(std::string_view n, std::string& v) override {
        if (const json* j = take(n)) {
            if (j->is_string()) v = j->get<std::string>();
            else bad(n, "a string", *j);
        }
    }
    void visit(std::string_view n, vec2& v) override { readVec(n, &v.x, 2); }
    void visit(std::string_view n, vec3& v) override { readVec(n, &v.x, 3); }
    void visit(std::string_view n, vec4& v) override { readVec(n, &v.x, 4); }
    void visit(std::string_view n, quat& q) override {
        vec3 e(0.f);
        if (const json* j = peek(n); j && readVec(n, &e.x, 3)) {
            (void)j;
            q = eulerToQuat(e);
        }
    }
    void visit(std::string_view n, Color& c) override {
        const json* j = take(n);
        if (!j) return;
        if (j->is_string()) {
            if (!parseHexColor(j->get<std::string>(), c))
                impl_.err(ctx_, at(n), "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            return;
        }
        if (j->is_array() && (j->size() == 3 || j->size() == 4)) {
            float f[4] = {1, 1, 1, 1};
            for (std::size_t i = 0; i < j->size(); ++i) {
                if (!(*j)[i].is_number()) return bad(n, "an array of numbers", *j);
                f[i] = (*j)[i].get<float>();
            }
            c = {f[0], f[1], f[2], f[3]};
            return;
        }
        bad(n, "a colour (an array of 3 or 4 numbers or \"#RRGGBB\")", *j);
    }
    void visit(std::string_view n, LayerMask& m) override {
        const json* j = take(n);
        if (!j) return;
        if (j->is_number_unsigned() || j->is_number_integer()) {
            m.bits = static_cast<std::uint32_t>(j->get<long long>());
            return;
        }
        auto one = [&](const json& e, const std::string& where) -> bool {
            if (!e.is_string()) {
                impl_.err(ctx_, where, "expected a layer name, got " + kindOf(e));
                return false;
            }
            std::string name = e.get<std::string>();
            if (name == "Everything") m.bits = 0xffffffffu;
            else if (name == "Nothing") {
            } else {
                int layer = Layers::index(name);
                if (layer < 0) {
                    impl_.err(ctx_, where, "unknown layer '" + name + "'");
                    return false;
                }
                m.bits |= 1u << layer;
            }
            return true;
        };
        if (j->is_string()) {
            m.bits = 0;
            one(*j, at(n));
        } else if (j->is_array()) {
            m.bits = 0;
            for (std::size_t i = 0; i < j->size(); ++i) one((*j)[i], at(n) + "/" + std::to_string(i));
        } else {
            bad(n, "a layer name or a list of layer names", *j);
        }
    }
    void visitEnum(std::string_view n, int& v, std::span<const std::string_view> names) override {
        const json* j = take(n);
        if (!j) return;
        if (j->is_string()) {
            std::string s = j->get<std::string>();
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == s) {
                    v = static_cast<int>(i);
                    return;
                }
            std::string list;
            for (std::size_t i = 0; i < names.size(); ++i) list += (i ? ", " : "") + std::string(names[i]);
            impl_.err(ctx_, at(n), "expected one of " + list + ", got \"" + s + "\"");
        } else if (j->is_number_integer()) {
            long long x = j->get<long long>();
            if (x < 0 || x >= static_cast<long long>(names.size()))
                impl_.err(ctx_, at(n), "enum value out of range");
            else v = static_cast<int>(x);
        } else {
            bad(n, "a name", *j);
        }
    }
    void visitRef(std::string_view n, RefBase& ref, RefTarget target) override {
        const json* j = take(n);
        if (!j) return;
        if (j->is_null() || (j->is_string() && j->get<std::string>().empty())) {
            ref.reset();
            return;
        }
        if (!j->is_string()) return bad(n, "a reference (a path or \"@Template\")", *j);
        std::string s = j->get<std::string>();
        if (s[0] == '@') {
            GameObject* root = impl_.templateRoot(std::string_view(s).substr(1));
            if (!root) return impl_.err(ctx_, at(n), "unknown template '" + s.substr(1) + "'");
            if (!target.component) return ref.reset(root);
            // A component on a template: its type must be there once the template is filled.
            ctx_.refs.push_back({&ref, s, target, at(n)});
            return;
        }
        ctx_.refs.push_back({&ref, s, target, at(n)});
    }
    void visitAsset(std::string_view n, const Asset*& p, AssetKind kind) override {
        const json* j = take(n);
        if (!j) return;
        if (j->is_null() || (j->is_string() && j->get<std::string>().empty())) {
            p = nullptr;
            return;
        }
        if (!j->is_string()) return bad(n, "an asset name", *j);
        std::string s = j->get<std::string>();
        const Asset* a = impl_.findAsset(kind, s);
        if (!a) {
            const AssetType* t = AssetTypes::find(kind);
            impl_.err(ctx_, at(n), "unknown " + std::string(t ? t->name : "asset") + " '" + s + "'");
            return;
        }
        p = a;
    }
    void visitCalls(std::string_view n, CallList& calls) override {
        const json* j = take(n);
        if (!j) return;
        if (!j->is_array()) return bad(n, "an array of calls", *j);
        calls.calls.clear();
        for (std::size_t i = 0; i < j->size(); ++i) {
            const json& c = (*j)[i];
            std::string where = at(n) + "/" + std::to_string(i);
            if (!c.is_object() || !c.contains("target") || !c.contains("method") ||
                !c["target"].is_string() || !c["method"].is_string()) {
                impl_.err(ctx_, where, "expected {\"target\": path, \"component\": type, \"method\": name}");
                continue;
            }
            for (auto it = c.begin(); it != c.end(); ++it)
                if (it.key() != "target" && it.key() != "component" && it.key() != "method" &&
                    it.key() != "arg")
                    impl_.err(ctx_, joinPath(where, it.key()), "unknown key '" + it.key() + "' of a call");
            PersistentCall call;
            call.method = c["method"].get<std::string>();
            if (c.contains("component")) {
                if (!c["component"].is_string()) {
                    impl_.err(ctx_, where + "/component", "expected a component type name");
                    continue;
                }
                std::string typeName = c["component"].get<std::string>();
                call.targetType = ComponentRegistry::find(typeName);
                if (!call.targetType) {
                    impl_.err(ctx_, where + "/component", "unknown component type '" + typeName + "'");
                    continue;
                }
                if (!call.targetType->hasMethod(call.method)) {
                    impl_.err(ctx_, where + "/method",
                              typeName + " has no bindable method '" + call.method + "'");
                    continue;
                }
            }
            if (c.contains("arg")) {
                const json& a = c["arg"];
                if (a.is_boolean()) {
                    call.arg.kind = CallArg::Kind::Bool;
                    call.arg.b = a.get<bool>();
                } else if (a.is_number_integer()) {
                    call.arg.kind = CallArg::Kind::Int;
                    call.arg.i = a.get<int>();
                } else if (a.is_number()) {
                    call.arg.kind = CallArg::Kind::Float;
                    call.arg.f = a.get<float>();
                } else if (a.is_string()) {
                    call.arg.kind = CallArg::Kind::String;
                    call.arg.s = a.get<std::string>();
                } else {
                    impl_.err(ctx_, where + "/arg",
                              "expected a boolean, a number or a string, got " + kindOf(a));
                    continue;
                }
            }
            calls.calls.push_back(std::move(call));
            ctx_.calls.push_back({&calls, calls.calls.size() - 1, c["target"].get<std::string>(), where});
        }
    }
    void visitArray(std::string_view n, ArrayAccess& a) override {
        const json* j = take(n);
        if (!j) return;
        if (!j->is_array()) return bad(n, "an array", *j);
        a.resize(j->size());
        for (std::size_t i = 0; i < j->size(); ++i) {
            JsonFieldReader r(impl_, ctx_, (*j)[i], at(n) + "/" + std::to_string(i), true);
            a.visitElement(i, r);
        }
    }
    void visitStruct(std::string_view n, StructAccess& s) override {
        const json* j = take(n);
        if (!j) return;
        if (!j->is_object()) return bad(n, "an object", *j);
        JsonFieldReader r(impl_, ctx_, *j, at(n), false);
        s.visitFields(r);
        r.finish("record " + std::string(n.empty() ? "element" : n));
    }

private:
    std::string at(std::string_view n) const { return n.empty() ? path_ : joinPath(path_, n); }
    const json* peek(std::string_view n) const {
        if (n.empty()) return element_ ? &value_ : nullptr;
        if (!value_.is_object()) return nullptr;
        auto it = value_.find(n);
        return it == value_.end() ? nullptr : &*it;
    }
    const json* take(std::string_view n) {
        const json* j = peek(n);
        if (j && !n.empty()) used_.insert(std::string(n));
        return j;
    }
    void bad(std::string_view n, const char* expected, const json& got) {
        impl_.err(ctx_, at(n), std::string("expected ") + expected + ", got " + kindOf(got));
    }
    bool readVec(std::string_view n, float* out, std::size_t count) {
        const json* j = take(n);
        if (!j) return false;
        if (!j->is_array() || j->size() != count) {
            bad(n,
                count == 2   ? "an array of 2 numbers"
                : count == 3 ? "an array of 3 numbers"
                             : "an array of 4 numbers",
                *j);
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (!(*j)[i].is_number()) {
                bad(n, "an array of numbers", *j);
                return false;
            }
        }
        for (std::size_t i = 0; i < count; ++i) out[i] = (*j)[i].get<float>();
        return true;
    }

    ContentLibrary::Impl& impl_;
    FileContext& ctx_;
    const json& value_;
    std::string path_;
    bool element_;
    std::set<std::string, std::less<>> used_;
};

// ---------------------------------------------------------------------------------------------
// Objects

namespace {
struct ObjectPose {
    vec3 position{0.f}, rotation{0.f}, scale{1.f};
    template <class V>
    void fields(V& v) {
        v("position", position);
        v("rotation", rotation);
        v("scale", scale);
    }
};
}  // namespace

void ContentLibrary::Impl::copyInto(GameObject* dst, const GameObject& src) {
    RemapTable map;
    map.emplace_back(&src, dst);
    std::vector<Component*> copies;
    dst->setTag(src.tag());
    dst->setLayer(src.layer());
    dst->setActive(src.activeSelf());
    dst->transform().setLocalPose(src.transform().localPosition(), src.transform().localRotation());
    dst->transform().setLocalScale(src.transform().localScale());
    auto copyComponents = [&](GameObject* to, const GameObject& from) {
        for (const auto& c : from.components())
            if (Component* copy = to->addComponentCopy(*c)) {
                map.emplace_back(c.get(), copy);
                copies.push_back(copy);
            }
    };
    copyComponents(dst, src);
    struct Item {
        const GameObject* from;
        GameObject* parent;
    };
    std::vector<Item> stack;
    for (auto it = src.transform().children().rbegin(); it != src.transform().children().rend(); ++it)
        stack.push_back({&(*it)->gameObject(), dst});
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        GameObject* o = newObject(item.from->name());
        o->transform().setParent(&item.parent->transform(), false);
        o->setTag(item.from->tag());
        o->setLayer(item.from->layer());
        o->setActive(item.from->activeSelf());
        o->transform().setLocalPose(item.from->transform().localPosition(),
                                    item.from->transform().localRotation());
        o->transform().setLocalScale(item.from->transform().localScale());
        map.emplace_back(item.from, o);
        copyComponents(o, *item.from);
        const auto& kids = item.from->transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({&(*it)->gameObject(), o});
    }
    sortRemap(map);
    RemapVisitor remap(map);
    for (Component* c : copies) c->type().visitFields(*c, remap);
}

bool ContentLibrary::Impl::fillObject(GameObject* obj, const json& j, const std::string& path,
                                      FileContext& ctx, bool isFileRoot) {
    if (!j.is_object()) {
        err(ctx, path, "expected an object, got " + kindOf(j));
        return false;
    }
    static const std::set<std::string, std::less<>> keys = {"name",       "template", "tag",      "layer",
                                                            "active",     "position", "rotation", "scale",
                                                            "components", "children", "fields"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!keys.count(it.key()))
            err(ctx, joinPath(path, it.key()), "unknown key '" + it.key() + "' of an object");

    if (auto t = j.find("template"); t != j.end()) {
        if (!t->is_string()) {
            err(ctx, path + "/template", "expected a template name, got " + kindOf(*t));
        } else {
            std::string name = t->get<std::string>();
            auto it = templates.find(name);
            if (it == templates.end()) {
                err(ctx, path + "/template", "unknown template '" + name + "'");
            } else if (it->second.state == TemplateSource::State::Filling) {
                err(ctx, path + "/template", "template '" + name + "' includes itself");
            } else if (fillTemplate(it->second)) {
                copyInto(obj, *it->second.root);
                if (!j.contains("name") && !isFileRoot) obj->setName(it->second.root->name());
            }
        }
    }
    if (auto n = j.find("name"); n != j.end()) {
        if (n->is_string()) obj->setName(n->get<std::string>());
        else err(ctx, path + "/name", "expected a string, got " + kindOf(*n));
    }
    if (auto t = j.find("tag"); t != j.end()) {
        if (t->is_string()) obj->setTag(t->get<std::string>());
        else err(ctx, path + "/tag", "expected a string, got " + kindOf(*t));
    }
    if (auto l = j.find("layer"); l != j.end()) {
        if (l->is_string()) {
            int layer = Layers::index(l->get<std::string>());
            if (layer < 0) err(ctx, path + "/layer", "unknown layer '" + l->get<std::string>() + "'");
            else obj->setLayer(layer);
        } else if (l->is_number_integer() && l->get<int>() >= 0 && l->get<int>() < 32) {
            obj->setLayer(l->get<int>());
        } else {
            err(ctx, path + "/layer", "expected a layer name or a number from 0 to 31");
        }
    }
    if (auto a = j.find("active"); a != j.end()) {
        if (a->is_boolean()) obj->setActive(a->get<bool>());
        else err(ctx, path + "/active", "expected a boolean, got " + kindOf(*a));
    }
    // Transform: read through the field reader so the vector checks are shared.
    ObjectPose pose;
    pose.position = obj->transform().localPosition();
    pose.rotation = obj->transform().localEulerAngles();
    pose.scale = obj->transform().localScale();
    {
        json poseJson = json::object();
        for (const char* k : {"position", "rotation", "scale"})
            if (j.contains(k)) poseJson[k] = j[k];
        JsonFieldReader r(*this, ctx, poseJson, path, false);
        visitFieldsOf(pose, r);
        if (j.contains("position")) obj->transform().setLocalPosition(pose.position);
        if (j.contains("rotation")) obj->transform().setLocalEulerAngles(pose.rotation);
        if (j.contains("scale")) obj->transform().setLocalScale(pose.scale);
    }
    // Field overrides on components the object already has (from its template).
    if (auto f = j.find("fields"); f != j.end()) {
        if (!f->is_object()) {
            err(ctx, path + "/fields", "expected an object of component types, got " + kindOf(*f));
        } else {
            for (auto it = f->begin(); it != f->end(); ++it) {
                std::string where = joinPath(path + "/fields", it.key());
                const ComponentType* type = ComponentRegistry::find(it.key());
                Component* c = type ? obj->getComponent(*type) : nullptr;
                if (!type) err(ctx, where, "unknown component type '" + it.key() + "'");
                else if (!c) err(ctx, where, "the object has no " + it.key() + " to override");
                else if (!it->is_object())
                    err(ctx, where, "expected an object of fields, got " + kindOf(*it));
                else {
                    JsonFieldReader r(*this, ctx, *it, where, false);
                    type->visitFields(*c, r);
                    r.finish(type->name);
                }
            }
        }
    }
    if (auto cs = j.find("components"); cs != j.end()) {
        if (!cs->is_array()) {
            err(ctx, path + "/components", "expected an array, got " + kindOf(*cs));
        } else {
            for (std::size_t i = 0; i < cs->size(); ++i) {
                const json& c = (*cs)[i];
                std::string where = path + "/components/" + std::to_string(i);
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    err(ctx, where, "expected {\"type\": name, \"fields\": {...}}");
                    continue;
                }
                for (auto it = c.begin(); it != c.end(); ++it)
                    if (it.key() != "type" && it.key() != "fields" && it.key() != "enabled")
                        err(ctx, joinPath(where, it.key()), "unknown key '" + it.key() + "' of a component");
                std::string typeName = c["type"].get<std::string>();
                const ComponentType* type = ComponentRegistry::find(typeName);
                if (!type) {
                    err(ctx, where + "/type", "unknown component type '" + typeName + "'");
                    continue;
                }
                Component* comp = obj->addComponent(*type);
                if (!comp) continue;
                if (c.contains("enabled")) {
                    if (c["enabled"].is_boolean()) comp->setEnabled(c["enabled"].get<bool>());
                    else err(ctx, where + "/enabled", "expected a boolean, got " + kindOf(c["enabled"]));
                }
                if (c.contains("fields")) {
                    if (!c["fields"].is_object()) {
                        err(ctx, where + "/fields", "expected an object, got " + kindOf(c["fields"]));
                        continue;
                    }
                    JsonFieldReader r(*this, ctx, c["fields"], where + "/fields", false);
                    type->visitFields(*comp, r);
                    r.finish(typeName);
                }
            }
        }
    }
    if (auto ch = j.find("children"); ch != j.end()) {
        if (!ch->is_array()) {
            err(ctx, path + "/children", "expected an array, got " + kindOf(*ch));
        } else {
            for (std::size_t i = 0; i < ch->size(); ++i) {
                GameObject* child = newObject("GameObject");
                child->transform().setParent(&obj->transform(), false);
                fillObject(child, (*ch)[i], path + "/children/" + std::to_string(i), ctx, false);
            }
        }
    }
    return true;
}

GameObject* ContentLibrary::Impl::resolvePath(FileContext& ctx, std::string_view path) {
    if (path == "." || path == "/") return ctx.roots.empty() ? nullptr : ctx.roots.front();
    if (!ctx.isScene) return ctx.roots.empty() ? nullptr : ctx.roots.front()->findChild(path);
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* root : ctx.roots)
        if (root->name() == first)
            return slash == std::string_view::npos ? root : root->findChild(path.substr(slash + 1));
    return nullptr;
}

void ContentLibrary::Impl::resolve(FileContext& ctx) {
    for (PendingRef& p : ctx.refs) {
        GameObject* obj =
            p.path[0] == '@' ? templateRoot(std::string_view(p.path).substr(1)) : resolvePath(ctx, p.path);
        if (p.path[0] == '@') {
            auto it = templates.find(std::string_view(p.path).substr(1));
            if (it != templates.end()) fillTemplate(it->second);
        }
        if (!obj) {
            err(ctx, p.where, "no object at path '" + p.path + "'");
            continue;
        }
        if (!p.target.component) {
            p.ref->reset(obj);
            continue;
        }
        Component* c = obj->getComponent(*p.target.component);
        if (!c) err(ctx, p.where, "'" + p.path + "' has no " + p.target.component->name);
        else p.ref->reset(c);
    }
    for (PendingCall& p : ctx.calls) {
        PersistentCall& call = p.list->calls[p.index];
        GameObject* obj = resolvePath(ctx, p.targetPath);
        if (!obj) {
            err(ctx, p.where + "/target", "no object at path '" + p.targetPath + "'");
            continue;
        }
        Component* target = nullptr;
        if (call.targetType) {
            target = obj->getComponent(*call.targetType);
        } else {
            for (const auto& c : obj->components())
                if (c->type().hasMethod(call.method)) {
                    target = c.get();
                    break;
                }
        }
        if (!target) {
            err(ctx, p.where + "/target",
                "'" + p.targetPath + "' has no component with method '" + call.method + "'");
            continue;
        }
        call.target.reset(target);
        call.targetType = &target->type();
    }
    ctx.refs.clear();
    ctx.calls.clear();
}

bool ContentLibrary::Impl::fillTemplate(TemplateSource& t) {
    if (t.state == TemplateSource::State::Done) return true;
    if (t.state == TemplateSource::State::Filling) return false;
    t.state = TemplateSource::State::Filling;
    FileContext ctx;
    ctx.file = t.file;
    ctx.roots = {t.root};
    fillObject(t.root, t.doc, "", ctx, true);
    t.state = TemplateSource::State::Done;  // before resolving: references may name this template
    resolve(ctx);
    t.doc = json();  // no longer needed
    return true;
}

// ---------------------------------------------------------------------------------------------
// The library

ContentLibrary::ContentLibrary() : impl_(std::make_unique<Impl>(*this)) {}
ContentLibrary::~ContentLibrary() = default;

void ContentLibrary::error(std::string message) {
    log::error(message);
    errors_.push_back(std::move(message));
}

namespace {

// Builds the document and, on any error the reader reports (bad syntax, a number too large for a
// double...), keeps its byte position instead of throwing.
class LocatingSax : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    explicit LocatingSax(json& root) : json_sax_dom_parser(root, false) {}
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        failed = true;
        byte = position;
        message = e.what();
        return false;
    }
    bool failed = false;
    std::size_t byte = 0;
    std::string message;
};

bool parseJson(ContentLibrary& lib, std::string_view file, std::string_view text, json& out) {
    LocatingSax sax(out);
    bool ok = false;
    try {
        ok = json::sax_parse(text.begin(), text.end(), &sax);
    } catch (const json::exception& e) {  // not expected with a SAX reader; never let it escape
        sax.failed = true;
        sax.message = e.what();
    }
    if (ok && !sax.failed) return true;
    // Turn the byte offset into a line and column.
    std::size_t offset = std::min<std::size_t>(sax.byte, text.size() + 1);
    int line = 1, col = 1;
    for (std::size_t i = 0; i + 1 < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    const std::string& what = sax.message;
    auto pos = what.find("] ");
    lib.error(std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(col) +
              ": not valid JSON (" + (pos == std::string::npos ? what : what.substr(pos + 2)) + ")");
    out = json();
    return false;
}

bool readFile(ContentLibrary& lib, const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        lib.error(path.string() + ": cannot be read");
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

std::vector<std::filesystem::path> jsonFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

void ContentLibrary::addAsset(std::unique_ptr<Asset> asset) {
    if (!asset) return;
    const Asset* raw = asset.get();
    impl_->assets[std::make_pair(static_cast<int>(raw->kind()), raw->name)] = raw;
    impl_->ownedAssets.push_back(std::move(asset));
}

const Asset* ContentLibrary::findAsset(AssetKind kind, std::string_view name) const {
    return impl_->findAsset(kind, name);
}

std::vector<const Asset*> ContentLibrary::assets(AssetKind kind) const {
    std::vector<const Asset*> out;
    for (const auto& [key, a] : impl_->assets)
        if (key.first == static_cast<int>(kind)) out.push_back(a);
    return out;
}

const GameObject* ContentLibrary::findTemplate(std::string_view name) const {
    auto it = impl_->templates.find(name);
    if (it == impl_->templates.end()) return nullptr;
    if (!impl_->fillTemplate(it->second)) return nullptr;
    return it->second.root;
}

bool ContentLibrary::hasScene(std::string_view name) const {
    return impl_->scenes.count(name) > 0;
}

std::vector<const GameObject*> ContentLibrary::sceneRoots(std::string_view name) const {
    auto it = impl_->scenes.find(name);
    if (it == impl_->scenes.end()) return {};
    return {it->second.begin(), it->second.end()};
}

bool ContentLibrary::buildScene(World& world, std::string_view name) const {
    auto it = impl_->scenes.find(name);
    if (it == impl_->scenes.end()) {
        log::error("no scene named '" + std::string(name) + "' in the content");
        return false;
    }
    std::vector<const GameObject*> roots(it->second.begin(), it->second.end());
    world.instantiateGroup(roots, false);
    return true;
}

bool ContentLibrary::loadAssetsText(std::string_view file, std::string_view text) {
    std::size_t before = errors_.size();
    json doc;
    if (!parseJson(*this, file, text, doc)) return false;
    FileContext ctx;
    ctx.file = std::string(file);
    if (!doc.is_object()) {
        impl_->err(ctx, "", "expected an object of asset kinds, got " + kindOf(doc));
        return false;
    }
    for (auto kind = doc.begin(); kind != doc.end(); ++kind) {
        const AssetType* type = AssetTypes::find(kind.key());
        std::string where = joinPath("", kind.key());
        if (!type) {
            impl_->err(ctx, where, "unknown asset kind '" + kind.key() + "'");
            continue;
        }
        if (!kind->is_object()) {
            impl_->err(ctx, where, "expected an object of named assets, got " + kindOf(*kind));
            continue;
        }
        for (auto a = kind->begin(); a != kind->end(); ++a) {
            std::string awhere = joinPath(where, a.key());
            if (!a->is_object()) {
                impl_->err(ctx, awhere, "expected an object, got " + kindOf(*a));
                continue;
            }
            std::unique_ptr<Asset> asset = type->create();
            asset->name = a.key();
            JsonFieldReader r(*impl_, ctx, *a, awhere, false);
            type->visitFields(*asset, r);
            r.finish(type->name);
            addAsset(std::move(asset));
        }
    }
    return errors_.size() == before;
}

bool ContentLibrary::loadTemplateText(std::string_view file, std::string_view text) {
    std::size_t before = errors_.size();
    json doc;
    if (!parseJson(*this, file, text, doc)) return false;
    std::string stem = std::filesystem::path(file).stem().string();
    if (impl_->templates.count(stem)) {
        error(std::string(file) + ": a template named '" + stem + "' exists already");
        return false;
    }
    TemplateSource& t = impl_->templates[stem];
    t.file = std::string(file);
    t.doc = std::move(doc);
    t.root = impl_->newObject(stem);
    impl_->fillTemplate(t);
    return errors_.size() == before;
}

bool ContentLibrary::loadSceneText(std::string_view file, std::string_view text) {
    std::size_t before = errors_.size();
    json doc;
    if (!parseJson(*this, file, text, doc)) return false;
    FileContext ctx;
    ctx.file = std::string(file);
    ctx.isScene = true;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        impl_->err(ctx, "", "expected {\"name\": scene, \"objects\": [...]}");
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "name" && it.key() != "objects")
            impl_->err(ctx, joinPath("", it.key()), "unknown key '" + it.key() + "' of a scene");
    std::string name = std::filesystem::path(file).stem().string();
    if (doc.contains("name")) {
        if (doc["name"].is_string()) name = doc["name"].get<std::string>();
        else impl_->err(ctx, "/name", "expected a string, got " + kindOf(doc["name"]));
    }
    const json& objects = doc["objects"];
    // Create the roots first so that references between roots resolve.
    for (std::size_t i = 0; i < objects.size(); ++i) ctx.roots.push_back(impl_->newObject("GameObject"));
    for (std::size_t i = 0; i < objects.size(); ++i)
        impl_->fillObject(ctx.roots[i], objects[i], "/objects/" + std::to_string(i), ctx, false);
    impl_->resolve(ctx);
    impl_->scenes[name] = ctx.roots;
    return errors_.size() == before;
}

bool ContentLibrary::loadDirectory(const std::filesystem::path& root) {
    std::size_t before = errors_.size();
    directory_ = root;
    auto label = [&](const std::filesystem::path& p) {
        std::error_code ec;
        auto rel = std::filesystem::relative(p, root.parent_path().empty() ? "." : root.parent_path(), ec);
        return (ec ? p : rel).generic_string();
    };
    std::string text;
    // Build list.
    auto buildFile = root / "build.json";
    if (readFile(*this, buildFile, text)) {
        json doc;
        if (parseJson(*this, label(buildFile), text, doc)) {
            if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
                error(label(buildFile) + ": /: expected {\"scenes\": [names...]}");
            } else {
                buildList_.clear();
                for (std::size_t i = 0; i < doc["scenes"].size(); ++i) {
                    const json& s = doc["scenes"][i];
                    if (s.is_string()) buildList_.push_back(s.get<std::string>());
                    else
                        error(label(buildFile) + ": /scenes/" + std::to_string(i) +
                              ": expected a scene name, got " + kindOf(s));
                }
            }
        }
    }
    // Layers.
    auto layersFile = root / "config" / "layers.json";
    if (std::filesystem::exists(layersFile) && readFile(*this, layersFile, text)) {
        json doc;
        if (parseJson(*this, label(layersFile), text, doc)) {
            if (!doc.is_object())
                error(label(layersFile) + ": /: expected an object of layer numbers to names");
            else
                for (auto it = doc.begin(); it != doc.end(); ++it) {
                    int n = -1;
                    try {
                        n = std::stoi(it.key());
                    } catch (...) {
                    }
                    if (n < 6 || n > 31 || !it->is_string())
                        error(label(layersFile) + ": " + joinPath("", it.key()) +
                              ": expected a layer number from 6 to 31 naming a string");
                    else Layers::setName(n, it->get<std::string>());
                }
        }
    }
    for (const auto& f : jsonFiles(root / "assets"))
        if (readFile(*this, f, text)) loadAssetsText(label(f), text);
    // Templates: declare every one first, so that "@Name" and nested templates resolve in any order.
    for (const auto& f : jsonFiles(root / "templates")) {
        if (!readFile(*this, f, text)) continue;
        json doc;
        if (!parseJson(*this, label(f), text, doc)) continue;
        std::string stem = f.stem().string();
        if (impl_->templates.count(stem)) {
            error(label(f) + ": a template named '" + stem + "' exists already");
            continue;
        }
        TemplateSource& t = impl_->templates[stem];
        t.file = label(f);
        t.doc = std::move(doc);
        t.root = impl_->newObject(stem);
    }
    for (auto& [name, t] : impl_->templates) impl_->fillTemplate(t);
    for (const auto& f : jsonFiles(root / "scenes"))
        if (readFile(*this, f, text)) loadSceneText(label(f), text);
    for (const std::string& s : buildList_)
        if (!impl_->scenes.count(s))
            error(label(buildFile) + ": scene '" + s + "' is listed but has no file in scenes/");
    return errors_.size() == before;
}

}  // namespace eng
