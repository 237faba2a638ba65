// The mapping edition mode.
#include "editor/selection/mapperedit.h"

#include <math.h>    // Required for: acosf(), cosf(), sinf(), sqrtf()
#include <stdlib.h>  // Required for: abs()

#include <vector>

#include "editor/selection/mapperkeys.h"   // Required for: MapperEditKeys()
#include "editor/selection/mapperwindow.h"  // Required for: TB_ButtonSelect()
#include "editor/selection/picking.h"     // Required for: GetObjectMouseCloserTag()
#include "editor/selection/recording.h"   // Required for: SaveCommandSelect(), SaveCommandFace()
#include "editor/state/extra_input.h"     // Required for: the mode's flags
#include "editor/state/extra_viewport.h"  // Required for: FACE
#include "editor/state/interface.h"       // Required for: mappereditmania
#include "editor/state/modes.h"           // Required for: MAPPEREDIT_MANIA, MAPPEREDIT_XY1, SELECTION
#include "editor/state/view.h"            // Required for: SelX, SelY, activated, axMouse, ayMouse
#include "editor/text/editinput.h"        // Required for: Bouton, xMouse, yMouse, TabKeys, MAINSEL
#include "editor/viewport/voidselection.h"  // Required for: nLASSO
#include "mesh/object/object3d.h"
#include "render/api.h"       // Required for: Render
#include "scene/qel.h"        // Required for: Scene, SCENE_OBJECTS
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

enum { KEY_LSHIFT = 329, KEY_LCONTROL = 332, KEY_W = 119, KEY_UPPER_W = 87 };

// The committed mapping and the edited set of the object they were taken from.
struct EditedCopy {
  const CObject3D* object = nullptr;
  const CVertex* vertices = nullptr;
  int count = 0;
  std::vector<CVector2> saved;
  std::vector<unsigned char> visible;
};
EditedCopy Copy;

