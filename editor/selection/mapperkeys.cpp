// The keyed operations of the mapping edition.
#include "editor/selection/mapperkeys.h"

#include <math.h>  // Required for: atanf(), fabsf(), INFINITY

#include "editor/selection/mapperedit.h"  // Required for: MapperEditCommit(), MapperEditEdited(), MapperEditSaved()
#include "editor/selection/objecttables.h"  // Required for: DetachTaggedVertices()
#include "editor/state/extra_input.h"     // Required for: SaveCoo
#include "editor/state/view.h"            // Required for: activated
#include "editor/text/editinput.h"        // Required for: Bouton, TabKeys
#include "foundation/globals.h"           // Required for: Camera, Target
#include "mesh/object/object3d.h"
#include "modelling/uvwrap.h"  // Required for: UNMOD()
#include "scene/qel.h"         // Required for: Scene, SCENE_SLOTS

namespace {

enum {
  KEY_UP = 256,
  KEY_DOWN = 257,
  KEY_LEFT = 258,
  KEY_RIGHT = 259,
  KEY_LSHIFT = 329,
  KEY_LCOMMAND = 338,
};

// The digit keys 1 to 6.
int& Digit(int n) { return TabKeys['0' + n]; }

int Vertices(const CObject3D* o) { return o->Vertices && o->nVertices > 0 ? o->nVertices : 0; }
int Faces(const CObject3D* o) { return o->Faces && o->nFaces > 0 ? o->nFaces : 0; }

bool Corners(const CObject3D& o, const CFace& f) {
  return f.v0 >= 0 && f.v0 < o.nVertices && f.v1 >= 0 && f.v1 < o.nVertices && f.v2 >= 0 && f.v2 < o.nVertices;
}

// A letter under both cases.
bool Pressed(char letter) { return TabKeys[(unsigned char)letter] || TabKeys[(unsigned char)letter - 32]; }
void Release(char letter) { TabKeys[(unsigned char)letter] = TabKeys[(unsigned char)letter - 32] = 0; }

// Tag and edited mark on the three corners of f.
void Mark(CObject3D* o, unsigned char* visible, const CFace& f) {
  if (!Corners(*o, f)) return;
  for (int k : {f.v0, f.v1, f.v2}) {
    o->Vertices[k].tag = 1;
    if (visible) visible[k] = 1;
  }
}

// Toggles the highlight of the picked faces and selects their corners.
void TogglePicked(CObject3D* o, unsigned char* visible) {
  for (int i = 0; i < Faces(o); ++i) {
    CFace& f = o->Faces[i];
    if (!f.tag3) continue;
    f.flags = (f.flags & 1) == 0 ? 1 : 0;
    Mark(o, visible, f);
  }
}

void Unmark(CObject3D* o, unsigned char* visible) {
  for (int i = 0; i < Vertices(o); ++i) {
    o->Vertices[i].tag = 0;
    if (visible) visible[i] = 0;
  }
}

// The average mapping of the tagged vertices; false when none is tagged.
bool TaggedAverage(const CObject3D* o, CVector2* c) {
  float u = 0, v = 0;
  int n = 0;
  for (int i = 0; i < Vertices(o); ++i) {
    const CVertex& p = o->Vertices[i];
    if (!p.tag) continue;
    u += p.Map.u, v += p.Map.v, ++n;
  }
  if (!n) return false;
  c->Init(u / n, v / n);
  return true;
}

// The largest of three magnitudes, 0 x, 1 y, 2 z; a tie takes the first.
int Largest(float ax, float ay, float az) {
  if (ax >= ay && ax >= az) return 0;
  return ay >= az ? 1 : 2;
}

// The box of the local positions of the edited vertices, made from the tags.
struct Box {
  CVector min{100000, 100000, 100000}, max{-100000, -100000, -100000};

