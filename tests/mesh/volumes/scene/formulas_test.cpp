// The formula built-ins against a float32 transcription (make_formulas.py), the
// samplers on seeded images, the table's layout and compiling every signature.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "mesh/volumes/scene/formulas.h"
#include "mesh/volumes/scene/interior.h"
#include "scene/qel.h"
#include "script/program.h"
#include "script/registry.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

namespace {

float FormulasBits(const std::string& hex) {
  uint32_t u = uint32_t(strtoul(hex.c_str(), nullptr, 16));
  float f;
  memcpy(&f, &u, 4);
  return f;
}

const TranslationVars* FormulasEntry(const char* name) {
  for (int i = 2; TranslateZ[i].kind != TR_END; i++) {
    char n[64];
    RegistryScriptName(TranslateZ[i].text, n, sizeof n);
    if (!strcmp(n, name)) return &TranslateZ[i];
  }
  return nullptr;
}

std::vector<unsigned char> FormulasHex(const std::string& hex) {
  std::vector<unsigned char> b;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back((unsigned char)strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
  return b;
}

}  // namespace

TEST(Formulas, TableHoldsOneConstantAndFortyFunctionsInOrder) {
  EXPECT_EQ(TranslateZ[0].kind, TR_FLOAT_CONSTANT);
  EXPECT_STREQ(TranslateZ[0].text, "PI");
  EXPECT_EQ(TranslateZ[0].float_ptr, &ePI);
  EXPECT_EQ(ePI, 3.14159274f);
  EXPECT_EQ(TranslateZ[1].kind, TR_END);
  const char* order[FORMULA_FUNCTIONS] = {
      "rand", "sup", "inf", "interval", "tanh", "sinh", "cosh", "bump", "bumpnt", "textureR", "textureG",
      "textureB", "textureA", "textureRnt", "textureGnt", "textureBnt", "textureAnt", "texture3DR", "texture3DG",
      "texture3DB", "texture3DA", "rgb", "setAlpha", "clamp", "mod", "fact", "exp", "log", "abs", "floor",
      "fract", "pow", "inv", "sat", "square", "triangular", "Added", "Scene", "World", "dirac"};
  for (int i = 0; i < FORMULA_FUNCTIONS; i++) {
    const TranslationVars& e = TranslateZ[2 + i];
    EXPECT_EQ(e.kind, TR_FUNCTION) << i;
    char n[64];
    RegistryScriptName(e.text, n, sizeof n);
    EXPECT_STREQ(n, order[i]);
    const bool is_int = !strncmp(e.text, "int ", 4);
    EXPECT_EQ(e.int_function != nullptr, is_int) << e.text;
    EXPECT_EQ(e.float_function != nullptr, !is_int) << e.text;
  }
  EXPECT_EQ(TranslateZ[2 + FORMULA_FUNCTIONS].kind, TR_END);
  EXPECT_EQ(ClassZ[0].id, -1);
}

TEST(Formulas, RegistryFormulaEntriesAreBuiltOnTheseFunctions) {
  struct Row {
    int entry;
    const char* signature;
    const char* function;
    const char* state;
    const char* area;
  };
  const Row rows[] = {
#define REG_FN(entry, slot, signature, function, state, area) {entry, signature, #function, #state, #area},
#include "script/registry_functions.def"
#undef REG_FN
  };
  int formulas = 0;
  for (const Row& r : rows) {
    if (strcmp(r.area, "FORMULA")) continue;
    formulas++;
    EXPECT_STREQ(r.state, "BUILT") << r.entry;
    char n[64];
    RegistryScriptName(r.signature, n, sizeof n);
    const TranslationVars* e = FormulasEntry(!strcmp(n, "modf") ? "mod" : n);
    ASSERT_NE(e, nullptr) << n;
  }
  EXPECT_EQ(formulas, 20);
}

TEST(Formulas, KnownAnswersOfThePart) {
  struct Case {
    const char* name;
    float a, b, c;
    float expected;
  };
  const Case cases[] = {
      {"fact", 4.9f, 0, 0, 6},         {"fact", 5, 0, 0, 24},           {"fact", 2, 0, 0, 1},
      {"fact", 13, 0, 0, 479001600},   {"fact", 14, 0, 0, 1932053504},  {"fact", NAN, 0, 0, 1},
      {"fact", 1e30f, 0, 0, 0},        {"floor", -2.5f, 0, 0, -2},      {"floor", 1e30f, 0, 0, 1e30f},
      {"fract", -0.25f, 0, 0, 0.75f},  {"fract", 2, 0, 0, 0},           {"fract", 0, 0, 0, 1},
      {"fract", -1, 0, 0, 1},          {"mod", 5.5f, 1.5f, 0, 1.5f},    {"square", 0.25f, 0, 0, 1},
      {"square", 0.75f, 0, 0, 0},      {"square", -0.25f, 0, 0, 0},     {"square", -0.75f, 0, 0, 1},
      {"square", 0, 0, 0, 0},          {"triangular", 0.25f, 0, 0, 0.5f}, {"triangular", 0.75f, 0, 0, 0.5f},
      {"triangular", 0.5f, 0, 0, 1},   {"interval", 1, 1, 2, 0},        {"interval", 1.5f, 1, 2, 1},
      {"dirac", 1.2f, 1, 0.5f, 1},     {"dirac", 1.3f, 1, 0.5f, 0},     {"sat", 3, 2, 0, 2},
      {"pow", 2, 3, 0, expf(3 * logf(2))}};
  for (const Case& c : cases) {
    Variable v[3];
    v[0].fval = c.a, v[1].fval = c.b, v[2].fval = c.c;
    const TranslationVars* e = FormulasEntry(c.name);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->float_function(v), c.expected) << c.name << " " << c.a;
  }
  Variable v[3];
  v[0].ival = 0;
  EXPECT_EQ(script_randx(v), 0);
  v[0].ival = -3;
  EXPECT_EQ(script_randx(v), 0);
  v[0].ival = 5;
  for (int i = 0; i < 50; i++) {
    const int r = script_randx(v);
    EXPECT_TRUE(r >= 0 && r < 5) << r;
  }
  v[0].ival = v[1].ival = v[2].ival = 255;
  EXPECT_EQ(script_rgb(v), 16777215);
  v[0].ival = 0x7fffffff;  // shifted out in unsigned arithmetic
  EXPECT_EQ(script_rgb(v), int(0xffff0000u + 0xff00u + 0xffu));
  int alpha = 7;
  alphavar = &alpha;
  v[0].ival = 99;
  EXPECT_EQ(script_alpha(v), 0);
  EXPECT_EQ(alpha, 99);
  alphavar = nullptr;
  EXPECT_EQ(script_alpha(v), 0);
}

