// Texture programs: the colour, alpha and height words, the sampled images,
// and scripts that do not compile.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "mesh/volumes/scene/formulas.h"
#include "mesh/volumes/scene/procedural.h"
#include "script/scriptlog.h"

namespace {

const char kProceduralFlatBump[] = "int Bump()\n{\nreturn 0;\n}\n";

int ProceduralEvalOnce(const std::string& script, int* bump = nullptr) {
  Procedural p;
  EXPECT_TRUE(p.Init(script.c_str())) << script;
  CVector at = {0.5f, 0.25f, 0};
  CVector2 uv = {{0.5f}, {0.25f}};
  const int r = p.Eval(at, uv);
  if (bump) *bump = p.Bump();
  p.Free();
  ActiveDebug(DEBUG_OFF);
  return r;
}

}  // namespace

TEST(Procedural, ColourAlphaAndHeightWords) {
  struct Row {
    const char* name;
    std::string script;
    uint32_t eval;
    int bump;
  };
  const Row rows[] = {
      {"red without setAlpha", std::string("int Color()\n{\nreturn rgb(255,0,0);\n}\n") + kProceduralFlatBump,
       0xFFFF0000u, 0},
      {"setAlpha after LOOP's 255", std::string("int Color()\n{\nsetAlpha(128);\nreturn rgb(0,0,255);\n}\n") + kProceduralFlatBump,
       0x800000FFu, 0},
      {"height keeps its low byte", "int Color()\n{\nreturn 0;\n}\nint Bump()\n{\nreturn 300;\n}\n", 0xFF000000u, 44},
      {"colour past 24 bits wraps", std::string("int Color()\n{\nreturn rgb(511,0,0);\n}\n") + kProceduralFlatBump,
       0x00FF0000u, 0},
      {"negative alpha wraps", std::string("int Color()\n{\nsetAlpha(-1);\nreturn rgb(0,1,0);\n}\n") + kProceduralFlatBump,
       0xFF000100u, 0},
      {"point and mapping reach the script",
       "int Color()\n{\nreturn rgb(x*100,y*100,u*100+v*10);\n}\nint Bump()\n{\nreturn v*100;\n}\n",
       0xFF000000u + (50u << 16) + (25u << 8) + 52u, 25},
  };
  for (const Row& r : rows) {
    int bump = -1;
    EXPECT_EQ(uint32_t(ProceduralEvalOnce(r.script, &bump)), r.eval) << r.name;
    EXPECT_EQ(bump, r.bump) << r.name;
  }
  EXPECT_EQ(ProceduralEvalOnce(std::string("int Color()\n{\nreturn rgb(255,0,0);\n}\n") + kProceduralFlatBump), -65536);
}

TEST(Procedural, TextureAndBumpImagesAreSampled) {
  // 4 x 4 texels, four bytes each; red and the bump's first byte carry 10 * index.
  std::vector<char> tex(64), bmp(64);
  for (int i = 0; i < 16; ++i) {
    tex[i * 4] = char(10 * i), tex[i * 4 + 1] = 7, tex[i * 4 + 2] = 9, tex[i * 4 + 3] = 1;
    bmp[i * 4] = char(200 - 10 * i);
  }
  Procedural p;
  ASSERT_TRUE(p.Init("int Color()\n{\nreturn textureR(u,v);\n}\nint Bump()\n{\nreturn bump(u,v);\n}\n"));
  p.SetTexture(tex.data(), 4, 4);
  p.SetBump(bmp.data(), 4, 4);
  EXPECT_EQ(textureraw, reinterpret_cast<unsigned char*>(tex.data()));
  EXPECT_EQ(bumph, 4);
  struct Row {
    float u, v;
    int red, bump;
  };
  // Texel (1, 2) is index 9; u = 0 wraps to the last column's far edge, that is
  // column 0; halfway between columns 1 and 2 of row 0: (10 + 20) / 2.
  const Row rows[] = {{0.25f, 0.5f, 90, 110}, {0.0f, 0.0f, 0, 200}, {0.375f, 0.0f, 15, 185}, {0.75f, 0.75f, 150, 50}};
  for (const Row& r : rows) {
    CVector at = {0, 0, 0};
    CVector2 uv = {{r.u}, {r.v}};
    EXPECT_EQ(uint32_t(p.Eval(at, uv)), 0xFF000000u + uint32_t(r.red)) << r.u << " " << r.v;
    EXPECT_EQ(p.Bump(), r.bump) << r.u << " " << r.v;
  }
  // The images are global: another program's Free detaches them for this one too.
  Procedural q;
  q.Free();
  EXPECT_EQ(textureraw, nullptr);
  EXPECT_EQ(bumpraw, nullptr);
  CVector at = {0, 0, 0};
  CVector2 uv = {{0.25f}, {0.5f}};
  EXPECT_EQ(uint32_t(p.Eval(at, uv)), 0xFF000000u);
  p.Free();
  ActiveDebug(DEBUG_OFF);
}

TEST(Procedural, ScriptsThatDoNotCompileLeaveNothing) {
  const char* const scripts[] = {
      "int Color()\n{\nreturn rgb(255,0,;\n}\nint Bump()\n{\nreturn 0;\n}\n",
      "int Color()\n{\nreturn nosuchfunction(1);\n}\nint Bump()\n{\nreturn 0;\n}\n",
      "int Color()\n{\nreturn undeclared;\n}\nint Bump()\n{\nreturn 0;\n}\n",
  };
  for (const char* s : scripts) {
    Procedural p;
    EXPECT_FALSE(p.Init(s)) << s;
    EXPECT_EQ(p.program.loop, nullptr) << s;
    EXPECT_EQ(p.program.functions, nullptr) << s;
    EXPECT_EQ(p.program.nglobals, 0) << s;
    EXPECT_EQ(list_debug_strings.First, nullptr) << s;
    EXPECT_EQ(active_mode_debug, DEBUG_OFF) << s;
    CVector at = {0, 0, 0};
    CVector2 uv = {{0}, {0}};
    EXPECT_EQ(p.Eval(at, uv), 0) << s;
  }
  // A success leaves the message list collecting, and a later Init starts afresh.
  Procedural p;
  ASSERT_TRUE(p.Init((std::string("int Color()\n{\nreturn 3;\n}\n") + kProceduralFlatBump).c_str()));
  EXPECT_EQ(active_mode_debug, DEBUG_LIST);
  EXPECT_NE(alphavar, nullptr);
  AddDebug00("left over", "");
  ASSERT_TRUE(p.Init((std::string("int Color()\n{\nreturn 4;\n}\n") + kProceduralFlatBump).c_str()));
  CVector at = {0, 0, 0};
  CVector2 uv = {{0}, {0}};
  EXPECT_EQ(uint32_t(p.Eval(at, uv)), 0xFF000004u);
  p.Free();
  EXPECT_EQ(alphavar, nullptr);
  ActiveDebug(DEBUG_OFF);
}
