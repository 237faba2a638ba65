// The colour and alpha edits of the picked texture: lighter, darker, less
// saturation, one channel saturated, contrast, and the alpha keys, scaling and
// spreading. Each keeps the slot's undo copy, changes the texels under the mask
// and uploads the texture again.
#include <math.h>    // Required for: powf()
#include <stdlib.h>  // Required for: free()

#include "editor/commands/commands.h"
#include "editor/commands/textureundo.h"
#include "editor/selection/alphacut.h"  // Required for: ReloadTexture11()
#include "image/imagedata.h"            // Required for: ImageBytes()
#include "render/textureslot.h"
#include "scene/qel.h"

namespace {

typedef unsigned char Byte;

const float kInv255 = 0.003921569f;

int Trunc(float v) { return (int)v; }
Byte Clamp(int v) { return (Byte)(v < 0 ? 0 : v > 255 ? 255 : v); }

// The luminance the saturation edits mix with: one truncation of the sum.
int Luminance(const Byte* p) { return Trunc(0.1f * p[2] + (0.3f * p[0] + 0.6f * p[1])); }

Byte Lighter(Byte c, float exponent) { return (Byte)Trunc(powf(c * kInv255, exponent) * 255.0f); }

void WhiteAlpha(Byte* p) { p[3] = p[0] + p[1] + p[2] >= 745 ? 0 : 255; }
void BlackAlpha(Byte* p) { p[3] = p[0] + p[1] + p[2] < 20 ? 0 : 255; }
void ClearAlpha(Byte* p) { p[3] = 255; }
void IntensityAlpha(Byte* p) { p[3] = (Byte)((3 * p[0] + 6 * p[1] + p[2]) / 10); }
void ThreeQuartersAlpha(Byte* p) { p[3] = (Byte)Trunc(p[3] * 0.75f); }
void LighterColour(Byte* p) {
  for (int c = 0; c < 3; ++c) p[c] = Lighter(p[c], 0.625f);
}
void LighterSoft(Byte* p) {
  for (int c = 0; c < 3; ++c) p[c] = Lighter(p[c], 0.7692308f);
}
void Darker(Byte* p) {
  for (int c = 0; c < 3; ++c) p[c] = (Byte)Trunc(p[c] * 0.7f);
}
void DarkerSoft(Byte* p) {
  for (int c = 0; c < 3; ++c) p[c] = (Byte)Trunc(p[c] * 0.92f);
}
void SaturationLess(Byte* p) {
  const int l = Luminance(p);
  for (int c = 0; c < 3; ++c) p[c] = (Byte)Trunc(0.6f * p[c] + 0.4f * l);
}
void SaturateChannel(Byte* p, int c) {
  const int v = Trunc(p[c] + 0.1f * Luminance(p));
  p[c] = (Byte)(v > 255 ? 255 : v);
}
void SaturateRed(Byte* p) { SaturateChannel(p, 0); }
void SaturateGreen(Byte* p) { SaturateChannel(p, 1); }
void SaturateBlue(Byte* p) { SaturateChannel(p, 2); }

struct TexelRow {
  int id;
  const char* tooltip;
  void (*texel)(Byte* p);
};

const TexelRow kTexelRows[] = {
    {15751, "ALPHA WHITE", WhiteAlpha},      {15752, "ALPHA BLACK", BlackAlpha},
    {15755, "NO ALPHA", ClearAlpha},         {16040, "ALPHA INTENSITY", IntensityAlpha},
    {16364, "3 QUARTS ALPHA", ThreeQuartersAlpha}, {15760, "LIGHTER", LighterColour},
    {15778, "LIGHTER SOFT", LighterSoft},    {15761, "DARKER", Darker},
    {15779, "DARKER SOFT", DarkerSoft},      {15864, "SATURATE", SaturationLess},
    {16217, "SATURATE", SaturateRed},        {16218, "SATURATE", SaturateGreen},
    {16219, "SATURATE", SaturateBlue},
};

const TexelRow* TexelRowOf(int id) {
  for (const TexelRow& r : kTexelRows)
    if (r.id == id) return &r;
  return nullptr;
}

// The picked slot when it holds a texture, its undo copy kept; -1 otherwise.
int EditedSlot() {
  const int nt = StripSlot();
  if (nt < 0 || !Scene.Textures[nt].Present) return -1;
  KeepTextureUndo(nt);
  return nt;
}

size_t TexelCount(const TextureSlot& t) { return t.Pixels ? ImageBytes(t.Width, t.Height, 1) : 0; }

int Finish(int nt, const char* tooltip) {
  ReloadTexture11(nt);
  return CommandTooltip(tooltip);
}

int TexelEdit(int id) {
  const int nt = EditedSlot();
  if (nt < 0) return COMMON_END;
  const TexelRow* row = TexelRowOf(id);
  TextureSlot& t = Scene.Textures[nt];
  char* mask = TexelMask(nt, false);
  const size_t n = mask ? TexelCount(t) : 0;
  for (size_t i = 0; i < n; ++i)
    if (mask[i]) row->texel(t.Pixels + 4 * i);
  free(mask);
  return Finish(nt, row->tooltip);
}

// Each masked channel drawn toward (k below 1) or away from its mean over the
// masked texels; nothing at all, not even the upload, without such a texel.
int Contrast(int id) {
  const int nt = EditedSlot();
  if (nt < 0) return COMMON_END;
  const float k = id == 16224 ? 0.8f : 1.2f;
  TextureSlot& t = Scene.Textures[nt];
  char* mask = TexelMask(nt, false);
  const size_t n = mask ? TexelCount(t) : 0;
  long long sum[3] = {0, 0, 0}, count = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!mask[i]) continue;
    for (int c = 0; c < 3; ++c) sum[c] += t.Pixels[4 * i + c];
    ++count;
  }
  if (count == 0) {
    free(mask);
    return COMMON_END;
  }
  int mean[3];
  for (int c = 0; c < 3; ++c) mean[c] = (int)(sum[c] / count);
  for (size_t i = 0; i < n; ++i) {
    if (!mask[i]) continue;
    Byte* p = t.Pixels + 4 * i;
    for (int c = 0; c < 3; ++c) p[c] = Clamp(Trunc((float)(p[c] - mean[c]) * k + (float)mean[c]));
  }
  free(mask);
  return Finish(nt, "CONTRAST");
}

