// The spray: one painting frame on a 1,000,000-face object with a 2048 x 2048
// texture, beside a plain reference (a Moller-Trumbore pick over all faces, the
// same eight-deep neighbour flood and the 33 x 33 stamp on each flooded face
// within its mapping limit, and the frame's snapshot copy); and the coplanar
// flood fill of 10,000 mapping triangles beside pixman_composite_triangles of
// the same triangles with a solid source (each side also copies the image and
// the filled box, as the flood's undo store does).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editor/selection/spray.h"
#include "editor/state/extra_input.h"
#include "editor/state/extra_modes.h"
#include "editor/state/extra_viewport.h"
#include "editor/state/interface.h"
#include "editor/state/painting.h"
#include "editor/state/sprayundo.h"
#include "editor/state/view.h"
#include "editor/text/editinput.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "segment_triangle.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"

namespace {

enum { SLOT = 447, TEX = 2048, GX = 1000, GY = 500, RADIUS = 16, SQUARES = 5000 };

void Check(bool ok, const char* what) {
  if (ok) return;
  fprintf(stderr, "spray benchmark: %s\n", what);
  abort();
}

void SetSlot(const std::vector<unsigned char>& pixels) {
  TextureSlot& t = Scene.Textures[SLOT];
  if (!t.Pixels) t.Pixels = (unsigned char*)malloc(pixels.size());
  memcpy(t.Pixels, pixels.data(), pixels.size());
  t.Width = t.Height = TEX;
  t.Present = 1;
}

std::vector<unsigned char> Pattern(unsigned char alpha) {
  std::vector<unsigned char> p(4 * (size_t)TEX * TEX);
  for (size_t i = 0; i < p.size() / 4; ++i) {
    p[4 * i] = (unsigned char)(i * 7);
    p[4 * i + 1] = (unsigned char)(i >> 11);
    p[4 * i + 2] = 90;
    p[4 * i + 3] = alpha;
  }
  return p;
}

// ---- One painting frame.

// A grid of GX x GY quads (two faces each) at depth 10 facing the camera,
// mapped over the whole texture; neighbours as the grid gives them.
struct Grid {
  CObject3D* object = nullptr;
  std::vector<unsigned char> start;
  CVector d;  // the frame's ray direction
};

int A(int i, int j) { return 2 * (j * GX + i); }

Grid& MakeGrid() {
  static Grid g;
  if (g.object) return g;
  CObject3D* o = new CObject3D;
  o->Init((GX + 1) * (GY + 1), 2 * GX * GY);
  for (int j = 0; j <= GY; ++j)
    for (int i = 0; i <= GX; ++i) {
      CVertex& v = o->Vertices[j * (GX + 1) + i];
      v.Stok = CVector{-5.0f + 10.0f * i / GX + 0.0031f, -2.5f + 5.0f * j / GY + 0.0017f, 10};
      v.Map.x = (float)i / GX;
      v.Map.y = (float)j / GY;
    }
  for (int j = 0; j < GY; ++j)
    for (int i = 0; i < GX; ++i) {
      const int v00 = j * (GX + 1) + i, v10 = v00 + 1, v01 = v00 + GX + 1, v11 = v01 + 1;
      CFace& a = o->Faces[A(i, j)];
      CFace& b = o->Faces[A(i, j) + 1];
      a.Init(v00, v10, v11);
      b.Init(v00, v11, v01);
      a.f01 = j > 0 ? A(i, j - 1) + 1 : -1;
      a.f12 = i + 1 < GX ? A(i + 1, j) + 1 : -1;
      a.f20 = A(i, j) + 1;
      b.f01 = A(i, j);
      b.f12 = j + 1 < GY ? A(i, j + 1) : -1;
      b.f20 = i > 0 ? A(i - 1, j) : -1;
      for (CFace* f : {&a, &b}) {
        f->Norm = CVector{0, 0, -1};
        f->nT = SLOT;
      }
    }
  o->SetFaces();
  o->Coo = CVector{0, 0, 0};
  o->Rot = CVector{0, 0, 0};
  o->Impostor = -1;
  o->Status = 0;
  o->Calculate();
  g.object = o;
  g.start = Pattern(255);
  return g;
}

// The scene's first world entry while a frame benchmark runs.
struct Borrowed {
  CObject3D* object;
  int count, focus;
};
Borrowed borrowed;

// The editor state one frame reads: the object current, the camera at the
// origin, the left button down at the view's centre, the spray window away.
void EnterFrame(Grid& g) {
  StartEditorSceneOnce();
  borrowed = Borrowed{Scene.World[0], Scene.nbWorld, Scene.Focus};
  Scene.World[0] = g.object;
  if (Scene.nbWorld < 1) Scene.nbWorld = 1;
  Scene.Focus = 0;
  sprayeditmania[0] = sprayeditmania[1] = -5000;
  TOGGLE_ADDED = 0;
  RENDERX = 640;
  RENDERY = 480;
  MVIEW.Id();
  Camera = CVector{0, 0, 0};
  memset(TabKeys, 0, sizeof TabKeys);
  Bouton[0] = 1;
  Bouton[1] = 0;
  xMouse = 320;
  yMouse = 240;
  SPRAY_WIDTH = RADIUS;
  SPRAY_OPACITY = 1.0f;
  SPRAY_COLOR = CVector4{0.8f, 0.3f, 0.1f, 1};
  TAG_BUMP_TEXTURE = 0;
  Render.SetProjection(RENDERX, RENDERY);
  Render.LoadViewMatrix(MVIEW);
  Render.LoadWorldMatrixId();
  g.d = Render.PickVecteur(320, 240, RENDERX, RENDERY) - Camera;
}

void LeaveFrame() {
  Scene.World[0] = borrowed.object;
  Scene.nbWorld = borrowed.count;
  Scene.Focus = borrowed.focus;
  Bouton[0] = 0;
}

int OurFrame() {
  Bouton[0] = 1;
  Spraymania();
  return FACE;
}

// The plain reference.
struct Reference {
  std::vector<unsigned char> mark;
  std::vector<unsigned char> snapshot;
  int face = -1;
};

void Flood(Reference& r, const CObject3D* o, int f, int depth) {
  if (f < 0 || depth >= 8 || r.mark[f]) return;
  r.mark[f] = 1;
  const CFace& c = o->Faces[f];
  Flood(r, o, c.f01, depth + 1);
  Flood(r, o, c.f12, depth + 1);
  Flood(r, o, c.f20, depth + 1);
}

float Along(const CVector2& a, const CVector2& b, float px, float py) {
  return (b.x - a.x) * (px - a.x) + (b.y - a.y) * (py - a.y);
}

int RefFrame(Reference& r, const Grid& g) {
  const CObject3D* o = g.object;
  const CVector a = Camera, seg = g.d * 1000.0f;
  const float length = seg.Norme();
  float best = 50000.0f, bu = 0, bv = 0;
  int hit = -1;
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& c = o->Faces[f];
    if (!(c.NormCalc.dot(g.d) < 0)) continue;
    float t, u, v;
    if (!MollerTrumbore(a, seg, c.v[0]->Calc, c.v[1]->Calc, c.v[2]->Calc, &t, &u, &v)) continue;
    if (t * length < best) {
      best = t * length;
      hit = f;
      bu = u;
      bv = v;
    }
  }
  r.face = hit;
  if (hit < 0) return -1;
  r.mark.assign((size_t)o->nFaces, 0);
  Flood(r, o, hit, 0);
  const CFace& h = o->Faces[hit];
  const float w0 = 1 - bu - bv;
  const float mu = w0 * h.v[0]->Map.x + bu * h.v[1]->Map.x + bv * h.v[2]->Map.x;
  const float mv = w0 * h.v[0]->Map.y + bu * h.v[1]->Map.y + bv * h.v[2]->Map.y;
  const int cx = (int)((float)TEX * (mu - std::trunc(mu))), cy = (int)((float)TEX * (mv - std::trunc(mv)));
  const int q[3] = {(int)(255.0f * SPRAY_COLOR.x), (int)(255.0f * SPRAY_COLOR.y), (int)(255.0f * SPRAY_COLOR.z)};
  unsigned char* px = Scene.Textures[SLOT].Pixels;
  for (int f = 0; f < o->nFaces; ++f) {
    if (!r.mark[f]) continue;
    const CFace& c = o->Faces[f];
    const CVector2 &m0 = c.v[0]->Map, &m1 = c.v[1]->Map, &m2 = c.v[2]->Map;
    for (int i = -RADIUS; i <= RADIUS; ++i)
      for (int j = -RADIUS; j <= RADIUS; ++j) {
        const int X = cx + i, Y = cy + j;
        float t = std::sqrt((float)(i * i + j * j)) / (float)RADIUS;
        const float w = (1.0f - (t > 1 ? 1 : t)) * SPRAY_OPACITY;
        const float fx = (float)X / TEX, fy = (float)Y / TEX;
        const float e0 = Along(m0, m1, fx, fy), e1 = Along(m1, m2, fx, fy), e2 = Along(m2, m0, fx, fy);
        const bool inside = (e0 > -SMALLF2 && e1 > -SMALLF2 && e2 > -SMALLF2) ||
                            (e0 < SMALLF2 && e1 < SMALLF2 && e2 < SMALLF2);
        if (!inside || X < 0 || X >= TEX || Y < 0 || Y >= TEX) continue;
        unsigned char* p = px + 4 * ((size_t)Y * TEX + X);
        for (int k = 0; k < 3; ++k) p[k] = (unsigned char)(int)(w * (float)q[k] + (float)p[k] * (1.0f - w));
      }
  }
  // The frame's snapshot of the painted square.
  r.snapshot.resize(4 * (2 * RADIUS) * (2 * RADIUS));
  for (int j = 0; j < 2 * RADIUS; ++j) {
    const int Y = cy - RADIUS + j;
    if (Y < 0 || Y >= TEX) continue;
    int x0 = cx - RADIUS, x1 = cx + RADIUS;
    x0 = x0 < 0 ? 0 : x0;
    x1 = x1 > TEX ? TEX : x1;
    if (x0 < x1)
      memcpy(&r.snapshot[4 * (size_t)j * 2 * RADIUS], px + 4 * ((size_t)Y * TEX + x0), 4 * (size_t)(x1 - x0));
  }
  return hit;
}

