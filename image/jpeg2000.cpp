// JPEG 2000 reading and writing over OpenJPEG: codec choice, memory streams, the
// library image to record (and back), alpha modes and stored-block framing.
#include "image/jpeg2000.h"

#include <openjpeg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/debuglog.h"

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

// ---- What a codestream will cost the library, read from its markers before the
// library sees them: the library's header reader alone keeps bookkeeping for every
// tile, and its decoder keeps four bytes a sample plus structures for every
// precinct and code block, all allocated before any picture data is read.

// The library's bookkeeping, measured on its 2.5 release and rounded up: per tile
// (with its tile-part index), per tile and component, per code block (with its
// segment list and tag-tree nodes), per precinct of a band, per packet slot.
constexpr size_t kTileBytes = 16 << 10;
constexpr size_t kTileComponentBytes = 1536;
constexpr size_t kCodeBlockBytes = 640;
constexpr size_t kPrecinctBytes = 256;
constexpr size_t kPacketBytes = 2;
// The library visits every packet slot (layers x precincts x components) of a
// tile, present in the data or not; the structures bound it only loosely.
constexpr uint64_t kMaxPackets = 1 << 22;
// A tile present in the stream takes at least its SOT and SOD markers.
constexpr size_t kTilePartBytes = 14;
// Tiles that need not be present in the data (a short stream decodes its first tiles).
constexpr uint64_t kFreeTiles = 4096;

struct ByteView {
  const unsigned char* data;
  size_t size;
  bool Has(size_t at, size_t n) const { return at <= size && n <= size - at; }
  unsigned U8(size_t at) const { return data[at]; }
  unsigned U16(size_t at) const { return (unsigned)data[at] << 8 | data[at + 1]; }
  uint32_t U32(size_t at) const { return (uint32_t)U16(at) << 16 | U16(at + 2); }
};

// The image and tile size segment and the smallest code blocks and precincts, the
// most decomposition levels and quality layers of every coding-style segment of
// the main and tile-part headers (the library may apply any of them to any tile).
struct Codestream {
  uint32_t x0, y0, x1, y1, tx0, ty0, tdx, tdy;
  unsigned components;
  unsigned dx[4], dy[4];  // sampling of the first components (no more are accepted)
  unsigned levels = 0, layers = 1;
  unsigned codeBlockX = 6, codeBlockY = 6;   // exponents of the code-block size
  unsigned precinctX = 15, precinctY = 15;   // exponents of the precinct size
};

// Reads the coding style parameters of a COD or COC segment from `at`; false when
// they can't hold.
bool ReadStyle(const ByteView& v, size_t at, size_t end, bool precincts, Codestream* cs) {
  if (at + 5 > end) return false;
  const unsigned levels = v.U8(at), xcb = v.U8(at + 1) + 2, ycb = v.U8(at + 2) + 2;
  if (levels > 32 || xcb > 10 || ycb > 10 || xcb + ycb > 12) return false;
  if (levels > cs->levels) cs->levels = levels;
  if (xcb < cs->codeBlockX) cs->codeBlockX = xcb;
  if (ycb < cs->codeBlockY) cs->codeBlockY = ycb;
  if (!precincts) return true;
  if (at + 5 + levels + 1 > end) return false;
  for (unsigned r = 0; r <= levels; r++) {
    const unsigned pp = v.U8(at + 5 + r), px = pp & 15, py = pp >> 4;
    if (px < cs->precinctX) cs->precinctX = px;
    if (py < cs->precinctY) cs->precinctY = py;
  }
  return true;
}

// Reads a header's segments from `at` up to the first SOT (main header) or SOD
// (tile-part header); `at` is left on that marker. False on a damaged segment.
bool ReadSegments(const ByteView& v, size_t* at, unsigned stopMarker, Codestream* cs) {
  size_t p = *at;
  while (v.Has(p, 2)) {
    const unsigned marker = v.U16(p);
    if (marker == stopMarker) {
      *at = p;
      return true;
    }
    if (!v.Has(p, 4) || (marker >> 8) != 0xFF) return false;
    const size_t length = v.U16(p + 2), end = p + 2 + length;
    if (length < 2 || !v.Has(p + 2, length)) return false;
    if (marker == 0xFF52 && length >= 12) {  // COD: Scod, order, layers, transform, then the style
      const unsigned layers = v.U16(p + 6);
      if (layers > cs->layers) cs->layers = layers;
      if (!ReadStyle(v, p + 9, end, (v.U8(p + 4) & 1) != 0, cs)) return false;
    } else if (marker == 0xFF53) {  // COC: component (1 or 2 bytes), Scoc, the style
      const size_t style = p + 4 + (cs->components < 257 ? 1 : 2);
      if (style + 1 > end || !ReadStyle(v, style + 1, end, (v.U8(style) & 1) != 0, cs)) return false;
    }
    p = end;
  }
  *at = p;
  return false;
}

