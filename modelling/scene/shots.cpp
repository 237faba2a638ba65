// Shots of the editor's objects and six-face probes rendered into texture
// slots: the off-screen views, the picture and map files, the view put back.
#include "modelling/scene/shots.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), calloc(), free()
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "foundation/globals.h"      // Required for: tagprobe, ExecutablePath
#include "foundation/hostwindows.h"  // Required for: POK_INFO
#include "foundation/runtime.h"      // Required for: ActualTextureScene
#include "image/imagedata.h"         // Required for: IMAGE_DATAS, CFileReplace
#include "image/png.h"               // Required for: COMPRESS_PNG(), COMPRESS_PNG_ALPHA()
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/textureslot.h"
#include "scene/probes.h"     // Required for: ProbeSaveView(), DrawSingleObject(), setDataToProbe() ...
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

const char kShotNoSlot[] = "Can not insert a new texture.";

constexpr int kShotsSurface = SHOT_SURFACE;
constexpr int kShotsIndex = kShotsSurface - RENDER_TARGET_SURFACE;
constexpr int kProbeMapSide = 2048;

C3DAPIBASE* ShotsApi() { return ActualScene ? ActualScene->Renderer : nullptr; }

bool ShotsSurfaceSize(const C3DAPIBASE* api, int* w, int* h) {
  *w = api->secondaryWidth[kShotsIndex];
  *h = api->secondaryHeight[kShotsIndex];
  return *w > 0 && *h > 0;
}

bool ShotsSlotHolds(const TextureSlot& t) { return t.Present && t.Pixels && t.Width > 0 && t.Height > 0; }

// The picture encoded as PNG (with alpha: RGBA, filter 0; else RGB with the
// filter) and written to `path` under a temporary name; false when anything failed.
bool ShotsWritePng(const char* path, IMAGE_DATAS* image, bool alpha, int filter) {
  const int capacity = PngBlockCapacity(image->width, image->height, alpha ? 4 : 3);
  char* block = capacity > 0 ? static_cast<char*>(malloc((size_t)capacity)) : nullptr;
  if (!block) return false;
  int length = 0;
  if (alpha)
    COMPRESS_PNG_ALPHA(image, 0, block, capacity, &length);
  else
    COMPRESS_PNG(image, filter, block, capacity, &length);
  bool written = false;
  CFileReplace file;
  if (length > 0 && file.Begin(path)) {
    written = fwrite(block, 1, (size_t)length, file.File()) == (size_t)length && file.Commit();
    if (!written) file.Abort();
  }
  free(block);
  return written;
}

bool ShotsFilePath(char* path, size_t size, const char* name) {
  const int n = snprintf(path, size, "%s/%s", ExecutablePath, name);
  return n > 0 && (size_t)n < size;
}

// What the operations save first and put back last: ProbeSaveView's view, with
// the roll and the focal distance back as their whole parts.
void ShotsRestore(ProbeSavedView saved) {
  saved.roll = (float)(int)saved.roll;
  saved.focal = (float)(int)saved.focal;
  saved.displayScale = (float)(int)saved.displayScale;
  ProbeRestoreView(saved);
}

}  // namespace

int ShotObjects(CObject3D** objects, int capacity) {
  QEL* q = ActualScene;
  if (!q) return 0;
  CObject3D* const* table = TOGGLE_ADDED ? q->Added : q->World;
  int count = TOGGLE_ADDED ? q->nbAdded : q->nbWorld;
  if (count > SCENE_OBJECTS) count = SCENE_OBJECTS;
  int n = 0;
  auto take = [&](CObject3D* o) {
    if (o && n < capacity) objects[n++] = o;
  };
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < count; ++i)
      if (WorldObjectSelected[i] == 1) take(table[i]);
  } else if (q->Focus >= 0 && q->Focus < count) {
    take(table[q->Focus]);
  }
  return n;
}

void ShotName(const CVector& eye, const CVector& target, char* name, size_t size) {
  CVector d = target - eye;
  const float length = d.Norme();
  d = length > 0 ? d * (1.0f / length) : CVector{0, 0, 0};
  snprintf(name, size, "shot(%d_%d_%d)", (int)(255 * d.x), (int)(255 * d.y), (int)(255 * d.z));
}

