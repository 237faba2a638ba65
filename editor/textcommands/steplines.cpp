// The keyboard step move and rotate lines (TPOSX ... RNEGZ): one small or large
// step along or about an axis, on the animation path, the shaping path, the
// tagged vertices or the selected objects, whichever the editor's mode names.
#include <vector>

#include "editor/selection/vertexmoves.h"  // Required for: MoveVerticesN()
#include "editor/state/extra_modes.h"      // Required for: TOGGLE_SELECTPATHS_OBJECT
#include "editor/state/modes.h"            // Required for: TOGGLE_SELECTPATHS, TOGGLE_SELECTSHAPE
#include "editor/tabs/pathactions.h"       // Required for: DoACTPaths()
#include "editor/textcommands/lines.h"
#include "editor/textcommands/selectiontransforms.h"
#include "editor/tools/shapingactions.h"  // Required for: DoACTShaping()
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

// Indexes of TPOSX and RPOSX in script_strings; each family runs POS/NEG x, y, z.
enum { FIRST_MOVE = 58, FIRST_TURN = 64, STEPS = 6 };

// Step k of the index: 5 for x up, 4 x down, 3 y up ... 0 z down.
struct StepAxis {
  CVector v;
  float s;
};

StepAxis AxisOf(int i) {
  const int k = 5 - i;  // i: 0 TPOSX, 1 TNEGX ... 5 TNEGZ
  StepAxis a;
  a.v = k >= 4 ? CVector{1, 0, 0} : k >= 2 ? CVector{0, 1, 0} : CVector{0, 0, 1};
  a.s = k % 2 ? 1.0f : -1.0f;
  return a;
}

// The paths take the step themselves: true when one of them did.
bool PathStep(int action) {
  if (TOGGLE_SELECTPATHS == 1) {
    DoACTPaths(action, TOGGLE_SELECTPATHS_OBJECT);
    return true;
  }
  if (TOGGLE_SELECTSHAPE == 1) {
    DoACTShaping(action);
    return true;
  }
  return false;
}

int MoveLine(int index, const LineWords&, QEL* scene, const TailModifiers& m) {
  const int i = index - FIRST_MOVE;
  if (i < 0 || i >= STEPS || PathStep(i)) return 1;
  const StepAxis a = AxisOf(i);
  const CVector d = a.v * (m.large ? -a.s : -0.05f * a.s);
  if (scene->VertexTagsMode) {
    CObject3D* o = SelectedObject(scene);
    if (!o) return 1;
    // The step in the object's own axes.
    CMatrix R;
    R.Id();
    R.RotationDegre(o->Rot);
    const CVector local = d * R.Inverse4x4();
    if (m.control)
      MoveVerticesN(o, local);
    else
      script_MoveVertices(o, local);
    return 1;
  }
  if (TOGGLE_SELECTION == 1) {
    const int kept = scene->Focus;
    for (int k = 0; k < ActiveCount(scene); ++k)
      if (WorldObjectSelected[k] && ActiveObject(scene, k)) {
        scene->Focus = k;
        script_MoveSelectedWO(scene, d.x, d.y, d.z);
      }
    scene->Focus = kept;
    return 1;
  }
  script_MoveSelectedWO(scene, d.x, d.y, d.z);
  return 1;
}

// The tagged vertices turned about their mean; nothing without a tagged vertex
// (no centre).
void TurnVertices(CObject3D* o, const CVector& axis, float radians) {
  int n = 0;
  const CVector c = TaggedMean(o, &n);
  if (n == 0) return;
  CMatrix T;
  T.Id();
  T.Translation(-c);
  T.RotationAngleVecteur(axis, radians);
  T.Translation(c);
  for (int k = 0; k < o->nVertices; ++k)
    if (o->Vertices[k].tag) o->Vertices[k].Stok = o->Vertices[k].Stok * T;
  // The normal pass marks the vertex tags: the selection is kept aside.
  std::vector<int> tags((size_t)o->nVertices);
  for (int k = 0; k < o->nVertices; ++k) tags[(size_t)k] = o->Vertices[k].tag;
  o->CalculateNormals(-1);
  for (int k = 0; k < o->nVertices; ++k) o->Vertices[k].tag = tags[(size_t)k];
  o->Modified = 1;
}

int TurnLine(int index, const LineWords&, QEL* scene, const TailModifiers& m) {
  const int i = index - FIRST_TURN;
  if (i < 0 || i >= STEPS || PathStep(STEPS + i)) return 1;
  const StepAxis a = AxisOf(i);
  if (scene->VertexTagsMode) {
    // The vertices turn the other way than the objects: +s degrees.
    if (CObject3D* o = SelectedObject(scene)) TurnVertices(o, a.v, (float)m.step * 0.017453294f * a.s);
    return 1;
  }
  const CVector b = a.v * (-a.s * (float)m.step);
  if (TOGGLE_SELECTION == 1)
    script_RotSelectedWOm(scene, b.x, b.y, b.z);
  else
    script_RotSelectedWO(scene, (int)b.x, (int)b.y, (int)b.z);
  return 1;
}

}  // namespace

const TailRow kStepTailRows[] = {
    {58, MoveLine}, {59, MoveLine}, {60, MoveLine}, {61, MoveLine}, {62, MoveLine}, {63, MoveLine},
    {64, TurnLine}, {65, TurnLine}, {66, TurnLine}, {67, TurnLine}, {68, TurnLine}, {69, TurnLine},
    {0, nullptr},
};
