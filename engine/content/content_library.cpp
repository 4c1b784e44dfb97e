/*
 * Turns JSON text into assets, template objects and scene root objects that a world can later be
 * given. Each file is handled in two steps: fillObject builds the object tree and its components
 * while references and calls to other objects wait in a FileContext, then resolve looks them up
 * once the tree stands. Templates are filled on demand, so one can copy another whatever order
 * they were declared in. Mistakes in the content are reported and loading goes on with what is
 * left; the public load functions judge success by whether errors_ grew. In loadDirectory the
 * order matters: layers, assets and templates come before the scenes that use them.
 */
#include "engine/content/content_library.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/content/content_loading.h"
#include "engine/core/asset_type.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/remap.h"
#include "engine/core/world.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// Objects

namespace {
// Gathers the three pose values so that the JSON reader can visit them like the fields of any
// component. The strings are the JSON keys, and the visitor gets references, so it can write into
// the struct.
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

// Makes dst a copy of src: tag, layer, active flag, local pose, components and the whole tree
// below. The name of dst is left alone, because applyTemplate decides it. `map` pairs each source
// object and component with its copy, for the remapping at the end.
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
                // A component that could not be copied gets no pair in the map and is not visited
                // by the remap below.
                map.emplace_back(c.get(), copy);
                copies.push_back(copy);
            }
    };
    copyComponents(dst, src);
    struct Item {
        const GameObject* from;
        GameObject* parent;
    };
    // An explicit stack walks the tree depth first, without recursion. Children are pushed in
    // reverse so that they are popped, and so created, in their original order: for children A and
    // B the stack gets B then A, A comes off first, and A's own children are made before B.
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
    // References are remapped only now, when every pair is known: a component on the first object
    // may refer to a child that was copied last. Only the copies are visited, so the source keeps
    // its own references.
    sortRemap(map);
    RemapVisitor remap(map);
    for (Component* c : copies) c->type().visitFields(*c, remap);
}

// An object of a template or scene: {"name", "template", "tag", "layer", "active", "position",
// "rotation", "scale", "fields", "components", "children"}, read in that order so that an object's
// own values override what its template gave it.
void ContentLibrary::Impl::fillObject(GameObject* obj, const json::Value& j, FileContext& ctx,
                                      bool isFileRoot) {
    // Filling stops here for a value of the wrong type, and the object stays as its caller made
    // it. Later mistakes in the members are reported one by one, and the rest of the object is
    // still read.
    if (!j.isObject()) return err(ctx, j, "expected an object, got " + std::string(j.kindName()));
    checkObjectKeys(j, ctx);
    applyTemplate(obj, j, ctx, isFileRoot);
    applyNameTagLayer(obj, j, ctx);
    applyPose(obj, j, ctx);
    // Overrides run before "components" is read, so they reach only what the template gave. An
    // object without a template that lists a Foo under both "fields" and "components" gets the
    // error that it has no Foo to override.
    if (const json::Value* f = j.find("fields")) applyOverrides(obj, *f, ctx);
    if (const json::Value* cs = j.find("components")) addComponents(obj, *cs, ctx);
    if (const json::Value* ch = j.find("children")) addChildren(obj, *ch, ctx);
}

// Catches misspelt keys, which the find calls in the other steps would pass over without a word. A
// key added to the object format must be added to this set too.
void ContentLibrary::Impl::checkObjectKeys(const json::Value& j, FileContext& ctx) {
    static const std::set<std::string, std::less<>> keys = {"name",       "template", "tag",      "layer",
                                                            "active",     "position", "rotation", "scale",
                                                            "components", "children", "fields"};
    for (const json::Member& m : j.members())
        if (!keys.count(m.key)) err(ctx, m, "unknown key '" + m.key + "' of an object");
}

