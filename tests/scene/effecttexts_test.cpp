// The built-in effect texts read outside the effect table: each compiles in strict
// mode and declares the names the drawing code sets.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "../render/interface_fixture.h"
#include "render/vertexbuffer.h"
#include "scene/effectsources.h"
#include "scene/effecttexts.h"
#include "shader/vertexprogram.h"

namespace {

class EffectTextTest : public InterfaceTest {
 protected:
  void SetUp() override { MakeWithVideo(); }
};

// The editor's text is the one the scene's table builds.
TEST_F(EffectTextTest, BumpAddedCompilesStrictly) {
  EXPECT_EQ(script_bump_wo_added, EffectSourceText("script_bump_wo_added"));
  const std::string text = script_bump_wo_added;
  EXPECT_EQ(text.rfind("[VERTEXFORMAT]\n", 0), 0u);
  const char* names[] = {"TEXTURE Tex;", "TEXTURE Bump;", "MATRIX WORLD;", "MATRIX REFLEC;", "MATRIX VIEWPROJ;",
                         "VECTOR Light;", "PSVECTOR Color;", "VECTOR Attenuation;", "PSVECTOR Range;",
                         "VECTOR VSParams;", "PSVECTOR PSParams;", "CONST med=0.5,0.5,0.5,0.0;",
                         "PSCONST value_zero=0.0,0.0,0.0,0.0;", "PSCONST value_one=1.0,1.0,1.0,0.0;"};
  for (const char* n : names) EXPECT_NE(text.find(std::string("\n") + n + "\n"), std::string::npos) << n;
  std::string copy = text;
  CVertexBuffer vb;
  vb.SetAPI(api);
  vb.BasicEffect();
  STRICTSHADER = 1;
  const char* message = vb.SetVertexProgram(&copy[0]);
  STRICTSHADER = 0;
  EXPECT_EQ(message, nullptr) << message;
  FreeShaderMessage(message);
  vb.Release();
}

}  // namespace
