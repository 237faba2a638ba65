// Re-packing of the scene's texture and bump slots on a pool of workers, one job
// cell a worker, polled without locks; and the single-slot forms of the texture
// dialog.
#include "modelling/scene/texturepacking.h"

#include <limits.h>  // Required for: INT_MAX
#include <sched.h>   // Required for: sched_yield()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include <initializer_list>

#include "foundation/inflate.h"  // Required for: InflateSub()
#include "image/imagedata.h"
#include "image/jpeg2000.h"
#include "image/png.h"
#include "modelling/hooks.h"     // Required for: the progress window
#include "render/api.h"          // Required for: getNumCores()
#include "render/textureslot.h"  // Required for: WaitTextureCompression()
#include "scene/qel.h"

pthread_t PACK_th[PACK_MAX_WORKERS];
int PACK_NBTH = 0;
std::atomic<int> PACK_THREADS{0};
int PACK_FORMAT = 0;
int TEXorBUMP = 1;
int PACK_id[PACK_MAX_WORKERS];
std::atomic<int> PACK_num[PACK_MAX_WORKERS];
std::atomic<int> PACK_TH_EXIT[PACK_MAX_WORKERS];

int (*PackProcessorCount)() = getNumCores;
int (*PackJpeg2000Encoder)(IMAGE_DATAS*, int, unsigned char**) = SAVETOMEM_JPEG2000;
void* (*PackScratchAllocate)(size_t) = malloc;

