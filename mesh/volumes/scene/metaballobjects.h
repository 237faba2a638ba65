// Metaball objects of the scene: balls, tubes, and objects turned into balls.
#pragma once

#include "foundation/vector.h"

class CObject3D;
class QEL;

// Takes the editor's undo record (backup_undo) before each ball is appended.
// The editor installs it at start-up; unset, no undo step is taken.
typedef void (*MetaballUndoFunction)(int id, int value);
extern MetaballUndoFunction MetaballUndoHook;

enum {
  METABALL_POSITIVE = 666,  // status of a "BALL +" object
  METABALL_NEGATIVE = 667,  // status of a "BALL -" object
  METABALL_UNDO_ADD = 345,  // the editor's metaball-add command
};

// A positive ("BALL +") or negative ("BALL -") ball of the given radius
// appended to the scene's world table, in scene tab layer, after one undo
// step. The new object's index, or -1 with nothing taken or added when the
// table is full or the scene is null.
int AddMetaBall(QEL* scene, CVector centre, float radius, int layer);
int SubMetaBall(QEL* scene, CVector centre, float radius, int layer);

// Two positive balls at a and b, each its own undo step, joined by a world
// link. The first ball's index, or -1 with nothing made unless both fit.
int AddMetaBallTube(QEL* scene, CVector a, CVector b, float radius, int layer);

// The object's oriented bounding box in world space: its centre and three
// half-axis vectors (null outputs are skipped). Every face tag is left at 1,
// the vertex tags as the box fit leaves them. False, with the object and the
// outputs untouched, for a null object or a face corner outside the vertex
// array.
bool OrientedVectors(CObject3D* obj, CVector* centre, CVector* axis0, CVector* axis1, CVector* axis2);

// The editor state the conversion reads.
struct MetaballEditorState {
  int selectionMode;    // TOGGLE_SELECTION: one ball or tube per selected object
  int addedMode;        // TOGGLE_ADDED: objects come from the added table
  int treeEditMode;     // TOGGLE_TREEEDIT: the fill mode does nothing
  const int* selected;  // WorldObjectSelected, one flag per table entry (8192)
  int current;          // the current object's index
  int layer;            // the current scene tab, given to every new ball
};

// Turns objects into metaballs (MegaFunction). In selection mode every
// selected object becomes one ball or one tube fitted to its oriented box;
// otherwise the current object is filled with small balls found by vertical
// rays. *calcMetaballs is set to 1 whenever the preview must be rebuilt. The
// number of balls made.
int MetaballsFromObjects(QEL* scene, const MetaballEditorState& state, int* calcMetaballs);
