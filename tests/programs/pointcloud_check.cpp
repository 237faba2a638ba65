// The scan fits end to end: writes the scene of scans a case starts from and its
// drive file, and checks the saves the editor left.
//   pointcloud_check scene CASE PATH   the scene: two scans (fits) or three (chains)
//   pointcloud_check drive CASE PATH DIR
//   pointcloud_check check CASE DIR
// Fit cases (16243, 16292, 16295, 16296, affine): world object 1 (current) is a
// copy of object 0 (previous) moved a little; after the fit its vertices lie on
// object 0's. The cases 16243faces and 16292faces run the command in the face
// selection mode with every face of both selected; 16342 in the vertex selection
// mode with every vertex of both selected, after which each vertex of object 1
// sits exactly on its counterpart of object 0. Chain cases (16293, 16294, 16481): three such scans selected with
// Ctrl+A; the save after the command shows them fitted and the save after one
// undo shows them where they were. Case 15851: one object of two patches that
// show the same colour edge, the second 0.1 off along x; the command moves it
// a tenth of the way back and one undo puts it where it was.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "colour_patches.h"
#include "scan_patch.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "view_probes.h"

namespace {

bool IsChain(const std::string& c) { return c == "16293" || c == "16294" || c == "16481"; }

// The command a case runs: its number without the mode word.
std::string Command(const std::string& c) { return c.substr(0, c.find_first_not_of("0123456789")); }

const float kPatchOffset = 0.1f;
const int kPatchVertices = 25;

bool WriteScene(const std::string& c, const char* path) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  if (c == "15851") {
    std::vector<unsigned char> disc = DiscTexture(64);
    q->InitTexture(0, (char*)disc.data(), 64, 64);
    CObject3D* o = new CObject3D;
    ColourPatches(*o, {CVector{-0.5f * kPatchOffset, 0, 5}, CVector{0.5f * kPatchOffset, 0, 5}}, 4);
    snprintf(o->Name, sizeof o->Name, "patches");
    q->World[q->nbWorld++] = o;
  }
  const int n = c == "15851" ? 0 : IsChain(c) ? 3 : 2;
  for (int k = 0; k < n; ++k) {
    CMatrix move;
    move.Id();
    const std::string id = Command(c);
    if (k && !IsChain(c) && id != "16292" && id != "16296") move.RotationDegre(0, 3, 0);
    move.Translation(0.08f * k, 0.03f * k, 0.05f * k);
    CObject3D* o = new CObject3D;
    // Steep relief: each of the frustum fit's four taggings finds faces.
    ScanPatch(*o, 14, 0.4f, &move, 5.0f);
    snprintf(o->Name, sizeof o->Name, "scan%d", k);
    o->Coo.Init(1, 0, 2);
    q->World[q->nbWorld++] = o;
  }
  thumbnailoption = 0;
  const bool ok = q->Save(path, false, 0, false, 0);
  q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
  q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
  q->Clean();
  delete q;
  return ok;
}

bool WriteDrive(const std::string& c, const char* path, const std::string& dir) {
  Drive d;
  d.At("key F2", 2);
  if (c == "15851") {
    d.At("act 46 " + dir + "/before.qel", 20);  // the scene's pictures decoded meanwhile
    d.At("command 15851", 6);
    d.At("act 46 " + dir + "/fitted.qel", 4);
    d.Same("key CtrlLeft");
    d.At("key z", 4);
    d.At("act 46 " + dir + "/undone.qel", 4);
  } else if (IsChain(c)) {
    d.Same("key CtrlLeft");
    d.At("key a", 4);  // every world object, in multiple selection
    d.At("command " + c, 6);
    d.At("act 46 " + dir + "/fitted.qel", 4);
    d.Same("key CtrlLeft");
    d.At("key z", 4);
    d.At("act 46 " + dir + "/undone.qel", 4);
  } else {
    d.At("key F8", 30);  // the command line
    // The selection mode and every face or vertex of both selected, if the case asks.
    const char* mode = c == "16342" ? "VERTICES SELECT" : c.find("faces") != std::string::npos ? "FACES SELECT" : "";
    d.Type("SELECTED 0");
    if (*mode) {
      d.Type(mode);
      d.Type("TAGALL");
    }
    d.Type("SELECTED 1");  // current 1, previous 0
    if (*mode) d.Type("TAGALL");
    if (c == "affine")
      d.Type("FIT AFFINE");
    else
      d.At("command " + Command(c), 6);
    d.At("act 46 " + dir + "/fitted.qel", 4);
  }
  d.At("close");
  return d.Write(path);
}

