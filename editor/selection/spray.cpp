// Spray painting: the mouse ray to the selected object's face, the floods that
// choose the faces around it, the brush stamped into each face's texture or
// bump slot within its mapping triangle, the coplanar flood fill and the
// colour pick; every stamp feeds the slot's undo store.
#include "editor/selection/spray.h"

#include <algorithm>  // Required for: std::sort()
#include <cmath>    // Required for: std::sqrt(), std::trunc(), std::isfinite()
#include <cstdlib>  // Required for: free()
#include <utility>  // Required for: std::pair
#include <vector>   // Required for: std::vector

#include "editor/selection/projection.h"   // Required for: MappingAtPoint()
#include "editor/selection/textures.h"     // Required for: AddNT()
#include "editor/selection/toolwindows.h"  // Required for: PickColorRGB()
#include "editor/state/extra_input.h"      // Required for: SPRAY_WIDTH, SPRAY_OPACITY
#include "editor/state/extra_modes.h"      // Required for: NT_NUM_BUMPMAP, ListUpdateTextures
#include "editor/state/extra_overlays.h"   // Required for: MAINTAIN_SPRAY_MANIA_X, MAINTAIN_SPRAY_MANIA_Y
#include "editor/state/extra_viewport.h"   // Required for: FACE, Pointer, TAG_BUMP_TEXTURE
#include "editor/state/interface.h"        // Required for: sprayeditmania
#include "editor/state/modes.h"            // Required for: SPRAY_MANIA
#include "editor/state/painting.h"
#include "editor/state/sprayundo.h"  // Required for: undo_manager
#include "editor/state/view.h"       // Required for: axMouse, ayMouse, activated, POS_XDEPYDEP
#include "editor/text/editinput.h"   // Required for: TabKeys, Bouton, xMouse, yMouse, RENDERX, RENDERY, MAINSEL
#include "editor/toolkit/panel.h"    // Required for: HEIGHT_PANEL_TITLEBAR
#include "foundation/globals.h"      // Required for: Camera, MVIEW
#include "mesh/object/object3d.h"
#include "modelling/uvwrap.h"    // Required for: UNMOD()
#include "render/api.h"          // Required for: Render
#include "render/textureslot.h"  // Required for: UpdateTextureAfterPaintingOrPaste()
#include "scene/qel.h"           // Required for: Scene
#include "scene/savestate.h"     // Required for: TOGGLE_ADDED

namespace {

enum { KEY_SPACE = 32, KEY_LEFT_SHIFT = 329, KEY_LEFT_CONTROL = 332, ROTATE_DRAG = 8 };
constexpr float kReach = 50000.0f;
// Mapping corners are limited to this many texels before the integer casts.
constexpr float kTexelLimit = 1.0e8f;

bool Held(int k) { return TabKeys[k] != 0; }
bool HeldPair(char a) { return Held(a) || Held(a - 'a' + 'A'); }

int Clamp255(int c) { return c < 0 ? 0 : c > 255 ? 255 : c; }

// The wrap of the brush centre: u - trunc(u) from 0 up, 1 + u + trunc(-u) below.
float Frac(float u) { return u >= 0 ? u - std::trunc(u) : 1.0f + u + std::trunc(-u); }

int TexelOf(float x) {
  if (!(x > -kTexelLimit)) return (int)-kTexelLimit;
  if (!(x < kTexelLimit)) return (int)kTexelLimit;
  return (int)x;
}

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }

// Object `index` of the current table, null when there is none.
CObject3D* TableObject(int index) {
  if (TOGGLE_ADDED) return index >= 0 && index < Count(Scene.nbAdded) ? Scene.Added[index] : nullptr;
  return index >= 0 && index < Count(Scene.nbWorld) ? Scene.World[index] : nullptr;
}

bool ValidFace(const CObject3D* o, int f) {
  return o && o->Faces && f >= 0 && f < o->nFaces && o->Faces[f].v[0] && o->Faces[f].v[1] && o->Faces[f].v[2];
}

