// The texture and bump-map sections of scene files: the writer's choice of form
// and its raw, PNG and JPEG 2000 texture entries and raw, packed and JPEG 2000
// bump entries; the reader, which checks a whole section before it fills any
// slot, then decodes the streams on the decoding pool and uploads the slots.
#include <stdlib.h>
#include <string.h>

#include <algorithm>  // Required for: std::sort
#include <vector>

#include "foundation/inflate.h"
#include "image/imagedata.h"
#include "image/jpeg2000.h"
#include "image/png.h"
#include "render/api.h"
#include "scene/sceneio.h"
#include "scene/textureops.h"  // OverglowTexture
#include "scene/texturepool.h"

namespace {

const char* const kTextures = "texture section";
const char* const kBumps = "bump-map section";
const int kEndMark = -1;
const int kNoEntry = -2;
const int kSmallBump = 31;  // JPEG 2000 bump fields of at most this on both sides are left out

bool HasPng(const TextureSlot& t) { return t.Packed && t.PackedSize > 0; }
bool HasJ2K(const TextureSlot& t) { return t.PackedJ2K && t.PackedJ2KSize > 0; }

// Everything a slot owns freed, the record emptied (the renderer's images too).
void ClearSlot(QEL* q, int s, bool bump) {
  TextureSlot& t = bump ? q->BumpMaps[s] : q->Textures[s];
  free(t.Pixels);
  free(t.Reduced);
  free(t.Packed);
  free(t.PackedJ2K);
  free(t.Glow);
  free(t.NormalMap);
  memset(&t, 0, sizeof t);
  t.Opacity = 100;
  t.FullOnRenderer = 1;
  t.AverageColour = 0xFF707070u;
  (bump ? q->ReducedBumpSource : q->ReducedTextureSource)[s] = nullptr;
  if (!q->Renderer) return;
  if (bump) {
    q->Renderer->FreeTexture(s + RENDER_NORMAL_OFFSET);
    q->Renderer->FreeTexture(s + RENDER_DISPLACE_OFFSET);
    q->Renderer->FreeTexture(s + RENDER_HORIZON_OFFSET);
  } else {
    q->Renderer->FreeTexture(s);
    q->Renderer->FreeTexture(s + RENDER_GLOW_OFFSET);
  }
}

// --- Writing -------------------------------------------------------------------

// The slot's pixels for writing: its own, or decoded from its copy into *owned
// (malloc, the caller frees it). Null when it has neither.
const unsigned char* PixelsToWrite(const TextureSlot& t, int* w, int* h, unsigned char** owned) {
  *owned = nullptr;
  if (t.Pixels && ImageBytes(t.Width, t.Height, 4)) {
    *w = t.Width;
    *h = t.Height;
    return t.Pixels;
  }
  IMAGE_DATAS image = {};
  const int alpha = t.Opacity * 255 / 100;
  if (HasJ2K(t))
    READ_JPEG2000(t.PackedJ2K, static_cast<size_t>(t.PackedJ2KSize), &image, 6, alpha);
  else if (HasPng(t))
    _READ_PNG_FROM_MEM(reinterpret_cast<const char*>(t.Packed), t.PackedSize, &image, 6, alpha);
  if (image.data && image.grayscale) {  // four bytes a pixel, the grey in all four
    const size_t n = ImageBytes(image.width, image.height, 1);
    unsigned char* wide = static_cast<unsigned char*>(malloc(n * 4));
    for (size_t i = 0; wide && i < n; ++i) memset(wide + 4 * i, image.data[i], 4);
    free(image.data);
    image.data = wide;
  }
  if (!image.data) return nullptr;
  *owned = image.data;
  *w = image.width;
  *h = image.height;
  return image.data;
}

// The bump slot's heights for writing: its own, or unpacked from its packed copy
// or decoded from its grey JPEG 2000 copy into *owned (malloc).
const unsigned char* HeightsToWrite(const TextureSlot& b, int* w, int* h, unsigned char** owned) {
  *owned = nullptr;
  if (!b.Present) return nullptr;
  if (b.Pixels && ImageBytes(b.Width, b.Height, 1)) {
    *w = b.Width;
    *h = b.Height;
    return b.Pixels;
  }
  const size_t bytes = ImageBytes(b.Width, b.Height, 1);
  if (HasPng(b) && bytes) {
    Inflate record = {2, static_cast<unsigned>(b.PackedSize), static_cast<unsigned>(bytes), b.Packed};
    unsigned char* unpacked = DeflateDatasOrPlain(&record);
    if (!unpacked) return nullptr;
    *owned = static_cast<unsigned char*>(malloc(bytes));
    if (*owned) memcpy(*owned, unpacked, bytes);
    delete[] unpacked;
    *w = b.Width;
    *h = b.Height;
    return *owned;
  }
  if (HasJ2K(b)) {
    IMAGE_DATAS image = {};
    READ_JPEG2000(b.PackedJ2K, static_cast<size_t>(b.PackedJ2KSize), &image, 6);
    if (!image.data || !image.grayscale) {
      free(image.data);
      return nullptr;
    }
    *owned = image.data;
    *w = image.width;
    *h = image.height;
    return image.data;
  }
  return nullptr;
}

void PutSmallFields(SceneOutput* out, const TextureSlot& t) {
  out->PutByte(t.Opacity);
  out->PutByte(t.GlowMode);
  out->PutShort(static_cast<short>(t.GlowColour));
}

// The JPEG 2000 file of an image (malloc) and its length; 0 when the encoder
// gives nothing.
int EncodeJ2K(const unsigned char* data, int w, int h, int alpha, int grey, int quality, unsigned char** out) {
  IMAGE_DATAS image = {const_cast<unsigned char*>(data), w, h, 0, alpha, grey};
  *out = nullptr;
  const int n = SAVETOMEM_JPEG2000(&image, quality, out);
  if (n > 0 && *out) return n;
  free(*out);
  *out = nullptr;
  return 0;
}

void WriteRawTexture(SceneOutput* out, int s, const TextureSlot& t) {
  int w = 0, h = 0;
  unsigned char* owned = nullptr;
  const unsigned char* pixels = PixelsToWrite(t, &w, &h, &owned);
  if (!pixels) w = h = 0;  // an empty entry: the reader leaves the slot empty
  out->PutInt(s);
  out->PutInt(t.TextureKind);
  PutSmallFields(out, t);
  out->PutInt(w);
  out->PutInt(h);
  if (pixels) out->Put(pixels, ImageBytes(w, h, 4));
  free(owned);
}

// JPEG 2000 form: the slot's JPEG 2000 copy, else its pixels encoded when asked
// for, else its PNG copy; the form word tells which was written (2 JPEG 2000,
// 1 PNG). An encoder that gives nothing, without a PNG copy to fall back on,
// writes a zero length (the reader leaves the slot empty).
void WriteJ2KTexture(SceneOutput* out, int s, const TextureSlot& t, int encode, int options) {
  const unsigned char* bytes = nullptr;
  int length = 0, form = 2;
  unsigned char* encoded = nullptr;
  if (HasJ2K(t)) {
    bytes = t.PackedJ2K;
    length = t.PackedJ2KSize;
  } else if (encode && t.Pixels) {
    length = EncodeJ2K(t.Pixels, t.Width, t.Height, t.HasAlpha, 0, (options & 0x4) ? 10 : 50, &encoded);
    bytes = encoded;
  }
  if (length <= 0 && HasPng(t)) {
    bytes = t.Packed;
    length = t.PackedSize;
    form = 1;
  }
  out->PutInt(s);
  out->PutInt((t.TextureKind & 0xFFFF) | form << 16);
  PutSmallFields(out, t);
  out->PutInt(length);
  if (length > 0) out->Put(bytes, static_cast<size_t>(length));
  free(encoded);
}

void WriteBumpHeights(SceneOutput* out, int s, const TextureSlot& b, bool formWord) {
  int w = 0, h = 0;
  unsigned char* owned = nullptr;
  const unsigned char* heights = HeightsToWrite(b, &w, &h, &owned);
  if (!heights) w = h = 0;
  out->PutInt(s);
  out->PutInt(w);
  out->PutInt(h);
  if (formWord) out->PutInt(1);
  if (heights) out->Put(heights, ImageBytes(w, h, 1));
  free(owned);
}

}  // namespace

