// Writes the ray tracer's screenshot scene through the scene's own saver: a
// 40 x 40 floor (world object 0) on slot 0 and a cube of side 3 (world object
// 1) on slot 1 whose face towards the camera is on slot 4, both exterior
// objects, so that they list the sun and take shadows; a sphere of radius 1.5
// on slot 2 (added object 0: no lighting bits, the second ambient colour);
// three default trees (wood on slot 3, leaves on slot 5, clear over the right
// half of each texel row); the sun from above, in front and to the left of
// the cube. The camera is the editor's start orbit about the floor's centre:
// 16 away, looking down 26 degrees, from +z.
//   raytrace_scene_writer PATH
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "cube_scene.h"  // Required for: SaveScene(), FreeScene()
#include "default_tree.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/sceneio.h"  // Required for: SetVegetalRecordFloat(), SetVegetalRecordInt()
#include "world/vegetal.h"

namespace {

enum { FLOOR_SLOT = 0, CUBE_SLOT = 1, SPHERE_SLOT = 2, WOOD_SLOT = 3, FRONT_SLOT = 4, LEAF_SLOT = 5 };

// Slot s: 64 x 64 of rgb; with `cut` the texels of columns 32 to 63 clear.
void Texture(QEL* q, int slot, int r, int g, int b, bool cut) {
  const int side = 64;
  std::vector<unsigned char> rgba((size_t)side * side * 4);
  for (int i = 0; i < side * side; i++) {
    unsigned char* p = &rgba[4 * (size_t)i];
    p[0] = (unsigned char)r, p[1] = (unsigned char)g, p[2] = (unsigned char)b;
    p[3] = cut && i % side >= side / 2 ? 0 : 255;
  }
  q->InitTexture(slot, (char*)rgba.data(), side, side);
}

void Slot(CObject3D* o, int slot) {
  for (int i = 0; i < o->nFaces; i++) o->Faces[i].nT = slot;
}

// The floor at y = 0. An exterior object's faces are wound the other way:
// their stored normal points down (+y), the lit side is up.
CObject3D* Floor() {
  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  const float h = 20;
  const float c[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
  for (int i = 0; i < 4; i++) {
    o->Vertices[i].Stok.Init(c[i][0], 0, c[i][1]);
    o->Vertices[i].Map.Init(c[i][0] / (2 * h) + 0.5f, c[i][1] / (2 * h) + 0.5f);
  }
  o->Faces[0].Init(0, 1, 2);
  o->Faces[1].Init(0, 2, 3);
  o->SetFaces();
  o->CalculateFaceNormals();
  if (o->Faces[0].Norm.y < 0) {
    o->Faces[0].Init(0, 2, 1);
    o->Faces[1].Init(0, 3, 2);
    o->SetFaces();
    o->CalculateFaceNormals();
  }
  for (int i = 0; i < 4; i++) o->Vertices[i].Norm = o->Faces[0].Norm;
  Slot(o, FLOOR_SLOT);
  o->Status = 2;
  snprintf(o->Name, sizeof o->Name, "floor");
  return o;
}

// The cube standing on the floor at x = -3, an exterior object too (wound the
// other way), so that it takes the sun. The ray tracer maps by the corners'
// own coordinates: every corner at (x / 3 + 0.5, y / 3 + 0.5), so that the
// faces towards +z and -z are mapped (0, 0) to (1, 1), u from x = -1.5 and v
// from the top. The face towards +z is on FRONT_SLOT.
CObject3D* Cube() {
  CObject3D* o = new CObject3D;
  o->Cube(3, 3, 3);
  for (int f = 0; f < o->nFaces; f++) {
    CFace& face = o->Faces[f];
    face.Init(face.v0, face.v2, face.v1);
  }
  o->SetFaces();
  o->CalculateFaceNormals();
  Slot(o, CUBE_SLOT);
  for (int f = 0; f < o->nFaces; f++)
    if (o->Faces[f].Norm.z < -0.9f) o->Faces[f].nT = FRONT_SLOT;  // stored inwards
  for (int i = 0; i < o->nVertices; i++) {
    const CVector& v = o->Vertices[i].Stok;
    o->Vertices[i].Map.Init(v.x / 3 + 0.5f, v.y / 3 + 0.5f);
  }
  o->Coo.Init(-3, -1.5f, 0);
  o->Status = 2;
  snprintf(o->Name, sizeof o->Name, "cube");
  return o;
}

CObject3D* Sphere() {
  CObject3D* o = new CObject3D;
  o->Sphere(1.5f, 32);
  o->CalculateFaceNormals();
  Slot(o, SPHERE_SLOT);
  o->Coo.Init(3, -1.5f, 1);
  snprintf(o->Name, sizeof o->Name, "sphere");
  return o;
}

// A default tree at p, its record as the tree dialog writes it.
void Tree(QEL* q, CVector p) {
  const int n = q->nbVegetals;
  const CVegetalParams d = DefaultTreeParams();
  unsigned char* r = (unsigned char*)calloc(28, 4);
  SetVegetalRecordInt(r, 0, d.levels);
  SetVegetalRecordFloat(r, 1, d.extraFactor);
  SetVegetalRecordFloat(r, 2, d.lengthRatio);
  SetVegetalRecordFloat(r, 3, d.radiusRatio);
  SetVegetalRecordFloat(r, 4, d.branchFactor);
  SetVegetalRecordFloat(r, 5, d.leafSize);
  SetVegetalRecordFloat(r, 6, (float)d.sides);
  SetVegetalRecordFloat(r, 7, (float)d.angle);
  SetVegetalRecordFloat(r, 8, d.startRatio);
  SetVegetalRecordFloat(r, 9, DefaultTrunk());
  SetVegetalRecordInt(r, 10, d.leafLevel);
  SetVegetalRecordFloat(r, 11, d.wave);
  for (int k = 0; k < 5; k++) {
    SetVegetalRecordInt(r, 18 + k, k < d.levels ? WOOD_SLOT : LEAF_SLOT);
    SetVegetalRecordInt(r, 23 + k, 0);
  }
  q->VegetalData[n] = r;
  q->Vegetals[n].Near = new CVegetal;
  q->Vegetals[n].Near->position = p;
  q->nbVegetals = n + 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: raytrace_scene_writer PATH\n");
    return 2;
  }
  QEL* q = new QEL;
  q->Renderer = nullptr;
  q->World[q->nbWorld++] = Floor();
  q->World[q->nbWorld++] = Cube();
  q->Added[q->nbAdded] = Sphere();
  q->AddedVisible[q->nbAdded++] = 1;
  Tree(q, CVector{-7, 0, -5});
  Tree(q, CVector{0, 0, -7});
  Tree(q, CVector{7, 0, -5});
  Texture(q, FLOOR_SLOT, 170, 170, 160, false);
  Texture(q, CUBE_SLOT, 200, 60, 40, false);
  Texture(q, SPHERE_SLOT, 50, 90, 210, false);
  Texture(q, WOOD_SLOT, 120, 80, 40, false);
  Texture(q, FRONT_SLOT, 230, 200, 40, false);
  Texture(q, LEAF_SLOT, 40, 190, 60, true);
  q->Ambient.Init(0.25f, 0.25f, 0.25f);
  q->AmbientSecond.Init(0.6f, 0.6f, 0.6f);  // the added objects' (no lighting bits: no sun)
  q->DayLightColor.Init(0.8f, 0.8f, 0.8f);
  CVector sun{-0.5f, 1, -0.6f};  // travelling down (the world's up is -y), towards -x and -z
  sun.Normalise();
  q->DayLightVector = sun;
  q->Focus = q->FocusOld = 0;
  q->CamXDep = 0;
  q->CamYDep = -300;
  q->CamZoom = 16;
  const bool ok = SaveScene(q, argv[1]);
  FreeScene(q);
  if (!ok) fprintf(stderr, "raytrace_scene_writer: %s not written\n", argv[1]);
  return ok ? 0 : 1;
}
