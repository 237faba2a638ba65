// The bump map commands of the texture strip: generation from the picked
// texture's colours or alpha, removal, the bump-painting module, the fixed
// sizes, halving and doubling, and the height edits (scaling, inversion,
// smoothing and noise).
#include <math.h>    // Required for: sqrtf(), powf()
#include <stdlib.h>  // Required for: malloc(), free(), rand()
#include <string.h>  // Required for: strcmp(), memcpy()

#include <algorithm>  // Required for: std::fill()
#include <vector>

#include "editor/commands/commands.h"
#include "editor/commands/textureundo.h"
#include "modelling/scene/slotedits.h"  // Required for: ChangeResolutionSingleTexture(), ChangeResolutionSingleBump()
#include "editor/selection/alphacut.h"   // Required for: ReloadTexture22()
#include "editor/tabs/modules.h"         // Required for: LoadQELModule()
#include "editor/text/editinput.h"       // Required for: TabKeys
#include "foundation/globals.h"          // Required for: ModulesApp, nModulesApp
#include "image/imagedata.h"             // Required for: ImageBytes()
#include "modelling/scene/upscale.h"     // Required for: UpscaleResolutionSingleBump()
#include "modelling/texture/bumpsmooth.h"
#include "platform/duzod/bridge.h"       // Required for: SetWaitMouseCursorC()
#include "render/textureslot.h"
#include "scene/qel.h"

namespace {

typedef unsigned char Byte;

enum { KEY_LEFT_SHIFT = 329, UPSCALE_LIMIT = 4096, FLAT_SIZE = 16 };

size_t TexelCount(const TextureSlot& t) { return t.Pixels ? ImageBytes(t.Width, t.Height, 1) : 0; }
Byte Clamp(int v) { return (Byte)(v < 0 ? 0 : v > 255 ? 255 : v); }
int Grey(const Byte* p) { return (3 * p[0] + 6 * p[1] + p[2]) / 10; }

// The new heights become the slot's bump map, rebuilt at the next frame.
void InstallHeights(int slot, std::vector<Byte>& heights, int w, int h) {
  DropBumpMap(slot);
  Scene.InitBump(slot, (char*)heights.data(), w, h);
}

// The picked slot when its texture has texels; -1 otherwise.
int TextureSource() {
  const int nt = StripSlot();
  return nt >= 0 && Scene.Textures[nt].Present && TexelCount(Scene.Textures[nt]) ? nt : -1;
}

// ---- Generation ----

int Generate(int id) {
  const int nt = TextureSource();
  if (nt < 0) return COMMON_END;
  const TextureSlot& t = Scene.Textures[nt];
  const int divisor = id == 16427 ? 30 : 10;
  std::vector<Byte> heights(TexelCount(t));
  for (size_t i = 0; i < heights.size(); ++i) {
    const Byte* p = t.Pixels + 4 * i;
    heights[i] = (Byte)((3 * p[0] + 6 * p[1] + p[2]) / divisor);
  }
  InstallHeights(nt, heights, t.Width, t.Height);
  return CommandTooltip("GENERATE BUMP");
}

// A glow from the alpha channel: the alpha blurred by a cone-like kernel of
// radius about a twelfth of the diagonal, then scaled by the texel's grey.
int GenerateEdges(int) {
  const int nt = TextureSource();
  if (nt < 0) return COMMON_END;
  SetWaitMouseCursorC();
  const TextureSlot& t = Scene.Textures[nt];
  const int w = t.Width, h = t.Height;
  const int rw = w / 12, rh = h / 12;
  int r = (int)sqrtf((float)(rw * rw + rh * rh));
  if (r > 64) r = 64;
  std::vector<Byte> grey(TexelCount(t)), alpha(grey.size());
  for (size_t i = 0; i < grey.size(); ++i) {
    grey[i] = (Byte)Grey(t.Pixels + 4 * i);
    alpha[i] = t.Pixels[4 * i + 3];
  }
  if (r == 0) {
    // The one weight of a zero radius is 0: no texel has a height.
    std::fill(grey.begin(), grey.end(), 0);
  } else {
    const int side = 2 * r + 1;
    std::vector<float> kernel((size_t)side * side);
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const float fx = (float)dx / r, fy = (float)dy / r;
        const float d = sqrtf(fx * fx + fy * fy);
        kernel[(size_t)(dy + r) * side + dx + r] = powf(1.0f - (d < 1.0f ? d : 1.0f), 0.3f);
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float wsum = 0, xsum = 0;
        const int y0 = y - r < 0 ? 0 : y - r, y1 = y + r > h - 1 ? h - 1 : y + r;
        const int x0 = x - r < 0 ? 0 : x - r, x1 = x + r > w - 1 ? w - 1 : x + r;
        for (int yy = y0; yy <= y1; ++yy) {
          const float* k = &kernel[(size_t)(yy - y + r) * side + (x0 - x + r)];
          const Byte* a = &alpha[(size_t)yy * w + x0];
          for (int xx = x0; xx <= x1; ++xx, ++k, ++a) {
            wsum += *k;
            xsum += *k * *a;
          }
        }
        const int v = wsum > 0 ? (int)(xsum / wsum) : 0;
        Byte& g = grey[(size_t)y * w + x];
        if (v < 3) {
          g = (Byte)v;
        } else {
          const float factor = (float)((g - 127) * (1.0 / 127));
          g = Clamp((int)(v * (1.0f + factor)));
        }
      }
  }
  InstallHeights(nt, grey, w, h);
  return CommandTooltip("GENERATE BUMP GLOW");
}