void SceneTextureHeader(QEL* q, SceneHeader* h, int jpeg2000Form, int options) {
  q->WaitThreads();  // no PNG copy is being made and no slot decoded while writing
  h->TexturesLayout = h->BumpMapsLayout = 0;
  h->J2KTextures = static_cast<unsigned char>(jpeg2000Form ? 1 : 0);
  h->RawTextures = static_cast<unsigned char>((options & 0x800) ? 1 : 0);
  if (options & 0x2) return;
  q->CompleteBumpMap();
  bool any = false, unencoded = false;
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    TextureSlot& t = q->Textures[s];
    if (!t.Present) continue;
    any = true;
    if (!HasPng(t)) {
      h->J2KTextures = 1;
      if (!HasJ2K(t)) unencoded = true;
    }
    if (t.Pixels && t.Width > 0 && t.Height > 0) {  // the colour the trailer carries
      const int w = t.Width, hh = t.Height;
      const int at[5][2] = {{w / 2, hh / 2}, {w / 4, hh / 2}, {3 * w / 4, hh / 2}, {w / 2, hh / 4}, {w / 2, 3 * hh / 4}};
      unsigned sum[4] = {0, 0, 0, 0};
      for (const auto& p : at)
        for (int c = 0; c < 4; ++c) sum[c] += t.Pixels[(static_cast<size_t>(p[1]) * w + p[0]) * 4 + c];
      t.AverageColour = sum[0] / 5 | (sum[1] / 5) << 8 | (sum[2] / 5) << 16 | (sum[3] / 5) << 24;
    }
  }
  if (unencoded) {  // one slot without any copy: the whole section raw
    h->J2KTextures = 0;
    h->RawTextures = 1;
  }
  h->TexturesLayout = any ? 2 : 0;
  for (int s = 0; s < SCENE_SLOTS; ++s)
    if (q->BumpMaps[s].Present) h->BumpMapsLayout = 2;
}