// {"template": "Name"}: the object starts as a copy of that template (filled first if need be).
void ContentLibrary::Impl::applyTemplate(GameObject* obj, const json::Value& j, FileContext& ctx,
                                         bool isFileRoot) {
    const json::Value* t = j.find("template");
    if (!t) return;
    if (!t->isString()) return err(ctx, *t, "expected a template name, got " + std::string(t->kindName()));
    const std::string& name = t->string();
    auto it = templates.find(name);
    if (it == templates.end()) return err(ctx, *t, "unknown template '" + name + "'");
    // Filling means that this very template is further up the call stack. If A has a child made
    // from B and B has a child made from A, filling A fills B, which finds A still Filling and
    // reports it here instead of recursing without end.
    if (it->second.state == TemplateSource::State::Filling)
        return err(ctx, *t, "template '" + name + "' includes itself");
    if (!fillTemplate(it->second)) return;
    copyInto(obj, *it->second.root);
    // A nested object or scene root without a name takes the template's. The root of a template
    // file keeps the name declareTemplate gave it: in crate.json with "template": "Box" the root
    // stays "crate", while a child with the same line gets the name of Box's root. An explicit
    // "name" is applied afterwards and wins.
    if (!j.contains("name") && !isFileRoot) obj->setName(it->second.root->name());
}

// Each key is optional, and one that is missing or of the wrong type leaves the value from the
// template, or the new object's default, in place.
void ContentLibrary::Impl::applyNameTagLayer(GameObject* obj, const json::Value& j, FileContext& ctx) {
    if (const json::Value* n = j.find("name")) {
        if (n->isString()) obj->setName(n->string());
        else err(ctx, *n, "expected a string, got " + std::string(n->kindName()));
    }
    if (const json::Value* t = j.find("tag")) {
        if (t->isString()) obj->setTag(t->string());
        else err(ctx, *t, "expected a string, got " + std::string(t->kindName()));
    }
    if (const json::Value* l = j.find("layer")) {
        if (l->isString()) {
            // Names from config/layers.json are known here only because loadDirectory reads that
            // file before any template or scene.
            int layer = Layers::index(l->string());
            if (layer < 0) err(ctx, *l, "unknown layer '" + l->string() + "'");
            else obj->setLayer(layer);
        } else if (l->isInteger() && l->integer() >= 0 && l->integer() < 32) {
            obj->setLayer(static_cast<int>(l->integer()));
        } else {
            err(ctx, *l, "expected a layer name or a number from 0 to 31");
        }
    }
    if (const json::Value* a = j.find("active")) {
        if (a->isBoolean()) obj->setActive(a->boolean());
        else err(ctx, *a, "expected a boolean, got " + std::string(a->kindName()));
    }
}

// Position, rotation (Euler degrees) and scale, read through the field reader so the vector checks
// are shared; what the object does not say stays as its template left it.
void ContentLibrary::Impl::applyPose(GameObject* obj, const json::Value& j, FileContext& ctx) {
    // Starts from the current pose, so that a key the JSON lacks has a sensible value to begin
    // with.
    ObjectPose pose;
    pose.position = obj->transform().localPosition();
    pose.rotation = obj->transform().localEulerAngles();
    pose.scale = obj->transform().localScale();
    JsonFieldReader r(*this, ctx, j, false);
    visitFieldsOf(pose, r);
    // Only the parts that were given are written back. Writing the rotation every time would send
    // an untouched one through Euler angles and back, which can change it slightly.
    if (j.contains("position")) obj->transform().setLocalPosition(pose.position);
    if (j.contains("rotation")) obj->transform().setLocalEulerAngles(pose.rotation);
    if (j.contains("scale")) obj->transform().setLocalScale(pose.scale);
}

