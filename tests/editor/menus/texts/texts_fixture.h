// A scene with no objects and the panels of these tests built from their
// tables; every global a test changes is put back by the fixture.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include "editor/menus/menus.h"
#include "editor/menus/panelrows.h"
#include "editor/menus/paneltexts.h"
#include "editor/state/extra_texts.h"
#include "editor/state/extra_undo.h"
#include "editor/state/extra_vprims.h"
#include "editor/state/modes.h"
#include "editor/text/editinput.h"
#include "editor/text/shaderhost.h"
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/secondaryscene.h"
#include "scene/selection.h"

class PanelTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    for (PanelTable (*table)() : {OptionsViewerPanel, BonesEditPanel, BonesAndPropsPanel}) BuildPanel(newPanel(), table());
  }
  void TearDown() override {
    Panels.Free();
    Reset();
  }
  static void Reset() {
    Scene.nbWorld = Scene.nbAdded = 0;
    Scene.World[0] = Scene.Added[0] = nullptr;
    Scene.WorldTrees[0] = nullptr;
    Scene.WorldNodes[0][0] = nullptr;
    Scene.WorldNodesCount[0] = 0;
    Scene.Focus = -1;
    Scene.FacesMode = Scene.VertexTagsMode = Scene.FaceCreationMode = 0;
    Scene.shadowsMethod = 0;
    Scene.SceneName[0] = 0;
    TOGGLE_ADDED = TOGGLE_SELECTION = TOGGLE_POZADDED = 0;
    ANIM = BRUSH_MANIA = SCULPT_MANIA = SPRAY_MANIA = MAPPEREDIT_MANIA = 0;
    edscript = 0;
    NB_SELECTED_VERTICES = 0;
    SELECTED_PIVOT = SELECTED_TEMP_NODE = -1;
    KEYFRAMER_KEYNUM = 0;
    PANEL1_nodetree[0] = 0;  // the bones panel's line, waiting for the information panel
    TAG_ACTIVE_CREATELINK = TAG_ACTIVE_DELETELINK = TAG_ACTIVE_OPTIMIZE = 0;
    compteur_panel1 = count_sbook = count_panel2 = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    memset(SCENES, 0, sizeof SCENES);
    str_secondary_scene[0] = 0;
    PanelStatusLineHook = nullptr;
    Bouton[0] = Bouton[1] = 0;
  }
  static WItem* Item(const char* panel, int id) { return GetPanelItem(GetPanelByName(panel), id); }
};
