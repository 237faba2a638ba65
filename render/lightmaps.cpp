// The light-map atlas: pages of the light-map container cut into tiles and cells,
// the lanes that deal light maps over pages, placement, patching of texels and backups.
#include <stdlib.h>  // Required for: malloc(), calloc(), free()
#include <string.h>  // Required for: memcpy(), memset()

#include "mesh/object/object3d.h"  // Required for: SIZE_LIGHTMAPS
#include "render/api.h"
#include "render/backend.h"
#include "render/texture.h"

int TILE_LIGHTMAPS = 128;

namespace {

const int kPages = 4096;
const int kMaxLanes = 15;
const int kCacheSide = 16;
const unsigned char kStateLanes = 66;
const unsigned char kStateBackups = 86;

bool ValidPage(int page) { return page >= 0 && page < kPages; }

// Cells along a page side for the current tile size, 0 when that size is refused.
int CellsPerSide() {
  const int tile = SIZE_LIGHTMAPS;
  if (tile < 1 || TILE_LIGHTMAPS < 1 || tile > TILE_LIGHTMAPS || (4 * TILE_LIGHTMAPS) % tile != 0) return 0;
  return 4 * TILE_LIGHTMAPS / tile;
}

int Lanes(const C3DAPIBASE* api) {
  const int n = api->getState(kStateLanes);
  return n >= 1 && n <= kMaxLanes ? n : 1;
}

bool ValidCells(int s) { return s == 1 || s == 2 || s == 4; }

void FreeGrids(C3DAPIBASE* api) {
  for (unsigned char*& g : api->lightmapGrid) {
    free(g);
    g = nullptr;
  }
  api->lightmapCells = 0;
}

CList<CLightmap>* List(C3DAPIBASE* api) {
  if (!api->lightmaps) api->lightmaps = new CList<CLightmap>;
  return api->lightmaps;
}

CLightmap* Append(C3DAPIBASE* api, int page, int column, int row, int s) {
  CLightmap m = {page, column >> 2, row >> 2, nullptr, nullptr, column & 3, row & 3, s, s, 0};
  return List(api)->Add(m);
}

// The light map of an index (beyond the end the last), null for an empty list.
CLightmap* Find(C3DAPIBASE* api, int index) {
  return api->lightmaps && api->lightmaps->Count() > 0 ? (*api->lightmaps)[index] : nullptr;
}

// The texel rectangle of a light map on its page.
struct Rect {
  int x, y, w, h;
};
Rect TexelRect(const CLightmap& m) {
  const int t = SIZE_LIGHTMAPS;
  return Rect{t * m.tileX + t * m.cellX / 4, t * m.tileY + t * m.cellY / 4, t * m.cellsX / 4, t * m.cellsY / 4};
}

// The light map's RGBA backup sized for n bytes, zero-filled when made anew.
unsigned char* Backup(CLightmap* m, int n) {
  if (m->backupRGBA && m->backupBytes == n) return m->backupRGBA;
  free(m->backupRGBA);
  m->backupRGBA = (unsigned char*)calloc((size_t)n, 1);
  m->backupBytes = m->backupRGBA ? n : 0;
  return m->backupRGBA;
}

// Lane pages first..first+n-1 with grids, light map 0 on the first of them.
void StartLanes(C3DAPIBASE* api, int first) {
  const int n = Lanes(api);
  for (int i = 0; i < n; i++) {
    api->lanePage[i] = first + i;
    api->CreateTextureLightmap(first + i);
  }
  api->setLMG(api->lightmapGrid[first], 0, 0, 4, 0);
  Append(api, first, 0, 0, 4);
  api->lightmapLane = 1 % n;
}

}  // namespace

// ---- Pages ------------------------------------------------------------------

void C3DAPIBASE::CreateTextureLightmap(int page) {
  if (!ValidPage(page)) return;
  const int c = lightmapCells ? lightmapCells : CellsPerSide();
  if (lightmapContainer && TILE_LIGHTMAPS > 0) {
    const int side = TILE_LIGHTMAPS;
    char* black = (char*)calloc((size_t)side * (size_t)side, 4);
    if (black) lightmapContainer->create(page, side, side, black, side, side, 0);
    free(black);
  }
  free(lightmapGrid[page]);
  lightmapGrid[page] = c ? (unsigned char*)calloc((size_t)c * (size_t)c, 1) : nullptr;
  if (lightmapGrid[page]) lightmapCells = c;
}