bool FiniteMapping(const CFace& f) {
  for (int k = 0; k < 3; ++k)
    if (!std::isfinite(f.v[k]->Map.x) || !std::isfinite(f.v[k]->Map.y)) return false;
  return true;
}

bool UsableSlot(const TextureSlot& t) { return t.Present && t.Pixels && t.Width > 0 && t.Height > 0; }

// The brush colour in bytes.
struct Brush {
  int r, g, b;
};
Brush BrushBytes() {
  auto byte = [](float c) {
    const float x = 255.0f * c;
    return x > 0 ? (x < 255.0f ? (int)x : 255) : 0;
  };
  return Brush{byte(SPRAY_COLOR.x), byte(SPRAY_COLOR.y), byte(SPRAY_COLOR.z)};
}

void ListOnce(CList<int>& list, int slot) {
  for (CElement<int>* e = list.First; e; e = e->next)
    if (e->data == slot) return;
  list.Add(slot);
}

// The stamp's pass marks: its slot joins the frame's list and the painted list.
void Stamped(int slot) {
  ListOnce(ListTEX, slot);
  ListOnce(ListUpdateTextures, slot);
}

// The fall-off weight of offset (i, j) for radius r > 0.
float FallOff(int i, int j, int r) {
  float t = std::sqrt((float)(i * i + j * j)) / (float)r;
  if (t > 1.0f) t = 1.0f;
  return 1.0f - t;
}

// The ray through pixel (x, y) and the nearest face of o it crosses: FACE and
// Pointer (y shifted by the object's top + 1) are set; m gets that shift. With
// marks 0 or 1 every face's selected flag takes it during the same walk, and
// they all go back as they were when nothing is hit.
bool HitFace(CObject3D* o, int x, int y, float* m, int marks = -1) {
  Render.SetProjection(RENDERX, RENDERY);
  Render.LoadViewMatrix(MVIEW);
  Render.LoadWorldMatrixId();
  const CVector p = Render.PickVecteur((float)x, (float)y, RENDERX, RENDERY);
  const CVector d = p - Camera;
  CVector a = Camera, b = Camera + d * 1000.0f;
  if (!o->Faces || o->nFaces <= 0) return false;
  const float side = TOGGLE_ADDED || o->Status == 0 ? -1.0f : 1.0f;
  float best = kReach;
  int hit = -1;
  CVector point = {0, 0, 0};
  // The faces whose flag the marks changed, with the flag they had: put back
  // when nothing is hit. Faces already marked are not written.
  static std::vector<std::pair<int, short>> kept;
  kept.clear();
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& face = o->Faces[f];
    if (marks >= 0 && face.tag2 != (short)marks) {
      kept.emplace_back(f, face.tag2);
      face.tag2 = (short)marks;
    }
    if (!face.v[0] || !face.v[1] || !face.v[2]) continue;
    if (!(side * face.NormCalc.dot(d) > 0)) continue;
    if (!o->IntersectFace(a, b, &face)) continue;
    const float dist = (o->HitPoint - Camera).Norme();
    if (dist < best) {
      best = dist;
      hit = f;
      point = o->HitPoint;
    }
  }
  if (hit < 0) {
    for (const auto& k : kept) o->Faces[k.first].tag2 = k.second;
    return false;
  }
  FACE = hit;
  Pointer = point;
  float top = -1e8f;
  if (o->Vertices && o->nVertices > 0) {
    top = o->Vertices[0].Calc.y;
    for (int i = 1; i < o->nVertices; ++i)
      if (o->Vertices[i].Calc.y > top) top = o->Vertices[i].Calc.y;
    top += 1.0f;
  }
  Pointer.y -= top;
  *m = top;
  return true;
}