namespace texture_packing {

const int kFilterNone = 0;
const int kFilterUp = 2;

bool ValidSlot(int slot) { return slot >= 0 && slot < SCENE_SLOTS; }

TextureSlot& SlotOf(bool bump, int slot) { return bump ? Scene.BumpMaps[slot] : Scene.Textures[slot]; }

// Pixels the encoders may read: one byte a texel for bump slots, four for textures.
bool HasPixels(const TextureSlot& t, bool bump) {
  return t.Present && t.Pixels && ImageBytes(t.Width, t.Height, bump ? 1 : 4) > 0;
}

// A PNG copy as the scene file writer takes one.
bool HasPngCopy(const TextureSlot& t) { return t.Packed && t.PackedSize > 0; }
bool HasJ2KCopy(const TextureSlot& t) { return t.PackedJ2K != nullptr; }

void DropPng(TextureSlot& t) {
  free(t.Packed);
  t.Packed = nullptr;
  t.PackedSize = 0;
}

void DropJ2K(TextureSlot& t) {
  free(t.PackedJ2K);
  t.PackedJ2K = nullptr;
  t.PackedJ2KSize = 0;
}

// A texture slot's background PNG copy, when one is being made, is complete
// (both write the slot's PNG copy).
void WaitBackgroundCopy(int slot) {
  WaitTextureCompression(slot);
  while (Scene.TextureCompressing[slot].load(std::memory_order_acquire)) sched_yield();
}

// The bump slot's heights as a packed block (byte deltas, the form the scene
// file's bump section stores and its reader unpacks), in a buffer of exactly its
// length; null when they cannot be packed.
unsigned char* PackedHeights(const TextureSlot& b, int* size) {
  const size_t bytes = ImageBytes(b.Width, b.Height, 1);
  Inflate* block = InflateSub(b.Pixels, static_cast<unsigned>(bytes));
  unsigned char* out = nullptr;
  if (block && block->blockType == 2 && block->packedLength <= static_cast<unsigned>(INT_MAX)) {
    out = static_cast<unsigned char*>(malloc(block->packedLength ? block->packedLength : 1));
    if (out) {
      memcpy(out, block->payload, block->packedLength);
      *size = static_cast<int>(block->packedLength);
    }
  }
  FreeInflate(block);
  return out;
}

// A texture's PNG file image through a scratch buffer of 8 bytes a texel (at
// least what the encoder may need), kept in a buffer of exactly its length.
unsigned char* EncodedPng(const TextureSlot& t, int* size) {
  const bool alpha = t.HasAlpha != 0;
  const int capacity = PngBlockCapacity(t.Width, t.Height, alpha ? 4 : 3);
  if (capacity <= 0) return nullptr;
  const long long texels = static_cast<long long>(t.Width) * t.Height;
  const long long scratchBytes = texels <= INT_MAX / 8 && texels * 8 > capacity ? texels * 8 : capacity;
  char* scratch = static_cast<char*>(PackScratchAllocate(static_cast<size_t>(scratchBytes)));
  if (!scratch) return nullptr;
  IMAGE_DATAS image = {t.Pixels, t.Width, t.Height, 0, alpha ? 1 : 0, 0};
  int length = 0;
  if (alpha)
    COMPRESS_PNG_ALPHA(&image, kFilterNone, scratch, static_cast<int>(scratchBytes), &length);
  else
    COMPRESS_PNG(&image, kFilterUp, scratch, static_cast<int>(scratchBytes), &length);
  unsigned char* out = length > 0 ? static_cast<unsigned char*>(malloc(length)) : nullptr;
  if (out) {
    memcpy(out, scratch, length);
    *size = length;
  }
  free(scratch);
  return out;
}

// The slot's PNG copy made again (bump slots: the packed heights); false, with
// the slot as it was, when it cannot be made.
bool PackPng(TextureSlot& t, bool bump) {
  if (!HasPixels(t, bump)) return false;
  int size = 0;
  unsigned char* copy = bump ? PackedHeights(t, &size) : EncodedPng(t, &size);
  if (!copy) return false;
  free(t.Packed);
  t.Packed = copy;
  t.PackedSize = size;
  return true;
}

// The slot's JPEG 2000 copy at percent, its size the encoder's result (negative
// and no copy when it produced nothing).
void PackJ2K(TextureSlot& t, bool bump, int percent) {
  DropJ2K(t);
  if (!HasPixels(t, bump)) return;
  IMAGE_DATAS image = {t.Pixels, t.Width, t.Height, 0, bump ? 0 : (t.HasAlpha ? 1 : 0), bump ? 1 : 0};
  unsigned char* out = nullptr;
  const int length = PackJpeg2000Encoder(&image, percent, &out);
  if (length > 0 && out) {
    t.PackedJ2K = out;
  } else {
    free(out);
  }
  t.PackedJ2KSize = length;
}

// One job of a pool: the slot of the pool's table in the pool's format.
void PackJob(int slot) {
  const bool bump = TEXorBUMP == 0;
  TextureSlot& t = SlotOf(bump, slot);
  if (PACK_FORMAT == PACK_PNG) {
    if (PackPng(t, bump)) DropJ2K(t);
    return;
  }
  DropPng(t);
  PackJ2K(t, bump, PackFormatPercent(PACK_FORMAT));
  if (!bump && !HasJ2KCopy(t)) {
    t.PackedJ2KSize = 0;
    PackPng(t, false);
  }
}

// Whether the driver hands the slot over at all: present slots with pixels, and
// for PNG those without a PNG copy.
bool NeedsJob(const TextureSlot& t, bool bump, int format) {
  if (!HasPixels(t, bump)) return false;
  return format != PACK_PNG || !HasPngCopy(t);
}

// One table through a pool, or on this thread when no worker starts. k counts
// the present slots met so far across both tables.
void PackTable(bool bump, int format, float step, int* k) {
  const int workers = InitThreadsConvertTextures(bump ? 0 : 1, format);
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    if (!bump) WaitBackgroundCopy(s);
    const TextureSlot& t = SlotOf(bump, s);
    if (!t.Present) continue;
    if (NeedsJob(t, bump, format)) {
      if (workers > 0)
        PACK_num[PACK_THBusy()].store(s, std::memory_order_release);
      else
        PackJob(s);
    }
    ModellingProgressSet(static_cast<float>(*k) * step);
    ++*k;
  }
  if (workers > 0) {
    PACK_THFinish();
    PACK_THREADS.store(0, std::memory_order_release);
    PACK_THWaitThreads();
  }
}

void PackScene(int format, const char* title) {
  int n = 0;
  for (int s = 0; s < SCENE_SLOTS; ++s) n += (Scene.Textures[s].Present ? 1 : 0) + (Scene.BumpMaps[s].Present ? 1 : 0);
  const float step = n > 0 ? 1.0f / static_cast<float>(n) : 0.0f;
  ModellingProgressInit(title);
  ModellingProgressSet(0);
  int k = 0;
  PackTable(false, format, step, &k);
  PackTable(true, format, step, &k);
  ModellingProgressEnd();
}

}  // namespace texture_packing

