#include "play_harness.h"

#include "differential.h"
#include "fixture.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sstream>

#include "editor/prog/translate.h"
#include "editor/state/hooks_tabs.h"
#include "editor/state/modes.h"
#include "editor/tabs/animkeys.h"
#include "editor/tabs/scriptanim.h"
#include "editor/tabs/scriptedit.h"
#include "foundation/globals.h"
#include "platform/kit/screen.h"
#include "render/api.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/renderscene.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/native.h"
#include "script/playmode.h"
#include "script/program.h"
#include "script/registry.h"
#include "script/scriptlog.h"
#include "scriptapi/world/cloneshaders.h"  // Required for: InstallSceneFunctionRunner()
#include "recording_render.h"
#include "scene_tables.h"
#include "temp_dir.h"

namespace play {

namespace {

std::vector<Emitted>* sink = nullptr;

void Push(const Emitted& e) {
  if (sink) sink->push_back(e);
}
int Emit(Variable* a) {
  Emitted e;
  e.i = a[0].ival;
  Push(e);
  return 0;
}
int EmitF(Variable* a) {
  Emitted e;
  e.kind = 'f';
  e.f = {a[0].fval};
  Push(e);
  return 0;
}
int EmitS(Variable* a) {
  Emitted e;
  e.kind = 's';
  e.s = a[0].text ? a[0].text : "(null)";
  Push(e);
  return 0;
}
int EmitStruct(Variable* a, char kind, int n) {
  Emitted e;
  e.kind = kind;
  if (a[0].fdata && a[0].size >= 4 * n) e.f.assign(a[0].fdata, a[0].fdata + n);
  Push(e);
  return 0;
}
int EmitV(Variable* a) { return EmitStruct(a, 'v', 3); }
int EmitM(Variable* a) { return EmitStruct(a, 'm', 16); }

TranslationVars table[REGISTRY_SIZE + 5];

const TranslationVars* Table() {
  if (!table[0].text) {
    memcpy(static_cast<void*>(table), Translate, sizeof(TranslationVars) * REGISTRY_LAST_END);
    const TranslationVars rows[6] = {
        {TR_FUNCTION, "int emit(int v)", nullptr, nullptr, Emit, nullptr, nullptr},
        {TR_FUNCTION, "int emitf(float v)", nullptr, nullptr, EmitF, nullptr, nullptr},
        {TR_FUNCTION, "int emits(char *s)", nullptr, nullptr, EmitS, nullptr, nullptr},
        {TR_FUNCTION, "int emitv(vector v)", nullptr, nullptr, EmitV, nullptr, nullptr},
        {TR_FUNCTION, "int emitm(matrix m)", nullptr, nullptr, EmitM, nullptr, nullptr},
        {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    memcpy(static_cast<void*>(table + REGISTRY_LAST_END), rows, sizeof rows);
  }
  return table;
}

std::string Num(float v) {
  if (v != v) return "nan";
  if (v == 0) return "0";
  std::ostringstream s;
  s << v;
  return s.str();
}

std::vector<std::string> Globals(const Program* p) {
  std::vector<std::string> out;
  if (!p) return out;
  for (int g = 0; g < p->nglobals; g++) {
    const Variable& v = p->globals[g];
    std::ostringstream s;
    s << (v.name ? v.name : "") << " " << v.ival << " ~" << Num(v.fval);
    if (v.type == VAR_STRING && v.text) s << " \"" << v.text << "\"";
    const int words = v.type == VAR_STRUCT ? v.size / 4 : v.size * (v.dim2 > 0 ? v.dim2 : 1);
    if (v.type == VAR_INT_ARRAY && v.idata)
      for (int i = 0; i < words; i++) s << " " << v.idata[i];
    if ((v.type == VAR_FLOAT_ARRAY || v.type == VAR_STRUCT) && v.fdata)
      for (int i = 0; i < words; i++) s << " ~" << Num(v.fdata[i]);
    out.push_back(s.str());
  }
  return out;
}

void Reset() {
  ReleaseScriptPrograms();
  ANIM_Kill();
  EmptyScene();
  // Tags an earlier script set on objects that are gone.
  memset(Scene.WorldTags, 0, sizeof Scene.WorldTags);
  memset(Scene.AddedTags, 0, sizeof Scene.AddedTags);
  Scene.CleanUpdates();
  Scene.Renderer = &Render;
  SceneSlotsBind(&Scene);
  Scene.anim = &Anim;
  ActualScene = &Scene;
  ANIM = 0;
  TAG_ANIM_EXECUTESCRIPT = 1;
  Text_script_anim.Set("");
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  function_in_execution = nullptr;  // the released programs' functions
  CleanDebug();
}

// One phase: what it emitted and printed, the error it left, the globals.
template <class Body>
Phase Record(const char* name, Body body) {
  Phase p;
  p.name = name;
  sink = &p.emitted;
  testing::internal::CaptureStdout();
  body();
  p.printed = testing::internal::GetCapturedStdout();
  sink = nullptr;
  p.error = SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : "";
  p.error_fn = SCRIPT_RUNTIME_ERROR_FN ? SCRIPT_RUNTIME_ERROR_FN : "";
  const size_t open = p.printed.find('[');
  if (open != std::string::npos) p.error_op = atoi(p.printed.c_str() + open + 1);
  p.globals = Globals(AnimProg);
  // Taken as the editor's report takes it, so that the next phase runs.
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  return p;
}

void NoSleep(int) {}

// The run as text: every float marked with '~'.
std::string Outcome(const Run& r) {
  std::ostringstream s;
  s << (r.compiled ? "compiled" : "refused: " + r.messages) << "\n";
  for (const Phase& p : r.phases) {
    s << p.name << "\n";
    for (const Emitted& e : p.emitted) s << Text(e) << "\n";
    s << "error " << p.error << " / " << p.error_fn << " / " << p.error_op << "\n" << p.printed;
    for (const std::string& g : p.globals) s << g << "\n";
  }
  return s.str();
}

}  // namespace

std::string Text(const Emitted& e) {
  std::ostringstream s;
  if (e.kind == 'i') s << e.i;
  else if (e.kind == 's') s << e.s;
  else
    for (size_t k = 0; k < e.f.size(); k++) s << (k ? "," : "") << "~" << Num(e.f[k]);
  return s.str();
}

std::vector<std::string> EmittedTexts(const Run& run) {
  std::vector<std::string> out;
  for (const Emitted& e : run.All()) out.push_back(Text(e));
  return out;
}

std::string FixtureScript(const std::string& relative) {
  const std::vector<unsigned char> bytes = ReadFixture(relative);
  return std::string(bytes.begin(), bytes.end());
}

Run PlayFixture(const std::string& relative, const SceneBuild& build, int loops) {
  Open();
  std::string differences;
  Run run = RunAllModes(FixtureScript(relative), build, loops, &differences);
  EXPECT_EQ(differences, "") << relative;
  EXPECT_TRUE(run.compiled) << run.messages;
  return run;
}

std::vector<Emitted> Run::All() const {
  std::vector<Emitted> all;
  for (const Phase& p : phases) all.insert(all.end(), p.emitted.begin(), p.emitted.end());
  return all;
}

void Open() {
  static bool opened = false;
  if (opened) return;
  opened = true;
  OpenRecordingRender(640, 480);
  kit::SetSleepFunction(NoSleep);
  InstallSceneFunctionRunner();  // as the editor's start-up does
  // The user data folder of the runs, removed with all in it at exit.
  static TempDir folder;
  snprintf(parentdir, sizeof parentdir, "%s", folder.path.c_str());
}

void DrawnFrame(Program*) {
  InstallSceneFunctionRunner();  // the editor's, which a case may have replaced
  MVIEW.View(::Camera, ::Target - ::Camera, 0);
  if (!Render.BEGIN()) return;
  RenderScene(true);
  Render.END();
}

Run RunScript(const std::string& script, const SceneBuild& build, int mode, int loops, const FrameStep& frame) {
  Open();
  Reset();
  Scene.shaders_init();  // the effects the editor builds at start-up and at each stop: every run starts alike
  TranslateTableHook = Table;
  if (build) build();
  const int saved = SCRIPT_PLAY_MODE_OVERRIDE;
  SCRIPT_PLAY_MODE_OVERRIDE = mode;
  Run r;
  Text_script_anim.Set(script.c_str());
  r.compiled = AnimScript(1);
  if (AnimProg) r.mode = AnimProg->compile_mode;
  SCRIPT_PLAY_MODE_OVERRIDE = saved;
  if (!r.compiled) {
    for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) r.messages += std::string(e->data) + "\n";
  } else {
    r.phases.push_back(Record("OPEN", [] {
      ANIM_Start();
      ANIM = 1;
      ANIM_DT = 0;
      StartScriptAnim();
    }));
    for (int k = 0; k < loops; k++) {
      r.phases.push_back(Record("LOOP", [] { ANIM_Play(); }));
      if (frame) r.phases.push_back(Record("FRAME", [&frame] { frame(AnimProg); }));
    }
    r.phases.push_back(Record("CLOSE", [] {
      StopScriptAnim();
      ANIM = 0;
    }));
  }
  Reset();
  TranslateTableHook = nullptr;
  return r;
}

std::string Compare(const Run& a, const Run& b) {
  const ::testing::AssertionResult same = DifferentialAgrees(Outcome(a), Outcome(b));
  return same ? "" : same.message();
}

Run RunAllModes(const std::string& script, const SceneBuild& build, int loops, std::string* differences,
                const FrameStep& frame) {
  const Run tree = RunScript(script, build, SCRIPT_COMPILE_TREE, loops, frame);
  const Run bytecode = RunScript(script, build, SCRIPT_COMPILE_BYTECODE, loops, frame);
  const Run native = RunScript(script, build, SCRIPT_COMPILE_NATIVE, loops, frame);
  if (differences) {
    // Each run in the executor it asked for, where the machine has it.
    const int native_mode = NativeSupported() ? SCRIPT_COMPILE_NATIVE : SCRIPT_COMPILE_TREE;
    if (tree.compiled && (tree.mode != SCRIPT_COMPILE_TREE || bytecode.mode != SCRIPT_COMPILE_BYTECODE ||
                          native.mode != native_mode)) {
      *differences = "compiled in modes " + std::to_string(tree.mode) + ", " + std::to_string(bytecode.mode) + ", " +
                     std::to_string(native.mode);
      return tree;
    }
    *differences = Compare(tree, bytecode);
    if (differences->empty()) *differences = Compare(tree, native);
    if (!differences->empty()) *differences = "modes differ:\n" + *differences;
  }
  return tree;
}

std::string Script(const std::string& open, const std::string& loop, const std::string& close,
                   const std::string& globals) {
  return globals + "\r\nvoid OPEN()\r\n{\r\n" + open + "\r\n}\r\n\r\nvoid LOOP()\r\n{\r\n" + loop +
         "\r\n}\r\n\r\nvoid CLOSE()\r\n{\r\n" + close + "\r\n}\r\n";
}

}  // namespace play
