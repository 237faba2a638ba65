// Renderer state, surface slots and the per-pixel reads and writes.
#include "render/software/softraster.h"

#include <stdlib.h>  // Required for: malloc(), free()

CSoftwareRenderer::CSoftwareRenderer()
    : Target(nullptr), Coo(nullptr), Width(0), Height(0), ZTest(0), ZNear(0.001f), ZFar(10000.0f),
      Texture(nullptr), TextureWidth(0), TextureHeight(0) {
  for (int i = 0; i < MAX_SURFACES; i++) Surfaces[i] = nullptr;
}

void CSoftwareRenderer::SetScreen(int width, int height) {
  // A size that cannot be allocated sensibly leaves an empty screen.
  if (width < 0 || height < 0 || (long long)width * height > MAX_PIXELS) width = height = 0;
  Width = width;
  Height = height;
}

int CSoftwareRenderer::AddSurface() {
  for (int i = 0; i < MAX_SURFACES; i++) {
    if (Surfaces[i]) continue;
    size_t n = (size_t)Width * (size_t)Height;
    // An empty surface still gets a block, so that its slot reads as taken.
    SoftPixel* p = (SoftPixel*)malloc((n ? n : 1) * sizeof(SoftPixel));
    if (!p) return -1;
    Surfaces[i] = p;
    return i;
  }
  return -1;
}

void CSoftwareRenderer::SetRenderTarget(int slot) {
  Target = (slot >= 0 && slot < MAX_SURFACES) ? Surfaces[slot] : nullptr;
}

void CSoftwareRenderer::SetParams(int kind, int value) {
  if (kind == 1) ZTest = value;
}

void CSoftwareRenderer::Clear(int colour, float depth) {
  size_t n = (size_t)Width * (size_t)Height;
  if (n == 0) return;
  if (Target) {
    for (size_t i = 0; i < n; i++) {
      Target[i].Color = (uint32_t)colour;
      Target[i].Z = depth;
    }
  }
  if (Coo) {
    for (size_t i = 0; i < n; i++) Coo[i].Init(-666.0f, -666.0f);
  }
}

void CSoftwareRenderer::Free() {
  for (int i = 0; i < MAX_SURFACES; i++) {
    free(Surfaces[i]);
    Surfaces[i] = nullptr;
  }
  Target = nullptr;
  delete[] Coo;
  Coo = nullptr;
}

void CSoftwareRenderer::SetValue(int x, int y, uint32_t colour) {
  if (Target && Inside(x, y)) Target[(size_t)y * Width + x].Color = colour;
}

uint32_t CSoftwareRenderer::GetValue(int x, int y) const {
  return (Target && Inside(x, y)) ? Target[(size_t)y * Width + x].Color : 0u;
}

float CSoftwareRenderer::GetZ(int x, int y) const {
  return (Target && Inside(x, y)) ? Target[(size_t)y * Width + x].Z : 0.0f;
}

CVector2 CSoftwareRenderer::GetCoo(int x, int y) const {
  CVector2 r;
  r.Init(0.0f, 0.0f);
  if (Coo && Inside(x, y)) r = Coo[(size_t)y * Width + x];
  return r;
}

float CSoftwareRenderer::GetZaround(int x, int y) const {
  static const int kProbes[13][2] = {{0, 0},  {1, 0},  {-1, 0}, {0, 1},  {0, -1}, {1, 1}, {-1, 1},
                                     {1, -1}, {-1, -1}, {2, 0}, {-2, 0}, {0, 2},  {0, -2}};
  float threshold = ZFar - 1.0f;
  float z = 0.0f;
  for (const auto& p : kProbes) {
    z = GetZ(x + p[0], y + p[1]);
    if (!(z > threshold)) return z;  // a NaN ends the search too
  }
  return z;
}
