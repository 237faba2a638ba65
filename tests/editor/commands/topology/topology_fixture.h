// Set-up of the topology command tests on the shared one: key codes, small
// meshes with their tags and the counts the tests compare.
#pragma once

#include <string>
#include <vector>

#include "command_fixture.h"
#include "editor/state/editlog.h"
#include "editor/text/editinput.h"  // Required for: TabKeys
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

enum { KEY_LSHIFT = 329, KEY_LCONTROL = 332, KEY_LCOMMAND = 338 };

inline const char kNothing[] = "There is nothing to do with your selection.";
inline const char kWorldFull[] = "Number of -World Objects- is overpassed.";
inline const char kAddedFull[] = "Number of -Additionnals- is overpassed.";

inline void ExpectNear(const CVector& a, const CVector& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class TopologyTest : public CommandFixture {
 protected:
  // A unit square in y = 0 of two triangles with three vertices each: vertices
  // 0 and 3 share (0, 0, 0), 2 and 4 share (1, 0, 1). The second triangle's
  // mapping is moved by `gap` in u.
  static CObject3D* Square(const char* name, float gap = 0) {
    CObject3D* o =
        Mesh(name, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 2, 1}, {3, 5, 4}});
    const float u[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 6; ++i) o->Vertices[i].Map.Init(u[i][0] + (i >= 3 ? gap : 0), u[i][1]);
    return o;
  }
  // A strip of n unit squares along x in y = 0, sharing vertices: 2 (n + 1)
  // vertices (2k at z = 0 and 2k + 1 at z = 1 for x = k), 2n faces.
  static CObject3D* Strip(const char* name, int n) {
    std::vector<CVector> p;
    std::vector<std::vector<int>> f;
    for (int k = 0; k <= n; ++k) p.push_back({(float)k, 0, 0}), p.push_back({(float)k, 0, 1});
    for (int k = 0; k < n; ++k) {
      f.push_back({2 * k, 2 * k + 1, 2 * k + 2});
      f.push_back({2 * k + 1, 2 * k + 3, 2 * k + 2});
    }
    return Mesh(name, p, f);
  }
  static void TagFaces(CObject3D* o, const std::vector<int>& faces) {
    for (int f : faces) o->Faces[f].tag2 = 1;
  }
  static void TagVertices(CObject3D* o, const std::vector<int>& vertices) {
    for (int v : vertices) o->Vertices[v].tag = 1;
  }
  static std::vector<int> TaggedVertices(const CObject3D* o) {
    std::vector<int> t;
    for (int i = 0; i < o->nVertices; ++i)
      if (o->Vertices[i].tag) t.push_back(i);
    return t;
  }
  static int TaggedFaces(const CObject3D* o) {
    int n = 0;
    for (int i = 0; i < o->nFaces; ++i) n += o->Faces[i].tag2 != 0;
    return n;
  }
  static CObject3D* World(int i) { return Scene.World[i]; }
  static CObject3D* Added(int i) { return Scene.Added[i]; }
  static void Select(std::vector<int> objects) {
    TOGGLE_SELECTION = 1;
    for (int i : objects) WorldObjectSelected[i] = 1;
  }
  // One key frame: the object is keyed.
  static void Key(CObject3D* o) {
    o->Keys[0] = new CShortVertex[o->nVertices]();
    o->nKeys = 1;
  }
};
