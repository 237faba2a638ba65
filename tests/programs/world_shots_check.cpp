// World generation in the real editor: writes the fixture scene and the drive
// file of one run, then reads the scene the run saved and probes the captures.
// Three markers (world objects 0 to 2, their small bodies under the ground)
// say where the dialog's trees stand; the height map makes a landscape with a
// generated colour map (world object 3), the tree dialog three default trees
// on slots 1 (wood, blue) and 2 (leaves, magenta, clear over half of each
// texture width), and placing a fourth, far from the camera. The probes:
//   - the landscape's pixels under visible vertices take the colour map's
//     colour there;
//   - each tree's trunk at its base;
//   - pixels of leaf cards where the texture is clear show the landscape
//     behind, where it is opaque the leaves;
//   - the tree beyond 40 units drawn as its far variant, nearer ones as near.
//   world_shots_check fixtures DIR
//   world_shots_check drive PATH DIR
//   world_shots_check check LOG DIR
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cube_scene.h"  // Required for: SaveScene(), FreeScene()
#include "mesh/object/object3d.h"
#include "platform/kit/window.h"  // Required for: MENU_STRIP_HEIGHT, TOOLBAR_STRIP_HEIGHT
#include "scene/qel.h"
#include "scene/sceneio.h"  // Required for: SceneVegetalParams(), VegetalRecordFloat()
#include "shot_reader.h"
#include "view_probes.h"
#include "world/vegetal.h"

namespace {

const int W = 1024, H = 768;
const int kStrips = kit::MENU_STRIP_HEIGHT + kit::TOOLBAR_STRIP_HEIGHT;
// 26 away, looking down 26 degrees, from +z.
const OrbitCamera kCam = {0, -300, 26, W, H};

// Where the dialog's trees stand (the markers' places) and where the fourth is
// placed: beyond 40 units from the camera.
const V3 kMarkers[3] = {{0, 0, 0}, {-7, 0, 5}, {6, 0, 5}};
const V3 kFarSpot = {4, 0, -15.5f};
enum { WOOD_SLOT = 1, LEAF_SLOT = 2, MARKERS = 3, LANDSCAPE = 3, TREES = 4 };
const unsigned char kWood[3] = {40, 110, 230}, kLeaf[3] = {230, 30, 200}, kMarker[3] = {60, 200, 200};

std::string Point(float x, float y) {
  return std::to_string(Round(x)) + " " + std::to_string(Round(y) + kStrips);
}
std::string Point(V3 p) {
  const ViewPoint v = ProjectOn(kCam, p);
  return Point(v.x, v.y);
}

// ---- Fixture ----

// Slot s: 64 x 64 of rgb; with `cut` the texels of columns 32 to 63 clear.
void Texture(QEL* q, int slot, const unsigned char* rgb, bool cut) {
  const int side = 64;
  std::vector<unsigned char> rgba((size_t)side * side * 4);
  for (int i = 0; i < side * side; i++) {
    unsigned char* p = &rgba[4 * (size_t)i];
    p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2];
    p[3] = cut && i % side >= side / 2 ? 0 : 255;
  }
  q->InitTexture(slot, (char*)rgba.data(), side, side);
}

bool WriteFixtures(const std::string& dir) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  for (int m = 0; m < MARKERS; m++) {
    CObject3D* o = new CObject3D;
    o->Cube(0.1f, 0.1f, 0.1f);
    // Its body 1 below its place, under the ground (the world's up is -y).
    for (int i = 0; i < o->nVertices; i++) o->Vertices[i].Stok.y += 1;
    for (int i = 0; i < o->nFaces; i++) o->Faces[i].nT = 0;
    o->Coo.Init(kMarkers[m].x, kMarkers[m].y, kMarkers[m].z);
    snprintf(o->Name, sizeof o->Name, "marker%d", m);
    q->World[q->nbWorld++] = o;
  }
  q->Focus = q->FocusOld = 0;
  q->CamXDep = kCam.xdep;
  q->CamYDep = kCam.ydep;
  q->CamZoom = kCam.zoom;
  Texture(q, 0, kMarker, false);
  Texture(q, WOOD_SLOT, kWood, false);
  Texture(q, LEAF_SLOT, kLeaf, true);
  const bool ok = SaveScene(q, (dir + "/start.qel").c_str());
  FreeScene(q);
  return ok;
}

