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
// undo shows them where they were.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "scan_patch.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "view_probes.h"

namespace {

bool IsChain(const std::string& c) { return c == "16293" || c == "16294" || c == "16481"; }

// The command a case runs: its number without the mode word.
std::string Command(const std::string& c) { return c.substr(0, c.find_first_not_of("0123456789")); }

bool WriteScene(const std::string& c, const char* path) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  const int n = IsChain(c) ? 3 : 2;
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
  if (IsChain(c)) {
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

int Check(const std::string& c, const std::string& dir) {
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
