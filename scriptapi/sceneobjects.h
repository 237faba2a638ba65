// Objects that built-ins put into or take out of a scene's tables: one way of
// appending (a full table refused with its message) and one release, which
// first tells every family that keeps a pointer or index to the object.
#pragma once

class CObject3D;
class QEL;

enum { SCRIPT_WORLD_TABLE = 0, SCRIPT_ADDED_TABLE = 1 };

// Stores obj at the table's count, sets its Modified flag and grows the count:
// the new index. A full table (8192) gets the table's message blamed on name,
// obj is not taken (the caller keeps it), and the result is -1.
int ScriptAppendObject(QEL* scene, int table, CObject3D* obj, const char* name);

// Called before an object of a scene's table is released: a family drops what
// it keeps of it.
typedef void (*ScriptObjectDrop)(const QEL* scene, int table, int index, const CObject3D* obj);
// False when the drop is null, already registered, or 16 are.
bool ScriptAddObjectDrop(ScriptObjectDrop drop);

// Releases obj, which stands at index of the scene's table (-1 when it stands
// nowhere): the drops are called, then its mesh, its collision and sphere trees
// and its partition are freed and the object deleted. The caller clears or
// replaces the table entry. Nothing for null.
void ScriptReleaseObject(const QEL* scene, int table, int index, CObject3D* obj);