int CreateNewTextureFromObject(const CVector& eye, const CVector& target, int mode, int save, int fit) {
  C3DAPIBASE* api = ShotsApi();
  int w = 0, h = 0;
  if (!api || !ShotsSurfaceSize(api, &w, &h)) return -1;
  QEL* q = ActualScene;
  const int slot = q->GetIndexTextureNotUsed();
  if (slot < 0 || slot >= SCENE_SLOTS) {
    POK_INFO(kShotNoSlot);
    return -1;
  }
  char name[64];
  ShotName(eye, target, name, sizeof name);
  IMAGE_DATAS picture = {};
  if (!ImageAllocate(&picture, w, h, 4)) return -1;
  picture.alpha = 1;
  std::vector<CObject3D*> objects(SCENE_OBJECTS);
  const int n = ShotObjects(objects.data(), SCENE_OBJECTS);

  const ProbeSavedView saved = ProbeSaveView();  // the display scale is 1 from here
  tagprobe = 1;
  ShotSurfaceBegin(api, w, h);

  CVector from = eye, dir = target - eye;
  if (fit) {
    CVector lo{1000000, 1000000, 1000000}, hi{-1000000, -1000000, -1000000};
    for (int i = 0; i < n; ++i) BoxCalcC(objects[i], lo, hi);
    const CVector size = hi - lo;
    float e = size.x;
    if (size.y > e) e = size.y;
    if (size.z > e) e = size.z;
    const CVector c = (lo + hi) * 0.5f;
    const float window = api->height > 0 ? (float)api->height : (float)h;
    const float distance = api->focal * 1.3f * e / window;
    CVector away = eye - target;
    away.Normalise();
    from = c + away * distance;
    dir = away * -distance;
  }
  MVIEW.Id();
  MVIEW.View(from, dir, 0);
  api->LoadViewMatrix(MVIEW);
  for (int i = 0; i < n; ++i) {
    const float sign = TOGGLE_ADDED || objects[i]->Status == 0 ? 1.0f : -1.0f;
    DrawSingleObject(objects[i], mode, sign);
  }
  unsigned char* pixels = nullptr;
  int rw = 0, rh = 0;
  api->GetDataSecondary(kShotsSurface, &pixels, &rw, &rh);
  if (pixels && rw == w && rh == h) memcpy(picture.data, pixels, ImageBytes(w, h, 4));
  free(pixels);
  tagprobe = 0;

  if (save) {
    char file[VELMORA_PATH_SIZE + 80], base[80];
    snprintf(base, sizeof base, "%s.png", name);
    if (ShotsFilePath(file, sizeof file, base)) ShotsWritePng(file, &picture, true, 0);
  }
  q->InitTexture(slot, reinterpret_cast<char*>(picture.data), w, h);
  ImageFree(&picture);
  ShotsRestore(saved);
  return slot;
}

int CreateNewTextureProbe(int nt, const CVector& p, void* function, int save) {
  C3DAPIBASE* api = ShotsApi();
  int S = 0, H = 0;
  if (!api || !ShotsSurfaceSize(api, &S, &H) || nt >= SCENE_SLOTS) return -1;
  QEL* q = ActualScene;
  QEL* into = nt >= 0 && ActualTextureScene ? ActualTextureScene : q;
  if (nt >= 0 && !ShotsSlotHolds(into->Textures[nt])) return -1;
  if (nt < 0 && q->GetIndexTextureNotUsed() < 0) {
    POK_INFO(kShotNoSlot);
    return -1;
  }
  free(probic.data);
  probic = IMAGE_DATAS{};
  size_probic = 0;
  if (!ImageAllocate(&probic, 3LL * S, 4LL * S, 4)) return -1;
  size_probic = S;

  const ProbeSavedView saved = ProbeSaveView();
  tagprobe = 1;
  const int rows = H < S ? H : S;  // a face is S x S; the surface gives S x H
  for (const ProbeCubeFace& f : ProbeCubeFaces) {
    ProbeRenderView(kShotsSurface, S, H, (float)(H / 2), p, f.direction, function);
    unsigned char* pixels = nullptr;
    int rw = 0, rh = 0;
    api->GetDataSecondary(kShotsSurface, &pixels, &rw, &rh);
    unsigned char* face = static_cast<unsigned char*>(calloc((size_t)S * S, 4));
    if (face && pixels && rw == S && rh == H) memcpy(face, pixels, ImageBytes(S, rows, 4));
    free(pixels);
    if (face) setDataToProbe(face, f.cellX, f.cellY, f.mirrorX, f.mirrorY);
  }
  tagprobe = 0;

  int result = -1;
  if (nt < 0) {
    // The drawing function may have filled slots meanwhile: asked again.
    const int slot = q->GetIndexTextureNotUsed();
    unsigned char* map = slot >= 0 ? flippy(CalculateEnvMapFromProbe(kProbeMapSide), kProbeMapSide) : nullptr;
    if (map) {
      IMAGE_DATAS image = {map, kProbeMapSide, kProbeMapSide, 0, 0, 0};
      if (save) {
        char file[VELMORA_PATH_SIZE + 32];
        if (ShotsFilePath(file, sizeof file, "probe_polaris.png")) ShotsWritePng(file, &image, false, 2);
      }
      q->InitTexture(slot, reinterpret_cast<char*>(map), kProbeMapSide, kProbeMapSide);
      if (save) {
        char file[VELMORA_PATH_SIZE + 32];
        if (ShotsFilePath(file, sizeof file, "probe_crux.png")) ShotsWritePng(file, &probic, false, 2);
      }
      free(map);
      result = ShotsSlotHolds(q->Textures[slot]) ? slot : -1;
    }
  } else if (ShotsSlotHolds(into->Textures[nt])) {
    TextureSlot& t = into->Textures[nt];
    const int n = t.Width;
    unsigned char* map = flippy(CalculateEnvMapFromProbe(n), n);
    if (map) {
      const int within = t.Height < n ? t.Height : n;
      WaitTextureCompression(nt);
      memcpy(t.Pixels, map, ImageBytes(n, within, 4));
      into->TextureUpdates[nt].TextureChanged = 1;
      free(map);
      result = nt;
    }
  }
  free(probic.data);
  probic.data = nullptr;
  ShotsRestore(saved);
  return result;
}
