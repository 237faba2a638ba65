// The editor's shader libraries on the OpenGL device beside the viewer's GLSL: the 44
// built-in effects as Duzod libraries through newLibraryWithSource (translation to
// GLSL, compile and link of every pass), against Mesa compiling and linking the
// viewer's GLSL texts of the same effects. Mesa's shader cache is off on both sides.
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "mesa_context.h"
#include "pairs.h"
#include "platform/duzodkit/duzod.h"
#include "platform/duzodkit/duzod_to_glsl.h"
#include "render/builtin_effects.h"
#include "shader/vertexprogram.h"

namespace {

duzod::Device Device;
std::vector<std::string> Libraries;                               // one Duzod library an effect
std::vector<std::pair<std::string, std::string>> ViewerPrograms;  // GLSL vertex and fragment a pass
std::vector<std::pair<std::string, std::string>> OurPrograms;     // the same from the translator

std::string Take(char* text) {
  std::string s = text ? text : "";
  free(text);
  return s;
}

// A program of a vertex and a fragment text, linked and deleted.
bool CompileAndLink(benchmark::State& state, const std::pair<std::string, std::string>& pass) {
  GLuint program = glCreateProgram();
  GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
  const char* texts[2] = {pass.first.c_str(), pass.second.c_str()};
  for (int i = 0; i < 2; ++i) {
    glShaderSource(shaders[i], 1, &texts[i], nullptr);
    glCompileShader(shaders[i]);
    glAttachShader(program, shaders[i]);
  }
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  glDeleteShader(shaders[0]);
  glDeleteShader(shaders[1]);
  glDeleteProgram(program);
  if (!linked) state.SkipWithError("a program does not link");
  return linked != 0;
}

void BM_BuiltinLibraries_Ours(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& text : Libraries) {
      duzod::Error error;
      duzod::Library library = Device.newLibraryWithSource(text, duzod::CompileOptions(), &error);
      if (!library) {
        state.SkipWithError(error.description.c_str());
        return;
      }
    }
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)Libraries.size());
}

// The same passes' GLSL as the translator writes it, compiled and linked alone: what the
// device adds to it is the rest of the difference.
void BM_BuiltinLibraries_OurGlslOnly(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& pass : OurPrograms) CompileAndLink(state, pass);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)Libraries.size());
}

// The translation alone, for the share it takes of the above.
void BM_BuiltinLibraries_TranslationOnly(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& text : Libraries) {
      duzod::GlslLibrary library;
      duzod::Error error;
      benchmark::DoNotOptimize(duzod::TranslateLibrary(text, &library, &error));
    }
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)Libraries.size());
}

// Peer: each pass's two GLSL texts compiled and linked into a program, then deleted.
void BM_BuiltinLibraries_Peer(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& pass : ViewerPrograms)
      if (!CompileAndLink(state, pass)) return;
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)Libraries.size());
}

// Before any context exists: compiles are not served from Mesa's shader cache.
struct NoShaderCache {
  NoShaderCache() { setenv("MESA_SHADER_CACHE_DISABLE", "true", 1); }
} no_shader_cache;

void Setup() {
  char why[256] = "";
  if (!MesaCoreContextMakeCurrent(why, sizeof why)) {
    fprintf(stderr, "duzod_glsl_bench: no core context (%s)\n", why);
    return;
  }
  Device = duzod::NewOpenGLDevice();
  if (!Device) return;
  for (int i = 0; i < BUILTIN_COUNT; ++i) {
    std::unique_ptr<CVertexProgram> editor(new CVertexProgram()), viewer(new CVertexProgram());
    editor->reset(-1);
    viewer->reset(-1);
    if (!editor->read_shader(BUILTIN[i].source, 0x1043800) || !viewer->read_shader(BUILTIN[i].source, 0x43801)) {
      fprintf(stderr, "duzod_glsl_bench: %s does not compile\n", BUILTIN[i].name);
      return;
    }
    Libraries.push_back(Take(editor->get_string_vsh(0)) + "\n");
    for (int p = 0; p < viewer->get_pass_count(); ++p) {
      std::string vertex = Take(viewer->get_string_vsh(p)), fragment = Take(viewer->get_string_psh(p));
      if (vertex.compare(0, 5, "!!ARB") == 0 || fragment.empty()) continue;  // GLSL passes only
      ViewerPrograms.push_back({vertex, fragment});
    }
  }
  // Our GLSL of every pass, for the share of the device's own work.
  for (const std::string& text : Libraries) {
    duzod::GlslLibrary library;
    duzod::Error error;
    if (!duzod::TranslateLibrary(text, &library, &error)) continue;
    for (const duzod::GlslFunction& f : library.functions) {
      if (f.stage != duzod::GlslStageVertex) continue;
      const duzod::GlslFunction* fragment = library.find("RenderPassPS" + f.name.substr(12));
      if (fragment) OurPrograms.push_back({f.text, fragment->text});
    }
  }
  benchmark::RegisterBenchmark("BM_BuiltinLibraries_Ours", BM_BuiltinLibraries_Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_BuiltinLibraries_Peer", BM_BuiltinLibraries_Peer)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_BuiltinLibraries_OurGlslOnly", BM_BuiltinLibraries_OurGlslOnly)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_BuiltinLibraries_TranslationOnly", BM_BuiltinLibraries_TranslationOnly)
      ->Unit(benchmark::kMillisecond);
  AddPair("newLibraryWithSource on the 44 built-in effects vs the viewer's GLSL compiled and linked",
          "BM_BuiltinLibraries_Ours", "BM_BuiltinLibraries_Peer", 1.25);
}

BenchSetup setup(Setup);

}  // namespace
