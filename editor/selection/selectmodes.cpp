// The vertex and face selection modes: Space-drag shapes, Shift clicks, the
// combining letters, the face clicks (coplanar side, element, single face,
// pivot faces) and the continuous selection that keeps a shape's faces to the
// smooth region under its centre. Every finished selection goes to the edit log.
#include "editor/selection/selectmodes.h"

#include <stdio.h>  // Required for: snprintf()

#include <vector>  // Required for: std::vector

#include "editor/selection/mapperedit.h"  // Required for: TAGCLOSE()
#include "editor/selection/objecttables.h"  // Required for: DetachTaggedVertices()
#include "editor/selection/picking.h"     // Required for: GetObjectMouseCloserTag()
#include "editor/selection/recording.h"   // Required for: SaveCommandSelect() ...
#include "editor/selection/shapes.h"      // Required for: SelectVertices() ..., ShapeCurrentObject(), ShapeProject()
#include "editor/selection/shapesdraw.h"  // Required for: RADIUS_SELECT, BrushVisible(), VertexBone()
#include "editor/state/editlog.h"         // Required for: ADDSCRIPT()
#include "editor/state/extra_drawing.h"   // Required for: SELECTCONTINUOUSFACES
#include "editor/state/extra_input.h"     // Required for: TOGGLE_SELECTELEMENT ...
#include "editor/state/extra_modes.h"     // Required for: SELECT_OBJECT
#include "editor/state/extra_overlays.h"  // Required for: SMALLFSC, SELECTION_FACES_QUADSELECT, RADIUS_SELECT_TAG
#include "editor/state/extra_viewport.h"  // Required for: ENTERMOVING, FACE
#include "editor/state/messages.h"        // Required for: TooltipMessageAct()
#include "editor/state/modes.h"           // Required for: SELECTION, SELECTVERTEX, MAPPEREDIT_MANIA ...
#include "editor/state/view.h"            // Required for: LASTQ, SelX, SelY, CenterSelected, activated ...
#include "editor/text/editinput.h"        // Required for: TabKeys, Bouton, xMouse, yMouse, MAINSEL
#include "editor/text/shaderhost.h"       // Required for: edscript
#include "foundation/globals.h"           // Required for: Camera
#include "mesh/object/object3d.h"
#include "modelling/borders/rings.h"    // Required for: SelectVerticesRing(), SelectVerticesRingY()
#include "render/api.h"  // Required for: Render
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

int starting_pob_selectvertex = 0;

namespace {

enum {
  kSpace = 32,
  kShift = 329,
  kControl = 332,
  kOption = 335,
  kCommand = 338,
  kVertexDrag = 12,
};

const float kRadiusStep = 0.01f, kRadiusMin = 0.1f, kRadiusMax = 32.0f;
const float kSeedReach = 1e7f;
const float kCrossCos = 0.9f, kStopCos = 0.5f;

std::vector<unsigned char> floodMarks;

bool Key(int k) { return k >= 0 && k < EDIT_KEYS && TabKeys[k] != 0; }
// Either key of a modifier pair.
bool Modifier(int left) { return Key(left) || Key(left + 1); }
bool Letter(char lower) { return Key(lower) || Key(lower - 'a' + 'A'); }
void ClearLetter(char lower) { TabKeys[(int)lower] = TabKeys[lower - 'a' + 'A'] = 0; }

void RememberMouse() {
  axMouse = xMouse;
  ayMouse = yMouse;
}

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }

// The current object of the active table, as it stands (not posed).
CObject3D* Current() {
  const int i = Scene.Focus;
  if (TOGGLE_ADDED == 1) return i >= 0 && i < Count(Scene.nbAdded) ? Scene.Added[i] : nullptr;
  return i >= 0 && i < Count(Scene.nbWorld) ? Scene.World[i] : nullptr;
}

int Faces(const CObject3D* o) { return o && o->Faces && o->nFaces > 0 ? o->nFaces : 0; }
int Vertices(const CObject3D* o) { return o && o->Vertices && o->nVertices > 0 ? o->nVertices : 0; }

bool Corners(const CObject3D* o, const CFace& f) {
  const int n = Vertices(o);
  return f.v0 >= 0 && f.v0 < n && f.v1 >= 0 && f.v1 < n && f.v2 >= 0 && f.v2 < n;
}

int Corner(const CFace& f, int k) { return k == 0 ? f.v0 : k == 1 ? f.v1 : f.v2; }

int Across(const CFace& f, int e) { return e == 0 ? f.f01 : e == 1 ? f.f12 : f.f20; }