// Out-of-range colours are held to 0..255.
void C3DAPIBASE::CreateTextureLightmapCache(int page, float r, float g, float b) {
  if (!ValidPage(page)) return;
  const float rgb[3] = {r, g, b};
  unsigned char texel[4] = {0, 0, 0, 255};
  for (int k = 0; k < 3; k++) {
    const float v = rgb[k] * 255.0f;
    texel[k] = v >= 255.0f ? 255 : v > 0.0f ? (unsigned char)(int)v : 0;
  }
  unsigned char pixels[kCacheSide * kCacheSide * 4];
  for (int i = 0; i < kCacheSide * kCacheSide; i++) memcpy(pixels + 4 * i, texel, 4);
  if (lightmapContainer)
    lightmapContainer->create(page, kCacheSide, kCacheSide, (char*)pixels, kCacheSide, kCacheSide, 0);
  free(lightmapGrid[page]);
  lightmapGrid[page] = nullptr;
}

// ---- Setting up the atlas ---------------------------------------------------

void C3DAPIBASE::BeginLightmaps() {
  if (!CellsPerSide()) return;
  FreeGrids(this);
  StartLanes(this, 0);
}

void C3DAPIBASE::BeginLightmapsCache(float r, float g, float b) {
  if (!CellsPerSide()) return;
  FreeGrids(this);
  CreateTextureLightmapCache(0, r, g, b);
  StartLanes(this, 1);
}

void C3DAPIBASE::BeginLightmapsCache3(float r1, float g1, float b1, float r2, float g2, float b2, float r3, float g3,
                                      float b3) {
  if (!CellsPerSide()) return;
  FreeGrids(this);
  const float colours[8][3] = {{r1, g1, b1}, {r2, g2, b2}, {1, 1, 1}, {r3, g3, b3},
                               {1, 1, 1},    {1, 1, 1},    {1, 1, 1}, {1, 1, 1}};
  for (int p = 0; p < 8; p++) CreateTextureLightmapCache(p, colours[p][0], colours[p][1], colours[p][2]);
  StartLanes(this, 8);
}

// ---- Handing out light maps -------------------------------------------------

int C3DAPIBASE::CreateNewLightmap() { return CreateNewLightmap(4); }

int C3DAPIBASE::CreateNewLightmap(int s) {
  const int c = CellsPerSide();
  if (!ValidCells(s) || c == 0 || c != lightmapCells) return -1;
  const int n = Lanes(this);
  const int lane = n == 1 ? 0 : lightmapLane % n;

  int page;
  if (n == 1) {
    // The last page of the run of grids from page 1 on (page 0 when page 1 has none).
    page = 0;
    while (page + 1 < kPages && lightmapGrid[page + 1]) page++;
  } else {
    page = lanePage[lane];
  }
  if (!ValidPage(page) || !lightmapGrid[page]) return -1;

  int found = seekLMG(lightmapGrid[page], s, s);
  if (found < 0) {
    const int next = n == 1 ? page + 1 : page + n;
    if (!ValidPage(next)) return -1;
    CreateTextureLightmap(next);
    if (!lightmapGrid[next]) return -1;
    if (n > 1) lanePage[lane] = next;
    page = next;
    found = seekLMG(lightmapGrid[page], s, s);
    if (found < 0) return -1;
  }
  lightmapLane = (lane + 1) % n;

  const int column = found & 0xFFFF, row = found >> 16;
  setLMG(lightmapGrid[page], column, row, s, 0);
  Append(this, page, column, row, s);
  return lightmaps->Count() - 1;
}

// ---- Grids --------------------------------------------------------------------

void C3DAPIBASE::setLMG(unsigned char* grid, int column, int row, int cells, int) {
  const int c = lightmapCells;
  if (!grid || !ValidCells(cells) || column < 0 || row < 0 || column > c - cells || row > c - cells) return;
  for (int j = 0; j < cells; j++) memset(grid + (size_t)(row + j) * (size_t)c + (size_t)column, 1, (size_t)cells);
}

void C3DAPIBASE::clearLMG(unsigned char* grid, int column, int row, int cells, int) {
  const int c = lightmapCells;
  if (!grid || !ValidCells(cells) || column < 0 || row < 0 || column > c - cells || row > c - cells) return;
  for (int j = 0; j < cells; j++) memset(grid + (size_t)(row + j) * (size_t)c + (size_t)column, 0, (size_t)cells);
}

