// The read-back and placement of a six-face probe on the editor's Duzod renderer
// over the OpenGL device (Mesa's 3.3 core profile on a surfaceless EGL context):
// six 512 x 512 off-screen surfaces, each read back (GetDataSecondary) and placed
// into the probe cross with its cell and mirrors (setDataToProbe), then a square
// map turned by a half turn (flippy), beside glReadPixels of the same six surfaces
// into one buffer and row copies into a cross of its own, then the same turn.
// The map turned on both sides stands in for the polar map that the probe-to-texture
// path makes from the cross: a copy of the cross's +Z cell. Both sides allocate what
// they read into and the turned map on every call, and free them; the crosses are
// allocated once. Outputs (both crosses and both turned maps) are compared byte for
// byte before timing; both sides' first calls are timed once and printed.
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <vector>

#include "pairs.h"
#include "render/api.h"
#include "scene/probes.h"
#include "scene_gl_pairs.h"

namespace {

constexpr int kFace = 512;
const size_t kFaceBytes = (size_t)kFace * kFace * 4;

SceneGLDevice Device;
C3DAPI*& Api = Device.api;

// The peer's cross, and its read framebuffer for each surface.
std::vector<unsigned char> PeerCross;
GLuint ReadFbo[6] = {};
double FirstOurs = 0, FirstPeer = 0;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A new square copy of cross cell (x, y).
unsigned char* CellCopy(const unsigned char* cross, int x, int y) {
  unsigned char* out = static_cast<unsigned char*>(malloc(kFaceBytes));
  if (!out) return nullptr;
  const size_t row = (size_t)3 * kFace * 4;
  for (int i = 0; i < kFace; ++i)
    memcpy(out + (size_t)i * kFace * 4, cross + ((size_t)y * kFace + i) * row + (size_t)x * kFace * 4,
           (size_t)kFace * 4);
  return out;
}

// ---- Ours ----

unsigned char* OursOnce() {
  for (int f = 0; f < 6; ++f) {
    const ProbeCubeFace& c = ProbeCubeFaces[f];
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    Api->GetDataSecondary(RENDER_TARGET_SURFACE + f, &pixels, &w, &h);
    setDataToProbe(pixels, c.cellX, c.cellY, c.mirrorX, c.mirrorY);
  }
  return flippy(CellCopy(probic.data, 1, 1), kFace);
}

void Ours(benchmark::State& state) {
  OurRenderer scope(Device);
  for (auto _ : state) {
    unsigned char* map = OursOnce();
    benchmark::DoNotOptimize(map);
    free(map);
  }
}

// ---- Peer ----

unsigned char* PeerOnce() {
  unsigned char* faces = static_cast<unsigned char*>(malloc(6 * kFaceBytes));
  if (!faces) return nullptr;
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  for (int f = 0; f < 6; ++f) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ReadFbo[f]);
    glReadPixels(0, 0, kFace, kFace, GL_RGBA, GL_UNSIGNED_BYTE, faces + f * kFaceBytes);
  }
  const size_t row = (size_t)3 * kFace * 4;
  for (int f = 0; f < 6; ++f) {
    const ProbeCubeFace& c = ProbeCubeFaces[f];
    const unsigned char* src = faces + f * kFaceBytes;
    for (int i = 0; i < kFace; ++i, src += (size_t)kFace * 4) {
      const int y = c.cellY * kFace + (c.mirrorY ? kFace - 1 - i : i);
      unsigned char* dst = PeerCross.data() + (size_t)y * row + (size_t)c.cellX * kFace * 4;
      if (!c.mirrorX) {
        memcpy(dst, src, (size_t)kFace * 4);
        continue;
      }
      const uint32_t* s = reinterpret_cast<const uint32_t*>(src);
      uint32_t* d = reinterpret_cast<uint32_t*>(dst) + kFace - 1;
      for (int k = 0; k < kFace; ++k) *d-- = s[k];
    }
  }
  free(faces);
  unsigned char* map = CellCopy(PeerCross.data(), 1, 1);
  unsigned char* turned = static_cast<unsigned char*>(malloc(kFaceBytes));
  if (map && turned) {
    const uint32_t* s = reinterpret_cast<const uint32_t*>(map);
    uint32_t* d = reinterpret_cast<uint32_t*>(turned) + (size_t)kFace * kFace - 1;
    const uint32_t opaque = 0xFF000000u;  // alpha, the fourth byte
    for (size_t p = 0; p < (size_t)kFace * kFace; ++p) *d-- = s[p] | opaque;
  }
  free(map);
  return turned;
}

void Peer(benchmark::State& state) {
  {
    SavedGLState saved;
    for (auto _ : state) {
      unsigned char* map = PeerOnce();
      benchmark::DoNotOptimize(map);
      free(map);
    }
  }
  duzod::gl::Dev().Invalidate();
}

// ---- Set-up ----

// Surface f cleared through the interface (which makes its texture).
void ClearSurface(int f) {
  Api->SetParams(9, RENDER_TARGET_SURFACE + f);
  Api->SetViewport(0, 0, kFace, kFace);
  Api->ClearVideoAndZBuffer(0.1f * f, 0.2f, 0.3f, 1);
}

