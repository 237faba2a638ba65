// Decoding of packed texture and bump slots: the per-slot steps, the decoding pool
// a scene load feeds slot by slot, the deferred decoding (one thread a slot,
// biggest first, uploads once a frame on the main thread) and single-slot unpacking.
#include "scene/texturepool.h"

#include <sched.h>   // Required for: sched_get_priority_max()
#include <stdlib.h>  // Required for: malloc(), calloc(), free()
#include <string.h>  // Required for: memcpy(), memset()
#include <unistd.h>  // Required for: usleep()

#include "foundation/inflate.h"
#include "image/imagedata.h"
#include "image/jpeg2000.h"
#include "image/png.h"
#include "render/api.h"
#include "scene/bumpmap.h"
#include "scene/qel.h"
#include "scene/textureops.h"

int (*TextureProcessorCount)() = getNumCores;
int LOADTEXTURE_NBTH = 2;
std::atomic<int> LOADTEXTURE_obj_num[TEXTURE_POOL_MAX];
std::atomic<int> LOADTEXTURE_TH_EXIT[TEXTURE_POOL_MAX];
std::atomic<unsigned char> LOADTEXTURE_THREADS_LIGHTING{0};
pthread_t LOADTEXTURE_th[TEXTURE_POOL_MAX];
TextureWorkerRecord LOADTEXTURE_datatextures[TEXTURE_POOL_MAX];

namespace {

const int kFlatSide = 16;
const int kReducedSide = 512;
const int kKeepFullUpTo = 1024;

int TexturesProcessors() {
  const int n = TextureProcessorCount ? TextureProcessorCount() : 1;
  return n > 0 ? n : 1;
}

void SetAlphaBytes(unsigned char* pixels, int width, int height, int value) {
  if (!pixels) return;
  const size_t n = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < n; ++i) pixels[4 * i + 3] = static_cast<unsigned char>(value);
}

// Replaces a grey picture by four bytes a pixel, the grey in all four.
void WidenGrey(IMAGE_DATAS* image) {
  if (!image->data || !image->grayscale) return;
  const size_t bytes = ImageBytes(image->width, image->height, 4);
  unsigned char* wide = bytes ? static_cast<unsigned char*>(malloc(bytes)) : nullptr;
  if (wide)
    for (size_t i = 0; i < bytes / 4; ++i) memset(wide + 4 * i, image->data[i], 4);
  free(image->data);
  image->data = wide;
  image->grayscale = 0;
  if (!wide) image->width = image->height = 0;
}

// A side x side copy sampled by nearest pixel (bpp bytes a pixel), malloc.
unsigned char* Nearest(const unsigned char* src, int w, int h, int bpp, int side) {
  unsigned char* out = static_cast<unsigned char*>(malloc(static_cast<size_t>(side) * side * bpp));
  if (!out) return nullptr;
  for (int j = 0; j < side; ++j) {
    const size_t row = static_cast<size_t>(static_cast<long long>(h) * j / side) * w;
    for (int k = 0; k < side; ++k) {
      const size_t col = static_cast<size_t>(static_cast<long long>(w) * k / side);
      memcpy(out + (static_cast<size_t>(j) * side + k) * bpp, src + (row + col) * bpp, bpp);
    }
  }
  return out;
}

void DropBump(TextureSlot* b) {
  b->Present = 0;
  free(b->Pixels);
  free(b->Packed);
  free(b->PackedJ2K);
  free(b->NormalMap);
  b->Pixels = b->Packed = b->PackedJ2K = b->NormalMap = nullptr;
  b->PackedSize = b->PackedJ2KSize = 0;
}

