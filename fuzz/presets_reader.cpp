// Fuzzes the colour presets file reader: arbitrary bytes as the presets file of
// a temporary user data folder, read into the four presets.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "editor/text/publicvalues.h"
#include "foundation/globals.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = scratch::MakeFolder("velmora_presets_fuzz_");
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", folder.c_str());
  const std::string path = folder + "/color_vector_presets.cfg";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) fwrite(data, 1, size, f);
  fclose(f);
  for (LightingPreset& p : PRESET) memset(&p, 0, sizeof p);
  if (LoadPresets() != 1) __builtin_trap();
  unlink(path.c_str());
  return 0;
}
