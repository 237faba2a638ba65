// The 44 built-in effects read and compiled for the viewer (read_shader and the pass
// getters) beside glslang parsing and validating the GLSL texts that compile emits, and
// the heap bytes one compiled effect keeps, printed beside the size of its texts.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include <string>
#include <vector>

#include "pairs.h"
#include "render/builtin_effects.h"
#include "shader/vertexprogram.h"

namespace {

const unsigned int kViewer = 0x43801;

struct Stage {
  std::string text;
  EShLanguage language;
};

// Compiles one effect for the viewer and takes every pass text; the size of the texts.
size_t CompileEffect(const char* source, std::vector<Stage>* stages) {
  CVertexProgram* vp = new CVertexProgram();
  vp->reset(-1);
  size_t bytes = 0;
  if (vp->read_shader(source, kViewer)) {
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

// Heap bytes in use, from the allocator's own count (small blocks and mapped ones).
size_t HeapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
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

  // Bytes one compiled effect keeps until Free: the record and what read_shader allocated.
  benchmark::RegisterBenchmark("retained_bytes/TNL", [](benchmark::State& state) {
    int index = 0;
    while (index < BUILTIN_COUNT && strcmp(BUILTIN[index].name, "TNL")) ++index;
    size_t retained = 0, texts = 0;
    for (auto _ : state) {
      size_t before = HeapInUse();
      CVertexProgram* vp = new CVertexProgram();
      vp->reset(-1);
      vp->read_shader(BUILTIN[index].source, kViewer);
      retained = HeapInUse() - before;
      texts = 0;
      for (int p = 0; p < vp->get_pass_count(); ++p) {
        char* vertex = vp->get_string_vsh(p);
        char* fragment = vp->get_string_psh(p);
        texts += (vertex ? strlen(vertex) : 0) + (fragment ? strlen(fragment) : 0);
        free(vertex);
        free(fragment);
      }
      vp->Free();
      delete vp;
    }
    state.counters["retained_bytes"] = static_cast<double>(retained);
    state.counters["record_bytes"] = static_cast<double>(sizeof(CVertexProgram));
    state.counters["text_bytes"] = static_cast<double>(texts);
  })->Unit(benchmark::kMillisecond)->Iterations(20);
}

const BenchSetup setup(Register);

}  // namespace