// Mapping at Pointer on the hit face, the face's corners shifted down by m.
bool HitMapping(CObject3D* o, float m, float* u, float* v) {
  const CFace& g = o->Faces[FACE];
  CVector corners[3];
  CVector2 mapping[3];
  for (int k = 0; k < 3; ++k) {
    corners[k] = g.v[k]->Calc;
    corners[k].y -= m;
    mapping[k] = g.v[k]->Map;
  }
  return MappingAtPoint(corners, mapping, Pointer, u, v);
}

// Cross product of (b - a) and (p - a).
float Cross(const CVector2& a, const CVector2& b, float px, float py) {
  return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

bool InTriangle(const CFace& f, float px, float py) {
  const CVector2 &a = f.v[0]->Map, &b = f.v[1]->Map, &c = f.v[2]->Map;
  const float c0 = Cross(a, b, px, py), c1 = Cross(b, c, px, py), c2 = Cross(c, a, px, py);
  return c0 * c1 >= 0 && c1 * c2 >= 0 && c0 * c2 >= 0;
}

float Along(const CVector2& a, const CVector2& b, float px, float py) {
  return (b.x - a.x) * (px - a.x) + (b.y - a.y) * (py - a.y);
}

// The stamp's square around the centre texel, the undo store fed first.
struct Stamp {
  TextureSlot* slot;
  int x, y, r;
};

// Steps 2 to 4 of a stamp: the slot usable and the selected object there, the
// centre texel, the store started and told of the square. False: no stamp.
bool BeginStamp(int slot, float u, float v, bool bump, Stamp* s) {
  if (slot < 0 || slot >= SCENE_SLOTS || !std::isfinite(u) || !std::isfinite(v)) return false;
  TextureSlot& t = bump ? Scene.BumpMaps[slot] : Scene.Textures[slot];
  CObject3D* o = TableObject(Scene.Focus);
  if (!UsableSlot(t) || !o) return false;
  const int W = t.Width, H = t.Height, bytes = bump ? 1 : 4;
  TAG_BUMP_COLOR_SPRAY_W = W;
  TAG_BUMP_COLOR_SPRAY_H = H;
  TAG_BUMP_COLOR_SPRAY_OBJ = o;
  const int x = (int)((float)W * Frac(u)), y = (int)((float)H * Frac(v));
  undo_spray_mgr& store = undo_manager[slot][bump ? 1 : 0];
  if (store.slot < 0) store.start(slot, (const char*)t.Pixels, W, H, bytes);
  const int R = SPRAY_WIDTH;
  store.save(x - R, y - R, 2 * R, 2 * R, (char*)t.Pixels, W, H, bytes);
  Stamped(slot);
  *s = Stamp{&t, x, y, R};
  return true;
}

// The texel passes the face limit, the coplanar restriction and the image.
bool TexelPasses(int X, int Y, int W, int H) {
  return test_bound_face(X, Y) && test_bound_single_face(X, Y) && X >= 0 && X < W && Y >= 0 && Y < H;
}

}  // namespace

// ---- Tests of a texel against the faces.

bool test_bound_face(int x, int y) {
  const CObject3D* o = TAG_BUMP_COLOR_SPRAY_OBJ;
  if (!ValidFace(o, TAG_BUMP_COLOR_SPRAY_FACE) || TAG_BUMP_COLOR_SPRAY_W < 1 || TAG_BUMP_COLOR_SPRAY_H < 1)
    return false;
  const CFace& f = o->Faces[TAG_BUMP_COLOR_SPRAY_FACE];
  const CVector2 &a = f.v[0]->Map, &b = f.v[1]->Map, &c = f.v[2]->Map;
  const float px = (float)x / (float)TAG_BUMP_COLOR_SPRAY_W, py = (float)y / (float)TAG_BUMP_COLOR_SPRAY_H;
  const float e0 = Along(a, b, px, py), e1 = Along(b, c, px, py), e2 = Along(c, a, px, py);
  return (e0 > -SMALLF2 && e1 > -SMALLF2 && e2 > -SMALLF2) || (e0 < SMALLF2 && e1 < SMALLF2 && e2 < SMALLF2);
}

