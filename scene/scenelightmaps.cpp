// The scene file's light-map section: the renderer's light-map pages as raw RGB
// texels (version 5) or packed blocks (version 3), and the older RGBA forms 1
// and 2. Sizes, factors and lengths are checked before anything is allocated.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "foundation/debuglog.h"   // Required for: Log
#include "foundation/inflate.h"
#include "mesh/object/object3d.h"  // Required for: SIZE_LIGHTMAPS, SetLightMapSize
#include "render/api.h"
#include "scene/sceneio.h"
#include "scene/scenesource.h"     // Required for: SceneLE32

namespace {

// Texels of a page of versions 3 and 5: a side of 128 at most.
const long long kPageTexels = 16384;

const char* const kWhat = "light-map section";
const char* const kPastEnd = "holds a page running past the end of the file";

long long PageSide(int factor, long long size) { return factor * size / 4; }

bool ValidFactor(int f) { return f == 1 || f == 2 || f == 4; }

// Block type of a packed page from header int 320: RGBA pages are type 3 and
// RGB pages type 4 in the usual form.
unsigned BlockType(int storage, bool rgb) { return storage == 2 ? (rgb ? 4u : 3u) : storage == 1 ? 2u : 0u; }

// A growing buffer of page bytes.
struct Buffer {
  unsigned char* data = nullptr;
  long long size = 0;
  ~Buffer() { free(data); }
  unsigned char* Get(long long n) {
    if (n <= size) return data;
    unsigned char* bigger = (unsigned char*)realloc(data, (size_t)(n > 0 ? n : 1));
    if (!bigger) return nullptr;
    data = bigger;
    size = n;
    return data;
  }
};

// Raw pages read from a file in few large reads, straight into one buffer: a
// read takes what the pages still to come can hold at most (bounded by the file
// and by 4 MB), and what it took past the section goes back to the file at the
// end, so the file is left where the section ends.
struct ReadAhead {
  SceneReader* in;
  Buffer buf;
  long long have = 0, at = 0;
  explicit ReadAhead(SceneReader* reader) : in(reader) {}
  // n bytes (valid until the next call), or null with the reader failed for
  // `why`; at most `most` (at least n) bytes from here on belong to the section.
  const unsigned char* Take(long long n, long long most, const char* why) {
    if (in->Failed()) return nullptr;
    const long long rest = have - at;
    if (rest >= n) {
      at += n;
      return buf.data + at - n;
    }
    const long long cap = 4 << 20;
    long long want = most < cap ? most : cap;
    if (want < n) want = n;
    if (want - rest > in->Left()) want = rest + in->Left();
    if (want < n) {
      in->Fail(kWhat, why);
      return nullptr;
    }
    if (rest > 0) memmove(buf.data, buf.data + at, (size_t)rest);
    unsigned char* p = buf.Get(want);
    if (!p) {
      in->Fail(kWhat, "does not fit in memory");
      return nullptr;
    }
    if (!in->Read(p + rest, want - rest, kWhat)) return nullptr;
    have = want;
    at = n;
    return p;
  }
  // Gives back the bytes read past the section.
  void Finish() {
    if (!in->Failed() && have > at) in->Back(have - at, kWhat);
    have = at = 0;
  }
};

// Bytes that `pages` pages of at most `each` bytes hold, at most 2^50.
long long Most(long long pages, long long each) {
  const long long most = 1LL << 50;
  return each > 0 && pages > most / each ? most : pages * each;
}

// The n bytes of a raw page: in place from a memory image, else into buf.
const unsigned char* RawPage(SceneReader* in, Buffer* buf, long long n) {
  if (n > in->Left()) {
    in->Fail(kWhat, kPastEnd);
    return nullptr;
  }
  if (const unsigned char* p = in->Peek(n)) {
    in->Skip(n, kWhat);
    return p;
  }
  unsigned char* p = buf->Get(n);
  if (!p) {
    in->Fail(kWhat, "does not fit in memory");
    return nullptr;
  }
  return in->Read(p, n, kWhat) ? p : nullptr;
}

// A packed page (int length, then the block's bytes) unpacked to exactly
// `unpacked` bytes (delete[]), or null with the reader failed.
unsigned char* PackedPage(SceneReader* in, Buffer* buf, unsigned type, long long unpacked) {
  int length = 0;
  if (!in->ReadInt(&length, kWhat)) return nullptr;
  if (length < 0 || length > in->Left()) {
    in->Fail(kWhat, kPastEnd);
    return nullptr;
  }
  if ((unsigned long long)unpacked > MaxUnpackedSize((unsigned)length) || unpacked > 0x7FFFFFFF) {
    in->Fail(kWhat, "holds a page larger than its packed bytes can give");
    return nullptr;
  }
  const unsigned char* p = RawPage(in, buf, length);
  if (!p) return nullptr;
  Inflate record = {type, (unsigned)length, (unsigned)unpacked, const_cast<unsigned char*>(p)};
  unsigned char* texels = DeflateDatasOrPlain(&record);
  if (!texels) in->Fail(kWhat, "holds a damaged packed page");
  return texels;
}

// Pages that the precalculated faces name, besides pages 0 to 7.
void MarkPages(QEL* q, unsigned char* marks, int count) {
  memset(marks, 0, (size_t)count);
  for (int p = 0; p < 8 && p < count; ++p) marks[p] = 1;
  static const int kNext[8][8] = {
      {-1},       {1},       {-1, 1, 2}, {3},       {3, 4},
      {1, 3, 5},  {-1, 1, 2, 3, 4, 5, 6},
  };
  static const int kNextCount[8] = {1, 1, 3, 1, 2, 3, 7};
  for (int k = 0; k < q->nbWorld && k < SCENE_OBJECTS; ++k) {
    CObject3D* copy = q->WorldParts[k];
    if (!copy || !copy->Faces) continue;
    for (int i = 0; i < copy->nFaces; ++i) {
      CFace& c = copy->Faces[i];
      const int v = c.nLV;
      if (v <= 0 || v >= count) continue;
      marks[v] = 1;
      const long long d = (long long)c.nL - v;
      int row = d == -1 ? 0 : d >= 1 && d <= 6 ? (int)d : -1;
      for (int j = 0; row >= 0 && j < kNextCount[row]; ++j) {
        const long long page = (long long)v + kNext[row][j];
        if (page >= 0 && page < count) marks[page] = 1;
      }
      if (c.nL < 0) c.nL = 0;
    }
  }
}

// The renderer's pages made anew for versions 3 and 5: the cache's eight
// colour pages and its first light map, none of the default maps after it.
void PrepareCache(QEL* q) {
  C3DAPIBASE* r = q->Renderer;
  const char* group = r->GetTextureGroup();
  r->SetTextureGroup(nullptr);
  r->ReleaseLightmaps();
  r->SetParams(35, 8);
  SetLightMapSize(q->LightmapSize);
  const CRGBA &a = q->Ambient, &u = q->UnderwaterColor, &t = q->LightmapThirdColor;
  r->BeginLightmapsCache3(a.r, a.g, a.b, u.r * a.r, u.g * a.g, u.b * a.b, t.r, t.g, t.b);
  r->SetTextureGroup(group);
}

// Whether the renderer's light map `page` has the page's size factor (the
// cache's first light map need not have that of the file's page 0).
bool SameSize(const C3DAPIBASE* r, int page, int factor) {
  const CLightmap* m = r->lightmaps && page >= 0 && page < r->lightmaps->Count() ? (*r->lightmaps)[page] : nullptr;
  return m && m->cellsX == factor && m->cellsY == factor;
}

int PageCount(const C3DAPIBASE* r) { return r && r->lightmaps ? r->lightmaps->Count() : 0; }

}  // namespace

