#include "scriptapi/world/worldtab.h"

#include <string.h>  // Required for: memcpy()

#include "foundation/globals.h"  // Required for: Camera, Target
#include "scriptapi/world/camera.h"

namespace {

struct WorldTab {
  CVector camera_old = {0, 0, 0}, target_old = {0, 0, 0};
  CVector camera666 = {0, 0, 0}, target666 = {0, 0, 0};
  Fonction* singleeye = nullptr;
};

}  // namespace

long WorldTabBytes() { return long(sizeof(WorldTab)); }

void SaveWorldTab(void* block) {
  Camera_old = Camera;
  Target_old = Target;
  WorldTab t;
  t.camera_old = Camera_old;
  t.target_old = Target_old;
  t.camera666 = TMP_Camera666;
  t.target666 = TMP_Target666;
  t.singleeye = function_singleeye_draw;
  memcpy(block, &t, sizeof t);
}

void LoadWorldTab(const void* block, int flag) {
  WorldTab t;
  if (flag) memcpy(&t, block, sizeof t);
  Camera_old = t.camera_old;
  Target_old = t.target_old;
  TMP_Camera666 = t.camera666;
  TMP_Target666 = t.target666;
  function_singleeye_draw = t.singleeye;
}