bool test_bound_single_face(int x, int y) {
  if (!Held(KEY_LEFT_SHIFT)) return true;
  const CObject3D* o = TAG_BUMP_COLOR_SPRAY_BASE_OBJECT;
  if (!o || !o->Faces || TAG_BUMP_COLOR_SPRAY_W < 1 || TAG_BUMP_COLOR_SPRAY_H < 1) return false;
  const float px = ((float)x + 0.5f) / (float)TAG_BUMP_COLOR_SPRAY_W;
  const float py = ((float)y + 0.5f) / (float)TAG_BUMP_COLOR_SPRAY_H;
  for (int f = 0; f < o->nFaces; ++f)
    if (o->Faces[f].tag3 && ValidFace(o, f) && InTriangle(o->Faces[f], px, py)) return true;
  return false;
}

bool InsideTri(CObject3D* object, int face, CVector2& uv) {
  if (!Held(KEY_LEFT_SHIFT)) return true;
  return ValidFace(object, face) && InTriangle(object->Faces[face], uv.x, uv.y);
}

// ---- Stamps.

void PatchTexture(int slot, float u, float v) {
  const Brush q = BrushBytes();
  const int L = (3 * q.r + 6 * q.g + q.b) / 10;
  // A black brush has no hue: colourising then goes toward black.
  const Brush tint = L > 0 ? Brush{255 * q.r / L, 255 * q.g / L, 255 * q.b / L} : Brush{0, 0, 0};
  Stamp s;
  if (!BeginStamp(slot, u, v, false, &s)) return;
  const int W = s.slot->Width, H = s.slot->Height, R = s.r;
  const float op = SPRAY_OPACITY;
  const bool x = HeldPair('x'), w = HeldPair('w'), control = Held(KEY_LEFT_CONTROL);
  const float scale = w ? 0.1f * op : x ? 1.0f : control ? 2.0f * op - 1.0f : op;
  const float k = (2.0f * op - 1.0f) / 32.0f;
  unsigned char* pixels = s.slot->Pixels;
  for (int i = -R; i <= R && R > 0; ++i)
    for (int j = -R; j <= R; ++j) {
      const int X = s.x + i, Y = s.y + j;
      const float wt = FallOff(i, j, R) * scale;
      if (!TexelPasses(X, Y, W, H)) continue;
      unsigned char* p = pixels + 4 * ((size_t)Y * (size_t)W + (size_t)X);
      const int brush[3] = {q.r, q.g, q.b}, tinted[3] = {tint.r, tint.g, tint.b};
      if (control) {
        p[3] = (unsigned char)Clamp255((int)((float)p[3] + 16.0f * wt));
      } else if (x && !w) {
        for (int c = 0; c < 3; ++c) {
          const float lifted = std::trunc((float)p[c] + k * (float)brush[c]);
          p[c] = (unsigned char)Clamp255((int)(lifted * wt + (float)p[c] * (1.0f - wt)));
        }
      } else if (w) {
        const int M = p[0] > p[1] ? (p[0] > p[2] ? p[0] : p[2]) : (p[1] > p[2] ? p[1] : p[2]);
        for (int c = 0; c < 3; ++c)
          p[c] = (unsigned char)Clamp255((int)((float)(tinted[c] * M / 255) * wt + (float)p[c] * (1.0f - wt)));
      } else {
        for (int c = 0; c < 3; ++c)
          p[c] = (unsigned char)Clamp255((int)(wt * (float)brush[c] + (float)p[c] * (1.0f - wt)));
      }
    }
  AddNT(slot);
}

