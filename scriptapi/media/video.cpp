// Video slots, their frame caches and the video built-ins.
#include "scriptapi/media/video.h"

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <mutex>
#include <utility>

#include "foundation/runtime.h"      // Required for: ActualTextureScene
#include "foundation/scriptfiles.h"  // Required for: ScriptFilesReadWhole()
#include "image/gif.h"               // Required for: FreeGifFrames()
#include "image/jpeg2000.h"          // Required for: READ_JPEG2000_FROM_MEM()
#include "render/api.h"              // Required for: Render
#include "scene/qel.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"
#include "scriptapi/tabstore.h"
#include "scriptapi/media/frames.h"
#include "scriptapi/media/gifplay.h"  // Required for: animated_gif
#include "scriptapi/media/pool.h"

unsigned char* MOVIEBUFFER[VIDEO_SLOTS];
long long MOVIEBUFFERSIZE[VIDEO_SLOTS];
int nMOVIEIMAGES[VIDEO_SLOTS];
int MOVIEBUFFERTAG[VIDEO_SLOTS];
FrameVideoCache frameVideoCache[VIDEO_SLOTS] = {};

namespace {

const char kReadError[] = "Error reading file.";

unsigned* movieFrames[VIDEO_SLOTS];  // offset of each record's length word
// Bumped whenever a slot is freed or loaded: results of its older decodes are dropped.
unsigned movieGeneration[VIDEO_SLOTS];
// A decode of that cached frame is queued or running.
unsigned char decoding[VIDEO_SLOTS][VIDEO_CACHE_FRAMES];
// The slots and caches: script threads call the built-ins while the main thread applies results.
std::mutex videoLock;

struct CacheSizesAtStart {
  CacheSizesAtStart() {
    for (FrameVideoCache& c : frameVideoCache) c.width = c.height = -1;
  }
} cacheSizesAtStart;

bool VideoSlotOk(int nv, const char* name) {
  if (nv >= 0 && nv < VIDEO_SLOTS) return true;
  ScriptRefuseOverbounds(name, nv, VIDEO_SLOTS - 1);
  return false;
}

size_t TextureBytes(const TextureSlot& t) { return (size_t)t.Width * (size_t)t.Height * 4; }

void FlushCache(int nv) {
  FrameVideoCache& c = frameVideoCache[nv];
  for (unsigned char*& f : c.frames) {
    free(f);
    f = nullptr;
  }
  c.width = c.height = -1;
}

// The record of frame f: its length word and what follows (available bytes).
const unsigned char* FrameRecord(int nv, int f, size_t* available) {
  if (nv < 0 || nv >= VIDEO_SLOTS || f < 0 || f >= nMOVIEIMAGES[nv] || !MOVIEBUFFER[nv]) return nullptr;
  const unsigned at = movieFrames[nv][f];
  *available = (size_t)(MOVIEBUFFERSIZE[nv] - at);
  return MOVIEBUFFER[nv] + at;
}

unsigned char* DecodeRecord(const unsigned char* record, size_t available, int w, int h) {
  IMAGE_DATAS img = {};
  READ_JPEG2000_FROM_MEM(record, available, &img, JPEG2000_ALPHA_OPAQUE);
  unsigned char* out = nullptr;
  if (FrameAsRgba(&img)) {
    out = static_cast<unsigned char*>(malloc((size_t)w * (size_t)h * 4));
    if (out) ResizeFrame(img.data, img.width, img.height, out, w, h);
  }
  free(img.data);
  return out;
}

bool IsVideoJobOf(const MediaJob& j, int nv) { return j.kind == MEDIA_JOB_VIDEO && j.param[0] == nv; }

// Applied on the main thread: a frame whose size tag differs from the texture's
// or the cache's size now is dropped, as is one of a slot freed or loaded since.
void ApplyFrame(MediaJob& j) {
  std::lock_guard<std::mutex> hold(videoLock);
  const int nv = j.param[0], f = j.param[1];
  if (nv < 0 || nv >= VIDEO_SLOTS || (unsigned)j.param[2] != movieGeneration[nv]) return;
  if (f < VIDEO_CACHE_FRAMES) decoding[nv][f] = 0;
  if (!j.ok || j.outWidth != j.width || j.outHeight != j.height) return;  // a frame that fails keeps the old image
  QEL* q = ActualTextureScene;
  if (!q || q != j.scene || j.slot < 0 || j.slot >= SCENE_SLOTS) return;
  TextureSlot& t = q->Textures[j.slot];
  if (t.Width != j.width || t.Height != j.height) return;
  const size_t bytes = TextureBytes(t);
  if (j.output.size() != bytes) return;
  FrameVideoCache& c = frameVideoCache[nv];
  if (c.width != j.width || c.height != j.height) return;
  if (f < VIDEO_CACHE_FRAMES && !c.frames[f]) {
    c.frames[f] = static_cast<unsigned char*>(malloc(bytes));
    if (c.frames[f]) memcpy(c.frames[f], j.output.data(), bytes);
  }
  if (!t.Pixels) t.Pixels = static_cast<unsigned char*>(malloc(bytes));
  if (!t.Pixels) return;
  memcpy(t.Pixels, j.output.data(), bytes);
  q->TextureUpdates[j.slot].TextureChanged = 1;
}

// Queues the decode of frame f for texture ntex (at most VIDEO_JOBS of them in
// flight: a full pool is waited for); a cached frame already queued is not
// queued again.
void StartDecoder(int nv, int ntex, int f, int w, int h) {
  if (f < VIDEO_CACHE_FRAMES && decoding[nv][f]) return;
  size_t available = 0;
  const unsigned char* record = FrameRecord(nv, f, &available);
  if (!record) return;
  unsigned length = 0;
  memcpy(&length, record, 4);
  std::unique_ptr<MediaJob> job(new MediaJob);
  job->kind = MEDIA_JOB_VIDEO;
  job->scene = ActualTextureScene;
  job->slot = ntex;
  job->width = w;
  job->height = h;
  job->param[0] = nv;
  job->param[1] = f;
  job->param[2] = (int)movieGeneration[nv];
  job->input.assign(record, record + 4 + (size_t)length);
  job->decode = [](MediaJob& j) {
    unsigned char* pixels = DecodeRecord(j.input.data(), j.input.size(), j.width, j.height);
    if (!pixels) return;
    j.output.assign(pixels, pixels + (size_t)j.width * (size_t)j.height * 4);
    free(pixels);
    j.outWidth = j.width;
    j.outHeight = j.height;
    j.ok = 1;
  };
  job->apply = ApplyFrame;
  MediaPoolWaitBelow([](const MediaJob& j) { return j.kind == MEDIA_JOB_VIDEO; }, VIDEO_JOBS);
  if (f < VIDEO_CACHE_FRAMES) decoding[nv][f] = 1;
  MediaPoolSubmit(std::move(job));
}

// The cache holds frames for w x h: another size flushes it (queued decodes of
// the old size are dropped, running ones are dropped when applied).
void CacheFor(int nv, int w, int h) {
  FrameVideoCache& c = frameVideoCache[nv];
  if (c.width == w && c.height == h) return;
  MediaPoolDiscard([nv](const MediaJob& j) { return IsVideoJobOf(j, nv); });
  memset(decoding[nv], 0, sizeof decoding[nv]);
  FlushCache(nv);
  c.width = w;
  c.height = h;
}

int ShownFrame(int nv, int n) {
  const long long count = nMOVIEIMAGES[nv];
  long long f = ((long long)n + count * 100) % count;
  if (f < 0) f += count;
  return (int)f;
}

// The four pixel arguments' x and y, times the texture's size for the float form.
bool Corners(Variable* args, const char* name, bool units, const TextureSlot& t, int* c) {
  for (int k = 0; k < 4; ++k) {
    const float* p = ArgPixel(args, 3 + k, name);
    if (!p) return false;
    c[2 * k] = FrameCoordinate(units ? p[0] * (float)t.Width : p[0]);
    c[2 * k + 1] = FrameCoordinate(units ? p[1] * (float)t.Height : p[1]);
  }
  return true;
}

int FrameVideoMap(Variable* args, const char* name, bool units) {
  const int nv = ArgInt(args, 0), ntex = ArgInt(args, 1), n = ArgInt(args, 2);
  if (!VideoSlotOk(nv, name)) return -1;
  std::lock_guard<std::mutex> hold(videoLock);
  TextureSlot* t = FrameTargetTexture(ntex, name, false);
  if (!t || nMOVIEIMAGES[nv] == 0) return -1;
  int c[8];
  if (!Corners(args, name, units, *t, c)) return -1;
  int f = n % nMOVIEIMAGES[nv];
  if (f <= 0) f = 0;
  if (!FrameTargetTexture(ntex, name, true)) return -1;
  size_t available = 0;
  const unsigned char* record = FrameRecord(nv, f, &available);
  IMAGE_DATAS img = {};
  if (record) READ_JPEG2000_FROM_MEM(record, available, &img, JPEG2000_ALPHA_OPAQUE);
  if (FrameAsRgba(&img)) {
    MappingFrame(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], t->Pixels, t->Width, t->Height, &img, false);
    ActualTextureScene->TextureUpdates[ntex].TextureChanged = 1;
  }
  free(img.data);
  return 0;
}

}  // namespace

