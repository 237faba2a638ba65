// The selection effects on the recording device: each of the eleven compiles and
// translates, the eight that draw objects bind "Tex" to the texture role, a
// second start-up makes nothing new, and the release happens once.
#include "editor/viewport/seleffects.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "../../../render/interface_fixture.h"
#include "render/vertexbuffer.h"

namespace {

class SelectionEffectsTest : public InterfaceTest {
 protected:
  void SetUp() override { MakeWithVideo(); }
  void TearDown() override {
    KillShadersSelection();
    varInitShadersSelection = 0;
    InterfaceTest::TearDown();
  }
};

bool Compiled(const CVertexBuffer* fx) { return fx && fx->effect && (fx->format & VB_EFFECT); }

TEST_F(SelectionEffectsTest, ElevenCompileAndTheObjectEffectsTakeTheTextureRole) {
  const int before = VertexBufferContainer.Count();
  InitShadersSelection();
  EXPECT_EQ(varInitShadersSelection, 1);
  EXPECT_EQ(VertexBufferContainer.Count(), before + SELECTION_EFFECTS);
  for (int i = 0; i < SELECTION_EFFECTS; ++i) {
    const SelectionEffect& e = SelectionEffects[i];
    ASSERT_TRUE(Compiled(*e.effect)) << e.name;
    const char* role = (*e.effect)->role_names[1];
    if (i < 3)
      EXPECT_EQ(role, nullptr) << e.name;
    else
      EXPECT_STREQ(role, "Tex") << e.name;
  }
  EXPECT_STREQ(SelectionEffects[0].name, "eff_dof");
  EXPECT_STREQ(SelectionEffects[SELECTION_EFFECTS - 1].name, "eff_sel_tsN");
}

TEST_F(SelectionEffectsTest, TwiceMakesThemOnce) {
  InitShadersSelection();
  CVertexBuffer* first[SELECTION_EFFECTS];
  for (int i = 0; i < SELECTION_EFFECTS; ++i) first[i] = *SelectionEffects[i].effect;
  const int count = VertexBufferContainer.Count();
  InitShadersSelection();
  EXPECT_EQ(VertexBufferContainer.Count(), count);
  for (int i = 0; i < SELECTION_EFFECTS; ++i) EXPECT_EQ(*SelectionEffects[i].effect, first[i]);
}

// Logging names each effect as it is made.
TEST_F(SelectionEffectsTest, LoggingNamesEachEffect) {
  LOGING = 1;
  testing::internal::CaptureStdout();
  InitShadersSelection();
  const std::string out = testing::internal::GetCapturedStdout();
  LOGING = 0;
  size_t at = 0;
  for (const SelectionEffect& e : SelectionEffects) {
    at = out.find(std::string(e.name) + "\n", at);
    EXPECT_NE(at, std::string::npos) << e.name;
  }
}

// The release frees all eleven once; before the start-up and after the release
// it does nothing, and the effects are not made again in the same run.
TEST_F(SelectionEffectsTest, ReleaseHappensOnceAndIsFinal) {
  const int before = VertexBufferContainer.Count();
  KillShadersSelection();
  EXPECT_EQ(VertexBufferContainer.Count(), before);
  InitShadersSelection();
  KillShadersSelection();
  EXPECT_EQ(VertexBufferContainer.Count(), before);
  for (const SelectionEffect& e : SelectionEffects) EXPECT_EQ(*e.effect, nullptr) << e.name;
  KillShadersSelection();
  InitShadersSelection();
  EXPECT_EQ(eff_sel, nullptr);
  EXPECT_EQ(varInitShadersSelection, 1);
}

}  // namespace
