/*
 * Checks the rotation and smoothing helpers, then how transforms combine along a parent chain and
 * how a change spreads down a tree. Transforms can answer a position without building their own
 * world matrix, so several tests read values while matrices are stale and compare them with the
 * matrix result. Change stamps show which transforms a move touched. The larger tests apply a
 * table of moves in sequence to the same objects, so each row starts from the state the row before
 * it left.
 */
#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "engine/core/world.h"

using namespace eng;

namespace {
// Compares axis by axis, so a failure names the axis that is off.
void expectNear(vec3 a, vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, EulerRoundTripsAndHeadingsPointAsDocumented) {
    struct Case {
        vec3 euler;
        vec3 forward;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}},
        {{0, 90, 0}, {1, 0, 0}},
        {{0, 180, 0}, {0, 0, -1}},
        {{90, 0, 0}, {0, -1, 0}},  // positive pitch looks down
    };
    for (const Case& c : cases) {
        quat q = eulerToQuat(c.euler);
        expectNear(q * vec3(0, 0, 1), c.forward);
        // Compares the heading and not the angles: at a pitch of 90 degrees several angle triples
        // describe the same rotation, so the angles themselves need not come back.
        expectNear(eulerToQuat(quatToEuler(q)) * vec3(0, 0, 1), c.forward);
    }
    // Well away from that pitch, so here the three angles must return as given. The tolerance is
    // wider because the values are in degrees.
    vec3 e = quatToEuler(eulerToQuat({10, 20, 30}));
    expectNear(e, {10, 20, 30}, 1e-3f);
    // The direction is passed unnormalized, with length 1.41, while the resulting heading has unit
    // length.
    expectNear(lookRotation({1, 0, 1}) * vec3(0, 0, 1), glm::normalize(vec3(1, 0, 1)));
    EXPECT_NEAR(angleBetween(eulerToQuat({0, 0, 0}), eulerToQuat({0, 45, 0})), 45.f, 1e-3f);
}

TEST(Math, SmoothDampConvergesWithoutOvershoot) {
    // `vel` is carried from call to call by `smoothDamp`; resetting it inside the loop would lose
    // the motion built up so far.
    vec3 pos(0), vel(0);
    for (int i = 0; i < 300; ++i) {
        pos = smoothDamp(pos, {10, 0, 0}, vel, 0.3f, 1.f / 60.f);
        // Tested on each step, since a brief overshoot would have settled again by the end. The
        // 300 steps make 5 s, many times the 0.3 s smoothing time.
        EXPECT_LE(pos.x, 10.f + 1e-4f);
    }
    EXPECT_NEAR(pos.x, 10.f, 1e-2f);
    // Wraps upward into the unit range; a plain `fmod` would return -0.25.
    EXPECT_FLOAT_EQ(repeat01(-0.25f), 0.75f);
}

TEST(TransformTest, WorldAndLocalConversionsFollowTheParentChain) {
    World world;
    GameObject* a = world.createObject("a");
    GameObject* b = world.createObject("b");
    b->transform().setParent(&a->transform());
    a->transform().setPosition({10, 0, 0});
    a->transform().setEulerAngles({0, 90, 0});
    a->transform().setLocalScale({2, 2, 2});
    b->transform().setLocalPosition({0, 0, 1});
    // Scale, turn, then move: (0, 0, 1) doubles to (0, 0, 2), a yaw of 90 degrees takes it to (2,
    // 0, 0), and the parent's position makes it (12, 0, 0). The inverse two lines down undoes
    // these steps in the opposite order.
    expectNear(b->transform().position(), {12, 0, 0});
    expectNear(b->transform().forward(), {1, 0, 0});
    expectNear(a->transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});

    // Re-parenting keeps the world pose by default, or the local pose when asked.
    b->transform().setParent(nullptr);
    expectNear(b->transform().position(), {12, 0, 0});
    // With no parent left, the scale inherited from `a` has to be stored in `b` itself to keep its
    // size.
    expectNear(b->transform().localScale(), {2, 2, 2});
    // Keeps the local numbers and lets the world pose jump: the local (12, 0, 0) now means a point
    // near (10, 0, -24) in the world.
    b->transform().setParent(&a->transform(), false);
    expectNear(b->transform().localPosition(), {12, 0, 0});

    // Sibling order.
    GameObject* c = world.createObject("c");
    c->transform().setParent(&a->transform());
    // `b` holds index 0, so the newcomer goes to the end. After the move to the front `b` is
    // second, and lookup by name must still find it.
    EXPECT_EQ(c->transform().siblingIndex(), 1);
    c->transform().setAsFirstSibling();
    EXPECT_EQ(a->child(0), c);
    EXPECT_EQ(a->findChild("b"), b);
}

