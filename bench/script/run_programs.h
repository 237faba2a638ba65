// The six run benchmarks written alike in the script language, Lua and
// Python (ints stay below 2^24), and our side of them: each program prepared
// once and run by tree walk (and in the other compile modes). The peers' executables register their runs and
// pair them with ours by the program's index.
#pragma once

#include <string>

class Program;
struct TranslationVars;

struct RunProgram {
  const char* name;   // benchmark label, e.g. "fib(27)"
  const char* entry;  // function to run, in every language
  bool is_float;      // the result is a float (checked within tolerance)
};

// fib(27); 4,000,000 of total += i % 7; 1,000 x 1,000 float multiply-add;
// 100,000 floats summed 100 times; 1,000,000 calls of a two-float script
// function; 1,000,000 calls of a trivial built-in.
extern const RunProgram kRunPrograms[6];
extern const char kRunLua[];
extern const char kRunPython[];

// Registers "script/run <name>" for each program; false when the script
// does not read and prepare cleanly.
bool RegisterOurRuns();
// The name our benchmark of program k is registered under.
std::string OurRunName(int k);
// The same programs compiled in native mode: "script/run native <name>".
bool RegisterOurNativeRuns();
std::string OurNativeRunName(int k);
// The same in byte-code mode: "script/run bytecode <name>".
bool RegisterOurByteCodeRuns();
std::string OurByteCodeRunName(int k);
// Our result of program k (ints read as doubles), from one untimed run.
double OurRunResult(int k);
// Registers `name`: read + prepare + compile of the 2,000-line script in the
// given compile mode, with OPEN, LOOP and CLOSE added.
void RegisterLongScriptCompile(const char* name, int mode);
// Whether a peer's result agrees with ours.
bool RunResultsAgree(int k, double ours, double peer);
// Reads and prepares text into p in the given compile mode over api; false
// when it does not read and prepare cleanly, the first message in *error.
bool PrepareProgramText(Program* p, const char* text, int mode, const TranslationVars* api,
                        std::string* error = nullptr);
