// Scene scripts played as the editor plays them, on a scene a test builds in
// code: the editor's table with five test built-ins after its last one (emit,
// emitf, emits, emitv, emitm), OPEN, LOOP frames and CLOSE through the play
// path, and what each phase left: the values emitted, the run-time error with
// its function, operation and printed line, and the program's globals. The
// same script in the three executors, compared.
#pragma once

#include <functional>
#include <string>
#include <vector>

class Program;

namespace play {

// One emitted value: kind 'i', 'f', 's', 'v' (3 floats) or 'm' (16 floats).
struct Emitted {
  char kind = 'i';
  int i = 0;
  std::vector<float> f;
  std::string s;
};

// What one phase (OPEN, a LOOP frame, CLOSE) left.
struct Phase {
  std::string name;
  std::vector<Emitted> emitted;
  std::string error, error_fn, printed;
  int error_op = -1;  // the operation index the printed line names
  std::vector<std::string> globals;  // one line per global, floats marked with '~'
};

struct Run {
  bool compiled = false;
  int mode = -1;  // the compile mode the program got (a machine without native code falls back)
  std::string messages;  // the compile messages when it did not compile
  std::vector<Phase> phases;
  // Everything emitted over the phases, in order.
  std::vector<Emitted> All() const;
};

// The scene build a run starts from: called on the emptied editor scene,
// before the script compiles.
using SceneBuild = std::function<void()>;

// A frame drawn after each LOOP, as a phase of its own named FRAME: the test
// draws with the compiled program (clone functions installed in code, one
// clone pass...); what the script emits meanwhile is that phase's.
using FrameStep = std::function<void(Program*)>;

// The frame the editor's play draws after a LOOP in a calculated scene, on the
// recording device: the scene's view from Camera to Target, then RenderScene. The
// draw callbacks, clone pre-shaders and shader functions and the pass hooks run
// where the editor runs them; what they emit is the FRAME phase's, in their order.
void DrawnFrame(Program* program);

// Opens the recording render (640 x 480) and the play seams once per program;
// safe to call from every test.
void Open();

// Plays script on a scene fresh from build in the compile mode (0 tree, 1 byte
// code, 2 native): OPEN, loops LOOP frames (each followed by frame when given),
// CLOSE. A phase's run-time error is recorded and then taken off, as the
// editor's report takes it, so every phase runs. The scene is emptied after.
Run RunScript(const std::string& script, const SceneBuild& build, int mode, int loops = 1,
              const FrameStep& frame = nullptr);

// Empty when the runs agree: ints, texts and errors exactly, floats within the
// native code's differential margin (a relative 2e-5, against 1 below 1).
std::string Compare(const Run& a, const Run& b);

// The script in the three modes on the same scene, rebuilt before each run;
// the tree walk's run, with *differences (when given) empty when all agree.
Run RunAllModes(const std::string& script, const SceneBuild& build, int loops = 1,
                std::string* differences = nullptr, const FrameStep& frame = nullptr);

// OPEN, LOOP and CLOSE with the given bodies, and globals before them.
std::string Script(const std::string& open, const std::string& loop, const std::string& close = "",
                   const std::string& globals = "");

// The text of an emitted value, floats with six digits.
std::string Text(const Emitted& e);
// The texts of everything a run emitted, in order.
std::vector<std::string> EmittedTexts(const Run& run);

// A fixture script's text; the three modes on the scene build, their
// differences and compile messages reported as test failures.
std::string FixtureScript(const std::string& relative);
Run PlayFixture(const std::string& relative, const SceneBuild& build, int loops = 1);

}  // namespace play
