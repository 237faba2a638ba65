// The volume state and the metaball set kept with each scene tab: two tabs
// switched as the tab bar does, each getting its own grids, balls and meshes
// back (the same arrays, not copies), a fresh tab the start values, and a
// closed tab's state released.
#include <gtest/gtest.h>
#include <string.h>

#include "editor/state/interface.h"  // Required for: NUM_SCN_ONGLETS
#include "editor/tabs/sceneonglet.h"
#include "scriptapi/modelling/metaballs.h"
#include "scriptapi/modelling/volumes.h"

namespace {

// Both parts are added before the first tab record of the run.
bool PartsAdded() {
  static const bool added =
      AddSceneOngletPart({VolumesTabBytes(), SaveVolumesTab, LoadVolumesTab, ReleaseVolumesTab}) &&
      AddSceneOngletPart({MetaballsTabBytes(), SaveMetaballsTab, LoadMetaballsTab, ReleaseMetaballsTab});
  return added;
}

// Slot n of tab k's volumes: a grid of side 4 painted k, its box from 0 to k.
void Paint(int n, int k) {
  erls[n].rez = 4;
  erls[n].data = VolumBufferNew(64);
  memset(erls[n].data, k, 64);
  erls[n].maxi = CVector{float(k), float(k), float(k)};
}

TEST(VolumesTabs, EachTabKeepsItsVolumesThroughASwitch) {
  ASSERT_TRUE(PartsAdded());
  ASSERT_EQ(SCN_ONGLETS[0], nullptr);
  VolumReset();
  const long long before = VolumBufferBytes();
  InitSceneOnglet(0);
  NUM_SCN_ONGLETS = 0;
  Paint(3, 1);
  const unsigned char* grid = erls[3].data;
  ERLBankList[5].slots[0].data = erls[3].data;  // a bank holding the slot's grid
  VolumBufferRetain(erls[3].data);
  ERLBankList[5].slots[0].rez = 4;
  volum_start = 4;
  interpol[77] = 9;
  VOLUM_COO = CVector{1, 2, 3};
  VOLUM.mesh.Init(3, 1);
  VOLUM.Built = 1;
  SaveSceneOnglet(0);
  InitSceneOnglet(1);
  NUM_SCN_ONGLETS = 1;
  LoadSceneOnglet(1, 0);
  EXPECT_EQ(erls[3].data, nullptr);  // a fresh tab: the start values
  EXPECT_EQ(ERLBankList[5].slots[0].data, nullptr);
  EXPECT_EQ(volum_start, -1);
  EXPECT_EQ(interpol[77], 0);
  EXPECT_EQ(VOLUM_COO.x, 0);
  EXPECT_EQ(VOLUM.Built, 0);
  Paint(3, 2);
  Paint(4, 2);
  SaveSceneOnglet(1);
  NUM_SCN_ONGLETS = 0;
  LoadSceneOnglet(0, 1);
  EXPECT_EQ(erls[3].data, grid);  // its own grid, moved back
  EXPECT_EQ(erls[3].data[10], 1);
  EXPECT_EQ(erls[4].data, nullptr);
  EXPECT_EQ(ERLBankList[5].slots[0].data, grid);
  EXPECT_EQ(volum_start, 4);
  EXPECT_EQ(interpol[77], 9);
  EXPECT_EQ(VOLUM_COO.y, 2);
  EXPECT_EQ(VOLUM.mesh.nVertices, 3);
  EXPECT_EQ(VolumesTabsParked(), 1);
  SaveSceneOnglet(0);
  NUM_SCN_ONGLETS = 1;
  LoadSceneOnglet(1, 1);
  EXPECT_EQ(erls[3].data[10], 2);
  EXPECT_EQ(erls[4].maxi.x, 2);
  EXPECT_EQ(ERLBankList[5].slots[0].data, nullptr);

  SaveSceneOnglet(1);
  NUM_SCN_ONGLETS = 0;
  LoadSceneOnglet(0, 1);
  FreeSO(SCN_ONGLETS[1], 1);  // the closed tab's grids go with it
  EXPECT_EQ(VolumesTabsParked(), 0);
  EXPECT_EQ(erls[3].data, grid);
  delete SCN_ONGLETS[1];
  SCN_ONGLETS[1] = nullptr;
  FreeSO(SCN_ONGLETS[0], 0);  // the current tab's too (the renderer keeps its containers)
  EXPECT_EQ(erls[3].data, nullptr);
  EXPECT_EQ(VOLUM.Built, 0);
  EXPECT_EQ(VolumBufferBytes(), before);
  delete SCN_ONGLETS[0];
  SCN_ONGLETS[0] = nullptr;
}

TEST(MetaballsTabs, EachTabKeepsItsSetThroughASwitch) {
  ASSERT_TRUE(PartsAdded());
  ASSERT_EQ(SCN_ONGLETS[0], nullptr);
  META.Free();  // what earlier tests left
  META.nBalls = META.nTubes = 0;
  InitSceneOnglet(0);
  NUM_SCN_ONGLETS = 0;
  META.AddMetaball(CVector{1, 0, 0}, 5);
  META.Result.Init(3, 1);
  META.Built = 1;
  const CVertex* first = META.Result.Vertices;
  SaveSceneOnglet(0);
  InitSceneOnglet(1);
  NUM_SCN_ONGLETS = 1;
  LoadSceneOnglet(1, 0);
  EXPECT_EQ(META.nBalls, 0);  // a fresh tab: an empty set
  EXPECT_EQ(META.Result.nVertices, 0);
  EXPECT_EQ(META.Built, 0);
  META.AddMetaball(CVector{2, 0, 0}, 5);
  META.AddMetaball(CVector{3, 0, 0}, 5);
  META.AddMetaballTube(CVector{0, 0, 0}, CVector{1, 1, 1}, 1, 2);
  SaveSceneOnglet(1);
  NUM_SCN_ONGLETS = 0;
  LoadSceneOnglet(0, 1);
  EXPECT_EQ(META.nBalls, 1);
  EXPECT_EQ(META.nTubes, 0);
  EXPECT_EQ(META.Balls[0].centre.x, 1);
  EXPECT_EQ(META.Result.Vertices, first);  // its own mesh, moved back
  EXPECT_EQ(META.Result.nVertices, 3);
  EXPECT_EQ(MetaballsTabsParked(), 1);
  SaveSceneOnglet(0);
  NUM_SCN_ONGLETS = 1;
  LoadSceneOnglet(1, 1);
  EXPECT_EQ(META.nBalls, 2);
  EXPECT_EQ(META.nTubes, 1);
  EXPECT_EQ(META.Balls[1].centre.x, 3);
  EXPECT_EQ(META.Result.nVertices, 0);
  // Saving and loading the current tab again changes nothing.
  SaveSceneOnglet(1);
  LoadSceneOnglet(1, 1);
  EXPECT_EQ(META.nBalls, 2);

  SaveSceneOnglet(1);
  NUM_SCN_ONGLETS = 0;
  LoadSceneOnglet(0, 1);
  FreeSO(SCN_ONGLETS[1], 1);  // the closed tab's set goes with it
  EXPECT_EQ(MetaballsTabsParked(), 0);
  EXPECT_EQ(META.nBalls, 1);
  delete SCN_ONGLETS[1];
  SCN_ONGLETS[1] = nullptr;
  FreeSO(SCN_ONGLETS[0], 0);  // the current tab's too (the renderer keeps its containers)
  EXPECT_EQ(META.nBalls, 0);
  EXPECT_EQ(META.Result.nVertices, 0);
  delete SCN_ONGLETS[0];
  SCN_ONGLETS[0] = nullptr;
}

}  // namespace
