// The objects scene and side-panel scripts make, and the current object their
// editing built-ins act on. The current object is checked against its slot of
// the acting scene at every use and dropped when its object is released, so
// it never outlives the object it names.
#pragma once

class CObject3D;
struct Variable;

extern CObject3D* object_create;
extern int added_create, world_create;

// The largest vertex and face count of a script-made object.
enum { SCRIPT_MESH_MAX_COUNT = 4194304 };

// The current object when it is still the object of its slot in the acting
// scene; otherwise null, and the current object is cleared.
CObject3D* ScriptCurrentObject();
// Makes obj, at index of the table (SCRIPT_WORLD_TABLE or SCRIPT_ADDED_TABLE),
// the current object; a null obj clears it.
void ScriptSetCurrentObject(CObject3D* obj, int table, int index);
// Puts a new object into the current object's added slot: the old one is
// released and the new one becomes current.
void ScriptReplaceCurrentObject(CObject3D* replacement);
// Registers the drop that clears the current object when its object is released.
void RegisterCurrentObjectDrop();

int script_new_object(Variable* args);
int script_new_object_a(Variable* args);
int script_new_object_w(Variable* args);
int script_modify_object(Variable* args);
int script_new_sphere(Variable* args);
int script_new_cube(Variable* args);
int script_new_grid(Variable* args);
int script_new_tore(Variable* args);
int script_new_duplicate(Variable* args);
int script_set_object1(Variable* args);
int script_set_object2(Variable* args);
int script_set_object3(Variable* args);
int script_set_object4(Variable* args);
int script_set_replicate(Variable* args);
int script_new_object1(Variable* args);
int script_new_object2(Variable* args);
int script_new_object3(Variable* args);
int script_new_object4(Variable* args);
int script_new_replicate(Variable* args);
int script_scale_add(Variable* args);
int script_select_object(Variable* args);
int script_select_world(Variable* args);
int script_settagshadow(Variable* args);
int script_envmap(Variable* args);
int script_invorientation(Variable* args);
int script_set_status(Variable* args);

// The scene tabs' part of the current object: saved with a tab and put back
// (flag 1, checked against its slot at its next use), or none for a fresh tab.
long CurrentObjectTabBytes();
void SaveCurrentObjectTab(void* block);
void LoadCurrentObjectTab(const void* block, int flag);
