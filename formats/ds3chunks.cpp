// The guarding walk over a 3DS image: each context of the format has its own
// function, so the nesting is bounded by the format and not by the file.
#include "formats/ds3chunks.h"

#include <string.h>

#include <vector>

namespace {

// lib3ds keeps names in 64-byte buffers and the key-frame header's name in 13.
const size_t kNameChars = 63;
const size_t kHeaderNameChars = 12;
const unsigned int kNoParent = 0xFFFF;

enum NodeKind { kAmbientNode, kObjectNode, kCameraNode, kTargetNode, kLightNode, kSpotNode };

class ChunkWalk {
 public:
  ChunkWalk(const unsigned char* data, size_t size, DS3_ChunkReport* report)
      : d_(data), n_(size), r_(report), nodeDepth_(65536, -1) {}

  bool Top() {
    if (n_ < 6) return Fail("file shorter than a chunk header", 0);
    const unsigned int id = U16(0), len = U32(2);
    if (id != 0x4D4D) return Fail("not a 3DS file", 0);
    if (len < 6 || len > n_) return Fail("chunk length outside its parent", 0);
    return Each(6, len, [this](unsigned int cid, size_t at, size_t b, size_t e) {
      switch (cid) {
        case 0x0002: return Need(at, b, e, 4);
        case 0x3D3D: return Editor(b, e);
        case 0xB000: return Keyframer(b, e);
        default: return true;
      }
    });
  }

 private:
  const unsigned char* d_;
  size_t n_;
  DS3_ChunkReport* r_;
  std::vector<int> nodeDepth_;  // by node id: depth from a root, -1 for no node

  unsigned int U16(size_t at) const { return (unsigned int)d_[at] | (unsigned int)d_[at + 1] << 8; }
  unsigned int U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }

  bool Fail(const char* why, size_t at) {
    if (!r_->error) r_->error = why, r_->offset = at;
    return false;
  }

  bool Need(size_t at, size_t b, size_t e, size_t bytes) {
    return e - b >= bytes ? true : Fail("chunk shorter than its data", at);
  }

  // Calls f(id, start, body begin, body end) for each chunk of [b, e); the
  // chunks must fill the span exactly.
  template <class F>
  bool Each(size_t b, size_t e, F f) {
    while (b < e) {
      if (e - b < 6) return Fail("chunk header cut short", b);
      const unsigned int id = U16(b);
      const size_t len = U32(b + 2);
      if (len < 6 || len > e - b) return Fail("chunk length outside its parent", b);
      if (!f(id, b, b + 6, b + len)) return false;
      b += len;
    }
    return true;
  }

  // A zero-ended name at b within e of at most `chars` characters; b moves past it.
  bool Name(size_t at, size_t& b, size_t e, size_t chars) {
    const void* z = b < e ? memchr(d_ + b, 0, e - b) : nullptr;
    if (!z) return Fail("name not ended within its chunk", at);
    const size_t len = (size_t)((const unsigned char*)z - (d_ + b));
    if (len > chars) return Fail("name too long", at);
    b += len + 1;
    return true;
  }

  bool WholeName(size_t at, size_t b, size_t e) { return Name(at, b, e, kNameChars); }

  bool Colour(size_t b, size_t e) {
    return Each(b, e, [this](unsigned int id, size_t at, size_t cb, size_t ce) {
      switch (id) {
        case 0x0010:
        case 0x0013: return Need(at, cb, ce, 12);
        case 0x0011:
        case 0x0012: return Need(at, cb, ce, 3);
        default: return true;
      }
    });
  }

  bool Percent(size_t b, size_t e) {
    return Each(b, e, [this](unsigned int id, size_t at, size_t cb, size_t ce) {
      switch (id) {
        case 0x0030: return Need(at, cb, ce, 2);
        case 0x0031: return Need(at, cb, ce, 4);
        default: return true;
      }
    });
  }