// ---- Drive ----

void Line(Drive& d, const char* text) {
  d.At("key F8", 30);  // the command line fades in
  d.Type(text);
  d.At("key F8", 30);  // and out of the captures
}

// The tree dialog at its defaults, its wood levels on slot 1, its leaves on 2.
void DialogTree(Drive& d) {
  d.At("command 40206", 6);
  for (const char* field : {"tex1", "tex2", "tex3"}) d.At(std::string("field green ") + field + " 1");
  d.At("field green tex4 2");
  d.At("press green doOk", 10);
}

bool WriteDrive(const char* path, const std::string& dir) {
  Drive d;
  d.At("key F2", 16);  // the column goes: the view fills the window
  // The landscape with its colour map, at marker 0 (the current object).
  d.At("command 15615", 6);
  d.At("press land tex", 2);  // "Generate the textures"
  d.At("press land doLoad", 6);
  d.At("browse loadraw " + dir + "/heights.png", 3);
  d.At("press loadraw doLoad", 6);
  d.At("press land doOk", 20);
  d.At("capture world_land", 2);
  // The dialog's trees at the markers.
  DialogTree(d);
  Line(d, "SELECTED 1");
  DialogTree(d);
  Line(d, "SELECTED 2");
  DialogTree(d);
  Line(d, "SELECTED 0");
  // The tree at the view's centre taken as the model, placed far away.
  d.At("command 40204", 4);  // the tree selection: the tree nearest the centre
  d.At("command 478", 4);    // becomes the model to place
  d.At("command 40304", 4);  // placing
  d.At("move " + Point(kFarSpot), 6);
  d.At("press " + Point(kFarSpot), 3);
  d.At("release " + Point(kFarSpot), 6);
  d.At("command 40304", 4);  // placing ends
  d.At("move " + Point(W - 20, H - 20), 90);  // the tooltip goes
  d.At("capture world_trees", 2);
  d.At("act 46 " + dir + "/saved.qel", 6);
  d.At("close");
  return d.Write(path);
}

// ---- Checks ----

Probes probes;

bool Blue(const unsigned char* p) { return p[2] > 60 && p[2] > p[0] + 40 && p[2] > p[1] + 15; }
bool Magenta(const unsigned char* p) { return p[0] > 30 && p[2] > 25 && p[1] < p[0] / 2 && p[1] < p[2] / 2; }

// A face seen from the camera: its corners' view points and mappings.
struct ViewTriangle {
  ViewPoint p[3];
  CVector2 map[3];
  bool leaf;
  bool shared[3];  // edge e (opposite corner e) shared with another face of the mesh: no border there
};

// What a pixel of a tree's window should show: wood, opaque leaves, clear
// leaves (the ground behind), or nothing of the tree; pixels near an edge or
// near the texture's clear border are left out.
enum Cover : unsigned char { NOTHING = 0, CLEAR = 1, OPAQUE = 2, WOOD = 4, UNSURE = 8 };

struct Window {
  int x0 = 0, y0 = 0, w = 0, h = 0;
  std::vector<unsigned char> cover;
  bool Inside(int x, int y) const { return x >= x0 && y >= y0 && x < x0 + w && y < y0 + h; }
  unsigned char& At(int x, int y) { return cover[(size_t)(y - y0) * w + (x - x0)]; }
  unsigned char Get(int x, int y) const { return cover[(size_t)(y - y0) * w + (x - x0)]; }
};

// The texel column's alpha at u (columns 32 to 63 clear, wrapping), with the
// half texel either side of a border left unsure.
int LeafAlpha(float u) {
  float f = u - floorf(u);
  if (f < 0.03f || (f > 0.47f && f < 0.53f) || f > 0.97f) return -1;
  return f < 0.5f ? 255 : 0;
}

