// The 44 built-in effects read and compiled for the viewer (read_shader and the pass
// getters) beside glslang parsing and validating the GLSL texts that compile emits, and
// the heap bytes one compiled effect keeps, printed beside the size of its texts.
#include <benchmark/benchmark.h>
#include <malloc.h>  // Required for: malloc_usable_size()
#include <stdio.h>
#include <stdlib.h>

#include <atomic>

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include <string>
#include <vector>

#include "pairs.h"
#include "render/builtin_effects.h"
#include "shader/vertexprogram.h"

// Counting allocator: glibc's own functions underneath, the usable size of every block
// added or taken while a measure runs (the release build; none under the sanitizers).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHADER_BENCH_NO_COUNT 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SHADER_BENCH_NO_COUNT 1
#endif

namespace {
std::atomic<bool> counting{false};
std::atomic<long long> live{0};
}  // namespace

#ifndef SHADER_BENCH_NO_COUNT
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
  void* p = __libc_malloc(n);
  if (p && counting.load(std::memory_order_relaxed)) live += static_cast<long long>(malloc_usable_size(p));
  return p;
}
void* calloc(size_t n, size_t m) {
  void* p = __libc_calloc(n, m);
  if (p && counting.load(std::memory_order_relaxed)) live += static_cast<long long>(malloc_usable_size(p));
  return p;
}
void* realloc(void* old, size_t n) {
  const bool on = counting.load(std::memory_order_relaxed);
  const long long before = old && on ? static_cast<long long>(malloc_usable_size(old)) : 0;
  void* p = __libc_realloc(old, n);
  if (on && p) live += static_cast<long long>(malloc_usable_size(p)) - before;
  else if (on && n == 0) live -= before;
  return p;
}
void free(void* p) {
  if (p && counting.load(std::memory_order_relaxed)) live -= static_cast<long long>(malloc_usable_size(p));
  __libc_free(p);
}
}
#endif

namespace {

const unsigned int kViewer = 0x43801;
const unsigned int kEditor = 0x1043800;

struct Stage {
  std::string text;
  EShLanguage language;
};

// Compiles one effect for the viewer as the rendering interface does (the finished
// texts kept, the rest released) and takes every pass text; the size of the texts.
size_t CompileEffect(const char* source, std::vector<Stage>* stages) {
  CVertexProgram* vp = new CVertexProgram();
  vp->reset(-1);
  size_t bytes = 0;
  if (vp->read_shader(source, kViewer) && vp->keep_texts()) {
    for (int p = 0; p < vp->get_pass_count(); ++p) {
      char* vertex = vp->get_string_vsh(p);
      char* fragment = vp->get_string_psh(p);
      if (vertex) bytes += strlen(vertex);
      if (fragment) bytes += strlen(fragment);
      if (stages && vertex) stages->push_back({vertex, EShLangVertex});
      if (stages && fragment) stages->push_back({fragment, EShLangFragment});
      free(vertex);
      free(fragment);
    }
  }
  vp->Free();
  delete vp;
  return bytes;
}

const std::vector<Stage>& EmittedTexts() {
  static std::vector<Stage> stages;
  if (stages.empty())
    for (int i = 0; i < BUILTIN_COUNT; ++i) CompileEffect(BUILTIN[i].source, &stages);
  return stages;
}

// glslang's front end on one text: parse, type-check and validate as desktop GLSL 1.10.
bool Validate(const Stage& s) {
  glslang::TShader shader(s.language);
  const char* text = s.text.c_str();
  shader.setStrings(&text, 1);
  return shader.parse(GetDefaultResources(), 110, false, EShMsgDefault);
}


void Register() {
  glslang::InitializeProcess();
  const std::vector<Stage>& stages = EmittedTexts();
  for (const Stage& s : stages) {
    if (!Validate(s)) {
      fprintf(stderr, "glslang refuses an emitted text:\n%s\n", s.text.c_str());
      abort();
    }
  }
  benchmark::RegisterBenchmark("read_shader_viewer/44_effects", [](benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
      for (int i = 0; i < BUILTIN_COUNT; ++i) bytes += CompileEffect(BUILTIN[i].source, nullptr);
      benchmark::DoNotOptimize(bytes);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("glslang_parse_validate/44_effects", [](benchmark::State& state) {
    const std::vector<Stage>& texts = EmittedTexts();
    for (auto _ : state) {
      int valid = 0;
      for (const Stage& s : texts) valid += Validate(s);
      benchmark::DoNotOptimize(valid);
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("read_shader + getters, 44 built-in effects, vs glslang validating their GLSL",
          "read_shader_viewer/44_effects", "glslang_parse_validate/44_effects", 0.5);

  // Bytes one compiled effect keeps until Free: the record and what read_shader, the
  // release of what the getters do not read, and the getters leave allocated, for each
  // built-in effect with the viewer and the editor words. The table goes to stderr once;
  // the counters hold the largest.
  benchmark::RegisterBenchmark("retained_bytes/44_effects", [](benchmark::State& state) {
    static bool printed = false;
    size_t largest = 0, largest_texts = 0;
    for (auto _ : state) {
      for (int i = 0; i < BUILTIN_COUNT; ++i) {
        size_t retained[2] = {}, texts = 0;
        const unsigned int words[2] = {kViewer, kEditor};
        for (int w = 0; w < 2; ++w) {
          live = 0;
          counting = true;
          CVertexProgram* vp = new CVertexProgram();
          vp->reset(-1);
          if (vp->read_shader(BUILTIN[i].source, words[w])) vp->keep_texts();
          for (int p = 0; p < vp->get_pass_count(); ++p) {
            char* vertex = vp->get_string_vsh(p);
            char* fragment = vp->get_string_psh(p);
            if (w == 0) texts += (vertex ? strlen(vertex) : 0) + (fragment ? strlen(fragment) : 0);
            free(vertex);
            free(fragment);
          }
          counting = false;
          retained[w] = static_cast<size_t>(live.load());
          vp->Free();
          delete vp;
          if (retained[w] > largest) largest = retained[w], largest_texts = texts;
        }
        if (!printed)
          fprintf(stderr, "retained %-24s viewer %8zu  editor %8zu  viewer texts %6zu\n", BUILTIN[i].name,
                  retained[0], retained[1], texts);
      }
      printed = true;
    }
    state.counters["largest_retained_bytes"] = static_cast<double>(largest);
    state.counters["its_text_bytes"] = static_cast<double>(largest_texts);
    state.counters["record_bytes"] = static_cast<double>(sizeof(CVertexProgram));
  })->Unit(benchmark::kMillisecond)->Iterations(3);
}

const BenchSetup setup(Register);

}  // namespace
