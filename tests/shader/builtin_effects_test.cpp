// The 44 built-in effects through read_shader with the viewer, editor and emulator words:
// every one compiles (the emulator refuses only what it has no form or register for), and
// the viewer's GLSL texts pass the reference compiler.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "glsl_validator.h"
#include "render/builtin_effects.h"
#include "render/shaderhooks.h"
#include "shader/emulator.h"
#include "shader/vertexprogram.h"

namespace {

const unsigned int kViewer = 0x43801, kEditor = 0x1043800, kEmulator = 0x47800;

struct Compiled {
  std::unique_ptr<CVertexProgram> vp;
  int ok;
  std::string message;
};

Compiled Compile(const char* text, unsigned int word) {
  Compiled c{std::unique_ptr<CVertexProgram>(new CVertexProgram()), 0, ""};
  c.vp->reset(-1);
  c.ok = c.vp->read_shader(text, word);
  if (!c.ok) {
    char message[128];
    ErrorManagement(c.vp.get(), text, message);
    c.message = message;
  }
  return c;
}

std::string Take(char* text) {
  std::string s = text ? text : "";
  free(text);
  return s;
}

// What the emulator may refuse: outputs it has no register for and built-ins it has no
// form for; the message names them.
const char* EmulatorRefusal(const char* name) {
  static const struct {
    const char* effect;
    const char* named;
  } refusals[] = {
      {"QUADBLUR", "oTexture3"},
      {"QUADBUMP", "oTexture3"},
      {"BUMP MAPPING DISPLACE", "iTexture3"},
      {"TNL SPECULAR MORPH", "pow("},
      {"TNL SPECULAR MORPH AT", "pow("},
      {"TNL SPECULAR", "pow("},
      {"TNL SPECULAR_ALPHA", "pow("},
  };
  for (const auto& r : refusals)
    if (!strcmp(r.effect, name)) return r.named;
  return nullptr;
}

}  // namespace

TEST(BuiltinEffects, EveryEffectCompilesForTheViewerAndTheEditor) {
  ASSERT_EQ(BUILTIN[BUILTIN_COUNT].effect, nullptr);
  bool validate = HaveGlslValidator();
  std::vector<GlslStage> stages;
  for (unsigned int word : {kViewer, kEditor}) {
    for (int i = 0; i < BUILTIN_COUNT; ++i) {
      SCOPED_TRACE(std::string(BUILTIN[i].name) + (word == kViewer ? " viewer" : " editor"));
      STRICTSHADER = 1;
      Compiled c = Compile(BUILTIN[i].source, word);
      STRICTSHADER = 0;
      ASSERT_EQ(c.ok, 1) << c.message;
      ASSERT_GT(c.vp->get_pass_count(), 0);
      if (word != kViewer || !validate) continue;
      for (int p = 0; p < c.vp->get_pass_count(); ++p) {
        std::string name = std::string(BUILTIN[i].name) + " pass " + std::to_string(p);
        stages.push_back({name + " vertex", Take(c.vp->get_string_vsh(p)), "vert"});
        std::string fragment = Take(c.vp->get_string_psh(p));
        if (!fragment.empty()) stages.push_back({name + " fragment", fragment, "frag"});
      }
    }
  }
  if (!validate) GTEST_SKIP() << "glslangValidator is not installed";
  EXPECT_GE(stages.size(), 88u);
  for (const std::string& fault : ValidateGlslBatch(stages)) ADD_FAILURE() << fault;
}

TEST(BuiltinEffects, TheEmulatorRefusesOnlyWhatItCannotHold) {
  for (int i = 0; i < BUILTIN_COUNT; ++i) {
    SCOPED_TRACE(BUILTIN[i].name);
    Compiled c = Compile(BUILTIN[i].source, kEmulator);
    const char* named = EmulatorRefusal(BUILTIN[i].name);
    if (!named) {
      EXPECT_EQ(c.ok, 1) << c.message;
      continue;
    }
    EXPECT_EQ(c.ok, 0);
    EXPECT_NE(c.message.find(named), std::string::npos) << c.message;
  }
}