int Table(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

CObject3D* CurrentObject() {
  const int i = Scene.Focus;
  if (TOGGLE_ADDED) return i >= 0 && i < Table(Scene.nbAdded) ? Scene.Added[i] : nullptr;
  return i >= 0 && i < Table(Scene.nbWorld) ? Scene.World[i] : nullptr;
}

int Vertices(const CObject3D* o) { return o && o->Vertices && o->nVertices > 0 ? o->nVertices : 0; }
int Faces(const CObject3D* o) { return o && o->Faces && o->nFaces > 0 ? o->nFaces : 0; }

bool Corners(const CObject3D& o, const CFace& f) {
  return f.v0 >= 0 && f.v0 < o.nVertices && f.v1 >= 0 && f.v1 < o.nVertices && f.v2 >= 0 && f.v2 < o.nVertices;
}

// Binds the copy to o, committing when o is another object than before.
bool Bind(CObject3D* o) {
  const int n = Vertices(o);
  if (!n) return false;
  if (Copy.object != o || Copy.vertices != o->Vertices || Copy.count != n) {
    Copy.object = o;
    Copy.vertices = o->Vertices;
    Copy.count = n;
    Copy.saved.resize(n);
    Copy.visible.assign(n, 0);
    for (int i = 0; i < n; ++i) Copy.saved[i] = o->Vertices[i].Map;
  }
  return true;
}

bool Inside(float x, float y) {
  const float S = MapperEditSide(), wx = mappereditmania[0], wy = mappereditmania[1];
  return wx < x && x < wx + S && wy < y && y < wy + S;
}

float Distance(float x, float y, const float* p) { return sqrtf((x - p[0]) * (x - p[0]) + (y - p[1]) * (y - p[1])); }

float BoxDiagonal() {
  const float dx = MAPPEREDIT_MAXBOX[0] - MAPPEREDIT_MINBOX[0], dy = MAPPEREDIT_MAXBOX[1] - MAPPEREDIT_MINBOX[1];
  return sqrtf(dx * dx + dy * dy);
}

float Sign(float d) { return d > 0 ? 1.0f : d < 0 ? -1.0f : 0.0f; }

// A unit vector of (x, y); false for the zero vector.
bool Unit(float x, float y, CVector2* u) {
  const float n = sqrtf(x * x + y * y);
  if (!(n > 0)) return false;
  u->Init(x / n, y / n);
  return true;
}

// Any of the window's 15 toolbar buttons under the mouse with the left button down.
bool ToolbarPressed() {
  const float H = (float)Render.height, S = MapperEditSide();
  const float x0 = mappereditmania[0] + 1, y0 = mappereditmania[1] + S - (float)(int)(H * 23 / 1080);
  for (int n = 0; n < 15; ++n)
    if (TB_ButtonSelect(x0, y0, n)) return true;
  return false;
}

void Orbit(int code) {
  if (xMouse != axMouse || yMouse != ayMouse) MegaBoutonGaucheReleased = -20;
  Scene.CamXDep += 4 * (xMouse - axMouse);
  Scene.CamYDep += 4 * (yMouse - ayMouse);
  POS_XDEPYDEP = code;
  MOVING_CAMERA_MAPPEREDIT = 1;
  activated = 1;
}

// The end of a rectangle or a click in the window.
void FinishRegion(CObject3D* o) {
  const unsigned char* visible = MapperEditVisible(o);
  if (!visible) return;
  o->Modified = 1;
  const int n = Vertices(o);
  const int x = xMouse, y = yMouse;
  if (abs(x - SelX) >= 3 || abs(y - SelY) >= 3) {
    for (int i = 0; i < Faces(o); ++i) o->Faces[i].flags = 0;
    const float x0 = (float)(SelX < x ? SelX : x), x1 = (float)(SelX < x ? x : SelX);
    const float y0 = (float)(SelY < y ? SelY : y), y1 = (float)(SelY < y ? y : SelY);
    for (int i = 0; i < n; ++i) {
      CVertex& v = o->Vertices[i];
      v.tag = 0;
      if (visible[i] != 1) continue;
      const CVector2 s = MapperEditToScreen(v.Map);
      if (x0 < s.x && s.x < x1 && y0 < s.y && s.y < y1) v.tag = 1;
    }
    return;
  }
  const int cx = (x + SelX) / 2, cy = (y + SelY) / 2;
  for (int i = 0; i < n; ++i) {
    CVertex& v = o->Vertices[i];
    if (!visible[i]) {
      v.tag = 0;
      continue;
    }
    const CVector2 s = MapperEditToScreen(v.Map);
    const float p[2] = {s.x, s.y};
    if (Distance((float)cx, (float)cy, p) < 1.5f) v.tag = 1;
  }
}

void Rotate(CObject3D* o) {
  const CVector2 m = MapperEditToMapping(MAPPEREDIT_MINBOX[0], MAPPEREDIT_MINBOX[1]);
  const CVector2 M = MapperEditToMapping(MAPPEREDIT_MAXBOX[0], MAPPEREDIT_MAXBOX[1]);
  const float ku = (m.u + M.u) / 2, kv = (m.v + M.v) / 2;
  const float s1 = Sign(M.u - m.u), s2 = Sign(M.v - m.v);
  const unsigned char* visible = MapperEditVisible(o);
  if (!visible) return;
  o->Modified = 1;
  const float c = cosf(MAPPEREDIT_ANGLE), s = sinf(MAPPEREDIT_ANGLE);
  for (int i = 0; i < Vertices(o); ++i) {
    CVertex& v = o->Vertices[i];
    if (!visible[i] || !v.tag) continue;
    const float du = Copy.saved[i].u - ku, dv = Copy.saved[i].v - kv;
    v.Map.Init(ku + s1 * du * c + s2 * dv * s, kv - s1 * du * s + s2 * dv * c);
  }
}

void Scale(CObject3D* o) {
  const float bx = MAPPEREDIT_MAXBOX[0] - MAPPEREDIT_MINBOX[0], by = MAPPEREDIT_MAXBOX[1] - MAPPEREDIT_MINBOX[1];
  // A flat box keeps its extent along the flat side.
  float fx = bx != 0 ? (MAPPEREDIT_SCALE2[0] - MAPPEREDIT_SCALE1[0]) / bx : 1.0f;
  float fy = by != 0 ? (MAPPEREDIT_SCALE2[1] - MAPPEREDIT_SCALE1[1]) / by : 1.0f;
  if (TabKeys[KEY_LSHIFT]) fx = fy = fx < fy ? fx : fy;
  const float* fixed = MAPPEREDIT_SCALEMIN ? MAPPEREDIT_SCALE2 : MAPPEREDIT_SCALE1;
  const CVector2 a = MapperEditToMapping(fixed[0], fixed[1]);
  const unsigned char* visible = MapperEditVisible(o);
  if (!visible) return;
  o->Modified = 1;
  for (int i = 0; i < Vertices(o); ++i) {
    CVertex& v = o->Vertices[i];
    if (!visible[i] || !v.tag) continue;
    v.Map.Init((Copy.saved[i].u - a.u) * fx + a.u, (Copy.saved[i].v - a.v) * fy + a.v);
  }
}

void StartRegion() {
  nLASSO = 0;
  SELECTION_MAPPEREDIT = TabKeys[KEY_LSHIFT] ? 2 : 1;
  SelX = xMouse;
  SelY = yMouse;
}

// With the handles shown (a box diagonal of 10 or more) the box is taken as the
// drag's start, and a press within 4 pixels of a corner arms that corner's
// flag: true then.
bool PressHandle(float x, float y, int* atMin, int* atMax) {
  if (BoxDiagonal() < 10) return false;
  for (int k = 0; k < 2; ++k) MAPPEREDIT_SCALE1[k] = MAPPEREDIT_MINBOX[k], MAPPEREDIT_SCALE2[k] = MAPPEREDIT_MAXBOX[k];
  if (Distance(x, y, MAPPEREDIT_MINBOX) < 4)
    *atMin = 1;
  else if (Distance(x, y, MAPPEREDIT_MAXBOX) < 4)
    *atMax = 1;
  else
    return false;
  return true;
}

void LeftPress(bool toolbar) {
  if (Bouton[0] != 1 || SELECTION_MAPPEREDIT || MAPPEREDIT_SCALEMIN || MAPPEREDIT_SCALEMAX ||
      MAPPEREDIT_MANIA_MOVE_WINDOW || toolbar)
    return;
  const float x = (float)xMouse, y = (float)yMouse;
  if (!PressHandle(x, y, &MAPPEREDIT_SCALEMIN, &MAPPEREDIT_SCALEMAX) && Inside(x, y)) StartRegion();
}

void RightPress() {
  if (Bouton[1] != 1 || MOVING_CAMERA_MAPPEREDIT || MOVING_MAPPING_MAPPEREDIT || MAPPEREDIT_ROTATEMIN ||
      MAPPEREDIT_ROTATEMAX || MAPPEREDIT_MANIA_MOVE_WINDOW)
    return;
  const float x = (float)xMouse, y = (float)yMouse;
  if (PressHandle(x, y, &MAPPEREDIT_ROTATEMIN, &MAPPEREDIT_ROTATEMAX)) return;
  if (Inside(x, y)) {
    MOVING_MAPPING_MAPPEREDIT = 1;
  } else if (BoxDiagonal() >= 10) {
    if (MAINSEL == 0) Orbit(10);
  } else {
    MOVING_CAMERA_MAPPEREDIT = 1;
    if (MAINSEL == 0) Orbit(9);
  }
}

void MoveMapping(CObject3D* o) {
  if (Bouton[1] != 1 || MOVING_MAPPING_MAPPEREDIT != 1 || MAPPEREDIT_MANIA_MOVE_WINDOW) return;
  activated = 1;
  if (!Bind(o)) return;
  const float S = MapperEditSide();
  const float dx = (xMouse - axMouse) * (MAPPEREDIT_XY2[0] - MAPPEREDIT_XY1[0]) / S;
  const float dy = (yMouse - ayMouse) * (MAPPEREDIT_XY2[1] - MAPPEREDIT_XY1[1]) / S;
  const bool shift = TabKeys[KEY_LSHIFT] != 0, control = TabKeys[KEY_LCONTROL] != 0;
  const bool snap = !shift && !control && (TabKeys[KEY_W] || TabKeys[KEY_UPPER_W]);
  float minU = 1000, minV = 1000;
  const int n = Vertices(o);
  for (int i = 0; i < n; ++i) {
    CVertex& v = o->Vertices[i];
    if (!v.tag) continue;
    if (shift) {
      v.Map.u += dx;
    } else if (control) {
      v.Map.v += dy;
    } else {
      v.Map.u += dx;
      v.Map.v += dy;
    }
    Copy.saved[i] = v.Map;
    if (snap) {
      if (v.Map.u < minU) minU = v.Map.u;
      if (v.Map.v < minV) minV = v.Map.v;
    }
  }
  o->Modified = 1;
  if (!snap) return;
  const float su = (float)(int)(minU * 256) / 256, sv = (float)(int)(minV * 256) / 256;
  for (int i = 0; i < n; ++i) {
    CVertex& v = o->Vertices[i];
    if (!v.tag) continue;
    v.Map.Init(v.Map.u - minU + su, v.Map.v - minV + sv);
    Copy.saved[i] = v.Map;
  }
}

// A left click on a face of the current object in the 3D view.
void PickFaces() {
  activated = 1;
  SELECTION = 0;
  if (GetObjectMouseCloserTag() != Scene.Focus) return;
  CObject3D* o = CurrentObject();
  const int faces = Faces(o);
  if (!faces || FACE < 0 || FACE >= faces) return;
  o->Modified = 1;
  const bool element = TOGGLE_SELECTELEMENT != 0, single = TOGGLE_SELECTSINGLEFACE != 0;
  if (single) {
    o->Faces[FACE].tag2 = element ? 0 : 1;
    SaveCommandFace(FACE, !element);
    return;
  }
  for (int i = 0; i < faces; ++i) o->Faces[i].tag = o->Faces[i].tag2 = 0;
  if (element)
    TAGCLOSE(o, FACE, 1);
  else
    o->TagCoplanarFaces(FACE, FACE, 1);
  for (int i = 0; i < faces; ++i) o->Faces[i].tag2 = (short)o->Faces[i].tag;
  // Split lines keep groups of any size replayable.
  RecordFaceSelection(o);
}

// Faces tagged exactly 1 spread their tag to untagged neighbours until none is left.
void Grow(CObject3D* o) {
  const int n = Faces(o);
  std::vector<int> stack;
  for (int i = n - 1; i >= 0; --i)
    if (o->Faces[i].tag == 1) stack.push_back(i);
  while (!stack.empty()) {
    const CFace& f = o->Faces[stack.back()];
    stack.pop_back();
    for (int k : {f.f01, f.f12, f.f20}) {
      if (k < 0 || k >= n || o->Faces[k].tag != 0) continue;
      o->Faces[k].tag = 1;
      stack.push_back(k);
    }
  }
}

}  // namespace