int SceneLightmapVersion(const QEL* q, bool thirdForm, int options) {
  const SceneHeader& h = q->Header;
  if (h.PrecalcLayout == 0 || (options & 0x8)) return 0;
  // Pages above 16,384 texels cannot be stored: the light maps are then
  // computed again when the file is loaded.
  for (CElement<CLightmap>* e = q->Renderer && q->Renderer->lightmaps ? q->Renderer->lightmaps->First : nullptr; e;
       e = e->next) {
    const long long side = PageSide(e->data.cellsX, SIZE_LIGHTMAPS);
    if (!ValidFactor(e->data.cellsX) || side * side > kPageTexels) {
      Log("scene save: light-map pages too large to store, the light maps are computed at load");
      return 0;
    }
  }
  // Packed pages need the container packing that header int 320 names.
  if (h.StorageForm == 0) return 5;
  return (options & 0xC0) || thirdForm ? 3 : 5;
}

void SceneWriteLightmaps(QEL* q, SceneOutput* out) {
  const SceneHeader& h = q->Header;
  const int version = h.LightmapsLayout;
  if (version != 3 && version != 5) return;
  const int size = SIZE_LIGHTMAPS;
  out->PutInt(size);
  out->PutInt(PageCount(q->Renderer));
  if (PageCount(q->Renderer) == 0) return;
  unsigned char rgb[kPageTexels * 3];
  for (CElement<CLightmap>* e = q->Renderer->lightmaps->First; e; e = e->next) {
    const CLightmap& m = e->data;
    const long long side = PageSide(m.cellsX, size);
    const long long texels = side * side;
    out->PutInt(m.cellsX);
    const unsigned char* rgba = m.backupRGBA && m.backupBytes == texels * 4 ? m.backupRGBA : nullptr;
    for (long long i = 0; i < texels; ++i)
      for (int k = 0; k < 3; ++k) rgb[3 * i + k] = rgba ? rgba[4 * i + k] : 0;
    if (version == 5) {
      out->Put(rgb, (size_t)texels * 3);
      continue;
    }
    Inflate* packed = nullptr;
    if (h.LightmapTexels) {
      packed = InflateSub3(rgb, (unsigned)(texels * 3));
    } else {
      unsigned char* zeros = rgba ? nullptr : (unsigned char*)calloc((size_t)texels * 4 + 1, 1);
      packed = InflateSub4(rgba ? rgba : zeros, (unsigned)(texels * 4));
      free(zeros);
    }
    if (!packed) {
      out->failed = 1;
      return;
    }
    out->PutInt((int)packed->packedLength);
    out->Put(packed->payload, packed->packedLength);
    FreeInflate(packed);
  }
}