int MovieCountFrames(const unsigned char* data, long long size, unsigned* offsets, int most) {
  if (!data || size < 10) return 0;
  long long at = 9;
  int count = 0;
  while (at + 4 <= size && count < 0x7fffffff) {
    int length = 0;
    memcpy(&length, data + at, 4);
    if (length < 0 || length > size - at - 4) break;
    if (offsets && count < most) offsets[count] = (unsigned)at;
    ++count;
    at += 4 + (long long)length;
  }
  return count;
}

unsigned char* VideoDecodeFrame(int nv, int f, int w, int h) {
  size_t available = 0;
  const unsigned char* record = FrameRecord(nv, f, &available);
  if (!record || w < 1 || h < 1) return nullptr;
  return DecodeRecord(record, available, w, h);
}

namespace {

void FreeSlot(int nv) {
  // Decodes of the slot finish first; what they made is never applied.
  const auto mine = [nv](const MediaJob& j) { return IsVideoJobOf(j, nv); };
  MediaPoolDiscard(mine);
  MediaPoolWaitBelow(mine, 0);
  MediaPoolDiscard(mine);
  ++movieGeneration[nv];
  memset(decoding[nv], 0, sizeof decoding[nv]);
  free(MOVIEBUFFER[nv]);
  free(movieFrames[nv]);
  MOVIEBUFFER[nv] = nullptr;
  movieFrames[nv] = nullptr;
  MOVIEBUFFERSIZE[nv] = 0;
  FlushCache(nv);
  nMOVIEIMAGES[nv] = 0;
  MOVIEBUFFERTAG[nv] = 0;
}

}  // namespace

