// The JPEG 2000 peers' decode: OpenJPEG's own calls on a plain memory stream,
// three components interleaved into RGBA with alpha 255.
#pragma once

#include <openjpeg.h>
#include <stdlib.h>
#include <string.h>

namespace openjpeg_peer {

struct Source {
  const unsigned char* data;
  size_t size, pos;
};

inline OPJ_SIZE_T SourceRead(void* buffer, OPJ_SIZE_T bytes, void* user) {
  Source* s = (Source*)user;
  if (s->pos >= s->size) return (OPJ_SIZE_T)-1;
  if (bytes > s->size - s->pos) bytes = s->size - s->pos;
  memcpy(buffer, s->data + s->pos, bytes);
  s->pos += bytes;
  return bytes;
}

inline OPJ_OFF_T SourceSkip(OPJ_OFF_T bytes, void* user) {
  ((Source*)user)->pos += bytes;
  return bytes;
}

inline OPJ_BOOL SourceSeek(OPJ_OFF_T position, void* user) {
  ((Source*)user)->pos = (size_t)position;
  return OPJ_TRUE;
}

// The RGBA pixels (malloc'ed) and their count; null when the library fails or
// the picture does not have three components.
inline unsigned char* DecodeRGBA(const unsigned char* data, size_t size, size_t* pixels) {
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
  size_t count = 0;
  if (opj_read_header(stream, codec, &image) && opj_decode(codec, stream, image) &&
      opj_end_decompress(codec, stream) && image->numcomps == 3) {
    count = (size_t)image->comps[0].w * image->comps[0].h;
    rgba = (unsigned char*)malloc(count * 4);
    const OPJ_INT32 *r = image->comps[0].data, *g = image->comps[1].data, *b = image->comps[2].data;
    for (size_t i = 0; rgba && i < count; i++) {
      rgba[i * 4] = (unsigned char)r[i];
      rgba[i * 4 + 1] = (unsigned char)g[i];
      rgba[i * 4 + 2] = (unsigned char)b[i];
      rgba[i * 4 + 3] = 255;
    }
  }
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  if (pixels) *pixels = rgba ? count : 0;
  return rgba;
}

}  // namespace openjpeg_peer