int Suppress(int) {
  const int nt = StripSlot();
  if (nt < 0 || !Scene.BumpMaps[nt].Present) return COMMON_END;
  DropBumpMap(nt);
  if (Scene.SuperRendu) {
    // The lit view needs a bump map: a flat one takes the place.
    std::vector<Byte> flat(FLAT_SIZE * FLAT_SIZE, 0);
    Scene.InitBump(nt, (char*)flat.data(), FLAT_SIZE, FLAT_SIZE);
  }
  return CommandTooltip("DELETE BUMP");
}

int Edit(int) {
  if (StripSlot() < 0) return COMMON_END;
  const int count = nModulesApp < 0 ? 0 : nModulesApp > MODULES_APP ? MODULES_APP : nModulesApp;
  const ModuleAppRecord* module = nullptr;
  for (int i = 0; i < count && !module; ++i)
    if (!strcmp(ModulesApp[i].name, "Bump Mapping")) module = &ModulesApp[i];
  if (!module) return COMMON_END;
  if (Scene.SuperRendu && !(module->superRendu == 1 && Scene.SuperRendu == 1))
    return InformationMessage("This module can not be loaded in this rendering mode.");
  LoadQELModule(module->name, module->path, module->sharedTextures);
  return COMMON_END;
}

// ---- Sizes ----

struct SizeRow {
  int id, side;  // side -1: half size
  const char* tooltip;
};

const SizeRow kSizeRows[] = {
    {15784, 256, "CONVERT BUMP TO 256"},   {15785, 512, "CONVERT BUMP TO 512"},   {16465, 768, "CONVERT BUMP TO 768"},
    {15786, 1024, "CONVERT BUMP TO 1024"}, {16469, 1536, "CONVERT BUMP TO 1536"}, {15787, 2048, "CONVERT BUMP TO 2048"},
    {16435, 3072, "CONVERT BUMP TO 3072"}, {15790, 4096, "CONVERT BUMP TO 4096"}, {16048, 8192, "CONVERT BUMP TO 8192"},
    {16265, -1, "CONVERT BUMP TO HALF"},
};

int Resize(int id) {
  const int nt = StripSlot();
  if (nt < 0 || !Scene.BumpMaps[nt].Present) return COMMON_END;
  const SizeRow* row = kSizeRows;
  while (row->id != id) ++row;
  KeepTextureUndo(nt);
  ChangeResolutionSingleBump(nt, row->side, row->side);
  ReloadTexture22(nt);
  return CommandTooltip(row->tooltip);
}

int Upscale(int) {
  const int nt = StripSlot();
  if (nt < 0 || !Scene.BumpMaps[nt].Present) return COMMON_END;
  KeepTextureUndo(nt);
  UpscaleResolutionSingleBump(nt, UPSCALE_LIMIT);
  ReloadTexture22(nt);
  return CommandTooltip("UPSCALE BUMP 2X");
}

int UpscaleBoth(int) {
  const int nt = StripSlot();
  if (nt < 0) return COMMON_END;
  const bool texture = Scene.Textures[nt].Present, bump = Scene.BumpMaps[nt].Present;
  if (!texture && !bump) return COMMON_END;
  KeepTextureUndo(nt);
  if (texture) UpscaleResolutionSingleTexture(nt, UPSCALE_LIMIT);
  if (bump) UpscaleResolutionSingleBump(nt, UPSCALE_LIMIT);
  ReloadTexture22(nt);
  return CommandTooltip("UPSCALE TEXTURE AND BUMP 2X");
}

// ---- Height edits ----