// Steps of the bump decoding after its pixels are in place: reduction and normal map.
void FinishBump(TextureSlot* b, int flags) {
  if (!b->Pixels) return;
  IMAGE_DATAS image = {b->Pixels, b->Width, b->Height, 0, 0, 1};
  if (ReDim(&image, static_cast<unsigned>(flags))) {
    b->Pixels = image.data;
    b->Width = image.width;
    b->Height = image.height;
  }
  if (!(b->Status & 1)) {
    free(b->NormalMap);
    b->NormalMap = reinterpret_cast<unsigned char*>(
        getnormalmapfromheightfield(reinterpret_cast<char*>(b->Pixels), b->Width, b->Height));
  }
}

bool HasStream(const TextureSlot& t) {
  return (t.PackedJ2K && t.PackedJ2KSize > 0) || (t.Packed && t.PackedSize > 0);
}

void RaisePriority(pthread_t thread) {
  int policy = 0;
  sched_param param = {};
  if (pthread_getschedparam(thread, &policy, &param) != 0) return;
  param.sched_priority = sched_get_priority_max(policy);
  pthread_setschedparam(thread, policy, &param);  // a refusal is fine
}

// Waits on the job, exit and run words give the processor up for a moment: with
// a bare sched_yield an idle thread keeps spinning beside the busy workers,
// which on two cores leaves the pool hardly faster than one thread.
void GiveWay() { usleep(50); }

// The worker loop: decode the slots handed over in the job word until stopped.
void* WorkerLoop(void* arg, int kind) {
  TextureWorkerRecord* rec = static_cast<TextureWorkerRecord*>(arg);
  const int i = rec->Index;
  QEL* q = rec->Owner;
  while (LOADTEXTURE_THREADS_LIGHTING.load(std::memory_order_acquire)) {
    const int slot = LOADTEXTURE_obj_num[i].load(std::memory_order_acquire);
    if (slot < 0) {
      GiveWay();
      continue;
    }
    if (kind == 0)
      ProcessTexture(q, &q->Textures[slot], rec->Flags, q->GlowTextures);
    else if (kind == 1)
      ProcessBump(q, &q->BumpMaps[slot], rec->Flags);
    else
      ProcessBumpW(q, &q->BumpMaps[slot], rec->Flags);
    LOADTEXTURE_obj_num[i].store(-1, std::memory_order_release);
  }
  LOADTEXTURE_TH_EXIT[i].store(1, std::memory_order_release);
  return nullptr;
}

}  // namespace

int TexturePoolWorkers(int processors) {
  const int half = processors / 2;
  if (half < 3) return 2;
  return half > TEXTURE_POOL_MAX ? TEXTURE_POOL_MAX : half;
}

int DeferredThreadLimit(int processors) { return processors > 2 ? processors - 1 : 1; }

void ProcessTexture(QEL* /*q*/, TextureSlot* t, int flags, int glowOn) {
  if (!HasStream(*t)) return;  // raw pixels: nothing to decode, the image stays
  const int alpha = t->Opacity * 255 / 100;
  IMAGE_DATAS image = {};
  if (t->PackedJ2K && t->PackedJ2KSize > 0) {
    READ_JPEG2000(t->PackedJ2K, static_cast<size_t>(t->PackedJ2KSize), &image, 6, alpha);
    free(t->Packed);
    t->Packed = nullptr;
    t->PackedSize = 0;
  } else if (t->Packed && t->PackedSize > 0) {
    _READ_PNG_FROM_MEM(reinterpret_cast<const char*>(t->Packed), t->PackedSize, &image, 6, alpha);
  }
  WidenGrey(&image);
  ReDim(&image, static_cast<unsigned>(flags));
  free(t->Glow);
  t->Glow = nullptr;
  if (image.data && !(t->Status & 1) && glowOn && !(flags & LOAD_NO_GLOW))
    t->Glow = OverglowTexture(&image, t->GlowColour, t->GlowMode);
  free(t->Pixels);
  t->Pixels = image.data;
  t->HasAlpha = static_cast<unsigned char>(image.alpha ? 1 : 0);
  t->Width = image.data ? image.width : 0;
  t->Height = image.data ? image.height : 0;
}

