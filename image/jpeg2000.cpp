// JPEG 2000 reading and writing over OpenJPEG: codec choice, memory streams, the
// library image to record (and back), alpha modes and stored-block framing.
#include "image/jpeg2000.h"

#include <openjpeg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

int JPEG2000_Opacity = 255;
int JPEG2000_r = 0;
int JPEG2000_g = 0;
int JPEG2000_b = 0;

namespace {

// Stored blocks and whole files above this are refused before anything is read.
const size_t kMaxData = (size_t)IMAGE_MAX_BYTES;

void Silent(const char*, void*) {}

void SilenceCodec(opj_codec_t* codec) {
  opj_set_info_handler(codec, Silent, nullptr);
  opj_set_warning_handler(codec, Silent, nullptr);
  opj_set_error_handler(codec, Silent, nullptr);
}

// ---- Input stream over a block of memory. Positions past the end behave as they
// do in a file: seeking there succeeds and the next read reports the end.

struct MemoryIn {
  const unsigned char* data;
  OPJ_UINT64 size;
  OPJ_UINT64 pos;
};

OPJ_SIZE_T InRead(void* buffer, OPJ_SIZE_T bytes, void* user) {
  MemoryIn* in = (MemoryIn*)user;
  if (in->pos >= in->size) return (OPJ_SIZE_T)-1;
  OPJ_UINT64 left = in->size - in->pos;
  if ((OPJ_UINT64)bytes > left) bytes = (OPJ_SIZE_T)left;
  memcpy(buffer, in->data + in->pos, bytes);
  in->pos += bytes;
  return bytes;
}

OPJ_OFF_T InSkip(OPJ_OFF_T bytes, void* user) {
  MemoryIn* in = (MemoryIn*)user;
  if (bytes < 0 ? (OPJ_UINT64)0 - (OPJ_UINT64)bytes > in->pos : (OPJ_UINT64)bytes > UINT64_MAX / 2 - in->pos) return -1;
  in->pos += bytes;
  return bytes;
}

OPJ_BOOL InSeek(OPJ_OFF_T position, void* user) {
  if (position < 0) return OPJ_FALSE;
  ((MemoryIn*)user)->pos = (OPJ_UINT64)position;
  return OPJ_TRUE;
}

// ---- Output stream into a growing malloc buffer. The JP2 writer seeks back to
// fill in box lengths, so writes can land anywhere; a gap reads as zeros.

struct MemoryOut {
  unsigned char* data;
  size_t length;    // bytes written so far (the furthest position reached)
  size_t capacity;
  size_t pos;
  bool failed;
};

bool Reserve(MemoryOut* out, size_t end) {
  if (end <= out->capacity) return true;
  size_t capacity = out->capacity ? out->capacity : 65536;
  while (capacity < end) {
    if (capacity > SIZE_MAX / 2) return false;
    capacity *= 2;
  }
  unsigned char* data = (unsigned char*)realloc(out->data, capacity);
  if (data == nullptr) return false;
  out->data = data;
  out->capacity = capacity;
  return true;
}

OPJ_SIZE_T OutWrite(void* buffer, OPJ_SIZE_T bytes, void* user) {
  MemoryOut* out = (MemoryOut*)user;
  if (bytes > kMaxData * 2 || out->pos > kMaxData * 2 || !Reserve(out, out->pos + bytes)) {
    out->failed = true;
    return (OPJ_SIZE_T)-1;
  }
  if (out->pos > out->length) memset(out->data + out->length, 0, out->pos - out->length);
  memcpy(out->data + out->pos, buffer, bytes);
  out->pos += bytes;
  if (out->pos > out->length) out->length = out->pos;
  return bytes;
}

OPJ_OFF_T OutSkip(OPJ_OFF_T bytes, void* user) {
  MemoryOut* out = (MemoryOut*)user;
  if (bytes < 0 ? (OPJ_UINT64)0 - (OPJ_UINT64)bytes > out->pos : (size_t)bytes > kMaxData * 2) return -1;
  out->pos += bytes;
  return bytes;
}

OPJ_BOOL OutSeek(OPJ_OFF_T position, void* user) {
  if (position < 0 || (OPJ_UINT64)position > kMaxData * 2) return OPJ_FALSE;
  ((MemoryOut*)user)->pos = (size_t)position;
  return OPJ_TRUE;
}

// ---- Decoding

// The fourth byte that an alpha mode gives every pixel of a three-component
// picture, or -1 for the modes that look at the pixel (1 and 7).
int ModeAlpha(int mode) {
  switch (mode) {
    case JPEG2000_ALPHA_BLACK:
    case JPEG2000_ALPHA_KEY: return -1;
    case JPEG2000_ALPHA_128: return 128;
    case JPEG2000_ALPHA_70: return 70;
    case JPEG2000_ALPHA_150: return 150;
    case JPEG2000_ALPHA_OPACITY: return JPEG2000_Opacity & 255;
    default: return 255;
  }
}

void Failed(IMAGE_DATAS* image) {
  image->data = nullptr;
  image->width = image->height = 0;
}

// Turns the decoded image into the record; false when it has a component count
// other than 1, 3 or 4, a component that differs from the picture's size or from
// component 0's sampling, missing samples, or a size past the cap.
bool ToRecord(const opj_image_t* decoded, IMAGE_DATAS* image, int mode, int constantAlpha) {
  const OPJ_UINT32 n = decoded->numcomps;
  if (n != 1 && n != 3 && n != 4) return false;
  const long long w = (long long)decoded->x1 - decoded->x0, h = (long long)decoded->y1 - decoded->y0;
  const size_t bytes = ImageBytes(w, h, n == 1 ? 1 : 4);
  if (bytes == 0) return false;
  const opj_image_comp_t* comps = decoded->comps;
  for (OPJ_UINT32 c = 0; c < n; c++)
    if (comps[c].data == nullptr || comps[c].w != (OPJ_UINT32)w || comps[c].h != (OPJ_UINT32)h ||
        comps[c].dx != comps[0].dx || comps[c].dy != comps[0].dy)
      return false;
  unsigned char* out = (unsigned char*)malloc(bytes);
  if (out == nullptr) return false;

  const size_t count = (size_t)(w * h);
  const OPJ_INT32* r = comps[0].data;
  if (n == 1) {
    for (size_t i = 0; i < count; i++) out[i] = (unsigned char)r[i];
  } else {
    const OPJ_INT32* g = comps[1].data;
    const OPJ_INT32* b = comps[2].data;
    unsigned char* o = out;
    if (n == 4) {
      const OPJ_INT32* a = comps[3].data;
      for (size_t i = 0; i < count; i++, o += 4)
        o[0] = (unsigned char)r[i], o[1] = (unsigned char)g[i], o[2] = (unsigned char)b[i], o[3] = (unsigned char)a[i];
    } else if (constantAlpha >= 0) {
      const unsigned char a = (unsigned char)constantAlpha;
      for (size_t i = 0; i < count; i++, o += 4)
        o[0] = (unsigned char)r[i], o[1] = (unsigned char)g[i], o[2] = (unsigned char)b[i], o[3] = a;
    } else {
      const int kr = JPEG2000_r, kg = JPEG2000_g, kb = JPEG2000_b;
      for (size_t i = 0; i < count; i++, o += 4) {
        o[0] = (unsigned char)r[i], o[1] = (unsigned char)g[i], o[2] = (unsigned char)b[i];
        if (mode == JPEG2000_ALPHA_BLACK)
          o[3] = o[0] + o[1] + o[2] >= 10 ? 255 : 0;
        else
          o[3] = o[0] == kr && o[1] == kg && o[2] == kb ? 0 : 255;
      }
    }
  }
  image->data = out;
  image->width = (int)w;
  image->height = (int)h;
  image->alpha = n == 4 ? 1 : 0;
  image->grayscale = n == 1 ? 1 : 0;
  return true;
}

// One decode with the chosen codec; false when the library fails or the header
// promises a picture past the cap.
bool DecodeWith(OPJ_CODEC_FORMAT format, const unsigned char* data, size_t size, IMAGE_DATAS* image, int mode,
                int constantAlpha) {
  opj_codec_t* codec = opj_create_decompress(format);
  if (codec == nullptr) return false;
  SilenceCodec(codec);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  MemoryIn in = {data, size, 0};
  opj_stream_t* stream = nullptr;
  opj_image_t* decoded = nullptr;
  bool ok = opj_setup_decoder(codec, &parameters) != 0;
  if (ok) {
    OPJ_SIZE_T chunk = size < 4096 ? 4096 : (size > OPJ_J2K_STREAM_CHUNK_SIZE ? OPJ_J2K_STREAM_CHUNK_SIZE : size);
    stream = opj_stream_create(chunk, OPJ_STREAM_READ);
    ok = stream != nullptr;
  }
  if (ok) {
    opj_stream_set_read_function(stream, InRead);
    opj_stream_set_skip_function(stream, InSkip);
    opj_stream_set_seek_function(stream, InSeek);
    opj_stream_set_user_data(stream, &in, nullptr);
    opj_stream_set_user_data_length(stream, size);
    ok = opj_read_header(stream, codec, &decoded) != 0 && decoded != nullptr;
  }
  // Refuse a picture past the cap before the library allocates its samples.
  ok = ok && ImageBytes((long long)decoded->x1 - decoded->x0, (long long)decoded->y1 - decoded->y0,
                        decoded->numcomps == 1 ? 1 : 4) != 0;
  ok = ok && opj_decode(codec, stream, decoded) && opj_end_decompress(codec, stream);
  ok = ok && ToRecord(decoded, image, mode, constantAlpha);
  if (stream != nullptr) opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  if (decoded != nullptr) opj_image_destroy(decoded);
  return ok;
}

// Chooses the codec: the JP2 signature box type at bytes 4..7, else the first
// start of codestream followed by the size marker (FF 4F FF 51).
void Decode(const unsigned char* data, size_t size, IMAGE_DATAS* image, int mode, int constantAlpha) {
  bool ok = false;
  if (data != nullptr && size >= 8) {
    if (memcmp(data + 4, "jP  ", 4) == 0) {
      ok = DecodeWith(OPJ_CODEC_JP2, data, size, image, mode, constantAlpha);
    } else {
      static const unsigned char kStart[4] = {0xFF, 0x4F, 0xFF, 0x51};
      const unsigned char* p = data;
      const unsigned char* last = data + size - 4;
      while (p <= last && (p = (const unsigned char*)memchr(p, 0xFF, (size_t)(last - p) + 1)) != nullptr) {
        if (memcmp(p, kStart, 4) == 0) break;
        p++;
      }
      if (p != nullptr && p <= last)
        ok = DecodeWith(OPJ_CODEC_J2K, p, size - (size_t)(p - data), image, mode, constantAlpha);
    }
  }
  if (!ok) Failed(image);
}

int32_t LittleInt(const unsigned char* p) {
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

// ---- Encoding

// Resolution levels: six, fewer when the smaller side is under 32 pixels, since
// every level needs at least one sample in each direction.
int Resolutions(int width, int height) {
  int side = width < height ? width : height, levels = 1;
  while (levels < 6 && side >= (2 << (levels - 1))) levels++;
  return levels;
}

// Encodes the record as a JP2 file into out (emptied first). 0 with the bytes in
// out, -1 when nothing was produced, -666 when the output stream could not be
// opened. The library's image, compressor and stream are released in every case.
int Encode(IMAGE_DATAS* image, int quality, MemoryOut* out) {
  *out = MemoryOut{nullptr, 0, 0, 0, false};
  if (image == nullptr || image->data == nullptr || image->width < 1 || image->height < 1) return -1;
  if (quality < 1) quality = 1;
  if (quality > 100) quality = 100;

  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  char comment[128];
  snprintf(comment, sizeof comment, "OpenJPEG version %s", opj_version());
  parameters.cp_comment = comment;
  opj_image_t* converted = convert(image, &parameters);
  if (converted == nullptr) return -1;
  parameters.tcp_mct = converted->numcomps >= 3 ? 1 : 0;
  parameters.cp_disto_alloc = 1;
  parameters.tcp_numlayers = 1;
  parameters.tcp_rates[0] = 100.0f / (float)quality;
  parameters.numresolution = Resolutions(image->width, image->height);

  int result = -1;
  opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
  if (codec != nullptr) {
    SilenceCodec(codec);
    if (opj_setup_encoder(codec, &parameters, converted)) {
      opj_stream_t* stream = opj_stream_create(65536, OPJ_STREAM_WRITE);
      if (stream == nullptr) {
        result = -666;
      } else {
        opj_stream_set_write_function(stream, OutWrite);
        opj_stream_set_skip_function(stream, OutSkip);
        opj_stream_set_seek_function(stream, OutSeek);
        opj_stream_set_user_data(stream, out, nullptr);
        if (opj_start_compress(codec, converted, stream) && opj_encode(codec, stream) &&
            opj_end_compress(codec, stream) && !out->failed && out->length > 0 && out->length <= INT32_MAX)
          result = 0;
        opj_stream_destroy(stream);
      }
    }
    opj_destroy_codec(codec);
  }
  opj_image_destroy(converted);
  if (result != 0) {
    free(out->data);
    *out = MemoryOut{nullptr, 0, 0, 0, false};
  }
  return result;
}

}  // namespace

// ---- Readers

void READ_JPEG2000(const char* name, IMAGE_DATAS* image, int mode) {
  size_t size = 0;
  unsigned char* data = name != nullptr ? ReadWholeFile(name, &size, kMaxData) : nullptr;
  Decode(data, data != nullptr ? size : 0, image, mode, ModeAlpha(mode));
  free(data);
}

void READ_JPEG2000(FILE* file, IMAGE_DATAS* image, int mode) {
  unsigned char word[4];
  if (file == nullptr || fread(word, 1, 4, file) != 4) return Failed(image);
  const int32_t length = LittleInt(word);
  if (length < 0 || (size_t)length > kMaxData) return Failed(image);
  // Read in growing pieces so that a length word promising more than the file
  // holds never allocates more than about twice what is really there.
  unsigned char* data = nullptr;
  size_t got = 0, capacity = 0;
  while (got < (size_t)length) {
    if (got == capacity) {
      size_t next = capacity ? capacity * 2 : 65536;
      if (next > (size_t)length) next = (size_t)length;
      unsigned char* grown = (unsigned char*)realloc(data, next);
      if (grown == nullptr) break;
      data = grown;
      capacity = next;
    }
    size_t read = fread(data + got, 1, capacity - got, file);
    got += read;
    if (read == 0) break;
  }
  if (got == (size_t)length)
    Decode(data, got, image, mode, ModeAlpha(mode));
  else
    Failed(image);
  free(data);
}

void READ_JPEG2000(const unsigned char* data, size_t size, IMAGE_DATAS* image, int mode) {
  Decode(data, size, image, mode, ModeAlpha(mode));
}

void READ_JPEG2000(const unsigned char* data, size_t size, IMAGE_DATAS* image, int, int opacity) {
  Decode(data, size, image, 0, opacity & 255);
}

int READ_JPEG2000_FROM_MEM(const unsigned char* block, size_t available, IMAGE_DATAS* image, int mode) {
  if (block == nullptr || available < 4) {
    Failed(image);
    return 0;
  }
  const int32_t length = LittleInt(block);
  if (length < 0 || (size_t)length > available - 4)
    Failed(image);
  else
    Decode(block + 4, (size_t)length, image, mode, ModeAlpha(mode));
  return 0;
}

int READ_JPEG2000_FROM_MEM(const unsigned char* block, IMAGE_DATAS* image, int mode) {
  if (block == nullptr) {
    Failed(image);
    return 0;
  }
  const int32_t length = LittleInt(block);
  if (length < 0 || (size_t)length > kMaxData)
    Failed(image);
  else
    Decode(block + 4, (size_t)length, image, mode, ModeAlpha(mode));
  return 0;
}

// ---- Writers

opj_image* convert(IMAGE_DATAS* image, opj_cparameters* parameters) {
  if (image == nullptr || image->data == nullptr) return nullptr;
  const int n = image->grayscale ? 1 : (image->alpha ? 4 : 3);
  const size_t count = ImageBytes(image->width, image->height, 1);
  if (count == 0 || ImageBytes(image->width, image->height, n == 1 ? 1 : 4) == 0) return nullptr;
  const int dx = parameters->subsampling_dx, dy = parameters->subsampling_dy;
  const int x0 = parameters->image_offset_x0, y0 = parameters->image_offset_y0;
  if (dx < 1 || dy < 1 || x0 < 0 || y0 < 0) return nullptr;
  const long long x1 = x0 + (long long)(image->width - 1) * dx + 1;
  const long long y1 = y0 + (long long)(image->height - 1) * dy + 1;
  if (x1 > UINT32_MAX || y1 > UINT32_MAX) return nullptr;

  opj_image_cmptparm_t comps[4];
  memset(comps, 0, sizeof comps);
  for (int c = 0; c < n; c++) {
    comps[c].dx = (OPJ_UINT32)dx;
    comps[c].dy = (OPJ_UINT32)dy;
    comps[c].w = (OPJ_UINT32)image->width;
    comps[c].h = (OPJ_UINT32)image->height;
    comps[c].prec = 8;
    comps[c].sgnd = 0;
  }
  opj_image_t* converted = opj_image_create((OPJ_UINT32)n, comps, n == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
  if (converted == nullptr) return nullptr;
  converted->x0 = (OPJ_UINT32)x0;
  converted->y0 = (OPJ_UINT32)y0;
  converted->x1 = (OPJ_UINT32)x1;
  converted->y1 = (OPJ_UINT32)y1;

  const unsigned char* in = image->data;
  if (n == 1) {
    OPJ_INT32* grey = converted->comps[0].data;
    for (size_t i = 0; i < count; i++) grey[i] = in[i];
  } else {
    for (int c = 0; c < n; c++) {
      OPJ_INT32* plane = converted->comps[c].data;
      for (size_t i = 0; i < count; i++) plane[i] = in[i * 4 + c];
    }
  }
  return converted;
}

int SAVETOMEM_JPEG2000(IMAGE_DATAS* image, int quality, unsigned char** out) {
  MemoryOut bytes;
  const int result = Encode(image, quality, &bytes);
  if (result == -666) return -666;
  if (result != 0) {
    *out = nullptr;
    return -1;
  }
  unsigned char* fitted = (unsigned char*)realloc(bytes.data, bytes.length);
  *out = fitted != nullptr ? fitted : bytes.data;
  return (int)bytes.length;
}

int SAVE_JPEG2000(const char* name, IMAGE_DATAS* image, int quality) {
  MemoryOut bytes;
  if (name == nullptr || Encode(image, quality, &bytes) != 0) return 1;
  CFileReplace file;
  bool ok = file.Begin(name) && fwrite(bytes.data, 1, bytes.length, file.File()) == bytes.length;
  ok = ok && file.Commit();
  free(bytes.data);
  return ok ? 0 : 1;
}

int WRITE_JPEG2000(FILE* file, IMAGE_DATAS* image, int quality) {
  MemoryOut bytes;
  if (file == nullptr || Encode(image, quality, &bytes) != 0) return 1;
  const uint32_t length = (uint32_t)bytes.length;
  const unsigned char word[4] = {(unsigned char)length, (unsigned char)(length >> 8), (unsigned char)(length >> 16),
                                 (unsigned char)(length >> 24)};
  const bool ok = fwrite(word, 1, 4, file) == 4 && fwrite(bytes.data, 1, bytes.length, file) == bytes.length;
  free(bytes.data);
  return ok ? 0 : 1;
}