// ---- The coplanar flood fill.

struct Squares {
  CObject3D* object = nullptr;
  std::vector<pixman_triangle_t> triangles;
  std::vector<unsigned char> start;
  int x0 = TEX, y0 = TEX, x1 = 0, y1 = 0;  // the box the undo store copies
};

// 5,000 squares of 16 texels, two triangles each: the flood's spans cover a
// square's columns x .. x + 15 and rows y .. y + 16, which the peer gets as
// the rectangle's two triangles.
Squares& MakeSquares() {
  static Squares s;
  if (s.object) return s;
  CObject3D* o = new CObject3D;
  o->Init(4 * SQUARES, 2 * SQUARES);
  auto fixed = [](int c) { return pixman_int_to_fixed(c); };
  for (int k = 0; k < SQUARES; ++k) {
    const int x = 20 * (k % 100) + 8, y = 40 * (k / 100) + 8;
    const int xs[4] = {x, x + 16, x + 16, x}, ys[4] = {y, y, y + 16, y + 16};
    for (int c = 0; c < 4; ++c) {
      CVertex& v = o->Vertices[4 * k + c];
      v.Stok = CVector{(float)xs[c], (float)ys[c], 0};
      v.Map.x = (float)xs[c] / TEX;
      v.Map.y = (float)ys[c] / TEX;
    }
    o->Faces[2 * k].Init(4 * k, 4 * k + 1, 4 * k + 2);
    o->Faces[2 * k + 1].Init(4 * k, 4 * k + 2, 4 * k + 3);
    s.triangles.push_back({{fixed(x), fixed(y)}, {fixed(x + 16), fixed(y)}, {fixed(x + 16), fixed(y + 17)}});
    s.triangles.push_back({{fixed(x), fixed(y)}, {fixed(x + 16), fixed(y + 17)}, {fixed(x), fixed(y + 17)}});
    s.x0 = x < s.x0 ? x : s.x0;
    s.y0 = y < s.y0 ? y : s.y0;
    s.x1 = x + 16 > s.x1 ? x + 16 : s.x1;
    s.y1 = y + 16 > s.y1 ? y + 16 : s.y1;
  }
  for (int f = 0; f < o->nFaces; ++f) {
    o->Faces[f].nT = SLOT;
    o->Faces[f].tag3 = 1;
  }
  o->SetFaces();
  s.object = o;
  s.start = Pattern(255);
  return s;
}

