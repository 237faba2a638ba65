// The scripts' movies and GIFs beside the libraries' own decode loops:
// - 120 frames of a 1024 x 576 movie shown into a 512 x 512 texture by
//   frameVideo (the first decoded in the call, the others by the media pool,
//   each waited for and applied as the frame step applies it), beside OpenJPEG
//   decoding the same 120 codestreams and resizing each into a texture-sized
//   frame, one thread each side; the frames are checked equal;
// - loadGIF of a 200-frame 480 x 270 animation beside giflib (DGifSlurp, then
//   each frame composed on the canvas), both reading the same file; every frame
//   checked equal.
// Each pair warm (the load or the frees of the last run untimed) and as a first
// call in a fresh process (the movie's file read and load included on both sides).
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "elapsed.h"
#include "first_call.h"
#include "foundation/runtime.h"      // Required for: ActualScene, ActualTextureScene
#include "foundation/scriptfiles.h"  // Required for: ScriptFilesOpen()
#include "image/gif.h"  // Required for: GIF_FRAMES
#include "image/imagedata.h"
#include "image/jpeg2000.h"
#include "openjpeg_peer.h"
#include "pairs.h"
#include "temp_files.h"
#include "platform/duzod/recording.h"  // Required for: DuzodInstallRecording()
#include "render/api.h"
#include "scene/qel.h"
#include "script_args.h"
#include "scriptapi/media/frames.h"  // Required for: ResizeFrame()
#include "scriptapi/media/gifplay.h"
#include "scriptapi/media/pool.h"
#include "scriptapi/media/video.h"
#include "shader/vertexprogram.h"  // Required for: ShaderInstallCompiler()

namespace {

const int kFrames = 120, kDistinct = 12, kW = 1024, kH = 576, kTex = 512;
const int kGifFrames = 200, kGifW = 480, kGifH = 270;

std::string folder;
std::vector<std::vector<unsigned char>> codestreams;  // frame k is codestreams[k % kDistinct]
std::vector<unsigned char> gifFile, movieFile;

std::string Path(const char* name) { return folder + "/" + name; }

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::vector<unsigned char> out;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    fseek(f, 0, SEEK_END);
    out.resize((size_t)ftell(f));
    fseek(f, 0, SEEK_SET);
    if (fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
    fclose(f);
  }
  return out;
}

// Frame k: moving shading and rings with a little noise, encoded at quality 25.
std::vector<unsigned char> EncodeFrame(int k) {
  IMAGE_DATAS im{};
  std::vector<unsigned char> out;
  if (!ImageAllocate(&im, kW, kH, 4)) return out;
  unsigned state = 977u * (unsigned)k + 1u;
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) {
      state = state * 1664525u + 1013904223u;
      const int noise = (int)(state >> 29);
      const int cx = x - 300 - 40 * k, cy = y - 280 + 10 * k;
      unsigned char* p = im.data + ((size_t)y * kW + x) * 4;
      p[0] = (unsigned char)((x + 8 * k) / 5 + noise);
      p[1] = (unsigned char)((((cx * cx + cy * cy) / 900) & 8 ? 190 : 50) + noise);
      p[2] = (unsigned char)(((x + k) ^ y) & 0xE0);
      p[3] = 255;
    }
  unsigned char* bytes = nullptr;
  const int size = SAVETOMEM_JPEG2000(&im, 25, &bytes);
  if (size > 0) out.assign(bytes, bytes + size);
  free(bytes);
  ImageFree(&im);
  return out;
}

