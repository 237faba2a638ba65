// The ray tracer's frame: the worker pool, the per-pixel modes and the entry points.
#include "publish/raytrace/frame.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "foundation/debuglog.h"
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "image/imagedata.h"
#include "image/jpeg2000.h"
#include "image/png.h"
#include "render/api.h"
#include "scene/envimages.h"
#include "scene/qel.h"

namespace {

int Clamp255(int v) { return v > 255 ? 255 : v; }

// One row of the job in its worker's shader.
void TraceRow(const RayTrace& t, RayShader& sh, int mode, int width, int height, void* buffer, int row) {
  C3DAPIBASE* api = t.api;
  const CVector A = t.eye;
  for (int i = 0; i < width; ++i) {
    const float x = (float)((long long)i * t.renderx / width);
    const float y = (float)((long long)row * t.rendery / height);
    const CVector P = api->PickVecteur(x, y);
    CVector D = P - A;
    D.Normalise();
    const CVector B = A + 100.0f * D;
    const size_t at = (size_t)row * width + i;
    if (mode == RAY_DEPTH) {
      RayHit hit;
      float value = -1.0f;
      if (sh.ray.Nearest(t.view.scene, A, B, &hit, 0)) {
        const float* m = api->view.m;
        const CVector& h = hit.point;
        value = (h.x * m[2] + h.y * m[6] + h.z * m[10] + m[14]) / (h.x * m[3] + h.y * m[7] + h.z * m[11] + m[15]);
      }
      ((float*)buffer)[at] = value;
      continue;
    }
    unsigned char* px = (unsigned char*)buffer + at * 4;
    int c[3] = {0, 0, 0};
    switch (mode) {
      case RAY_UNLIT:
        sh.ColorSingle(t.view, A, B, c);
        break;
      case RAY_NORMALS: {
        CVector n = sh.Normal(t.view, A, B);
        n.Normalise();
        c[0] = (int)(n.x * 127.0f + 128.0f), c[1] = (int)(n.y * 127.0f + 128.0f), c[2] = (int)(n.z * 127.0f + 128.0f);
        break;
      }
      case RAY_MAPPING: {
        float u, v;
        int nt;
        sh.Mapping(t.view, A, B, &u, &v, &nt);
        c[0] = (int)(u * 256.0f), c[1] = (int)(v * 256.0f), c[2] = nt;
        break;
      }
      default:
        sh.Color(t.view, 0, A, B, D, c);
        break;
    }
    if (mode == RAY_LIT || mode == RAY_UNLIT || mode == RAY_STEREO_RED || mode == RAY_STEREO_BLUE)
      for (int& k : c) k = Clamp255(k);
    if (mode == RAY_STEREO_RED || mode == RAY_STEREO_BLUE) {
      const int X = (3 * c[0] + 6 * c[1] + c[2]) / 10;
      const int Y = (3 * px[0] + 6 * px[1] + px[2]) / 10;
      c[0] = X;
      c[1] = mode == RAY_STEREO_RED ? Y : (X + Y) / 2;
      c[2] = mode == RAY_STEREO_RED ? (X + Y) / 2 : Y;
    }
    px[0] = (unsigned char)c[0], px[1] = (unsigned char)c[1], px[2] = (unsigned char)c[2], px[3] = 255;
  }
}

// Persistent workers. A trace hands its rows out in order from one counter:
// a worker done with a row takes the next, so a batch of as many rows as
// workers waits for no slow row before the next batch begins. The rows done
// are counted by batch (release), and the caller, asleep meanwhile, reports
// each batch's progress once all its rows are done (acquire). With workers
// that could not start, the caller takes their share, batch by batch.
class Pool {
 public:
  ~Pool() { Stop(); }

  void Restart(int cores, unsigned failMask) {
    Stop();
    cores_ = cores;
    failMask_ = failMask;
  }

  int Workers() {
    Start();
    return count_;
  }

  int Running() const {
    int n = 0;
    for (int i = 0; i < count_; ++i) n += started_[i] ? 1 : 0;
    return n;
  }