  // c in 0 .. 1 across the box; 0 along a side of no extent.
  static float Along(float c, float lo, float hi) { return hi - lo != 0 ? (c - lo) / (hi - lo) : 0; }
  CVector Unit(const CVector& p) const {
    return CVector{Along(p.x, min.x, max.x), Along(p.y, min.y, max.y), Along(p.z, min.z, max.z)};
  }
};

Box EditTagged(CObject3D* o, unsigned char* visible) {
  Box b;
  for (int i = 0; i < Vertices(o); ++i) {
    visible[i] = o->Vertices[i].tag != 0;
    if (!visible[i]) continue;
    const CVector& p = o->Vertices[i].Stok;
    if (p.x < b.min.x) b.min.x = p.x;
    if (p.y < b.min.y) b.min.y = p.y;
    if (p.z < b.min.z) b.min.z = p.z;
    if (p.x > b.max.x) b.max.x = p.x;
    if (p.y > b.max.y) b.max.y = p.y;
    if (p.z > b.max.z) b.max.z = p.z;
  }
  return b;
}

// The planar mapping of a box-unit position n along axis.
CVector2 Planar(int axis, const CVector& n) {
  CVector2 m;
  if (axis == 0)
    m.Init(n.z, n.y);
  else if (axis == 1)
    m.Init(n.z, n.x);
  else
    m.Init(n.x, n.y);
  return m;
}

int ViewAxis() {
  const CVector d = Target - Camera;
  return Largest(fabsf(d.x), fabsf(d.y), fabsf(d.z));
}

// p / q with 0 / 0 = 0 and a signed infinity for another value over 0.
float Ratio(float p, float q) {
  if (q != 0) return p / q;
  if (p == 0) return 0;
  return p > 0 ? INFINITY : -INFINITY;
}

// The texture of the first face with a tagged corner (slot 0 for none), when
// it is a loaded slot of some size.
const TextureSlot* TaggedTexture(const CObject3D* o) {
  int slot = 0;
  for (int i = 0; i < Faces(o); ++i) {
    const CFace& f = o->Faces[i];
    if (!Corners(*o, f)) continue;
    if (o->Vertices[f.v0].tag || o->Vertices[f.v1].tag || o->Vertices[f.v2].tag) {
      slot = f.nT;
      break;
    }
  }
  if (slot < 0 || slot >= SCENE_SLOTS) return nullptr;
  const TextureSlot& t = Scene.Textures[slot];
  return t.Present && t.Width > 0 && t.Height > 0 ? &t : nullptr;
}

// The whole texels of c above the last multiple of step, in mapping units.
float Excess(float c, int size, int step) { return (float)((int)(UNMOD(c) * size) % step) / size; }

void Done(CObject3D* o) {
  MapperEditCommit(o);
  activated = 1;
}

// F or the left button over the picked faces: their highlight and corners.
void PickedFaces(CObject3D* o, unsigned char* visible) {
  int first = -1;
  for (int i = 0; i < Faces(o) && first < 0; ++i)
    if (o->Faces[i].tag3) first = i;
  if (first < 0 || !(Pressed('f') || Bouton[0])) return;
  // Ctrl+F selects the picked faces' corners below instead.
  if (TabKeys[KEY_LCOMMAND] && Pressed('f')) return;
  Release('f');
  Bouton[0] = 0;
  if (TabKeys[KEY_LSHIFT]) {
    TabKeys[KEY_LSHIFT] = 0;
    o->SetF012();
    MapperEditCommit(o);
    for (int i = 0; i < Faces(o); ++i) o->Faces[i].tag3 = 0;
    TagCoplanarFaces4(o, first, first);
  } else {
    MapperEditCommit(o);
  }
  TogglePicked(o, visible);
}

void Selections(CObject3D* o, unsigned char* visible) {
  if (!TabKeys[KEY_LCOMMAND]) return;
  if (Pressed('f')) {
    Release('f');
    TabKeys[KEY_LCOMMAND] = 0;
    Unmark(o, visible);
    MapperEditCommit(o);
    for (int i = 0; i < Faces(o); ++i)
      if (o->Faces[i].tag3) Mark(o, visible, o->Faces[i]);
  }
  if (Pressed('a')) {
    Release('a');
    TabKeys[KEY_LCOMMAND] = 0;
    MapperEditCommit(o);
    Unmark(o, visible);
    for (int i = 0; i < Faces(o); ++i)
      if (o->Faces[i].tag2) Mark(o, visible, o->Faces[i]);
  }
}

// W with the arrows: the tagged vertices to an edge of the unit square.
void ToEdges(CObject3D* o, CVector2* saved) {
  if (!Pressed('w')) return;
  const int keys[4] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN};
  for (int k = 0; k < 4; ++k) {
    if (!TabKeys[keys[k]]) continue;
    TabKeys[keys[k]] = 0;
    const float value = (float)(k & 1);
    for (int i = 0; i < Vertices(o); ++i) {
      CVertex& p = o->Vertices[i];
      if (!p.tag) continue;
      if (k < 2)
        p.Map.u = saved[i].u = value;
      else
        p.Map.v = saved[i].v = value;
    }
  }
}

void PlanarPerFace(CObject3D* o, unsigned char* visible) {
  const Box b = EditTagged(o, visible);
  for (int i = 0; i < Faces(o); ++i) {
    const CFace& f = o->Faces[i];
    if (f.tag2 != 1 || !Corners(*o, f)) continue;
    const int axis = Largest(fabsf(f.Norm.x), fabsf(f.Norm.y), fabsf(f.Norm.z));
    for (int k : {f.v0, f.v1, f.v2})
      if (visible[k]) o->Vertices[k].Map = Planar(axis, b.Unit(o->Vertices[k].Stok));
  }
}

