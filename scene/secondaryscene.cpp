// The secondary-scene record: what a new one holds, what it frees, and the
// table of slots.
#include "scene/secondaryscene.h"

SecondaryScene* SCENES[SECONDARY_SCENES];

SecondaryScene::SecondaryScene() {
  position.Init(0, 0, 0);
  rotation.Init(0, 0, 0);
  matrix.Id();
  worldBlocks = new SecondaryObjectBlock*[SCENE_OBJECTS]();
  addedBlocks = new SecondaryObjectBlock*[SCENE_OBJECTS]();
  savedRotation.Init(0, 0, 0);
  savedTranslation.Init(0, 0, 0);
  savedMatrix.Id();
  for (int j = 0; j < SCENE_OBJECTS; ++j) {
    worldZones[j] = addedZones[j] = -1;
    worldTreeMarks[j] = addedVisible[j] = addedLightMarks[j] = 0;
    addedSlotDone[0][j] = addedSlotDone[1][j] = addedSlotDone[2][j] = 0;
  }
  placedWorld = new CMatrix[SCENE_OBJECTS];
  placedAdded = new CMatrix[SCENE_OBJECTS];
  givenWorld = new CMatrix[SCENE_OBJECTS];
  givenAdded = new CMatrix[SCENE_OBJECTS];
  ClearPlacedMatrices();
  ClearPlacedMatrices();  // nothing placed last frame either
}

SecondaryScene::~SecondaryScene() {
  for (int j = 0; j < SCENE_OBJECTS; ++j) {
    if (worldBlocks) delete worldBlocks[j];
    if (addedBlocks) delete addedBlocks[j];
  }
  delete[] worldBlocks;
  delete[] addedBlocks;
  if (savedClones) {
    // The records share their owned arrays (palette, body) with the scene object's
    // clones: only the records are freed here.
    for (int i = 0; i < SCENE_CLONES; ++i) delete savedClones[i];
    delete[] savedClones;
  }
  delete[] placedWorld;
  delete[] placedAdded;
  delete[] givenWorld;
  delete[] givenAdded;
}