TEST(TransformTest, ChangeStampRisesForTheWholeSubtree) {
    World world;
    GameObject* a = world.createObject("a");
    GameObject* b = world.createObject("b");
    b->transform().setParent(&a->transform());
    // Taken from the child before its parent moves; the child is never touched directly, so a rise
    // can only come from the parent's change.
    auto before = b->transform().changeStamp();
    a->transform().setPosition({1, 2, 3});
    EXPECT_GT(b->transform().changeStamp(), before);
    expectNear(b->transform().position(), {1, 2, 3});
}

// Roots and children read their position without building their own world matrix; the two must
// never disagree, not even in the last bit, whichever way an object has been moved or re-parented.
TEST(TransformTest, PositionIsExactlyTheWorldMatrixTranslationForRootsAndChildren) {
    World world;
    GameObject* parent = world.createObject("parent");
    GameObject* o = world.createObject("o");
    GameObject* tip = world.createObject("tip");  // below o, so its parent's matrix is rebuilt too
    tip->transform().setParent(&o->transform(), false);
    // Uneven numbers on purpose: with round ones, two different ways of computing a position could
    // agree by luck where rounding would otherwise part them.
    tip->transform().setLocalPose({0.31f, -1.7f, 0.93f}, eulerToQuat({-21, 5, 48}));
    tip->transform().setLocalScale({0.9f, 1.1f, 0.7f});
    parent->transform().setPosition({3.1f, -0.7f, 12.9f});
    parent->transform().setEulerAngles({10, 33, -4});
    parent->transform().setLocalScale({1.5f, 0.8f, 2.f});
    // Lambdas without captures convert to this function pointer. The order of the rows matters,
    // since each "put back" needs the detachment before it.
    struct Step {
        const char* what;
        void (*apply)(Transform& o, Transform& parent);
    } steps[] = {
        {"root moved",
         [](Transform& t, Transform&) {
             t.setPosition({0.1f, 0.2f, 0.3f});
         }},
        {"put under a parent", [](Transform& t, Transform& p) { t.setParent(&p); }},
        {"child moved locally",
         [](Transform& t, Transform&) {
             t.setLocalPosition({1.3f, 0.f, -2.2f});
         }},
        {"parent moved",
         [](Transform&, Transform& p) {
             p.translate({0.37f, 0.f, 0.11f});
         }},
        {"child placed in world space",
         [](Transform& t, Transform&) {
             t.setPose({5.5f, 1.f, 7.25f}, eulerToQuat({0, 71, 0}));
         }},
        {"detached keeping its local pose", [](Transform& t, Transform&) { t.setParent(nullptr, false); }},
        {"put back keeping its local pose", [](Transform& t, Transform& p) { t.setParent(&p, false); }},
        {"detached keeping its world pose", [](Transform& t, Transform&) { t.setParent(nullptr); }},
        {"put back keeping its world pose", [](Transform& t, Transform& p) { t.setParent(&p); }},
        {"child turned to look",
         [](Transform& t, Transform&) {
             t.lookAt({-3.f, 2.5f, 40.f});
         }},
        {"parent turned",
         [](Transform&, Transform& p) {
             p.rotate({0.3f, 1.f, -0.2f}, 17.f);
         }},
    };
    for (const Step& s : steps) {
        s.apply(o->transform(), parent->transform());
        // Positions first, while the world matrices are stale; the tip's first, so that o's
        // matrix is still stale too when the tip's position is read.
        const vec3 tipAt = tip->transform().position();
        const vec3 p = o->transform().position();
        // Column 3 of a glm matrix holds the translation. Asking for the matrix brings it up to
        // date, so this must come after both position reads.
        const vec3 fromMatrix(o->transform().localToWorld()[3]);
        const vec3 tipFromMatrix(tip->transform().localToWorld()[3]);
        // Exact equality and not a tolerance: the two paths must give the same bits.
        EXPECT_EQ(p.x, fromMatrix.x) << s.what;
        EXPECT_EQ(p.y, fromMatrix.y) << s.what;
        EXPECT_EQ(p.z, fromMatrix.z) << s.what;
        EXPECT_EQ(tipAt.x, tipFromMatrix.x) << s.what;
        EXPECT_EQ(tipAt.y, tipFromMatrix.y) << s.what;
        EXPECT_EQ(tipAt.z, tipFromMatrix.z) << s.what;
    }
}

