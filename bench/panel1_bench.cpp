// The information panel's full update (with its selection report) on 2,000
// world objects of 500 faces (1,000,000 faces) and 448 texture slots, beside the
// same figures computed with std::unordered_set and std::accumulate and printed
// in the same texts.
#include <benchmark/benchmark.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_set>
#include <vector>

#include "editor/menus/menus.h"
#include "editor/menus/paneltexts.h"
#include "editor/state/extra_texts.h"
#include "editor/state/extra_viewport.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/virtualground.h"
#include "empty_scene.h"
#include "pairs.h"
#include "platform/duzod/startup.h"
#include "render/api.h"
#include "render/texture.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace {

const int OBJECTS = 2000, FACES = 500, VERTICES = 300;

CTextureAPIContainer rendererTextures;

// The scene of each run, made anew: the benchmarks run between them (the pair
// rounds alternate with every other pair) clean the world and free its objects.
void MakeScene() {
  CleanScene();
  Scene.nbWorld = OBJECTS;
  Scene.nbAdded = 0;
  Scene.Focus = 0;
  for (int i = 0; i < OBJECTS; i++) {
    CObject3D* o = new CObject3D;
    o->Init(VERTICES, FACES);
    snprintf(o->Name, sizeof o->Name, "object%d", i);
    for (int v = 0; v < VERTICES; v++) o->Vertices[v].Stok.Init((float)v, (float)(i % 7), (float)(v % 13));
    for (int f = 0; f < FACES; f++) {
      o->Faces[f].Init(f % VERTICES, (f + 1) % VERTICES, (f + 2) % VERTICES);
      o->Faces[f].nT = (short)((i * FACES + f) % SCENE_SLOTS);
      o->Faces[f].tag2 = (short)(f % 3 == 0);
    }
    Scene.World[i] = o;
    WorldObjectSelected[i] = 1;
  }
  for (int n = 0; n < SCENE_SLOTS; n++) {
    Scene.Textures[n].Present = 1;
    Scene.Textures[n].Width = Scene.Textures[n].Height = 256;
    Scene.BumpMaps[n].Present = n % 2;
    Scene.BumpMaps[n].Width = Scene.BumpMaps[n].Height = n % 4 == 1 ? 16 : 64;
  }
  static bool referenced = false;  // the renderer's textures, once
  if (!referenced)
    for (int n = 0; n < SCENE_SLOTS; n++) rendererTextures.addRef(n);
  referenced = true;
  Render.textureContainer = &rendererTextures;
  TOGGLE_ADDED = 0;
  TOGGLE_SELECTION = 1;
}

// The peer's texts, in the same forms as the panel's.
struct PeerTexts {
  char nblm[512], nbwo[512], nbtex[512], inforenderer[512], position[512], bounds[512], obj[512];
  char posbound[512], faces[512], selected[512], sels[512], twice[512], wo[512], wof[512], woadd[512];
  char woaddf[512], txt617[512], txt1[512], txt2[512], txt3[512], txt31[512], txtSC[512], txt616[512];
  char txt5[512], txt5b[512];
  std::string book;
};
PeerTexts peer;