  bool TextureMap(size_t b, size_t e) {
    return Each(b, e, [this](unsigned int id, size_t at, size_t cb, size_t ce) {
      switch (id) {
        case 0x0030:
        case 0xA351: return Need(at, cb, ce, 2);
        case 0x0031:
        case 0xA353:
        case 0xA354:
        case 0xA356:
        case 0xA358:
        case 0xA35A:
        case 0xA35C: return Need(at, cb, ce, 4);
        case 0xA360:
        case 0xA362:
        case 0xA364:
        case 0xA366:
        case 0xA368: return Need(at, cb, ce, 3);
        case 0xA300: return WholeName(at, cb, ce);
        default: return true;
      }
    });
  }

  bool Material(size_t at, size_t b, size_t e) {
    if (++r_->materials > DS3_MAX_MATERIALS) return Fail("too many materials", at);
    return Each(b, e, [this](unsigned int id, size_t cat, size_t cb, size_t ce) {
      switch (id) {
        case 0xA000: return WholeName(cat, cb, ce);
        case 0xA010:
        case 0xA020:
        case 0xA030: return Colour(cb, ce);
        case 0xA040:
        case 0xA041:
        case 0xA050:
        case 0xA052:
        case 0xA053:
        case 0xA084: return Percent(cb, ce);
        case 0xA100: return Need(cat, cb, ce, 2);
        case 0xA087: return Need(cat, cb, ce, 4);
        case 0xA310: return Need(cat, cb, ce, 16);
        case 0xA200:
        case 0xA33E:
        case 0xA33A:
        case 0xA340:
        case 0xA210:
        case 0xA342:
        case 0xA230:
        case 0xA344:
        case 0xA204:
        case 0xA348:
        case 0xA33C:
        case 0xA346:
        case 0xA33D:
        case 0xA34A:
        case 0xA220:
        case 0xA34C: return TextureMap(cb, ce);
        default: return true;
      }
    });
  }

  // A count word and that many records of `record` bytes at the start of the body.
  bool Counted(size_t at, size_t b, size_t e, size_t record, unsigned int* count) {
    if (e - b < 2) return Fail("chunk shorter than its count", at);
    *count = U16(b);
    if ((e - b - 2) / record < *count) return Fail("count beyond its chunk", at);
    return true;
  }

  bool Faces(size_t at, size_t b, size_t e, unsigned int* nfaces, unsigned int* maxIndex) {
    unsigned int n;
    if (!Counted(at, b, e, 8, &n)) return false;
    *nfaces = n;
    for (unsigned int f = 0; f < n; ++f)
      for (int k = 0; k < 3; ++k) {
        const unsigned int v = U16(b + 2 + 8 * (size_t)f + 2 * (size_t)k);
        if (v + 1 > *maxIndex) *maxIndex = v + 1;
      }
    bool smooth = false, boxmap = false;
    return Each(b + 2 + 8 * (size_t)n, e, [&](unsigned int id, size_t cat, size_t cb, size_t ce) {
      switch (id) {
        case 0x4130: {
          if (!Name(cat, cb, ce, kNameChars)) return false;
          unsigned int m;
          if (!Counted(cat, cb, ce, 2, &m)) return false;
          for (unsigned int i = 0; i < m; ++i)
            if (U16(cb + 2 + 2 * (size_t)i) >= n) return Fail("material group face out of range", cat);
          return true;
        }
        case 0x4150:
          if (smooth) return Fail("repeated smoothing groups", cat);
          smooth = true;
          return Need(cat, cb, ce, 4 * (size_t)n);
        case 0x4190:
          if (boxmap) return Fail("repeated box map", cat);
          boxmap = true;
          for (int k = 0; k < 6; ++k)
            if (!Name(cat, cb, ce, kNameChars)) return false;
          return true;
        default: return true;
      }
    });
  }

