// Every screen holds on every window a phone or a desktop has: each shown control lies inside the
// game's area (the HUD's inside the safe area) and overlaps no other control; each label's letters
// lie inside its own rect and inside the area, clear of the controls it is not part of and of the
// other labels. Measured on the UI's layout and the fonts' metrics, with no GL.
#include <sstream>

#include "engine/core/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen_fit.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/virtual_controls.h"
#include "game/core/save_notice.h"
#include "game/garage/buy_tank.h"
#include "game/menus/level_selection.h"
#include "tests/game/menus/menus_fixture.h"

using eng::GameObject;
using eng::Rect;
using menus_test::MenuFixture;

namespace {

struct Window {
    int width, height;
};
// From ultra-wide through 16:9 and 4:3 to upright phone and nearly square windows, since a layout
// that fits one shape can collide in another.
const Window kWindows[] = {{1280, 720}, {1920, 1080}, {1024, 768}, {2560, 1080}, {720, 1280}, {720, 900}};

// True only if the rects cut into each other by more than slack on both axes, so shared edges and
// rounding do not count. With a ending at x = 100, b starting at 99.6 is clear (100.1 is not below
// 100), while 99 overlaps.
bool overlap(const Rect& a, const Rect& b, float slack = 0.5f) {
    return a.x + slack < b.x + b.width && b.x + slack < a.x + a.width && a.y + slack < b.y + b.height &&
           b.y + slack < a.y + a.height;
}
// Each side may stick out by up to slack.
bool inside(const Rect& r, const Rect& in, float slack = 0.5f) {
    return r.x >= in.x - slack && r.y >= in.y - slack && r.x + r.width <= in.x + in.width + slack &&
           r.y + r.height <= in.y + in.height + slack;
}
std::string show(const Rect& r) {
    std::ostringstream s;
    s << "(" << r.x << ", " << r.y << " " << r.width << "x" << r.height << ")";
    return s.str();
}
// Walks up to the root, putting each parent's name in front, so a failure names the object by its
// full path.
std::string pathOf(const GameObject& o) {
    std::string p = o.name();
    for (const eng::Transform* t = o.transform().parent(); t; t = t->parent())
        p = t->gameObject().name() + "/" + p;
    return p;
}
// An object counts as within itself. The checks use this to leave out pairs where one is part of
// the other, such as a button and its caption.
bool within(const GameObject& o, const GameObject& ancestor) {
    return &o == &ancestor || o.transform().isChildOf(ancestor.transform());
}

// The rect is what can be seen of the object: cut by masks, and for a label the block of its
// letters, so it can differ from rectOf(object). The pointer is good only while no frame runs,
// which holds during a check.
struct Item {
    const GameObject* object;
    Rect rect;
};

struct ScreenLayout : MenuFixture {
    // Checks what the given roots show, at every window of the table; `safe`: the controls keep to
    // the safe area too (the HUD's).
    void check(const std::string& what, const std::vector<std::string>& roots, bool safe = false) {
        eng::Screen& s = *world().system<eng::Screen>();
        // A full copy, put back at the end so the test goes on at its own window size. A failed
        // ASSERT in checkNow returns only from there, so the restore still happens.
        const eng::Screen before = s;
        for (const Window w : kWindows) {
            // Only the screen's size changes between rounds. No frame is stepped, so the same game
            // state is measured at each window.
            eng::fitScreen(s, w.width, w.height);
            SCOPED_TRACE(what + " at " + std::to_string(w.width) + "x" + std::to_string(w.height));
            checkNow(roots, safe);
        }
        s = before;
    }

