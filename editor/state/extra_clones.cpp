// The bone-key panel slot.
#include "editor/state/extra_clones.h"

BoneKeyShownFunction BoneKeyShownHook = nullptr;

void BoneKeyShownThroughHook(int key) {
  if (BoneKeyShownHook) BoneKeyShownHook(key);
}