TEST(BuiltinEffects, EmulatedLitColourMatchesDoublePrecisionMaths) {
  // "TNL": D = max(sum over the eight lights of max(COULk * (normalize(LIGHTk - P) . N), 0),
  // AMBIENT), with P = position x WORLD and N = normal x WORLD (rotation part).
  int index = 0;
  for (; index < BUILTIN_COUNT && strcmp(BUILTIN[index].name, "TNL"); ++index) {
  }
  ASSERT_LT(index, BUILTIN_COUNT);
  Compiled c = Compile(BUILTIN[index].source, kEmulator);
  ASSERT_EQ(c.ok, 1) << c.message;
  CEmulatedVertexProgram* e = c.vp->emulated[0];
  ASSERT_NE(e, nullptr);
  auto slot = [&](const char* name) {
    EXPECT_NE(c.vp->is_constant(name), nullptr) << name;
    return c.vp->found_index;
  };
  const float world[16] = {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 1, -2, 0.5f, 1};
  CMatrix w, identity;
  for (int i = 0; i < 16; ++i) w.m[i] = world[i], identity.m[i] = i % 5 == 0 ? 1.0f : 0.0f;
  e->Set(slot("WORLD"), w);
  e->Set(slot("VIEWPROJ"), identity);
  double light[8][3], colour[8][4];
  const double ambient[4] = {0.05, 0.1, 0.15, 0.2};
  for (int k = 0; k < 8; ++k) {
    double s = k + 1;
    light[k][0] = 3 * cos(s), light[k][1] = 2 * sin(s), light[k][2] = 4 - s;
    for (int j = 0; j < 4; ++j) colour[k][j] = 0.1 * ((k + j) % 5) + 0.05;
    std::string n = std::to_string(k + 1);
    e->Set(slot(("LIGHT" + n).c_str()), light[k][0], light[k][1], light[k][2], 1);
    e->Set(slot(("COUL" + n).c_str()), colour[k][0], colour[k][1], colour[k][2], colour[k][3]);
  }
  e->Set(slot("AMBIENT"), ambient[0], ambient[1], ambient[2], ambient[3]);
  const float positions[6] = {0.5f, -1, 2, -2, 0.25f, 1};
  const float normals[6] = {0, 0, 1, 0.6f, 0.8f, 0};
  ASSERT_EQ(e->Exec(2, positions, normals, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 4, 0, nullptr,
                    nullptr, 0),
            1);
  for (int v = 0; v < 2; ++v) {
    double p[3] = {}, n[3] = {}, d[4] = {};
    for (int j = 0; j < 3; ++j) {
      p[j] = world[12 + j];
      for (int i = 0; i < 3; ++i) {
        p[j] += positions[3 * v + i] * world[4 * i + j];
        n[j] += normals[3 * v + i] * world[4 * i + j];
      }
    }
    for (int k = 0; k < 8; ++k) {
      double l[3] = {light[k][0] - p[0], light[k][1] - p[1], light[k][2] - p[2]};
      double length = sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
      double dot = (l[0] * n[0] + l[1] * n[1] + l[2] * n[2]) / length;
      for (int j = 0; j < 4; ++j) d[j] += std::max(colour[k][j] * dot, 0.0);
    }
    for (int j = 0; j < 4; ++j) {
      double want = std::max(d[j], ambient[j]);
      EXPECT_NEAR(e->out_diffuse[4 * v + j], want, 1e-5 * (fabs(want) + 1)) << v << " " << j;
    }
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(e->out_position[3 * v + j], p[j], 1e-5 * (fabs(p[j]) + 1));
  }
}

namespace {

// Every text an effect compiled with word gives: vertex and pixel text of each pass.
std::vector<std::string> Texts(CVertexProgram* vp) {
  std::vector<std::string> texts;
  for (int p = 0; p < vp->get_pass_count(); ++p) {
    char* v = vp->get_string_vsh(p);
    char* f = vp->get_string_psh(p);
    texts.push_back(v ? std::string("V:") + v : "no vertex text");
    texts.push_back(f ? std::string("P:") + f : "no pixel text");
    free(v);
    free(f);
  }
  return texts;
}

int CodeLines(CVertexProgram* vp) {
  int n = vp->output_lines.Count() + vp->declaration_lines.Count() + vp->ps_declaration_lines.Count() +
          vp->input_struct_lines.Count() + vp->gl_common_lines.Count() + vp->gl_ps_common_lines.Count() +
          vp->gl_vs_declaration_lines.Count() + vp->gl_ps_declaration_lines.Count();
  for (int p = 0; p < CVertexProgram::MAX_PASSES; ++p)
    n += vp->vs_lines[p].Count() + vp->ps_lines[p].Count() + vp->vs_prologue_lines[p].Count() +
         vp->ps_prologue_lines[p].Count() + vp->gl_vs_lines[p].Count() + vp->gl_ps_lines[p].Count() +
         vp->gl_vs_entry_lines[p].Count() + vp->gl_vs_prologue_lines[p].Count();
  return n;
}

}  // namespace