// Moving a transform restamps and invalidates every transform below it and nothing else, however
// wide or deep the tree: wider than the walk's fixed stack, and a chain far deeper than that.
TEST(TransformTest, AChangeReachesEveryTransformOfAWideOrDeepSubtreeAndNoOther) {
    World world;
    GameObject* root = world.createObject("root");
    GameObject* bystander = world.createObject("bystander");
    std::vector<GameObject*> below;
    // Sets the local position after attaching, because `setParent` keeps the world pose and would
    // rewrite an earlier local one. Each node thus sits one unit above its parent, so its height
    // equals its depth.
    auto attach = [&](GameObject* parent, const char* name) {
        GameObject* o = world.createObject(name);
        o->transform().setParent(&parent->transform());
        o->transform().setLocalPosition({0.f, 1.f, 0.f});
        below.push_back(o);
        return o;
    };
    // Becomes the root's child 0 and grows to a depth of 301; the 150 branches after it take
    // indices 1 to 150.
    GameObject* chain = attach(root, "chain");
    for (int i = 0; i < 300; ++i) chain = attach(chain, "link");
    for (int i = 0; i < 150; ++i) {
        GameObject* branch = attach(root, "branch");
        // Child 0 of the branch is the twig with a leaf of its own, and child 1 is a leaf; the
        // checks at the end rely on this order.
        attach(attach(branch, "twig"), "leaf");
        attach(branch, "leaf");
    }
    std::vector<float> heights;  // above the root, which starts at the origin unturned
    // Reading the matrices here also builds them all, so a node that a later move fails to
    // invalidate shows up with its old position.
    for (GameObject* o : below) heights.push_back(o->transform().localToWorld()[3].y);

    struct Move {
        const char* what;
        void (*apply)(Transform& root);
        vec3 at;   // where the root ends up
        float up;  // +1 upright, -1 upside down
    } moves[] = {
        {"moved",
         [](Transform& t) {
             t.setPosition({4.f, 0.f, 0.f});
         },
         {4.f, 0.f, 0.f},
         1.f},
        {"turned",
         [](Transform& t) {
             // Half a turn about z flips y and leaves the root at (4, 0, 0) from the row before:
             // the last link, at height 301, is expected at (4, -301, 0).
             t.setEulerAngles({0.f, 0.f, 180.f});
         },
         {4.f, 0.f, 0.f},
         -1.f},
        {"placed",
         [](Transform& t) {
             t.setPose({0.f, 0.f, -2.f}, kIdentity);
         },
         {0.f, 0.f, -2.f},
         1.f},
    };
    for (const Move& m : moves) {
        const auto bystanderStamp = bystander->transform().changeStamp();
        m.apply(root->transform());
        // One move gives the root and everything below it the same stamp, which is also the newest
        // one handed out.
        const auto stamp = Transform::globalStamp();
        EXPECT_EQ(root->transform().changeStamp(), stamp) << m.what;
        EXPECT_EQ(bystander->transform().changeStamp(), bystanderStamp) << m.what;
        // Gathered into two flags so that a broken move reports one failure each, not one for
        // every one of the 901 nodes.
        bool allStamped = true, allMoved = true;
        for (std::size_t i = 0; i < below.size(); ++i) {
            const Transform& t = below[i]->transform();
            // An equal stamp, not merely a newer one, so a node stamped by a separate change would
            // fail too.
            allStamped = allStamped && t.changeStamp() == stamp;
            const vec3 expected = m.at + vec3(0.f, m.up * heights[i], 0.f);
            // Checks both ways of reading the position; the tolerance allows for rounding summed
            // along the 301-node chain.
            allMoved = allMoved && glm::distance(t.position(), expected) < 1e-3f &&
                       glm::distance(vec3(t.localToWorld()[3]), expected) < 1e-3f;
        }
        EXPECT_TRUE(allStamped) << m.what;
        EXPECT_TRUE(allMoved) << m.what;
    }

    // A change inside the tree leaves its parent and siblings alone.
    Transform& branch = *root->transform().child(1);
    // `branch` is the first of the branches, since child 0 is the chain, and child 2 is its next
    // sibling. Both stamps are taken before the move so that they can be seen not to change.
    const auto rootStamp = root->transform().changeStamp();
    const auto siblingStamp = root->transform().child(2)->changeStamp();
    branch.setLocalPosition({1.f, 0.f, 0.f});
    EXPECT_EQ(root->transform().changeStamp(), rootStamp);
    EXPECT_EQ(root->transform().child(2)->changeStamp(), siblingStamp);
    // Two levels below the moved node; the next line checks the leaf directly under it.
    EXPECT_EQ(branch.find("twig/leaf")->changeStamp(), Transform::globalStamp());
    EXPECT_EQ(branch.child(1)->changeStamp(), Transform::globalStamp());
}