void VideoFreeSlot(int nv) {
  if (nv < 0 || nv >= VIDEO_SLOTS) return;
  std::lock_guard<std::mutex> hold(videoLock);
  FreeSlot(nv);
}

void CacheVideoFree() {
  std::lock_guard<std::mutex> hold(videoLock);
  for (int nv = 0; nv < VIDEO_SLOTS; ++nv) FreeSlot(nv);
}

int script_loadvideo(Variable* args) {
  const char* name = "loadVideo";
  const int nv = ArgInt(args, 0);
  const char* fname = ArgText(args, 1);
  if (!VideoSlotOk(nv, name)) return -1;
  std::lock_guard<std::mutex> hold(videoLock);
  if (nMOVIEIMAGES[nv] != 0) return -1;
  unsigned char* data = nullptr;
  long long size = 0;
  if (QELFile* stored = ActualScene && fname[0] ? ActualScene->LoadingInsideFile(fname) : nullptr) {
    if (stored->data && stored->size > 0) {
      data = static_cast<unsigned char*>(malloc((size_t)stored->size));
      if (data) memcpy(data, stored->data, (size_t)stored->size);
      size = stored->size;
    }
  } else {
    data = ScriptFilesReadWhole(name, SCRIPT_FILES_SCENE, fname, VIDEO_MAX_BYTES, &size);
  }
  if (!data || size <= 0) {
    free(data);
    ScriptRefuse(name, kReadError);
    return -1;
  }
  const int count = MovieCountFrames(data, size);
  unsigned* offsets = count > 0 ? static_cast<unsigned*>(malloc(sizeof(unsigned) * (size_t)count)) : nullptr;
  if (!offsets) {
    free(data);
    return 0;
  }
  MovieCountFrames(data, size, offsets, count);
  MOVIEBUFFER[nv] = data;
  MOVIEBUFFERSIZE[nv] = size;
  movieFrames[nv] = offsets;
  nMOVIEIMAGES[nv] = count;
  MOVIEBUFFERTAG[nv] = 0;
  ++movieGeneration[nv];
  return count;
}