  void Trace(const RayTrace& t, int mode, int width, int height, void* buffer, const std::function<void(int)>& step) {
    Start();
    if (height <= 0) return;
    const int batches = (height + count_ - 1) / count_;
    if (batches > batchSize_) {
      batchDone_.reset(new std::atomic<int>[(size_t)batches]);
      batchSize_ = batches;
    }
    for (int b = 0; b < batches; ++b) batchDone_[b].store(0, std::memory_order_relaxed);
    // The shader of a worker that never ran, for the rows the caller takes.
    int spare = -1;
    for (int i = 0; i < count_ && spare < 0; ++i)
      if (!started_[i]) spare = i;
    unsigned long generation;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = Job{&t, mode, width, height, buffer};
      generation = ++generation_;
      next_.store((generation & 0xffffffffUL) << 32, std::memory_order_release);
    }
    wake_.notify_all();
    for (int b = 0; b < batches; ++b) {
      const int first = b * count_, rows = height - first < count_ ? height - first : count_;
      int row;
      if (spare >= 0)
        while (Claim(generation, first + rows, &row)) Row(job_, shaders_[spare], row);
      {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [&] { return batchDone_[b].load(std::memory_order_acquire) == rows; });
      }
      if (step) step(first + rows);
    }
  }

 private:
  struct Job {
    const RayTrace* t;
    int mode, width, height;
    void* buffer;
  };

  // The next row of the trace numbered generation below limit.
  bool Claim(unsigned long generation, int limit, int* row) {
    const unsigned long long tag = generation & 0xffffffffUL;
    unsigned long long v = next_.load(std::memory_order_acquire);
    for (;;) {
      // A worker late for an earlier trace takes nothing of a later one.
      if ((v >> 32) != tag || (int)(v & 0xffffffffULL) >= limit) return false;
      if (next_.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
        *row = (int)(v & 0xffffffffULL);
        return true;
      }
    }
  }

  // Traces the row and counts it to its batch; the caller is woken by the
  // batch's last row.
  void Row(const Job& job, RayShader& shader, int row) {
    TraceRow(*job.t, shader, job.mode, job.width, job.height, job.buffer, row);
    const int b = row / count_, first = b * count_;
    const int rows = job.height - first < count_ ? job.height - first : count_;
    if (batchDone_[b].fetch_add(1, std::memory_order_acq_rel) + 1 == rows) {
      { std::lock_guard<std::mutex> lock(mutex_); }
      finished_.notify_all();
    }
  }

  void Start() {
    if (count_ > 0) return;
    count_ = RayWorkerCount(cores_ > 0 ? cores_ : getNumCores());
    quit_ = false;
    for (int i = 0; i < count_; ++i) {
      shaders_[i].ray.SetWorker(i);
      started_[i] = false;
      if (failMask_ & (1u << i)) continue;
      try {
        threads_[i] = std::thread(&Pool::Run, this, i, generation_);
        started_[i] = true;
      } catch (const std::system_error&) {
        Logg("raytrace", "a worker could not be started; its rows are traced in turn");
      }
    }
  }

  void Stop() {
    if (count_ <= 0) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    for (int i = 0; i < count_; ++i)
      if (started_[i]) threads_[i].join(), started_[i] = false;
    count_ = 0;
  }

  // seen: the trace generation at the start, so that no earlier job is taken.
  void Run(int index, unsigned long seen) {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
        if (quit_) return;
        seen = generation_;
        job = job_;
      }
      int row;
      while (Claim(seen, job.height, &row)) Row(job, shaders_[index], row);
    }
  }

  int cores_ = 0;
  unsigned failMask_ = 0;
  int count_ = 0;
  std::thread threads_[kRayWorkers];
  bool started_[kRayWorkers] = {};
  RayShader shaders_[kRayWorkers];
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  unsigned long generation_ = 0;
  bool quit_ = false;
  Job job_{};
  // The trace's generation (high word) above the next row to hand out.
  alignas(64) std::atomic<unsigned long long> next_{0};
  // Rows done in each batch of the trace.
  std::unique_ptr<std::atomic<int>[]> batchDone_;
  int batchSize_ = 0;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

void Open() {
  if (RayProgressHooks.open) RayProgressHooks.open();
}
void Set(float f) {
  if (RayProgressHooks.set) RayProgressHooks.set(f);
}
void Close() {
  if (RayProgressHooks.close) RayProgressHooks.close();
}

enum WorldMatrix { KEEP, VIEW, IDENTITY };

// Render from the editor camera; the tracer reads its viewport, projection and view.
RayTrace Setup(const RayStill& s, WorldMatrix world) {
  Render.SetViewport(0, 0, s.renderx, s.rendery);
  Render.SetProjection(s.renderx, s.rendery);
  Render.LoadViewMatrix(MVIEW);
  if (world == VIEW) Render.LoadWorldMatrix(MVIEW);
  if (world == IDENTITY) Render.LoadWorldMatrixId();
  RayTrace t;
  t.view.scene = &Scene;
  t.view.api = &Render;
  t.view.env = &probe;
  t.view.drawEnv = TAG_ANIM_DRAWENV;
  t.api = &Render;
  t.renderx = s.renderx;
  t.rendery = s.rendery;
  t.eye = Camera;
  return t;
}

