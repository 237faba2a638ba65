// Built-in effects: the table's records, the shape of each effect text (sections, one pass,
// outputs in their own sections, bound textures, statements the reader cannot misread) and
// each text's declared parameters once compiled.
#include <ctype.h>   // Required for: isalnum()
#include <gtest/gtest.h>
#include <stdio.h>   // Required for: sscanf()
#include <stdlib.h>  // Required for: atoi()
#include <string.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/duzod/recording.h"
#include "render/builtin_effects.h"
#include "render/api.h"
#include "render/shaderhooks.h"
#include "render/vertexbuffer.h"
#include "shader/vertexprogram.h"

namespace {

// ---------------------------------------------------------------------------
// What each record must hold, in table order. Parameters: T texture, M matrix,
// V vertex vector, P pixel vector.

const std::string kLights =
    " V:LIGHT1 V:LIGHT2 V:LIGHT3 V:LIGHT4 V:LIGHT5 V:LIGHT6 V:LIGHT7 V:LIGHT8"
    " V:COUL1 V:COUL2 V:COUL3 V:COUL4 V:COUL5 V:COUL6 V:COUL7 V:COUL8 V:AMBIENT";
const std::string kTnl = "T:Tex M:WORLD M:VIEWPROJ" + kLights;
const std::string kSpecular = kTnl + " V:CAMERA V:POWER";
const std::string kStencil = "V:Light V:VAR M:VIEWPROJ M:WORLD";
const std::string kAlternative = kStencil + " M:VIEW M:PROJNEARPLANE";
const std::string kEnv1 = "T:Tex T:Env M:WORLD M:VIEWPROJ M:MATLIGHT V:CAMERA V:VECLIGHT V:FactorMap";
const std::string kEnv2 = kEnv1 + " V:VECLIGHT2 V:AMBIENT";
const std::string kBump = "T:tex T:lightmap T:vectors T:bump M:WORLD M:VIEWPROJ";
const std::string kAnimated = kBump + " V:vecLight1 V:vecLight2 V:vecLight3 V:vecVar1 V:vecVar2 V:vecVar3";
const std::string kMorph = " V:Interpolant";

struct Expected {
  CVertexBuffer* effect;
  const char* name;
  const char* format;
  int setup;
  std::string parameters;
};

const std::vector<Expected>& Table() {
  static const std::vector<Expected> table = {
      {&effect_hll_diffuse, "DIFFUSE", "XYZ DIFFUSE TEX0", 1, "T:Tex M:WORLD M:VIEWPROJ"},
      {&effect_hll_diffuse_alphatest, "DIFFUSEAT", "XYZ DIFFUSE TEX0", 1, "T:Tex M:WORLD M:VIEWPROJ"},
      {&effect_hll_diffuse_model, "DIFFUSEMDL", "XYZ DIFFUSE TEX0", 1, "T:Tex M:MODEL"},
      {&effect_hll_diffuse_alphatest_model, "DIFFUSEATMDL", "XYZ DIFFUSE TEX0", 1, "T:Tex M:MODEL"},
      {&effect_hll_diffuse_nomap, "DIFFUSEONLY", "XYZ DIFFUSE", 1, "M:MODEL"},
      {&effect_hll_quads, "QUADS", "XYZ DIFFUSE TEX0", 1, "T:Tex M:PROJ"},
      {&effect_hll_quads_blend, "QUADSBLEND", "XYZ DIFFUSE TEX0", 1, "T:Tex M:PROJ"},
      {&effect_hll_quads_snd, "QUADS", "XYZ DIFFUSE TEX0", 1, "T:Tex M:PROJ"},
      {&effect_hll_quads_alphatest, "QUADSAT", "XYZ DIFFUSE TEX0", 1, "T:Tex M:PROJ V:ALPHA"},
      {&effect_hll_quad2, "QUAD2", "XYZ DIFFUSE TEX0 TEX1", 1, "T:Tex T:Tex2 M:PROJ"},
      {&effect_hll_quadblur, "QUADBLUR", "XYZ DIFFUSE TEX0 TEX1 TEX2 TEX3", 1, "T:Tex M:PROJ"},
      {&effect_hll_quadbump, "QUADBUMP", "XYZ DIFFUSE TEX0 TEX1 TEX2 TEX3", 1,
       "T:Tex T:Bump T:Colors T:Vectors M:PROJ"},
      {&effect_hll_quadspec, "QUADSPEC", "XYZ DIFFUSE TEX0 TEX1", 1, "T:Bump T:Vectors M:PROJ"},
      {&effect_hll_quadglow, "QUADGLOW", "XYZ DIFFUSE TEX0", 1, "T:Tex M:PROJ V:ALPHA P:PARAM"},
      {&effect_hll_quadglow2, "QUADGLOW2", "XYZ DIFFUSE TEX0", 1, "T:Tex M:PROJ V:ALPHA P:PARAM"},
      {&effect_hll_multi00, "MULTI00", "XYZ DIFFUSE TEX0 TEX1", 0, "T:Tex1 T:Tex2 M:MODEL"},
      {&effect_hll_multi00_at, "MULTI00AT", "XYZ DIFFUSE TEX0 TEX1", 0, "T:Tex1 T:Tex2 M:MODEL V:ALPHA"},
      {&effect_hll_multi01, "MULTI01", "XYZ DIFFUSE TEX0 TEX1", 0, "T:Tex1 T:Tex2 M:MODEL"},
      {&effect_hll_multi01_at, "MULTI01AT", "XYZ DIFFUSE TEX0 TEX1", 0, "T:Tex1 T:Tex2 M:MODEL V:ALPHA"},
      {&effect_hll_multi10, "MULTI10", "XYZ DIFFUSE TEX0 TEX1", 0, "T:Tex1 T:Tex2 M:MODEL"},
      {&effect_hll_multi10_at, "MULTI10AT", "XYZ DIFFUSE TEX0 TEX1", 0, "T:Tex1 T:Tex2 M:MODEL V:ALPHA"},
      {&effect_hll_multi11, "MULTI11", "XYZ DIFFUSE TEX0 TEX1", 0, "T:Tex1 T:Tex2 M:MODEL"},
      {&effect_hll_multi11_at, "MULTI11AT", "XYZ DIFFUSE TEX0 TEX1", 0, "T:Tex1 T:Tex2 M:MODEL V:ALPHA"},
      {&effect_hll_TNL_morph, "TNL MORPH", "MORPH", 0, kTnl + kMorph},
      {&effect_hll_TNL_specular_morph, "TNL SPECULAR MORPH", "MORPH", 0, kSpecular + kMorph},
      {&effect_hll_TNL_morph_alphatest, "TNL MORPH AT", "MORPH", 0, kTnl + " V:ALPHA" + kMorph},
      {&effect_hll_TNL_specular_morph_alphatest, "TNL SPECULAR MORPH AT", "MORPH", 0,
       kSpecular + " V:ALPHA" + kMorph},
      {&effect_hll_TNL, "TNL", "XYZ NORMAL TEX0", 0, kTnl},
      {&effect_hll_TNL_alphatest, "TNL ALPHA", "XYZ NORMAL TEX0", 0, kTnl + " V:ALPHA"},
      {&effect_hll_TNL_specular, "TNL SPECULAR", "XYZ NORMAL TEX0", 0, kSpecular},
      {&effect_hll_TNL_specular_alphatest, "TNL SPECULAR_ALPHA", "XYZ NORMAL TEX0", 0, kSpecular + " V:ALPHA"},
      {&effect_hll_stencil_simple, "STENCIL SIMPLE", "XYZ NORMAL TEX0", 0, kStencil},
      {&effect_hll_stencil_alternative, "STENCIL ALTERNATIVE", "XYZ NORMAL TEX0", 0, kAlternative},
      {&effect_hll_stencil_simple_morph, "STENCIL SIMPLE MORPH", "MORPH", 0, kStencil + kMorph},
      {&effect_hll_stencil_alternative_morph, "STENCIL ALTERNATIVE MORPH", "MORPH", 0, kAlternative + kMorph},
      {&effect_hll_envmap1, "ENVMAP 1", "XYZ NORMAL TEX0", 0, kEnv1},
      {&effect_hll_envmap2, "ENVMAP 2", "XYZ NORMAL TEX0", 0, kEnv2},
      {&effect_hll_envmap1_morph, "ENVMAP 1 MORPH", "MORPH", 0, kEnv1 + kMorph},
      {&effect_hll_envmap2_morph, "ENVMAP 2 MORPH", "MORPH", 0, kEnv2 + kMorph},
      {&effect_hll_bump_mapping, "BUMP MAPPING", "XYZ DIFFUSE TEX0 TEX1 TEX2", 0, kBump},
      {&effect_hll_bump_mapping_s, "BUMP MAPPING STENCIL", "XYZ DIFFUSE TEX0 TEX1 TEX2", 0, "M:WORLD M:VIEWPROJ"},
      {&effect_hll_bump_mapping_anim, "BUMP MAPPING ANIMATED", "XYZ DIFFUSE TEX0 TEX1 TEX2", 0, kAnimated},
      {&effect_hll_bump_mapping_displacement, "BUMP MAPPING DISPLACE", "XYZ NORMAL DIFFUSE TEX0 TEX1 TEX2 TEX3", 0,
       kAnimated + " T:displace T:horizon V:Eye"},
      {&effect_hll_bump_mapping_displacement_s, "BUMP MAPPING DISPLACE STENCIL",
       "XYZ NORMAL DIFFUSE TEX0 TEX1 TEX2 TEX3", 0, "M:WORLD M:VIEWPROJ V:Eye"},
  };
  return table;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::string NoBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (!strchr(" \t\r\n", c)) out += c;
  return out;
}

// An effect text cut at its headings (lines that begin with "[").
struct Section {
  std::string heading;
  std::string body;
};

std::vector<Section> Sections(const char* text) {
  std::vector<Section> sections;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::string t = Trim(line);
    if (!t.empty() && t[0] == '[') sections.push_back({t, ""});
    else if (!sections.empty()) sections.back().body += line + "\n";
  }
  return sections;
}