float MapperEditSide() { return 0.8f * (float)Render.height; }

CObject3D* MapperEditCurrent() { return CurrentObject(); }

CVector2 MapperEditToScreen(CVector2 m) { return MapperEditTransform()(m); }

MapperEditTransform::MapperEditTransform()
    : S(MapperEditSide()), du(MAPPEREDIT_XY2[0] - MAPPEREDIT_XY1[0]), dv(MAPPEREDIT_XY2[1] - MAPPEREDIT_XY1[1]),
      x0(mappereditmania[0]), y0(mappereditmania[1]), u0(MAPPEREDIT_XY1[0]), v0(MAPPEREDIT_XY1[1]) {}

CVector2 MapperEditToMapping(float x, float y) {
  const float S = MapperEditSide();
  CVector2 m;
  m.u = S > 0 ? MAPPEREDIT_XY1[0] + (MAPPEREDIT_XY2[0] - MAPPEREDIT_XY1[0]) * (x - mappereditmania[0]) / S : 0;
  m.v = S > 0 ? MAPPEREDIT_XY1[1] + (MAPPEREDIT_XY2[1] - MAPPEREDIT_XY1[1]) * (y - mappereditmania[1]) / S : 0;
  return m;
}

CVector2* MapperEditSaved(CObject3D* obj) { return Bind(obj) ? Copy.saved.data() : nullptr; }

