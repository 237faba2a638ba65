// Scene switching for scripts: the next scene file named for the script's own
// handler, the current and previous scene names, and the stop requests the
// editor's frame acts on (666 stop the play, 777 stop the scene module).
#pragma once

struct Variable;

// With a handler set: the previous name takes the pending one, the pending one
// fname, then the handler runs. Returns 0.
int script_execute_qel(Variable* args);
// 1 when the pending scene name is str exactly, else 0.
int script_cmp_loadqel(Variable* args);
// The loaded scene's name (the previous one's) written into s within its
// capacity. Returns 0.
int script_getname_qel(Variable* args);
int script_getname_prevqel(Variable* args);
// The base-scene flag while scripts act on the main scene, else 0.
int script_base_qel(Variable* args);
// Stops the play with msg as the pending error (no function named), kept in
// the debug text: -1.
int script_debug_qel(Variable* args);
// Stops the play: 0.
int script_stop_qel(Variable* args);
// Stops the running scene module, or the play when none runs: 0.
int script_stop_module(Variable* args);