bool Usable(const RayStill& s) { return s.width > 0 && s.height > 0 && s.width <= 16384 && s.height <= 16384; }

// Steps of the progress: after each batch that ends on a multiple of step rows.
std::function<void(int)> Progress(int step, int total, float scale, float offset) {
  return [=](int rows) {
    if (step <= 0 || rows % step == 0) Set(offset + scale * (float)rows / (float)total);
  };
}

// An animation frame's lit image over a buffer filled with 255, supersampled when asked.
std::vector<unsigned char> Lit(const RayTrace& t, const RayStill& s, bool super) {
  const int w = super ? 2 * s.width : s.width, h = super ? 2 * s.height : s.height;
  std::vector<unsigned char> big((size_t)w * h * 4, 255);
  RayTraceRows(t, RAY_LIT, w, h, big.data());
  if (!super) return big;
  std::vector<unsigned char> out((size_t)s.width * s.height * 4);
  RayReduce(big.data(), s.width, s.height, out.data());
  return out;
}

void Write(const char* path, std::vector<unsigned char>& px, const RayStill& s, int filter) {
  if (!path) return;
  IMAGE_DATAS im{};
  im.data = px.data();
  im.width = s.width;
  im.height = s.height;
  SAVE_PNG(path, &im, filter);
}

std::vector<unsigned char> Plain(const RayStill& s, int mode, WorldMatrix world) {
  const RayTrace t = Setup(s, world);
  Tags(&Scene, Render.view);
  std::vector<unsigned char> px((size_t)s.width * s.height * 4, 0);
  if (mode == RAY_DEPTH) {
    std::vector<float> depth((size_t)s.width * s.height);
    ThePool().Trace(t, mode, s.width, s.height, depth.data(), Progress(s.height / 10, s.height, 1.0f, 0.0f));
    RayDepthGrey(depth.data(), s.width * s.height, px.data());
  } else {
    ThePool().Trace(t, mode, s.width, s.height, px.data(), Progress(s.height / 10, s.height, 1.0f, 0.0f));
  }
  return px;
}

std::vector<unsigned char> Stereo(const RayStill& s, int mode) {
  CVector dir = Target - Camera;
  dir.Normalise();
  CVector base;
  base.Base(dir, 1);
  const CVector O = 0.025f * base;
  const CVector saved = Camera;
  Scene.Boxes();
  const int w = 2 * s.width, h = 2 * s.height;
  std::vector<unsigned char> big((size_t)w * h * 4, 0);
  const int passes[2] = {RAY_LIT, mode};
  for (int pass = 0; pass < 2; ++pass) {
    Camera = pass == 0 ? saved - O : saved + O;
    const RayTrace t = Setup(s, VIEW);
    Tags(&Scene, Render.view);
    ThePool().Trace(t, passes[pass], w, h, big.data(), Progress(16, 4 * s.height, 1.0f, 0.5f * pass));
  }
  Camera = saved;
  std::vector<unsigned char> out((size_t)s.width * s.height * 4);
  RayReduce(big.data(), s.width, s.height, out.data());
  return out;
}

std::vector<unsigned char> StillLit(const RayStill& s) {
  Scene.Boxes();
  const RayTrace t = Setup(s, KEEP);
  Tags(&Scene, Render.view);
  const int w = 2 * s.width, h = 2 * s.height;
  std::vector<unsigned char> big((size_t)w * h * 4, 0);
  ThePool().Trace(t, RAY_LIT, w, h, big.data(), Progress(s.height / 5, h, 1.0f, 0.0f));
  std::vector<unsigned char> out((size_t)s.width * s.height * 4);
  RayReduce(big.data(), s.width, s.height, out.data());
  return out;
}

void DefaultOpen() { InitProgressBarC(); }
void DefaultSet(float f) { SetProgressBarC(ProgressBarText, f); }
void DefaultClose() { CloseProgressBarC(); }
void DefaultTitle(const char* text) { SetProgressBarC(text, ProgressBarFraction); }

}  // namespace

RayProgress RayProgressHooks = {DefaultOpen, DefaultSet, DefaultClose, DefaultTitle};

int RayWorkerCount(int cores) { return cores < 1 ? 1 : cores > kRayWorkers ? kRayWorkers : cores; }

void RayTraceRows(const RayTrace& t, int mode, int width, int height, void* buffer) {
  if (!buffer || width <= 0 || height <= 0 || !t.api) return;
  ThePool().Trace(t, mode, width, height, buffer, nullptr);
}