// Parses the codestream at v: the size segment, the main header, then each
// tile-part header found through the tile-part lengths, up to the first that is
// cut short or damaged (where the library stops too). False when the size segment
// is missing or damaged, or a main header segment runs past its length.
bool ReadCodestream(const ByteView& v, Codestream* cs) {
  if (!v.Has(0, 4 + 38) || v.U16(0) != 0xFF4F || v.U16(2) != 0xFF51) return false;
  const size_t length = v.U16(4);
  cs->x1 = v.U32(8), cs->y1 = v.U32(12), cs->x0 = v.U32(16), cs->y0 = v.U32(20);
  cs->tdx = v.U32(24), cs->tdy = v.U32(28), cs->tx0 = v.U32(32), cs->ty0 = v.U32(36);
  cs->components = v.U16(40);
  if (cs->components == 0 || length != 38 + 3 * (size_t)cs->components || !v.Has(4, length)) return false;
  if (cs->x0 >= cs->x1 || cs->y0 >= cs->y1 || cs->tdx == 0 || cs->tdy == 0 || cs->tx0 > cs->x0 || cs->ty0 > cs->y0)
    return false;
  for (unsigned c = 0; c < cs->components && c < 4; c++) {
    cs->dx[c] = v.U8(42 + 3 * c + 1);
    cs->dy[c] = v.U8(42 + 3 * c + 2);
    if (cs->dx[c] == 0 || cs->dy[c] == 0) return false;
  }
  size_t at = 4 + length;
  if (!ReadSegments(v, &at, 0xFF90, cs)) return false;
  while (v.Has(at, 12) && v.U16(at) == 0xFF90) {
    const uint32_t part = v.U32(at + 6);  // tile-part length from its SOT; 0: up to the end
    size_t header = at + 12;
    if (!ReadSegments(v, &header, 0xFF93, cs)) break;
    if (part == 0 || part < 14 || !v.Has(at, part)) break;
    at += part;
  }
  return true;
}

uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// Bytes of the library's structures for one component of a tile of w x h
// samples: the precincts and code blocks of every resolution and band. Adds the
// precincts to *packets (one packet slot each for every layer).
uint64_t StructureBytes(uint64_t w, uint64_t h, const Codestream& cs, uint64_t* packets) {
  uint64_t bytes = 0;
  for (unsigned r = 0; r <= cs.levels; r++) {
    const unsigned shift = cs.levels - r;
    const uint64_t rw = CeilDiv(w, (uint64_t)1 << shift), rh = CeilDiv(h, (uint64_t)1 << shift);
    // Above the lowest resolution a band is half the resolution, its precincts too.
    const unsigned px = r == 0 || cs.precinctX == 0 ? cs.precinctX : cs.precinctX - 1;
    const unsigned py = r == 0 || cs.precinctY == 0 ? cs.precinctY : cs.precinctY - 1;
    const uint64_t bw = r == 0 ? rw : CeilDiv(rw, 2), bh = r == 0 ? rh : CeilDiv(rh, 2);
    const unsigned bands = r == 0 ? 1 : 3;
    const uint64_t precincts =
        (CeilDiv(rw, (uint64_t)1 << cs.precinctX) + 1) * (CeilDiv(rh, (uint64_t)1 << cs.precinctY) + 1);
    const unsigned cbx = cs.codeBlockX < px ? cs.codeBlockX : px, cby = cs.codeBlockY < py ? cs.codeBlockY : py;
    const uint64_t blocks = (CeilDiv(bw, (uint64_t)1 << cbx) + 1) * (CeilDiv(bh, (uint64_t)1 << cby) + 1);
    bytes += bands * (precincts * kPrecinctBytes + blocks * kCodeBlockBytes);
    *packets += precincts;
  }
  return bytes;
}

