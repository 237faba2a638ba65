// The step actions of the shaping path: moves along an axis, turns and
// scalings about the centroid of the whole path, on every point or, in
// point-edit mode, on the tagged ones only.
#include "editor/tools/shapingactions.h"

#include "editor/state/extra_drawing.h"  // Required for: SHAPING
#include "editor/state/modes.h"          // Required for: TOGGLE_SELECTSHAPE
#include "editor/state/shapingpath.h"    // Required for: ShapingTag()
#include "editor/text/editinput.h"       // Required for: TabKeys, Bouton

namespace {

const int kSpace = 32;
const int kActions = 18;
const float kGrow = 1.05f, kShrink = 0.95f;

void Transform(CVector* p, const CVector& centre, const CMatrix& m) { *p = (*p - centre) * m + centre; }

// The matrix of a turn or scaling action (6 to 17).
CMatrix ActionMatrix(int action, float angle) {
  CMatrix m;
  m.Id();
  switch (action) {
    case 6: m.Rotation(angle, 0, 0); break;
    case 7: m.Rotation(-angle, 0, 0); break;
    case 8: m.Rotation(0, angle, 0); break;
    case 9: m.Rotation(0, -angle, 0); break;
    case 10: m.Rotation(0, 0, angle); break;
    case 11: m.Rotation(0, 0, -angle); break;
    case 12: m.Scaling(kGrow, 1, 1); break;
    case 13: m.Scaling(kShrink, 1, 1); break;
    case 14: m.Scaling(1, kGrow, 1); break;
    case 15: m.Scaling(1, kShrink, 1); break;
    case 16: m.Scaling(1, 1, kGrow); break;
    case 17: m.Scaling(1, 1, kShrink); break;
    default: break;
  }
  return m;
}

}  // namespace

void muly(int index, CVector centre, CMatrix m) {
  if (index < 0 || index >= SHAPING.Count()) return;
  if (CVector* p = SHAPING[index]) Transform(p, centre, m);
}

void DoACTShaping(int action) {
  const bool large = TabKeys[kSpace] != 0;
  const float angle = large ? 0.17453292f : 0.017453292f;
  const float move = large ? 0.5f : 0.05f;
  const int n = SHAPING.Count();
  if (n > 0 && action >= 0 && action < kActions) {
    // The centroid of the whole path, tagged or not.
    CVector c = {0, 0, 0};
    for (CElement<CVector>* e = SHAPING.First; e; e = e->next) c += e->data;
    c = c * (1.0f / (float)n);
    const CMatrix m = ActionMatrix(action, angle);
    int i = 0;
    for (CElement<CVector>* e = SHAPING.First; e; e = e->next, ++i) {
      if (TOGGLE_SELECTSHAPE && ShapingTag(i) == 0) continue;
      CVector& p = e->data;
      switch (action) {
        case 0: p.x -= move; break;
        case 1: p.x += move; break;
        case 2: p.y -= move; break;
        case 3: p.y += move; break;
        case 4: p.z -= move; break;
        case 5: p.z += move; break;
        default: Transform(&p, c, m); break;
      }
    }
  }
  Bouton[0] = 0;
}