TEST(Formulas, EveryFloatRowMatchesItsTranscription) {
  const std::vector<unsigned char> bytes = ReadFixture("formulas/formulas.txt");
  ASSERT_FALSE(bytes.empty());
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string kind, name, a0, a1, a2, arrow, r;
    ls >> kind;
    if (kind != "fn") continue;
    ls >> name >> a0 >> a1 >> a2 >> arrow >> r;
    Variable v[3];
    v[0].fval = FormulasBits(a0), v[1].fval = FormulasBits(a1), v[2].fval = FormulasBits(a2);
    const TranslationVars* e = FormulasEntry(name.c_str());
    ASSERT_NE(e, nullptr) << name;
    const float got = e->float_function(v), want = FormulasBits(r);
    const bool transcendental = name == "tanh" || name == "sinh" || name == "cosh" || name == "exp" ||
                                name == "log" || name == "pow";
    if (isnan(want)) {
      EXPECT_TRUE(isnan(got)) << line;
    } else if (transcendental && isfinite(want)) {
      EXPECT_LE(fabsf(got - want), 2e-7f * fabsf(want) + 1e-30f) << line;
    } else {
      EXPECT_EQ(got, want) << line;
    }
    rows++;
  }
  EXPECT_EQ(rows, 1160);
}

TEST(Formulas, SamplersMatchTheScriptArithmetic) {
  const std::vector<unsigned char> bytes = ReadFixture("formulas/formulas.txt");
  ASSERT_FALSE(bytes.empty());
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  std::vector<unsigned char> image, volume, bumps;
  int w = 0, h = 0, d = 0, tex = 0, vol = 0;
  TextureSlot saved_t[2], saved_b;
  memcpy(saved_t, &Scene.Textures[5], sizeof saved_t);
  memcpy(&saved_b, &Scene.BumpMaps[447], sizeof saved_b);
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string kind, hex, x, y, z, arrow;
    int ch = 0, want = 0;
    ls >> kind;
    if (kind == "img") {
      ls >> w >> h >> hex;
      image = FormulasHex(hex);
      textureraw = bumpraw = image.data();
      texturew = bumpw = w;
      textureh = bumph = h;
      Scene.Textures[5].Present = 1, Scene.Textures[5].Pixels = image.data();
      Scene.Textures[5].Width = w, Scene.Textures[5].Height = h;
      // The scene's bump slots hold one byte a texel: channel 0 alone.
      for (size_t i = 0; i < image.size(); i += 4) bumps.push_back(image[i]);
      Scene.BumpMaps[447].Present = 1, Scene.BumpMaps[447].Pixels = bumps.data();
      Scene.BumpMaps[447].Width = w, Scene.BumpMaps[447].Height = h;
    } else if (kind == "tex") {
      ls >> ch >> x >> y >> arrow >> want;
      Variable v[3];
      v[0].fval = FormulasBits(x), v[1].fval = FormulasBits(y);
      int (*const local[4])(Variable*) = {script_texR, script_texG, script_texB, script_texA};
      int (*const slot[4])(Variable*) = {script_tex_globalR, script_tex_globalG, script_tex_globalB,
                                         script_tex_globalA};
      EXPECT_EQ(local[ch](v), want) << line;
      if (ch == 0) {
        EXPECT_EQ(script_bump(v), want) << line;
      }
      Variable s[3];
      s[0].ival = 5, s[1].fval = v[0].fval, s[2].fval = v[1].fval;
      EXPECT_EQ(slot[ch](s), want) << line;
      if (ch == 0) {
        s[0].ival = 447;
        EXPECT_EQ(script_bump_global(s), want) << line;
      }
      tex++;
    } else if (kind == "vol") {
      ls >> d >> hex;
      volume = FormulasHex(hex);
      Scene.Textures[6].Present = 1, Scene.Textures[6].Pixels = volume.data();
      Scene.Textures[6].Width = d, Scene.Textures[6].Height = d * d;
    } else if (kind == "v3") {
      ls >> ch >> x >> y >> z >> arrow >> want;
      Variable v[4];
      v[0].ival = 6, v[1].fval = FormulasBits(x), v[2].fval = FormulasBits(y), v[3].fval = FormulasBits(z);
      int (*const fn[4])(Variable*) = {script_tex3D_globalR, script_tex3D_globalG, script_tex3D_globalB,
                                       script_tex3D_globalA};
      EXPECT_EQ(fn[ch](v), want) << line;
      vol++;
    }
  }
  EXPECT_EQ(tex, 200);
  EXPECT_EQ(vol, 200);
  // Column 0 at x = 1 as at x = 0.
  Variable a[2], b[2];
  a[0].fval = 1.0f, b[0].fval = 0.0f, a[1].fval = b[1].fval = 0.0f;
  EXPECT_EQ(script_texR(a), script_texR(b));
  EXPECT_EQ(script_texR(a), image[0]);
  // Out-of-range slots, empty slots, non-volumes, non-finite coordinates.
  Variable s[4];
  s[1].fval = s[2].fval = s[3].fval = 0.25f;
  for (int nt : {-1, 448, 100000, 7}) {
    s[0].ival = nt;
    EXPECT_EQ(script_tex_globalG(s), 0) << nt;
    EXPECT_EQ(script_bump_global(s), 0) << nt;
    EXPECT_EQ(script_tex3D_globalG(s), 0) << nt;
  }
  s[0].ival = 5;
  EXPECT_EQ(script_tex3D_globalR(s), 255);  // 5 x 3 is no volume
  a[0].fval = NAN, a[1].fval = INFINITY;
  const int r = script_texR(a);
  EXPECT_TRUE(r >= 0 && r < 256);
  // Images of width or height 0 and null pixels read 0.
  texturew = 0;
  EXPECT_EQ(script_texG(b), 0);
  texturew = w, textureh = 0;
  EXPECT_EQ(script_texG(b), 0);
  textureraw = nullptr, textureh = h;
  EXPECT_EQ(script_texG(b), 0);
  bumpraw = nullptr;
  EXPECT_EQ(script_bump(b), 0);
  texturew = textureh = bumpw = bumph = -1;
  memcpy(&Scene.Textures[5], saved_t, sizeof saved_t);
  memcpy(&Scene.BumpMaps[447], &saved_b, sizeof saved_b);
}

