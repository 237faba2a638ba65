// GIF slots and the GIF built-ins.
#include "scriptapi/media/gifplay.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/runtime.h"      // Required for: ActualTextureScene
#include "foundation/scriptfiles.h"  // Required for: ScriptFilesReadWhole()
#include "image/gif.h"               // Required for: READ_MULTIPLEGIFMEM(), GIF_FRAMES
#include "image/imagedata.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/media/frames.h"

GIF_FRAMES* animated_gif[GIF_SLOTS];

namespace {

const char kReadError[] = "Error reading file.";

enum Alpha { ALPHA_OPAQUE, ALPHA_DARK, ALPHA_CONSTANT };

GIF_FRAMES* Slot(int nv, const char* name) {
  if (nv >= 0 && nv < GIF_SLOTS) return animated_gif[nv];
  ScriptRefuseOverbounds(name, nv, GIF_SLOTS - 1);
  return nullptr;
}

// The animation of slot nv and texture ntex, or null (nothing changed).
TextureSlot* Target(int nv, int ntex, const char* name, GIF_FRAMES** gif) {
  *gif = Slot(nv, name);
  if (!*gif) return nullptr;
  TextureSlot* t = FrameTargetTexture(ntex, name, false);
  return t && FrameTargetTexture(ntex, name, true) ? t : nullptr;
}

int ShowFrame(Variable* args, const char* name, Alpha mode, float constant) {
  const int nv = ArgInt(args, 0), ntex = ArgInt(args, 1), n = ArgInt(args, 2);
  GIF_FRAMES* gif = nullptr;
  TextureSlot* t = Target(nv, ntex, name, &gif);
  if (!t) return -1;
  const size_t bytes = (size_t)t->Width * (size_t)t->Height * 4;
  if (n < 0 || n >= gif->frameCount || !gif->frames[n]) {
    memset(t->Pixels, 255, bytes);
    ActualTextureScene->TextureUpdates[ntex].TextureChanged = 1;
    return 0;
  }
  unsigned char* out = static_cast<unsigned char*>(malloc(bytes));
  if (!out) return -1;
  ResizeFrame(gif->frames[n], gif->width, gif->height, out, t->Width, t->Height);
  int fixed = 255;
  if (mode == ALPHA_CONSTANT) {
    const float a = isnan(constant) ? 0 : constant < 0 ? 0 : constant > 1 ? 1 : constant;
    fixed = (int)(a * 255.0f);
  }
  for (size_t i = 0; i < bytes; i += 4) {
    if (mode == ALPHA_DARK) {
      const int a = (int)(0.1f * (float)out[i + 2] + 0.6f * (float)out[i + 1] + 0.3f * (float)out[i]);
      out[i + 3] = (unsigned char)(a > 255 ? 255 : a);
    } else {
      out[i + 3] = (unsigned char)fixed;
    }
  }
  memcpy(t->Pixels, out, bytes);
  free(out);
  ActualTextureScene->TextureUpdates[ntex].TextureChanged = 1;
  return gif->delays[n];
}

int MapFrame(Variable* args, const char* name, bool units) {
  const int nv = ArgInt(args, 0), ntex = ArgInt(args, 1), n = ArgInt(args, 2), dark = ArgInt(args, 7);
  GIF_FRAMES* gif = Slot(nv, name);
  if (!gif) return -1;
  TextureSlot* t = FrameTargetTexture(ntex, name, false);
  if (!t) return -1;
  int c[8];
  for (int k = 0; k < 4; ++k) {
    const float* p = ArgPixel(args, 3 + k, name);
    if (!p) return -1;
    c[2 * k] = FrameCoordinate(units ? p[0] * (float)t->Width : p[0]);
    c[2 * k + 1] = FrameCoordinate(units ? p[1] * (float)t->Height : p[1]);
  }
  if (n < 0 || n >= gif->frameCount || !gif->frames[n]) return 0;
  if (!FrameTargetTexture(ntex, name, true)) return -1;
  IMAGE_DATAS image = {gif->frames[n], gif->width, gif->height, 0, 1, 0};
  MappingFrame(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], t->Pixels, t->Width, t->Height, &image, dark == 1);
  ActualTextureScene->TextureUpdates[ntex].TextureChanged = 1;
  return gif->delays[n];
}

}  // namespace

int GifFrameAt(const GIF_FRAMES* gif, float time) {
  if (!gif || gif->frameCount <= 0) return 0;
  float ms = time * 16.6666f;
  const float period = (float)gif->totalDelay * 10.0f;
  if (period > 0) ms = ms - truncf(ms / period) * period;
  int acc = 0;
  for (int i = 0; i < gif->frameCount && i < GIF_MAX_FRAMES; ++i) {
    const float end = (float)acc + (float)gif->delays[i] * 10.0f;
    if (ms < truncf(end)) return i;
    acc = (int)end;
  }
  return 0;
}