    void checkNow(const std::vector<std::string>& roots, bool safe) {
        const eng::Screen& s = *world().system<eng::Screen>();
        const Rect area{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
        const eng::Insets in = eng::safeInsets({area.width, area.height});
        // Rects start at the bottom left, so the bottom inset moves y and both vertical insets
        // shorten the height. In 1280x720, insets of 40 left and right, 20 bottom and 0 top give
        // (40, 20 1200x700).
        const Rect safeArea{in.left, in.bottom, area.width - in.left - in.right,
                            area.height - in.bottom - in.top};
        // All roots go into the same two lists, so the top bar's controls are also compared with
        // those of the screen below it.
        std::vector<Item> controls, labels;
        for (const std::string& name : roots) {
            GameObject* root = screen(name);
            ASSERT_NE(root, nullptr) << name << " is not up";
            collect(*root, std::nullopt, controls, labels);
        }
        // With nothing collected every check below would pass without testing anything.
        ASSERT_FALSE(controls.empty());
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const Item& c = controls[i];
            EXPECT_TRUE(inside(c.rect, safe ? safeArea : area))
                << pathOf(*c.object) << " " << show(c.rect) << " leaves the "
                << (safe ? "safe area" : "screen");
            // Starting after i takes each pair once and never compares a control with itself.
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                const Item& d = controls[j];
                if (within(*c.object, *d.object) || within(*d.object, *c.object)) continue;
                EXPECT_FALSE(overlap(c.rect, d.rect))
                    << pathOf(*c.object) << " " << show(c.rect) << " lies under " << pathOf(*d.object) << " "
                    << show(d.rect);
            }
        }
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const Item& l = labels[i];
            // The label's full rect, not cut by masks, since the letters must fit the space the
            // layout gave them.
            const Rect own = eng::rectOf(*l.object);
            EXPECT_TRUE(inside(l.rect, area)) << pathOf(*l.object) << " leaves the screen";
            // Two pixels of slack here, against half a pixel for the screen's edge.
            EXPECT_TRUE(inside(l.rect, own, 2.f))
                << pathOf(*l.object) << ": '" << l.object->getComponent<eng::Text>()->text << "' "
                << show(l.rect) << " runs out of its rect " << show(own);
            for (const Item& c : controls) {
                // A caption lies on its own button by design; only foreign controls count.
                if (within(*l.object, *c.object)) continue;
                EXPECT_FALSE(overlap(l.rect, c.rect))
                    << pathOf(*l.object) << " " << show(l.rect) << " lies over " << pathOf(*c.object) << " "
                    << show(c.rect);
            }
            for (std::size_t j = i + 1; j < labels.size(); ++j) {
                const Item& m = labels[j];
                if (within(*l.object, *m.object) || within(*m.object, *l.object)) continue;
                EXPECT_FALSE(overlap(l.rect, m.rect, 1.f))
                    << pathOf(*l.object) << " " << show(l.rect) << " runs into " << pathOf(*m.object) << " "
                    << show(m.rect);
            }
        }
    }

    // Shown controls and labels under `o`, cut to the masks above them (a scroll view's viewport).
    void collect(const GameObject& o, std::optional<Rect> mask, std::vector<Item>& controls,
                 std::vector<Item>& labels) {
        // An inactive object hides everything under it, so the whole branch is skipped.
        if (!o.activeInHierarchy()) return;
        const Rect r = eng::rectOf(o);
        // The mask is passed by value, so narrowing it affects this object and its children but
        // not its siblings. Nested masks leave only their common part.
        if (const auto* m = o.getComponent<eng::RectMask>(); m && m->enabled()) mask = clip(mask, r);
        auto add = [&](std::vector<Item>& list, Rect at) {
            if (mask) {
                if (!overlap(at, *mask, 0.f)) return;  // scrolled out of sight
                // A control half scrolled out counts with its visible part only, so its hidden
                // part cannot collide with what lies beside the scroll view.
                at = *clip(mask, at);
            }
            list.push_back({&o, at});
        };
        // A disabled button is no control, but its children are still visited. Joysticks and keys
        // count whenever their object is active.
        const auto* b = o.getComponent<eng::Button>();
        if ((b && b->enabled()) || o.getComponent<eng::VirtualJoystick>() ||
            o.getComponent<eng::VirtualKey>())
            add(controls, r);
        // Empty or practically transparent text takes no room on the screen and is left out.
        if (const auto* t = o.getComponent<eng::Text>();
            t && t->enabled() && !t->text.empty() && t->drawColor().a > 0.01f) {
            const eng::FontMetrics* font = eng::FontMetrics::ui(t->bold);
            EXPECT_NE(font, nullptr)
                << "DejaVu fonts missing (scripts/install-deps installs fonts-dejavu-core)";
            // A missing font has already failed the test above; skipping the label avoids a null
            // dereference. The size uses the absolute vertical scale, so a flipped label still
            // gets a positive height.
            if (font)
                add(labels,
                    eng::textBlock(*font, t->text,
                                   static_cast<float>(t->fontSize) * std::abs(eng::layoutOf(o).scale.y), r,
                                   t->alignment));
        }
        for (const eng::Transform* c : o.transform().children())
            collect(c->gameObject(), mask, controls, labels);
    }
    // No mask means no limit, so r comes back whole. Otherwise the common part: mask (0, 0
    // 100x100) and r (80, 50 60x20) give (80, 50 20x20). Rects that do not meet give a size of
    // zero, never a negative one.
    static std::optional<Rect> clip(std::optional<Rect> mask, Rect r) {
        if (!mask) return r;
        const float x0 = std::max(mask->x, r.x), y0 = std::max(mask->y, r.y);
        const float x1 = std::min(mask->x + mask->width, r.x + r.width);
        const float y1 = std::min(mask->y + mask->height, r.y + r.height);
        return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }

    // The same, with the save notice up over the screen (it comes up over whatever is shown).
    void checkWithSaveNotice(const std::string& what, std::vector<std::string> roots, bool safe = false) {
        ASSERT_TRUE(SaveNotice::Instance && SaveNotice::Instance->Panel);
        // The panel is switched on directly, without a failing save, and off again at the end so
        // that later checks see the plain screen.
        eng::GameObject& notice = *SaveNotice::Instance->Panel;
        notice.setActive(true);
        // The roots are taken by value, so adding the notice does not change the caller's list.
        roots.push_back("SaveNotice");
        check(what + " under the save notice", roots, safe);
        notice.setActive(false);
    }

    void open(const std::string& button) {
        press("MainMenu", button);
        step(2);
    }
    // As with the menu's own dialogs, the kind must be set before the dialog is created.
    void dialog(AdRewardType kind) {
        sm().adReward = kind;
        ZuvScreensManager::create(sm().DialogScreen);
        step(2);
    }
};

}  // namespace