int C3DAPIBASE::seekLMG(unsigned char* grid, int columnStep, int rowStep) {
  const int c = lightmapCells;
  if (!grid || columnStep < 1 || rowStep < 1) return -1;
  for (int row = 0; row < c; row += rowStep)
    for (int column = 0; column < c; column += columnStep)
      if (grid[(size_t)row * (size_t)c + (size_t)column] == 0) return (row << 16) + column;
  return -1;
}

// ---- Patching -------------------------------------------------------------------

void C3DAPIBASE::PatchLightmap(int index, char* rgba) {
  CLightmap* m = Find(this, index);
  if (!m || !rgba || !CellsPerSide()) return;
  const Rect r = TexelRect(*m);
  if (r.w < 1 || r.h < 1) return;
  const size_t texels = (size_t)r.w * (size_t)r.h;
  if (getState(kStateBackups) == 1) {
    unsigned char* copy = Backup(m, (int)(texels * 4));
    if (copy) memcpy(copy, rgba, texels * 4);
  }
  unsigned char* rgb = (unsigned char*)malloc(texels * 3);
  if (!rgb) return;
  const unsigned char* in = (const unsigned char*)rgba;
  for (size_t i = 0; i < texels; i++) memcpy(rgb + 3 * i, in + 4 * i, 3);
  if (lightmapContainer) lightmapContainer->modifyRGB(m->page, r.x, r.y, r.w, r.h, (char*)rgb);
  free(rgb);
}

void C3DAPIBASE::PatchLightmapRGB(int index, char* rgb) {
  CLightmap* m = Find(this, index);
  if (!m || !rgb || !CellsPerSide()) return;
  const Rect r = TexelRect(*m);
  if (r.w < 1 || r.h < 1) return;
  const size_t texels = (size_t)r.w * (size_t)r.h;
  if (getState(kStateBackups) == 1) {
    unsigned char* copy = Backup(m, (int)(texels * 4));
    const unsigned char* in = (const unsigned char*)rgb;
    if (copy)
      for (size_t i = 0; i < texels; i++) memcpy(copy + 4 * i, in + 3 * i, 3);
  }
  if (lightmapContainer) lightmapContainer->modifyRGB(m->page, r.x, r.y, r.w, r.h, rgb);
}

// ---- Release --------------------------------------------------------------------

void C3DAPIBASE::ReleaseLightmapBackups() {
  if (!lightmaps) return;
  for (CElement<CLightmap>* e = lightmaps->First; e; e = e->next) {
    free(e->data.backup);
    free(e->data.backupRGBA);
    e->data.backup = nullptr;
    e->data.backupRGBA = nullptr;
    e->data.backupBytes = 0;
  }
}

void C3DAPIBASE::ReleaseLightmaps() {
  ReleaseLightmapBackups();
  delete lightmaps;
  lightmaps = nullptr;
  if (lightmapContainer) lightmapContainer->clean();
  FreeGrids(this);
}

// ---- Drawing with a light map ----------------------------------------------------

namespace {

// The page of a light map when the second draw-time container holds a texture
// for it, else -1. An object without a texture holds all ones, which OpenGL's
// binding would read as surface 0; id 0 is refused as well.
int DrawnPage(C3DAPIBASE* api, int index) {
  const CLightmap* m = Find(api, index);
  CTextureAPIContainer* c = api->drawLightmaps[1];
  if (!m || !c) return -1;
  const CTextureAPI* t = c->get(m->page);
  return t && t->getApiID() > 0 ? m->page : -1;
}

}  // namespace

// OpenGL binds the page at once, on unit 0 (SetLightmap) or 1 (SetLightmap2),
// which stays the active unit.
void C3DAPIBASE::SetLightmap(int index) {
  const int page = DrawnPage(this, index);
  if (page < 0) return;
  quadLightmap = page;
  currentLightmap = index;
  if (RenderOpenGL()) MTLSetTexture(0, (int)drawLightmaps[1]->get(page)->apiID);
}

void C3DAPIBASE::SetLightmap2(int index) {
  const int page = DrawnPage(this, index);
  if (page < 0) return;
  quadLightmap2 = page;
  currentLightmap = index;
  if (RenderOpenGL()) MTLSetTexture(1, (int)drawLightmaps[1]->get(page)->apiID);
}
