// Whole-scene operations on objects: the nearest lights of the rendering
// interface, the outline object added to the scene, impostors turned back
// into copies, and the scaling of the whole edited scene by three factors.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CVegetal;
class QEL;
struct CVegetalParams;

// The light of Render nearest to p (the first strictly nearer than every
// earlier one and than 10,000,000), -1 when none is; the second form never
// answers skip.
int GetLightAdded1(CVector p);
int GetLightAdded2(int skip, CVector p);

// The highlight dialog's step: the outline object of the current added object
// (GenHighlightObj with the scene's daylight vector and Render's light
// positions), its tags cleared, appended to the added table. Its index, or -1
// when no outline comes back, the current object is missing, or the added
// table is full (then nothing is changed).
int AddHighlightObject(QEL* scene, int choice, float width);

// Replaces every impostor of the added table (only the selected ones in
// multiple-selection mode) by a copy of the added object it stands for, at the
// impostor's position and rotation. An impostor standing for an index outside
// the table is left. Says "There is nothing to do with your selection." when
// nothing was restored.
void RestoreImpostors(QEL* scene);

// The tree generator's calls that make the vegetation again at its new size;
// world generation installs them. While any is unset the scaling only moves
// the vegetation (as with keepVegetal on) and says so in the debug log.
struct VegetalGeneratorCalls {
  void (*clean)(CVegetal* v);
  void (*gen)(CVegetal* v, CVegetalParams* p, float size, int index, int level);
  bool (*isClone)(const CVegetalParams* a, float sizeA, const CVegetalParams* b, float sizeB);
  void (*clone)(CVegetal* v, CVegetalParams* p, const CVegetal* source);
};
extern VegetalGeneratorCalls VegetalGenerator;
extern const char kVegetalsOnlyMovedLine[];

// Scales the scene by (sx, sy, sz): the animation keys, the world objects (with
// their bone trees or node records), the added objects (only their positions
// with keepAdded), the stored placements, the vegetation (regenerated unless
// keepVegetal) and the lights; m, the dialog's mean factor, scales the
// vegetals' generation size. Modified objects with a NaN placement are then
// repaired, with one message.
void FullSceneScaling(QEL* scene, float m, float sx, float sy, float sz, int keepAdded, int keepVegetal);