// Whether the data (a JP2 file's codestream, or a bare one from its start) gives
// a picture that the record takes and that the library decodes within the cap:
// one, three or four full-size components (after the JP2 palette, if any), the
// library's samples (four bytes each, a tile's own on top of the picture's when
// tiled) with its bookkeeping and structures within the cap, the structures
// alone within a sixteenth of it (they cost time as well; 64 x 64 code blocks
// take 0.16 bytes a sample), at most kMaxPackets packet slots, and no more tiles
// than the data can hold.
// The picture's size and component count, and the bytes the library's samples,
// bookkeeping and structures take; false for what WithinCap refuses on other
// grounds than that sum.
bool Measure(const ByteView& stream, size_t palette, uint64_t* width, uint64_t* height, unsigned* components,
             uint64_t* work) {
  Codestream cs;
  if (!ReadCodestream(stream, &cs)) return false;
  const unsigned outputs = palette != 0 ? (unsigned)palette : cs.components;
  if (outputs != 1 && outputs != 3 && outputs != 4) return false;
  if (cs.components != 1 && cs.components != 3 && cs.components != 4) return false;
  for (unsigned c = 0; c < cs.components; c++)
    if (cs.dx[c] != 1 || cs.dy[c] != 1) return false;
  const uint64_t w = cs.x1 - cs.x0, h = cs.y1 - cs.y0;
  if (ImageBytes((long long)w, (long long)h, outputs == 1 ? 1 : 4) == 0) return false;
  // The library takes at most 65535 tiles.
  const uint64_t tilesX = CeilDiv(cs.x1 - cs.tx0, cs.tdx), tilesY = CeilDiv(cs.y1 - cs.ty0, cs.tdy);
  if (tilesX > 65535 || tilesY > 65535 || tilesX * tilesY > 65535) return false;
  const uint64_t tiles = tilesX * tilesY;
  if (tiles > kFreeTiles && tiles > stream.size / kTilePartBytes) return false;
  // The largest tile: the whole picture when it holds one tile.
  const uint64_t tw = cs.tdx < w ? cs.tdx : w, th = cs.tdy < h ? cs.tdy : h;
  uint64_t packets = 0;
  uint64_t structures = tiles * (kTileBytes + cs.components * kTileComponentBytes);
  structures += cs.components * StructureBytes(tw, th, cs, &packets);
  const uint64_t slots = (uint64_t)(cs.layers + 1) * packets * cs.components;
  structures += slots * kPacketBytes;
  if (structures > (uint64_t)IMAGE_MAX_BYTES / 16 || slots > kMaxPackets) return false;
  uint64_t samples = (uint64_t)cs.components * w * h * 4;
  if (tiles > 1) samples += (uint64_t)cs.components * tw * th * 4;
  if (palette != 0) samples += (uint64_t)palette * w * h * 4;  // the palette's new components
  *width = w;
  *height = h;
  *components = outputs;
  *work = samples + structures;
  return true;
}

bool WithinCap(const ByteView& stream, size_t palette) {
  uint64_t w = 0, h = 0, work = 0;
  unsigned components = 0;
  return Measure(stream, palette, &w, &h, &components, &work) && work <= (uint64_t)IMAGE_MAX_BYTES;
}

// The JP2 file's codestream (its first contiguous codestream box, read to the end
// of the data as the library reads it) and its palette's column count; false
// without a codestream box.
bool FindCodestream(const ByteView& v, ByteView* stream, size_t* palette) {
  *palette = 0;
  size_t at = 0;
  while (v.Has(at, 8)) {
    uint64_t length = v.U32(at);
    const uint32_t type = v.U32(at + 4);
    size_t header = 8;
    if (length == 1) {
      if (!v.Has(at, 16)) return false;
      length = (uint64_t)v.U32(at + 8) << 32 | v.U32(at + 12);
      header = 16;
    } else if (length == 0) {
      length = v.size - at;
    }
    if (length < header) return false;
    if (type == 0x6A703263) {  // 'jp2c'
      *stream = ByteView{v.data + at + header, v.size - at - header};
      return true;
    }
    if (type == 0x6A703268) {  // 'jp2h': look for the palette among its boxes
      const size_t end = length > v.size - at ? v.size : at + (size_t)length;
      for (size_t p = at + header; p + 8 <= end;) {
        const uint32_t inner = v.U32(p);
        if (v.U32(p + 4) == 0x70636C72 && p + 11 <= end) *palette = v.U8(p + 10);  // 'pclr': entries, columns
        if (inner < 8) break;
        p += inner;
      }
    }
    if (length > v.size - at) return false;
    at += (size_t)length;
  }
  return false;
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
  // Refuse what the record can't take, or what would cost the library more than
  // the cap, before the library reads a header.
  ByteView codestream{data, size};
  size_t palette = 0;
  if (format == OPJ_CODEC_JP2 && !FindCodestream(ByteView{data, size}, &codestream, &palette)) return false;
  if (!WithinCap(codestream, palette)) {
    Logg("jpeg2000", "refused: damaged size segment, unsupported components, or past the size cap");
    return false;
  }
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
  // The library's header must agree with the one checked above.
  ok = ok && (decoded->numcomps == 1 || decoded->numcomps == 3 || decoded->numcomps == 4) &&
       ImageBytes((long long)decoded->x1 - decoded->x0, (long long)decoded->y1 - decoded->y0,
                  decoded->numcomps == 1 ? 1 : 4) != 0;
  ok = ok && opj_decode(codec, stream, decoded) && opj_end_decompress(codec, stream);
  ok = ok && ToRecord(decoded, image, mode, constantAlpha);
  if (stream != nullptr) opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  if (decoded != nullptr) opj_image_destroy(decoded);
  return ok;
}