void Rasterise(Window& win, const ViewTriangle& t) {
  float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
  for (const ViewPoint& v : t.p) {
    if (v.depth <= 0.1f) return;
    lo[0] = fminf(lo[0], v.x), lo[1] = fminf(lo[1], v.y);
    hi[0] = fmaxf(hi[0], v.x), hi[1] = fmaxf(hi[1], v.y);
  }
  const float area = (t.p[1].x - t.p[0].x) * (t.p[2].y - t.p[0].y) - (t.p[1].y - t.p[0].y) * (t.p[2].x - t.p[0].x);
  // The trees' effects draw the faces wound clockwise on the view (y down).
  if (area < 0) return;
  const int x0 = (int)floorf(lo[0]) - 2, x1 = (int)ceilf(hi[0]) + 2;
  const int y0 = (int)floorf(lo[1]) - 2, y1 = (int)ceilf(hi[1]) + 2;
  for (int y = y0 > win.y0 ? y0 : win.y0; y <= y1 && y < win.y0 + win.h; y++)
    for (int x = x0 > win.x0 ? x0 : win.x0; x <= x1 && x < win.x0 + win.w; x++) {
      const float px = (float)x + 0.5f, py = (float)y + 0.5f;
      // Signed distances to the three edges, positive inside.
      float d[3], b[3];
      bool inside = fabsf(area) > 1e-3f;
      for (int e = 0; e < 3 && inside; e++) {
        const ViewPoint &a = t.p[(e + 1) % 3], &c = t.p[(e + 2) % 3];
        const float ex = c.x - a.x, ey = c.y - a.y, len = sqrtf(ex * ex + ey * ey);
        const float cross = ex * (py - a.y) - ey * (px - a.x);
        b[e] = cross / area;
        d[e] = len > 0 ? (area > 0 ? cross : -cross) / len : -1;
      }
      if (fabsf(area) <= 1e-3f) continue;
      // Inside the shared edges, with a margin to the others.
      float dmin = 1e9f;
      bool out = false;
      for (int e = 0; e < 3; e++)
        if (t.shared[e])
          out = out || d[e] < 0;
        else
          dmin = fminf(dmin, d[e]);
      if (out || dmin < -1.5f) continue;
      unsigned char& c = win.At(x, y);
      if (dmin < 1.5f) {
        c |= UNSURE;
        continue;
      }
      if (!t.leaf) {
        c |= WOOD;
        continue;
      }
      // The mapping at the pixel, corrected for perspective.
      float wsum = 0, u = 0;
      for (int k = 0; k < 3; k++) {
        const float wk = b[k] / t.p[k].depth;
        wsum += wk;
        u += wk * t.map[k].x;
      }
      const int alpha = LeafAlpha(u / wsum);
      c |= alpha < 0 ? UNSURE : alpha ? OPAQUE : CLEAR;
    }
}

// The triangles of a generated tree standing at `at`.
void TreeTriangles(const CVegetal& v, V3 at, std::vector<ViewTriangle>& out) {
  int levels = v.params ? v.params->levels : 0;
  levels = levels < 0 ? 0 : levels > VEGETAL_LEVELS - 1 ? VEGETAL_LEVELS - 1 : levels;
  for (int k = 0; k <= levels; k++) {
    const CObject3D* o = v.objects[k];
    if (!o) continue;
    // The leaves' effect draws the levels textured as the last one.
    const bool leaf = v.tex[k] == v.tex[levels];
    // The faces of each edge.
    std::map<std::pair<int, int>, int> edges;
    auto key = [](int a, int b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); };
    for (int f = 0; f < o->nFaces; f++) {
      const CFace& face = o->Faces[f];
      edges[key(face.v0, face.v1)]++, edges[key(face.v1, face.v2)]++, edges[key(face.v2, face.v0)]++;
    }
    for (int f = 0; f < o->nFaces; f++) {
      const CFace& face = o->Faces[f];
      ViewTriangle t;
      t.leaf = leaf;
      const int c[3] = {face.v0, face.v1, face.v2};
      for (int e = 0; e < 3; e++) t.shared[e] = edges[key(c[(e + 1) % 3], c[(e + 2) % 3])] > 1;
      for (int i = 0; i < 3; i++) {
        const CVector& s = o->Vertices[c[i]].Stok;
        t.p[i] = ProjectOn(kCam, V3{at.x + s.x, at.y + s.y, at.z + s.z});
        t.map[i] = o->Vertices[c[i]].Map;
      }
      out.push_back(t);
    }
  }
}

