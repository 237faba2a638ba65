// Checks what modelling_e2e.sh's run left: the scene before the stroke, after
// it (one world object more, closed, named by basic.mesh) and after the undo
// (as before). With chosen, what modelling_chooser_e2e.sh's run left: after
// each of its two strokes one world object more, tall.mesh's box.
//   modelling_e2e_check check BEFORE STROKE UNDONE
//   modelling_e2e_check chosen BEFORE TALL KEPT
#include <stdio.h>
#include <string.h>

#include <string>

#include "cube_scene.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"

namespace {

int failures = 0;
void Expect(bool ok, const std::string& what) {
  if (ok) return;
  fprintf(stderr, "modelling_e2e: %s\n", what.c_str());
  failures++;
}

int Check(const char* before, const char* stroke, const char* undone) {
  const int n0 = SavedWorldObjects(before), n2 = SavedWorldObjects(undone);
  Expect(n0 >= 0, std::string("the scene before the stroke cannot be read: ") + before);
  QEL* q = new QEL;
  q->Renderer = nullptr;
  q->Load(stroke);
  Expect(!q->LoadFailed, std::string("the scene after the stroke cannot be read: ") + stroke);
  if (!q->LoadFailed) {
    Expect(q->nbWorld == n0 + 1, "the stroke left " + std::to_string(q->nbWorld) + " world objects, not " +
                                     std::to_string(n0 + 1));
    const CObject3D* o = q->nbWorld > 0 ? q->World[q->nbWorld - 1] : nullptr;
    Expect(o && o->nFaces == 12, "the stroke's object is not basic.mesh's box");
    Expect(o && !strcmp(o->Name, "Artist mesh"), std::string("the stroke's object is named ") + (o ? o->Name : ""));
  }
  FreeScene(q);
  Expect(n2 == n0, "the undo left " + std::to_string(n2) + " world objects, not " + std::to_string(n0));
  return failures ? 1 : 0;
}

// The scene at path holds count world objects, the last one tall.mesh's box.
void ExpectTall(const char* path, int count) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  q->Load(path);
  Expect(!q->LoadFailed, std::string("the scene cannot be read: ") + path);
  if (!q->LoadFailed) {
    Expect(q->nbWorld == count, std::string(path) + " holds " + std::to_string(q->nbWorld) + " world objects, not " +
                                    std::to_string(count));
    const CObject3D* o = q->nbWorld > 0 ? q->World[q->nbWorld - 1] : nullptr;
    Expect(o && !strcmp(o->Name, "Tall mesh"), std::string(path) + ": the last object is named " + (o ? o->Name : ""));
    float lo = 1e30f, hi = -1e30f;
    for (int i = 0; o && i < o->nVertices; i++) {
      lo = o->Vertices[i].Stok.y < lo ? o->Vertices[i].Stok.y : lo;
      hi = o->Vertices[i].Stok.y > hi ? o->Vertices[i].Stok.y : hi;
    }
    Expect(o && o->nFaces == 12 && hi - lo > 2.9f && hi - lo < 3.1f,
           std::string(path) + ": the last object is not tall.mesh's box 3 high");
  }
  FreeScene(q);
}

int Chosen(const char* before, const char* tall, const char* kept) {
  const int n0 = SavedWorldObjects(before);
  Expect(n0 >= 0, std::string("the scene before the strokes cannot be read: ") + before);
  ExpectTall(tall, n0 + 1);
  ExpectTall(kept, n0 + 2);
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && !strcmp(argv[1], "check")) return Check(argv[2], argv[3], argv[4]);
  if (argc == 5 && !strcmp(argv[1], "chosen")) return Chosen(argv[2], argv[3], argv[4]);
  fprintf(stderr, "usage: modelling_e2e_check check|chosen BEFORE AFTER LAST\n");
  return 2;
}