int script_freevideo(Variable* args) {
  const int nv = ArgInt(args, 0);
  if (!VideoSlotOk(nv, "freeVideo")) return -1;
  std::lock_guard<std::mutex> hold(videoLock);
  FreeSlot(nv);
  return 0;
}

int script_freeallvideos(Variable*) {
  CacheVideoFree();
  return 0;
}

int script_nbframesvideo(Variable* args) {
  const int nv = ArgInt(args, 0);
  if (!VideoSlotOk(nv, "nbFramesVideo")) return -1;
  std::lock_guard<std::mutex> hold(videoLock);
  return nMOVIEIMAGES[nv];
}

namespace {

// frameVideo and its direct form: a cached frame copied into the texture (and,
// direct, uploaded at once); otherwise the cache turns to the texture's size
// and the first frame after a load is decoded here (direct: the texture
// cleared and uploaded), every later one in the pool.
int FrameVideo(Variable* args, const char* name, bool direct) {
  const int nv = ArgInt(args, 0), ntex = ArgInt(args, 1), n = ArgInt(args, 2);
  if (!VideoSlotOk(nv, name)) return -1;
  if (direct && ScriptRefuseOnScriptThread(name)) return -1;
  std::lock_guard<std::mutex> hold(videoLock);
  TextureSlot* t = FrameTargetTexture(ntex, name, false);
  if (!t || nMOVIEIMAGES[nv] == 0) return -1;
  if (!FrameTargetTexture(ntex, name, true)) return -1;
  const int f = ShownFrame(nv, n);
  const size_t bytes = TextureBytes(*t);
  FrameVideoCache& c = frameVideoCache[nv];
  QEL* q = ActualTextureScene;
  const auto shown = [&] {
    if (direct)
      q->UpdateTextureFromRaw(ntex);
    else
      q->TextureUpdates[ntex].TextureChanged = 1;
  };
  if (c.width == t->Width && c.height == t->Height && f < VIDEO_CACHE_FRAMES && c.frames[f]) {
    memcpy(t->Pixels, c.frames[f], bytes);
    shown();
    return 0;
  }
  CacheFor(nv, t->Width, t->Height);
  if (MOVIEBUFFERTAG[nv] == 0) {
    MOVIEBUFFERTAG[nv] = 1;
    if (direct) {
      memset(t->Pixels, 0, bytes);
      shown();
    } else {
      // Decoded here, so the texture never shows an undecoded frame.
      unsigned char* frame = VideoDecodeFrame(nv, f, t->Width, t->Height);
      if (!frame) return 0;
      memcpy(t->Pixels, frame, bytes);
      shown();
      if (f < VIDEO_CACHE_FRAMES)
        c.frames[f] = frame;
      else
        free(frame);
      return 0;
    }
  }
  StartDecoder(nv, ntex, f, t->Width, t->Height);
  return 0;
}

}  // namespace