void SaveTagsToFlags(CObject3D* o, bool keep) {
  for (int i = 0; i < Vertices(o); ++i) o->Vertices[i].flags = keep ? (short)o->Vertices[i].tag : 0;
}

// The combining letters: C subtracts, F intersects, D adds while held.
void CombiningLetters() {
  static const struct {
    char letter;
    int mode;
  } letters[] = {{'c', 666}, {'f', 1}, {'d', 2}};
  for (const auto& l : letters) {
    const bool held = Letter(l.letter);
    if (held && LASTQ == 0) {
      SaveTagsToFlags(Current(), true);
      LASTQ = l.mode;
    } else if (!held && LASTQ == l.mode) {
      SaveTagsToFlags(Current(), false);
      LASTQ = 0;
    }
  }
}

// Shift-click: the first vertex within SMALLFSC pixels changes its tag.
void ToggleVertexAtMouse(CObject3D* o) {
  for (int i = 0; i < Vertices(o); ++i) {
    CVertex& v = o->Vertices[i];
    float sx, sy;
    ShapeProject(v.Calc, &sx, &sy);
    const float dx = sx - (float)xMouse, dy = sy - (float)yMouse;
    if (!(dx * dx + dy * dy < SMALLFSC * SMALLFSC)) continue;
    v.tag = 1 - (v.tag & 1);
    o->Modified = 1;
    Bouton[0] = 0;
    ADDSCRIPT("CLEAR TAG VERTICES");
    SaveCommandSelect(0, "TAG");
    return;
  }
}

// The vertex whose projection is nearest the mouse (the first of equals), -1
// for an object without vertices.
int NearestVertexToMouse(CObject3D* o) {
  int best = -1;
  float nearest = 0;
  for (int i = 0; i < Vertices(o); ++i) {
    float sx, sy;
    ShapeProject(o->Vertices[i].Calc, &sx, &sy);
    const float dx = sx - (float)xMouse, dy = sy - (float)yMouse, d = dx * dx + dy * dy;
    if (best < 0 || d < nearest) best = i, nearest = d;
  }
  return best;
}

void ApplyVertexShape() {
  if (Modifier(kShift))
    DrawSelectedVerticesLasso(SelX, SelY, xMouse, yMouse);
  else if (Modifier(kControl))
    SelectVerticesCircle(SelX, SelY, xMouse, yMouse);
  else
    SelectVertices(SelX, SelY, xMouse, yMouse);
}

void ReleaseVertexShape() {
  SELECTVERTEX = 0;
  ApplyVertexShape();
  if (Letter('s') && Scene.FocusOld != Scene.Focus) {
    const int focus = Scene.Focus;
    Scene.Focus = Scene.FocusOld;
    ApplyVertexShape();
    Scene.Focus = focus;
  }
  // The tag line only adds: a shape that may drop tags starts the replay clean.
  if (Current() && LASTQ != 2) ADDSCRIPT("CLEAR TAG VERTICES");
  SaveCommandSelect(0, "TAG");
  if (LASTQ != 0) SaveTagsToFlags(Current(), true);
}

void VertexCameraDrag() {
  if (!ENTERMOVING) return;
  if (!Bouton[0]) {
    ENTERMOVING = 0;
    SELECTION = 1;
    return;
  }
  if (MAINSEL || ACTIVATE_TRANSFORM || GEOMETRY_BLENDING || GEOMETRY_TAPING) return;
  if (xMouse != axMouse || yMouse != ayMouse) {
    Scene.CamXDep += 4 * (xMouse - axMouse);
    Scene.CamYDep += 4 * (yMouse - ayMouse);
    MegaBoutonGaucheReleased = -20;
    POS_XDEPYDEP = kVertexDrag;
    if (PREVIOUS_CLICK > 0) --PREVIOUS_CLICK;
  }
  RememberMouse();
}

// The seed of the continuous selection: the nearest face under the shape's
// centre that faces the ray, -1 when none.
int ContinuousSeed(CObject3D* o, float sign, CVector* direction) {
  const CVector p = Render.PickVecteur(CenterSelected[0], CenterSelected[1], RENDERX, RENDERY);
  const CVector d = p - Camera;
  const CVector a = Camera, b = Camera + d * 1000.0f;
  *direction = d;
  int seed = -1;
  float best = kSeedReach;
  for (int i = 0; i < Faces(o); ++i) {
    const CFace& f = o->Faces[i];
    if (!Corners(o, f) || !(f.NormCalc.dot(d) * sign < 0)) continue;
    if (!Scene.IntersectFace(a, b, &f)) continue;
    const float dist = (Scene.IntersectionPoint - Camera).Norme();
    if (dist < best) {
      best = dist;
      seed = i;
    }
  }
  return seed;
}

