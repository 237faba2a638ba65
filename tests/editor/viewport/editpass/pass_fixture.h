// Shared set-up of the edit-pass tests: the view fixture with the selection
// effects made, objects placed in both tables with their buffers, and the draws
// named by the effect they used.
#pragma once

#include <string>
#include <vector>

#include "../view_fixture.h"
#include "editor/viewport/seleffects.h"
#include "editor/state/extra_drawing.h"
#include "editor/state/extra_editpass.h"
#include "editor/state/extra_vframe.h"
#include "editor/viewport/editpass.h"
#include "editor/viewport/highlights.h"
#include "editor/viewport/passes.h"
#include "editor/viewport/skinning.h"
#include "render/vertexbuffer.h"

// The vertex format of the editor's object buffers (colours and mapping).
const unsigned kPassFormat = 144703623;

class PassTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    InitShadersSelection();
    ANIM = 0;
    SELECTSHAPE = -1;
    CARTOONTAG = 1;
    Ts = 0;
    Scene.ImpostorsOn = 1;
    Scene.SuperRendu = 0;
    prevsceneadded = -1;
    Render.setupRenderTexture(7, VIEW_W, VIEW_H);  // SECONDARY8, the selection mask
    ASSERT_TRUE(Render.BEGIN());
    StartRecordingDraws();
  }
  void TearDown() override {
    ANIM = 0;
    Render.END();
    KillShadersSelection();
    varInitShadersSelection = 0;
    ViewTest::TearDown();
  }

  // A unit box at p in the world or the added table, with its buffer; its index.
  int Place(bool added, CVector p, const char* name = "box", int status = 1) {
    CObject3D* o = PlacedBox(p, 1);
    snprintf(o->Name, sizeof o->Name, "%s", name);
    o->Status = status;
    CVertexBuffer* vb = Render.CreateMultiGroupFrom(o, kPassFormat);
    EXPECT_NE(vb, nullptr);
    if (added) {
      const int n = AddAdded(o);
      Scene.AddedVB[n] = vb;
      Scene.AddedVisible[n] = 1;
      return n;
    }
    const int n = AddWorld(o);
    Scene.WorldVB[n] = vb;
    Scene.WorldVisible[n] = 1;
    return n;
  }

  // The name of a draw: "world i" / "added i" for an object buffer drawn
  // plainly, the selection or skinning effect's name otherwise ("eff_sel_ts:world 0").
  static std::string Geometry(const CVertexBuffer* vb) {
    for (int i = 0; i < Scene.nbWorld; ++i)
      if (vb && vb == Scene.WorldVB[i]) return "world " + std::to_string(i);
    for (int i = 0; i < Scene.nbAdded; ++i)
      if (vb && vb == Scene.AddedVB[i]) return "added " + std::to_string(i);
    return "quad";
  }
  static std::string Effect(const CVertexBuffer* fx) {
    if (fx && fx == shader_tree) return "skinning";
    for (const SelectionEffect& e : SelectionEffects)
      if (fx && fx == *e.effect) return e.name;
    return "";
  }
  static std::vector<std::string> Draws() {
    std::vector<std::string> out;
    for (const SeenDraw& d : SeenDraws()) {
      const std::string fx = Effect(d.effect);
      out.push_back(fx.empty() ? Geometry(d.geometry) : fx + ":" + Geometry(d.geometry));
    }
    return out;
  }
  // A vector parameter as the effect holds it now.
  static CVector4 Held(CVertexBuffer* fx, const char* name) {
    CVector4 v{-1, -1, -1, -1};
    if (const Env* e = drawfixture::Parameter(fx, name))
      v = CVector4{e->value_vector[0], e->value_vector[1], e->value_vector[2], e->value_vector[3]};
    return v;
  }
  // Render targets set, in order, by the device calls logged.
  static std::vector<int> Targets() {
    std::vector<int> out;
    for (int i = 0; i < DuzodLogCount(); ++i)
      if (strcmp(DuzodLogAt(i)->name, "MTLSetRenderTarget") == 0) out.push_back(DuzodLogAt(i)->ints[0]);
    return out;
  }
  static int Calls(const char* name) {
    int n = 0;
    for (int i = 0; i < DuzodLogCount(); ++i) n += strcmp(DuzodLogAt(i)->name, name) == 0;
    return n;
  }
};

// The edit view's object passes as the frame runs them.
inline void EditPasses() {
  EditViewBookkeeping();
  DrawEditWorldObjects();
  DrawEditAddedObjects();
  SelectionEffectColours();
}