// {"fields": {"Type": {...}}}: new values for components the object has from its template.
void ContentLibrary::Impl::applyOverrides(GameObject* obj, const json::Value& fields, FileContext& ctx) {
    if (!fields.isObject())
        return err(ctx, fields,
                   "expected an object of component types, got " + std::string(fields.kindName()));
    // A bad entry is reported and skipped, and the remaining types are still overridden.
    for (const json::Member& m : fields.members()) {
        const ComponentType* type = ComponentRegistry::find(m.key);
        Component* c = type ? obj->getComponent(*type) : nullptr;
        if (!type) {
            err(ctx, m, "unknown component type '" + m.key + "'");
        } else if (!c) {
            err(ctx, m, "the object has no " + m.key + " to override");
        } else if (!m.value.isObject()) {
            err(ctx, m.value, "expected an object of fields, got " + std::string(m.value.kindName()));
        } else {
            JsonFieldReader r(*this, ctx, m.value, false);
            type->visitFields(*c, r);
            r.finish(type->name);
        }
    }
}

// The components are added in array order, on top of those a template has already given the
// object.
void ContentLibrary::Impl::addComponents(GameObject* obj, const json::Value& list, FileContext& ctx) {
    if (!list.isArray()) return err(ctx, list, "expected an array, got " + std::string(list.kindName()));
    for (const json::Value& c : list.elements()) addComponent(obj, c, ctx);
}

// {"type": "Name", "enabled": bool, "fields": {...}}
void ContentLibrary::Impl::addComponent(GameObject* obj, const json::Value& c, FileContext& ctx) {
    const json::Value* typeName = c.find("type");
    if (!c.isObject() || !typeName || !typeName->isString())
        return err(ctx, c, "expected {\"type\": name, \"fields\": {...}}");
    for (const json::Member& m : c.members())
        if (m.key != "type" && m.key != "fields" && m.key != "enabled")
            err(ctx, m, "unknown key '" + m.key + "' of a component");
    const ComponentType* type = ComponentRegistry::find(typeName->string());
    if (!type) return err(ctx, *typeName, "unknown component type '" + typeName->string() + "'");
    Component* comp = obj->addComponent(*type);
    // No component was added, so there is nothing to enable or to read fields into.
    if (!comp) return;
    if (const json::Value* e = c.find("enabled")) {
        if (e->isBoolean()) comp->setEnabled(e->boolean());
        else err(ctx, *e, "expected a boolean, got " + std::string(e->kindName()));
    }
    if (const json::Value* f = c.find("fields")) {
        if (!f->isObject()) return err(ctx, *f, "expected an object, got " + std::string(f->kindName()));
        JsonFieldReader r(*this, ctx, *f, false);
        type->visitFields(*comp, r);
        r.finish(typeName->string());
    }
}

// The children are added after those copied from a template. Each is attached to its parent before
// it is filled, and fillObject comes back here for its own children, so the recursion is as deep
// as the JSON is nested. "GameObject" is the name of a child that gets none from its template or
// its own "name".
void ContentLibrary::Impl::addChildren(GameObject* obj, const json::Value& list, FileContext& ctx) {
    if (!list.isArray()) return err(ctx, list, "expected an array, got " + std::string(list.kindName()));
    for (const json::Value& c : list.elements()) {
        GameObject* child = newObject("GameObject");
        child->transform().setParent(&obj->transform(), false);
        fillObject(child, c, ctx, false);
    }
}

// ---------------------------------------------------------------------------------------------
// References

GameObject* ContentLibrary::Impl::resolvePath(FileContext& ctx, std::string_view path) {
    // Both spellings mean the first root, in a scene as well as in a template.
    if (path == "." || path == "/") return ctx.roots.empty() ? nullptr : ctx.roots.front();
    // In a template, paths start below the root, so the root's own name is not part of them.
    if (!ctx.isScene) return ctx.roots.empty() ? nullptr : ctx.roots.front()->findChild(path);
    // In a scene the first part picks a root by name and the rest is searched below it:
    // "Player/Hand/Sword" finds the root "Player", then its child "Hand/Sword". When two roots
    // share a name the first one decides, even if only the second has that child.
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* root : ctx.roots)
        if (root->name() == first)
            return slash == std::string_view::npos ? root : root->findChild(path.substr(slash + 1));
    return nullptr;
}

