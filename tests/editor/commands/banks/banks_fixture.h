// Set-up of the bank, impostor, level-of-detail and generation command tests
// on the shared one: the bank slots and the replicate history emptied around
// each test, and small objects of known size.
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "editor/commands/commands.h"
#include "editor/core/interface/toolbar.h"  // Required for: buttons, getIndexTB()
#include "editor/state/banks.h"          // Required for: Bank_Object, ReplicateAdded...
#include "editor/state/extra_drawing.h"  // Required for: BANK_OBJ_NUMBER
#include "editor/state/interface.h"      // Required for: PGEdit
#include "editor/state/messages.h"       // Required for: str_Attention
#include "editor/text/editinput.h"       // Required for: TabKeys
#include "info_messages.h"               // Required for: kNothingToDo
#include "mesh/object/object3d.h"
#include "render/textureslot.h"  // Required for: SetCompressTexture()
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

enum { KEY_LSHIFT = 329, KEY_LCONTROL = 332 };

// A flat grid of nx x nz cells of side 1 in the plane y = 0 (two triangles
// a cell), every vertex tagged.
inline CObject3D* Grid(int nx, int nz) {
  std::vector<CVector> p;
  std::vector<std::vector<int>> f;
  for (int i = 0; i <= nx; ++i)
    for (int k = 0; k <= nz; ++k) p.push_back(CVector{(float)i, 0, (float)k});
  for (int i = 0; i < nx; ++i)
    for (int k = 0; k < nz; ++k) {
      const int a = i * (nz + 1) + k, b = a + nz + 1;
      f.push_back({a, a + 1, b});
      f.push_back({b, a + 1, b + 1});
    }
  CObject3D* o = Mesh("grid", p, f);
  o->Status = 1;
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag2 = 1;
  return o;
}

// The toolbar button of the command shows pressed.
inline bool ButtonPressed(int command) { return (buttons[getIndexTB(command)][TB_STATE] & TB_PRESSED) != 0; }

class BankTest : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    SetCompressTexture(0);
    Reset();
    savedPlacement = PGEdit;
    PGEdit.application = 0;
    PGEdit.ask = 0;
  }
  void TearDown() override {
    EmptySpares();
    PGEdit = savedPlacement;
    FreeTextureSlots();
    CommandFixture::TearDown();
    SceneSlotsBind(nullptr);
  }
  // As the shared one, with the bank slots and the replicate history emptied
  // and the scene bound to its texture slots, as the editor runs.
  static void Reset() {
    FreeTextureSlots();
    CommandFixture::Reset();
    EmptySpares();
    SceneSlotsBind(&Scene);
  }
  // The bank slots and the replicate history emptied.
  static void EmptySpares() {
    for (CObject3D*& b : Bank_Object) {
      DeleteObject(b);
      b = nullptr;
    }
    for (CObject3D** r : {&ReplicateAdded, &ReplicateAdded2, &ReplicateAdded3, &ReplicateAdded4}) {
      DeleteObject(*r);
      *r = nullptr;
    }
    BANK_OBJ_NUMBER = 0;
    VIEW_BANK_OBJECTS = VIEW_REPLICATE_ADDED = 0;
  }
  // A box of full sizes sx, sy, sz centred on its origin.
  static CObject3D* Slab(const char* name, float sx, float sy, float sz, int kind = 0) {
    CObject3D* o = Box(name, 1, kind);
    for (int i = 0; i < o->nVertices; ++i) {
      o->Vertices[i].Stok.x *= sx;
      o->Vertices[i].Stok.y *= sy;
      o->Vertices[i].Stok.z *= sz;
    }
    return o;
  }
  // The corners of each face, in order.
  static std::vector<std::vector<int>> Corners(const CObject3D* o) {
    std::vector<std::vector<int>> c;
    for (int f = 0; f < o->nFaces; ++f) c.push_back({o->Faces[f].v0, o->Faces[f].v1, o->Faces[f].v2});
    return c;
  }

 private:
  ParamGen savedPlacement;
};