// Opaque texels that differ from their neighbours and from face to face.
std::vector<unsigned char> Pattern(int f) {
  std::vector<unsigned char> p(kFaceBytes);
  for (int j = 0; j < kFace; ++j)
    for (int i = 0; i < kFace; ++i) {
      unsigned char* q = &p[4 * ((size_t)j * kFace + i)];
      q[0] = (unsigned char)(i + 40 * f), q[1] = (unsigned char)j, q[2] = (unsigned char)((i ^ j) + 7 * f);
      q[3] = 255;
    }
  return p;
}

bool Prepare() {
  OurRenderer scope(Device);
  for (int f = 0; f < 6; ++f) Api->setupRenderTexture(f, kFace, kFace);

  // The surfaces' GL textures, from the clears that make them; then their texels.
  GLuint textures[6] = {};
  Api->BEGIN();
  for (int f = 0; f < 6; ++f) {
    GLFrameReplay recorded;
    recorded.Record(Device.renderer, [f] { ClearSurface(f); });
    for (const ReplayStep& step : recorded.Steps())
      if (step.targets.colour) textures[f] = step.targets.colour;
  }
  Api->SetParams(9, RENDER_TARGET_WINDOW);
  Api->END();
  glFinish();
  for (GLuint t : textures)
    if (!t) {
      fprintf(stderr, "probe_readback_gl_bench: a surface was not made\n");
      return false;
    }
  {
    SavedGLState saved;
    for (int f = 0; f < 6; ++f) {
      const std::vector<unsigned char> texels = Pattern(f);
      glBindTexture(GL_TEXTURE_2D, textures[f]);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kFace, kFace, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
  }
  duzod::gl::Dev().Invalidate();

  size_probic = kFace;
  probic = IMAGE_DATAS{};
  probic.width = 3 * kFace;
  probic.height = 4 * kFace;
  probic.data = static_cast<unsigned char*>(calloc((size_t)probic.width * probic.height, 4));
  PeerCross.assign((size_t)probic.width * probic.height * 4, 0);
  {
    SavedGLState saved;
    glGenFramebuffers(6, ReadFbo);
    for (int f = 0; f < 6; ++f) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, ReadFbo[f]);
      glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[f], 0);
      if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
      glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
  }
  duzod::gl::Dev().Invalidate();

  auto start = std::chrono::steady_clock::now();
  unsigned char* ours = OursOnce();
  FirstOurs = Seconds(start);
  unsigned char* peer = nullptr;
  {
    SavedGLState saved;
    start = std::chrono::steady_clock::now();
    peer = PeerOnce();
    FirstPeer = Seconds(start);
  }
  duzod::gl::Dev().Invalidate();

  // Same output: both crosses and both turned maps. The faces are patterned, so a
  // wrong cell, mirror or channel order shows; face 1's mirrored cell is checked
  // against its pattern as well.
  const bool crosses = memcmp(probic.data, PeerCross.data(), PeerCross.size()) == 0;
  const bool maps = ours && peer && memcmp(ours, peer, kFaceBytes) == 0;
  const std::vector<unsigned char> face1 = Pattern(1);
  long placed = 0;
  for (int i = 0; i < kFace; ++i)
    for (int k = 0; k < kFace; ++k) {
      const unsigned char* c = &PeerCross[4 * ((size_t)(4 * kFace - 1 - i) * 3 * kFace + 2 * kFace - 1 - k)];
      placed += memcmp(c, &face1[4 * ((size_t)i * kFace + k)], 4) == 0;
    }
  fprintf(stderr,
          "probe_readback_gl_bench: six %d x %d faces: crosses %s, turned maps %s; %ld of %d pixels of the mirrored "
          "face where its pattern puts them\n",
          kFace, kFace, crosses ? "equal" : "DIFFER", maps ? "equal" : "DIFFER", placed, kFace * kFace);
  const bool same = crosses && maps && placed == (long)kFace * kFace;
  free(ours);
  free(peer);
  return same;
}

void Setup() {
  if (!OpenSceneGLDevice(&Device, 64, "probe_readback_gl_bench")) return;
  if (!Prepare()) {
    fprintf(stderr, "probe_readback_gl_bench: the read-back pair is not run\n");
    return;
  }
  benchmark::RegisterBenchmark("BM_ProbeReadback_Ours", Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ProbeReadback_Peer", Peer)->Unit(benchmark::kMillisecond);
  // Ours: GetDataSecondary, setDataToProbe and flippy; peer: glReadPixels of the
  // same surfaces into one buffer, row copies, the same turn. Target 1.5x.
  AddPair("six-face probe read-back at 512: GetDataSecondary + setDataToProbe + flippy vs glReadPixels + row copies",
          "BM_ProbeReadback_Ours", "BM_ProbeReadback_Peer", 1.5);
  fprintf(stderr, "probe_readback_gl_bench: first call: ours %.3f ms, peer %.3f ms, ratio %.2f\n", FirstOurs * 1e3,
          FirstPeer * 1e3, FirstOurs / FirstPeer);
}

BenchSetup setup(Setup);

}  // namespace