TEST_F(ScreenLayout, TheMenuScreensAndDialogs) {
    bootToMenu();
    check("main menu", {"MainMenu", "TopBar"});
    checkWithSaveNotice("main menu", {"MainMenu", "TopBar"});
    press("MainMenu", "DailyButtons/DailyReward");  // its card now counts down
    step(30);
    check("main menu counting down", {"MainMenu", "TopBar"});

    open("Settings");
    check("settings", {"Settings", "TopBar"});
    press("Settings", "Panel/Back");
    step(2);
    open("Shop");
    check("coin shop", {"Shop", "TopBar"});
    press("Shop", "Panel/Back");
    step(2);
    open("Exit");
    check("exit", {"ExitScreen", "TopBar"});
    press("ExitScreen", "Panel/No");
    step(2);
    // Each kind shows a different panel of the same dialog, so each is opened, measured and closed
    // in turn.
    for (AdRewardType kind :
         {AdRewardType::Info, AdRewardType::Member, AdRewardType::CashReward, AdRewardType::DoubleReward}) {
        dialog(kind);
        check("dialog " + std::to_string(static_cast<int>(kind)), {"DialogScreen", "TopBar"});
        press("DialogScreen", "Close");
        step(2);
    }
}

TEST_F(ScreenLayout, TheLevelMapAndTheGarage) {
    bootToMenu([&] { store().setInt(keys::LevelLock, 13); }, true);
    open("Play");
    // The map is measured only once it reports stop, so that its content has a settled place.
    ASSERT_TRUE(stepUntil([&] { return LevelSelection::Instance && LevelSelection::Instance->stop; }));
    check("level map", {"LevelSelection", "TopBar"});
    checkWithSaveNotice("level map", {"LevelSelection", "TopBar"});
    press("LevelSelection", "Map/Content/Zone2/Level12");
    ASSERT_TRUE(runUntilScene("TankSelection"));
    step(2);
    check("garage with its tutorial", {"GarageUI", "TopBar"});
    // The tutorial is ended by hand: its flag and its fade image both go, so the second check sees
    // the bare garage.
    BuyTank::Instance->IsToutorialOn = false;
    world().find("GarageUI")->findChild("Tut1FadeImage")->setActive(false);
    step(1);
    check("garage", {"GarageUI", "TopBar"});
    checkWithSaveNotice("garage", {"GarageUI", "TopBar"});
}

