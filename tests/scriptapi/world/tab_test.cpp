// The world built-ins' state kept with each scene tab: two tabs switched as the
// tab bar does, each giving back its own camera state, and a fresh tab the
// start values.
#include "editor/state/interface.h"  // Required for: NUM_SCN_ONGLETS
#include "editor/tabs/sceneonglet.h"
#include "scriptapi/world/camera.h"
#include "scriptapi/world/drawcallbacks.h"
#include "world_fixture.h"

namespace {

using world::ExpectVector;

// Addresses standing for the script functions a tab keeps.
int marks[5];

// The camera and draw-target state a script leaves in play, numbered by k.
void PlayState(int k) {
  TAG_CAMERA = k == 1 ? 666 : 1;
  TAG_ATTACH_CAMERA = k;
  TAG_ATTACH_TARGET = -2 - k;
  ZOBIOS = k;
  zobie = CVector{float(k), 0, 0};
  zobie2 = CVector{0, float(k), 0};
  TMP_Camera666 = CVector{0, 0, float(k)};
  Camera = CVector{float(k), float(k), 0};
  Target = CVector{0, float(k), float(k)};
  n_lights_save = 10 * k;
  lights_save[RENDER_LIGHTS - 1].pos[0] = float(k);
  DA_wo = 5 * k;
  DA_ns = 3 * k;
  DA_shader = reinterpret_cast<Fonction*>(&marks[k]);  // never run
  executematrixfunc = reinterpret_cast<Fonction*>(&marks[k + 2]);
}

void ExpectPlayState(int k) {
  EXPECT_EQ(TAG_CAMERA, k == 1 ? 666 : 1);
  EXPECT_EQ(TAG_ATTACH_CAMERA, k);
  EXPECT_EQ(TAG_ATTACH_TARGET, -2 - k);
  EXPECT_EQ(ZOBIOS, k);
  ExpectVector(zobie, {float(k), 0, 0}, "offset");
  ExpectVector(zobie2, {0, float(k), 0}, "fixed point");
  ExpectVector(TMP_Camera666, {0, 0, float(k)}, "eye setCameraV replaced");
  ExpectVector(Camera_old, {float(k), float(k), 0}, "the tab's eye");
  ExpectVector(Target_old, {0, float(k), float(k)}, "the tab's target");
  EXPECT_EQ(n_lights_save, 10 * k);
  EXPECT_EQ(lights_save[RENDER_LIGHTS - 1].pos[0], float(k));
  EXPECT_EQ(DA_wo, 5 * k);
  EXPECT_EQ(DA_ns, 3 * k);
  EXPECT_EQ(DA_shader, reinterpret_cast<Fonction*>(&marks[k]));
  EXPECT_EQ(executematrixfunc, reinterpret_cast<Fonction*>(&marks[k + 2]));
}

class WorldTabs : public world::WorldTest {};

TEST_F(WorldTabs, EachTabKeepsItsCameraStateThroughASwitch) {
  static const bool added = AddSceneOngletPart({ViewTabBytes(), SaveViewTab, LoadViewTab}) &&
                            AddSceneOngletPart({WorldTabBytes(), SaveWorldTab, LoadWorldTab});
  ASSERT_TRUE(added);
  ASSERT_EQ(SCN_ONGLETS[0], nullptr);
  InitSceneOnglet(0);
  NUM_SCN_ONGLETS = 0;
  PlayState(1);
  SaveSceneOnglet(0);
  InitSceneOnglet(1);
  NUM_SCN_ONGLETS = 1;
  LoadSceneOnglet(1, 0);
  EXPECT_EQ(TAG_CAMERA, 0);  // a fresh tab starts from the start values
  EXPECT_EQ(TAG_ATTACH_CAMERA + TAG_ATTACH_TARGET, -2);
  EXPECT_EQ(n_lights_save, 0);
  ExpectVector(zobie, {0, 0, 0}, "fresh offset");
  EXPECT_EQ(DA_wo + DA_ns, 0);
  EXPECT_EQ(DA_shader, nullptr);
  EXPECT_EQ(executematrixfunc, nullptr);
  PlayState(2);
  SaveSceneOnglet(1);
  NUM_SCN_ONGLETS = 0;
  LoadSceneOnglet(0, 1);
  ExpectPlayState(1);
  SaveSceneOnglet(0);
  NUM_SCN_ONGLETS = 1;
  LoadSceneOnglet(1, 1);
  ExpectPlayState(2);

  SaveSceneOnglet(1);
  NUM_SCN_ONGLETS = 0;
  LoadSceneOnglet(0, 1);
  FreeSO(SCN_ONGLETS[1], 1);
  delete SCN_ONGLETS[1];
  SCN_ONGLETS[1] = nullptr;
  delete SCN_ONGLETS[0];
  SCN_ONGLETS[0] = nullptr;
}

}  // namespace
