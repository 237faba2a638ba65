// Every built-in effect text through the editor's and the viewer's compilers, the Duzod translator and Mesa's linker.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "glsl_validator.h"
#include "mesa_context.h"
#include "platform/duzodkit/duzod.h"
#include "platform/duzodkit/duzod_to_glsl.h"
#include "scene/effectsources.h"
#include "scene/effecttable.h"
#include "shader/emulator.h"
#include "shader/vertexprogram.h"

namespace {

const unsigned int kEditor = 0x1043800, kViewer = 0x43801, kEmulator = 0x47800;

struct Text {
  std::string name;
  const char* text;
};

// Every text of the six families, in family order.
std::vector<Text> Corpus() {
  int (*const families[])(const EffectSource**) = {LitEffectSources,    ShadowedEffectSources,
                                                   ShadowMapEffectSources, SkinnedEffectSources,
                                                   WaterEffectSources,  FlatEffectSources};
  std::vector<Text> all;
  for (auto family : families) {
    const EffectSource* list = nullptr;
    const int n = family(&list);
    for (int i = 0; i < n; ++i) all.push_back({list[i].name, list[i].text});
  }
  return all;
}

std::string Take(char* text) {
  std::string s = text ? text : "";
  free(text);
  return s;
}

// The text read with the word; null with the reader's message when it does not compile.
std::unique_ptr<CVertexProgram> Read(const char* text, unsigned int word, std::string* message) {
  std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
  vp->reset(-1);
  if (vp->read_shader(text, word)) return vp;
  char m[256] = "";
  ErrorManagement(vp.get(), text, m);
  *message = m;
  return nullptr;
}

// Compiles and links a vertex and a fragment function under the core profile; empty
// when linked, else the compiler's or linker's log.
std::string Link(const duzod::GlslFunction& vertex, const duzod::GlslFunction& fragment) {
  std::string error;
  const GLuint program = glCreateProgram();
  const duzod::GlslFunction* stages[2] = {&vertex, &fragment};
  GLuint shaders[2];
  for (int i = 0; i < 2; ++i) {
    shaders[i] = glCreateShader(i == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* source = stages[i]->text.c_str();
    glShaderSource(shaders[i], 1, &source, nullptr);
    glCompileShader(shaders[i]);
    GLint ok = 0;
    glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[4096] = "";
      glGetShaderInfoLog(shaders[i], sizeof log, nullptr, log);
      error += duzod::GlslCompileError(*stages[i], log) + "\n" + NumberedLines(stages[i]->text);
    }
    glAttachShader(program, shaders[i]);
  }
  if (error.empty()) {
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
      char log[4096] = "";
      glGetProgramInfoLog(program, sizeof log, nullptr, log);
      error = std::string("link: ") + log;
    }
  }
  glDeleteShader(shaders[0]);
  glDeleteShader(shaders[1]);
  glDeleteProgram(program);
  return error;
}

// The editor's side: Duzod text, translated, each pass linked under Mesa.
void CheckEditor(const Text& t, bool mesa, std::vector<std::string>* faults) {
  std::string message;
  std::unique_ptr<CVertexProgram> vp = Read(t.text, kEditor, &message);
  if (!vp) {
    faults->push_back("the editor's word refuses it: " + message);
    return;
  }
  if (vp->get_pass_count() < 1) faults->push_back("the editor's word compiles no pass");
  const std::string library = Take(vp->get_string_vsh(0));
  duzod::GlslLibrary lib;
  duzod::Error error;
  if (!duzod::TranslateLibrary(library, &lib, &error)) {
    faults->push_back("the Duzod text does not translate: " + std::string(error.description) + "\n" +
                      NumberedLines(library));
    return;
  }
  for (int p = 0; p < vp->get_pass_count(); ++p) {
    const duzod::GlslFunction* vs = lib.find("RenderPassVS" + std::to_string(p));
    const duzod::GlslFunction* ps = lib.find("RenderPassPS" + std::to_string(p));
    if (!vs || !ps) {
      faults->push_back("pass " + std::to_string(p) + " lacks a function");
      continue;
    }
    if (!mesa) continue;
    const std::string failure = Link(*vs, *ps);
    if (!failure.empty()) faults->push_back("pass " + std::to_string(p) + " does not link:\n" + failure);
  }
}

// The viewer's side: its GLSL texts for the reference compiler (an ARB program, for a
// technique without pixel shaders, is not GLSL and is left out).
void CollectViewer(const Text& t, std::vector<GlslStage>* stages, std::vector<std::string>* faults) {
  std::string message;
  std::unique_ptr<CVertexProgram> vp = Read(t.text, kViewer, &message);
  if (!vp) {
    faults->push_back("the viewer's word refuses it: " + message);
    return;
  }
  for (int p = 0; p < vp->get_pass_count(); ++p) {
    const std::string name = t.name + " pass " + std::to_string(p);
    const std::string vertex = Take(vp->get_string_vsh(p)), fragment = Take(vp->get_string_psh(p));
    if (!vertex.empty() && vertex.compare(0, 5, "!!ARB") != 0) stages->push_back({name + " vertex", vertex, "vert"});
    if (!fragment.empty() && fragment.compare(0, 5, "!!ARB") != 0)
      stages->push_back({name + " fragment", fragment, "frag"});
  }
}