void Put(char* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Put(char* out, const char* format, ...) {
  va_list a;
  va_start(a, format);
  vsnprintf(out, 512, format, a);
  va_end(a);
}

std::string Form(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Form(const char* format, ...) {
  char line[512];
  va_list a;
  va_start(a, format);
  vsnprintf(line, sizeof line, format, a);
  va_end(a);
  return line;
}

std::string Count3(int n) {
  return n < 1000 ? Form("%d", n) : n <= 999999 ? Form("%3.1f K", n * 0.001) : Form("%3.2f M", n * 0.000001);
}

std::string MemoryForm(const char* name, double b) {
  return b <= 104857      ? Form("%s: %3.2fKo", name, b / 1024.0)
         : b <= 107374182 ? Form("%s: %3.2fMo", name, b / 1048576.0)
                          : Form("%s: %3.2fGo", name, b / 1073741824.0);
}

void PeerFullUpdate() {
  const std::vector<CObject3D*> world(Scene.World, Scene.World + Scene.nbWorld);
  CObject3D* o = Scene.Focus >= 0 && Scene.Focus < Scene.nbWorld ? world[Scene.Focus] : nullptr;
  std::unordered_set<int> held;
  for (int n = 0; n < TEXTURE_SLOTS; n++)
    if (rendererTextures.get(n)) held.insert(n);

  // The report (multiple selection, world table).
  int selectedCount = 0;
  for (size_t i = 0; i < world.size(); i++) selectedCount += world[i] && WorldObjectSelected[i] == 1;
  std::string book = Form("Selection World: %d\n", selectedCount);
  for (size_t i = 0; i < world.size() && book.size() <= 4095; i++) {
    const CObject3D* x = world[i];
    if (!x || WorldObjectSelected[i] != 1) continue;
    const bool invalid = std::any_of(x->Faces, x->Faces + x->nFaces, [&](const CFace& f) { return !held.count(f.nT); });
    book += Form(invalid ? "Name: %.*s <- %d TEXTURE INVALID\n" : "Name: %.*s <- %d\n", 128, x->Name, (int)i);
  }
  if (book.size() > 4096) book += "\n...";
  peer.book = book;

  Put(peer.nblm, DRAWDYNAMICLIGHTS_NB >= 1 ? "Lights:%d+%d/%d" : "Lights:%d", Render.lightCount,
      DRAWDYNAMICLIGHTSSHADOWS_NB, DRAWDYNAMICLIGHTS_NB);
  Put(peer.nbwo, "Objects:%d  Added:%d  %s Clones:%d", Scene.nbWorld, Scene.nbAdded, peer.nblm, Scene.nbClones);
  std::unordered_set<int> textures, bumps, bumps32;
  for (int n = 0; n < SCENE_SLOTS; n++) {
    if (Scene.Textures[n].Present) textures.insert(n);
    if (Scene.BumpMaps[n].Present) bumps.insert(n);
    if (Scene.BumpMaps[n].Present && Scene.BumpMaps[n].Width > 32 && Scene.BumpMaps[n].Height > 32) bumps32.insert(n);
  }
  Put(peer.nbtex, "Vegetals:%d  Textures:%d  Bumps:%d/%d", Scene.nbVegetals, (int)textures.size(), (int)bumps32.size(),
      (int)bumps.size());
  if (!o)
    Put(peer.inforenderer, "None");
  else if (o->nKeys > 0)
    Put(peer.inforenderer, "Morph Key selected: %d of %d", o->CurrentKey, o->nKeys);
  else
    Put(peer.inforenderer, "No Morph/Tree Object");

  int faces = 0, vertices = 0;
  if (o) {
    Put(peer.position, "Coo: %3.3f %3.3f %3.3f", o->Coo.x, o->Coo.y, o->Coo.z);
    auto lo = std::accumulate(o->Vertices, o->Vertices + o->nVertices, o->Vertices[0].Stok, [](CVector m, const CVertex& v) {
      return CVector{std::min(m.x, v.Stok.x), std::min(m.y, v.Stok.y), std::min(m.z, v.Stok.z)};
    });
    auto hi = std::accumulate(o->Vertices, o->Vertices + o->nVertices, o->Vertices[0].Stok, [](CVector m, const CVertex& v) {
      return CVector{std::max(m.x, v.Stok.x), std::max(m.y, v.Stok.y), std::max(m.z, v.Stok.z)};
    });
    Put(peer.bounds, "Dim: %3.2f %3.2f %3.2f", hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
    faces = std::accumulate(o->Faces, o->Faces + o->nFaces, 0, [](int s, const CFace& f) { return s + (f.tag2 != 0); });
    vertices = std::accumulate(o->Vertices, o->Vertices + o->nVertices, 0, [](int s, const CVertex& v) { return s + (v.tag != 0); });
    Put(peer.obj, "Selected object: (nv=%d,nf=%d)", o->nVertices, o->nFaces);
  }
  Put(peer.posbound, "%s   %s", peer.position, peer.bounds);
  Put(peer.faces, "Selected Faces:%d  Vertices:%d", faces, vertices);
  Put(peer.selected, "Selected:(%d) Old:(%d) Scene:%d %d %d %d", Scene.Focus, Scene.FocusOld, Scene.SceneID,
      Scene.SuperRendu, Scene.LightTool, Scene.MappingDisplay);
  Put(peer.sels, "%d World Selected", selectedCount);
  Put(peer.twice, "%s - %s", peer.inforenderer, peer.sels);

  auto sum = [&](auto field) { return std::accumulate(world.begin(), world.end(), 0LL, [&](long long s, CObject3D* x) { return s + (x ? field(x) : 0); }); };
  auto most = [&](auto field) { return std::accumulate(world.begin(), world.end(), 0, [&](int m, CObject3D* x) { return x ? std::max(m, field(x)) : m; }); };
  auto nv = [](const CObject3D* x) { return x->nVertices; };
  auto nf = [](const CObject3D* x) { return x->nFaces; };
  auto lv = [](const CObject3D* x) { return x->child ? x->child->nVertices : 0; };
  auto lf = [](const CObject3D* x) { return x->child ? x->child->nFaces : 0; };
  Put(peer.wo, "Vertices: (%lld/%lld) (max:%d/%d)", sum(nv), sum(lv), most(nv), most(lv));
  Put(peer.wof, "Faces: (%lld/%lld) (max:%d/%d)", sum(nf), sum(lf), most(nf), most(lf));
  Put(peer.woadd, "Vertices: %d (full): %d (max:%d)", 0, 0, 0);
  Put(peer.woaddf, "Faces: %d (full): %d (max:%d)", 0, 0, 0);

  CVector view{Target.x - Camera.x, Target.y - Camera.y, Target.z - Camera.z};
  view.Normalise();
  Put(peer.txt617, "Target View: %3.3f %3.3f %3.3f", view.x, view.y, view.z);
  const int vb = Render.statDraws;
  Put(peer.txt1, "V:%s F:%s/%s VBs:%s", Count3(Render.statVertices).c_str(), Count3(Render.statTriangles).c_str(),
      Count3(Render.statIndexTriangles - Render.statTriangles).c_str(),
      (vb <= 9999 ? Form("%d", vb) : Form("%3.3f K", vb * 0.001)).c_str());
  static const char* const methods[] = {"Edges Stencil", "Shadow Mapping", "Full Shadow Maps", "Soft Shadows"};
  static const char* const quality[] = {"No Shadows", "Simple Shadows", "Multiple Shadows"};
  if (Scene.shadowsMethod >= 0 && Scene.shadowsMethod <= 3)
    Put(peer.txt2, "%s / %s%s", STENCILSHADOW_MANIA >= 0 && STENCILSHADOW_MANIA <= 2 ? quality[STENCILSHADOW_MANIA] : "",
        methods[Scene.shadowsMethod], Scene.ImpostorsOn ? "" : " / No Imps");

  double ram = Scene.GetTexturesUsage(1), vram = Scene.GetTexturesUsage(0);
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  Scene.GetObjectsUsage(a, b, c, d, e, f);
  std::vector<int> slots(TEXTURE_SLOTS - 896);
  std::iota(slots.begin(), slots.end(), 896);
  vram += std::accumulate(slots.begin(), slots.end(), 0.0, [](double s, int n) {
    if ((n >= 1120 && n <= 1567) || (n >= 2048 && n <= 3391)) return s;
    const CTextureAPI* t = rendererTextures.get(n);
    if (!t || t->shared) return s;
    if (!t->mipmap) return s + (double)t->width * t->height * 4;
    for (int k = 0; k <= 5; k++) s += (double)(t->width >> k) * (t->height >> k) * 4;
    return s;
  });
  Put(peer.txt3, "%s %s %s", MemoryForm("RAM", ram).c_str(), MemoryForm("VRAM", vram).c_str(),
      MemoryForm("VBs", (float)(c + d)).c_str());
  auto mebi = [](double x) { const double m = x / 1048576.0; return m > 1024 ? m / 1024 : m; };
  auto unit = [](double x) { return x / 1048576.0 > 1024 ? "Go" : "Mo"; };
  Put(peer.txt31, "World: %.2f%s Added: %.2f%s LODs: %.2f%s", mebi(a), unit(a), mebi(b), unit(b), mebi(e), unit(e));
  Put(peer.txtSC, "Screen width:%d height:%d Inches:%3.3f", Render.width, Render.height, Inches);
  Put(peer.txt616, "%3.2f,%3.2f,%3.2f", Cursor3D.x, Cursor3D.y, Cursor3D.z);
  if (o)
    Put(peer.txt5, "Curs: %3.2f,%3.2f,%3.2f at %s", Cursor3D.x - o->Coo.x, Cursor3D.y - o->Coo.y, Cursor3D.z - o->Coo.z,
        peer.txt616);
  Put(peer.txt5b, "Virtual: Y=%3.1f/%3.1f,%3.1f,%3.1f Textures: %d/%d", y_virtual_ground, node_virtual_ground.x,
      node_virtual_ground.y, node_virtual_ground.z, FACE_NT, FACE_NT2);
}

// One full update with its report: the call that ends a 40-frame cycle.
void OursFullUpdate() {
  compteur_panel1 = 4;
  count_sbook = 7;
  ManagePanel1();
}

bool SameTexts() {
  const struct {
    const char *ours, *peer;
  } pairs[] = {{PANEL1_nbwo, peer.nbwo},         {PANEL1_nbtex, peer.nbtex},   {PANEL1_posbound, peer.posbound},
               {PANEL1_nbfacesselected, peer.faces}, {PANEL1_obj, peer.obj},   {PANEL1_selected, peer.selected},
               {PANEL1_twice, peer.twice},       {PANEL1_wo, peer.wo},         {PANEL1_wof, peer.wof},
               {PANEL1_woadd, peer.woadd},       {PANEL1_woaddf, peer.woaddf}, {PANEL1_txt617, peer.txt617},
               {PANEL1_txt1, peer.txt1},         {PANEL1_txt2, peer.txt2},     {PANEL1_txt3, peer.txt3},
               {PANEL1_txt31, peer.txt31},       {PANEL1_txtSC, peer.txtSC},   {PANEL1_txt5, peer.txt5},
               {PANEL1_txt5b, peer.txt5b}};
  for (const auto& p : pairs)
    if (strcmp(p.ours, p.peer)) {
      fprintf(stderr, "panel text differs: \"%s\" vs \"%s\"\n", p.ours, p.peer);
      return false;
    }
  if (peer.book != sbook) {
    fprintf(stderr, "report differs (%zu vs %zu bytes)\n", peer.book.size(), strlen(sbook));
    return false;
  }
  return true;
}

void Setup() {
  benchmark::RegisterBenchmark("panel1_full_update/2000_objects_1M_faces", [](benchmark::State& s) {
    MakeScene();
    OursFullUpdate();
    PeerFullUpdate();
    if (!SameTexts()) s.SkipWithError("texts differ");
    for (auto _ : s) OursFullUpdate();
    s.counters["report_bytes"] = (double)strlen(sbook);
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("std_unordered_set_accumulate/2000_objects_1M_faces", [](benchmark::State& s) {
    MakeScene();
    for (auto _ : s) {
      PeerFullUpdate();
      benchmark::DoNotOptimize(peer.book.data());
    }
  })->Unit(benchmark::kMicrosecond);
  AddPair("Information panel full update with report vs std::unordered_set + std::accumulate",
          "panel1_full_update/2000_objects_1M_faces", "std_unordered_set_accumulate/2000_objects_1M_faces", 1.5);
}

BenchSetup setup(Setup);

}  // namespace
