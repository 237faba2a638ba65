// The held keys that edit the current world object's bone tree: the arrows with an axis
// letter turn the selected bone (or, with W, move the skeleton), Page Up and Page
// Down lengthen the bones below it, Q and N store and step through keys, Return
// names it. Without a skeleton the arrows turn the object through the toolbar's
// rotation commands.
#include "editor/state/extra_clones.h"
#include "editor/state/modes.h"
#include "editor/text/editinput.h"
#include "editor/viewport/passes.h"
#include "foundation/globals.h"
#include "foundation/matrix.h"
#include "foundation/quaternion.h"
#include "modelling/bones/bonetree.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"

namespace {

enum {
  KEY_RETURN = 13,
  KEY_UP = 256,
  KEY_DOWN = 257,
  KEY_PAGE_UP = 300,
  KEY_PAGE_DOWN = 301,
  KEY_LEFT_SHIFT = 329,
  KEY_RIGHT_ALT = 336,
  LAST_KEY = 1023,
};

const float kDegreesToRadians = 0.017453294f;

// The axis letters, lower and upper case, X, Y, Z.
const int kAxisKeys[3][2] = {{'x', 'X'}, {'y', 'Y'}, {'z', 'Z'}};

bool Letter(int lower, int upper) { return TabKeys[lower] == 1 || TabKeys[upper] == 1; }
bool AxisHeld(int a) { return Letter(kAxisKeys[a][0], kAxisKeys[a][1]); }

// The arrows' step on one axis: up gives -step, down +step; each arrow used is consumed.
float ArrowStep(float step) {
  float v = 0;
  if (TabKeys[KEY_UP]) {
    TabKeys[KEY_UP] = 0;
    v -= step;
  }
  if (TabKeys[KEY_DOWN]) {
    TabKeys[KEY_DOWN] = 0;
    v += step;
  }
  return v;
}

// The rotation part of m.
CMatrix RotationOf(const CMatrix& m) {
  CMatrix r = m;
  r.m[3] = r.m[7] = r.m[11] = 0;
  r.m[12] = r.m[13] = r.m[14] = 0;
  r.m[15] = 1;
  return r;
}

// Turns node N about the frame of its bone (towards its first child) by ax, ay, az
// degrees, the bone itself being the y axis.
void QuaternionTurn(CTree* T, CNode* N, float ax, float ay, float az) {
  CMatrix M;
  M.Id();
  if (T->Matrices && N->Id >= 0 && N->Id < T->MatrixCount) M = RotationOf(T->Matrices[N->Id]);
  CMatrix inverse;
  inverse.Inverse4x4(M);
  CVector d = (N->Childs[0]->Pivot * M - N->Pivot * M) * inverse;
  d.Normalise();
  CVector base;
  CQuaternion a, b, c;
  a.AxisAngle(base.Base(d, 0), ax * kDegreesToRadians);
  b.AxisAngle(d, ay * kDegreesToRadians);
  c.AxisAngle(base.Base(d, 1), az * kDegreesToRadians);
  CQuaternion r = HamiltonProduct(HamiltonProduct(a, b), c);
  r.Normalise();
  N->Quaternion = HamiltonProduct(N->Quaternion, r);
  N->Quaternion.Normalise();
}

void RotateObjectByCommands() {
  static const int kCommands[3][2] = {{40062, 40063}, {40064, 40065}, {40066, 40067}};
  for (int a = 0; a < 3; ++a) {
    if (!AxisHeld(a)) continue;
    if (TabKeys[KEY_UP]) {
      TabKeys[KEY_UP] = 0;
      SendMessage(0, 666, kCommands[a][0], 0);
    }
    if (TabKeys[KEY_DOWN]) {
      TabKeys[KEY_DOWN] = 0;
      SendMessage(0, 666, kCommands[a][1], 0);
    }
  }
}

int KeyNumber() { return KEYFRAMER_KEYNUM < 0 ? 0 : KEYFRAMER_KEYNUM > LAST_KEY ? LAST_KEY : KEYFRAMER_KEYNUM; }

}  // namespace

void do_check_key_wotree() {
  if (ANIM == 1 || Scene.SuperRendu != 0) return;
  const int cur = Scene.Focus;
  CTree* T = nullptr;
  if (cur >= 0 && cur < Scene.nbWorld && cur < SCENE_OBJECTS && !TOGGLE_ADDED) T = Scene.WorldTrees[cur];
  if (!T || !T->Root) {
    RotateObjectByCommands();
    return;
  }
  if (SELECTED_PIVOT < 0) return;
  CNode* root = T->Root;

  if (Letter('q', 'Q')) {
    const bool advance = TabKeys['Q'] == 1;
    TabKeys['q'] = TabKeys['Q'] = 0;
    KEYFRAMER_KEYNUM = KeyNumber();
    T->StoreKey(KEYFRAMER_KEYNUM);
    if (advance && KEYFRAMER_KEYNUM < LAST_KEY) ++KEYFRAMER_KEYNUM;
  }

  if (Letter('n', 'N')) {
    TabKeys['n'] = TabKeys['N'] = 0;
    KEYFRAMER_KEYNUM = KeyNumber();
    if (KEYFRAMER_KEYNUM < LAST_KEY) ++KEYFRAMER_KEYNUM;
    const CVector euler = root->Euler;
    const CVector translate = root->Translate;
    BoneKeyShownThroughHook(KEYFRAMER_KEYNUM);
    T->ReadKey(KEYFRAMER_KEYNUM);
    root->Translate = translate;
    if (TabKeys[KEY_LEFT_SHIFT]) root->Euler = euler;
  }

  if (TabKeys[KEY_RETURN]) {
    TabKeys[KEY_RETURN] = 0;
    SendMessage(0, 666, 15686, 0);
  }

  CNode* N = nullptr;
  if (AxisHeld(0) || AxisHeld(1) || AxisHeld(2)) {
    T->MatrixPalette();
    T->GetNodeById(root, &N, SELECTED_PIVOT);
  }

  const bool shift = TabKeys[KEY_LEFT_SHIFT] != 0;
  if (Letter('w', 'W')) {
    const float s = shift ? 1.0f : 0.25f;
    for (int a = 0; a < 3; ++a) {
      if (!AxisHeld(a)) continue;
      const float v = ArrowStep(s);
      if (a == 0) root->Translate.x += v;
      if (a == 1) root->Translate.y += v;
      if (a == 2) root->Translate.z += v;
      break;
    }
  } else {
    const float t = shift ? 0.125f : 1.0f;
    float angle[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a)
      if (AxisHeld(a)) angle[a] = ArrowStep(8 * t);
    if (N) {
      // The bone's direction needs a child; a bone without one turns by its angles.
      if (TabKeys[KEY_RIGHT_ALT] && N->Flag == 1 && N->NbChilds > 0 && N->Childs[0]) {
        QuaternionTurn(T, N, angle[0], angle[1], angle[2]);
      } else {
        N->Euler.x += angle[0];
        N->Euler.y += angle[1];
        N->Euler.z += angle[2];
      }
    }
  }

  if (TabKeys[KEY_PAGE_UP] || TabKeys[KEY_PAGE_DOWN]) {
    CNode* bone = nullptr;
    T->GetNodeById(root, &bone, SELECTED_PIVOT);
    if (bone && TabKeys[KEY_PAGE_UP]) T->AddLengthBonesAfterNode(bone, 0.05f);
    if (bone && TabKeys[KEY_PAGE_DOWN]) T->AddLengthBonesAfterNode(bone, -0.05f);
  }
}