// The emulator's side: a vertex stage it compiles runs over three vertices with every
// declared constant set, giving finite positions. It takes the assembly form of the
// statements only, so a technique written for model 3 is not its own; otherwise it may
// refuse only what it has no register or room for (the instruction it turns down names
// the operand) or a built-in it has no form for (the message then quotes the call).
void CheckEmulator(const Text& t, std::vector<std::string>* faults) {
  std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
  vp->reset(-1);
  const int ok = vp->read_shader(t.text, kEmulator);
  if (vp->model3) return;
  if (!ok) {
    char m[256] = "";
    ErrorManagement(vp.get(), t.text, m);
    const std::string message = m;
    if (message.find('(') == std::string::npos && message.find("names no") == std::string::npos &&
        message.find("longer than") == std::string::npos)
      faults->push_back("the emulator refuses it for no reason of its own: " + message);
    return;
  }
  CMatrix identity;
  identity.Id();
  const float positions[9] = {0.5f, -0.25f, 0.75f, -1, 0.5f, 0.25f, 0.125f, 1, -0.5f};
  const float normals[9] = {0, 0, 1, 0.6f, 0.8f, 0, 0, -1, 0};
  const float diffuse[12] = {1, 0.5f, 0.25f, 1, 0.2f, 0.4f, 0.6f, 0.8f, 0, 1, 0, 1};
  const float uv[6] = {0, 0, 1, 0.5f, 0.25f, 1};
  for (int p = 0; p < vp->get_pass_count(); ++p) {
    CEmulatedVertexProgram* e = vp->emulated[p];
    if (!e) continue;  // no vertex stage for the emulator
    const std::string pass = "pass " + std::to_string(p) + ": ";
    if (!e->valid) {
      faults->push_back(pass + "the emulated program is invalid: " + e->error);
      continue;
    }
    for (int i = 0; i < vp->constant_count; ++i) {
      if (!vp->constant_names[i] || vp->constant_texts[i]) continue;
      const int kind = vp->constant_kinds[i] & 0xffff, count = std::max(1, vp->constant_kinds[i] >> 16);
      for (int k = 0; k < count; ++k) {
        if (kind == 1) e->Set(i + 4 * k, identity);
        else e->Set(i + k, 0.25f, -0.5f, 0.75f, 0.5f);
      }
    }
    if (e->Exec(3, positions, normals, positions, normals, diffuse, diffuse, uv, uv, 4, 0, nullptr, nullptr, 0) != 1) {
      faults->push_back(pass + "the emulated program does not run");
      continue;
    }
    for (int i = 0; i < 9; ++i)
      if (!std::isfinite(e->out_position[i])) {
        faults->push_back(pass + "the emulator gives a position that is not finite");
        break;
      }
  }
}

std::string Joined(const std::vector<std::string>& faults) {
  std::string out;
  for (const std::string& f : faults) out += "\n  " + f;
  return out;
}

TEST(EffectCorpus, EveryTextCompilesTranslatesLinksValidatesAndEmulates) {
  char why[256] = "";
  const bool mesa = MesaCoreContextMakeCurrent(why, sizeof why) != 0;
  const std::vector<Text> corpus = Corpus();
  ASSERT_FALSE(corpus.empty());
  const bool validate = HaveGlslValidator();
  std::map<std::string, std::vector<std::string>> faults;
  std::vector<GlslStage> stages;
  std::map<std::string, std::string> owner;  // the text of each GLSL stage
  for (const Text& t : corpus) {
    std::vector<std::string>& f = faults[t.name];
    CheckEditor(t, mesa, &f);
    const size_t before = stages.size();
    CollectViewer(t, &stages, &f);
    for (size_t i = before; i < stages.size(); ++i) owner[stages[i].name] = t.name;
    CheckEmulator(t, &f);
  }
  if (validate) {
    for (const std::string& fault : ValidateGlslBatch(stages)) {
      const std::string stage = fault.substr(0, fault.find('\n'));
      auto o = owner.find(stage);
      if (o != owner.end()) faults[o->second].push_back("the viewer's GLSL fails the reference compiler: " + fault);
      else ADD_FAILURE() << fault;
    }
  }
  for (const Text& t : corpus) {
    const std::vector<std::string>& f = faults[t.name];
    if (!f.empty()) ADD_FAILURE() << t.name << ":" << Joined(f);
  }
  if (!mesa) GTEST_SKIP() << "Mesa core profile: " << why;
  if (!validate) GTEST_SKIP() << "glslangValidator is not installed";
}

// The table and the families agree: every source a named effect names and a family
// lists resolves to that family's text, each listed name is listed once, and no family
// lists a name that no named effect uses.
TEST(EffectCorpus, FamilyNamesAndTheTableAgree) {
  std::set<std::string> used;
  const NamedEffect* named = NamedEffects();
  for (int i = 0; i < NAMED_EFFECTS; ++i) used.insert(named[i].source);
  std::map<std::string, int> listed;
  for (const Text& t : Corpus()) {
    ++listed[t.name];
    EXPECT_EQ(EffectSourceText(t.name.c_str()), t.text) << t.name << " does not resolve to its family's text";
    EXPECT_TRUE(used.count(t.name)) << t.name << " is listed by a family but no named effect uses it";
  }
  for (const auto& l : listed) EXPECT_EQ(l.second, 1) << l.first << " is listed " << l.second << " times";
  EXPECT_EQ(EffectSourceText("script_none"), nullptr);
  EXPECT_EQ(EffectSourceText(nullptr), nullptr);
}

}  // namespace
