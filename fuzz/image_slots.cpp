// The script image slots and background loads on PNG and JPEG 2000 bytes of
// the input: loadImageMem into an image slot the input picks, the image
// flooded into texture and bump slots of sizes the input picks and copied out,
// the three background memory loads into those slots (one of them resized
// meanwhile when the input says so), then one frame step. A slot keeps its
// size, a decoded image fits its record, and the frame applies only what fits.
// Input: [format][texture w][texture h][bump w][bump h][flags][image bytes].
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "image/imagedata.h"
#include "recording_render.h"
#include "scene/qel.h"
#include "script/execute.h"     // Required for: function_in_execution
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scriptapi/media/images.h"
#include "scriptapi/media/pool.h"
#include "scriptapi/script_images.h"
#include "scriptapi/script_textures.h"

namespace {

// A present w x h slot of zeros.
void Slot(TextureSlot& t, int w, int h, int bpp) {
  t.Present = 1;
  t.Width = w;
  t.Height = h;
  t.Pixels = static_cast<unsigned char*>(calloc(static_cast<size_t>(w) * h, static_cast<size_t>(bpp)));
}

int Call(int (*fn)(Variable*), int a, int b, int c = 0) {
  Variable args[3] = {};
  args[0].ival = a, args[1].ival = b, args[2].ival = c;
  return fn(args);
}

// Arguments in signature order: the int first, then the texts, then the len.
int Load(int (*fn)(Variable*), int slot, const char* ext, int len) {
  Variable args[4] = {};
  for (Variable& a : args) a.owns = 0;
  args[0].ival = slot;
  args[1].text = const_cast<char*>(ext);
  args[1].size = 4;
  args[2].text = const_cast<char*>("buf");
  args[2].size = 4;
  args[3].ival = len;
  return fn(args);
}

void Check(const TextureSlot& t, int w, int h) {
  if (t.Present != 1 || t.Width != w || t.Height != h || !t.Pixels) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzOpenRecordingRender();
  DuzodClearLog();  // the back end's log of calls grows with every input otherwise
  if (size < 6) return 0;
  const char* ext = data[0] & 1 ? "J2K" : "PNG";
  const int tw = 1 + data[1] % 64, th = 1 + data[2] % 64, bw = 1 + data[3] % 64, bh = 1 + data[4] % 64;
  const int flags = data[5];
  std::vector<unsigned char> bytes(data + 6, data + size);
  bytes.push_back(0);  // an array never empty
  std::vector<unsigned char> out(64 * 64 * 4 + 16);

  Variable globals[2] = {};
  globals[0].name = const_cast<char*>("buf");
  globals[0].type = VAR_STRING;
  globals[0].text = reinterpret_cast<char*>(bytes.data());
  globals[0].size = static_cast<int>(bytes.size());
  globals[1].name = const_cast<char*>("out");
  globals[1].type = VAR_STRING;
  globals[1].text = reinterpret_cast<char*>(out.data());
  globals[1].size = static_cast<int>(out.size());
  for (Variable& g : globals) g.owns = 0;
  Fonction f;
  f.globals = globals;
  f.nglobals = 2;
  Fonction* kept = function_in_execution;
  function_in_execution = &f;
  Scene.Renderer = &Render;
  Scene.BumpMapsOn = 1;
  ActualScene = &Scene;
  MediaPoolInstall();

  Slot(Scene.Textures[1], tw, th, 4);
  Slot(Scene.BumpMaps[1], bw, bh, 1);
  const int len = static_cast<int>(size - 6);
  const int n = flags % SCRIPT_IMAGES;
  Load(script_loadimage_mem, n, ext, len);
  const IMAGE_DATAS& im = images[n];
  if (im.data && (im.width <= 0 || im.height <= 0)) __builtin_trap();
  Call(script_texture_flood_image, 1, n);
  Call(script_bump_flood_image, 1, n);
  Variable copy[2] = {};
  copy[0].ival = n;
  copy[1].text = const_cast<char*>("out");
  copy[1].size = 4;
  script_image_copy(copy);
  Load(script_loadimage_tex_mem, 1, ext, len);
  Load(script_loadimage_bump_mem, 1, ext, len);
  Load(script_loadimage_normals_mem, 1, ext, len);
  Load(script_loadimage_tex_mem, 1, ext, len + 1 + (flags >> 6));  // past the array when above 1
  MediaPoolWaitBelow(nullptr, 0);
  int w = tw, h = th;
  if (flags & 0x80) {  // resized before the frame: the load must not land
    Call(script_resize_texture, 1, th, tw);
    w = th, h = tw;
  }
  UPDATEMEGAZOB();
  Check(Scene.Textures[1], w, h);
  Check(Scene.BumpMaps[1], bw, bh);

  Scene.FreeTextureSlots();
  for (TextureUpdate& u : Scene.TextureUpdates) u = TextureUpdate{};
  for (int k = 0; k < 2 * SCENE_SLOTS; ++k)
    if (Render.IsActiveTexture(k)) Render.FreeTexture(k);
  ScriptFreeImages();
  f.globals = nullptr;
  f.nglobals = 0;
  function_in_execution = kept;
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  return 0;
}
