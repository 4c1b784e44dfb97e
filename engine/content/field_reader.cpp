// The field reader of the content loader: one JSON value into the fields a component or asset lists.
#include <cstdint>

#include "engine/content/content_loading.h"
#include "engine/core/asset_type.h"
#include "engine/core/component.h"
#include "engine/core/layers.h"

namespace eng {

namespace {

// Takes "#RRGGBB" or "#RRGGBBAA" in either letter case and scales each byte to 0..1: "#FF8000"
// gives r 1, g 128/255 (about 0.502), b 0 and, with no alpha digits, a 1. On false the caller's
// colour is untouched, because c is assigned only after the last pair has been read.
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

// An empty reference or asset: null or "".
bool isNone(const json::Value& j) {
    return j.isNull() || (j.isString() && j.string().empty());
}

}  // namespace

// Must run after the visitor has asked for its fields, since a member counts as unknown when
// take() never found it by name. A list element is skipped: it was read whole, under the empty
// name, so nothing was marked.
void JsonFieldReader::finish(std::string_view owner) {
    if (element_ || !value_.isObject()) return;
    for (const json::Member& m : value_.members())
        if (!used_.count(m.key)) impl_.err(ctx_, m, "unknown field '" + m.key + "' of " + std::string(owner));
}

// An empty name stands for the value itself and works only in an element reader; that is how the
// same visit() overloads serve both object members and list items. An absent name gives null, and
// the callers then return early, so a field missing from the JSON keeps the value it had.
const json::Value* JsonFieldReader::take(std::string_view n) {
    if (n.empty()) return element_ ? &value_ : nullptr;
    const json::Value* j = value_.find(n);
    if (j) used_.insert(std::string(n));
    return j;
}

void JsonFieldReader::bad(const json::Value& got, std::string_view expected) {
    impl_.err(ctx_, got, "expected " + std::string(expected) + ", got " + std::string(got.kindName()));
}

void JsonFieldReader::visit(std::string_view n, bool& v) {
    if (const json::Value* j = take(n)) {
        if (j->isBoolean()) v = j->boolean();
        else bad(*j, "a boolean");
    }
}

void JsonFieldReader::visit(std::string_view n, int& v) {
    if (const json::Value* j = take(n)) {
        // A number written with a decimal point or an exponent does not count as an integer, so
        // 2.0 and 2e0 are refused here though a float field takes them.
        if (!j->isInteger()) return bad(*j, "an integer");
        const std::int64_t x = j->integer();
        if (x < INT32_MIN || x > INT32_MAX) impl_.err(ctx_, *j, "integer out of range");
        else v = static_cast<int>(x);
    }
}

void JsonFieldReader::visit(std::string_view n, float& v) {
    if (const json::Value* j = take(n)) {
        if (j->isNumber()) v = static_cast<float>(j->number());
        else bad(*j, "a number");
    }
}

void JsonFieldReader::visit(std::string_view n, std::string& v) {
    if (const json::Value* j = take(n)) {
        if (j->isString()) v = j->string();
        else bad(*j, "a string");
    }
}

void JsonFieldReader::visit(std::string_view n, quat& q) {
    vec3 e(0.f);
    if (readVec(n, &e.x, 3)) q = eulerToQuat(e);
}

void JsonFieldReader::visit(std::string_view n, Color& c) {
    const json::Value* j = take(n);
    if (!j) return;
    if (j->isString()) {
        if (!parseHexColor(j->string(), c))
            impl_.err(ctx_, *j, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        return;
    }
    if (j->isArray() && (j->size() == 3 || j->size() == 4)) {
        // Alpha starts at 1, which a three-number colour keeps. The numbers gather in f first, so
        // a non-number in the middle leaves c unchanged.
        float f[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < j->size(); ++i) {
            if (!(*j)[i].isNumber()) return bad(*j, "an array of numbers");
            f[i] = static_cast<float>((*j)[i].number());
        }
        c = {f[0], f[1], f[2], f[3]};
        return;
    }
    bad(*j, "a colour (an array of 3 or 4 numbers or \"#RRGGBB\")");
}

// Adds one named layer to the mask without clearing it, so the caller zeroes bits first. "Nothing"
// adds no bit, "Everything" sets all 32, and a name whose index is 3 sets 1 << 3 = 8.
bool JsonFieldReader::readLayer(const json::Value& e, LayerMask& m) {
    if (!e.isString()) {
        impl_.err(ctx_, e, "expected a layer name, got " + std::string(e.kindName()));
        return false;
    }
    const std::string& name = e.string();
    if (name == "Everything") {
        m.bits = 0xffffffffu;
    } else if (name != "Nothing") {
        int layer = Layers::index(name);
        if (layer < 0) {
            impl_.err(ctx_, e, "unknown layer '" + name + "'");
            return false;
        }
        m.bits |= 1u << layer;
    }
    return true;
}

void JsonFieldReader::visit(std::string_view n, LayerMask& m) {
    const json::Value* j = take(n);
    if (!j) return;
    if (j->isInteger()) {
        // The number is the raw bit mask, not a layer index: 5 selects layers 0 and 2.
        m.bits = static_cast<std::uint32_t>(j->integer());
    } else if (j->isString()) {
        m.bits = 0;
        readLayer(*j, m);
    } else if (j->isArray()) {
        m.bits = 0;
        // An unknown name is reported and skipped while the others still count; if none is known
        // the mask ends as 0, not as its earlier value.
        for (const json::Value& e : j->elements()) readLayer(e, m);
    } else {
        bad(*j, "a layer name or a list of layer names");
    }
}

// An enum's value is its position in names, so the second name reads as 1, and reordering that
// list changes what a number in a file means. An unknown name or a number outside the list is
// reported and v keeps its value.
void JsonFieldReader::visitEnum(std::string_view n, int& v, std::span<const std::string_view> names) {
    const json::Value* j = take(n);
    if (!j) return;
    if (j->isString()) {
        const std::string& s = j->string();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == s) {
                v = static_cast<int>(i);
                return;
            }
        std::string list;
        for (std::size_t i = 0; i < names.size(); ++i) list += (i ? ", " : "") + std::string(names[i]);
        impl_.err(ctx_, *j, "expected one of " + list + ", got \"" + s + "\"");
    } else if (j->isInteger()) {
        const std::int64_t x = j->integer();
        if (x < 0 || x >= static_cast<std::int64_t>(names.size()))
            impl_.err(ctx_, *j, "enum value out of range");
        else v = static_cast<int>(x);
    } else {
        bad(*j, "a name");
    }
}

void JsonFieldReader::visitRef(std::string_view n, RefBase& ref, RefTarget target) {
    const json::Value* j = take(n);
    if (!j) return;
    // Taking the empty string here is what lets the code below look at s[0] without a length
    // check.
    if (isNone(*j)) return ref.reset();
    if (!j->isString()) return bad(*j, "a reference (a path or \"@Template\")");
    const std::string& s = j->string();
    if (s[0] == '@') {
        GameObject* root = impl_.templateRoot(std::string_view(s).substr(1));
        if (!root) return impl_.err(ctx_, *j, "unknown template '" + s.substr(1) + "'");
        // The root's address is all a plain object reference needs, so it is set at once, whether
        // or not that template has been filled.
        if (!target.component) return ref.reset(root);
        // A component on a template: its type must be there once the template is filled.
    }
    // Queues a pointer to the reference itself, so whatever holds it must stay where it is in
    // memory until the queue has been worked off. Paths wait because the objects they name may
    // come later in the file.
    ctx_.refs.push_back({&ref, s, target, j});
}

void JsonFieldReader::visitAsset(std::string_view n, const Asset*& p, AssetKind kind) {
    const json::Value* j = take(n);
    if (!j) return;
    if (isNone(*j)) {
        p = nullptr;
        return;
    }
    if (!j->isString()) return bad(*j, "an asset name");
    // Assets are looked up at once instead of being queued, so they have to be registered before a
    // field naming them is read.
    const Asset* a = impl_.findAsset(kind, j->string());
    if (!a) {
        const AssetType* t = AssetTypes::find(kind);
        impl_.err(ctx_, *j, "unknown " + std::string(t ? t->name : "asset") + " '" + j->string() + "'");
        return;
    }
    p = a;
}

bool JsonFieldReader::readCallArg(const json::Value& a, CallArg& arg) {
    if (a.isBoolean()) {
        arg.kind = CallArg::Kind::Bool;
        arg.b = a.boolean();
    } else if (a.isInteger()) {
        arg.kind = CallArg::Kind::Int;
        arg.i = static_cast<int>(a.integer());
    } else if (a.isNumber()) {
        arg.kind = CallArg::Kind::Float;
        arg.f = static_cast<float>(a.number());
    } else if (a.isString()) {
        arg.kind = CallArg::Kind::String;
        arg.s = a.string();
    } else {
        impl_.err(ctx_, a, "expected a boolean, a number or a string, got " + std::string(a.kindName()));
        return false;
    }
    return true;
}

// One {"target": path, "component": type, "method": name, "arg": value} of a call list.
bool JsonFieldReader::readCall(const json::Value& c, PersistentCall& call) {
    const json::Value* target = c.find("target");
    const json::Value* method = c.find("method");
    if (!c.isObject() || !target || !method || !target->isString() || !method->isString()) {
        impl_.err(ctx_, c, "expected {\"target\": path, \"component\": type, \"method\": name}");
        return false;
    }
    for (const json::Member& m : c.members())
        if (m.key != "target" && m.key != "component" && m.key != "method" && m.key != "arg")
            impl_.err(ctx_, m, "unknown key '" + m.key + "' of a call");
    call.method = method->string();
    // The component is optional; without it targetType keeps its initial value and the method name
    // goes unchecked here.
    if (const json::Value* component = c.find("component")) {
        if (!component->isString()) {
            impl_.err(ctx_, *component, "expected a component type name");
            return false;
        }
        const std::string& typeName = component->string();
        call.targetType = ComponentRegistry::find(typeName);
        if (!call.targetType) {
            impl_.err(ctx_, *component, "unknown component type '" + typeName + "'");
            return false;
        }
        if (!call.targetType->hasMethod(call.method)) {
            impl_.err(ctx_, *method, typeName + " has no bindable method '" + call.method + "'");
            return false;
        }
    }
    if (const json::Value* a = c.find("arg"); a && !readCallArg(*a, call.arg)) return false;
    return true;
}

void JsonFieldReader::visitCalls(std::string_view n, CallList& calls) {
    const json::Value* j = take(n);
    if (!j) return;
    if (!j->isArray()) return bad(*j, "an array of calls");
    calls.calls.clear();
    for (const json::Value& c : j->elements()) {
        PersistentCall call;
        if (!readCall(c, call)) continue;
        calls.calls.push_back(std::move(call));
        // The position is stored rather than a pointer to the call, because later push_backs can
        // move the elements. It counts accepted calls: if the first of three is rejected, the
        // second gets index 0.
        ctx_.calls.push_back({&calls, calls.calls.size() - 1, c.find("target")->string(), &c});
    }
}

void JsonFieldReader::visitArray(std::string_view n, ArrayAccess& a) {
    const json::Value* j = take(n);
    if (!j) return;
    if (!j->isArray()) return bad(*j, "an array");
    // The elements must exist before the first is visited: visitRef and visitCalls queue pointers
    // into them, which a resize inside the loop could leave dangling.
    a.resize(j->size());
    for (std::size_t i = 0; i < j->size(); ++i) {
        JsonFieldReader r(impl_, ctx_, (*j)[i], true);
        a.visitElement(i, r);
    }
}

void JsonFieldReader::visitStruct(std::string_view n, StructAccess& s) {
    const json::Value* j = take(n);
    if (!j) return;
    if (!j->isObject()) return bad(*j, "an object");
    JsonFieldReader r(impl_, ctx_, *j, false);
    s.visitFields(r);
    r.finish("record " + std::string(n.empty() ? "element" : n));
}

// out must point at count floats in a row, as &v.x does for the vectors. The entries are checked
// before the first is written, so [1, 2, "x"] leaves the target as it was.
bool JsonFieldReader::readVec(std::string_view n, float* out, std::size_t count) {
    const json::Value* j = take(n);
    if (!j) return false;
    if (!j->isArray() || j->size() != count) {
        bad(*j, count == 2   ? "an array of 2 numbers"
                : count == 3 ? "an array of 3 numbers"
                             : "an array of 4 numbers");
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!(*j)[i].isNumber()) {
            bad(*j, "an array of numbers");
            return false;
        }
    }
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>((*j)[i].number());
    return true;
}

}  // namespace eng