std::vector<unsigned char> Movie() {
  std::vector<unsigned char> out = {'M', 'O', 'V', 'I', 'E'};
  const auto word = [&out](int v) {
    unsigned char b[4];
    memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
  };
  word(kFrames);
  for (int f = 0; f < kFrames; ++f) {
    const std::vector<unsigned char>& c = codestreams[(size_t)(f % kDistinct)];
    word((int)c.size());
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

int WriteToVector(GifFileType* gif, const GifByteType* bytes, int n) {
  auto* out = static_cast<std::vector<unsigned char>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + n);
  return n;
}

// 200 frames on a 256-colour palette, 4 hundredths each, by giflib's writer: even
// frames cover the canvas, odd ones a moving 160 x 90 rectangle (the canvas
// keeps the rest).
std::vector<unsigned char> Animation() {
  std::vector<unsigned char> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
  if (!gif) return {};
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = {(GifByteType)i, (GifByteType)((i * 7) & 255), (GifByteType)(255 - i)};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  EGifSetGifVersion(gif, true);
  bool ok = map && EGifPutScreenDesc(gif, kGifW, kGifH, 8, 0, map) == GIF_OK;
  std::vector<GifByteType> line(kGifW);
  for (int f = 0; ok && f < kGifFrames; ++f) {
    GraphicsControlBlock gcb = {DISPOSAL_UNSPECIFIED, false, 4, NO_TRANSPARENT_COLOR};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    const bool whole = f % 2 == 0;
    const int w = whole ? kGifW : 160, h = whole ? kGifH : 90;
    const int left = whole ? 0 : (f * 7) % (kGifW - w), top = whole ? 0 : (f * 3) % (kGifH - h);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK &&
         EGifPutImageDesc(gif, left, top, w, h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < h; ++y) {
      for (int x = 0; x < w; ++x) line[(size_t)x] = (GifByteType)(((x + 3 * f) >> 2) + ((y - f) >> 3) * 9);
      ok = EGifPutLine(gif, line.data(), w) == GIF_OK;
    }
  }
  GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) != GIF_OK || !ok) return {};
  return out;
}

// The recording back end under a small window, texture 0 of 512 x 512 on it.
bool SetUpScene() {
  DuzodInstallRecording();
  ShaderInstallCompiler();
  if (!Render.InitVideoWindowed(64, 64, 0)) return false;
  ActualScene = ActualTextureScene = &Scene;
  Scene.Renderer = &Render;
  std::vector<char> grey((size_t)kTex * kTex * 4, 100);
  Scene.InitTexture(0, grey.data(), kTex, kTex);
  Scene.UpdateTextureFromRaw(0);
  return Render.IsActiveTexture(0) && ScriptFilesOpen(folder.c_str(), nullptr);
}

// ---- Ours

bool LoadMovie() {
  MediaPoolWaitBelow(nullptr, 0);
  MediaPoolApplyFinished();
  CacheVideoFree();
  return script_loadvideo(ScriptArgs().I(0).S("bench.movie")) == kFrames;
}

// Shows the 120 frames of the loaded movie into texture 0; shown, when given,
// gets a copy of the texture after each. False when a frame is refused.
bool ShowMovie(std::vector<std::vector<unsigned char>>* shown) {
  const TextureSlot& t = Scene.Textures[0];
  for (int n = 0; n < kFrames; ++n) {
    if (script_framevideo(ScriptArgs().I(0).I(0).I(n)) != 0) return false;
    MediaPoolWaitBelow(nullptr, 0);
    MediaPoolApplyFinished();
    if (shown) shown->emplace_back(t.Pixels, t.Pixels + (size_t)kTex * kTex * 4);
  }
  return true;
}

// ---- The peers

// The 120 records of the movie's bytes decoded in turn, each resized into a
// texture-sized frame as a user showing them on a texture does.
bool PeerMovie(const std::vector<unsigned char>& movie, std::vector<std::vector<unsigned char>>* shown) {
  std::vector<unsigned char> frame((size_t)kTex * kTex * 4);
  size_t at = 9;
  for (int n = 0; n < kFrames; ++n) {
    int length = 0;
    if (at + 4 > movie.size()) return false;
    memcpy(&length, movie.data() + at, 4);
    if (length < 0 || (size_t)length > movie.size() - at - 4) return false;
    size_t pixels = 0;
    unsigned char* rgba = openjpeg_peer::DecodeRGBA(movie.data() + at + 4, (size_t)length, &pixels);
    at += 4 + (size_t)length;
    if (!rgba || pixels != (size_t)kW * kH) {
      free(rgba);
      return false;
    }
    ResizeFrame(rgba, kW, kH, frame.data(), kTex, kTex);
    free(rgba);
    benchmark::DoNotOptimize(frame.data());
    if (shown) shown->push_back(frame);
  }
  return true;
}

struct Reader {
  const std::vector<unsigned char>* bytes;
  size_t at;
};

int ReadFromVector(GifFileType* gif, GifByteType* to, int n) {
  auto* r = static_cast<Reader*>(gif->UserData);
  const size_t left = r->bytes->size() - r->at;
  const size_t take = (size_t)n < left ? (size_t)n : left;
  memcpy(to, r->bytes->data() + r->at, take);
  r->at += take;
  return (int)take;
}