void SceneWriteTextures(QEL* q, SceneOutput* out, int jpeg2000Form, int options) {
  const SceneHeader& h = q->Header;
  if (h.TexturesLayout <= 0) return;
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    const TextureSlot& t = q->Textures[s];
    if (!t.Present) continue;
    if (h.RawTextures) {
      WriteRawTexture(out, s, t);
    } else if (h.J2KTextures) {
      WriteJ2KTexture(out, s, t, jpeg2000Form, options);
    } else {
      out->PutInt(s);
      out->PutInt(t.TextureKind);
      PutSmallFields(out, t);
      out->PutInt(t.PackedSize);
      out->Put(t.Packed, static_cast<size_t>(t.PackedSize));
    }
  }
  out->PutInt(kEndMark);
}

void SceneWriteBumpMaps(QEL* q, SceneOutput* out, int options) {
  const SceneHeader& h = q->Header;
  if (h.BumpMapsLayout <= 0) return;
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    const TextureSlot& b = q->BumpMaps[s];
    if (h.RawTextures) {  // one entry for every present texture
      if (q->Textures[s].Present) WriteBumpHeights(out, s, b, false);
      continue;
    }
    if (!b.Present) continue;
    if (h.StorageForm == 0) {  // the reader takes raw heights
      int w = 0, hh = 0;
      unsigned char* owned = nullptr;
      const bool any = HeightsToWrite(b, &w, &hh, &owned) != nullptr;
      free(owned);
      if (any) WriteBumpHeights(out, s, b, true);
      continue;
    }
    if (h.J2KTextures) {
      if (b.Width <= kSmallBump && b.Height <= kSmallBump) continue;
      const unsigned char* bytes = b.PackedJ2K;
      int length = HasJ2K(b) ? b.PackedJ2KSize : 0;
      unsigned char* encoded = nullptr;
      if (!length) {
        int w = 0, hh = 0;
        unsigned char* owned = nullptr;
        const unsigned char* heights = HeightsToWrite(b, &w, &hh, &owned);
        if (!heights) continue;
        length = EncodeJ2K(heights, w, hh, 0, 1, (options & 0x4) ? 10 : 35, &encoded);
        free(owned);
        bytes = encoded;
      }
      out->PutInt(s);
      out->PutInt(b.Width);
      out->PutInt(b.Height);
      out->PutInt(2);
      out->PutInt(length);
      if (length > 0) out->Put(bytes, static_cast<size_t>(length));
      free(encoded);
      continue;
    }
    // Packed form: the JPEG 2000 copy, the packed copy, or the heights packed now.
    if (HasJ2K(b)) {
      out->PutInt(s);
      out->PutInt(b.Width);
      out->PutInt(b.Height);
      out->PutInt(2);
      out->PutInt(b.PackedJ2KSize);
      out->Put(b.PackedJ2K, static_cast<size_t>(b.PackedJ2KSize));
      continue;
    }
    const unsigned char* payload = b.Packed;
    int length = HasPng(b) ? b.PackedSize : 0;
    Inflate* block = nullptr;
    if (!length) {
      const size_t bytes = b.Pixels ? ImageBytes(b.Width, b.Height, 1) : 0;
      block = bytes ? InflateSub(b.Pixels, static_cast<unsigned>(bytes)) : nullptr;
      if (!block || block->blockType != 2) {
        FreeInflate(block);
        if (bytes) out->failed = 1;  // heights that cannot be stored: no file
        continue;
      }
      payload = block->payload;
      length = static_cast<int>(block->packedLength);
    }
    out->PutInt(s);
    out->PutInt(b.Width);
    out->PutInt(b.Height);
    out->PutInt(1);
    out->PutInt(length);
    out->Put(payload, static_cast<size_t>(length));
    FreeInflate(block);
  }
  out->PutInt(kEndMark);
}