void ProcessBump(QEL* /*q*/, TextureSlot* b, int flags) {
  if (b->Width <= 32 && b->Height <= 32) {
    DropBump(b);
    return;
  }
  if (b->PackedJ2K && b->PackedJ2KSize > 0) {
    IMAGE_DATAS image = {};
    READ_JPEG2000(b->PackedJ2K, static_cast<size_t>(b->PackedJ2KSize), &image, 6);
    if (!image.data || !image.grayscale) {
      free(image.data);
      DropBump(b);
      b->Width = b->Height = 0;
      return;
    }
    free(b->Packed);
    b->Packed = nullptr;
    b->PackedSize = 0;
    free(b->Pixels);
    if (image.width <= kFlatSide || image.height <= kFlatSide) {
      free(image.data);
      b->Width = b->Height = kFlatSide;
      b->Pixels = static_cast<unsigned char*>(calloc(kFlatSide * kFlatSide, 1));
    } else {
      b->Pixels = image.data;
      b->Width = image.width;
      b->Height = image.height;
      FinishBump(b, flags);
      return;
    }
  } else if (b->Packed && b->PackedSize > 0) {
    const size_t bytes = ImageBytes(b->Width, b->Height, 1);
    unsigned char* heights = nullptr;
    if (bytes) {
      Inflate record = {2, static_cast<unsigned>(b->PackedSize), static_cast<unsigned>(bytes), b->Packed};
      unsigned char* unpacked = DeflateDatasOrPlain(&record);
      heights = unpacked ? static_cast<unsigned char*>(malloc(bytes)) : nullptr;
      if (heights) memcpy(heights, unpacked, bytes);
      delete[] unpacked;
    }
    free(b->Pixels);
    b->Pixels = heights;
    FinishBump(b, flags);
    return;
  }
  if (!(b->Status & 1) && b->Pixels) {
    free(b->NormalMap);
    b->NormalMap = reinterpret_cast<unsigned char*>(
        getnormalmapfromheightfield(reinterpret_cast<char*>(b->Pixels), b->Width, b->Height));
  }
}

void ProcessBumpW(QEL* /*q*/, TextureSlot* b, int flags) {
  if (b->Width > 32 || b->Height > 32) {
    FinishBump(b, flags);
    return;
  }
  DropBump(b);
  b->Width = b->Height = 0;
}

void* LOADTEXTURE_ThreadObj(void* record) { return WorkerLoop(record, 0); }
void* LOADBUMP_ThreadObj(void* record) { return WorkerLoop(record, 1); }
void* LOADBUMP_ThreadObjW(void* record) { return WorkerLoop(record, 2); }

int LOADTEXTURE_THBusy() {
  for (;;) {
    int idle = -1;
    for (int i = 0; i < LOADTEXTURE_NBTH; ++i)
      if (LOADTEXTURE_obj_num[i].load(std::memory_order_acquire) < 0) idle = i;
    if (idle >= 0) return idle;
    GiveWay();
  }
}

void LOADTEXTURE_THFinish() {
  for (;;) {
    bool all = true;
    for (int i = 0; i < LOADTEXTURE_NBTH; ++i) all = all && LOADTEXTURE_obj_num[i].load(std::memory_order_acquire) < 0;
    if (all) return;
    GiveWay();
  }
}

void LOADTEXTURE_THWaitThreads() {
  for (;;) {
    bool all = true;
    for (int i = 0; i < LOADTEXTURE_NBTH; ++i) all = all && LOADTEXTURE_TH_EXIT[i].load(std::memory_order_acquire) != 0;
    if (all) return;
    GiveWay();
  }
}