// The file read, DGifSlurp, then each frame drawn on the RGBA canvas (alpha 255
// where drawn, the rest 0) and copied into a malloc buffer of out, which the
// caller frees; no transparency or disposal is used.
bool PeerGif(std::vector<unsigned char*>& out) {
  const std::vector<unsigned char> bytes = ReadFile(Path("bench.gif"));
  Reader r = {&bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&r, ReadFromVector, &error);
  if (!gif) return false;
  bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount == kGifFrames;
  std::vector<unsigned char> canvas((size_t)gif->SWidth * gif->SHeight * 4, 0);
  for (int i = 0; ok && i < gif->ImageCount; ++i) {
    const SavedImage& s = gif->SavedImages[i];
    const ColorMapObject* map = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : gif->SColorMap;
    const int w = s.ImageDesc.Width, h = s.ImageDesc.Height, l = s.ImageDesc.Left, t = s.ImageDesc.Top;
    for (int y = 0; y < h && y + t < gif->SHeight; ++y) {
      const GifByteType* src = s.RasterBits + (size_t)y * w;
      unsigned char* dst = canvas.data() + ((size_t)(y + t) * gif->SWidth + l) * 4;
      for (int x = 0; x < w && x + l < gif->SWidth; ++x, dst += 4) {
        const GifColorType& c = map->Colors[src[x] < map->ColorCount ? src[x] : 0];
        dst[0] = c.Red, dst[1] = c.Green, dst[2] = c.Blue, dst[3] = 255;
      }
    }
    unsigned char* copy = (unsigned char*)malloc(canvas.size());
    if (!copy) {
      ok = false;
      break;
    }
    memcpy(copy, canvas.data(), canvas.size());
    out.push_back(copy);
  }
  DGifCloseFile(gif, &error);
  benchmark::DoNotOptimize(out.data());
  return ok;
}

void FreeFrames(std::vector<unsigned char*>& frames) {
  for (unsigned char* f : frames) free(f);
  frames.clear();
}

// A first call of the peer: its frames are left to the process's end, as ours are.
bool PeerGifOnce() {
  std::vector<unsigned char*> frames;
  return PeerGif(frames);
}

bool OurGif() {
  const bool ok = script_loadgif(ScriptArgs().I(0).S("bench.gif")) == kGifFrames;
  benchmark::DoNotOptimize(animated_gif[0]);
  return ok;
}

// ---- Registration

double Seconds(const std::chrono::steady_clock::time_point& start) { return MillisSince(start) / 1e3; }

bool MoviesEqual() {
  std::vector<std::vector<unsigned char>> ours, peer;
  if (!LoadMovie() || !ShowMovie(&ours) || !PeerMovie(movieFile, &peer)) return false;
  for (int n = 0; n < kFrames; ++n)
    if (ours[(size_t)n] != peer[(size_t)n]) {
      fprintf(stderr, "media_bench: frame %d shown differs from OpenJPEG's decode resized\n", n);
      return false;
    }
  return true;
}

bool GifsEqual() {
  std::vector<unsigned char*> peer;
  FreeAllGifs();
  bool equal = OurGif() && PeerGif(peer);
  const GIF_FRAMES* g = animated_gif[0];
  equal = equal && g->width == kGifW && g->height == kGifH && g->frameCount == kGifFrames;
  for (int i = 0; equal && i < kGifFrames; ++i)
    equal = memcmp(g->frames[i], peer[(size_t)i], (size_t)kGifW * kGifH * 4) == 0;
  FreeAllGifs();
  FreeFrames(peer);
  if (!equal) fprintf(stderr, "media_bench: loadGIF's frames differ from giflib's\n");
  return equal;
}

