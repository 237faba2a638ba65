// Texel access of scripts on the scene's texture and bump slots, and the
// hook through which a Peek in an encoded expression reaches it.
#include "script/texaccess.h"

#include "scene/qel.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"

namespace {

const char kOutOfBounds[] = "Texture out of bounds.";
const char* const kMethods[5] = {"", "Peek", "Poke", "Set", "Blt"};

int OutOfBounds(int mode) {
  if (!SCRIPT_RUNTIME_ERROR) {
    ScriptRuntimeError(kOutOfBounds);
    SCRIPT_RUNTIME_ERROR_FN = kMethods[mode >= 1 && mode <= 4 ? mode : 0];
  }
  return -1;
}

// A map's pixels with their size, or null when the slot holds none.
struct Map {
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  int bytes = 1;
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  unsigned char* At(int x, int y) const { return pixels + (size_t(y) * size_t(width) + size_t(x)) * size_t(bytes); }
};

Map MapOf(const TextureSlot& slot, int bytes) {
  Map m;
  if (!slot.Pixels || slot.Width <= 0 || slot.Height <= 0) return m;
  m.pixels = slot.Pixels;
  m.width = slot.Width;
  m.height = slot.Height;
  m.bytes = bytes;
  return m;
}

int Combine(int d, int s, int operation) {
  switch (operation) {
    case 0: return s;
    case 1: return (d + s) & 255;
    case 2:
    case 5: return d + s > 255 ? 255 : d + s;
    case 3: return (s * d) >> 8;
    case 4: return d - s < 0 ? 0 : d - s;
    default: return d;
  }
}

int Peek(Variable* hash, const int* v) {
  return HashMap(hash, v[0], v[1], v[2], v[3], v[4], v[5], v[6], HASH_PEEK);
}
int TextHash(Fonction*, Variable* hash, const int* values) { return hash && values ? Peek(hash, values) : 0; }

}  // namespace

int HashMap(Variable* texture, int which, int x, int y, int a3, int a4, int a5, int a6, int mode) {
  QEL* scene = ActualScene;
  if (!scene || !texture) return 0;
  const int n = texture->ival0;
  if (n < 0 || n >= SCENE_SLOTS || (which != 0 && which != 1)) return OutOfBounds(mode);
  const bool bump = which == 1;
  const TextureSlot& slot = bump ? scene->BumpMaps[n] : scene->Textures[n];
  if (!slot.Present) return -1;
  if (bump) scene->TextureUpdates[n].BumpChanged = 1;
  else scene->TextureUpdates[n].TextureChanged = 1;
  const Map map = MapOf(slot, bump ? 1 : 4);
  if (!map.pixels) return -1;
  const int channels = bump ? 1 : 4;
  switch (mode) {
    case HASH_PEEK: {
      int channel = bump ? 0 : a3;
      if (!map.Inside(x, y) || channel < 0 || channel >= channels) return -1;
      return map.At(x, y)[channel];
    }
    case HASH_POKE: {
      int channel = bump ? 0 : a3;
      int value = bump ? a3 : a4;
      if (map.Inside(x, y) && channel >= 0 && channel < channels) map.At(x, y)[channel] = (unsigned char)value;
      return -1;
    }
    case HASH_SET:
    case HASH_BLT: break;
    default: return -1;
  }
  // The rectangle x..a3-1, y..a4-1, clipped to the map.
  if (a3 <= x || a4 <= y) return -1;
  int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  int x1 = a3 > map.width ? map.width : a3, y1 = a4 > map.height ? map.height : a4;
  if (mode == HASH_SET) {
    int channel = bump ? 0 : a5;
    int value = bump ? a5 : a6;
    if (channel < 0 || channel >= channels) return -1;
    for (int j = y0; j < y1; j++)
      for (int i = x0; i < x1; i++) map.At(i, j)[channel] = (unsigned char)value;
    return -1;
  }
  // Blit: the source is map a5 of the same kind, read with its own size and
  // without testing its present flag.
  if (a5 < 0 || a5 >= SCENE_SLOTS) return OutOfBounds(mode);
  const Map source = MapOf(bump ? scene->BumpMaps[a5] : scene->Textures[a5], channels);
  if (!source.pixels) return -1;
  for (int j = y0; j < y1; j++)
    for (int i = x0; i < x1; i++) {
      if (!source.Inside(i, j)) continue;
      unsigned char* d = map.At(i, j);
      const unsigned char* s = source.At(i, j);
      for (int c = 0; c < channels; c++) d[c] = (unsigned char)Combine(d[c], s[c], a6);
    }
  return -1;
}

void ScriptInstallTextureHooks() { ScriptTextHash = TextHash; }
