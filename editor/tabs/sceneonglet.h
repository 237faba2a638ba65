// The record of each open scene tab: a snapshot of the scene and of the editor
// state that goes with it, saved from and loaded back into the globals when
// the current tab changes, and the renderer containers each tab draws with.
#pragma once

#include "foundation/list.h"    // Required for: CList
#include "foundation/vector.h"  // Required for: CVector
#include "scene/anim.h"         // Required for: anim_class
#include "scene/qel.h"          // Required for: QEL, SCENE_OBJECTS

class CLightmap;
class CTextureAPIContainer;
class Program;
class SecondaryScene;

enum {
  SCN_ONGLETS_SLOTS = 8,   // slots of SCN_ONGLETS; 0 to 3 are used
  SCN_ONGLETS_OPEN = 4,    // most tabs open at once
  SCN_ONGLET_LINKS = 64,   // tabs lent as secondary scenes, per tab
  SCN_ONGLET_PATH = 1024,
};

// Allocated with plain new and never moved: other records keep pointers into it.
class SceneOnglet {
 public:
  SceneOnglet();
  ~SceneOnglet();
  SceneOnglet(const SceneOnglet&) = delete;
  SceneOnglet& operator=(const SceneOnglet&) = delete;

  QEL scene;  // the tab's scene: every field of Scene, its pointers shared

  // Compiled scripts.
  int init_anim_prog = 0;
  Program* AnimProg = nullptr;
  int init_anim_prog_check[4] = {};
  Program* AnimProgCheck[4] = {};

  // Render containers: tab 0 the renderer's own, any other tab its own.
  CTextureAPIContainer* textures = nullptr;
  CTextureAPIContainer* lightmaps = nullptr;
  CList<CLightmap>* lightmapList = nullptr;

  // Paths; QEL_FILENAME is the tab's file, shown and compared by the tab bar.
  char str_directory_qel[SCN_ONGLET_PATH] = {};
  char MainNameOfQEL[SCN_ONGLET_PATH] = {};
  char current_path[4][SCN_ONGLET_PATH] = {};
  char QEL_FILENAME[2048] = {};
  char script_base_folder[SCN_ONGLET_PATH] = {};
  char qel_file_directory[SCN_ONGLET_PATH] = {};

  anim_class* anim = nullptr;  // the tab's animation (own key arrays)

  // Secondary scenes of the tab (SCENES while the tab is not current).
  SecondaryScene* SCENES[SCENE_OBJECTS] = {};

  // Tab links: {tab lent as a secondary scene, its secondary-scene slot}; -1 empty.
  int nLinks = 0;
  int links[SCN_ONGLET_LINKS][2];

  // Object poses saved when the tab was lent to another tab.
  CVector savedWorldCoo[SCENE_OBJECTS], savedWorldRot[SCENE_OBJECTS];
  CVector savedAddedCoo[SCENE_OBJECTS], savedAddedRot[SCENE_OBJECTS];
};

extern SceneOnglet* SCN_ONGLETS[SCN_ONGLETS_SLOTS];
extern int NUMBER_OF_FILESBAR;      // open tabs, 1 at start
extern int NUM_SCN_ONGLETS_ACTIVE;  // the tab whose scene is in the globals this moment
// NUM_SCN_ONGLETS, the current tab, is editor/state/interface.h's.

// Creates the record of a null slot (nothing for a slot that has one).
void InitSceneOnglet(int row);
// Globals into the record; 0 when the slot is null (nothing saved), else 1.
long SaveSceneOnglet(int row);
// Record into the globals: flag 1 the whole state, 0 a fresh tab about to
// receive a new scene; 0 when the slot is null, else 1.
long LoadSceneOnglet(int row, int flag);
long LoadSceneOnglet(int row);
// Saves the current tab.
void UpdateSceneFilesBar();
// Frees what a closing tab owns (ownContainers 1 for any tab but tab 0).
void FreeSO(SceneOnglet* tab, int ownContainers);
// Empties the script editor's list heads shared with the records (at close).
void SceneOngletCleaner();
// Empties each tab's copy of the run-time error list before a compile.
void ClearDebugBeforeCompile();
// The current tab's containers current in the renderer, or the main ones.
void ContextFilesbarON();
void ContextFilesbarOFF();
// Per-frame upkeep: saves the tab when its compiled scripts changed, and the
// renderer-default containers.
void BackupFilesBarContext();