// The first start of codestream followed by the size marker (FF 4F FF 51) in
// the data; null without one.
const unsigned char* CodestreamStart(const unsigned char* data, size_t size) {
  static const unsigned char kStart[4] = {0xFF, 0x4F, 0xFF, 0x51};
  const unsigned char* p = data;
  const unsigned char* last = data + size - 4;
  while (p <= last && (p = (const unsigned char*)memchr(p, 0xFF, (size_t)(last - p) + 1)) != nullptr) {
    if (memcmp(p, kStart, 4) == 0) return p;
    p++;
  }
  return nullptr;
}

// Chooses the codec: the JP2 signature box type at bytes 4..7, else the first
// start of codestream followed by the size marker.
void Decode(const unsigned char* data, size_t size, IMAGE_DATAS* image, int mode, int constantAlpha) {
  bool ok = false;
  if (data != nullptr && size >= 8) {
    if (memcmp(data + 4, "jP  ", 4) == 0) {
      ok = DecodeWith(OPJ_CODEC_JP2, data, size, image, mode, constantAlpha);
    } else if (const unsigned char* p = CodestreamStart(data, size)) {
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
  if (image == nullptr) return;
  size_t size = 0;
  unsigned char* data = name != nullptr ? ReadWholeFile(name, &size, kMaxData) : nullptr;
  Decode(data, data != nullptr ? size : 0, image, mode, ModeAlpha(mode));
  free(data);
}

void READ_JPEG2000(FILE* file, IMAGE_DATAS* image, int mode) {
  if (image == nullptr) return;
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
  if (image == nullptr) return;
  Decode(data, size, image, mode, ModeAlpha(mode));
}

void READ_JPEG2000(const unsigned char* data, size_t size, IMAGE_DATAS* image, int, int opacity) {
  if (image == nullptr) return;
  Decode(data, size, image, 0, opacity & 255);
}

int READ_JPEG2000_FROM_MEM(const unsigned char* block, size_t available, IMAGE_DATAS* image, int mode) {
  if (image == nullptr) return 0;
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
  if (image == nullptr) return 0;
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

bool JPEG2000DecodeSize(const unsigned char* data, size_t size, int* width, int* height, int* components,
                        unsigned long long* workBytes) {
  if (data == nullptr || size < 8) return false;
  ByteView stream{data, size};
  size_t palette = 0;
  if (memcmp(data + 4, "jP  ", 4) == 0) {
    if (!FindCodestream(ByteView{data, size}, &stream, &palette)) return false;
  } else if (const unsigned char* p = CodestreamStart(data, size)) {
    stream = ByteView{p, size - (size_t)(p - data)};
  } else {
    return false;
  }
  uint64_t w = 0, h = 0, work = 0;
  unsigned outputs = 0;
  if (!Measure(stream, palette, &w, &h, &outputs, &work) || work > (uint64_t)IMAGE_MAX_BYTES) return false;
  *width = (int)w;
  *height = (int)h;
  *components = (int)outputs;
  *workBytes = work;
  return true;
}

opj_image* convert(IMAGE_DATAS* image, opj_cparameters* parameters) {
  if (image == nullptr || image->data == nullptr || parameters == nullptr) return nullptr;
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
  if (out == nullptr) return -1;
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
  ok = ok && file.Commit();  // flushes and closes, checking both, then renames
  free(bytes.data);
  if (!ok) Logg("jpeg2000", "could not write the file");
  return ok ? 0 : 1;
}

int WRITE_JPEG2000(FILE* file, IMAGE_DATAS* image, int quality) {
  MemoryOut bytes;
  if (file == nullptr || Encode(image, quality, &bytes) != 0) return 1;
  const uint32_t length = (uint32_t)bytes.length;
  const unsigned char word[4] = {(unsigned char)length, (unsigned char)(length >> 8), (unsigned char)(length >> 16),
                                 (unsigned char)(length >> 24)};
  // Buffered bytes reach the file (or fail to) only when flushed.
  const bool ok = fwrite(word, 1, 4, file) == 4 && fwrite(bytes.data, 1, bytes.length, file) == bytes.length &&
                  fflush(file) == 0 && !ferror(file);
  free(bytes.data);
  if (!ok) Logg("jpeg2000", "could not write the block");
  return ok ? 0 : 1;
}