TEST(Formulas, EverySignatureCompilesAgainstTheTable) {
  ActiveDebug(DEBUG_LIST);
  SetDebugFileName("");
  std::string body = "{\nfloat r;\nint k;\nvoid OPEN()\n{\n}\nvoid CLOSE()\n{\n}\nvoid LOOP()\n{\n";
  for (int i = 2; TranslateZ[i].kind != TR_END; i++) {
    const char* s = TranslateZ[i].text;
    char n[64];
    RegistryScriptName(s, n, sizeof n);
    std::string call = std::string(strncmp(s, "int ", 4) ? "r = " : "k = ") + n + "(";
    const char* p = strchr(s, '(') + 1;
    bool first = true;
    while (*p && *p != ')') {
      const bool is_int = !strncmp(p, "int ", 4);
      call += std::string(first ? "" : ",") + (is_int ? "1" : "0.5");
      first = false;
      p = strchr(p, ',') ? strchr(p, ',') + 1 : strchr(p, ')');
    }
    body += call + ");\n";
  }
  body += "}\n}\n";
  CleanDebug();
  Program prog;
  VirtualTextFile f;
  f.Mem(body.c_str());
  ASSERT_TRUE(prog.ReadProgramFromFile(&f));
  f.Free();
  prog.Prepare(TranslateZ, ClassZ);
  std::string messages;
  for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) messages += std::string(e->data) + "\n";
  EXPECT_EQ(messages, "");
  prog.Release();
  ActiveDebug(DEBUG_OFF);
  CleanDebug();
}

