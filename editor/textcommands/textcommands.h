// The editor's keyword command language: one line run on a scene, its word
// split, the tail keyword table with the compaction of the edit log, and the
// stretch of the selected vertices that the scale keys and the gizmo use.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;
class QEL;

// Runs one command line on the scene: 1 when a command ended the line, 0 when
// none did (an unknown keyword, UNDO, or a command that let the dispatch go on).
// Tabs, CR and LF are dropped from the line before it is split.
unsigned char script_command(const char* line, QEL* scene);
// True when the last line script_command ran was refused, with a message, for
// words out of range (it changed nothing).
bool script_refused();

// Splits the line into words[0], words[1] ... (each at least 128 bytes, cleared
// by the caller; a word keeps 127 characters) and returns the word count. Spaces
// inside parentheses do not split; a space at the start or after another gives an
// empty word; at most 4096 words; a token longer than 256 characters ends the split.
int str_parse_space2(const char* line, char** words);

// Stretches the selected vertices (tag not 0) of the object along the axis about
// their mean, by (R + amount) / R with R the object's radius (stored back into
// it); the morph keys follow (only the current key while Shift is held), the
// principal axes of the selection go to AxisX, AxisY, AxisZ, then the normals
// are recomputed (the selection kept) and the object marked changed. A mean
// that is not a finite number shows "Nan found in vertices, can not proceed.
// Clean the mesh." and changes nothing. With no vertex selected, or every
// vertex at the origin (R 0), only the normals are recomputed.
void script_ScaleVertices(CObject3D* object, CVector axis, float amount);

// The tail keywords of the command language, ended by a null entry.
enum { SCRIPT_STRINGS = 90 };
extern const char* const script_strings[SCRIPT_STRINGS + 1];
// Index of `text` in script_strings (exact), or -666.
int script_getIdstr(const char* text);
// True for the script_strings indexes that an UNDO line right after cancels.
bool test_undo_ok(int index);
// Compacts the edit log in place: an undoable line followed by UNDO goes with it.
// The scan never steps back, so of A, B, UNDO, UNDO only B and its UNDO go.
void script_clean();
