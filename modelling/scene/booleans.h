// The booleans between the current and the previous world object of a scene:
// the worker pair, the clean-up of each result, the cut by selected faces, the
// placement of the results in the operands' slots, the split, and the forms
// the edit log replays.
#pragma once

class CObject3D;
class QEL;
struct CBSPVolumic;

// The workers' results (null: an empty result). Cleared before the workers
// start and read once after both have been joined; the caller then owns them.
extern CObject3D* thread_obj1;
extern CObject3D* thread_obj2;
// 1 while a full variant runs: every worker copies it into its tree's FullCut.
extern unsigned char boolean_full;
// The tree record of the first split worker: SplitBias 1, FullCut 0.
extern CBSPVolumic BSP;

// For tests: asked before worker 1 or 2 starts; false makes the start fail as
// if the system refused the thread. Null: every start is tried.
extern bool (*BooleanWorkerStartHook)(int worker);

// The worker entry points (argument unused). A is the current, B the previous
// world object of the scene the pair runs on; each worker cuts its own copies.
// Every operand stands for its solid (SolidOrientation), whatever its kind.
// Add and sub: A's pieces by B into thread_obj1, B's by A into thread_obj2,
// both cleaned by PostBool: for the add each part outside the other (the
// union), for the sub A's part outside B and B's part inside A, turned over
// (A less B). While GHOST_MANIA is on, each add result carries as its ghost
// (child1) the shape its operand had before its first add. Cut: A's pieces
// inside and outside B, raw; the first worker uses the global BSP.
void* ThreadBooleanAdd1Proc(void*);
void* ThreadBooleanAdd2Proc(void*);
void* ThreadBooleanSub1Proc(void*);
void* ThreadBooleanSub2Proc(void*);
void* ThreadBooleanCut1Proc(void*);
void* ThreadBooleanCut2Proc(void*);

enum { BOOLEAN_PAIR_ADD = 0, BOOLEAN_PAIR_SUB = 1, BOOLEAN_PAIR_CUT = 2 };
// Clears thread_obj1 and thread_obj2, starts the pair's two workers on the
// scene's operands and joins both. A worker that cannot start runs on the
// calling thread instead, with the same result. False (both results null) for
// a pair outside the three, operands that are not two valid world objects, or
// a worker that failed (out of memory).
bool BooleanWorkerPair(QEL* scene, int pair);

// The clean-up of a result: welds, coplanar merges within each face group
// (nL), degenerate faces removed, each merge and removal taken only where it
// keeps the part's surface and border (the seam with the other part). A new
// object, or null when the weld leaves nothing; r keeps its faces but loses
// its marks.
CObject3D* PostBool(CObject3D* r);

// World object `object` cut by the selected faces of world object `cutter`:
// the pieces inside the selection's volume (the object's orientation), cleaned.
// An unchanged copy when the cutter's selected faces make no object; null for
// a cutter without selected faces, an index outside the table, or no piece.
CObject3D* BoolSelected(QEL* scene, int object, int cutter);

// The scene's current and previous world objects can be the operands:
// multiple selection off and two different indices of filled world slots.
bool BooleanOperands(const QEL* scene);
// Both operands have a selected face.
bool BooleanSelectedFaces(const QEL* scene);
// The split's second part has a world slot to go to.
bool BooleanSplitFits(const QEL* scene);

// How the command placed the results: for A (first) and B (second), 1 when
// the result took the operand's slot, 0 when the operand was removed.
struct BooleanMarks {
  int first = 1, second = 1;
};

// Add (sub false) or sub on the scene's operands, in the mode boolean_full
// gives, ghosts kept by the add while GHOST_MANIA is on; results placed in
// the operands' slots. False, with nothing changed, when BooleanOperands
// refuses or a worker failed.
bool BooleanAddSub(QEL* scene, bool sub, BooleanMarks* marks);
// Cut selected: A cut by B's selected faces and B by A's, on the calling
// thread, placed as add and sub place theirs. False, with nothing changed,
// unless BooleanOperands and BooleanSelectedFaces hold.
bool BooleanCutSelected(QEL* scene, BooleanMarks* marks);
// The split: A's pieces inside B (B's faces looking out) take A's slot, those
// outside are appended under A's name; B and the indices stay. False, with
// nothing changed, for operands BooleanOperands refuses, a full world table or
// a failed worker.
bool BooleanSplit(QEL* scene);

// The keyword forms: add, sub and split on the scene's current and previous
// world objects, fast mode, no undo record.
void BooleanAdd(QEL* scene);
void BooleanSub(QEL* scene);
void WazaBool(QEL* scene);