void PatchBumpMap(int slot, float u, float v) {
  Stamp s;
  if (!BeginStamp(slot, u, v, true, &s)) return;
  NT_NUM_BUMPMAP = slot;
  const int W = s.slot->Width, H = s.slot->Height, R = s.r;
  const float red = 24.0f * SPRAY_COLOR.x;
  const int k = red > 0 ? (red < 1e6f ? (int)red : 1000000) : 0;
  const bool dig = SPRAY_OPACITY <= 0.5f;
  unsigned char* heights = s.slot->Pixels;
  for (int i = -R; i <= R && R > 0; ++i)
    for (int j = -R; j <= R; ++j) {
      const int X = s.x + i, Y = s.y + j;
      const float wt = FallOff(i, j, R);
      if (!TexelPasses(X, Y, W, H)) continue;
      unsigned char& h = heights[(size_t)Y * (size_t)W + (size_t)X];
      h = (unsigned char)Clamp255((int)(dig ? (float)h - wt * (float)k : (float)h + wt * (float)k));
    }
  AddNT(slot);
}

void line(int x0, int y0, int x1, int y1, int* minx, int* maxx, int rows) {
  auto take = [&](int row, long long x) {
    if (row < 0 || row >= rows) return;
    const int xi = x < -kTexelLimit ? (int)-kTexelLimit : x > kTexelLimit ? (int)kTexelLimit : (int)x;
    if (xi < minx[row]) minx[row] = xi;
    if (xi > maxx[row]) maxx[row] = xi;
  };
  if (y0 == y1) {
    take(y0, x0);
    take(y0, x1);
    return;
  }
  const long long dy = (long long)y1 - y0, n = dy < 0 ? -dy : dy, step = dy < 0 ? -1 : 1;
  // Only the steps whose row lies in 0 .. rows - 1: the same rows, bounded work.
  long long first = step > 0 ? -(long long)y0 : (long long)y0 - (rows - 1);
  long long last = step > 0 ? (long long)(rows - 1) - y0 : (long long)y0;
  if (first < 0) first = 0;
  if (last > n) last = n;
  for (long long k = first; k <= last; ++k) take((int)(y0 + k * step), x0 + k * ((long long)x1 - x0) / n);
}