// --- Reading -------------------------------------------------------------------

namespace {

// One entry of a section, held until the whole section has been read.
struct Entry {
  int slot;  // the texture offset added
  int kind;
  int form;  // textures: 0 raw or not given, 1 PNG, 2 JPEG 2000
  unsigned char opacity, glowMode;
  unsigned short glowColour;
  int width, height;
  unsigned char* pixels;  // raw pixels or heights (malloc)
  unsigned char* stream;  // PNG, JPEG 2000 or packed bytes (malloc, one byte longer)
  int streamSize;
  bool j2k;
  bool empty;  // nothing to hold: the slot ends up empty
};

void FreeEntries(std::vector<Entry>& entries) {
  for (Entry& e : entries) {
    free(e.pixels);
    free(e.stream);
  }
  entries.clear();
}

// n bytes into a new buffer one byte longer (keep), or skipped.
bool ReadBlock(SceneReader* in, long long n, bool keep, unsigned char** out, const char* what) {
  *out = nullptr;
  if (n < 0 || n > in->Left()) {
    in->Fail(what, "holds a length running past the end of the file");
    return false;
  }
  if (!keep) return in->Skip(n, what);
  if (!in->Reserve(n + 1, what)) return false;
  *out = static_cast<unsigned char*>(malloc(static_cast<size_t>(n) + 1));
  if (!*out) {
    in->Fail(what, "holds an image that does not fit in memory");
    return false;
  }
  (*out)[n] = 0;
  if (!in->Read(*out, n, what)) {
    free(*out);
    *out = nullptr;
    return false;
  }
  return true;
}

// A slot number read plus the offset, checked against the slots.
bool SlotInRange(SceneReader* in, int raw, int offset, const char* what) {
  if (raw < 0 || raw >= SCENE_SLOTS) {
    in->Fail(what, "has a slot number out of range");
    return false;
  }
  if (raw + offset >= SCENE_SLOTS) {
    in->Fail(what, "holds slots that do not fit above the scene's own");
    return false;
  }
  return true;
}

// width x height x bpp bytes of pixels (0 x 0: none, an empty entry).
bool ReadPixels(SceneReader* in, Entry* e, int bpp, bool keep, const char* what) {
  if (e->width == 0 && e->height == 0) {
    e->empty = true;
    return true;
  }
  const size_t bytes = ImageBytes(e->width, e->height, bpp);
  if (bytes == 0 || static_cast<long long>(bytes) > in->Left()) {
    in->Fail(what, "has an image size that does not fit the file");
    return false;
  }
  return ReadBlock(in, static_cast<long long>(bytes), keep, &e->pixels, what);
}

bool ReadSmallFields(SceneReader* in, Entry* e, const char* what) {
  unsigned char b[4];
  if (!in->Read(b, 4, what)) return false;
  e->opacity = b[0];
  e->glowMode = b[1];
  e->glowColour = static_cast<unsigned short>(b[2] | b[3] << 8);
  return true;
}

// The texture entries of the section into `entries`, all or none.
bool ReadTextureEntries(QEL* q, SceneReader* in, int offset, bool dropAll, std::vector<Entry>& entries) {
  const SceneHeader& h = q->Header;
  const int version = h.TexturesLayout;
  if (version > 2) {
    in->Fail(kTextures, "has a version this reader does not know");
    return false;
  }
  const bool raw = h.RawTextures != 0;
  const bool dropEncoded = dropAll || q->DontLoadTextures;
  for (;;) {
    int slot = 0;
    if (!in->ReadInt(&slot, kTextures)) return false;
    if (slot == kEndMark) return true;
    if (slot == kNoEntry && !raw) continue;
    const bool keep = raw ? !dropAll : !dropEncoded;
    if (keep && !SlotInRange(in, slot, offset, kTextures)) return false;
    if (!keep && slot < 0) {
      in->Fail(kTextures, "has a slot number out of range");
      return false;
    }
    Entry e = {};
    e.slot = slot + offset;
    if (raw) {
      if (!in->ReadInt(&e.kind, kTextures) || !ReadSmallFields(in, &e, kTextures) ||
          !in->ReadInt(&e.width, kTextures) || !in->ReadInt(&e.height, kTextures))
        return false;
      if (!ReadPixels(in, &e, 4, keep, kTextures)) return false;
    } else {
      if (version >= 2) {
        int word = 0;
        if (!in->ReadInt(&word, kTextures)) return false;
        e.kind = static_cast<short>(word & 0xFFFF);
        e.form = static_cast<int>(static_cast<unsigned>(word) >> 16);
        if (e.form > 2) {
          in->Fail(kTextures, "has a stored form this reader does not know");
          return false;
        }
      }
      int length = 0;
      if (!ReadSmallFields(in, &e, kTextures) || !in->ReadInt(&length, kTextures)) return false;
      e.j2k = e.form == 2 || (e.form == 0 && h.J2KTextures);
      if (!ReadBlock(in, length, keep, &e.stream, kTextures)) return false;
      e.streamSize = length;
      e.empty = length == 0;
    }
    if (keep) entries.push_back(e);
  }
}

// The picture size a PNG file's header gives; false without one.
bool PngSize(const unsigned char* p, long long n, long long* width, long long* height) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
  if (!p || n < 24 || memcmp(p, kSignature, 8) != 0 || memcmp(p + 12, "IHDR", 4) != 0) return false;
  *width = (long long)p[16] << 24 | p[17] << 16 | p[18] << 8 | p[19];
  *height = (long long)p[20] << 24 | p[21] << 16 | p[22] << 8 | p[23];
  return true;
}

