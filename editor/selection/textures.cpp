// The per-slot refresh marks the next frame uploads from.
#include "editor/selection/textures.h"

#include <stdio.h>  // Required for: snprintf()

#include "editor/state/extra_viewport.h"  // Required for: TAG_BUMP_TEXTURE
#include "platform/kit/log.h"     // Required for: kit::LogLine()
#include "scene/qel.h"

void AddNT(int slot) {
  if (slot < 0 || slot >= SCENE_SLOTS) return;
  if (TAG_BUMP_TEXTURE == 1)
    Scene.TextureUpdates[slot].BumpChanged = 1;
  else
    Scene.TextureUpdates[slot].TextureChanged = 1;
}

bool FaceSampleCountFits(double count, int width, int height) {
  return count <= 2.0 * (width > height ? width : height);
}

void LogSkippedFace(const char* tool, int face, double count) {
  char line[160];
  snprintf(line, sizeof line, "%s skips face %d: %.0f steps", tool, face, count);
  kit::LogLine("info", line);
}