// Points one waiting reference at its object or component. "@Name" means the root of a template,
// anything else is a path within the same file. The path must not be empty, since its first
// character is read unchecked.
void ContentLibrary::Impl::resolveRef(FileContext& ctx, PendingRef& p) {
    const bool isTemplate = p.path[0] == '@';
    GameObject* obj =
        isTemplate ? templateRoot(std::string_view(p.path).substr(1)) : resolvePath(ctx, p.path);
    // The template's components exist only once it is filled, and getComponent below may need one.
    // The result of the fill is ignored: the root has existed since declareTemplate, so a
    // reference to the object itself can be set even while its template is still Filling.
    if (isTemplate) {
        auto it = templates.find(std::string_view(p.path).substr(1));
        if (it != templates.end()) fillTemplate(it->second);
    }
    if (!obj) return err(ctx, *p.at, "no object at path '" + p.path + "'");
    // With no component type asked for, the reference is to the object itself.
    if (!p.target.component) return p.ref->reset(obj);
    Component* c = obj->getComponent(*p.target.component);
    if (!c) err(ctx, *p.at, "'" + p.path + "' has no " + p.target.component->name);
    else p.ref->reset(c);
}

// Binds a stored call to the component that will receive it. The JSON at p.at must have a "target"
// key, since it is dereferenced without a check, and the list must keep its order until this runs
// because the call is found by index. Targets are paths within the file; "@Name" has no special
// meaning here.
void ContentLibrary::Impl::resolveCall(FileContext& ctx, PendingCall& p) {
    PersistentCall& call = p.list->calls[p.index];
    const json::Value& target = *p.at->find("target");
    GameObject* obj = resolvePath(ctx, p.targetPath);
    if (!obj) return err(ctx, target, "no object at path '" + p.targetPath + "'");
    Component* found = nullptr;
    // A type given in the JSON picks the component by itself. Without one, the first component in
    // the object's order that has the method is taken.
    if (call.targetType) {
        found = obj->getComponent(*call.targetType);
    } else {
        for (const auto& c : obj->components())
            if (c->type().hasMethod(call.method)) {
                found = c.get();
                break;
            }
    }
    if (!found)
        return err(ctx, target, "'" + p.targetPath + "' has no component with method '" + call.method + "'");
    call.target.reset(found);
    // Stored in both cases, so a call written without a type has one from here on.
    call.targetType = &found->type();
}

// Must run after the whole tree is filled, so that a reference can name an object further down the
// file. Templates filled from here collect their references in a FileContext of their own, so
// these two lists do not grow while they are walked.
void ContentLibrary::Impl::resolve(FileContext& ctx) {
    for (PendingRef& p : ctx.refs) resolveRef(ctx, p);
    for (PendingCall& p : ctx.calls) resolveCall(ctx, p);
    ctx.refs.clear();
    ctx.calls.clear();
}

// Fills a declared template at most once; later calls return true at once. False means only that
// the template is being filled further up the call stack. Mistakes in its JSON are reported but
// still end in Done, so they are not reported again for each use.
bool ContentLibrary::Impl::fillTemplate(TemplateSource& t) {
    if (t.state == TemplateSource::State::Done) return true;
    if (t.state == TemplateSource::State::Filling) return false;
    t.state = TemplateSource::State::Filling;
    FileContext ctx;
    ctx.file = t.file;
    ctx.roots = {t.root};
    fillObject(t.root, t.doc.root(), ctx, true);
    t.state = TemplateSource::State::Done;  // before resolving: references may name this template
    resolve(ctx);
    // This has to stay after resolve, because the waiting references and calls point at values
    // inside the document.
    t.doc = json::Document();  // no longer needed
    return true;
}