// What decoding one entry keeps (its pixels, four bytes a texel for textures,
// the heights and the four-byte normal map for bump maps, a texture's glow copy)
// and what the decoding holds while it runs (the decoder's own buffers and the
// picture it makes). A stream the readers refuse before decoding costs nothing.
struct Cost {
  long long kept = 0, work = 0;
};

Cost DecodeCost(const Entry& e, bool bump, bool glow) {
  Cost c;
  long long w = 0, h = 0, work = 0;
  if (e.empty) return c;
  if (e.j2k) {
    int jw = 0, jh = 0, components = 0;
    unsigned long long library = 0;
    if (!JPEG2000DecodeSize(e.stream, static_cast<size_t>(e.streamSize), &jw, &jh, &components, &library)) return c;
    w = jw, h = jh, work = static_cast<long long>(library);
  } else if (!bump && e.stream) {
    if (!PngSize(e.stream, e.streamSize, &w, &h)) return c;
    work = w * (h + 1) * 4;  // the unpacked rows
  } else {
    w = e.width, h = e.height;  // raw heights, or a packed field of the entry's size
    work = e.stream ? w * h : 0;
  }
  const long long texels = w * h;
  if (bump) {
    c.kept = texels * 4 + (e.j2k || e.stream ? texels : 0);  // the normal map, the heights decoded
    c.work = work + texels * 9;  // the picture and the normal map's two slope planes
  } else {
    c.kept = texels * 4 * (glow ? 2 : 1);
    c.work = work + texels * 4;
  }
  return c;
}

