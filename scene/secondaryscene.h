// A secondary scene: a scene file loaded by a scene script (or an editor tab lent
// to it) and drawn and run beside the main scene, in one of the SECONDARY_SCENES
// slots of SCENES. The record holds its scene, program and containers (none owned),
// its placements, the per-object and per-clone blocks it owns, and how it is drawn
// with the main scene (QEL::SecondaryScenes lists the ones drawn).
// One scene object can stand for several slots: popDataClones loads the slot's data
// into the scene object before use, pushDataClones saves it back after a change.
#pragma once

#include <string.h>  // Required for: memcmp

#include "foundation/list.h"    // Required for: CList
#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "scene/qel.h"  // Clone, SCENE_CLONES, SCENE_OBJECTS

class CTextureAPIContainer;
class Program;
struct CLightmap;
struct anim_class;

enum { SECONDARY_SCENES = 8192 };

// One object's block of run-time data kept by the script functions of secondary
// scenes; none is kept yet.
struct SecondaryObjectBlock {};

class SecondaryScene {
 public:
  SecondaryScene();
  // Deletes the blocks of worldBlocks, addedBlocks and savedClones and the tables
  // themselves; the scene, program, animation and containers are left alone.
  ~SecondaryScene();
  SecondaryScene(const SecondaryScene&) = delete;
  SecondaryScene& operator=(const SecondaryScene&) = delete;

  int index = -1;  // its slot in SCENES
  // Placement of the secondary scene: zero vectors and the identity when made.
  CVector position;
  CVector rotation;
  CMatrix matrix;

  QEL* scene = nullptr;       // the scene it holds; a lent tab's is the tab record's copy
  Program* program = nullptr;  // the scene's compiled script
  // Installed in the renderer while the slot is drawn; not owned.
  CTextureAPIContainer* textures = nullptr;
  CTextureAPIContainer* lightmaps = nullptr;
  anim_class* anim = nullptr;                  // the scene's key frames
  CList<CLightmap>* lightmapList = nullptr;  // light-map list current while its scene is
  // Blocks of its scene's world and added objects (SCENE_OBJECTS entries each,
  // null where none); owned unless sharedObjects is set.
  SecondaryObjectBlock** worldBlocks = nullptr;
  SecondaryObjectBlock** addedBlocks = nullptr;
  int sourceSlot = -1;  // the slot whose objects this one shares; -1 none
  // Flags, 0 when made. lentByTab: the scene is an editor tab's, lent while a
  // scene plays (the record alone is deleted when given back); sharedObjects: the
  // object blocks belong to sourceSlot's record and are only forgotten here.
  unsigned char lentByTab = 0;
  unsigned char sharedObjects = 0;
  int scriptLoaded = 0;  // 1 when a running script loaded it
  unsigned char fixedLights = 0;         // its lights also light the main scene
  unsigned char lightsOn = 0;            // the main scene draws the lights its added objects carry
  unsigned char forceDynamicLights = 0;  // ... those of hidden added objects too
  unsigned char drawnAfter = 0;          // clones and bone trees lit after the main scene's added objects
  unsigned char sharedTextures = 0;   // it draws with the renderer's default containers, not owned
  unsigned char scriptElsewhere = 0;  // its script came from the acting scene or a text, not its file
  // Its scene's world and added objects are the acting scene's (lent pointers):
  // freeing the slot forgets them and frees none.
  unsigned char borrowedObjects = 0;
  // What its scene's load reserved from the reader's budget (the slots' memory ceiling counts it).
  long long loadBytes = 0;
  // While it runs: its TOGGLE_ADDED and animation time step, kept between calls;
  // the five camera values of its scene saved at opening (stored eye and target,
  // orbit offsets and zoom) and written back at closing.
  int toggleAdded = 1;
  float animStep = 0;
  CVector openCamera, openTarget;
  int openCamX = 0, openCamY = 0;
  float openZoom = 0;