bool TexturePoolPass(QEL* q, int firstSlot, int flags, void* (*worker)(void*), int most) {
  if (!q || !worker) return false;
  const bool textures = worker == LOADTEXTURE_ThreadObj;
  LOADTEXTURE_NBTH = TexturePoolWorkers(TexturesProcessors());
  if (most > 0 && LOADTEXTURE_NBTH > most) LOADTEXTURE_NBTH = most;
  for (int i = 0; i < TEXTURE_POOL_MAX; ++i) {
    LOADTEXTURE_obj_num[i].store(-1, std::memory_order_relaxed);
    LOADTEXTURE_TH_EXIT[i].store(0, std::memory_order_relaxed);
    LOADTEXTURE_datatextures[i] = TextureWorkerRecord{i, q, flags, firstSlot};
  }
  LOADTEXTURE_THREADS_LIGHTING.store(1, std::memory_order_release);
  int started = 0;
  while (started < LOADTEXTURE_NBTH &&
         pthread_create(&LOADTEXTURE_th[started], nullptr, worker, &LOADTEXTURE_datatextures[started]) == 0)
    RaisePriority(LOADTEXTURE_th[started++]);
  LOADTEXTURE_NBTH = started;
  if (firstSlot < 0) firstSlot = 0;
  for (int s = firstSlot; s < SCENE_SLOTS; ++s) {
    TextureSlot& t = textures ? q->Textures[s] : q->BumpMaps[s];
    if (!t.Present) continue;
    t.Status = static_cast<short>(textures ? q->TextureStatus[s] : q->BumpStatus[s]);
    if (started == 0) {  // no worker to be had: decode here
      if (textures)
        ProcessTexture(q, &t, flags, q->GlowTextures);
      else if (worker == LOADBUMP_ThreadObj)
        ProcessBump(q, &t, flags);
      else
        ProcessBumpW(q, &t, flags);
      continue;
    }
    LOADTEXTURE_obj_num[LOADTEXTURE_THBusy()].store(s, std::memory_order_release);
  }
  LOADTEXTURE_THFinish();
  LOADTEXTURE_THREADS_LIGHTING.store(0, std::memory_order_release);
  LOADTEXTURE_THWaitThreads();
  for (int i = 0; i < started; ++i) pthread_join(LOADTEXTURE_th[i], nullptr);
  return started > 0;
}

void UploadDecodedSlot(QEL* q, int d, int flags) {
  UploadDecodedTexture(q, d, flags);
  UploadDecodedBump(q, d);
}

void UploadDecodedTexture(QEL* q, int d, int flags) {
  if (!q || d < 0 || d >= SCENE_SLOTS) return;
  C3DAPIBASE* api = q->Renderer;
  TextureSlot& t = q->Textures[d];
  if (api) {
    api->FreeTexture(d);
    api->FreeTexture(d + RENDER_GLOW_OFFSET);
  }
  const int alpha = t.Opacity * 255 / 100;
  const int w = t.Width, h = t.Height;
  const bool glow = !(flags & LOAD_NO_GLOW) && q->GlowTextures;
  if (t.Pixels && w > 0 && h > 0) {
    int u = q->TextureStatus[d];
    if ((u & 1) && (w <= kKeepFullUpTo || h <= kKeepFullUpTo)) u &= ~1;
    t.Status = static_cast<short>(u);
    t.FullOnRenderer = 1;
    const int a = (t.HasAlpha || t.Opacity != 100) ? 1 : 0;
    if (u & 1) {
      t.FullOnRenderer = 0;
      if (!t.HasAlpha) SetAlphaBytes(t.Pixels, w, h, alpha);
      free(t.Reduced);
      t.Reduced = Nearest(t.Pixels, w, h, 4, kReducedSide);
      q->ReducedTextureSource[d] = t.Pixels;
      free(t.Glow);
      t.Glow = nullptr;
      if (api && t.Reduced) {
        api->CreateTexture(d, kReducedSide, kReducedSide, reinterpret_cast<char*>(t.Reduced), kReducedSide,
                           kReducedSide, a);
        if (glow) {
          IMAGE_DATAS reduced = {t.Reduced, kReducedSide, kReducedSide, 0, t.HasAlpha, 0};
          unsigned char* g = OverglowTexture(&reduced, t.GlowColour, t.GlowMode);
          if (g)
            api->CreateTexture(d + RENDER_GLOW_OFFSET, kReducedSide, kReducedSide, reinterpret_cast<char*>(g),
                               kReducedSide, kReducedSide, a);
          else
            api->DuplicateTexture(d + RENDER_GLOW_OFFSET, d);
          free(g);
        }
      }
    } else {
      int created = a;
      if (q->AlphaOverride == 1) {
        if (q->AlphaOverrideValue[d] >= 0) SetAlphaBytes(t.Pixels, w, h, q->AlphaOverrideValue[d]);
        created = 1;
      } else if (!t.HasAlpha) {
        SetAlphaBytes(t.Pixels, w, h, alpha);
      }
      if (api) api->CreateTexture(d, w, h, reinterpret_cast<char*>(t.Pixels), w, h, created);
      if (api && glow) {
        if (t.Glow)
          api->CreateTexture(d + RENDER_GLOW_OFFSET, w, h, reinterpret_cast<char*>(t.Glow), w, h, a);
        else
          api->DuplicateTexture(d + RENDER_GLOW_OFFSET, d);
      }
      free(t.Glow);
      t.Glow = nullptr;
    }
  }
}