// Counts the section's decoded slots in the load's budget before any is decoded:
// what they keep, and the work of as many decodings at once as fit beside it.
// Returns how many may run at once (0 when the entries decode nothing); -1 with
// the reader failed when even one does not fit.
int ReserveDecoding(SceneReader* in, const std::vector<Entry>& entries, bool bump, bool glow, const char* what) {
  long long kept = 0;
  std::vector<long long> work;
  for (const Entry& e : entries) {
    const Cost c = DecodeCost(e, bump, glow);
    kept += c.kept;
    if (c.work > 0) work.push_back(c.work);
  }
  if (!in->Reserve(kept, what)) return -1;
  if (work.empty()) return 0;
  std::sort(work.begin(), work.end(), [](long long a, long long b) { return a > b; });
  long long held = 0;
  int together = 0;
  while (together < (int)work.size() && in->Fits(held + work[together], what)) held += work[together++];
  if (together == 0) {
    in->Fits(work[0], what);  // fails the reader
    return -1;
  }
  return together;
}

// Uploads a raw slot at once with its glow copy (the loading thread).
void UploadRaw(QEL* q, int s) {
  C3DAPIBASE* api = q->Renderer;
  TextureSlot& t = q->Textures[s];
  if (!api || !t.Pixels) return;
  api->CreateTexture(s, t.Width, t.Height, reinterpret_cast<char*>(t.Pixels), t.Width, t.Height, 1);
  if (!q->GlowTextures) return;
  IMAGE_DATAS image = {t.Pixels, t.Width, t.Height, 0, 1, 0};
  unsigned char* glow = OverglowTexture(&image, t.GlowColour, t.GlowMode);
  if (glow)
    api->CreateTexture(s + RENDER_GLOW_OFFSET, t.Width, t.Height, reinterpret_cast<char*>(glow), t.Width, t.Height, 1);
  else
    api->DuplicateTexture(s + RENDER_GLOW_OFFSET, s);
  free(glow);
}

}  // namespace

// A section's entries as read, and how many of them may be decoded at once.
struct SceneTextureEntries {
  std::vector<Entry> list;
  int together = 0;
  bool streams = false;  // a bump entry carried a packed or JPEG 2000 stream
};

void SceneReadTextures(QEL* q, SceneReader* in, SceneTextureLoad* load, unsigned options) {
  if (q->Header.TexturesLayout <= 0) return;
  const bool dropAll = (options & LOAD_NOT_DEFERRED) != 0;
  SceneTextureEntries* read = new SceneTextureEntries;
  load->textures = read;
  if (!ReadTextureEntries(q, in, load->offset, dropAll, read->list)) return;
  // The whole section is good: the decoded pictures count in the load's budget.
  const bool raw = q->Header.RawTextures != 0;
  const bool glow = q->GlowTextures && !(options & LOAD_NO_GLOW);
  if (!raw && !dropAll && !q->DontLoadTextures) {
    read->together = ReserveDecoding(in, read->list, false, glow, kTextures);
    if (read->together > 0) q->DecodeAtOnce = read->together;
  }
}

