// The record of each open scene tab: a snapshot of the scene and of the editor
// state that goes with it, saved from and loaded back into the globals when
// the current tab changes, and the renderer containers each tab draws with.
#pragma once

#include "editor/state/editlog.h"  // Required for: ScriptEditLogBlock
#include "editor/core/undo/undo.h"     // Required for: UndoRing
#include "foundation/list.h"           // Required for: CList
#include "foundation/vector.h"         // Required for: CVector
#include "scene/anim.h"                // Required for: anim_class
#include "scene/qel.h"                 // Required for: QEL, SCENE_OBJECTS
#include "scriptapi/script_scenes.h"  // Required for: RenderDefaultTextureContainer

struct CLightmap;
class CTextureAPIContainer;
class Program;
class SecondaryScene;
class undo_spray_mgr;

enum {
  SCN_ONGLETS_SLOTS = 8,   // slots of SCN_ONGLETS; 0 to 3 are used
  SCN_ONGLETS_OPEN = 4,    // most tabs open at once
  SCN_ONGLET_LINKS = 64,   // tabs lent as secondary scenes, per tab
  SCN_ONGLET_PATH = 1024,
  SCN_ONGLET_SCRIPTS = 4,
};

// Allocated with plain new and never moved: other records keep pointers into it.
// While the tab is current the globals are the truth and the record is stale;
// while it is not, the record owns every object, texture, program and list
// node its copies point at.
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

  // The four script slots' texts (malloc, each as long as its text) and the
  // slot being edited.
  char* scriptTexts[SCN_ONGLET_SCRIPTS] = {};
  int scriptSlot = 0;

  anim_class* anim = nullptr;  // the tab's animation (own key arrays)

  // Undo ring and edit log: held here only while the tab is not current.
  UndoRing undo{};  // zeroed first: no record holds anything
  int nb_Undo = 0;
  ScriptEditLogBlock editLog = {};

  // The script editor's per-slot undo lists (held here while the tab is not
  // current), and the head of its run-time error list, which save and load
  // leave alone (nodes are never shared through it).
  CList<char*> undoTexts[SCN_ONGLET_SCRIPTS];
  CList<int> undoOffsets[SCN_ONGLET_SCRIPTS];
  struct {
    void* first;
    void* last;
    int count;
  } debugList = {};

  // The texture painting's undo stores (held here while the tab is not current).
  undo_spray_mgr* sprayUndo = nullptr;

  // Secondary scenes of the tab (SCENES while the tab is not current).
  SecondaryScene* SCENES[SCENE_OBJECTS] = {};

  // Tab links: {tab lent as a secondary scene, its secondary-scene slot}; -1 empty.
  int nLinks = 0;
  int links[SCN_ONGLET_LINKS][2];

  // Object poses saved when the tab was lent to another tab.
  CVector savedWorldCoo[SCENE_OBJECTS], savedWorldRot[SCENE_OBJECTS];
  CVector savedAddedCoo[SCENE_OBJECTS], savedAddedRot[SCENE_OBJECTS];

  // The editor globals without a member of their own, one block per group,
  // and the blocks of the parts libraries above the tabs added.
  unsigned char* globals = nullptr;
  unsigned char* parts = nullptr;

  // 1 until the scene copy first meets the globals: it still owns what its
  // constructor made.
  int fresh = 1;
  int freed = 0;  // 1 once FreeSO released what the tab held
};

extern SceneOnglet* SCN_ONGLETS[SCN_ONGLETS_SLOTS];
extern int NUMBER_OF_FILESBAR;      // open tabs, 1 at start
extern int NUM_SCN_ONGLETS_ACTIVE;  // the tab whose scene is in the globals this moment
// NUM_SCN_ONGLETS, the current tab, is editor/state/interface.h's.

// RenderDefaultTextureContainer, RenderDefaultLightmapContainer and
// RenderDefaultLightmaps: scriptapi/script_scenes.h.
// Scratch copy of the secondary-scene table while another tab's are examined.
extern SecondaryScene* SCENES_BAK[SCENE_OBJECTS];

// Editor state kept by a library above the tabs (the shaping path, the object
// list's words, ...): it adds its part at start-up, before the first record is
// made. save writes the state into the part's block of the record being saved;
// load puts it back (flag 1) or resets it for a fresh tab (flag 0). release,
// when given, frees what the part keeps for a tab that is closed.
struct SceneOngletPart {
  long size;
  void (*save)(void* block);
  void (*load)(const void* block, int flag);
  void (*release)(void* block) = nullptr;
};
// False, nothing added, once a record exists, for a part without both functions
// or a size, or when 32 parts were added.
bool AddSceneOngletPart(const SceneOngletPart& part);

// Bytes of the editor globals a record keeps in its block.
long SceneOngletGlobalsSize();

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
// The play switch (ANIM) the tab was last saved with; 0 for null.
int SavedANIM(const SceneOnglet* tab);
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
// The script-slot selector of "Animation Script Options" showing slot s (items
// 1 and 2, two buttons each, the pressed one at -10).
void ShowScriptSlot(int s);
// The items of "Render Parameters / Animations" from Anim, ANIM and the play switches.
void ShowAnimation();
// Items 17 to 24 of "Render Parameters / Animations" show the eight play parameters.
void ShowPlayParameters();
// The texture slots present in the scene, in order, into CORRESPONDACE_TEXTURE.
void RebuildTextureCorrespondence();