void Register() {
  char made[] = "/tmp/velmora_media_benchXXXXXX";
  if (!mkdtemp(made)) return;
  folder = made;
  RemoveAtExit(folder);
  for (int k = 0; k < kDistinct; ++k) codestreams.push_back(EncodeFrame(k));
  gifFile = Animation();
  movieFile = Movie();
  if (gifFile.empty() || !WriteFile(Path("bench.movie"), movieFile) || !WriteFile(Path("bench.gif"), gifFile)) {
    fprintf(stderr, "media_bench: no input\n");
    return;
  }
  if (!SetUpScene()) {
    fprintf(stderr, "media_bench: no texture to show into\n");
    return;
  }
  if (!MoviesEqual() || !GifsEqual()) return;

  const auto rate = [](benchmark::State& s, int frames) {
    s.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate);
  };
  benchmark::RegisterBenchmark("framevideo_120_frames_1024x576_to_512", [rate](benchmark::State& s) {
    for (auto _ : s) {
      if (!LoadMovie()) s.SkipWithError("the movie did not load");  // each run from an empty cache, untimed
      const auto start = std::chrono::steady_clock::now();
      if (!ShowMovie(nullptr)) s.SkipWithError("a frame was refused");
      s.SetIterationTime(Seconds(start));
    }
    CacheVideoFree();
    rate(s, kFrames);
  })->Unit(benchmark::kMillisecond)->UseManualTime();
  benchmark::RegisterBenchmark("openjpeg_decode_resize_120_frames_1024x576", [rate](benchmark::State& s) {
    for (auto _ : s) {
      const auto start = std::chrono::steady_clock::now();
      if (!PeerMovie(movieFile, nullptr)) s.SkipWithError("a frame did not decode");
      s.SetIterationTime(Seconds(start));
    }
    rate(s, kFrames);
  })->Unit(benchmark::kMillisecond)->UseManualTime();
  AddPair("frameVideo 120 frames 1024x576 into 512x512 (pool, one decode at a time) vs OpenJPEG decodes resized",
          "framevideo_120_frames_1024x576_to_512/manual_time", "openjpeg_decode_resize_120_frames_1024x576/manual_time",
          1.3);
  // A fresh process has no pool workers yet: they are joined before each fork
  // (a forked child has none of the parent's threads), and start in the call.
  const auto first = [](const char* name, bool (*call)()) {
    benchmark::RegisterBenchmark(name, [call](benchmark::State& s) {
      for (auto _ : s) {
        MediaPoolShutdown();
        const double ms = FirstCallMs(nullptr, call);
        if (ms < 0) {
          s.SkipWithError("the call failed");
          break;
        }
        s.SetIterationTime(ms / 1e3);
      }
    })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
  };
  first("framevideo_120_frames_first", [] { return LoadMovie() && ShowMovie(nullptr); });
  first("openjpeg_decode_120_frames_first", [] { return PeerMovie(ReadFile(Path("bench.movie")), nullptr); });
  AddPair("frameVideo 120 frames first call vs OpenJPEG decodes resized",
          "framevideo_120_frames_first/iterations:3/manual_time",
          "openjpeg_decode_120_frames_first/iterations:3/manual_time", 1.3);

  benchmark::RegisterBenchmark("loadgif_200_frames_480x270", [rate](benchmark::State& s) {
    for (auto _ : s) {
      FreeAllGifs();  // untimed
      const auto start = std::chrono::steady_clock::now();
      if (!OurGif()) s.SkipWithError("loadGIF failed");
      s.SetIterationTime(Seconds(start));
    }
    FreeAllGifs();
    rate(s, kGifFrames);
  })->Unit(benchmark::kMillisecond)->UseManualTime();
  benchmark::RegisterBenchmark("giflib_slurp_compose_200_frames_480x270", [rate](benchmark::State& s) {
    std::vector<unsigned char*> frames;
    for (auto _ : s) {
      FreeFrames(frames);  // untimed
      const auto start = std::chrono::steady_clock::now();
      if (!PeerGif(frames)) s.SkipWithError("giflib failed");
      s.SetIterationTime(Seconds(start));
    }
    FreeFrames(frames);
    rate(s, kGifFrames);
  })->Unit(benchmark::kMillisecond)->UseManualTime();
  AddPair("loadGIF 200 frames 480x270 vs giflib DGifSlurp and composition", "loadgif_200_frames_480x270/manual_time",
          "giflib_slurp_compose_200_frames_480x270/manual_time", 1.1);
  AddFirstCallPair("loadGIF 200 frames first call vs giflib DGifSlurp and composition", "loadgif_200_frames_first",
                   [] {
                     FreeAllGifs();
                     return OurGif();
                   },
                   "giflib_slurp_compose_200_frames_first", PeerGifOnce,
                   1.1);
}

const BenchSetup setup(Register);

}  // namespace
