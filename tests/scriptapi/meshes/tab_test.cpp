// The iso-surface state kept with each scene tab: two tabs switched as the tab
// bar does, each getting its own box, surface arrays and potential variables
// back (the same arrays: one owner each), a fresh tab the start values, and a
// closed tab's state released.
#include <gtest/gtest.h>

#include "editor/state/interface.h"  // Required for: NUM_SCN_ONGLETS
#include "editor/tabs/sceneonglet.h"
#include "script/registryvars.h"  // Required for: VAR_X, VAR_F
#include "scriptapi/meshes/surfacesscript.h"

namespace {

TEST(SurfacesTabs, EachTabKeepsItsStateThroughASwitch) {
  static const bool added =
      AddSceneOngletPart({SurfacesTabBytes(), SaveSurfacesTab, LoadSurfacesTab, ReleaseSurfacesTab});
  ASSERT_TRUE(added);
  ASSERT_EQ(SCN_ONGLETS[0], nullptr);
  {
    CSurfacesScript fresh;  // what earlier tests left goes with it
    CSS.Swap(fresh);
  }
  InitSceneOnglet(0);
  NUM_SCN_ONGLETS = 0;
  CSS.Maxi = CVector{2, 2, 2};
  CSS.Vertices = new CVector[4];
  CSS.nVertices = 4;
  CSS.Result.Init(3, 1);
  CSS.Built = 1;
  const CVector* arrays = CSS.Vertices;
  VAR_X = 1.5f;
  VAR_F = 7;
  SaveSceneOnglet(0);
  InitSceneOnglet(1);
  NUM_SCN_ONGLETS = 1;
  LoadSceneOnglet(1, 0);
  EXPECT_EQ(CSS.Maxi.x, 4);  // a fresh tab: the start values
  EXPECT_EQ(CSS.Vertices, nullptr);
  EXPECT_EQ(CSS.Built, 0);
  EXPECT_EQ(VAR_X, 0);
  EXPECT_EQ(VAR_F, 0);
  CSS.Mini = CVector{-1, -1, -1};
  VAR_F = 3;
  SaveSceneOnglet(1);
  NUM_SCN_ONGLETS = 0;
  LoadSceneOnglet(0, 1);
  EXPECT_EQ(CSS.Maxi.x, 2);
  EXPECT_EQ(CSS.Mini.x, -4);
  EXPECT_EQ(CSS.Vertices, arrays);  // its own arrays, moved back
  EXPECT_EQ(CSS.nVertices, 4);
  EXPECT_EQ(CSS.Result.nVertices, 3);
  EXPECT_EQ(VAR_X, 1.5f);
  EXPECT_EQ(VAR_F, 7);
  SaveSceneOnglet(0);
  NUM_SCN_ONGLETS = 1;
  LoadSceneOnglet(1, 1);
  EXPECT_EQ(CSS.Mini.x, -1);
  EXPECT_EQ(CSS.Vertices, nullptr);
  EXPECT_EQ(VAR_F, 3);

  SaveSceneOnglet(1);
  NUM_SCN_ONGLETS = 0;
  LoadSceneOnglet(0, 1);
  FreeSO(SCN_ONGLETS[1], 1);  // the closed tab's state goes with it
  EXPECT_EQ(SurfacesTabsParked(), 0);
  EXPECT_EQ(CSS.Vertices, arrays);
  delete SCN_ONGLETS[1];
  SCN_ONGLETS[1] = nullptr;
  FreeSO(SCN_ONGLETS[0], 0);  // the current tab's too (the renderer keeps its containers)
  EXPECT_EQ(CSS.Vertices, nullptr);
  EXPECT_EQ(VAR_F, 0);
  delete SCN_ONGLETS[0];
  SCN_ONGLETS[0] = nullptr;
}

}  // namespace
