// Fuzzes the reading of a raw-pixel swap file: arbitrary bytes are read back into
// a scene whose slots 3 and 7 hold textures (slot 7 with a bump map). A refused
// file must leave the slots as they were; an accepted one must give each slot
// pixels that match its stored sides.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <initializer_list>

#include "scene/qel.h"

namespace {

QEL* scene = nullptr;
char path[64];

void Fill(TextureSlot& t, int w, int h, int bpp) {
  free(t.Pixels);
  t.Present = 1;
  t.Width = w;
  t.Height = h;
  t.Pixels = static_cast<unsigned char*>(calloc(static_cast<size_t>(w) * h, bpp));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!scene) {
    scene = new QEL;
    snprintf(path, sizeof path, "/tmp/velmora_rawdata_%d.bin", static_cast<int>(getpid()));
    snprintf(scene->RawDataFileName, sizeof scene->RawDataFileName, "%s", path);
    scene->RawTexturesMode = 1;
  }
  Fill(scene->Textures[3], 2, 2, 4);
  Fill(scene->Textures[7], 1, 3, 4);
  Fill(scene->BumpMaps[7], 4, 1, 1);
  FILE* f = fopen(path, "wb");
  if (!f) return 0;
  if (size) fwrite(data, 1, size, f);
  fclose(f);
  const unsigned char* before = scene->Textures[3].Pixels;
  const int result = scene->RawData(1);
  if (result != 0 && scene->Textures[3].Pixels != before) abort();
  for (int s : {3, 7}) {
    const TextureSlot& t = scene->Textures[s];
    if (t.Pixels) {
      volatile unsigned char last = t.Pixels[static_cast<size_t>(t.Width) * t.Height * 4 - 1];
      (void)last;
    }
    const TextureSlot& b = scene->BumpMaps[s];
    if (b.Pixels) {
      volatile unsigned char last = b.Pixels[static_cast<size_t>(b.Width) * b.Height - 1];
      (void)last;
    }
  }
  unlink(path);
  return 0;
}