void UploadDecodedBump(QEL* q, int d) {
  if (!q || d < 0 || d >= SCENE_SLOTS) return;
  TextureSlot& b = q->BumpMaps[d];
  if (b.Present && b.Pixels && b.Width > 0 && b.Height > 0) {
    int u = q->BumpStatus[d];
    if (!(b.Width > kKeepFullUpTo && b.Height > kKeepFullUpTo)) u &= ~1;
    b.Status = static_cast<short>(u);
    b.FullOnRenderer = 1;
    if (u & 1) {
      b.FullOnRenderer = 0;
      free(b.Reduced);
      b.Reduced = Nearest(b.Pixels, b.Width, b.Height, 1, kReducedSide);
      q->ReducedBumpSource[d] = b.Pixels;
      if (b.Reduced) q->CreateBumpMap(d, reinterpret_cast<char*>(b.Reduced), kReducedSide, kReducedSide);
    } else {
      q->CreateBumpMap(d, reinterpret_cast<char*>(b.Pixels), b.Width, b.Height);
    }
  }
}

void* threaddeferred(void* arg) {
  DeferredJob* job = static_cast<DeferredJob*>(arg);
  job->Owner->UnpackTexture(job->Slot, job->Flags);
  job->State.store(666, std::memory_order_release);
  return nullptr;
}

int QEL::UnpackTexture(int slot) { return UnpackTexture(slot, 0); }

int QEL::UnpackTexture(int slot, int flags) {
  if (slot < 0 || slot >= SCENE_SLOTS || TextureUnpacked[slot] == 1) return 0;
  TextureUnpacked[slot] = 1;
  TextureSlot& t = Textures[slot];
  if (!t.Present) return 0;
  ProcessTexture(this, &t, flags, GlowTextures);
  if (!t.HasAlpha) SetAlphaBytes(t.Pixels, t.Width, t.Height, t.Opacity * 255 / 100);
  if (BumpMaps[slot].Present) ProcessBump(this, &BumpMaps[slot], flags);
  return 1;
}

