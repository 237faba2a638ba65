// A scene script read and prepared as the editor prepares it (against the
// editor's API table) in one compile mode, for the benchmarks that run scripts
// calling built-ins.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "editor/prog/translate.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

// A compile mode a benchmark runs its script in: the mode, its label in the
// benchmark names, its label in the pair and the pair's goal.
struct ScriptBenchMode {
  int mode;
  const char* label;
  const char* pair;
  double goal;
};

// The program of text prepared in mode, with a LOOP; null (its first message
// printed under bench) when it does not read, prepare cleanly or keep the mode.
inline Program* PrepareEditorScript(const char* text, int mode, const char* bench) {
  ActiveDebug(DEBUG_LIST);
  CleanDebug();
  Program* p = new Program();
  p->compile_mode = uint8_t(mode);
  VirtualTextFile f;
  f.Mem(text);
  const bool ok = p->ReadProgramFromFile(&f) && p->Prepare(Translate, nullptr) && list_debug_strings.Count() == 0;
  f.Free();
  if (!ok && list_debug_strings.First) printf("%s: %s\n", bench, list_debug_strings.First->data);
  ActiveDebug(DEBUG_OFF);
  CleanDebug();
  if (ok && p->loop && p->compile_mode == mode) return p;
  delete p;
  return nullptr;
}