// What the section gives the renderer, kept until the whole file has been read.
struct SceneLightmapPages {
  struct Page {
    int factor;
    unsigned char* texels;  // malloc: three bytes a texel for version 5 and RGB pages of version 3, else four
    long long count;
  };
  int version = 0;
  bool factors = false, rgb = false;
  bool prepare = false;  // the renderer's pages made anew first (versions 3 and 5)
  bool release = false;  // the renderer's pages released first (versions 1 and 2)
  unsigned char* marks = nullptr;  // pages that precalculated faces name (null: all)
  int count = 0;
  std::vector<Page> pages;
  ~SceneLightmapPages() {
    for (Page& p : pages) free(p.texels);
    free(marks);
  }
};

void SceneReadLightmaps(QEL* q, SceneReader* in, bool* lit, SceneLightmapPages** staged) {
  *staged = nullptr;
  SceneHeader& h = q->Header;
  const int version = h.LightmapsLayout;
  if (version == 0) return;
  if (version != 1 && version != 2 && version != 3 && version != 5) {
    in->Fail(kWhat, "has an unknown layout");
    return;
  }
  const bool factors = version >= 3;
  if (factors && h.PrecalcLayout == 0) {
    in->Fail(kWhat, "comes without its world precalculation");
    return;
  }
  int size = 0, count = 0;
  if (!in->ReadInt(&size, kWhat) || !in->ReadInt(&count, kWhat)) return;
  if (size < 1 || size > 65535 || count < 0) {
    in->Fail(kWhat, "has a size or page count out of range");
    return;
  }
  const long long plain = (long long)size * size;  // texels of a page of side S
  const long long least = version == 1 ? plain * 4 : 4;
  if ((long long)count > in->Left() / least) {
    in->Fail(kWhat, "has more pages than its bytes");
    return;
  }
  SIZE_LIGHTMAPS = size;
  const bool selecting = version == 5 && h.PrecalcLayout >= 2;
  if (count == 0 && !selecting) {
    h.PrecalcLayout = h.LightmapsLayout = 0;
    *lit = false;
    return;
  }
  const bool import = q->ImportFlag != 0;
  const bool toRenderer = !import && q->Renderer;  // an import leaves the renderer alone
  SceneLightmapPages* st = toRenderer ? new SceneLightmapPages : nullptr;
  *staged = st;
  if (factors) {
    if (!import || !(version == 3 && h.PrecalcLayout == 1)) q->LightmapSize = size;
    if (st) st->prepare = true;
  } else if (!import) {
    if (version == 2) q->LightmapSize = size;
    if (st) st->release = true;
  }
  if (count == 0) {
    h.PrecalcLayout = h.LightmapsLayout = 0;
    *lit = false;
    return;
  }
  const bool dropAll = selecting && count <= 8;
  if (st) {
    st->version = version;
    st->factors = factors;
    st->rgb = version == 5 || (version == 3 && h.LightmapTexels);
    st->count = count;
  }
  if (selecting && !dropAll) {
    if (!in->Reserve(count, kWhat)) return;
    unsigned char* marks = (unsigned char*)malloc((size_t)count);
    if (!marks) {
      in->Fail(kWhat, "does not fit in memory");
      return;
    }
    MarkPages(q, marks, count);  // also clears negative page numbers of the faces
    if (st)
      st->marks = marks;
    else
      free(marks);
  }
  Buffer raw;
  // Raw pages from a file are read ahead; the largest page holds factor 4.
  const bool ahead = (version == 1 || version == 5) && !in->Peek(0);
  const long long mostPage = version == 5 ? 4 + 3 * (plain < kPageTexels ? plain : kPageTexels) : plain * 4;
  ReadAhead pages(in);
  for (int i = 0; i < count && !in->Failed(); ++i) {
    int factor = 4;
    if (factors && ahead) {
      const unsigned char* p = pages.Take(4, Most(count - i, mostPage), "runs past the end of the file");
      if (!p) break;
      factor = (int)SceneLE32(p);
    } else if (factors && !in->ReadInt(&factor, kWhat)) {
      break;
    }
    if (factors && !ValidFactor(factor)) {
      in->Fail(kWhat, "has a page size factor other than 1, 2 and 4");
      break;
    }
    const long long side = factors ? PageSide(factor, size) : size;
    const long long texels = side * side;
    if (factors && texels > kPageTexels) {
      in->Fail(kWhat, "has a page above 16,384 texels");
      break;
    }
    const bool rgb = version == 5 || (version == 3 && h.LightmapTexels);
    const long long n = texels * (rgb ? 3 : 4);
    const unsigned char* texelBytes = nullptr;
    unsigned char* unpacked = nullptr;
    if (version == 1 || version == 5) {
      texelBytes = ahead ? pages.Take(n, n + Most(count - i - 1, mostPage), kPastEnd) : RawPage(in, &raw, n);
    } else {
      if (!in->Fits(n, kWhat)) break;
      unpacked = PackedPage(in, &raw, BlockType(h.StorageForm, rgb), n);
      texelBytes = unpacked;
    }
    if (!texelBytes) break;
    if (st && !dropAll) {  // kept for the renderer
      unsigned char* copy = in->Reserve(n, kWhat) ? (unsigned char*)malloc((size_t)n) : nullptr;
      if (!copy) {
        delete[] unpacked;
        in->Fail(kWhat, "does not fit in memory");
        break;
      }
      memcpy(copy, texelBytes, (size_t)n);
      st->pages.push_back(SceneLightmapPages::Page{factor, copy, texels});
    }
    delete[] unpacked;
  }
  pages.Finish();
}