struct Loaded {
  QEL* q = new QEL;
  explicit Loaded(const std::string& path) { q->Load(path.c_str()); }
  ~Loaded() {
    q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
    q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
    q->Clean();
    delete q;
  }
  // The largest distance between the world positions of vertex v of objects i and
  // j over the vertices both still hold.
  float Gap(int i, int j) {
    CObject3D* a = q->World[i];
    CObject3D* b = q->World[j];
    a->Calculate();
    b->Calculate();
    float worst = 0;
    for (int v = 0; v < a->nVertices && v < b->nVertices; ++v)
      worst = fmaxf(worst, (a->Vertices[v].Calc - b->Vertices[v].Calc).Norme());
    return worst;
  }
};

// The largest distance of the vertices first .. first + count - 1 of world object 0
// of a from those of b moved along x by dx.
float PatchGap(Loaded& a, Loaded& b, int first, int count, float dx) {
  const CObject3D* p = a.q->World[0];
  const CObject3D* q = b.q->World[0];
  float worst = 0;
  for (int i = first; i < first + count; ++i)
    worst = fmaxf(worst, (p->Vertices[i].Stok - (q->Vertices[i].Stok + CVector{dx, 0, 0})).Norme());
  return worst;
}

int CheckPatches(const std::string& dir) {
  Loaded before(dir + "/before.qel"), fitted(dir + "/fitted.qel"), undone(dir + "/undone.qel");
  for (Loaded* l : {&before, &fitted, &undone})
    if (l->q->LoadFailed || l->q->nbWorld != 1 || l->q->World[0]->nVertices != 2 * kPatchVertices) {
      printf("15851: a save cannot be read or lost the patches\n");
      return 1;
    }
  int failures = 0;
  auto expect = [&](bool ok, const char* what, float value) {
    printf("15851: %s: %g %s\n", what, value, ok ? "ok" : "FAILED");
    failures += !ok;
  };
  const float still = PatchGap(fitted, before, 0, kPatchVertices, 0);
  expect(still == 0, "the first patch stays", still);
  const float moved = PatchGap(fitted, before, kPatchVertices, kPatchVertices, -0.1f * kPatchOffset);
  expect(moved < 1e-4f, "the second patch moved a tenth of the way back", moved);
  const float back = PatchGap(undone, before, 0, 2 * kPatchVertices, 0);
  expect(back == 0, "one undo puts it back", back);
  return failures;
}

int Check(const std::string& c, const std::string& dir) {
  if (c == "15851") return CheckPatches(dir);
  Loaded fitted(dir + "/fitted.qel");
  if (fitted.q->LoadFailed || fitted.q->nbWorld < 2) {
    printf("%s: the save after the fit cannot be read\n", c.c_str());
    return 1;
  }
  int failures = 0;
  auto expect = [&](bool ok, const char* what, float value) {
    printf("%s: %s: %g %s\n", c.c_str(), what, value, ok ? "ok" : "FAILED");
    failures += !ok;
  };
  if (c == "16342") {
    // Snapped: the same positions, not merely near.
    expect(fitted.Gap(1, 0) < 1e-4f, "each selected vertex sits on its counterpart", fitted.Gap(1, 0));
    return failures;
  }
  if (!IsChain(c)) {
    expect(fitted.Gap(1, 0) < 0.03f, "the current scan lies on the previous one", fitted.Gap(1, 0));
    return failures;
  }
  if (c == "16294") {
    // 13 % of the way: the pivots moved apart, the shapes trimmed where they overlap.
    const float moved = (fitted.q->World[1]->Coo - fitted.q->World[0]->Coo).Norme();
    expect(moved > 0.005f && moved < 0.1f, "the damped cycle moved the scans part of the way", moved);
  } else {
    expect(fitted.Gap(0, 2) < 0.03f && fitted.Gap(1, 2) < 0.03f, "each scan lies on the last one",
           fmaxf(fitted.Gap(0, 2), fitted.Gap(1, 2)));
  }
  Loaded undone(dir + "/undone.qel");
  if (undone.q->LoadFailed || undone.q->nbWorld < 3) {
    printf("%s: the save after the undo cannot be read\n", c.c_str());
    return failures + 1;
  }
  const float before = sqrtf(0.16f * 0.16f + 0.06f * 0.06f + 0.1f * 0.1f);
  expect(fabsf(undone.Gap(0, 2) - before) < 1e-3f, "one undo puts the chain back", undone.Gap(0, 2));
  int faces = 0;
  for (int i = 0; i < 3; ++i) faces += undone.q->World[i]->nFaces;
  expect(faces == 3 * 2 * 14 * 14, "with every face", (float)faces);
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && !strcmp(argv[1], "scene")) return WriteScene(argv[2], argv[3]) ? 0 : 1;
  if (argc == 5 && !strcmp(argv[1], "drive")) return WriteDrive(argv[2], argv[3], argv[4]) ? 0 : 1;
  if (argc == 4 && !strcmp(argv[1], "check")) return Check(argv[2], argv[3]) ? 1 : 0;
  fprintf(stderr, "usage: pointcloud_check scene CASE PATH | drive CASE PATH DIR | check CASE DIR\n");
  return 2;
}