// The peer's copies of the image and of the box, made afresh each time as the
// store makes its own (malloc), and freed outside the timing as the store is.
struct PeerFill {
  unsigned char* base = nullptr;
  unsigned char* box = nullptr;
  void Free() {
    free(base);
    free(box);
    base = box = nullptr;
  }
};

void PixmanFill(const Squares& s, PeerFill& copies) {
  unsigned char* px = Scene.Textures[SLOT].Pixels;
  const size_t bytes = 4 * (size_t)TEX * TEX;
  copies.base = (unsigned char*)malloc(bytes);
  Check(copies.base != nullptr, "no memory");
  memcpy(copies.base, px, bytes);
  const int w = s.x1 - s.x0;
  copies.box = (unsigned char*)malloc(4 * (size_t)w * (s.y1 - s.y0));
  Check(copies.box != nullptr, "no memory");
  for (int y = s.y0; y < s.y1; ++y)
    memcpy(copies.box + 4 * (size_t)(y - s.y0) * w, px + 4 * ((size_t)y * TEX + s.x0), 4 * (size_t)w);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8b8g8r8, TEX, TEX, (uint32_t*)px, 4 * TEX);
  const pixman_color_t colour = {(uint16_t)(204 * 257), (uint16_t)(76 * 257), (uint16_t)(25 * 257), 0xffff};
  pixman_image_t* src = pixman_image_create_solid_fill(&colour);
  // An opaque source over the one-bit mask replaces the covered pixels only.
  pixman_composite_triangles(PIXMAN_OP_OVER, src, dst, PIXMAN_a1, 0, 0, 0, 0, (int)s.triangles.size(),
                             s.triangles.data());
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