void MapperEditCommit(CObject3D* obj) {
  if (!Bind(obj)) return;
  for (int i = 0; i < Copy.count; ++i) Copy.saved[i] = obj->Vertices[i].Map;
}

unsigned char* MapperEditEdited(CObject3D* obj) { return Bind(obj) ? Copy.visible.data() : nullptr; }

unsigned char* MapperEditVisible(CObject3D* obj) {
  if (!Bind(obj)) return nullptr;
  unsigned char* visible = Copy.visible.data();
  for (int i = 0; i < Copy.count; ++i) visible[i] = 0;
  for (int i = 0; i < Faces(obj); ++i) {
    const CFace& f = obj->Faces[i];
    if (!f.tag2 || !Corners(*obj, f)) continue;
    visible[f.v0] = visible[f.v1] = visible[f.v2] = 1;
  }
  return visible;
}

void MapperEditOpen(CObject3D* obj) {
  if (!obj) return;
  obj->Modified = 1;
  for (int i = 0; i < Vertices(obj); ++i) obj->Vertices[i].tag = 0;
  MapperEditCommit(obj);
  unsigned char* visible = MapperEditVisible(obj);
  if (!visible) return;
  for (int i = 0; i < Vertices(obj); ++i)
    if (visible[i]) obj->Vertices[i].tag = 1;
}

