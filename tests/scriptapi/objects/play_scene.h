// The scene the object family's play scripts run on, built in code: world
// objects and added objects at known places.
#pragma once

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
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
  // World object 0's tree: three bones down y; key 1 turns the root about z.
  CTree* t = new CTree;
  CNode* bones[3];
  for (int i = 0; i < 3; i++) {
    bones[i] = new CNode(i ? bones[i - 1] : nullptr, i);
    if (i) bones[i - 1]->Add(bones[i]);
    bones[i]->Pivot.Init(0, -float(i), 0);
    bones[i]->Scale.Init(1, 1, 1);
    for (int k = 0; k < NODE_KEYS; k++) {
      bones[i]->KeyScale[k].Init(1, 1, 1);
      bones[i]->KeyEuler[k].Init(0, 0, 0);
      bones[i]->KeyTranslate[k].Init(0, 0, 0);
      bones[i]->KeyQuaternion[k].Id();
    }
  }
  bones[0]->KeyEuler[1].Init(0, 0, 30);
  bones[1]->KeyTranslate[1].Init(0.5f, 0, 0);
  snprintf(bones[1]->Name, sizeof bones[1]->Name, "arm");
  t->Root = bones[0];
  t->NbEntriesCache = -1;
  Scene.WorldTrees[0] = t;
  // Two clones of world object 0.
  for (int c = 0; c < 2; c++) {
    Clone& k = Scene.Clones[Scene.nbClones++];
    k = Clone{};
    k.Source = 0;
    k.Position.Init(float(3 * c), 0, 1);
    k.Rotation.Init(0, 30.0f * float(c), 0);
    k.Scale.Init(1, 1.0f + float(c), 1);
    k.Key1 = 0;
    k.Key2 = 1;
    k.Interpolation = 0.25f + 0.5f * float(c);
    k.WorldMatrix.Id();
    k.WorldMatrix.Scaling(k.Scale);
    k.WorldMatrix.RotationDegre(k.Rotation);
    k.WorldMatrix.Translation(k.Position);
  }
}

// A play script of the family's fixtures folder.
inline std::string PlayScript(const std::string& name) {
  const std::vector<unsigned char> bytes = ReadFixture("scriptapi/objects/" + name);
  return std::string(bytes.begin(), bytes.end());
}

// The registry entries the family binds (lines.txt, one number a line).
inline std::vector<int> FamilyLines() {
  const std::vector<unsigned char> bytes = ReadFixture("../scriptapi/objects/lines.txt");
  std::vector<int> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = at;
    while (end < bytes.size() && bytes[end] != '\n') end++;
    const std::string line(bytes.begin() + long(at), bytes.begin() + long(end));
    if (!line.empty() && line[0] != '#') lines.push_back(std::stoi(line));
    at = end + 1;
  }
  return lines;
}

inline std::vector<std::string> Texts(const play::Run& run) {
  std::vector<std::string> out;
  for (const play::Emitted& e : run.All()) out.push_back(play::Text(e));
  return out;
}

}  // namespace objects_test
