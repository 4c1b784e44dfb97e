/*
 * Feeds JSON to a content library, then checks either the objects it builds in a world or the text
 * of its errors. A component, an asset and a record defined here give the loader fields of many
 * kinds to read, from plain numbers to references and method calls. The fixture registers these
 * types and loads a paint and a template that the tests refer to. Registration lies outside the
 * library, so the fresh libraries used by the error tests still know the types, but start with no
 * content and no errors.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/content_library.h"
#include "engine/content/json_reader.h"
#include "engine/core/asset_type.h"
#include "engine/core/layers.h"
#include "engine/core/world.h"

using namespace eng;

namespace {

enum class Mode { Touch, Joystick };
// Kept in the order of the enumerators: Joystick is value 1 and entry 1. Error messages list the
// accepted names in this order too.
constexpr std::string_view kModeNames[] = {"Touch", "Joystick"};
// The parameter has no name because only its type matters: it selects this overload for Mode.
constexpr std::span<const std::string_view> enumNames(Mode) {
    return kModeNames;
}

struct Paint : Asset {
    static constexpr AssetKind kKind = AssetKind::Material;
    // The key that groups such assets in an asset file, and the word an error uses, as in "unknown
    // material 'Blue'".
    static constexpr const char* kKindName = "material";
    AssetKind kind() const override { return kKind; }
    Color color;
    template <class V>
    void fields(V& v) {
        v("color", color);
    }
};

struct Record {
    std::string name;
    // Kept when the JSON leaves the field out, as the second record of the turret does.
    float volume = 1;
    template <class V>
    void fields(V& v) {
        v("name", name);
        v("volume", volume);
    }
};

// The initial values differ from those the turret's JSON sets, so a field the loader skipped would
// show up in the checks.
class Gun : public Component {
    ENG_COMPONENT(Gun)
public:
    float damage = 1;
    int barrels = 1;
    bool armed = false;
    std::string label;
    vec3 offset{0};
    Mode mode = Mode::Touch;
    LayerMask mask;
    // The same type as the next field but used differently: nozzle is given a path to an object in
    // the same tree, shell a template name marked with @.
    Ref<GameObject> nozzle;
    Ref<GameObject> shell;
    AssetRef<Paint> paint;
    std::vector<Record> records;
    std::vector<Ref<GameObject>> points;
    CallList onFire;
    int fired = 0;
    int lastArg = 0;
    void Fire() { ++fired; }
    void FireWith(int n) { lastArg = n; }
    // The strings are the keys accepted under "fields"; a key not listed here, such as speed, is
    // reported as an unknown field.
    template <class V>
    void fields(V& v) {
        v("damage", damage);
        v("barrels", barrels);
        v("armed", armed);
        v("label", label);
        v("offset", offset);
        v("mode", mode);
        v("mask", mask);
        v("nozzle", nozzle);
        v("shell", shell);
        v("paint", paint);
        v("records", records);
        v("points", points);
        v("onFire", onFire);
    }
    // Static because it lists member pointers and needs no Gun. JSON can call methods by these
    // names: Fire takes nothing, and FireWith receives the call's "arg".
    template <class V>
    static void methods(V& v) {
        v("Fire", &Gun::Fire);
        v("FireWith", &Gun::FireWith);
    }
};

struct Content : ::testing::Test {
    ContentLibrary lib;
    Content() {
        // Runs again for each test, so adding a type that is already registered has to be
        // accepted.
        ComponentRegistry::add<Gun>();
        AssetTypes::add<Paint>();
        // Gives bit 8 a name, which the turret uses both as its layer and in its mask.
        Layers::setName(8, "Player");
        EXPECT_TRUE(
            lib.loadAssetsText("assets/paint.json", R"({"material": {"Red": {"color": "#FF0000"}}})"));
        // Loaded before any test body, so that "@Shell" and a scene's "template": "Shell" find it.
        EXPECT_TRUE(lib.loadTemplateText("templates/Shell.json", R"({"tag": "Shell"})"));
    }
};

}  // namespace

TEST_F(Content, TemplateFieldsReferencesAndNestedTemplatesLoad) {
    // Paths start at the object that holds the component, and "." is that object itself. Barrel
    // and Nozzle come after the components that name them, so references can be resolved only once
    // the children are known.
    ASSERT_TRUE(lib.loadTemplateText("templates/Turret.json", R"({
      "layer": "Player",
      "components": [{"type": "Gun", "fields": {
        "damage": 0.5, "barrels": 3, "armed": true, "label": "T1", "offset": [0, 1, 2], "mode": "Joystick",
        "mask": ["Default", "Player"], "nozzle": "Barrel/Nozzle", "shell": "@Shell", "paint": "Red",
        "records": [{"name": "a", "volume": 0.5}, {"name": "b"}],
        "points": ["Barrel", "Barrel/Nozzle"],
        "onFire": [{"target": ".", "component": "Gun", "method": "FireWith", "arg": 7}]}}],
      "children": [{"name": "Barrel", "position": [0, 0, 1], "children": [{"name": "Nozzle"}]}]
    })"))
        << lib.errors().front();
    // Turret is placed as a child under the name Top, with a single field overridden.
    ASSERT_TRUE(lib.loadTemplateText("templates/Tank.json", R"({
      "children": [{"name": "Mount"}, {"template": "Turret", "name": "Top", "fields": {"Gun": {"damage": 2}}}]
    })"))
        << lib.errors().front();

    World world;
    GameObject* tank = world.instantiate(*lib.findTemplate("Tank"));
    GameObject* top = tank->findChild("Top");
    ASSERT_NE(top, nullptr);
    Gun* gun = top->getComponent<Gun>();
    ASSERT_NE(gun, nullptr);
    EXPECT_FLOAT_EQ(gun->damage, 2.f);  // the instance's override wins
    // Not in the override, so the turret's own value must survive it.
    EXPECT_EQ(gun->barrels, 3);
    EXPECT_EQ(gun->mode, Mode::Joystick);
    // Default is bit 0 and Player bit 8, which makes 257.
    EXPECT_EQ(gun->mask.bits, (1u << 0) | (1u << 8));
    EXPECT_EQ(top->layer(), 8);
    EXPECT_EQ(gun->nozzle.get(), top->findChild("Barrel/Nozzle"));  // remapped into this copy
    EXPECT_EQ(gun->shell.get(), lib.findTemplate("Shell"));         // a template stays a template
    EXPECT_FLOAT_EQ(gun->paint->color.r, 1.f);
    ASSERT_EQ(gun->records.size(), 2u);
    EXPECT_FLOAT_EQ(gun->records[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(gun->records[1].volume, 1.f);
    EXPECT_EQ(gun->points[1].get(), top->findChild("Barrel/Nozzle"));
    // Goes through the stored call: "." must lead to this copy's Gun, and the argument 7 must
    // reach FireWith.
    gun->onFire.invoke();
    EXPECT_EQ(gun->lastArg, 7);
    EXPECT_FLOAT_EQ(top->findChild("Barrel")->transform().localPosition().z, 1.f);
}

TEST_F(Content, SceneRootsReferToEachOtherAndBuildWithoutCloneSuffix) {
    // In a scene a path begins with the name of a root. Manager names Arena/Spawn before Arena
    // appears, so roots must be able to refer to later ones. Its call gives no component, only a
    // method to look for.
    ASSERT_TRUE(lib.loadSceneText("scenes/Level.json", R"({"name": "Level", "objects": [
      {"name": "Manager", "components": [{"type": "Gun", "fields": {"nozzle": "Arena/Spawn",
        "onFire": [{"target": "Manager", "method": "Fire"}]}}]},
      {"name": "Arena", "children": [{"name": "Spawn", "position": [1, 2, 3]}]},
      {"template": "Shell", "name": "Loose"}
    ]})"))
        << lib.errors().front();
    World world;
    ASSERT_TRUE(lib.buildScene(world, "Level"));
    // Found by its plain name, which a clone suffix would prevent.
    GameObject* manager = world.find("Manager");
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getComponent<Gun>()->nozzle.get(), world.find("Spawn"));
    // The instance takes a new name but keeps the template's tag.
    EXPECT_EQ(world.find("Loose")->tag(), "Shell");
    manager->getComponent<Gun>()->onFire.invoke();
    EXPECT_EQ(manager->getComponent<Gun>()->fired, 1);
}

TEST_F(Content, BrokenFilesAreReportedWithFileAndPath) {
    struct Case {
        const char* json;
        // The start of the message: file, line and column, JSON path, then the reason. For a wrong
        // value the position is that of the value, as in column 54 for "high"; for an unknown key
        // it is that of the key, as in column 44 for "speed".
        const char* expected;
    } cases[] = {
        {R"({"components": [{"type": "Gun", "fields": {"damage": "high"}}]})",
         "templates/Bad.json:1:54: /components/0/fields/damage: expected a number, got a string"},
        {R"({"components": [{"type": "Gun", "fields": {"barrels": 1.5}}]})",
         "templates/Bad.json:1:55: /components/0/fields/barrels: expected an integer, got a number"},
        {R"({"components": [{"type": "Gun", "fields": {"speed": 1}}]})",
         "templates/Bad.json:1:44: /components/0/fields/speed: unknown field 'speed' of Gun"},
        {R"({"components": [{"type": "Rocket"}]})",
         "templates/Bad.json:1:26: /components/0/type: unknown component type 'Rocket'"},
        {R"({"components": [{"type": "Gun", "fields": {"mode": "Tilt"}}]})",
         "templates/Bad.json:1:52: /components/0/fields/mode: expected one of Touch, Joystick, got \"Tilt\""},
        {R"({"components": [{"type": "Gun", "fields": {"nozzle": "Nope/Nozzle"}}]})",
         "templates/Bad.json:1:54: /components/0/fields/nozzle: no object at path 'Nope/Nozzle'"},
        {R"({"components": [{"type": "Gun", "fields": {"paint": "Blue"}}]})",
         "templates/Bad.json:1:53: /components/0/fields/paint: unknown material 'Blue'"},
        {R"({"components": [{"type": "Gun", "fields": {"offset": [1, 2]}}]})",
         "templates/Bad.json:1:54: /components/0/fields/offset: expected an array of 3 numbers, got an "
         "array"},
        {R"({"components": [{"type": "Gun", "fields": {"records": [{"name": 3}]}}]})",
         "templates/Bad.json:1:65: /components/0/fields/records/0/name: expected a string, got an integer"},
        {R"({"components": [{"type": "Gun", "fields": {"onFire": [{"target": ".", "method": "Explode"}]}}]})",
         "templates/Bad.json:1:66: /components/0/fields/onFire/0/target: '.' has no component with method "
         "'Explode'"},
        {R"({"children": [{"template": "Missing"}]})",
         "templates/Bad.json:1:28: /children/0/template: unknown template 'Missing'"},
        {R"({"layer": "Water2"})", "templates/Bad.json:1:11: /layer: unknown layer 'Water2'"},
        {R"({"layer": 4294967297})",  // not layer 1 by wrapping around
         "templates/Bad.json:1:11: /layer: expected a layer name or a number from 0 to 31"},
        {R"({"colour": 1})", "templates/Bad.json:1:2: /colour: unknown key 'colour' of an object"},
        {R"({"components": [{"type": "Gun"},)",
         "templates/Bad.json:1:33: /components/1: not valid JSON (expected a value, got the end of the "
         "file)"},
        {"{\"children\": [\n  {\"name\": \"A\",\n   \"name\": \"B\"}]}",
         "templates/Bad.json:3:4: /children/0/name: not valid JSON (the key \"name\" is given twice (first "
         "at 2:4))"},
    };
    for (const Case& c : cases) {
        // A new library for each case, so that the first error belongs to this file and not to an
        // earlier one. Red is loaded so that Blue fails as a name missing among known paints.
        ContentLibrary fresh;
        fresh.loadAssetsText("assets/paint.json", R"({"material": {"Red": {"color": "#FF0000"}}})");
        EXPECT_FALSE(fresh.loadTemplateText("templates/Bad.json", c.json)) << c.json;
        ASSERT_FALSE(fresh.errors().empty()) << c.json;
        // rfind with position 0 can match only at the very start, so this tests for a prefix, and
        // text after it is allowed.
        EXPECT_EQ(fresh.errors().front().rfind(c.expected, 0), 0u) << "got: " << fresh.errors().front();
    }
}

// Objects nest two levels of JSON per level of children: a tree as deep as the reader allows loads and
// copies into a world; one level more, or the 20,000 that once ran the loader out of stack, is an
// error that names the file and the place.
TEST_F(Content, ObjectsNestedPastTheReadersLimitAreAnErrorNotACrash) {
    const std::string level = "{\"children\": [";
    // For two levels this gives {"children": [{"children": [{"name": "Leaf"}]}]}.
    auto tree = [&](int levels) {
        std::string s;
        for (int i = 0; i < levels; ++i) s += level;
        s += "{\"name\": \"Leaf\"}";
        for (int i = 0; i < levels; ++i) s += "]}";
        return s;
    };
    // A level opens an object and an array, and the leaf opens one more object, so n levels nest
    // 2n + 1 deep. With a limit of 256 that allows 127 levels, 255 deep; 128 would need 257.
    const int deepest = (json::kMaxDepth - 1) / 2;
    ASSERT_TRUE(lib.loadTemplateText("templates/Deep.json", tree(deepest))) << lib.errors().front();
    World world;
    GameObject* copy = world.instantiate(*lib.findTemplate("Deep"));
    GameObject* leaf = copy;
    // Follows the first child down once per level, which shows that the copy in the world is as
    // deep as the text.
    for (int i = 0; i < deepest; ++i) leaf = &leaf->transform().children().front()->gameObject();
    EXPECT_EQ(leaf->name(), "Leaf");

    for (int levels : {deepest + 1, 20'000}) {
        ContentLibrary fresh;
        EXPECT_FALSE(fresh.loadTemplateText("templates/TooDeep.json", tree(levels)));
        // Exactly one error, even for 20,000 levels: the reader stops at the first container that
        // is too deep.
        ASSERT_EQ(fresh.errors().size(), 1u) << levels;
        const std::string& e = fresh.errors().front();
        // At the first container past the limit: the object one level below the deepest allowed.
        const std::string at = std::to_string(level.size() * (deepest + 1) + 1);
        // One level of text is 14 characters, so with 127 levels allowed the column is 14 * 128 +
        // 1 = 1793. It is the same for both trees, since they are alike up to that point.
        EXPECT_EQ(e.rfind("templates/TooDeep.json:1:" + at + ": /children/0/children/0/", 0), 0u) << e;
        EXPECT_NE(e.find("nested deeper than 256 levels"), std::string::npos) << e;
    }
}

TEST_F(Content, AnEmptyOrMissingContentFolderIsReportedNotFatal) {
    ContentLibrary fresh;
    EXPECT_FALSE(fresh.loadDirectory("/nonexistent/content"));
    EXPECT_FALSE(fresh.errors().empty());
    // build.json is named even though the folder itself does not exist.
    EXPECT_NE(fresh.errors().front().find("build.json"), std::string::npos);
}

TEST_F(Content, ASceneListedWithoutAFileIsReportedWhereTheBuildListNamesIt) {
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "listed-content";
    std::filesystem::create_directories(root / "scenes");
    std::ofstream(root / "build.json") << "{\"scenes\": [\n  \"Menu\",\n  \"Garage\"]}";
    // Menu gets its file, so Garage is the only scene left to report.
    std::ofstream(root / "scenes" / "Menu.json") << R"({"objects": []})";
    ContentLibrary fresh;
    EXPECT_FALSE(fresh.loadDirectory(root));
    ASSERT_EQ(fresh.errors().size(), 1u);
    // The message starts at the content folder's own name, without the temporary directory above
    // it, so the text is the same on any machine.
    EXPECT_EQ(
        fresh.errors().front(),
        "listed-content/build.json:3:3: /scenes/1: scene 'Garage' is listed but has no file in scenes/");
    std::filesystem::remove_all(root);
}