  bool TriMesh(size_t at, size_t b, size_t e) {
    if (++r_->meshes > DS3_MAX_MESHES) return Fail("too many meshes", at);
    unsigned int points = 0, flags = 0, texels = 0, faces = 0, maxIndex = 0;
    bool havePoints = false, haveFlags = false, haveTexels = false, haveFaces = false;
    size_t facesAt = b;
    const bool walked = Each(b, e, [&](unsigned int id, size_t cat, size_t cb, size_t ce) {
      switch (id) {
        case 0x4110:
          if (havePoints) return Fail("repeated point list", cat);
          havePoints = true;
          return Counted(cat, cb, ce, 12, &points);
        case 0x4111:
          if (haveFlags) return Fail("repeated point flags", cat);
          haveFlags = true;
          return Counted(cat, cb, ce, 2, &flags);
        case 0x4140:
          if (haveTexels) return Fail("repeated texture coordinates", cat);
          haveTexels = true;
          return Counted(cat, cb, ce, 8, &texels);
        case 0x4120:
          if (haveFaces) return Fail("repeated face list", cat);
          haveFaces = true;
          facesAt = cat;
          return Faces(cat, cb, ce, &faces, &maxIndex);
        case 0x4160: return Need(cat, cb, ce, 48);
        case 0x4165: return Need(cat, cb, ce, 1);
        case 0x4170: return Need(cat, cb, ce, 92);
        default: return true;
      }
    });
    if (!walked) return false;
    if (maxIndex > points) return Fail("face corner beyond the points", facesAt);
    return true;
  }

  bool Spotlight(size_t b, size_t e) {
    return Each(b, e, [this](unsigned int id, size_t at, size_t cb, size_t ce) {
      switch (id) {
        case 0x4656:
        case 0x4657:
        case 0x4658: return Need(at, cb, ce, 4);
        case 0x4641: return Need(at, cb, ce, 10);
        case 0x4653: return WholeName(at, cb, ce);
        default: return true;
      }
    });
  }

  bool Light(size_t b, size_t e) {
    return Each(b, e, [this](unsigned int id, size_t at, size_t cb, size_t ce) {
      switch (id) {
        case 0x0010:
        case 0x0013: return Need(at, cb, ce, 12);
        case 0x0011:
        case 0x0012: return Need(at, cb, ce, 3);
        case 0x4610: return Need(at, cb, ce, 20) && Spotlight(cb + 20, ce);
        case 0x465A:
        case 0x4659:
        case 0x465B: return Need(at, cb, ce, 4);
        case 0x4654: return WholeName(at, cb, ce);
        default: return true;
      }
    });
  }

  bool Camera(size_t b, size_t e) {
    return Each(b, e, [this](unsigned int id, size_t at, size_t cb, size_t ce) {
      return id == 0x4720 ? Need(at, cb, ce, 8) : true;
    });
  }

  bool NamedObject(size_t at, size_t b, size_t e) {
    if (++r_->objects > DS3_MAX_OBJECTS) return Fail("too many objects", at);
    if (!Name(at, b, e, kNameChars)) return false;
    bool mesh = false, light = false, camera = false;
    return Each(b, e, [&](unsigned int id, size_t cat, size_t cb, size_t ce) {
      switch (id) {
        case 0x4100:
          if (mesh) return Fail("repeated triangle mesh", cat);
          mesh = true;
          return TriMesh(cat, cb, ce);
        case 0x4600:
          if (light) return Fail("repeated light", cat);
          light = true;
          return Need(cat, cb, ce, 12) && Light(cb + 12, ce);
        case 0x4700:
          if (camera) return Fail("repeated camera", cat);
          camera = true;
          return Need(cat, cb, ce, 32) && Camera(cb + 32, ce);
        default: return true;
      }
    });
  }

  bool Editor(size_t b, size_t e) {
    return Each(b, e, [this](unsigned int id, size_t at, size_t cb, size_t ce) {
      switch (id) {
        case 0x3D3E:
        case 0x0100:
        case 0x1400:
        case 0x1410:
        case 0x1440:
        case 0x1450:
        case 0x1460: return Need(at, cb, ce, 4);
        case 0x1420:
        case 0x1430: return Need(at, cb, ce, 2);
        case 0x1500: return Need(at, cb, ce, 12);
        case 0x2100:
        case 0x1200: return Colour(cb, ce);
        case 0x1100: return WholeName(at, cb, ce);
        case 0x1300: return Need(at, cb, ce, 4) && Colour(cb + 4, ce);
        case 0x2200:
        case 0x2300: return Need(at, cb, ce, 16) && Colour(cb + 16, ce);
        case 0x2302: return Need(at, cb, ce, 16) && Colour(cb + 16, ce);
        case 0x7000:
        case 0x7001:
        case 0x3000: return Fail("viewport layout", at);
        case 0xAFFF: return Material(at, cb, ce);
        case 0x4000: return NamedObject(at, cb, ce);
        default: return true;
      }
    });
  }

