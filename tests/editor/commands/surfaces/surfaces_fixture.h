// Set-up of the surface command tests on the shared one: key codes, vector
// comparison and a few counts over objects.
#pragma once

#include <math.h>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "editor/dialogs/bridges.h"  // Required for: DialogAnswerValue()
#include "editor/state/modes.h"
#include "editor/text/editinput.h"  // Required for: TabKeys
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"  // Required for: CNode
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

enum { KEY_LSHIFT = 329, KEY_LOPTION = 335 };

const char kNothing[] = "There is nothing to do with your selection.";

inline void ExpectNear(const CVector& a, const CVector& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

inline int Tagged(const CObject3D* o) {
  int n = 0;
  for (int f = 0; f < o->nFaces; ++f) n += o->Faces[f].tag2 != 0;
  return n;
}

// The world positions of o's vertices (placement applied).
inline std::vector<CVector> WorldPositions(CObject3D* o) {
  o->Calculate();
  std::vector<CVector> p;
  for (int i = 0; i < o->nVertices; ++i) p.push_back(o->Vertices[i].Calc);
  return p;
}

// Two squares wound to face -z: a wide one at z = 0 and a small one at z = -1.
// From one side of the z axis the small one hides behind the wide one in every
// view of the family; from the other side it lies in front, and seen from the
// back the faces are turned away, which keeps them.
inline CObject3D* Plates() {
  const float w = 100, q = 0.25f;
  return Mesh("plates",
              {{-w, -w, 0}, {w, -w, 0}, {w, w, 0}, {-w, w, 0}, {-q, -q, -1}, {q, -q, -1}, {q, q, -1}, {-q, q, -1}},
              {{0, 2, 1}, {0, 3, 2}, {4, 6, 5}, {4, 7, 6}});
}

using SurfaceCommands = CommandFixture;