void FloodTexture(CObject3D* object) {
  if (!object || !object->Faces) return;
  const Brush q = BrushBytes();
  struct Box {
    float x0 = 100000, y0 = 100000, x1 = 0, y1 = 0;
    bool used = false;
  };
  static Box boxes[SCENE_SLOTS];
  for (Box& b : boxes) b = Box();
  auto slotOf = [&](const CFace& f) { return f.nT >= 0 && f.nT < SCENE_SLOTS ? (int)f.nT : -1; };
  for (int f = 0; f < object->nFaces; ++f) {
    const CFace& face = object->Faces[f];
    const int s = slotOf(face);
    if (!face.tag3 || s < 0 || !ValidFace(object, f) || !FiniteMapping(face)) continue;
    Box& b = boxes[s];
    b.used = true;
    const TextureSlot& t = Scene.Textures[s];
    if (!UsableSlot(t)) continue;
    for (int k = 0; k < 3; ++k) {
      const float x = face.v[k]->Map.x * (float)t.Width, y = face.v[k]->Map.y * (float)t.Height;
      if (x < b.x0) b.x0 = x;
      if (y < b.y0) b.y0 = y;
      if (x > b.x1) b.x1 = x;
      if (y > b.y1) b.y1 = y;
    }
  }
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    TextureSlot& t = Scene.Textures[s];
    if (!boxes[s].used || !UsableSlot(t)) continue;
    undo_spray_mgr& store = undo_manager[s][0];
    if (store.slot < 0) store.start(s, (const char*)t.Pixels, t.Width, t.Height, 4);
    const Box& b = boxes[s];
    const int x0 = TexelOf(b.x0), y0 = TexelOf(b.y0), x1 = TexelOf(b.x1), y1 = TexelOf(b.y1);
    store.saveinstant(x0, y0, x1 - x0, y1 - y0, (char*)t.Pixels, t.Width, t.Height, 4);
    // The fill itself is what the frame's closing snapshot must keep.
    store.dirtyX0 = x0 < store.dirtyX0 ? x0 : store.dirtyX0;
    store.dirtyY0 = y0 < store.dirtyY0 ? y0 : store.dirtyY0;
    store.dirtyX1 = x1 + 1 > store.dirtyX1 ? x1 + 1 : store.dirtyX1;
    store.dirtyY1 = y1 + 1 > store.dirtyY1 ? y1 + 1 : store.dirtyY1;
    Stamped(s);
  }
  std::vector<int> spans;
  for (int f = 0; f < object->nFaces; ++f) {
    const CFace& face = object->Faces[f];
    const int s = slotOf(face);
    if (!face.tag3 || s < 0 || !ValidFace(object, f) || !FiniteMapping(face) || !UsableSlot(Scene.Textures[s]))
      continue;
    TextureSlot& t = Scene.Textures[s];
    const int W = t.Width, H = t.Height;
    int cx[3], cy[3];
    for (int k = 0; k < 3; ++k) {
      cx[k] = TexelOf(face.v[k]->Map.x * (float)W);
      cy[k] = TexelOf(face.v[k]->Map.y * (float)H);
    }
    // Only the rows the triangle spans are reset and read.
    int top = cy[0], bottom = cy[0];
    for (int k = 1; k < 3; ++k) {
      if (cy[k] < top) top = cy[k];
      if (cy[k] > bottom) bottom = cy[k];
    }
    if (top < 0) top = 0;
    if (bottom > H - 1) bottom = H - 1;
    if (top > bottom) continue;
    if ((int)spans.size() < 2 * H) spans.resize(2 * (size_t)H);
    int* minx = spans.data();
    int* maxx = minx + H;
    for (int r = top; r <= bottom; ++r) {
      minx[r] = W;
      maxx[r] = 0;
    }
    for (int e = 0; e < 3; ++e) line(cx[e], cy[e], cx[(e + 1) % 3], cy[(e + 1) % 3], minx, maxx, H);
    for (int r = top; r <= bottom; ++r) {
      if (!(minx[r] < maxx[r])) continue;
      const int from = minx[r] > 0 ? minx[r] : 0, to = maxx[r] < W ? maxx[r] : W;
      unsigned char* p = t.Pixels + 4 * ((size_t)r * (size_t)W + (size_t)from);
      for (int X = from; X < to; ++X, p += 4) {
        p[0] = (unsigned char)q.r;
        p[1] = (unsigned char)q.g;
        p[2] = (unsigned char)q.b;
      }
    }
  }
}

// ---- Face floods.

namespace {

// The near-to-near walk, each face it marks also listed in `reached`.
void NearToNear(int depth, CObject3D* object, int face, int value, std::vector<int>* reached) {
  if (!object || !object->Faces || face < 0 || face >= object->nFaces || depth >= K_ITER_SPRAY) return;
  CFace& f = object->Faces[face];
  if (f.tag2 == value) return;
  f.tag2 = (short)value;
  if (reached) reached->push_back(face);
  const int next[3] = {f.f01, f.f12, f.f20};
  for (int n : next) NearToNear(depth + 1, object, n, value, reached);
}

}  // namespace

void SPRAYTagNearToNearFaces(int depth, CObject3D* object, int face, int, int value) {
  NearToNear(depth, object, face, value, nullptr);
}

void SPRAYTagCoplanarFaces(int depth, CObject3D* object, int face, int reference, int value) {
  if (!object || !object->Faces || face < 0 || face >= object->nFaces || depth >= K_ITER_SPRAY) return;
  if (reference < 0 || reference >= object->nFaces) return;
  CFace& f = object->Faces[face];
  if (f.tag3 == value) return;
  const CVector& n = f.Norm;
  if (!(n.dot(object->Faces[reference].Norm) > 1.0f - SMALLF2) && !(n.dot(n) < 0.01f)) return;
  f.tag3 = (short)value;
  const int next[3] = {f.f01, f.f12, f.f20};
  for (int k : next) SPRAYTagCoplanarFaces(depth + 1, object, k, reference, value);
}