// Registers a template under its file name without folder or extension, with an empty root that
// others can already refer to. Both props/crate.json and boxes/crate.json would be "crate": the
// second is refused with null and the first stays as it was.
TemplateSource* ContentLibrary::Impl::declareTemplate(std::string file, json::Document doc) {
    std::string stem = std::filesystem::path(file).stem().string();
    if (templates.count(stem)) {
        lib.error(file + ": a template named '" + stem + "' exists already");
        return nullptr;
    }
    TemplateSource& t = templates[stem];
    t.file = std::move(file);
    t.doc = std::move(doc);
    t.root = newObject(stem);
    return &t;
}

// ---------------------------------------------------------------------------------------------
// The library

ContentLibrary::ContentLibrary() : impl_(std::make_unique<Impl>(*this)) {}
// Defined here, where Impl is a complete type, as destroying it through a unique_ptr requires.
ContentLibrary::~ContentLibrary() = default;

// The message is logged first because the next line moves it away. The load functions compare the
// size of errors_ before and after their work, so a mistake that does not end up in this list does
// not make a load fail.
void ContentLibrary::error(std::string message) {
    log::error(message);
    errors_.push_back(std::move(message));
}

namespace {

std::optional<json::Document> parseJson(ContentLibrary& lib, std::string_view file, std::string_view text) {
    std::string error;
    std::optional<json::Document> doc = json::parse(text, file, error);
    if (!doc) lib.error(error);
    return doc;
}

// On failure `out` keeps its old content, and loadDirectory uses one string for all its files, so
// the text may be used only when this returns true. An empty file counts as read and gives an
// empty string.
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

// A folder that does not exist gives an empty list and no error, so assets, templates and scenes
// are each optional. The paths are sorted because directories are listed in no fixed order, and
// the order decides which of two templates with one name is kept.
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

// Takes ownership and files the asset under its kind and name, so the name must be set before the
// call. A second asset with the same kind and name takes over the entry, but the first stays in
// ownedAssets, so pointers to it remain valid.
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

// May do the filling itself, even though it is const, when the template has only been declared.
// Null means that the name is unknown or that the template is being filled right now.
const GameObject* ContentLibrary::findTemplate(std::string_view name) const {
    auto it = impl_->templates.find(name);
    if (it == impl_->templates.end()) return nullptr;
    if (!impl_->fillTemplate(it->second)) return nullptr;
    return it->second.root;
}

bool ContentLibrary::hasScene(std::string_view name) const {
    return impl_->scenes.count(name) > 0;
}

// An unknown scene and a scene without objects both give an empty list; hasScene tells them apart.
std::vector<const GameObject*> ContentLibrary::sceneRoots(std::string_view name) const {
    auto it = impl_->scenes.find(name);
    if (it == impl_->scenes.end()) return {};
    return {it->second.begin(), it->second.end()};
}

bool ContentLibrary::buildScene(World& world, std::string_view name) const {
    auto it = impl_->scenes.find(name);
    if (it == impl_->scenes.end()) {
        // Goes to the log only: this method is const, and a failed lookup does not count among the
        // load errors in errors_.
        log::error("no scene named '" + std::string(name) + "' in the content");
        return false;
    }
    std::vector<const GameObject*> roots(it->second.begin(), it->second.end());
    world.instantiateGroup(roots, false);
    return true;
}

// {"material": {"Name": {fields}}, "sprite": {...}, ...}
bool ContentLibrary::loadAssetsText(std::string_view file, std::string_view text) {
    // Remembered so that the result covers this call alone: errors from earlier files do not make
    // it false.
    std::size_t before = errors_.size();
    std::optional<json::Document> doc = parseJson(*this, file, text);
    if (!doc) return false;
    FileContext ctx;
    ctx.file = std::string(file);
    const json::Value& root = doc->root();
    if (!root.isObject()) {
        impl_->err(ctx, root, "expected an object of asset kinds, got " + std::string(root.kindName()));
        return false;
    }
    for (const json::Member& kind : root.members()) {
        const AssetType* type = AssetTypes::find(kind.key);
        if (!type) {
            impl_->err(ctx, kind, "unknown asset kind '" + kind.key + "'");
            continue;
        }
        if (!kind.value.isObject()) {
            impl_->err(ctx, kind.value,
                       "expected an object of named assets, got " + std::string(kind.value.kindName()));
            continue;
        }
        for (const json::Member& a : kind.value.members()) {
            if (!a.value.isObject()) {
                impl_->err(ctx, a.value, "expected an object, got " + std::string(a.value.kindName()));
                continue;
            }
            std::unique_ptr<Asset> asset = type->create();
            // The name comes from the JSON key and must be set before addAsset, which files the
            // asset by it.
            asset->name = a.key;
            JsonFieldReader r(*impl_, ctx, a.value, false);
            type->visitFields(*asset, r);
            r.finish(type->name);
            // Added even when some of its fields were wrong, so that things naming it still find
            // it; the return value tells of the errors.
            addAsset(std::move(asset));
        }
    }
    return errors_.size() == before;
}

// Fills the template at once, so the templates it copies or refers to must be declared already.
// loadDirectory instead declares all of them before filling any.
bool ContentLibrary::loadTemplateText(std::string_view file, std::string_view text) {
    std::size_t before = errors_.size();
    std::optional<json::Document> doc = parseJson(*this, file, text);
    if (!doc) return false;
    TemplateSource* t = impl_->declareTemplate(std::string(file), std::move(*doc));
    if (!t) return false;
    impl_->fillTemplate(*t);
    return errors_.size() == before;
}

// {"name": "Scene", "objects": [objects...]}
bool ContentLibrary::loadSceneText(std::string_view file, std::string_view text) {
    std::size_t before = errors_.size();
    std::optional<json::Document> doc = parseJson(*this, file, text);
    if (!doc) return false;
    FileContext ctx;
    ctx.file = std::string(file);
    ctx.isScene = true;
    const json::Value& root = doc->root();
    const json::Value* objects = root.find("objects");
    if (!objects || !objects->isArray()) {
        impl_->err(ctx, root, "expected {\"name\": scene, \"objects\": [...]}");
        return false;
    }
    for (const json::Member& m : root.members())
        if (m.key != "name" && m.key != "objects")
            impl_->err(ctx, m, "unknown key '" + m.key + "' of a scene");
    // The file name is the fallback: scenes/level1.json is "level1" unless its "name" says
    // otherwise.
    std::string name = std::filesystem::path(file).stem().string();
    if (const json::Value* n = root.find("name")) {
        if (n->isString()) name = n->string();
        else impl_->err(ctx, *n, "expected a string, got " + std::string(n->kindName()));
    }
    // Create the roots first so that references between roots resolve.
    for (std::size_t i = 0; i < objects->size(); ++i) ctx.roots.push_back(impl_->newObject("GameObject"));
    for (std::size_t i = 0; i < objects->size(); ++i)
        impl_->fillObject(ctx.roots[i], (*objects)[i], ctx, false);
    // Waits until the last root is filled, since the first may refer to a child or component of
    // the last.
    impl_->resolve(ctx);
    // Stored even when there were errors. A scene with the same name loaded earlier is replaced
    // without a message, unlike a template, where the first one stays.
    impl_->scenes[name] = ctx.roots;
    return errors_.size() == before;
}

// {"scenes": [names...]}
void ContentLibrary::Impl::loadBuildList(const std::string& file, std::string_view text) {
    std::optional<json::Document> doc = parseJson(lib, file, text);
    if (!doc) return;
    FileContext ctx;
    ctx.file = file;
    const json::Value& root = doc->root();
    const json::Value* scenes = root.find("scenes");
    if (!scenes || !scenes->isArray()) return err(ctx, root, "expected {\"scenes\": [names...]}");
    std::vector<std::string> list;
    // Cleared so that the positions belong to this list and not to one loaded before.
    listedAt.clear();
    for (const json::Value& s : scenes->elements()) {
        if (!s.isString()) {
            err(ctx, s, "expected a scene name, got " + std::string(s.kindName()));
            continue;
        }
        list.push_back(s.string());
        // The position is turned into text now because the document is gone when this function
        // returns; loadDirectory uses it for scenes that turn out to be missing. For a name listed
        // twice, emplace keeps the first position, while the list holds both entries.
        listedAt.emplace(s.string(), json::where(file, s));
    }
    lib.setBuildList(std::move(list));
}

// {"8": "Player", ...}: names of the layers 6 to 31.
void ContentLibrary::Impl::loadLayers(const std::string& file, std::string_view text) {
    std::optional<json::Document> doc = parseJson(lib, file, text);
    if (!doc) return;
    FileContext ctx;
    ctx.file = file;
    const json::Value& root = doc->root();
    if (!root.isObject()) return err(ctx, root, "expected an object of layer numbers to names");
    for (const json::Member& m : root.members()) {
        // Stays -1 when stoi throws, for a key that is no number or too big for an int, so "x"
        // fails the range check below just as "3" and "40" do.
        int n = -1;
        try {
            n = std::stoi(m.key);
        } catch (...) {
        }
        if (n < 6 || n > 31 || !m.value.isString())
            err(ctx, m, "expected a layer number from 6 to 31 naming a string");
        else Layers::setName(n, m.value.string());
    }
}

bool ContentLibrary::loadDirectory(const std::filesystem::path& root) {
    std::size_t before = errors_.size();
    directory_ = root;
    // Names a file from the content folder down, for messages: with root game/content, the file
    // game/content/scenes/a.json becomes "content/scenes/a.json". A root such as "content" has no
    // parent path, so "." stands in for it. If no relative path can be made, the whole path is
    // used.
    auto label = [&](const std::filesystem::path& p) {
        std::error_code ec;
        auto rel = std::filesystem::relative(p, root.parent_path().empty() ? "." : root.parent_path(), ec);
        return (ec ? p : rel).generic_string();
    };
    std::string text;
    const auto buildFile = root / "build.json";
    // The build list is required: readFile reports an error when it is missing. The layers file
    // below is optional, so its existence is checked first.
    if (readFile(*this, buildFile, text)) impl_->loadBuildList(label(buildFile), text);
    const auto layersFile = root / "config" / "layers.json";
    if (std::filesystem::exists(layersFile) && readFile(*this, layersFile, text))
        impl_->loadLayers(label(layersFile), text);
    for (const auto& f : jsonFiles(root / "assets"))
        if (readFile(*this, f, text)) loadAssetsText(label(f), text);
    // Templates: declare every one first, so that "@Name" and nested templates resolve in any order.
    for (const auto& f : jsonFiles(root / "templates")) {
        if (!readFile(*this, f, text)) continue;
        if (std::optional<json::Document> doc = parseJson(*this, label(f), text))
            impl_->declareTemplate(label(f), std::move(*doc));
    }
    // Fills the templates that no earlier one in this loop has needed; for the others the call
    // returns at once.
    for (auto& [name, t] : impl_->templates) impl_->fillTemplate(t);
    // Scenes come after the templates, since their objects copy them and may refer to them.
    for (const auto& f : jsonFiles(root / "scenes"))
        if (readFile(*this, f, text)) loadSceneText(label(f), text);
    // The build list can be checked only now that all scenes are known. It is compared with the
    // names the scenes were stored under, which may differ from their file names. A name without a
    // recorded position is reported against build.json as a whole.
    for (const std::string& s : buildList_)
        if (!impl_->scenes.count(s))
            error((impl_->listedAt.count(s) ? impl_->listedAt[s] : label(buildFile)) + ": scene '" + s +
                  "' is listed but has no file in scenes/");
    return errors_.size() == before;
}

}  // namespace eng