namespace {

void ApplyTextures(QEL* q, const SceneTextureLoad* load, SceneTextureEntries* read, unsigned options) {
  if (q->Renderer) q->Renderer->SetParams(7, 15);
  const bool dropAll = (options & LOAD_NOT_DEFERRED) != 0;
  const bool raw = q->Header.RawTextures != 0;
  bool filled[SCENE_SLOTS] = {};
  for (Entry& e : read->list) {
    const int s = e.slot;
    ClearSlot(q, s, false);
    filled[s] = true;
    q->TextureUnpacked[s] = raw ? 1 : 0;
    if (e.empty) {
      free(e.pixels);
      free(e.stream);
      continue;
    }
    TextureSlot& t = q->Textures[s];
    t.Present = 1;
    t.TextureKind = e.kind;
    t.StoredFormat = e.form;
    t.Opacity = e.opacity;
    t.GlowMode = e.glowMode;
    t.GlowColour = e.glowColour;
    if (raw) {
      t.Width = e.width;
      t.Height = e.height;
      t.Pixels = e.pixels;
      t.HasAlpha = 1;  // the pixels carry their alpha as they were held
    } else if (e.j2k) {
      t.PackedJ2K = e.stream;
      t.PackedJ2KSize = e.streamSize;
    } else {
      t.Packed = e.stream;
      t.PackedSize = e.streamSize;
    }
    PNG_Opacity = e.opacity * 255 / 100;
  }
  read->list.clear();
  if (dropAll) return;
  const int first = load->offset;
  if (raw) {
    for (int s = first; s < SCENE_SLOTS; ++s)
      if (filled[s] && q->Textures[s].Present) UploadRaw(q, s);
    return;
  }
  if (q->DontLoadTextures) return;  // the encoded entries were dropped
  if (options & LOAD_DEFERRED) {
    for (int s = first; s < SCENE_SLOTS; ++s)
      if (q->Textures[s].Present) q->Textures[s].Status = static_cast<short>(q->TextureStatus[s]);
    return;
  }
  TexturePoolPass(q, first, static_cast<int>(options), LOADTEXTURE_ThreadObj, read->together);
  for (int s = first; s < SCENE_SLOTS; ++s)
    if (q->Textures[s].Present) {
      PNG_Opacity = q->Textures[s].Opacity * 255 / 100;
      UploadDecodedTexture(q, s, static_cast<int>(options));
    }
}

}  // namespace

namespace {

// The bump entries of the section into `entries`, all or none; *streams tells
// whether one carried a packed or JPEG 2000 stream.
bool ReadBumpEntries(QEL* q, SceneReader* in, int offset, bool dropAll, std::vector<Entry>& entries, bool* streams) {
  const SceneHeader& h = q->Header;
  const int version = h.BumpMapsLayout;
  if (version > 2) {
    in->Fail(kBumps, "has a version this reader does not know");
    return false;
  }
  const bool raw = h.RawTextures != 0;
  const bool heightsOnly = !raw && h.StorageForm == 0;
  const bool dropEncoded = dropAll || q->DontLoadTextures;
  for (;;) {
    int slot = 0;
    if (!in->ReadInt(&slot, kBumps)) return false;
    if (slot == kEndMark || (slot < 0 && !raw)) return true;
    const bool keep = raw ? !dropAll : !dropEncoded;
    if (keep && !SlotInRange(in, slot, offset, kBumps)) return false;
    if (!keep && slot < 0) {
      in->Fail(kBumps, "has a slot number out of range");
      return false;
    }
    Entry e = {};
    e.slot = slot + offset;
    if (!in->ReadInt(&e.width, kBumps) || !in->ReadInt(&e.height, kBumps)) return false;
    if (e.width < 0 || e.height < 0) {
      in->Fail(kBumps, "has a negative height-field size");
      return false;
    }
    e.form = 1;
    if (!raw && version >= 2 && !in->ReadInt(&e.form, kBumps)) return false;
    if (raw || heightsOnly) {
      if (!ReadPixels(in, &e, 1, keep, kBumps)) return false;
      if (keep) entries.push_back(e);
      continue;
    }
    int length = 0;
    if (!in->ReadInt(&length, kBumps)) return false;
    if (h.J2KTextures) {
      const bool small = e.width <= kSmallBump && e.height <= kSmallBump;
      if (!ReadBlock(in, length, keep && !small, &e.stream, kBumps)) return false;
      e.j2k = true;
      e.streamSize = length;
      e.empty = small || length == 0;
    } else if (e.form == 2) {
      if (!ReadBlock(in, length, keep, &e.stream, kBumps)) return false;
      e.j2k = true;
      e.streamSize = length;
      e.empty = length == 0;
    } else if (e.form == 1) {
      // The field's size is checked before anything unpacks it.
      const size_t bytes = ImageBytes(e.width, e.height, 1);
      if (bytes == 0 || length <= 0 || bytes > MaxUnpackedSize(static_cast<unsigned>(length))) {
        in->Fail(kBumps, "has a packed height field whose size does not fit its data");
        return false;
      }
      if (!ReadBlock(in, length, keep, &e.stream, kBumps)) return false;
      e.streamSize = length;
    } else {
      in->Fail(kBumps, "has a stored form this reader does not know");
      return false;
    }
    if (!e.empty) *streams = true;
    if (keep) entries.push_back(e);
  }
}

}  // namespace

