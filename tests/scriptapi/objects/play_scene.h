// The scene the object family's play scripts run on, built in code: world
// objects and added objects at known places.
#pragma once

#include <string.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "mesh/object/object3d.h"
#include "play_harness.h"
#include "scene/qel.h"
#include "scene_tables.h"

namespace objects_test {

inline CObject3D* PlayCube(float s, float x, float y, float z, float rx, float ry, float rz) {
  CObject3D* o = new CObject3D;
  o->Cube(s, s, s);
  o->Coo.Init(x, y, z);
  o->Rot.Init(rx, ry, rz);
  o->M.Id();
  o->M.RotationDegre(rx, ry, rz);
  o->M.Translation(x, y, z);
  o->MR = o->M;
  o->MR.m[12] = o->MR.m[13] = o->MR.m[14] = 0;
  return o;
}

inline void BuildPlayScene() {
  AddWorld(PlayCube(1, 1, 2, 3, 10, 20, 30));
  AddWorld(PlayCube(2, -1, 0, 4, 0, 45, 0));
  AddAdded(PlayCube(1, 4, 5, 6, 40, 50, 60));
  AddAdded(PlayCube(0.5f, 0, 1, 0, 0, 0, 90));
  Scene.World[0]->SceneID = 4;
  // Key frames: key k lifts every vertex by k.
  for (CObject3D* o : {Scene.World[0], Scene.Added[0]}) {
    for (int k = 0; k < 2; k++) {
      o->Keys[k] = new CShortVertex[size_t(o->nVertices)];
      for (int i = 0; i < o->nVertices; i++) {
        o->Keys[k][i].Stok = o->Vertices[i].Stok;
        o->Keys[k][i].Stok.y += float(k);
        o->Keys[k][i].Norm = o->Vertices[i].Norm;
      }
    }
    o->nKeys = 2;
  }
  // Two planes on world object 0.
  const float planes[8] = {0, 0, 2, -4, 0, 1, 0, 1};
  memcpy(Scene.World[0]->Params, planes, sizeof planes);
  Scene.World[0]->nPlanes = 2;
  // Added object 1 shows added object 0's mesh.
  Scene.Added[1]->Impostor = 0;
}

// A play script of the family's fixtures folder.
inline std::string PlayScript(const std::string& name) {
  const std::vector<unsigned char> bytes = ReadFixture("scriptapi/objects/" + name);
  return std::string(bytes.begin(), bytes.end());
}

inline std::vector<std::string> Texts(const play::Run& run) {
  std::vector<std::string> out;
  for (const play::Emitted& e : run.All()) out.push_back(play::Text(e));
  return out;
}

}  // namespace objects_test