TEST_F(ScreenLayout, TheHudInBothControlModesAndThePause) {
    bootIntoLevel(2);
    // The HUD is held to the safe area as well; the menu and result screens only to the whole
    // screen.
    check("HUD, touch to shoot", {"HUD", "TopBar"}, true);
    checkWithSaveNotice("HUD", {"HUD", "TopBar"}, true);
    sm().ControlType = 1;
    // The turret stick appears some frames after the scheme changes, and the ASSERT makes sure it
    // is there to be measured.
    step(3);
    ASSERT_TRUE(shown("HUD", "Turrent"));
    part("HUD", "Fire")->setActive(true);  // as the control tutorial shows it
    check("HUD, stick to shoot", {"HUD", "TopBar"}, true);
    click("HUD(Clone)/Pause");
    step(2);
    check("pause", {"PauseScreen", "TopBar"});
}

TEST_F(ScreenLayout, BothResultScreens) {
    bootIntoLevel(3);
    winLevel();
    // A second of frames lets the result screen come up before it is measured.
    step(60);
    check("level complete", {"LevelComplete", "TopBar"});
    // Collecting changes what the panel shows, so the same screen is measured once more.
    press("LevelComplete", "Panel/RewardSection/Collect");
    step(2);
    check("level complete, collected", {"LevelComplete", "TopBar"});

    bootIntoLevel(3);
    while (stats()->CurrentBullets > 0) stats()->BulletDown1();
    // Using up the bullets above fails the level; the screen follows after a wait, so it is
    // awaited and not expected at once.
    ASSERT_TRUE(stepUntil([&] { return screen("LevelFailed") != nullptr; }, 200));
    step(2);
    check("level failed, the offer", {"LevelFailed", "TopBar"});
    // Nobody accepts the revive offer, and within 900 frames, 15 seconds at 60 a second, the fail
    // panel takes its place.
    ASSERT_TRUE(stepUntil([&] { return shown("LevelFailed", "FailPanel"); }, 900));
    check("level failed", {"LevelFailed", "TopBar"});
}

TEST_F(ScreenLayout, TheDailyChallengesScreens) {
    // The flag is set in the boot callback, so that the dialog comes up with the challenge panel.
    bootIntoLevel(0, "DailyBonus", [] { ZuvScreensManager::IsChallangeLevelOn = true; });
    sm().LevelToLoad = "DailyBonus";
    step(2);
    ASSERT_TRUE(shown("DialogScreen", "Challenge"));
    check("challenge dialog", {"DialogScreen", "TopBar"});
    press("DialogScreen", "Challenge/Start");
    step(2);
    winLevel();
    step(60);
    // A won challenge has its own way onward on the complete screen, so that panel must be up for
    // the check to cover it.
    ASSERT_TRUE(shown("LevelComplete", "Panel/ChallengeNext"));
    check("challenge won", {"LevelComplete", "TopBar"});
}