// One pass in place, row by row: a texel sees the new alpha of the texels
// before it. Neighbours wrap around the edges.
void ExtendAlphaPass(Byte* pixels, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int s = 2 * pixels[4 * ((size_t)y * w + x) + 3];
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int xx = (x + dx + w) % w, yy = (y + dy + h) % h;
          s += pixels[4 * ((size_t)yy * w + xx) + 3];
        }
      pixels[4 * ((size_t)y * w + x) + 3] = s >= 704 ? (Byte)((255 * (s / 11) - 16320) / 191) : 0;
    }
}

int ExtendAlpha(int id) {
  const int nt = EditedSlot();
  if (nt < 0) return COMMON_END;
  TextureSlot& t = Scene.Textures[nt];
  if (TexelCount(t))
    for (int pass = id == 16063 ? 4 : 1; pass > 0; --pass) ExtendAlphaPass(t.Pixels, t.Width, t.Height);
  return Finish(nt, id == 16063 ? "EXTEND ALPHA MORE" : "EXTEND ALPHA");
}

}  // namespace

void RegisterTextureColourCommands() {
  for (const TexelRow& r : kTexelRows) AddCommand(r.id, TexelEdit);
  AddCommand(16224, Contrast);
  AddCommand(16225, Contrast);
  AddCommand(16019, ExtendAlpha);
  AddCommand(16063, ExtendAlpha);
}
