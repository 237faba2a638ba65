// Render states for scripts that draw for themselves: blending, alpha test,
// depth, culling, the drawing surface and stencil, each one state of the
// renderer; the machine-state switch of the quad built-ins, the clones'
// culling, the effect-sharing switch and the play clock.
#pragma once

struct Variable;

// 1: the quad built-ins set and restore their own states (1 at start and when
// a scene loads; kept with each scene tab).
extern int MACHINE_STATE;
// Stored by forceTreeStencilShadows.
extern int NO_FULL_GPU_SHADOWS;

int script_set_alpha_blending(Variable* args);
int script_set_alpha_test(Variable* args);
int script_zbuffer(Variable* args);
int script_render(Variable* args);
int script_stencil(Variable* args);
int script_culloff(Variable* args);
int script_cullccw(Variable* args);
int script_cullcw(Variable* args);
int script_clone_culloff(Variable* args);
int script_clone_cullccw(Variable* args);
int script_clone_cullcw(Variable* args);
int script_machine_flush(Variable* args);
int script_machine_state(Variable* args);
int script_machine_stencil_shadows(Variable* args);
int script_auto_clone_shaders(Variable* args);
float script_get_ticks(Variable* args);
