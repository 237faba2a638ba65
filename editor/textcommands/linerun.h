// The budget of the command lines: what a replay, a typed line or a script
// queue may make the scene's meshes grow to, and the run of one line within it
// and within memory, taken back whole when it passes either.
#pragma once

class QEL;

// The meshes of the scene (objects, vertex and face records of both tables)
// that command lines may grow it to: 1 GiB. Tests and the fuzzer lower it.
extern long long LineMeshCap;

// The bytes the scene's meshes take, counted at their record sizes.
long long SceneMeshBytes(const QEL* scene);

// Runs one line as script_command does. A line that makes the scene's meshes
// grow past LineMeshCap, or whose work runs out of memory, is taken back: the
// tables, the objects the line released or acted on (those up to 64 MB: a
// larger one it edited in place stays edited), the current and previous
// objects, the table, selection and editing modes and the selection flags are
// as before it; a message says why, the result is 0 and script_refused()
// holds.
unsigned char script_command_guarded(const char* line, QEL* scene);

// A line a scene script collected (GenScriptDo): run as script_command_guarded
// runs it, with the model files of IMPORT3D OPEN and LOADBANK OPEN named through
// the scripts' path check, and the bank lines (LOADBANK, GETBANK) doing nothing
// but a log line.
unsigned char script_command_scene_script(const char* line, QEL* scene);
// True while such a line runs.
bool CommandLineFromSceneScript();