void SceneReadBumpMaps(QEL* q, SceneReader* in, SceneTextureLoad* load, unsigned options) {
  const SceneHeader& h = q->Header;
  if (h.BumpMapsLayout <= 0) return;
  const bool dropAll = (options & LOAD_NOT_DEFERRED) != 0;
  SceneTextureEntries* read = new SceneTextureEntries;
  load->bumps = read;
  if (!ReadBumpEntries(q, in, load->offset, dropAll, read->list, &read->streams)) return;
  if (!dropAll && !q->DontLoadTextures) {
    read->together = ReserveDecoding(in, read->list, true, false, kBumps);
    if (read->together > 0 && (q->DecodeAtOnce == 0 || read->together < q->DecodeAtOnce))
      q->DecodeAtOnce = read->together;
  }
}

namespace {

void ApplyBumps(QEL* q, const SceneTextureLoad* load, SceneTextureEntries* read, unsigned options) {
  const SceneHeader& h = q->Header;
  const bool dropAll = (options & LOAD_NOT_DEFERRED) != 0;
  for (Entry& e : read->list) {
    const int s = e.slot;
    ClearSlot(q, s, true);
    if (e.empty) {
      free(e.pixels);
      free(e.stream);
      continue;
    }
    TextureSlot& b = q->BumpMaps[s];
    b.Present = 1;
    b.Width = e.width;
    b.Height = e.height;
    b.Pixels = e.pixels;
    if (e.j2k) {
      b.PackedJ2K = e.stream;
      b.PackedJ2KSize = e.streamSize;
    } else {
      b.Packed = e.stream;
      b.PackedSize = e.streamSize;
    }
  }
  read->list.clear();
  if (dropAll) return;
  const int first = load->offset;
  const bool raw = h.RawTextures != 0;
  // Raw heights are decoded at once even when decoding is deferred: the deferred
  // steps only take slots with streams.
  if (!raw && (options & LOAD_DEFERRED)) {
    for (int s = first; s < SCENE_SLOTS; ++s)
      if (q->BumpMaps[s].Present) q->BumpMaps[s].Status = static_cast<short>(q->BumpStatus[s]);
    return;
  }
  if (raw)
    TexturePoolPass(q, first, static_cast<int>(options), LOADBUMP_ThreadObjW, read->together);
  else if ((h.StorageForm != 0 && h.J2KTextures) || read->streams)
    TexturePoolPass(q, first, static_cast<int>(options), LOADBUMP_ThreadObj, read->together);
  for (int s = first; s < SCENE_SLOTS; ++s) UploadDecodedBump(q, s);
}

}  // namespace

void SceneApplyTextures(QEL* q, SceneTextureLoad* load, unsigned options) {
  if (load->textures) ApplyTextures(q, load, load->textures, options);
  if (load->bumps) ApplyBumps(q, load, load->bumps, options);
  SceneFreeTextureLoad(load);
}

void SceneFreeTextureLoad(SceneTextureLoad* load) {
  for (SceneTextureEntries* read : {load->textures, load->bumps})
    if (read) {
      FreeEntries(read->list);
      delete read;
    }
  load->textures = load->bumps = nullptr;
}