// ---- One application and one frame.

int CalcSprayApply(int object, int x, int y) {
  CObject3D* o = TableObject(object);
  float m = 0;
  const bool space = Held(KEY_SPACE);
  // Every face selected with space, else none before the walk around the hit.
  if (!o || !HitFace(o, x, y, &m, space ? 1 : 0)) return -1;
  K_ITER_SPRAY = 8;
  if (Held(KEY_LEFT_SHIFT) || space) {
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag3 = 0;
    SPRAYTagCoplanarFaces(0, o, FACE, FACE, 1);
  }
  // The faces around the hit one are also listed so that the stamps need not
  // scan the whole object.
  static std::vector<int> chosen;
  chosen.clear();
  if (!space) {
    NearToNear(0, o, FACE, 1, &chosen);
    std::sort(chosen.begin(), chosen.end());
  }
  float u = 0, v = 0;
  // A face whose mapping gives no coordinates is not painted.
  if (!HitMapping(o, m, &u, &v)) return -1;
  TAG_BUMP_COLOR_SPRAY_BASE_OBJECT = o;
  const int t = o->Faces[FACE].nT;
  const bool bump = TAG_BUMP_TEXTURE == 1;
  if (space && !bump) {
    FloodTexture(o);
    TabKeys[KEY_SPACE] = 0;
  } else {
    const int n = space ? o->nFaces : (int)chosen.size();
    for (int i = 0; i < n; ++i) {
      const int k = space ? i : chosen[i];
      TAG_BUMP_COLOR_SPRAY_FACE = k;
      if (bump)
        PatchBumpMap(o->Faces[k].nT, u, v);
      else
        PatchTexture(o->Faces[k].nT, u, v);
    }
  }
  if (t >= 0 && t < SCENE_SLOTS) ListOnce(ListTEX, t);
  return object;
}

int SprayTexelIndex(int w, int h, float u, float v) {
  if (w < 1 || h < 1) return 0;
  int col = (int)((float)w * UNMOD(u)), row = (int)(UNMOD(v) * (float)h);
  col = col < 0 ? 0 : col > w - 1 ? w - 1 : col;
  row = row < 0 ? 0 : row > h - 1 ? h - 1 : row;
  return col + w * row;
}

void PickObjectRGB(int object, int x, int y) {
  CObject3D* o = TableObject(object);
  if (!o) return;
  o->Calculate();
  float m = 0, u = 0, v = 0;
  if (!HitFace(o, x, y, &m)) return;
  const int s = o->Faces[FACE].nT;
  if (HitMapping(o, m, &u, &v) && s >= 0 && s < SCENE_SLOTS && UsableSlot(Scene.Textures[s])) {
    const TextureSlot& t = Scene.Textures[s];
    const unsigned char* p = t.Pixels + 4 * (size_t)SprayTexelIndex(t.Width, t.Height, u, v);
    PickColorRGB(p[0], p[1], p[2]);
  }
  Bouton[0] = 0;
  TabKeys['c'] = TabKeys['C'] = 0;
}