void QEL::StartDeferredTextures(int flags) {
  if (!(flags & LOAD_DEFERRED) || (flags & LOAD_NOT_DEFERRED) || DeferredPending) return;
  WaitDeferredTextures();
  DeferredPending = 1;
  DeferredFlags = flags;
  unsigned char flat[kFlatSide * kFlatSide];
  memset(flat, 255, sizeof flat);
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    TextureUnpacked[s] = 0;
    DeferredJob& job = DeferredJobs[s];
    TextureSlot& t = Textures[s];
    if (!t.Present || !HasStream(t)) {  // raw pixels are in place already
      job.State.store(-1, std::memory_order_relaxed);
      continue;
    }
    t.Width = t.Height = kFlatSide;
    if (Renderer) {
      unsigned char colour[kFlatSide * kFlatSide * 4];
      const unsigned int c = t.AverageColour;
      for (int i = 0; i < kFlatSide * kFlatSide; ++i) {
        colour[4 * i] = static_cast<unsigned char>(c);
        colour[4 * i + 1] = static_cast<unsigned char>(c >> 8);
        colour[4 * i + 2] = static_cast<unsigned char>(c >> 16);
        colour[4 * i + 3] = static_cast<unsigned char>(c >> 24);
      }
      char* pixels = reinterpret_cast<char*>(colour);
      Renderer->CreateTexture(s, kFlatSide, kFlatSide, pixels, kFlatSide, kFlatSide, 0);
      Renderer->CreateTexture(s + RENDER_GLOW_OFFSET, kFlatSide, kFlatSide, pixels, kFlatSide, kFlatSide, 0);
    }
    CreateBumpMap(s, reinterpret_cast<char*>(flat), kFlatSide, kFlatSide);
    job.Slot = s;
    job.Owner = this;
    job.Flags = flags;
    job.State.store(0, std::memory_order_relaxed);
  }
  DeferredRunning = 0;
  DeferredMaxThreads = DeferredThreadLimit(TexturesProcessors());
  if (DecodeAtOnce > 0 && DeferredMaxThreads > DecodeAtOnce) DeferredMaxThreads = DecodeAtOnce;
  ProcessDeferredTextures();
}

namespace {

int PackedBytes(const TextureSlot& t) { return t.PackedJ2K ? t.PackedJ2KSize : t.PackedSize; }

void JoinJob(DeferredJob& job) {
  if (!job.Thread) return;
  pthread_join(*static_cast<pthread_t*>(job.Thread), nullptr);
  delete static_cast<pthread_t*>(job.Thread);
  job.Thread = nullptr;
}

}  // namespace

int QEL::ProcessDeferredTextures() {
  const int pending = DeferredPending;
  if (!pending) return 0;
  DeferredRunning = 0;
  bool waiting = false;
  for (int d = 0; d < SCENE_SLOTS; ++d) {
    DeferredJob& job = DeferredJobs[d];
    const int state = job.State.load(std::memory_order_acquire);
    if (state == 1) {
      ++DeferredRunning;
    } else if (state == 666) {
      JoinJob(job);
      UploadDecodedSlot(this, d, job.Flags);
      job.State.store(-1, std::memory_order_relaxed);
    } else if (state == 0) {
      waiting = true;
    }
  }
  while (waiting && DeferredRunning < DeferredMaxThreads) {
    int best = -1;
    for (int d = 0; d < SCENE_SLOTS; ++d)
      if (DeferredJobs[d].State.load(std::memory_order_relaxed) == 0 &&
          (best < 0 || PackedBytes(Textures[d]) > PackedBytes(Textures[best])))
        best = d;
    if (best < 0) {
      waiting = false;
      break;
    }
    DeferredJob& job = DeferredJobs[best];
    job.Owner = this;
    job.Flags = DeferredFlags;
    job.State.store(1, std::memory_order_relaxed);
    pthread_t* thread = new pthread_t;
    if (pthread_create(thread, nullptr, threaddeferred, &job) != 0) {
      delete thread;
      job.State.store(0, std::memory_order_relaxed);  // tried again at the next step
      break;
    }
    job.Thread = thread;
    ++DeferredRunning;
  }
  if (!waiting && DeferredRunning == 0) DeferredPending = 0;
  return pending;
}

void QEL::WaitDeferredTextures() {
  for (int d = 0; d < SCENE_SLOTS; ++d) JoinJob(DeferredJobs[d]);
}