void KeepSmoothRegion(CObject3D* o) {
  const float sign = o->Status == 0 ? 1.0f : -1.0f;
  CVector d;
  const int seed = ContinuousSeed(o, sign, &d);
  if (seed < 0) return;
  o->SetWF012();
  selectTaggedFaces(o, seed, d, sign);
  for (int i = 0; i < Faces(o); ++i) o->Faces[i].tag = floodMarks[(size_t)i];
}

void ApplyFaceShape() {
  if (Modifier(kShift))
    SelectVerticesSelectingFacesLasso(SelX, SelY, xMouse, yMouse);
  else if (Modifier(kControl))
    SelectVerticesSelectingFacesCircle(SelX, SelY, xMouse, yMouse);
  else
    SelectVerticesSelectingFaces(SelX, SelY, xMouse, yMouse);
}

void ReleaseFaceShape() {
  activated = 1;
  ApplyFaceShape();
  SELECTION_FACES_QUADSELECT = 0;
  int index;
  CObject3D* o = ShapeCurrentObject(&index);
  if (!o) return;
  o->FaceSelection = 1;
  MegaBoutonGaucheReleased = -20;
  if (Modifier(kOption)) {
    for (int i = 0; i < Faces(o); ++i)
      if (o->Faces[i].tag) o->Faces[i].tag2 = 0;
    o->Modified = 1;
    SaveCommandSelect(2, "UNTAG");
    return;
  }
  if (SELECTCONTINUOUSFACES) KeepSmoothRegion(o);
  const bool add = Letter('d'), remove = Letter('c');
  for (int i = 0; i < Faces(o); ++i) {
    CFace& f = o->Faces[i];
    if (f.tag)
      f.tag2 = remove ? 0 : 1;
    else if (!add && !remove)
      f.tag2 = 0;
  }
  o->Modified = 1;
  RecordFaceSelection(o);
}

void ClearFaceMarks(CObject3D* o) {
  for (int i = 0; i < Faces(o); ++i) o->Faces[i].tag = o->Faces[i].tag2 = 0;
}

// The pivot faces of `pivot` selected (`value`), every other face not; logged
// as a fresh face list.
void SelectPivotFaces(CObject3D* o, int pivot, short value) {
  for (int i = 0; i < Faces(o); ++i) o->Faces[i].tag2 = OnPivot(o, i, pivot) ? value : 0;
  RecordFaceSelection(o);
}

// The element rows: the connected part of the face, limited to the pivot's
// faces with Option, added (or with Space removed) or replacing the selection.
void SelectElement(CObject3D* o, int face, int byIndex, bool space) {
  const bool adding = TOGGLE_SELECTELEMENT_ADD != 0, pivotOnly = Modifier(kOption);
  if (!adding) {
    ClearFaceMarks(o);
    ClearTagsAsReset(o);  // as the "TAGS RESET" logged below replays
  }
  TAGCLOSE(o, face, byIndex);
  if (pivotOnly) {
    const int pivot = FacePivot(o, face);
    for (int i = 0; i < Faces(o); ++i)
      if (o->Faces[i].tag && !OnPivot(o, i, pivot)) o->Faces[i].tag = 0;
  }
  for (int i = 0; i < Faces(o); ++i)
    if (o->Faces[i].tag) o->Faces[i].tag2 = space ? 0 : 1;
  o->Modified = 1;
  o->FaceSelection = 1;
  if (!adding) SaveCommandTagsReset();
  // The close lines replay as a selection of the whole part: a removal or a
  // part cut to the pivot is logged by its faces.
  if (space || pivotOnly)
    SaveCommandSelect(2, space ? "UNTAG" : "TAG");
  else
    ADDSCRIPT(byIndex ? "TAGCLOSE" : "FULLTAGCLOSE", face);
}

void ShowPivot(const CObject3D* o) {
  if (FACE < 0 || FACE >= Faces(o)) return;
  ClearLetter('w');
  char text[64];
  snprintf(text, sizeof text, "SELECTED PIVOT %d", (int)(unsigned short)FacePivot(o, FACE));
  TooltipMessageAct(text);
}

}  // namespace

const unsigned char* FloodMarks() { return floodMarks.data(); }

