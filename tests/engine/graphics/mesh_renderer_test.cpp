/*
 * Checks how a mesh renderer combines its own overrides with a material that other renderers may
 * share. Values set on a renderer stay there and win over the material, while whatever is not
 * overridden is read from the material assigned at that moment. The fixture's two renderers start
 * on the same material, so a leak through it would show on the other one.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/graphics/mesh_renderer.h"

using eng::Color;
using eng::Material;
using eng::MeshRenderer;
using eng::vec2;
using eng::vec4;

namespace {

// Two track renderers sharing one tread material.
struct SharedMaterial : ::testing::Test {
    // The materials are declared before the world, so they are destroyed after it and outlive the
    // renderers that point to them.
    Material tread;
    Material other;
    eng::World world;
    MeshRenderer* left = nullptr;
    MeshRenderer* right = nullptr;
    SharedMaterial() {
        tread.color = {1, 0, 0, 1};
        tread.texture = "tread";
        tread.mainTextureScale = {2, 1};
        tread.mainTextureOffset = {0.1f, 0};
        other.mainTextureScale = {5, 6};
        other.mainTextureOffset = {0.7f, 0.8f};
        left = world.createObject("TrackLeft")->addComponent<MeshRenderer>();
        right = world.createObject("TrackRight")->addComponent<MeshRenderer>();
        left->setMaterial(&tread);
        right->setMaterial(&tread);
    }
};

}  // namespace

TEST_F(SharedMaterial, OverridesStayOnTheirRendererAndLeaveTheSharedMaterialAlone) {
    left->setTextureOffset("_MainTex", {0.5f, 0.25f});
    left->setColor({0, 0, 1, 1});

    EXPECT_EQ(tread.mainTextureOffset, vec2(0.1f, 0));
    EXPECT_EQ(tread.color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(&left->material(), &tread);
    // Only the offset is overridden: x and y are still the material's scale (2, 1), z and w the
    // renderer's own offset.
    EXPECT_EQ(left->effectiveMainTexST(), vec4(2, 1, 0.5f, 0.25f));
    EXPECT_EQ(left->getVector("_MainTex_ST"), vec4(2, 1, 0.5f, 0.25f));
    EXPECT_EQ(left->effectiveColor(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(right->getVector("_MainTex_ST"), vec4(2, 1, 0.1f, 0));
    EXPECT_EQ(right->effectiveColor(), (Color{1, 0, 0, 1}));
}

TEST_F(SharedMaterial, MainTexSTIsTheScaleAndOffsetAsOneVector) {
    left->setVector("_MainTex_ST", {3, 4, 0.5f, 0.75f});
    EXPECT_EQ(left->textureScale("_MainTex"), vec2(3, 4));
    EXPECT_EQ(left->textureOffset("_MainTex"), vec2(0.5f, 0.75f));
    left->setTextureOffset("_MainTex", {0.2f, 0});  // the scale override stays
    EXPECT_EQ(left->getVector("_MainTex_ST"), vec4(3, 4, 0.2f, 0));
    EXPECT_EQ(tread.mainTextureST(), vec4(2, 1, 0.1f, 0));

    // Without overrides the renderer shows whatever material it has now.
    right->setMaterial(&other);
    EXPECT_EQ(right->getVector("_MainTex_ST"), vec4(5, 6, 0.7f, 0.8f));
    left->setMaterial(&other);
    // Overrides belong to the renderer, so they survive a change of material until clearOverrides
    // drops them.
    EXPECT_EQ(left->getVector("_MainTex_ST"), vec4(3, 4, 0.2f, 0));
    left->clearOverrides();
    EXPECT_EQ(left->getVector("_MainTex_ST"), vec4(5, 6, 0.7f, 0.8f));
}

TEST_F(SharedMaterial, OtherVectorsAndTexturesAreKeptApartFromTheMainTexture) {
    left->setVector("_Wobble", {1, 2, 3, 4});
    EXPECT_EQ(left->getVector("_Wobble"), vec4(1, 2, 3, 4));
    // A vector that was never set reads as zero instead of failing.
    EXPECT_EQ(left->getVector("_Unset"), vec4(0));
    EXPECT_EQ(left->effectiveMainTexST(), vec4(2, 1, 0.1f, 0));

    eng::log::Capture log;
    // Texture offsets exist only for _MainTex; another name is logged and must not fall through to
    // the main texture's offset.
    left->setTextureOffset("_BumpMap", {9, 9});
    EXPECT_EQ(log.count("MeshRenderer on 'TrackLeft': no texture property '_BumpMap' (only _MainTex)"), 1);
    EXPECT_EQ(left->effectiveMainTexST(), vec4(2, 1, 0.1f, 0));
}

TEST(MeshRendererDefaults, WithoutAMaterialItDrawsPlainWhiteUntiled) {
    eng::World world;
    auto* r = world.createObject("box")->addComponent<MeshRenderer>();
    EXPECT_EQ(r->effectiveColor(), (Color{1, 1, 1, 1}));
    // Scale 1 and offset 0 leave texture coordinates unchanged.
    EXPECT_EQ(r->effectiveMainTexST(), vec4(1, 1, 0, 0));
    EXPECT_TRUE(r->material().texture.empty());
}
