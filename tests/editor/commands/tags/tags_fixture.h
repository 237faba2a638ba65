// Set-up of the face tag, cleaning and accessory command tests: meshes of
// loose triangles, the face and vertex marks read back, the shown texts.
#pragma once

#include <math.h>

#include <array>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "editor/dialogs/bridges.h"  // Required for: DialogAnswerValue()
#include "editor/state/modes.h"
#include "editor/text/editinput.h"  // Required for: TabKeys
#include "mesh/object/object3d.h"
#include "platform/duzod/bridge.h"  // Required for: InstallShellClipboard()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

enum { KEY_LSHIFT = 329, KEY_LCONTROL = 332 };

inline const char* kNothing = "There is nothing to do with your selection.";

typedef std::array<CVector, 3> Triangle;

// One face per triangle, each with its own three vertices (face f uses
// vertices 3f, 3f + 1, 3f + 2), normals computed.
inline CObject3D* Triangles(const char* name, const std::vector<Triangle>& tris) {
  std::vector<CVector> points;
  std::vector<std::vector<int>> faces;
  for (const Triangle& t : tris) {
    const int b = (int)points.size();
    points.insert(points.end(), t.begin(), t.end());
    faces.push_back({b, b + 1, b + 2});
  }
  return Mesh(name, points, faces);
}

// A row of n unit right triangles along x, in the plane y = 0.
inline CObject3D* Strip(const char* name, int n) {
  std::vector<Triangle> tris;
  for (int i = 0; i < n; ++i)
    tris.push_back({CVector{(float)i, 0, 0}, CVector{i + 1.0f, 0, 0}, CVector{(float)i, 0, 1}});
  return Triangles(name, tris);
}

inline std::vector<int> FaceTags(const CObject3D* o) {
  std::vector<int> t;
  for (int i = 0; i < o->nFaces; ++i) t.push_back(o->Faces[i].tag2);
  return t;
}
inline std::vector<int> FaceGroups(const CObject3D* o) {
  std::vector<int> t;
  for (int i = 0; i < o->nFaces; ++i) t.push_back(o->Faces[i].tag);
  return t;
}
inline std::vector<int> VertexTags(const CObject3D* o) {
  std::vector<int> t;
  for (int i = 0; i < o->nVertices; ++i) t.push_back(o->Vertices[i].tag);
  return t;
}
inline int Tagged(const CObject3D* o) {
  int n = 0;
  for (int i = 0; i < o->nFaces; ++i) n += o->Faces[i].tag2 != 0;
  return n;
}

inline void ExpectNear(const CVector& a, const CVector& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class TagsTest : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    InstallShellClipboard();  // the editor's, as its start-up installs it
  }
  // The information messages shown since the fixture's last clear.
  static std::vector<std::string> Infos() { return Shown("infos"); }
};
