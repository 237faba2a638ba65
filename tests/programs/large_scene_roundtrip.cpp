// Saves a scene of COUNT world objects of 5,000 faces each (a 51 x 51 grid of
// vertices, its heights a hash of the object and the vertex) through the
// scene's saver, loads the file into a fresh scene and compares the tables
// with the objects made again one at a time (one scene in memory at once).
//   large_scene_roundtrip DIR COUNT
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <sys/stat.h>

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/sceneio.h"  // Required for: SceneSaveForecast(), SceneLoadPeak

namespace {

const int kSide = 51;  // vertices a side: 50 x 50 quads, 5,000 faces

float Height(int object, int vertex) {
  unsigned h = (unsigned)object * 2654435761u ^ (unsigned)vertex * 40503u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return (float)(h % 1000) * 0.001f;
}

CObject3D* Grid(int n) {
  CObject3D* o = new CObject3D;
  o->Init(kSide * kSide, 2 * (kSide - 1) * (kSide - 1));
  snprintf(o->Name, sizeof o->Name, "grid%d", n);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      CVertex& v = o->Vertices[y * kSide + x];
      v.Stok = CVector{(float)x, Height(n, y * kSide + x), (float)y};
      v.Calc = v.Stok;
      v.Map.x = (float)x / (kSide - 1);
      v.Map.y = (float)y / (kSide - 1);
    }
  int f = 0;
  for (int y = 0; y + 1 < kSide; ++y)
    for (int x = 0; x + 1 < kSide; ++x) {
      const int a = y * kSide + x;
      o->Faces[f++].Init(a, a + 1, a + kSide + 1);
      o->Faces[f++].Init(a, a + kSide + 1, a + kSide);
    }
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT = 0;
  o->SetFaces();
  o->Coo = CVector{(float)(n % 40) * 60.0f, 0, (float)(n / 40) * 60.0f};
  o->Rot = CVector{0, 0, 0};
  o->CalculateOptimalRadius();
  return o;
}

bool Same(const CObject3D* a, const CObject3D* b) {
  if (a->nVertices != b->nVertices || a->nFaces != b->nFaces || strcmp(a->Name, b->Name) != 0) return false;
  for (int i = 0; i < a->nVertices; ++i) {
    const CVector& p = a->Vertices[i].Stok;
    const CVector& r = b->Vertices[i].Stok;
    // The packed form keeps 16 bits a coordinate over the object's box.
    if (fabsf(p.x - r.x) > 1e-3f || fabsf(p.y - r.y) > 1e-3f || fabsf(p.z - r.z) > 1e-3f) return false;
  }
  for (int i = 0; i < a->nFaces; ++i)
    if (a->Faces[i].v0 != b->Faces[i].v0 || a->Faces[i].v1 != b->Faces[i].v1 || a->Faces[i].v2 != b->Faces[i].v2)
      return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc == 3 ? atoi(argv[2]) : 0;
  if (count <= 0 || count > SCENE_OBJECTS) {
    fprintf(stderr, "usage: large_scene_roundtrip DIR COUNT (1 to %d)\n", SCENE_OBJECTS);
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/large.qel";
  QEL* saved = new QEL;
  for (int i = 0; i < count; ++i) saved->World[i] = Grid(i);
  saved->nbWorld = count;
  if (!saved->Save(path.c_str(), false, 0, false, 0)) {
    fprintf(stderr, "large_scene_roundtrip: save refused: %s\n", saved->SaveErrorText);
    return 1;
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 1;
  const long long forecast = SceneSaveForecast(saved, false, 0, (long long)st.st_size);
  for (int i = 0; i < count; ++i) {
    DeleteObject(saved->World[i]);
    saved->World[i] = nullptr;
  }
  saved->nbWorld = 0;
  delete saved;
  QEL* loaded = new QEL;
  loaded->Load(path.c_str(), 0);
  if (loaded->LoadFailed) {
    fprintf(stderr, "large_scene_roundtrip: load refused: %s\n", loaded->LoadErrorText);
    return 1;
  }
  if (SceneLoadPeak > forecast) {
    fprintf(stderr, "large_scene_roundtrip: the load took %lld bytes, the save foresaw %lld\n", SceneLoadPeak, forecast);
    return 1;
  }
  if (loaded->nbWorld != count) {
    fprintf(stderr, "large_scene_roundtrip: %d world objects loaded of %d\n", loaded->nbWorld, count);
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    CObject3D* made = Grid(i);
    const bool same = Same(made, loaded->World[i]);
    DeleteObject(made);
    if (!same) {
      fprintf(stderr, "large_scene_roundtrip: world object %d differs\n", i);
      return 1;
    }
  }
  for (int i = 0; i < count; ++i) {
    DeleteObject(loaded->World[i]);
    loaded->World[i] = nullptr;
  }
  loaded->nbWorld = 0;
  delete loaded;
  printf("large_scene_roundtrip: %d objects saved and loaded\n", count);
  return 0;
}