// The screen box of triangles, clipped to the view.
Window WindowOf(const std::vector<ViewTriangle>& tris) {
  float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
  for (const ViewTriangle& t : tris)
    for (const ViewPoint& v : t.p) {
      lo[0] = fminf(lo[0], v.x), lo[1] = fminf(lo[1], v.y);
      hi[0] = fmaxf(hi[0], v.x), hi[1] = fmaxf(hi[1], v.y);
    }
  Window win;
  win.x0 = lo[0] < 0 ? 0 : (int)lo[0] - 3;
  win.y0 = lo[1] < 0 ? 0 : (int)lo[1] - 3;
  const int x1 = hi[0] > W - 1 ? W - 1 : (int)hi[0] + 3, y1 = hi[1] > H - 1 ? H - 1 : (int)hi[1] + 3;
  win.x0 = win.x0 < 0 ? 0 : win.x0, win.y0 = win.y0 < 0 ? 0 : win.y0;
  win.w = x1 >= win.x0 ? x1 - win.x0 + 1 : 0;
  win.h = y1 >= win.y0 ? y1 - win.y0 + 1 : 0;
  win.cover.assign((size_t)win.w * win.h, NOTHING);
  return win;
}

// Each tree of the saved scene as the dialog and the placing made it: the
// dialog's trees generated with seeds 0, 3 and 6 in turn, the placed one
// sharing the last tree the model matches.
struct Trees {
  CVegetal made[3][2];
  CVegetalParams* params[3] = {};
  ~Trees() {
    for (auto& pair : made)
      for (CVegetal& v : pair) v.clean();
    for (CVegetalParams* p : params) delete p;
  }
};

// Pixels where the ground shows unchanged by the trees.
bool Ground(const unsigned char* land, const unsigned char* trees) { return Near(land, trees, 14); }