void FreeAllGifs() {
  for (GIF_FRAMES*& g : animated_gif) {
    FreeGifFrames(g);
    g = nullptr;
  }
}

int script_loadgif(Variable* args) {
  const char* name = "loadGIF";
  const int nv = ArgInt(args, 0);
  const char* fname = ArgText(args, 1);
  if (nv < 0 || nv >= GIF_SLOTS) {
    ScriptRefuseOverbounds(name, nv, GIF_SLOTS - 1);
    return -1;
  }
  if (animated_gif[nv]) return -1;
  GIF_FRAMES* gif = nullptr;
  if (QELFile* stored = ActualScene && fname[0] ? ActualScene->LoadingInsideFile(fname) : nullptr) {
    if (stored->data && stored->size > 0) gif = READ_MULTIPLEGIFMEM(stored->data, (size_t)stored->size);
  } else {
    long long size = 0;
    unsigned char* data = ScriptFilesReadWhole(name, SCRIPT_FILES_SCENE, fname, SCRIPT_FILES_READ_MAX, &size);
    if (data && size > 0) gif = READ_MULTIPLEGIFMEM(data, (size_t)size);
    free(data);
  }
  // Data the decoder refuses reads as a missing file.
  if (gif && (gif->frameCount < 1 || gif->width < 1 || gif->height < 1)) {
    FreeGifFrames(gif);
    gif = nullptr;
  }
  if (!gif) {
    ScriptRefuse(name, kReadError);
    return -1;
  }
  animated_gif[nv] = gif;
  return gif->frameCount;
}

int script_freegif(Variable* args) {
  const int nv = ArgInt(args, 0);
  if (nv < 0 || nv >= GIF_SLOTS) {
    ScriptRefuseOverbounds("freeGIF", nv, GIF_SLOTS - 1);
    return -1;
  }
  FreeGifFrames(animated_gif[nv]);
  animated_gif[nv] = nullptr;
  return 0;
}

int script_freeallgifs(Variable*) {
  FreeAllGifs();
  return 0;
}

int script_numframegif(Variable* args) {
  const int nv = ArgInt(args, 0);
  const GIF_FRAMES* gif = Slot(nv, "numframeGIF");
  if (!gif) return -1;
  return GifFrameAt(gif, ArgFloat(args, 1));
}

int script_framegif(Variable* args) { return ShowFrame(args, "frameGIF", ALPHA_OPAQUE, 1); }

int script_framedarkgif(Variable* args) { return ShowFrame(args, "frameAlphaDarkGIF", ALPHA_DARK, 1); }

int script_framegif_alpha(Variable* args) {
  return ShowFrame(args, "frameGIFAlpha", ALPHA_CONSTANT, ArgFloat(args, 3));
}

int script_framegif_bump(Variable* args) {
  const char* name = "frameGIFBump";
  const int nv = ArgInt(args, 0), ntex = ArgInt(args, 1), n = ArgInt(args, 2);
  GIF_FRAMES* gif = Slot(nv, name);
  if (!gif) return -1;
  if (ntex < 0 || ntex >= SCENE_SLOTS) {
    ScriptRefuseOverbounds(name, ntex, SCENE_SLOTS - 1);
    return -1;
  }
  QEL* q = ActualTextureScene;
  TextureSlot* b = q ? &q->BumpMaps[ntex] : nullptr;
  if (!b || !b->Present || b->Width < 1 || b->Height < 1 || b->Width > 16384 || b->Height > 16384) return -1;
  const size_t pixels = (size_t)b->Width * (size_t)b->Height;
  if (!b->Pixels) b->Pixels = static_cast<unsigned char*>(calloc(pixels, 1));
  if (!b->Pixels) return -1;
  if (n < 0 || n >= gif->frameCount || !gif->frames[n]) {
    memset(b->Pixels, 255, pixels);
    q->TextureUpdates[ntex].BumpChanged = 1;
    return 0;
  }
  unsigned char* out = static_cast<unsigned char*>(malloc(pixels * 4));
  if (!out) return -1;
  ResizeFrame(gif->frames[n], gif->width, gif->height, out, b->Width, b->Height);
  for (size_t i = 0; i < pixels; ++i)
    b->Pixels[i] = (unsigned char)((3 * out[i * 4] + 6 * out[i * 4 + 1] + out[i * 4 + 2]) / 10);
  free(out);
  q->TextureUpdates[ntex].BumpChanged = 1;
  return gif->delays[n];
}

int script_framegifmap(Variable* args) { return MapFrame(args, "frameGIFMap", false); }

int script_framegifmapf(Variable* args) { return MapFrame(args, "frameGIFMapFloats", true); }
