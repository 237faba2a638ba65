// Where scripts run and what they print: the platform queries (Linux, a
// recent platform, the editor, at least the OpenGL ES 3.0 feature level), the
// frame-timer restart, single settings (the collision meshes' partition depth,
// shared level-of-detail shaders), and the traces.
#pragma once

struct Variable;

// The count of debug lines printed so far (0 at start).
int ScriptDebugLines();
void ResetScriptDebugLines();

int script_get_macosx(Variable* args);
int script_get_win32(Variable* args);
int script_get_linux(Variable* args);
int script_get_os(Variable* args);
int script_is_web(Variable* args);
int script_get_gles(Variable* args);
int script_set_highp(Variable* args);
int script_get_recentmodible(Variable* args);
int script_is_editor(Variable* args);
// The graphics processor's score: four passes of 1,504 draws of 16 full-surface
// quads with two long pixel shaders into the first off-screen surface, the best
// of 8091 / milliseconds (a pass of 0 ms counts as 1 ms). 0 without a video
// device or when an effect does not compile; refused on a script thread.
int script_get_gflops(Variable* args);
// The milliseconds of a pass, read from the renderer's frame-rate clock; tests
// set their own.
extern float (*GflopsPassClock)();
int script_reset_timer(Variable* args);
int script_set_depth_env(Variable* args);
int script_same_shd(Variable* args);
// Entry nl of the lights last chosen for a world object (-1 unused); of an added
// object's world object, -666 when it stands in none.
int script_get_light_world(Variable* args);
int script_get_light_added(Variable* args);
int script_logstrX(Variable* args);
int script_logstr(Variable* args);
int script_logstri(Variable* args);
int script_logstrf(Variable* args);
int script_fn_log(Variable* args);
int script_fn_logi(Variable* args);
int script_fn_logi8(Variable* args);