  // A key track: flags, two words of eight bytes, the key count, then the keys,
  // each a frame, spline flags, one float per flag bit 0-4, and `floats` values
  // (a name for morph keys).
  bool Track(size_t at, size_t b, size_t e, int floats, bool morph) {
    if (e - b < 14) return Fail("chunk shorter than its data", at);
    const unsigned int keys = U32(b + 10);
    size_t p = b + 14;
    for (unsigned int k = 0; k < keys; ++k) {
      if (e - p < 6) return Fail("count beyond its chunk", at);
      const unsigned int flags = U16(p + 4);
      size_t bytes = 4 * (size_t)floats;
      for (int bit = 0; bit < 5; ++bit)
        if (flags & (1u << bit)) bytes += 4;
      p += 6;
      if (e - p < bytes) return Fail("count beyond its chunk", at);
      p += bytes;
      if (morph && !Name(at, p, e, kNameChars)) return false;
    }
    return true;
  }

  bool Node(NodeKind kind, size_t at, size_t b, size_t e) {
    const int index = r_->nodes++;
    if (r_->nodes > DS3_MAX_NODES) return Fail("too many key-frame nodes", at);
    bool haveId = false, haveHeader = false;
    unsigned int id = (unsigned int)index, parent = kNoParent;
    const bool object = kind == kObjectNode, light = kind == kLightNode;
    const bool walked = Each(b, e, [&](unsigned int cid, size_t cat, size_t cb, size_t ce) {
      switch (cid) {
        case 0xB030:
          if (haveId) return Fail("repeated node id", cat);
          haveId = true;
          if (!Need(cat, cb, ce, 2)) return false;
          id = U16(cb);
          return true;
        case 0xB010:
          if (haveHeader) return Fail("repeated node header", cat);
          haveHeader = true;
          if (!Name(cat, cb, ce, kNameChars) || !Need(cat, cb, ce, 6)) return false;
          parent = U16(cb + 4);
          return true;
        case 0xB013:
        case 0xB011:
        case 0xB015:
        case 0xB014:
          if (!object) return Fail("object node data in another node", cat);
          if (cid == 0xB011) return WholeName(cat, cb, ce);
          return Need(cat, cb, ce, cid == 0xB013 ? 12 : cid == 0xB015 ? 4 : 24);
        case 0xB020:
          if (kind == kAmbientNode) return Fail("track in the wrong node", cat);
          return Track(cat, cb, ce, 3, false);
        case 0xB025:
          if (kind != kAmbientNode && !light) return Fail("track in the wrong node", cat);
          return Track(cat, cb, ce, 3, false);
        case 0xB021:
        case 0xB022:
        case 0xB026:
        case 0xB029:
          if (!object) return Fail("track in the wrong node", cat);
          return Track(cat, cb, ce, cid == 0xB021 ? 4 : cid == 0xB022 ? 3 : 0, cid == 0xB026);
        case 0xB023:
          if (kind != kCameraNode) return Fail("track in the wrong node", cat);
          return Track(cat, cb, ce, 1, false);
        case 0xB024:
          if (kind != kCameraNode && !light) return Fail("track in the wrong node", cat);
          return Track(cat, cb, ce, 1, false);
        case 0xB027:
        case 0xB028:
          if (!light) return Fail("track in the wrong node", cat);
          return Track(cat, cb, ce, 1, false);
        default: return true;
      }
    });
    if (!walked) return false;
    if (!haveHeader) return Fail("node without a header", at);
    if (nodeDepth_[id] >= 0) return Fail("repeated node id", at);
    int depth = 0;
    if (parent != kNoParent) {
      // Only a node read earlier may be the parent: the links then form a tree.
      if (parent == id || nodeDepth_[parent] < 0) return Fail("node parent not read before it", at);
      depth = nodeDepth_[parent] + 1;
      if (depth > DS3_MAX_NODE_DEPTH) return Fail("key-frame nodes nested too deep", at);
    }
    nodeDepth_[id] = depth;
    return true;
  }

