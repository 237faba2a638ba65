// Vertex buffers, keys, matrices and stored placements, called directly on
// the recording rendering interface; and the side-panel table filled from the
// scene scripts' table.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>

#include <vector>

#include "editor/prog/paneltable.h"
#include "editor/prog/translate.h"
#include "editor/toolkit/panel.h"
#include "meshes_fixture.h"
#include "play_harness.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scriptapi/meshes/buffers.h"
#include "scriptapi/view.h"  // Required for: lights_save, n_lights_save

namespace meshes_test {
namespace {

class Buffers : public MeshesTest {
 protected:
  void SetUp() override {
    MeshesTest::SetUp();
    play::Open();
    Scene.Renderer = &Render;
  }
};

TEST_F(Buffers, TheShadowBitFollowsTheBuild) {
  AddAdded(objects_test::Cube());
  EXPECT_EQ(Call(script_vertexbuffer_noshadow, Args().I(0)), 0);
  EXPECT_EQ(Scene.Added[0]->Status & 8, 8);
  EXPECT_EQ(Call(script_vertexbuffer, Args().I(0)), 0);
  EXPECT_EQ(Scene.Added[0]->Status & 8, 0);
  EXPECT_EQ(Call(script_vertexbufferblending_noshadow, Args().I(0)), 0);
  EXPECT_EQ(Scene.Added[0]->Status & 8, 8);
  EXPECT_EQ(Call(script_vertexbufferblending, Args().I(0)), 0);
  EXPECT_EQ(Scene.Added[0]->Status & 8, 0);
  for (auto f : {script_vertexbuffer, script_vertexbuffer_noshadow, script_vertexbufferblending,
                 script_vertexbufferblending_noshadow, script_updatevertexbuffer, script_updatevertexbufferblending}) {
    ClearErrors();
    Args a;
    a.I(1);
    EXPECT_EQ(f(a.get()), -1);
    EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  }
}

TEST_F(Buffers, UpdatesAndTheMatrixSwitch) {
  CObject3D* empty = new CObject3D;
  empty->Init(0, 3);
  AddAdded(empty);
  empty->Flags = 512;
  EXPECT_EQ(Call(script_updatevertexbuffer, Args().I(0)), 0);
  EXPECT_EQ(empty->Flags, 512);  // faces without vertices: nothing
  EXPECT_EQ(Scene.AddedVB[0], nullptr);
  AddAdded(objects_test::Cube());
  Call(script_toggle_matrices, Args().I(1).I(5));
  EXPECT_EQ(Scene.Added[1]->Flags, 512);
  Call(script_toggle_matrices, Args().I(1).I(0));
  EXPECT_EQ(Scene.Added[1]->Flags, 0);
  Call(script_toggle_matrices, Args().I(1).I(1));
  Scene.Added[1]->Radius = 2.5f;
  EXPECT_EQ(Call(script_updatevertexbuffer, Args().I(1)), 0);
  EXPECT_EQ(Scene.Added[1]->Flags, 0);
  EXPECT_EQ(Scene.Added[1]->BoxRadius, Scene.Added[1]->Radius);
  // The blend refresh of a buffer of another vertex count builds it again.
  Call(script_vertexbuffer, Args().I(1));
  if (CVertexBuffer* vb = Scene.AddedVB[1]) {
    vb->vertex_count = 3;
    EXPECT_EQ(Call(script_updatevertexbufferblending, Args().I(1)), 0);
    ASSERT_NE(Scene.AddedVB[1], nullptr);
    EXPECT_EQ(Scene.AddedVB[1]->vertex_count, Scene.Added[1]->nVertices);
  }
  EXPECT_EQ(Call(script_updatevertexbufferblending, Args().I(1)), 0);
}

TEST_F(Buffers, MatricesInTheScriptsOrder) {
  AddAdded(objects_test::Cube());
  AddWorld(objects_test::Cube(1, 4, 5, 6));
  float m[16] = {1, 0, 0, 7, 0, 1, 0, 8, 0, 0, 1, 9, 0, 0, 0, 1};
  float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  Args set;
  set.I(0).Mat(m).Mat(id);
  EXPECT_EQ(script_set_matrices(set.get()), 0);
  EXPECT_EQ(Scene.Added[0]->M.m[12], 7.0f);
  EXPECT_EQ(Scene.Added[0]->M.m[13], 8.0f);
  EXPECT_EQ(Scene.Added[0]->M.m[14], 9.0f);
  Args get;
  get.I(0).Mat();
  script_get_add_matrices(get.get());
  EXPECT_EQ(std::vector<float>(get.Floats(1), get.Floats(1) + 16), std::vector<float>(m, m + 16));
  Args wld;
  wld.I(0).Mat();
  script_get_wld_matrices(wld.get());
  EXPECT_EQ(wld.Floats(1)[3], 4.0f);
  Args wor;
  wor.I(0).Mat();
  EXPECT_EQ(script_get_wld_or_matrices(wor.get()), 0);
  Args aor;
  aor.I(0).Mat();
  script_get_add_or_matrices(aor.get());
  EXPECT_EQ(std::vector<float>(aor.Floats(1), aor.Floats(1) + 16), std::vector<float>(id, id + 16));
  Render.world.Id();
  Render.world.m[12] = 3;
  Args w;
  w.Mat();
  script_get_world_matrix(w.get());
  EXPECT_EQ(w.Floats(0)[3], 3.0f);
  Render.zNear = 0.5f, Render.zFar = 900;
  Args none;
  EXPECT_EQ(script_value_near(none.get()), 0.5f);
  EXPECT_EQ(script_value_far(none.get()), 900.0f);
  for (auto f : {script_get_add_matrices, script_get_add_or_matrices, script_toggle_matrices}) {
    ClearErrors();
    Args a;
    a.I(1).Mat();
    EXPECT_EQ(f(a.get()), -1);
    EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  }
  ClearErrors();
  Args bad;
  bad.I(-1).Mat();
  EXPECT_EQ(script_get_wld_matrices(bad.get()), -1);
  EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
}

TEST_F(Buffers, StoredPlacements) {
  AddAdded(objects_test::Cube());
  AddedPlacement* p = new AddedPlacement{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  Scene.AddedPlacements[0][0] = p;
  Args a;
  a.I(0).Vec();
  EXPECT_EQ(script_position1(a.get()), 0);
  EXPECT_EQ(objects_test::Floats3(a.Floats(1)), (std::vector<float>{1, 2, 3}));
  Args r;
  r.I(0).Vec();
  script_rotation1(r.get());
  EXPECT_EQ(r.Floats(1)[2], 6.0f);
  Args s;
  s.I(0).Vec();
  script_scaling1(s.get());
  EXPECT_EQ(s.Floats(1)[0], 7.0f);
  int (*missing[])(Variable*) = {script_position2, script_position3, script_position4, script_rotation2,
                                 script_rotation3, script_rotation4, script_scaling2,  script_scaling3,
                                 script_scaling4};
  for (auto f : missing) {
    ClearErrors();
    Args b;
    b.I(0).Vec(5, 5, 5);
    EXPECT_EQ(f(b.get()), -1);
    EXPECT_EQ(Error(), "Pointer to unreferenced variable.");
    EXPECT_EQ(b.Floats(1)[0], 5.0f);
  }
  ClearErrors();
  Args b;
  b.I(0).Vec();
  script_position2(b.get());
  EXPECT_EQ(ErrorFn(), "getPositionAdded2");
  ClearErrors();
  Args c;
  c.I(1).Vec();
  EXPECT_EQ(script_position1(c.get()), -1);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
}

TEST_F(Buffers, KeysOfTheCurrentObject) {
  EXPECT_EQ(Call(script_init_keys, Args().I(2)), -1);
  AddAdded(objects_test::Cube());
  Call(script_select_object, Args().I(0));
  EXPECT_EQ(Call(script_init_keys, Args().I(2)), 0);
  EXPECT_EQ(object_create->nKeys, 2);
  Args v;
  v.I(3).I(1).Vec(1, 2, 3);
  EXPECT_EQ(script_set_vertice_key(v.get()), 0);
  EXPECT_EQ(object_create->Keys[1][3].Stok.y, 2.0f);
  EXPECT_EQ(Call(script_init_keys, Args().I(3)), 0);  // the earlier arrays released first
  EXPECT_EQ(object_create->nKeys, 3);
  ClearErrors();
  EXPECT_EQ(Call(script_init_keys, Args().I(1025)), -1);
  EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0);
  EXPECT_EQ(object_create->nKeys, 3);
  for (auto nk : {std::make_pair(8, 0), std::make_pair(-1, 0), std::make_pair(0, 3), std::make_pair(0, -1)}) {
    Args a;
    a.I(nk.first).I(nk.second).Vec();
    EXPECT_EQ(script_set_vertice_key(a.get()), -1);
  }
}

TEST_F(Buffers, TheLightBracket) {
  Render.lightCount = 2;
  Render.lights[0].pos[0] = 11;
  Render.lights[1].range = 22;
  Render.lights[1].shadow = 5;
  const CLight3D before[2] = {Render.lights[0], Render.lights[1]};
  // The editor's scene: the lights are left alone.
  AddAdded(objects_test::Cube());
  Call(script_vertexbuffer, Args().I(0));
  EXPECT_EQ(Render.lightCount, 2);
  EXPECT_EQ(memcmp(before, Render.lights, sizeof before), 0);
  // Another scene: its lights are loaded, then ours restored record for record.
  QEL* other = new QEL;
  other->Renderer = &Render;
  other->nbLights = 1;
  other->Added[0] = objects_test::Cube();
  other->nbAdded = 1;
  ActualScene = other;
  EXPECT_EQ(Call(script_vertexbuffer, Args().I(0)), 0);
  ActualScene = &Scene;
  EXPECT_EQ(Render.lightCount, 2);
  EXPECT_EQ(memcmp(before, Render.lights, sizeof before), 0);
  EXPECT_EQ(n_lights_save, 2);
  other->CleanWorld = other->QELFields::CleanAdded = 1;
  other->Clean();
  delete other;
  Render.lightCount = 0;
}

TEST(PanelTable, TheSharedRowsCallTheFunctionsOfTranslatesRows) {
  const TranslationVars* t = FilledPanelTable();
  int end = 0, section = 0;
  while (end < TRANSLATE_PANEL_SIZE && !(t[end].kind == TR_END && ++section == 2)) end++;
  ASSERT_LT(end, TRANSLATE_PANEL_SIZE);
  for (int i = 0; i < end; i++) {
    const bool shared = i >= end - PANEL_SHARED_ROWS;
    if (!shared || t[i].kind != TR_FUNCTION) {
      EXPECT_EQ(memcmp(&t[i], &TranslatePanel[i], sizeof t[i]), 0) << i;
      continue;
    }
    const TranslationVars* same = nullptr;
    for (int k = 0; k < REGISTRY_SIZE && !same; k++)
      if (Translate[k].kind == TR_FUNCTION && Translate[k].text && !strcmp(Translate[k].text, t[i].text))
        same = &Translate[k];
    ASSERT_NE(same, nullptr) << t[i].text;
    EXPECT_EQ(t[i].int_function, same->int_function) << t[i].text;
    EXPECT_EQ(t[i].float_function, same->float_function) << t[i].text;
    EXPECT_NE(t[i].int_function == nullptr, t[i].float_function == nullptr) << t[i].text;
    EXPECT_TRUE(t[i].int_function != TranslatePanel[i].int_function ||
                t[i].float_function != TranslatePanel[i].float_function)
        << t[i].text;
  }
  PanelTableHook = FilledPanelTable;
  EXPECT_EQ(PanelScriptTable(), t);
  PanelTableHook = nullptr;
  EXPECT_EQ(PanelScriptTable(), TranslatePanel);
}

}  // namespace
}  // namespace meshes_test