// The colour-map probe: where the eye's ray through a pixel first meets the
// landscape (no tree near the pixel), the drawn colour keeps the proportions
// of the colour map's texels round the mapping there (the lighting scales all
// three); the other slots' colours are far from the map's.
template <typename Bare>
void ProbeColourMap(const QEL* q, const Shot& land, Bare bare) {
  const CObject3D* o = q->World[LANDSCAPE];
  const int slot = o->nFaces > 0 ? o->Faces[0].nT : -1;
  const TextureSlot* t = slot >= 0 && slot < SCENE_SLOTS ? &q->Textures[slot] : nullptr;
  if (!t || !t->Pixels || t->Width < 64 || t->Height < 64) {
    probes.Report("colour map", false, "the landscape's slot " + std::to_string(slot) + " holds no map");
    return;
  }
  const int tw = t->Width, th = t->Height, r = tw / 64;  // about an eighth of a cell each way
  const Eye eye = TheEye(kCam);
  const float focal = 0.4f * W;
  int tried = 0, passed = 0;
  std::string detail;
  for (int py = H / 2 + 40; py < H - 8; py += 40)
    for (int px = 40; px < W - 8; px += 80) {
      if (!bare(px, py)) continue;
      const V3 dir = Unit(eye.forward + eye.right * (((float)px - W * 0.5f) / focal) +
                          eye.down * (((float)py - H * 0.5f) / focal));
      // The nearest face the ray meets, and the mapping there.
      float best = 1e30f, u = 0, v = 0;
      for (int f = 0; f < o->nFaces; f++) {
        const CFace& face = o->Faces[f];
        const CVertex* c[3] = {&o->Vertices[face.v0], &o->Vertices[face.v1], &o->Vertices[face.v2]};
        const CVector a = c[0]->Stok + o->Coo, b = c[1]->Stok + o->Coo, d = c[2]->Stok + o->Coo;
        const V3 A = {a.x, a.y, a.z}, e1 = V3{b.x, b.y, b.z} - A, e2 = V3{d.x, d.y, d.z} - A;
        const V3 h = Cross(dir, e2);
        const float det = Dot(e1, h);
        if (fabsf(det) < 1e-8f) continue;
        const V3 s = eye.at - A;
        const float bu = Dot(s, h) / det;
        const V3 qv = Cross(s, e1);
        const float bv = Dot(dir, qv) / det, dist = Dot(e2, qv) / det;
        if (bu < 0 || bv < 0 || bu + bv > 1 || dist <= 0 || dist >= best) continue;
        best = dist;
        u = c[0]->Map.x + bu * (c[1]->Map.x - c[0]->Map.x) + bv * (c[2]->Map.x - c[0]->Map.x);
        v = c[0]->Map.y + bu * (c[1]->Map.y - c[0]->Map.y) + bv * (c[2]->Map.y - c[0]->Map.y);
      }
      if (best >= 1e30f) continue;
      const int tx = (int)floorf(u * tw), ty = (int)floorf(v * th);
      float mean[3] = {0, 0, 0};
      int n = 0;
      for (int dy = -r; dy <= r; dy++)
        for (int dx = -r; dx <= r; dx++) {
          const int x = tx + dx < 0 ? 0 : tx + dx >= tw ? tw - 1 : tx + dx;
          const int y = ty + dy < 0 ? 0 : ty + dy >= th ? th - 1 : ty + dy;
          const unsigned char* m = t->Pixels + 4 * ((size_t)y * tw + x);
          for (int k = 0; k < 3; k++) mean[k] += m[k];
          n++;
        }
      for (float& m : mean) m /= (float)n;
      const float sum = mean[0] + mean[1] + mean[2];
      const unsigned char* drawn = land.At(px, py);
      const float dsum = (float)drawn[0] + drawn[1] + drawn[2];
      bool ok = sum > 0 && dsum > 0.2f * sum;
      for (int k = 0; k < 3 && ok; k++) ok = fabsf(drawn[k] / dsum - mean[k] / sum) < 0.06f;
      tried++;
      if (ok) passed++;
      if (!ok || detail.size() < 160) {
        char line[160];
        snprintf(line, sizeof line, "%s %d,%d: map %.0f %.0f %.0f drawn %s%s", detail.empty() ? "" : ";", px, py,
                 mean[0], mean[1], mean[2], Rgb(drawn).c_str(), ok ? "" : " (off)");
        detail += line;
      }
    }
  probes.Report("colour map", tried >= 20 && passed * 10 >= tried * 9,
                std::to_string(passed) + " of " + std::to_string(tried) + " points:" + detail);
}