void Register() {
  benchmark::RegisterBenchmark("spray_frame/1M_faces", [](benchmark::State& st) {
    Grid& g = MakeGrid();
    EnterFrame(g);
    FreeSprayUndo();
    SetSlot(g.start);
    const int ours = OurFrame();
    const std::vector<unsigned char> painted(Scene.Textures[SLOT].Pixels,
                                             Scene.Textures[SLOT].Pixels + g.start.size());
    SetSlot(g.start);
    Reference r;
    const int theirs = RefFrame(r, g);
    Check(ours >= 0 && ours == theirs, "the two picks differ");
    Check(memcmp(painted.data(), Scene.Textures[SLOT].Pixels, painted.size()) == 0, "the two stamps differ");
    for (auto _ : st) benchmark::DoNotOptimize(OurFrame());
    FreeSprayUndo();
    ListUpdateTextures.Free();
    LeaveFrame();
  });
  benchmark::RegisterBenchmark("reference_spray_frame/1M_faces", [](benchmark::State& st) {
    Grid& g = MakeGrid();
    EnterFrame(g);
    SetSlot(g.start);
    Reference r;
    for (auto _ : st) benchmark::DoNotOptimize(RefFrame(r, g));
    LeaveFrame();
  });
  AddPair("One spray frame on 1,000,000 faces vs a plain pick, flood and stamp", "spray_frame/1M_faces",
          "reference_spray_frame/1M_faces", 1.5);

  benchmark::RegisterBenchmark("flood_texture/10k_triangles", [](benchmark::State& st) {
    Squares& s = MakeSquares();
    StartEditorSceneOnce();
    SPRAY_COLOR = CVector4{0.8f, 0.3f, 0.1f, 1};
    FreeSprayUndo();
    SetSlot(s.start);
    FloodTexture(s.object);
    const std::vector<unsigned char> ours(Scene.Textures[SLOT].Pixels, Scene.Textures[SLOT].Pixels + s.start.size());
    SetSlot(s.start);
    PeerFill copies;
    PixmanFill(s, copies);
    copies.Free();
    Check(memcmp(ours.data(), Scene.Textures[SLOT].Pixels, ours.size()) == 0, "the two fills differ");
    for (auto _ : st) {
      st.PauseTiming();
      FreeSprayUndo();
      st.ResumeTiming();
      FloodTexture(s.object);
    }
    FreeSprayUndo();
    ListTEX.Free();
    ListUpdateTextures.Free();
  });
  benchmark::RegisterBenchmark("pixman_composite_triangles/10k_triangles", [](benchmark::State& st) {
    Squares& s = MakeSquares();
    StartEditorSceneOnce();
    SetSlot(s.start);
    PeerFill copies;
    for (auto _ : st) {
      st.PauseTiming();
      copies.Free();
      st.ResumeTiming();
      PixmanFill(s, copies);
    }
    copies.Free();
  });
  AddPair("Flood fill of 10,000 mapping triangles vs pixman_composite_triangles", "flood_texture/10k_triangles",
          "pixman_composite_triangles/10k_triangles", 1.5);
}

const BenchSetup setup(Register);

}  // namespace
