// Set-up of the mapping, light and texture packing command tests on the shared
// one: key codes, the mapping of an object as a list, and twin objects to hold
// an operation's own result against the command's.
#pragma once

#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "render/textureslot.h"  // Required for: SceneSlotsBind(), SetCompressTexture()
#include "scene_tables.h"        // Required for: FreeTextureSlots()
#include "editor/text/editinput.h"  // Required for: TabKeys
#include "info_messages.h"          // Required for: kNothingToDo
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

enum { KEY_LSHIFT = 329, KEY_LCONTROL = 332 };

// Vertex count and every vertex's (u, v).
struct Mapping {
  int vertices = 0;
  std::vector<float> uv;
  bool operator==(const Mapping& m) const { return vertices == m.vertices && uv == m.uv; }
  bool operator!=(const Mapping& m) const { return !(*this == m); }
};

inline Mapping MappingOf(const CObject3D* o) {
  Mapping m;
  m.vertices = o->nVertices;
  for (int i = 0; i < o->nVertices; ++i) m.uv.push_back(o->Vertices[i].Map.x), m.uv.push_back(o->Vertices[i].Map.y);
  return m;
}

inline void PrintTo(const Mapping& m, std::ostream* os) {
  *os << m.vertices << " vertices:";
  for (size_t i = 0; i < m.uv.size() && i < 12; ++i) *os << " " << m.uv[i];
}

// A box of side 2 placed at x, a sheared corner so that no two of its
// projections agree, and a first mapping that none of them gives.
inline CObject3D* Sample(const char* name, float x = 0) {
  CObject3D* o = Box(name, 2, 1);
  o->Vertices[0].Stok.x += 0.35f;
  o->Vertices[0].Stok.y += 0.2f;
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Map.Init(0.37f + 0.1f * i, -0.2f * i);
  o->Coo.Init(x, 0, 0);
  o->CalculateNormals(-1);
  return o;
}

class MappingTest : public CommandFixture {
 protected:
  // The texture slots filled in the editor scene, as the program binds them.
  void SetUp() override {
    CommandFixture::SetUp();
    SceneSlotsBind(&Scene);
    SetCompressTexture(0);
  }
  void TearDown() override {
    FreeTextureSlots();
    CommandFixture::TearDown();
    SceneSlotsBind(nullptr);
  }
  // The side faces of o selected (normals within 60 degrees of level).
  static void SelectSides(CObject3D* o) {
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag2 = fabsf(o->Faces[f].Norm.y) < 0.5f ? 1 : 0;
  }
  // Faces 0 and 1 of o selected, as face-selection mode leaves them.
  static void SelectTwoFaces(CObject3D* o) {
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag2 = f < 2 ? 1 : 0;
  }
  // The mapping that `op` gives a twin of Sample(name, x).
  static Mapping Twin(const std::function<void(CObject3D*)>& op, float x = 0) {
    CObject3D* o = Sample("twin", x);
    op(o);
    Mapping m = MappingOf(o);
    DeleteObject(o);
    return m;
  }
};