int Check(const char* logPath, const std::string& dir) {
  const std::string log = ReadText(logPath);
  Shot land, trees;
  if (!land.Read(log, "world_land") || !trees.Read(log, "world_trees")) {
    fprintf(stderr, "world shots: a capture is missing or cannot be read\n%s", log.c_str());
    return 1;
  }
  if (land.w != W || land.h != H) {
    fprintf(stderr, "world shots: the view is %dx%d\n", land.w, land.h);
    return 1;
  }
  QEL* q = new QEL;
  q->Renderer = nullptr;
  q->Load((dir + "/saved.qel").c_str());
  if (q->LoadFailed || q->nbWorld != MARKERS + 1 || !q->World[LANDSCAPE] || q->nbVegetals != TREES) {
    fprintf(stderr, "world shots: the saved scene holds %d world objects and %d trees\n", q->nbWorld, q->nbVegetals);
    FreeScene(q);
    return 1;
  }
  // The trees as the dialog made them, from their saved records.
  Trees made;
  V3 at[TREES];
  for (int i = 0; i < TREES; i++) {
    const CVector p = q->Vegetals[i].Near ? q->Vegetals[i].Near->position : CVector{0, 0, 0};
    at[i] = V3{p.x, p.y, p.z};
  }
  for (int i = 0; i < 3; i++) {
    const unsigned char* record = q->VegetalData[i];
    made.params[i] = SceneVegetalParams(record);
    for (int k = 0; k < 2; k++) {
      CVegetal& v = made.made[i][k];
      if (q->MetaVegetation == 0) v.useMetaballs = 0;
      v.gen(made.params[i], VegetalRecordFloat(record, 9), 3 * i, k);
      v.setTex(VegetalRecordInt(record, 18), VegetalRecordInt(record, 19), VegetalRecordInt(record, 20),
               VegetalRecordInt(record, 21), VegetalRecordInt(record, 22));
    }
  }
  const Eye eye = TheEye(kCam);
  auto distance = [&](V3 p) {
    const V3 d = p - eye.at;
    return sqrtf(Dot(d, d));
  };
  // The markers' places and the placed tree's.
  bool placed = true;
  for (int i = 0; i < 3; i++) {
    const V3 d = at[i] - kMarkers[i];
    placed = placed && Dot(d, d) < 1e-6f;
  }
  probes.Report("tree places", placed && fabsf(at[3].x - kFarSpot.x) < 0.6f && fabsf(at[3].z - kFarSpot.z) < 0.6f,
                "the placed tree at " + std::to_string(at[3].x) + " " + std::to_string(at[3].y) + " " +
                    std::to_string(at[3].z));

  // Each tree's window and what it should show there, the variant by the
  // camera's distance: 40 and more the far one.
  std::vector<Window> windows(TREES), others(TREES);
  for (int i = 0; i < TREES; i++) {
    const int source = i < 3 ? i : 2;
    const bool far = distance(at[i]) >= 40;
    std::vector<ViewTriangle> tris, other;
    TreeTriangles(made.made[source][far ? 1 : 0], at[i], tris);
    TreeTriangles(made.made[source][far ? 0 : 1], at[i], other);
    windows[i] = WindowOf(tris);
    for (const ViewTriangle& t : tris) Rasterise(windows[i], t);
    others[i] = windows[i];
    std::fill(others[i].cover.begin(), others[i].cover.end(), NOTHING);
    for (const ViewTriangle& t : other) Rasterise(others[i], t);
  }
  // The last command's tooltip stays over the view: its box is left out.
  int tip[4] = {W, H, -1, -1};
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const unsigned char* p = trees.At(x, y);
      if (p[0] > 235 && p[1] > 235 && p[2] > 180 && p[2] < 232 && !Near(p, land.At(x, y), 10))
        tip[0] = std::min(tip[0], x), tip[1] = std::min(tip[1], y), tip[2] = std::max(tip[2], x),
        tip[3] = std::max(tip[3], y);
    }
  // Pixels another tree may cover, in either variant, are left to that tree.
  auto alone = [&](int i, int x, int y) {
    if (x >= tip[0] - 3 && x <= tip[2] + 3 && y >= tip[1] - 3 && y <= tip[3] + 3) return false;
    for (int j = 0; j < TREES; j++) {
      if (j == i) continue;
      for (const Window* w : {&windows[j], &others[j]})
        if (w->Inside(x, y) && w->Get(x, y) != NOTHING) return false;
    }
    return true;
  };
  // No tree near the pixel.
  auto bare = [&](int x, int y) {
    for (int dy = -3; dy <= 3; dy++)
      for (int dx = -3; dx <= 3; dx++)
        if (!alone(-1, x + dx, y + dy)) return false;
    return true;
  };

  ProbeColourMap(q, land, bare);

  // The trunks at their bases, 0.3 above the ground.
  for (int i = 0; i < TREES; i++) {
    const ViewPoint v = ProjectOn(kCam, at[i] + V3{0, -0.3f, 0});
    probes.Report("trunk " + std::to_string(i), Around(trees, v.x, v.y, 2, Blue) && !Around(land, v.x, v.y, 2, Blue),
                  std::to_string(Round(v.x)) + "," + std::to_string(Round(v.y)) + ": " +
                      Rgb(land.At(Round(v.x), Round(v.y))) + " -> " + Rgb(trees.At(Round(v.x), Round(v.y))));
  }

  // Leaf cards of the near trees: clear texels show the ground, opaque ones
  // the leaves.
  int clear = 0, clearGround = 0, opaque = 0, opaqueLeaf = 0;
  std::string clearMiss;
  for (int i = 0; i < TREES; i++) {
    if (distance(at[i]) >= 40) continue;
    Window& w = windows[i];
    for (int y = w.y0; y < w.y0 + w.h; y++)
      for (int x = w.x0; x < w.x0 + w.w; x++) {
        const unsigned char c = w.At(x, y);
        if ((c & (UNSURE | WOOD)) || !alone(i, x, y)) continue;
        if (c == CLEAR) {
          clear++;
          if (Ground(land.At(x, y), trees.At(x, y))) {
            clearGround++;
          } else if (clearMiss.size() < 120) {
            clearMiss += " " + std::to_string(x) + "," + std::to_string(y) + ": " + Rgb(trees.At(x, y));
          }
        } else if (c & OPAQUE) {
          opaque++;
          if (Magenta(trees.At(x, y))) opaqueLeaf++;
        }
      }
  }
  probes.Report("clear leaf texels", clear >= 20 && clearGround * 100 >= clear * 95,
                std::to_string(clearGround) + " of " + std::to_string(clear) + " show the ground" + clearMiss);
  probes.Report("opaque leaf texels", opaque >= 20 && opaqueLeaf * 100 >= opaque * 95,
                std::to_string(opaqueLeaf) + " of " + std::to_string(opaque) + " show the leaves");

  // The variants: where the drawn variant and the other one disagree about
  // the tree covering a pixel, the capture sides with the drawn one.
  for (int i = 0; i < TREES; i++) {
    int agree = 0, disagree = 0;
    Window &w = windows[i], &o = others[i];
    for (int y = w.y0; y < w.y0 + w.h; y++)
      for (int x = w.x0; x < w.x0 + w.w; x++) {
        const unsigned char a = w.At(x, y), b = o.At(x, y);
        if (((a | b) & UNSURE) || !alone(i, x, y)) continue;
        const bool drawnCovers = a & (WOOD | OPAQUE), otherCovers = b & (WOOD | OPAQUE);
        if (drawnCovers == otherCovers) continue;
        const bool shows = !Ground(land.At(x, y), trees.At(x, y));
        if (shows == drawnCovers)
          agree++;
        else
          disagree++;
      }
    const bool far = distance(at[i]) >= 40;
    probes.Report(std::string(far ? "far" : "near") + " variant " + std::to_string(i),
                  agree >= 20 && agree >= 9 * disagree,
                  "at " + std::to_string(distance(at[i])) + ": " + std::to_string(agree) + " pixels side with it, " +
                      std::to_string(disagree) + " with the other");
  }
  probes.Report("a tree beyond 40", distance(at[3]) >= 40, "the placed tree at " + std::to_string(distance(at[3])));
  FreeScene(q);
  return probes.Print();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "fixtures") == 0) return WriteFixtures(argv[2]) ? 0 : 1;
  if (argc == 4 && strcmp(argv[1], "drive") == 0) return WriteDrive(argv[2], argv[3]) ? 0 : 1;
  if (argc == 4 && strcmp(argv[1], "check") == 0) return Check(argv[2], argv[3]);
  fprintf(stderr, "usage: world_shots_check fixtures DIR | drive PATH DIR | check LOG DIR\n");
  return 2;
}