using namespace texture_packing;

int PackWorkerCount(int processors) {
  if (processors < 1) return 1;
  return processors < PACK_MAX_WORKERS ? processors : PACK_MAX_WORKERS;
}

int PackFormatPercent(int format) {
  switch (format) {
    case PACK_J2K_10: return 10;
    case PACK_J2K_7: return 7;
    case PACK_J2K_5: return 5;
    case PACK_J2K_20: return 20;
    default: return 0;
  }
}

void waitTH() { sched_yield(); }

void* PACK_Thread(void* index) {
  const int i = *static_cast<int*>(index);
  while (PACK_THREADS.load(std::memory_order_acquire)) {
    const int slot = PACK_num[i].load(std::memory_order_acquire);
    if (slot < 0) {
      sched_yield();
      continue;
    }
    PackJob(slot);
    PACK_num[i].store(-1, std::memory_order_release);
  }
  PACK_TH_EXIT[i].store(1, std::memory_order_release);
  return nullptr;
}

int InitThreadsConvertTextures(int table, int format) {
  PACK_THREADS.store(1, std::memory_order_relaxed);
  PACK_FORMAT = format;
  TEXorBUMP = table;
  const int wanted = PackWorkerCount(PackProcessorCount ? PackProcessorCount() : 1);
  int started = 0;
  for (int i = 0; i < wanted; ++i) {
    PACK_id[i] = i;
    PACK_num[i].store(-1, std::memory_order_relaxed);
    PACK_TH_EXIT[i].store(0, std::memory_order_relaxed);
    if (pthread_create(&PACK_th[i], nullptr, PACK_Thread, &PACK_id[i]) != 0) break;
    ++started;
  }
  // A pool short of threads works with those it has: no job waits for a worker
  // that never started.
  PACK_NBTH = started;
  if (started == 0) PACK_THREADS.store(0, std::memory_order_relaxed);
  return started;
}

int PACK_THBusy() {
  for (;;) {
    for (int i = PACK_NBTH - 1; i >= 0; --i)
      if (PACK_num[i].load(std::memory_order_acquire) < 0) return i;
    waitTH();
  }
}

void PACK_THFinish() {
  for (;;) {
    bool idle = true;
    for (int i = 0; i < PACK_NBTH && idle; ++i) idle = PACK_num[i].load(std::memory_order_acquire) < 0;
    if (idle) return;
    waitTH();
  }
}

void PACK_THWaitThreads() {
  for (;;) {
    bool ended = true;
    for (int i = 0; i < PACK_NBTH && ended; ++i) ended = PACK_TH_EXIT[i].load(std::memory_order_acquire) == 1;
    if (ended) break;
    waitTH();
  }
  for (int i = 0; i < PACK_NBTH; ++i) pthread_join(PACK_th[i], nullptr);
}

void PackTexturesToPNG() { PackScene(PACK_PNG, "Packing PNG..."); }
void PackTexturesToMaxJPEG2000_20() { PackScene(PACK_J2K_20, "Packing 20%..."); }
void PackTexturesToMaxJPEG2000_10() { PackScene(PACK_J2K_10, "Packing 10%..."); }
void PackTexturesToMaxJPEG2000_7() { PackScene(PACK_J2K_7, "Packing 7%..."); }
void PackTexturesToMaxJPEG2000_5() { PackScene(PACK_J2K_5, "Packing 5%..."); }

void PackTexturePNG(int slot) {
  if (!ValidSlot(slot)) return;
  WaitBackgroundCopy(slot);
  for (bool bump : {false, true}) {
    TextureSlot& t = SlotOf(bump, slot);
    if (t.Present && HasJ2KCopy(t) && PackPng(t, bump)) DropJ2K(t);
  }
}

void PackTextureJP2(int slot, int percent) {
  if (!ValidSlot(slot)) return;
  WaitBackgroundCopy(slot);
  for (bool bump : {false, true}) {
    TextureSlot& t = SlotOf(bump, slot);
    if (!HasPixels(t, bump)) continue;
    DropPng(t);
    PackJ2K(t, bump, percent);
  }
}