int script_framevideo(Variable* args) { return FrameVideo(args, "frameVideo", false); }

int script_framevideodirect(Variable* args) { return FrameVideo(args, "frameVideoDirect", true); }

int script_framevideomap(Variable* args) { return FrameVideoMap(args, "frameVideoMap", false); }

int script_framevideomapf(Variable* args) { return FrameVideoMap(args, "frameVideoMapFloats", true); }

int script_frameclear(Variable* args) {
  const int ntex = ArgInt(args, 0);
  TextureSlot* t = FrameTargetTexture(ntex, "frameClear", true);
  if (!t) return -1;
  memset(t->Pixels, 0, TextureBytes(*t));
  return 0;
}

namespace {

// One scene tab's video and GIF slots, caches included.
struct PlaybackTab {
  unsigned char* buffer[VIDEO_SLOTS] = {};
  long long size[VIDEO_SLOTS] = {};
  int count[VIDEO_SLOTS] = {};
  int tag[VIDEO_SLOTS] = {};
  unsigned* frames[VIDEO_SLOTS] = {};
  FrameVideoCache cache[VIDEO_SLOTS];
  GIF_FRAMES* gifs[GIF_SLOTS] = {};
  PlaybackTab() {
    for (FrameVideoCache& c : cache) {
      c.width = c.height = -1;
      memset(c.frames, 0, sizeof c.frames);
    }
  }
  ~PlaybackTab() {
    for (int nv = 0; nv < VIDEO_SLOTS; ++nv) {
      free(buffer[nv]);
      free(frames[nv]);
      for (unsigned char* f : cache[nv].frames) free(f);
    }
    for (GIF_FRAMES* g : gifs) FreeGifFrames(g);
  }
  PlaybackTab(const PlaybackTab&) = delete;
  PlaybackTab& operator=(const PlaybackTab&) = delete;
};

// The decodes of every slot end first: none of them is applied to another tab's slots.
void ExchangePlaybackTab(PlaybackTab& other) {
  std::lock_guard<std::mutex> hold(videoLock);
  const auto video = [](const MediaJob& j) { return j.kind == MEDIA_JOB_VIDEO; };
  MediaPoolDiscard(video);
  MediaPoolWaitBelow(video, 0);
  MediaPoolDiscard(video);
  for (int nv = 0; nv < VIDEO_SLOTS; ++nv) {
    ++movieGeneration[nv];
    std::swap(MOVIEBUFFER[nv], other.buffer[nv]);
    std::swap(MOVIEBUFFERSIZE[nv], other.size[nv]);
    std::swap(nMOVIEIMAGES[nv], other.count[nv]);
    std::swap(MOVIEBUFFERTAG[nv], other.tag[nv]);
    std::swap(movieFrames[nv], other.frames[nv]);
    std::swap(frameVideoCache[nv], other.cache[nv]);
  }
  memset(decoding, 0, sizeof decoding);
  for (int k = 0; k < GIF_SLOTS; ++k) std::swap(animated_gif[k], other.gifs[k]);
}

TabStore<PlaybackTab>& PlaybackTabs() {
  static TabStore<PlaybackTab> store(ExchangePlaybackTab);
  return store;
}

}  // namespace

long PlaybackTabBytes() { return TabStore<PlaybackTab>::Bytes(); }
void SavePlaybackTab(void* block) { PlaybackTabs().Save(block); }
void LoadPlaybackTab(const void* block, int flag) { PlaybackTabs().Load(block, flag); }
void ReleasePlaybackTab(void* block) { PlaybackTabs().Release(block); }