const Section* Find(const std::vector<Section>& sections, const std::string& heading) {
  for (const Section& s : sections)
    if (s.heading == heading) return &s;
  return nullptr;
}

// The statements of a stage section, blanks removed, without their ";".
std::vector<std::string> Statements(const std::string& body) {
  std::vector<std::string> out;
  std::string all = NoBlanks(body);
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find(';', start);
    if (end == std::string::npos) {
      out.push_back(all.substr(start) + "<no ;>");
      break;
    }
    out.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

bool HasWord(const std::string& text, const std::string& word) {
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    bool before = at == 0 || !(isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
    size_t after = at + word.size();
    bool behind = after >= text.size() || !(isalnum(static_cast<unsigned char>(text[after])) || text[after] == '_');
    if (before && behind) return true;
  }
  return false;
}

std::string Copy(const char* s) { return s ? s : ""; }

// ---------------------------------------------------------------------------
// The table.

TEST(BuiltinEffectTable, RecordsInOrderEndedByANullEffect) {
  const std::vector<Expected>& table = Table();
  ASSERT_EQ(table.size(), 44u);
  int count = 0;
  while (BUILTIN[count].effect) ++count;
  ASSERT_EQ(count, 44);
  ASSERT_EQ(count, BUILTIN_COUNT);
  for (int i = 0; i < count; ++i) {
    const Expected& e = table[static_cast<size_t>(i)];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(BUILTIN[i].effect, e.effect) << "record " << i;
    EXPECT_STREQ(BUILTIN[i].name, e.name);
    EXPECT_EQ(BUILTIN[i].setup, e.setup);
    ASSERT_NE(BUILTIN[i].source, nullptr);
    std::vector<Section> sections = Sections(BUILTIN[i].source);
    const Section* format = Find(sections, "[VERTEXFORMAT]");
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(Words(format->body), Words(e.format));
  }
}

TEST(BuiltinEffectTable, OnlyTheTwoQuadsRecordsShareAText) {
  EXPECT_EQ(BUILTIN[5].source, BUILTIN[7].source);
  EXPECT_EQ(BUILTIN[5].effect, &effect_hll_quads);
  EXPECT_EQ(BUILTIN[7].effect, &effect_hll_quads_snd);
  std::set<std::string> texts;
  for (int i = 0; i < BUILTIN_COUNT; ++i)
    if (i != 7) texts.insert(BUILTIN[i].source);
  EXPECT_EQ(texts.size(), 43u) << "two effects carry the same text";
}

// ---------------------------------------------------------------------------
// The texts.

// Headings in their fixed order, one pass, a position, and nothing after [END].
TEST(BuiltinEffectText, SectionsInOrderWithOnePass) {
  const std::vector<std::string> stages = {"[POSITION]", "[DIFFUSE]",  "[SPECULAR]", "[MAPPING0]", "[MAPPING1]",
                                           "[MAPPING2]", "[MAPPING3]", "[MAPPING4]", "[SHADER]"};
  for (int i = 0; i < BUILTIN_COUNT; ++i) {
    SCOPED_TRACE(BUILTIN[i].name);
    std::vector<Section> sections = Sections(BUILTIN[i].source);
    std::vector<std::string> headings;
    for (const Section& s : sections) headings.push_back(s.heading);
    ASSERT_GE(headings.size(), 7u);
    EXPECT_EQ(headings[0], "[VERTEXFORMAT]");
    EXPECT_EQ(headings[1], "[DEFINES]");
    EXPECT_EQ(headings[2], "[TECHNIQUE]");
    EXPECT_EQ(headings[3], "[PASS0]");
    EXPECT_EQ(headings[4], "[POSITION]");
    EXPECT_EQ(headings[headings.size() - 2], "[RENDER_STATE]");
    EXPECT_EQ(headings.back(), "[END]");
    EXPECT_TRUE(Trim(sections.back().body).empty()) << "text after [END]";
    size_t next = 0;  // stage sections strictly in their order
    for (size_t h = 4; h + 2 < headings.size(); ++h) {
      auto at = std::find(stages.begin() + static_cast<long>(next), stages.end(), headings[h]);
      EXPECT_NE(at, stages.end()) << headings[h] << " out of place";
      if (at != stages.end()) next = static_cast<size_t>(at - stages.begin()) + 1;
    }
    EXPECT_EQ(Trim(sections[2].body), "MODEL2X") << "technique flag words";
    EXPECT_TRUE(Trim(sections[3].body).empty());
  }
}

// What the reader and the target structures rely on: no comment characters, every
// vertex output written in its own section, pixel inputs only from sections that exist,
// every statement ended by ";" and none that the reader's substring tests misread.
TEST(BuiltinEffectText, StatementsTheReaderTakesAsMeant) {
  struct Io {
    const char* output;   // vertex output name
    const char* section;  // the section that writes it
    const char* input;    // the pixel side's name for it
  } ios[] = {{"oPos", "[POSITION]", nullptr},          {"oDiffuse", "[DIFFUSE]", "Diffuse"},
             {"oSpecular", "[SPECULAR]", "Specular"},  {"oTexture0", "[MAPPING0]", "Tex0"},
             {"oTexture1", "[MAPPING1]", "Tex1"},      {"oTexture2", "[MAPPING2]", "Tex2"},
             {"oTexture3", "[MAPPING3]", "Tex3"},      {"oTexture4", "[MAPPING4]", "Tex4"}};
  for (int i = 0; i < BUILTIN_COUNT; ++i) {
    SCOPED_TRACE(BUILTIN[i].name);
    const std::string text = BUILTIN[i].source;
    EXPECT_EQ(text.find('#'), std::string::npos);
    EXPECT_EQ(text.find("//"), std::string::npos);
    std::vector<Section> sections = Sections(BUILTIN[i].source);
    for (const Io& io : ios) {
      const Section* own = Find(sections, io.section);
      bool written = false;
      for (const std::string& st : own ? Statements(own->body) : std::vector<std::string>())
        written = written || st.compare(0, strlen(io.output), io.output) == 0;
      EXPECT_EQ(written, own != nullptr) << io.section << " must write " << io.output;
      for (const Section& s : sections) {
        if (s.heading == "[SHADER]" || s.heading == "[RENDER_STATE]" || s.heading == io.section) continue;
        EXPECT_FALSE(HasWord(s.body, io.output)) << io.output << " in " << s.heading;
      }
      const Section* pixel = Find(sections, "[SHADER]");
      if (pixel && io.input && !own) {
        EXPECT_FALSE(HasWord(pixel->body, io.input)) << io.input << " not interpolated";
      }
    }
    for (const Section& s : sections) {
      if (s.heading == "[VERTEXFORMAT]" || s.heading == "[DEFINES]" || s.heading == "[RENDER_STATE]" ||
          s.heading == "[TECHNIQUE]" || s.heading == "[PASS0]" || s.heading == "[END]")
        continue;
      for (const std::string& st : Statements(s.body)) {
        SCOPED_TRACE(st);
        EXPECT_EQ(st.find("<no ;>"), std::string::npos);
        bool loop = st.compare(0, 6, "while(") == 0 || st == "endwhile";
        bool test = st.compare(0, 3, "if(") == 0;
        EXPECT_TRUE(loop || test || std::count(st.begin(), st.end(), '=') == 1) << "not one assignment";
        if (!loop) {
          EXPECT_EQ(st.find("while"), std::string::npos);
          EXPECT_EQ(st.find("rep"), std::string::npos);
        }
        if (test) {
          EXPECT_EQ(st.substr(st.find(')') + 1), "discard") << "only discard is conditional";
        } else {
          EXPECT_EQ(st.find("if("), std::string::npos);
        }
        EXPECT_EQ(st.find("break"), std::string::npos);
        EXPECT_EQ(st.find("continue"), std::string::npos);
        EXPECT_EQ(st.find("phase"), std::string::npos);
        size_t eq = st.find('=');
        if (eq != std::string::npos) {
          EXPECT_EQ(st.find("mat", eq), std::string::npos) << "read as a matrix";
        }
      }
    }
  }
}

// Every stage read in the pixel statements has a texture bound by the render states,
// every bound texture is declared, and the render-state words are ones the reader knows.
TEST(BuiltinEffectText, SampledStagesAreBoundToDeclaredTextures) {
  for (int i = 0; i < BUILTIN_COUNT; ++i) {
    SCOPED_TRACE(BUILTIN[i].name);
    std::vector<Section> sections = Sections(BUILTIN[i].source);
    std::set<std::string> declared;
    for (const std::string& st : Statements(Find(sections, "[DEFINES]")->body))
      if (st.compare(0, 7, "TEXTURE") == 0) declared.insert(st.substr(7));
    std::set<int> bound;
    std::vector<std::string> states = Words(Find(sections, "[RENDER_STATE]")->body);
    ASSERT_EQ(states.size() % 2, 0u);
    for (size_t w = 0; w < states.size(); w += 2) {
      int stage = -1;
      char value[32] = {};
      if (sscanf(states[w].c_str(), "Texture[%d]", &stage) == 1) {
        EXPECT_TRUE(declared.count(states[w + 1])) << states[w + 1] << " not declared";
        EXPECT_TRUE(stage >= 0 && stage <= 5);
        EXPECT_TRUE(bound.insert(stage).second) << "stage bound twice";
      } else if (sscanf(states[w].c_str(), "TextureCoordinate[%d]", &stage) == 1) {
        EXPECT_TRUE(stage >= 0 && stage <= 3);
        EXPECT_TRUE(sscanf(states[w + 1].c_str(), "TexCoo%1[0-3]", value) == 1) << states[w + 1];
      } else if (sscanf(states[w].c_str(), "Mip[%d]", &stage) == 1) {
        EXPECT_TRUE(stage >= 0 && stage <= 3);
        EXPECT_TRUE(states[w + 1] == "Linear" || states[w + 1] == "Point") << states[w + 1];
      } else {
        EXPECT_EQ(states[w] + " " + states[w + 1], "Blend False");
      }
    }
    std::set<int> read;
    if (const Section* pixel = Find(sections, "[SHADER]")) {
      std::string all = NoBlanks(pixel->body);
      for (size_t at = all.find("sample("); at != std::string::npos; at = all.find("sample(", at + 1))
        read.insert(atoi(all.c_str() + at + 7));
    }
    EXPECT_EQ(read, bound) << "stages read and stages bound differ";
  }
}

// ---------------------------------------------------------------------------
// Compiled through the compiler with the recording back end.

class BuiltinEffectCompile : public ::testing::Test {
 protected:
  void SetUp() override {
    DuzodInstallRecording();
    ShaderInstallCompiler();
    EffectSharing = 0;
    LOGING = 0;
  }
  void TearDown() override {
    EXPECT_EQ(AllocatedShaders.Count(), 0);
    EXPECT_EQ(VertexBufferContainer.Count(), 0);
    ShaderInstall(nullptr);
    DuzodUninstallRecording();
  }
};

TEST_F(BuiltinEffectCompile, EachTextDeclaresExactlyItsParameters) {
  for (int i = 0; i < BUILTIN_COUNT; ++i) {
    const Expected& e = Table()[static_cast<size_t>(i)];
    SCOPED_TRACE(e.name);
    std::string source = BUILTIN[i].source;
    std::vector<char> text(source.begin(), source.end());
    text.push_back(0);
    CVertexBuffer vb;
    const char* message = vb.SetVertexProgram(text.data());
    const std::string failure = message ? message : "";
    FreeShaderMessage(message);
    ASSERT_EQ(failure, "");
    ASSERT_NE(vb.effect, nullptr);
    const ShaderProgramFunctions* sh = Shader();
    EXPECT_EQ(sh->PassCount(vb.effect), 1);

    std::vector<std::string> declared;
    int block = 0;  // floats of the vertex constant block
    for (int r = 0; r < sh->ConstantCount(vb.effect); ++r) {
      const char* name = sh->ConstantName(vb.effect, r);
      if (!name || sh->ConstantText(vb.effect, r)) continue;
      int kind = sh->ConstantKind(vb.effect, r);
      EXPECT_EQ(kind >> 16, 0) << name << " is an array";
      declared.push_back(std::string((kind & 0xffff) == 1 ? "M:" : (kind & 0xffff) == 2 ? "V:" : "?:") + name);
      block += (kind & 0xffff) == 1 ? 16 : 4;
    }
    for (int k = 0; k < sh->PixelVectorCount(vb.effect); ++k)
      declared.push_back("P:" + Copy(sh->PixelVectorName(vb.effect, k)));
    for (int t = 0; t < vb.effect->texture_count; ++t) {
      std::string name = Copy(vb.effect->texture_names[t]);
      EXPECT_EQ(sh->TextureStage(vb.effect, name.c_str(), 0), t) << name;
      declared.push_back("T:" + name);
    }
    EXPECT_EQ(vb.effect->vs_texture_count, 0);
    EXPECT_EQ(Sorted(declared), Sorted(Words(e.parameters)));

    int floats = -1;
    DuzodEffectVertexBlock(vb.effect_slot, &floats);
    EXPECT_EQ(floats, block) << "the back end's parameter block";
    vb.Release();
  }
  EXPECT_EQ(DuzodEffectsTaken(), 0);
}

}  // namespace