TEST(Formulas, ProgramRunsTheBuiltinsWithTheirArguments) {
  ActiveDebug(DEBUG_LIST);
  SetDebugFileName("");
  CleanDebug();
  Program prog;
  VirtualTextFile f;
  f.Mem(
      "{\nfloat m;\nfloat n;\nfloat w;\nfloat p;\nfloat q;\nint c;\nint s;\nvoid OPEN()\n{\n}\nvoid CLOSE()\n{\n}\n"
      "void LOOP()\n{\nm = mod(5.5,1.5);\nn = fact(5);\nw = clamp(7,0,2);\nc = rgb(1,2,3);\ns = setAlpha(9);\n"
      "p = PI*2;\nq = 1-PI;\n}\n}\n");
  ASSERT_TRUE(prog.ReadProgramFromFile(&f));
  f.Free();
  ASSERT_TRUE(prog.Prepare(TranslateZ, ClassZ));
  ASSERT_EQ(list_debug_strings.First, nullptr);
  int alpha = 0;
  alphavar = &alpha;
  prog.loop->intExecute(nullptr, nullptr);
  alphavar = nullptr;
  auto global = [&](const char* name) -> Variable* {
    for (int i = 0; i < prog.nglobals; i++)
      if (prog.globals[i].name && !strcmp(prog.globals[i].name, name)) return &prog.globals[i];
    return nullptr;
  };
  ASSERT_NE(global("m"), nullptr);
  EXPECT_EQ(global("m")->fval, 1.5f);
  EXPECT_EQ(global("n")->fval, 24.0f);
  EXPECT_EQ(global("w")->fval, 2.0f);
  // The table's one constant sits at entry 0, which has no index byte.
  EXPECT_EQ(global("p")->fval, ePI * 2);
  EXPECT_EQ(global("q")->fval, 1 - ePI);
  EXPECT_EQ(global("c")->ival, (1 << 16) + (2 << 8) + 3);
  EXPECT_EQ(global("s")->ival, 0);
  EXPECT_EQ(alpha, 9);
  prog.Release();
  ActiveDebug(DEBUG_OFF);
  CleanDebug();
}