namespace {

bool InSprayWindow(int x, int y) {
  const float wx = sprayeditmania[0], wy = sprayeditmania[1];
  const float T = HEIGHT_PANEL_TITLEBAR, W = (float)RENDERX, H = (float)RENDERY;
  const int top = (int)(wy + 1.3f * T);
  return (int)wx < x && (float)x < (float)(int)((float)(int)wx + 0.29f * W) && (float)top - 1.3f * T < (float)y &&
         y < (int)(0.3f * H + (float)top);
}

// The frame's closing snapshot and refresh flag of every slot it stamped.
void CloseFrame() {
  if (ListTEX.Length <= 0) return;
  const bool bump = TAG_BUMP_TEXTURE == 1;
  for (CElement<int>* e = ListTEX.First; e; e = e->next) {
    const int s = e->data;
    if (s < 0 || s >= SCENE_SLOTS) continue;
    if (bump) {
      TextureSlot& b = Scene.BumpMaps[s];
      // The normal map and the stored copies hold the heights before the stamp.
      free(b.NormalMap);
      b.NormalMap = nullptr;
      free(b.Packed);
      free(b.PackedJ2K);
      b.Packed = b.PackedJ2K = nullptr;
      b.PackedSize = b.PackedJ2KSize = 0;
      Scene.TextureUpdates[s].BumpChanged = 1;
      if (SPRAY_UPDATE) undo_manager[s][1].actual(s, (char*)b.Pixels, b.Width, b.Height, 1);
    } else {
      TextureSlot& t = Scene.Textures[s];
      Scene.TextureUpdates[s].TextureChanged = 1;
      if (SPRAY_UPDATE) undo_manager[s][0].actual(s, (char*)t.Pixels, t.Width, t.Height, 4);
    }
  }
  ListTEX.Free();
  SPRAY_UPDATE = 0;
}

}  // namespace

void Spraymania() {
  const int x = xMouse, y = yMouse, selected = Scene.Focus;
  const bool straight = HeldPair('w');
  if (Bouton[0]) {
    SPRAY_UPDATE = 1;
    if (!InSprayWindow(x, y)) {
      if (HeldPair('c')) {
        PickObjectRGB(selected, x, y);
      } else if (straight) {
        const int ax = MAINTAIN_SPRAY_MANIA_X, ay = MAINTAIN_SPRAY_MANIA_Y;
        if (ax >= 0) {
          const int dx = x - ax, dy = y - ay;
          const int n = (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy) ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
          for (int s = 0; s < n; s += 3)
            CalcSprayApply(selected, ax + (int)((long long)dx * s / n), ay + (int)((long long)dy * s / n));
        }
        MAINTAIN_SPRAY_MANIA_X = x;
        MAINTAIN_SPRAY_MANIA_Y = y;
      } else {
        MAINTAIN_SPRAY_MANIA_X = MAINTAIN_SPRAY_MANIA_Y = -1;
        CalcSprayApply(selected, x, y);
      }
    }
  } else if (!straight) {
    MAINTAIN_SPRAY_MANIA_X = MAINTAIN_SPRAY_MANIA_Y = -1;
  }
  CloseFrame();
  if (Bouton[1] && !MAINSEL) {
    activated = 1;
    const int dx = x - axMouse, dy = y - ayMouse;
    if (dx != 0 || dy != 0) MegaBoutonGaucheReleased = -20;
    // Unsigned sums: a long drag must not overflow into undefined behaviour.
    Scene.CamXDep = (int)((unsigned)Scene.CamXDep + 4u * (unsigned)dx);
    Scene.CamYDep = (int)((unsigned)Scene.CamYDep + 4u * (unsigned)dy);
    POS_XDEPYDEP = ROTATE_DRAG;
  }
  axMouse = x;
  ayMouse = y;
}

// ---- Uploads and the save.

void UpdateObjTextureSpray(CObject3D* object) {
  if (!object || !object->Faces) return;
  static bool done[SCENE_SLOTS];
  for (bool& d : done) d = false;
  for (int f = 0; f < object->nFaces; ++f) {
    const int s = object->Faces[f].nT;
    if (s < 0 || s >= SCENE_SLOTS || done[s] || !UsableSlot(Scene.Textures[s])) continue;
    done[s] = true;
    TextureSlot& t = Scene.Textures[s];
    Render.FreeTexture(s);
    Render.CreateTexture(s, t.Width, t.Height, (char*)t.Pixels, t.Width, t.Height, 1);
  }
}

void SprayBeforeSave() {
  if (!SPRAY_MANIA) return;
  for (CElement<int>* e = ListUpdateTextures.First; e; e = e->next) UpdateTextureAfterPaintingOrPaste(e->data);
}