Byte Twice(Byte h) { return (Byte)(h > 127 ? 255 : 2 * h); }
Byte Half(Byte h) { return h / 2; }
Byte Quarter(Byte h) { return h / 4; }
Byte TwoThirds(Byte h) { return (Byte)(int)(h * 0.6666667f); }
Byte Third(Byte h) { return h / 3; }
Byte Invert(Byte h) { return 255 - h; }

struct HeightRow {
  int id;
  const char* tooltip;
  Byte (*height)(Byte h);
};

const HeightRow kHeightRows[] = {
    {16220, "BUMP X2", Twice},    {16221, "BUMP /2", Half},  {16426, "BUMP /2", Quarter},
    {16436, "BUMP /2", TwoThirds}, {16437, "BUMP /2", Third}, {16226, "BUMP INVERT", Invert},
};

// The picked slot when it has a bump map, with the mask of the heights an edit
// may change (null when none may); -1 otherwise.
int HeightSlot(char** mask) {
  const int nt = StripSlot();
  if (nt < 0 || !Scene.BumpMaps[nt].Present) return -1;
  *mask = TexelCount(Scene.BumpMaps[nt]) ? TexelMask(nt, true) : nullptr;
  return nt;
}

int HeightEnd(int nt, char* mask, const char* tooltip) {
  free(mask);
  ReloadTexture22(nt);
  return CommandTooltip(tooltip);
}

int HeightEdit(int id) {
  char* mask = nullptr;
  const int nt = HeightSlot(&mask);
  if (nt < 0) return COMMON_END;
  const HeightRow* row = kHeightRows;
  while (row->id != id) ++row;
  TextureSlot& b = Scene.BumpMaps[nt];
  const size_t n = mask ? TexelCount(b) : 0;
  for (size_t i = 0; i < n; ++i)
    if (mask[i]) b.Pixels[i] = row->height(b.Pixels[i]);
  return HeightEnd(nt, mask, row->tooltip);
}

int Noise(int) {
  char* mask = nullptr;
  const int nt = HeightSlot(&mask);
  if (nt < 0) return COMMON_END;
  const int k = TabKeys[KEY_LEFT_SHIFT] ? 27 : 7;
  TextureSlot& b = Scene.BumpMaps[nt];
  const size_t n = mask ? TexelCount(b) : 0;
  for (size_t i = 0; i < n; ++i)
    if (mask[i]) b.Pixels[i] = Clamp(b.Pixels[i] - rand() % k);
  return HeightEnd(nt, mask, "BUMP NOISE");
}

// Noise as strong as the local slope, read from the heights before the pass.
int NoiseMod(int) {
  char* mask = nullptr;
  const int nt = HeightSlot(&mask);
  if (nt < 0) return COMMON_END;
  TextureSlot& b = Scene.BumpMaps[nt];
  if (mask) {
    const int w = b.Width, h = b.Height;
    std::vector<Byte> out(b.Pixels, b.Pixels + TexelCount(b));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = (size_t)y * w + x;
        if (!mask[i]) continue;
        const int v = b.Pixels[i];
        const int dr = v - b.Pixels[(size_t)y * w + (x + 1) % w], db = v - b.Pixels[(size_t)((y + 1) % h) * w + x];
        const float s = sqrtf((float)(dr * dr + db * db));
        const int k = (int)(s * 0.5f + 1.0f);
        out[i] = Clamp(v - rand() % k);
      }
    memcpy(b.Pixels, out.data(), out.size());
  }
  return HeightEnd(nt, mask, "BUMP NOISE");
}

int Smooth(int id) {
  const int nt = StripSlot();
  if (nt < 0 || !Scene.BumpMaps[nt].Present) return COMMON_END;
  TextureSlot& b = Scene.BumpMaps[nt];
  if (id == 16491)
    BumpMapBigSmooth(b.Pixels, b.Width, b.Height);
  else
    BumpMapSmooth(b.Pixels, b.Width, b.Height);
  ReloadTexture22(nt);
  return CommandTooltip("BUMP SMOOTH");
}

}  // namespace

void RegisterBumpMapCommands() {
  AddCommand(15756, Generate);
  AddCommand(16427, Generate);
  AddCommand(16443, GenerateEdges);
  AddCommand(15753, Suppress);
  AddCommand(15754, Edit);
  for (const SizeRow& r : kSizeRows) AddCommand(r.id, Resize);
  AddCommand(16054, Upscale);
  AddCommand(16055, UpscaleBoth);
  for (const HeightRow& r : kHeightRows) AddCommand(r.id, HeightEdit);
  AddCommand(16222, Smooth);
  AddCommand(16491, Smooth);
  AddCommand(16223, Noise);
  AddCommand(16475, NoiseMod);
}