int FacePivot(const CObject3D* o, int face) {
  if (face < 0 || face >= Faces(o) || !Corners(o, o->Faces[face])) return -1;
  const CFace& f = o->Faces[face];
  const int b0 = VertexBone(o->Vertices[f.v0], 0), b1 = VertexBone(o->Vertices[f.v1], 0),
            b2 = VertexBone(o->Vertices[f.v2], 0);
  if (b1 == b2 && b0 != b1) return b1;
  return b0;
}

bool OnPivot(const CObject3D* o, int face, int pivot) {
  if (face < 0 || face >= Faces(o) || !Corners(o, o->Faces[face])) return false;
  const CFace& f = o->Faces[face];
  for (int k = 0; k < 3; ++k)
    if (VertexBone(o->Vertices[Corner(f, k)], 0) == pivot) return true;
  return false;
}

bool Concav(CObject3D* o, int f, int edge, int g, float sign, const CVector& n, float d) {
  const int nf = Faces(o);
  if (f < 0 || f >= nf || g < 0 || g >= nf || edge < 0 || edge > 2) return true;
  const CFace& a = o->Faces[f];
  const CFace& b = o->Faces[g];
  if (!Corners(o, a) || !Corners(o, b)) return true;
  const int p = Corner(a, edge), q = Corner(a, (edge + 1) % 3);
  int free = -1;
  for (int k = 0; k < 3; ++k)
    if (Corner(b, k) == q && Corner(b, (k + 1) % 3) == p) free = Corner(b, (k + 2) % 3);
  if (free < 0) return true;
  const float c = a.Norm.dot(b.Norm);
  if (c > kCrossCos) return false;
  if (c <= kStopCos) return true;
  return sign * (n.dot(o->Vertices[free].Stok) + d) > 0;
}

void selectTaggedFaces(CObject3D* o, int face, CVector&, float sign) {
  const int nf = Faces(o);
  floodMarks.assign((size_t)nf, 0);
  if (face < 0 || face >= nf) return;
  // Each face continues into edge 0's region, then edge 1's, then edge 2's:
  // the stack takes them in reverse.
  std::vector<int> stack{face};
  while (!stack.empty()) {
    const int f = stack.back();
    stack.pop_back();
    CFace& c = o->Faces[f];
    const int t = c.tag;
    c.tag = 0;
    if (t != 1 || !Corners(o, c)) continue;
    const CVector n = c.Norm;
    const float d = -n.dot(o->Vertices[c.v0].Stok);
    floodMarks[(size_t)f] = 1;
    for (int e = 2; e >= 0; --e) {
      const int g = Across(c, e);
      if (g >= 0 && g < nf && !Concav(o, f, e, g, sign, n, d)) stack.push_back(g);
    }
  }
}

CVector getAxeSelected(CObject3D* o) {
  const CVector none{0, 0, 0};
  const int nf = Faces(o);
  if (!o) return none;
  std::vector<int> faceTags((size_t)nf);
  for (int i = 0; i < nf; ++i) {
    faceTags[(size_t)i] = o->Faces[i].tag;
    o->Faces[i].tag = 0;
  }
  unsigned char* visible = BrushVisible();
  const int nv = BrushVisibleCount();
  std::vector<unsigned char> marks(visible, visible + nv);
  for (int i = 0; i < nv; ++i) visible[i] = 0;

  int tagged = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = o->Faces[i];
    if (!Corners(o, f)) continue;
    if (o->Vertices[f.v0].tag || o->Vertices[f.v1].tag || o->Vertices[f.v2].tag) {
      o->Faces[i].tag = 1;
      ++tagged;
    }
  }
  // The oriented box over the tagged faces has no builder yet: no axis, no preview.
  (void)tagged;

  for (int i = 0; i < nf; ++i) o->Faces[i].tag = faceTags[(size_t)i];
  for (int i = 0; i < nv; ++i) visible[i] = marks[(size_t)i];
  return none;
}

