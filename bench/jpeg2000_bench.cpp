// JPEG 2000 decoding through our memory reader beside plain OpenJPEG calls on the
// same bytes: a 512 x 512 colour picture that our encoder wrote at quality 25.
#include <benchmark/benchmark.h>
#include <openjpeg.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "image/jpeg2000.h"
#include "pairs.h"

namespace {

std::vector<unsigned char> encoded;

// Smooth shading with edges and a little noise, so that every subband has work.
void MakeInput() {
  const int n = 512;
  IMAGE_DATAS im{};
  if (!ImageAllocate(&im, n, n, 4)) return;
  unsigned state = 12345;
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++) {
      state = state * 1664525u + 1013904223u;
      const int noise = (int)(state >> 28);
      const int ring = ((x - 200) * (x - 200) + (y - 300) * (y - 300)) / 400;
      unsigned char* p = im.data + ((size_t)y * n + x) * 4;
      p[0] = (unsigned char)(x / 2 + noise);
      p[1] = (unsigned char)((ring & 16 ? 200 : 40) + noise);
      p[2] = (unsigned char)((x ^ y) & 0xF0);
      p[3] = 255;
    }
  unsigned char* out = nullptr;
  const int size = SAVETOMEM_JPEG2000(&im, 25, &out);
  if (size > 0) encoded.assign(out, out + size);
  free(out);
  ImageFree(&im);
}

// ---- The peer: the library's own calls with a plain memory stream.

struct Source {
  const unsigned char* data;
  size_t size, pos;
};

OPJ_SIZE_T SourceRead(void* buffer, OPJ_SIZE_T bytes, void* user) {
  Source* s = (Source*)user;
  if (s->pos >= s->size) return (OPJ_SIZE_T)-1;
  if (bytes > s->size - s->pos) bytes = s->size - s->pos;
  memcpy(buffer, s->data + s->pos, bytes);
  s->pos += bytes;
  return bytes;
}

OPJ_OFF_T SourceSkip(OPJ_OFF_T bytes, void* user) {
  ((Source*)user)->pos += bytes;
  return bytes;
}

OPJ_BOOL SourceSeek(OPJ_OFF_T position, void* user) {
  ((Source*)user)->pos = (size_t)position;
  return OPJ_TRUE;
}

unsigned char* PeerDecode(const unsigned char* data, size_t size) {
  opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_JP2);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  opj_setup_decoder(codec, &parameters);
  Source source = {data, size, 0};
  opj_stream_t* stream = opj_stream_default_create(OPJ_TRUE);
  opj_stream_set_read_function(stream, SourceRead);
  opj_stream_set_skip_function(stream, SourceSkip);
  opj_stream_set_seek_function(stream, SourceSeek);
  opj_stream_set_user_data(stream, &source, nullptr);
  opj_stream_set_user_data_length(stream, size);
  opj_image_t* image = nullptr;
  unsigned char* rgba = nullptr;
  if (opj_read_header(stream, codec, &image) && opj_decode(codec, stream, image) &&
      opj_end_decompress(codec, stream) && image->numcomps == 3) {
    const size_t count = (size_t)image->comps[0].w * image->comps[0].h;
    rgba = (unsigned char*)malloc(count * 4);
    const OPJ_INT32 *r = image->comps[0].data, *g = image->comps[1].data, *b = image->comps[2].data;
    for (size_t i = 0; i < count; i++) {
      rgba[i * 4] = (unsigned char)r[i];
      rgba[i * 4 + 1] = (unsigned char)g[i];
      rgba[i * 4 + 2] = (unsigned char)b[i];
      rgba[i * 4 + 3] = 255;
    }
  }
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  return rgba;
}

void Register() {
  MakeInput();
  if (encoded.empty()) return;
  benchmark::RegisterBenchmark("jpeg2000_read_memory/512x512_q25", [](benchmark::State& s) {
    for (auto _ : s) {
      IMAGE_DATAS im{};
      READ_JPEG2000(encoded.data(), encoded.size(), &im, 0);
      benchmark::DoNotOptimize(im.data);
      if (im.data == nullptr) s.SkipWithError("decode failed");
      ImageFree(&im);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("openjpeg_decode_rgba/512x512_q25", [](benchmark::State& s) {
    for (auto _ : s) {
      unsigned char* rgba = PeerDecode(encoded.data(), encoded.size());
      benchmark::DoNotOptimize(rgba);
      if (rgba == nullptr) s.SkipWithError("decode failed");
      free(rgba);
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("JPEG 2000 memory read 512x512 q25 vs OpenJPEG calls", "jpeg2000_read_memory/512x512_q25",
          "openjpeg_decode_rgba/512x512_q25", 1.05);
}

const BenchSetup setup(Register);

}  // namespace
