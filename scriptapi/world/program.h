// Program reset, reproducible random numbers, writes into an added object's
// vertex and index buffers under a lock, an added object rendered into a
// script's pixel bytes, the placement and texts of world and added objects,
// the play parameters, the background and two dynamic-light settings.
#pragma once

class CObject3D;
class CVertexBuffer;
struct Variable;

// The one buffer lock a script holds: the added object and its vertex buffer
// (both null when none).
extern CObject3D* objlock;
extern CVertexBuffer* vblock;
// Texts scripts gave world and added objects, one heap copy an entry.
enum { SCRIPT_OBJECT_TEXTS = 8192 };
extern char* str_objects[SCRIPT_OBJECT_TEXTS];
extern char* str_objects_added[SCRIPT_OBJECT_TEXTS];
// The texture slot shown as the view's background, negative the built-in one.
extern int SETBACKGROUND;

// Forgets the lock (play stops; the object or its buffer goes).
void ScriptUnlockBuffers();
// Registers the release of the lock with the objects' drops (start-up).
void RegisterBufferLockDrop();

int script_reinit(Variable* args);
int script_cleanup_funcs(Variable* args);
int script_cleanup_mainfuncs(Variable* args);
int script_cleanup_var(Variable* args);
int script_rand(Variable* args);
int script_randsign(Variable* args);
float script_floatrand(Variable* args);
float script_floatrand2(Variable* args);
float script_floatrand3(Variable* args);
int script_lockindices(Variable* args);
int script_unlockindices(Variable* args);
int script_set_indices(Variable* args);
int script_lockvertices(Variable* args);
int script_unlockvertices(Variable* args);
int script_set_vertex(Variable* args);
int script_set_normal(Variable* args);
int script_set_texcoo(Variable* args);
int script_render_to_texture(Variable* args);
int script_set_object_position(Variable* args);
int script_set_object_rotation(Variable* args);
int script_set_object_added_position(Variable* args);
int script_set_object_added_rotation(Variable* args);
int script_set_object_added_position_added(Variable* args);
int script_set_object_added_start_position(Variable* args);
int script_set_object_start_position(Variable* args);
int script_set_object_text(Variable* args);
int script_set_object_added_text(Variable* args);
int script_param_state(Variable* args);
int script_set_background(Variable* args);
int script_full_draw(Variable* args);
int script_recurs_niter_draw(Variable* args);
