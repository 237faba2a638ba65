// The editor's keyword command language: one line run on a scene, and the
// stretch of the selected vertices that the scale keys and the gizmo use.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;
class QEL;

// Runs one command line on the scene: nonzero when a command ran, 0 when none
// did. No keyword is understood yet, so every line answers 0.
unsigned char script_command(const char* line, QEL* scene);

// Stretches the selected vertices (tag not 0) of the object along the axis about
// their mean, by (R + amount) / R with R the object's radius (stored back into
// it); then the normals are recomputed and the object marked changed. A mean
// that is not a finite number shows "Nan found in vertices, can not proceed.
// Clean the mesh." and changes nothing. With no vertex selected, or every
// vertex at the origin (R 0), only the normals are recomputed.
void script_ScaleVertices(CObject3D* object, CVector axis, float amount);

// The tail keywords of the command language, ended by a null entry.
extern const char* script_strings[];
// Index of `text` in script_strings (exact), or -666.
int script_getIdstr(const char* text);
// True for the script_strings indexes that an UNDO line right after cancels.
bool test_undo_ok(int index);
// Compacts the edit log in place: an undoable line followed by UNDO goes with it.
void script_clean();