void PlanarFromView(CObject3D* o, unsigned char* visible) {
  const Box b = EditTagged(o, visible);
  const int axis = ViewAxis();
  for (int i = 0; i < Vertices(o); ++i)
    if (visible[i]) o->Vertices[i].Map = Planar(axis, b.Unit(o->Vertices[i].Stok));
}

void AroundView(CObject3D* o, unsigned char* visible) {
  const Box b = EditTagged(o, visible);
  const CVector d = Target - Camera;
  const int axis = ViewAxis();
  const bool byY = fabsf(d.y) > fabsf(d.x);
  for (int i = 0; i < Vertices(o); ++i) {
    if (!visible[i]) continue;
    const CVector n = b.Unit(o->Vertices[i].Stok);
    const float p = axis == 2 ? n.x : n.y, q = axis == 0 ? n.x : n.z;
    const float r = byY ? Ratio(p, q) : Ratio(q, p);
    o->Vertices[i].Map.Init(atanf(r) * 0.31830987f + 0.5f, n.y);
  }
}

void Align(CObject3D* o) {
  const int step = Digit(4) ? 32 : Digit(3) ? 16 : Digit(2) ? 8 : 4;
  for (int k = 1; k <= 4; ++k) Digit(k) = 0;
  if (const TextureSlot* t = TaggedTexture(o)) {
    for (int i = 0; i < Vertices(o); ++i) {
      CVertex& p = o->Vertices[i];
      if (!p.tag) continue;
      p.Map.Init(p.Map.u - Excess(p.Map.u, t->Width, step), p.Map.v - Excess(p.Map.v, t->Height, step));
    }
  }
  Done(o);
}

void Square(CObject3D* o) {
  const float f = Digit(6) ? 0.25f : 0.5f;
  Digit(5) = Digit(6) = 0;
  CVector2 c;
  if (TaggedTexture(o) && TaggedAverage(o, &c)) {
    for (int i = 0; i < Vertices(o); ++i) {
      CVertex& p = o->Vertices[i];
      if (p.tag) p.Map.Init((p.Map.u - c.u) * f + c.u, (p.Map.v - c.v) * f + c.v);
    }
  }
  Done(o);
}

void Collapse(CObject3D* o) {
  const float sx = SaveCoo[0], sy = SaveCoo[1];
  for (int i = 0; i < Faces(o); ++i) {
    const CFace& f = o->Faces[i];
    if (!f.tag2 || !Corners(*o, f)) continue;
    o->Vertices[f.v0].Map.Init(sx, sy - 0.05f);
    o->Vertices[f.v1].Map.Init(sx + 0.05f, sy + 0.05f);
    o->Vertices[f.v2].Map.Init(sx - 0.05f, sy + 0.05f);
  }
  Done(o);
}

}  // namespace

void MapperEditKeys(CObject3D* o) {
  if (!o) return;
  o->Modified = 1;
  // The edited set and the committed mapping, one entry a vertex (null for none).
  unsigned char* visible = MapperEditEdited(o);
  PickedFaces(o, visible);
  CVector2* saved = MapperEditSaved(o);
  bool edited = false;
  for (int i = 0; visible && i < Vertices(o) && !edited; ++i) edited = visible[i] != 0;
  if (!edited || !saved) return;

  CVector2 c;
  if (Pressed('m')) {
    Release('m');
    if (TaggedAverage(o, &c))
      for (int i = 0; i < Vertices(o); ++i)
        if (o->Vertices[i].tag) o->Vertices[i].Map = c;
    Done(o);
  }
  if (Pressed('s')) {
    Release('s');
    if (TaggedAverage(o, &c)) SaveCoo[0] = c.u, SaveCoo[1] = c.v;
    activated = 1;
  }
  if (Pressed('r')) {
    Release('r');
    for (int i = 0; i < Vertices(o); ++i)
      if (o->Vertices[i].tag) o->Vertices[i].Map.Init(SaveCoo[0], SaveCoo[1]);
    Done(o);
  }
  ToEdges(o, saved);
  Selections(o, visible);
  if (Pressed('p')) {
    Release('p');
    if (TabKeys[KEY_LSHIFT])
      PlanarFromView(o, visible);
    else
      PlanarPerFace(o, visible);
    Done(o);
  }
  if (Pressed('o')) {
    Release('o');
    AroundView(o, visible);
    Done(o);
  }
  if (Pressed('d')) {
    // The fully tagged faces get vertices of their own; the keys after this one
    // act on the new object.
    Release('d');
    if (CObject3D* made = DetachTaggedVertices()) o = made;
    activated = 1;
  }
  if (Digit(1) || Digit(2) || Digit(3) || Digit(4)) Align(o);
  if (Digit(5) || Digit(6)) Square(o);
  if (Pressed('a')) {
    Release('a');
    Collapse(o);
  }
}