bool SceneSkipLightmaps(const QEL* q, SceneReader* in) {
  const SceneHeader& h = q->Header;
  const int version = h.LightmapsLayout;
  if (version == 0) return true;
  if (version != 1 && version != 2 && version != 3 && version != 5) return false;
  const bool factors = version >= 3;
  if (factors && h.PrecalcLayout == 0) return false;
  int size = 0, count = 0;
  if (!in->ReadInt(&size, kWhat) || !in->ReadInt(&count, kWhat)) return false;
  if (size < 1 || size > 65535 || count < 0) return false;
  const long long plain = (long long)size * size;
  const long long least = version == 1 ? plain * 4 : 4;
  if ((long long)count > in->Left() / least) return false;
  for (int i = 0; i < count; ++i) {
    int factor = 4;
    if (factors && !in->ReadInt(&factor, kWhat)) return false;
    if (factors && !ValidFactor(factor)) return false;
    const long long side = factors ? PageSide(factor, size) : size;
    const long long texels = side * side;
    if (factors && texels > kPageTexels) return false;
    const bool rgb = version == 5 || (version == 3 && h.LightmapTexels);
    const long long n = texels * (rgb ? 3 : 4);
    if (version == 1 || version == 5) {
      if (!in->Skip(n, kWhat)) return false;
      continue;
    }
    int length = 0;
    if (!in->ReadInt(&length, kWhat) || length < 0 || length > in->Left()) return false;
    if ((unsigned long long)n > MaxUnpackedSize((unsigned)length) || n > 0x7FFFFFFF) return false;
    if (!in->Skip(length, kWhat)) return false;
  }
  return true;
}

void SceneLightmapsToRenderer(QEL* q, SceneLightmapPages* st) {
  C3DAPIBASE* r = q->Renderer;
  if (st && r) {
    if (st->prepare)
      PrepareCache(q);
    else if (st->release)
      r->ReleaseLightmaps();
    Buffer spread;
    for (size_t i = 0; i < st->pages.size(); ++i) {
      const SceneLightmapPages::Page& p = st->pages[i];
      int page = 0;
      if (i == 0) {
        if (!st->factors) r->BeginLightmapsCache(q->Ambient.r, q->Ambient.g, q->Ambient.b);
      } else {
        page = st->factors ? r->CreateNewLightmap(p.factor) : r->CreateNewLightmap();
      }
      char* bytes = (char*)p.texels;
      if (!SameSize(r, page, p.factor) || (st->marks && (page >= st->count || !st->marks[page]))) {
        // no room for the page, or a page that no precalculated face names
      } else if (st->version == 5) {
        r->PatchLightmapRGB(page, bytes);
      } else if (st->version == 3 && st->rgb) {
        unsigned char* four = spread.Get(p.count * 4);
        if (four) {
          for (long long t = 0; t < p.count; ++t) {
            memcpy(four + 4 * t, p.texels + 3 * t, 3);
            four[4 * t + 3] = 255;
          }
          r->PatchLightmap(page, (char*)four);
        }
      } else {
        r->PatchLightmap(page, bytes);
      }
    }
  }
  delete st;
}

void SceneFreeLightmapPages(SceneLightmapPages* pages) { delete pages; }