void TAGCLOSE(CObject3D* obj, int face, int byIndex) {
  const int n = Faces(obj);
  if (face < 0 || face >= n) return;
  for (int i = 0; i < n; ++i) obj->Faces[i].tag3 = 0;
  obj->Faces[face].tag3 = 1;
  if (byIndex)
    obj->SetF012();
  else
    obj->SetF012Near();
  TagCloseToCloseFaces(obj, face);
}

void TagCloseToCloseFaces(CObject3D* obj, int face) {
  if (face < 0 || face >= Faces(obj)) return;
  obj->Faces[face].tag = 1;
  Grow(obj);
}

void TagCoplanarFaces4(CObject3D* obj, int face, int reference) {
  const int n = Faces(obj);
  if (face < 0 || face >= n || reference < 0 || reference >= n) return;
  const CVector r = obj->Faces[reference].Norm;
  std::vector<int> stack{face};
  while (!stack.empty()) {
    CFace& f = obj->Faces[stack.back()];
    stack.pop_back();
    if (f.tag3) continue;
    const float dot = f.Norm.x * r.x + f.Norm.y * r.y + f.Norm.z * r.z;
    const float len = f.Norm.x * f.Norm.x + f.Norm.y * f.Norm.y + f.Norm.z * f.Norm.z;
    if (!(dot > 1 - SMALLF2) && len >= 0.01f) continue;
    f.tag3 = 1;
    // Pushed in reverse so that the first neighbour is visited first.
    for (int k : {f.f20, f.f12, f.f01})
      if (k >= 0 && k < n) stack.push_back(k);
  }
}