void SelectVertex() {
  if (edscript || !Scene.VertexTagsMode) return;
  const bool shift = Modifier(kShift), control = Modifier(kControl), option = Modifier(kOption),
             command = Modifier(kCommand), space = Key(kSpace);

  if (shift && command && Letter('d') && !Bouton[0] && Current()) {
    // The tagged vertices' faces split from the others.
    ClearLetter('d');
    DetachTaggedVertices();
  }

  CombiningLetters();

  if (Key('=')) RADIUS_SELECT += kRadiusStep;
  if (Key('-')) RADIUS_SELECT -= kRadiusStep;
  if (!(RADIUS_SELECT >= kRadiusMin)) RADIUS_SELECT = kRadiusMin;
  if (RADIUS_SELECT > kRadiusMax) RADIUS_SELECT = kRadiusMax;

  if (option && !space && !control && !shift) {
    if (RADIUS_SELECT_TAG == 0) {
      if (CObject3D* o = Current()) {
        o->SetF012Near();
        o->Calculate();
      }
      starting_pob_selectvertex = 1;
    }
    RADIUS_SELECT_TAG = 1;
    return;
  }
  RADIUS_SELECT_TAG = 0;

  if (shift && Bouton[0] && !space) {
    int index;
    if (CObject3D* o = ShapeCurrentObject(&index)) {
      RememberMouse();
      if (!control && !option) {
        ToggleVertexAtMouse(o);
      } else {
        Bouton[0] = 0;
        const int v = NearestVertexToMouse(o);
        if (v >= 0) {
          o->NormalSign = TOGGLE_ADDED == 0 && o->Status != 0 ? -1.0f : 1.0f;
          if (control) SelectVerticesRing(o, v);
          if (option) SelectVerticesRingY(o, v);
          o->Modified = 1;
        }
      }
    }
  }

  if (Bouton[0] && !SELECTION && !ENTERMOVING) {
    PREVIOUS_CLICK = 10;
    RememberMouse();
    if (!space) {
      if (!MOVING_SUBWINDOWS) ENTERMOVING = 1;
    } else {
      SELECTION = 1;
    }
  }
  if (!ENTERMOVING && SELECTION == 1) {
    RememberMouse();
    PREVIOUS_CLICK = 0;
    if (Bouton[0] && !SELECTVERTEX && !MAPPEREDIT_MANIA && !SELECT_OBJECT) {
      SELECTVERTEX = 1;
      SelX = xMouse;
      SelY = yMouse;
      nLASSO = 0;
    }
  }

  if (!Bouton[0] && SELECTVERTEX == 1) ReleaseVertexShape();

  VertexCameraDrag();
}

void SelectFaces() {
  if (!Key(kSpace) || edscript) return;
  if (Bouton[0] && SELECTION_FACES_QUADSELECT == 0) {
    SELECTION_FACES_QUADSELECT = 10;
    SelX = xMouse;
    SelY = yMouse;
    nLASSO = 0;
    activated = 1;
  } else if (Bouton[0] && SELECTION_FACES_QUADSELECT > 1) {
    --SELECTION_FACES_QUADSELECT;
  } else if (!Bouton[0] && SELECTION_FACES_QUADSELECT > 1) {
    SELECTION_FACES_QUADSELECT = 0;
  } else if (!Bouton[0] && SELECTION_FACES_QUADSELECT == 1) {
    ReleaseFaceShape();
  }
}

bool SelectFaces2() {
  if (edscript) return false;
  SELECTION = 0;
  CObject3D* current = Current();
  if (Letter('w') && current) ShowPivot(current);
  const int byIndex = Letter('x') ? 0 : 1;
  if (xMouse == SelX && yMouse == SelY && SELECTION_FACES_QUADSELECT != 0) SELECTION_FACES_QUADSELECT = 0;

  const int picked = GetObjectMouseCloserTag();
  CObject3D* o = Current();
  if (picked < 0 || picked != Scene.Focus || !o || SELECTION_FACES_QUADSELECT != 0) return false;
  activated = 1;
  const int face = FACE;
  if (face < 0 || face >= Faces(o)) return true;
  const bool space = Key(kSpace);
  const short value = space ? 0 : 1;

  if (Modifier(kCommand)) {
    SelectPivotFaces(o, FacePivot(o, face), 1);
    return false;
  }
  if (!TOGGLE_SELECTELEMENT && !TOGGLE_SELECTSINGLEFACE) {
    ClearFaceMarks(o);
    o->TagCoplanarFaces(face, face, 1);
    for (int i = 0; i < Faces(o); ++i) o->Faces[i].tag2 = (short)o->Faces[i].tag;
    o->Modified = 1;
    o->FaceSelection = 1;
    RecordFaceSelection(o);
    return true;
  }
  if (TOGGLE_SELECTSINGLEFACE) {
    const bool bones = !TOGGLE_ADDED && Scene.Focus < SCENE_OBJECTS && Scene.WorldNodesCount[Scene.Focus] > 0;
    o->FaceSelection = 1;
    if (!TOGGLE_SELECTELEMENT && Modifier(kControl) && bones) {
      SelectPivotFaces(o, FacePivot(o, face), value);
      return true;
    }
    o->Faces[face].tag2 = value;
    SaveCommandFace(face, value != 0);
    return true;
  }
  SelectElement(o, face, byIndex, space);
  return true;
}