void RayTraceRow(const RayTrace& t, RayShader& shader, int mode, int width, int height, void* buffer, int row) {
  if (row >= 0 && row < height) TraceRow(t, shader, mode, width, height, buffer, row);
}

void RayPoolRestart(int cores, unsigned failMask) { ThePool().Restart(cores, failMask); }
int RayPoolWorkers() { return ThePool().Workers(); }
int RayPoolRunning() {
  ThePool().Workers();
  return ThePool().Running();
}
void RayPoolShutdown() { ThePool().Restart(0, 0); }

void RayReduce(const unsigned char* big, int width, int height, unsigned char* out) {
  const size_t W = (size_t)width * 2;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned char* a = big + ((size_t)(2 * y) * W + 2 * x) * 4;
      const unsigned char* c = a + W * 4;
      unsigned char* o = out + ((size_t)y * width + x) * 4;
      for (int k = 0; k < 3; ++k) o[k] = (unsigned char)((a[k] + a[4 + k] + c[k] + c[4 + k]) >> 2);
      o[3] = 255;
    }
}

void RayDepthGrey(const float* depth, int count, unsigned char* out) {
  float hi = -1000000.0f, lo = 1000000.0f;
  for (int i = 0; i < count; ++i) {
    if (depth[i] > hi) hi = depth[i];
    if (depth[i] < lo) lo = depth[i];
  }
  const float range = hi - lo;
  for (int i = 0; i < count; ++i) {
    const float v = depth[i];
    int g;
    if (v <= 0.0f)
      g = 0;
    else if (range == 0.0f)
      g = 255;
    else
      g = 255 - ((int)((v - lo) * 255.0f / range) & 255);
    memset(out + (size_t)i * 4, g, 4);
  }
}

std::vector<unsigned char> RayRenderImage(const RayStill& s, int mode) {
  if (!Usable(s)) return {};
  switch (mode) {
    case RAY_LIT:
      return StillLit(s);
    case RAY_DEPTH:
      return Plain(s, mode, IDENTITY);
    case RAY_UNLIT:
    case RAY_NORMALS:
    case RAY_MAPPING:
      return Plain(s, mode, VIEW);
    case RAY_STEREO_RED:
    case RAY_STEREO_BLUE:
      return Stereo(s, mode);
    default:
      return {};
  }
}

namespace {

void Still(const RayStill& s, int mode, const char* path, int filter) {
  if (!Usable(s)) return;
  Open();
  std::vector<unsigned char> px = RayRenderImage(s, mode);
  Write(path, px, s, filter);
  Close();
}

}  // namespace

void RayRenderLit(const RayStill& s, const char* path) { Still(s, RAY_LIT, path, 2); }
void RayRenderUnlit(const RayStill& s, const char* path) { Still(s, RAY_UNLIT, path, 2); }
void RayRenderDepth(const RayStill& s, const char* path) { Still(s, RAY_DEPTH, path, 0); }
void RayRenderNormals(const RayStill& s, const char* path) { Still(s, RAY_NORMALS, path, 2); }
void RayRenderMapping(const RayStill& s, const char* path) { Still(s, RAY_MAPPING, path, 2); }
void RayRenderStereo(const RayStill& s, int mode, const char* path) {
  Still(s, mode == RAY_STEREO_BLUE ? RAY_STEREO_BLUE : RAY_STEREO_RED, path, 2);
}

void RayRenderFrame(const RayStill& s, FILE* file, const char* prefix, int supersampling, int frame,
                    int totalFrames) {
  if (!Usable(s) || (!file && !prefix)) return;
  std::string name;
  if (!file) {
    name = std::string(prefix) + std::to_string(frame) + ".png";
    if (name.size() > 1023) {
      static bool told = false;
      if (!told) Logg("raytrace", "a frame name is too long; the frame is not written");
      told = true;
      return;
    }
  }
  char title[96];
  snprintf(title, sizeof title, "Going... (%d / %d)", frame, totalFrames);
  if (RayProgressHooks.title) RayProgressHooks.title(title);
  Scene.Boxes();
  const RayTrace t = Setup(s, VIEW);
  TagsAnim(&Scene, Render.view);
  const bool super = supersampling != 0;
  std::vector<unsigned char> px = Lit(t, s, super);
  IMAGE_DATAS im{};
  im.data = px.data();
  im.width = s.width;
  im.height = s.height;
  if (file)
    WRITE_JPEG2000(file, &im, super ? 15 : 25);
  else
    SAVE_PNG(name.c_str(), &im, 2);
}