bool MapperManiaEdition() {
  if (!MAPPEREDIT_MANIA) return false;
  const float S = MapperEditSide(), wx = mappereditmania[0], wy = mappereditmania[1];
  return (int)(wx - 32) < xMouse && xMouse < (int)(wx + S + 32) && (int)(wy - 32) < yMouse &&
         yMouse < (int)(wy + S + 32);
}

void Mappermania() {
  activated = 0;
  const bool outside = !Inside((float)xMouse, (float)yMouse);
  const bool toolbar = ToolbarPressed();
  CObject3D* o = CurrentObject();

  if (Bouton[0] == 0) {
    if (SELECTION_MAPPEREDIT == 1) {
      SELECTION_MAPPEREDIT = 0;
      if (o) FinishRegion(o);
    } else if (SELECTION_MAPPEREDIT == 2) {
      SELECTION_MAPPEREDIT = 0;
      nLASSO = 0;
    }
  }

  if (Bouton[0] == 1) {
    if (MAPPEREDIT_SCALEMIN) MAPPEREDIT_SCALE1[0] = (float)xMouse, MAPPEREDIT_SCALE1[1] = (float)yMouse;
    if (MAPPEREDIT_SCALEMAX) MAPPEREDIT_SCALE2[0] = (float)xMouse, MAPPEREDIT_SCALE2[1] = (float)yMouse;
  }

  const bool rotating = MAPPEREDIT_ROTATEMIN || MAPPEREDIT_ROTATEMAX;
  if (Bouton[1] == 1 && rotating) {
    const float cx = (MAPPEREDIT_MINBOX[0] + MAPPEREDIT_MAXBOX[0]) / 2;
    const float cy = (MAPPEREDIT_MINBOX[1] + MAPPEREDIT_MAXBOX[1]) / 2;
    const float* corner = MAPPEREDIT_ROTATEMIN ? MAPPEREDIT_MINBOX : MAPPEREDIT_MAXBOX;
    float* dragged = MAPPEREDIT_ROTATEMIN ? MAPPEREDIT_SCALE1 : MAPPEREDIT_SCALE2;
    dragged[0] = (float)xMouse, dragged[1] = (float)yMouse;
    CVector2 a, b;
    // With the mouse on the centre the angle stays as it was.
    if (Unit(corner[0] - cx, corner[1] - cy, &a) && Unit(xMouse - cx, yMouse - cy, &b)) {
      float d = a.x * b.x + a.y * b.y;
      d = d > 1 ? 1 : d < -1 ? -1 : d;
      const float t = acosf(d);
      MAPPEREDIT_ANGLE = a.x * b.y - a.y * b.x < 0 ? t : -t;
    }
  }

  if (rotating) {
    if (o) Rotate(o);
    if (Bouton[1] == 0) {
      MAPPEREDIT_ROTATEMIN = MAPPEREDIT_ROTATEMAX = 0;
      if (o) MapperEditCommit(o);
    }
  }

  if (MAPPEREDIT_SCALEMIN || MAPPEREDIT_SCALEMAX) {
    if (o) Scale(o);
    activated = 1;
    if (Bouton[0] == 0) {
      MAPPEREDIT_SCALEMIN = MAPPEREDIT_SCALEMAX = 0;
      if (o) MapperEditCommit(o);
    }
  }

  MapperEditKeys(o);

  if (!activated) {
    LeftPress(toolbar);
    RightPress();
    MoveMapping(o);
  }

  if (Bouton[1] == 1 && MOVING_CAMERA_MAPPEREDIT && !MAPPEREDIT_MANIA_MOVE_WINDOW && MAINSEL == 0) Orbit(11);
  if (Bouton[1] == 0) MOVING_CAMERA_MAPPEREDIT = MOVING_MAPPING_MAPPEREDIT = 0;
  axMouse = xMouse;
  ayMouse = yMouse;

  if (outside && !MAPPEREDIT_MANIA_MOVE_WINDOW && Scene.FacesMode == 1 && Bouton[0] == 1) PickFaces();
}