  // The slot's second placement (rotation in degrees, translation, matrix), which
  // popDataClones and pushDataClones exchange with its scene's.
  CVector savedRotation;
  CVector savedTranslation;
  CMatrix savedMatrix;
  // With duplicateClones set the slot keeps a clone set of its own: savedClones holds
  // SCENE_CLONES owned records (null: a free clone), made by the first pop or push;
  // null until then.
  unsigned char duplicateClones = 0;
  int savedCloneCount = 0;
  Clone** savedClones = nullptr;

  // Per object of its scene as placed in the main scene this frame. Zones: the
  // main-scene world object it stands in (-1 none).
  short worldZones[SCENE_OBJECTS];
  unsigned char worldTreeMarks[SCENE_OBJECTS];  // 1: its bone tree was drawn
  short addedZones[SCENE_OBJECTS];
  unsigned char addedVisible[SCENE_OBJECTS];
  unsigned char addedSlotDone[3][SCENE_OBJECTS];  // per-frame marks of the lit passes
  unsigned char addedLightMarks[SCENE_OBJECTS];   // 1: in reach of the dynamic light drawn

  // The placed matrix of the scene's world or added object i this frame; null
  // when none was set since the last clear or i is outside the tables.
  const CMatrix* PlacedWorldMatrix(int i) const { return Placed(placedWorld, placedWorldSet, i); }
  const CMatrix* PlacedAddedMatrix(int i) const { return Placed(placedAdded, placedAddedSet, i); }
  // Set once per object and frame by the ambient pass; nothing for i outside the tables.
  void SetPlacedWorldMatrix(int i, const CMatrix& m) { Place(placedWorld, placedWorldSet, i, m); }
  void SetPlacedAddedMatrix(int i, const CMatrix& m) { Place(placedAdded, placedAddedSet, i, m); }
  // Forgets every placed matrix (the values stay allocated for the next frame).
  void ClearPlacedMatrices();
  // An object whose world matrix is given from outside keeps the placed matrix the
  // drawing left on it: its own is the one remembered here when its matrix is still
  // the one placed last frame. Returns the matrix to place.
  CMatrix GivenWorldMatrix(int i, const CMatrix& current) { return Given(placedWorld, lastWorldSet, givenWorld, i, current); }
  CMatrix GivenAddedMatrix(int i, const CMatrix& current) { return Given(placedAdded, lastAddedSet, givenAdded, i, current); }

 private:
  // Values made once with the record (a megabyte together, kept off the stack of
  // whoever holds a record); the marks say which were set this frame.
  CMatrix* placedWorld = nullptr;
  CMatrix* placedAdded = nullptr;
  unsigned char placedWorldSet[SCENE_OBJECTS];
  unsigned char placedAddedSet[SCENE_OBJECTS];
  CMatrix* givenWorld = nullptr;
  CMatrix* givenAdded = nullptr;
  unsigned char lastWorldSet[SCENE_OBJECTS];
  unsigned char lastAddedSet[SCENE_OBJECTS];
  static CMatrix Given(const CMatrix* placed, const unsigned char* last, CMatrix* given, int i,
                       const CMatrix& current) {
    if (i < 0 || i >= SCENE_OBJECTS) return current;
    const bool stale = last[i] && memcmp(&placed[i], &current, sizeof current) == 0;
    if (!stale) given[i] = current;
    return given[i];
  }
  static const CMatrix* Placed(const CMatrix* table, const unsigned char* set, int i) {
    return i >= 0 && i < SCENE_OBJECTS && set[i] ? &table[i] : nullptr;
  }
  static void Place(CMatrix* table, unsigned char* set, int i, const CMatrix& m) {
    if (i < 0 || i >= SCENE_OBJECTS) return;
    table[i] = m;
    set[i] = 1;
  }
};

// Loads the slot's placement and, with duplicateClones, its clone set into its scene.
void popDataClones(SecondaryScene* s);
// Saves its scene's placement and, with duplicateClones, its clone set into the slot.
void pushDataClones(SecondaryScene* s);

// The secondary scenes by slot, null where none is loaded.
extern SecondaryScene* SCENES[SECONDARY_SCENES];