// A compiled effect keeps its finished texts and releases the rest: the getters give the
// same texts as from the code lists, for the built-ins and the corpus with every word.
TEST(BuiltinEffects, KeptTextsAreTheCompiledTextsAndTheRestIsReleased) {
  std::vector<std::pair<std::string, std::string>> effects;
  std::vector<std::vector<unsigned int>> words;
  const unsigned int kBuiltinWords[3] = {kViewer, kEditor, kEmulator};
  for (int i = 0; i < BUILTIN_COUNT; ++i) {
    effects.push_back({BUILTIN[i].name, BUILTIN[i].source});
    words.push_back({kBuiltinWords[i % 3]});
  }
  for (const char* name : {"arb.txt", "functions.txt", "passes_four.txt", "morph.txt", "dword_arrays.txt",
                           "flow_select.txt", "states_stages.txt", "techniques.txt"}) {
    FILE* f = fopen((std::string(VELMORA_FIXTURES) + "/shaders/" + name).c_str(), "rb");
    ASSERT_NE(f, nullptr) << name;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    fclose(f);
    effects.push_back({name, text});
    words.push_back({kViewer, kEditor, kEmulator, 0x1u, 0x2u});
  }
  int kept = 0, passes_with_pixel_text = 0;
  for (size_t k = 0; k < effects.size(); ++k) {
    const auto& e = effects[k];
    for (unsigned int word : words[k]) {
      SCOPED_TRACE(e.first + " word " + std::to_string(word));
      Compiled released = Compile(e.second.c_str(), word);
      if (!released.ok) continue;
      std::vector<std::string> texts = Texts(released.vp.get());
      ASSERT_EQ(released.vp->keep_texts(), 1);
      ASSERT_EQ(released.vp->keep_texts(), 1) << "a second call keeps the same texts";
      EXPECT_EQ(Texts(released.vp.get()), texts);
      // The editor's one library source is kept once for every pass.
      if (word == kEditor) {
        for (int p = 1; p < released.vp->get_pass_count(); ++p)
          EXPECT_EQ(released.vp->kept_vsh[p], released.vp->kept_vsh[0]);
      }
      for (const std::string& t : texts) passes_with_pixel_text += t[0] == 'P';
      CVertexProgram* vp = released.vp.get();
      EXPECT_EQ(CodeLines(vp) + vp->variables.Count() + vp->macros.Count(), 0);
      EXPECT_EQ(vp->vs_functions.Allocated() + vp->ps_functions.Allocated() + vp->local_names.Allocated() +
                    vp->declared_names.Allocated() + vp->defined_names.Allocated() +
                    vp->ps_constant_names.Allocated() + vp->constant_values.Allocated(),
                0);
      EXPECT_EQ(vp->get_string_vsh(-1), nullptr);
      EXPECT_EQ(vp->get_string_vsh(vp->get_pass_count()), nullptr);
      EXPECT_EQ(vp->get_string_psh(CVertexProgram::MAX_PASSES), nullptr);
      ++kept;
    }
  }
  EXPECT_GE(kept, 44 + 8 * 3);
  EXPECT_GT(passes_with_pixel_text, 20);

  // The rendering interface compiles through the hook, which keeps the texts; a new
  // read of the same record compiles from its lists again.
  ShaderInstallCompiler();
  CVertexProgram* vp = Shader()->Create();
  ASSERT_EQ(Shader()->ReadShader(vp, BUILTIN[0].source, kViewer), 1);
  EXPECT_EQ(vp->texts_kept, 1);
  Compiled whole = Compile(BUILTIN[0].source, kViewer);
  EXPECT_EQ(Texts(vp), Texts(whole.vp.get()));
  vp->reset(-1);
  ASSERT_EQ(vp->read_shader(BUILTIN[1].source, kViewer), 1);
  EXPECT_EQ(vp->texts_kept, 0);
  EXPECT_GT(CodeLines(vp), 0);
  Compiled second = Compile(BUILTIN[1].source, kViewer);
  EXPECT_EQ(Texts(vp), Texts(second.vp.get()));
  Shader()->Delete(vp);
}