  bool Keyframer(size_t b, size_t e) {
    return Each(b, e, [this](unsigned int id, size_t at, size_t cb, size_t ce) {
      switch (id) {
        case 0xB00A:
          if (!Need(at, cb, ce, 2)) return false;
          cb += 2;
          return Name(at, cb, ce, kHeaderNameChars) && Need(at, cb, ce, 4);
        case 0xB008: return Need(at, cb, ce, 8);
        case 0xB009: return Need(at, cb, ce, 4);
        case 0xB001: return Node(kAmbientNode, at, cb, ce);
        case 0xB002: return Node(kObjectNode, at, cb, ce);
        case 0xB003: return Node(kCameraNode, at, cb, ce);
        case 0xB004: return Node(kTargetNode, at, cb, ce);
        case 0xB005: return Node(kLightNode, at, cb, ce);
        case 0xB006: return Node(kSpotNode, at, cb, ce);
        case 0xB007: return Node(kLightNode, at, cb, ce);
        case 0x7000:
        case 0x7001:
        case 0x3000: return Fail("viewport layout", at);
        default: return true;
      }
    });
  }
};

}  // namespace

bool DS3_CheckChunks(const unsigned char* data, size_t size, DS3_ChunkReport* report) {
  DS3_ChunkReport local;
  if (!report) report = &local;
  *report = DS3_ChunkReport{};
  if (!data) {
    report->error = "no data";
    return false;
  }
  ChunkWalk walk(data, size, report);
  const bool ok = walk.Top();
  if (ok) report->error = nullptr;
  return ok;
}

namespace {

unsigned int Word(const unsigned char* p) { return p[0] | (unsigned)p[1] << 8; }
size_t Dword(const unsigned char* p) {
  return (size_t)p[0] | (size_t)p[1] << 8 | (size_t)p[2] << 16 | (size_t)p[3] << 24;
}
void SetDword(unsigned char* p, size_t v) {
  for (int i = 0; i < 4; i++) p[i] = (unsigned char)(v >> (8 * i));
}
bool IsView(unsigned int id) { return id == 0x7000 || id == 0x7001 || id == 0x3000; }

// The chunk at `at` inside [at, end): its id and length, false when its header
// or its length does not fit.
bool Header(const unsigned char* d, size_t at, size_t end, unsigned int* id, size_t* len) {
  if (end - at < 6) return false;
  *id = Word(d + at);
  *len = Dword(d + at + 2);
  return *len >= 6 && *len <= end - at;
}

}  // namespace

bool DS3_DropViews(const unsigned char* d, size_t size, std::vector<unsigned char>* out) {
  unsigned int id;
  size_t top;
  if (!d || !Header(d, 0, size, &id, &top)) return false;
  std::vector<unsigned char> o(d, d + 6);
  bool dropped = false;
  for (size_t at = 6, len; at < top; at += len) {
    if (!Header(d, at, top, &id, &len)) return false;
    if (id != 0x3D3D && id != 0xB000) {
      o.insert(o.end(), d + at, d + at + len);
      continue;
    }
    const size_t start = o.size(), end = at + len;
    o.insert(o.end(), d + at, d + at + 6);
    for (size_t c = at + 6, clen; c < end; c += clen) {
      unsigned int cid;
      if (!Header(d, c, end, &cid, &clen)) return false;
      if (IsView(cid))
        dropped = true;
      else
        o.insert(o.end(), d + c, d + c + clen);
    }
    SetDword(&o[start + 2], o.size() - start);
  }
  if (!dropped) return false;
  SetDword(&o[2], o.size());
  o.insert(o.end(), d + top, d + size);
  out->swap(o);
  return true;
}
