// PLY reader and writer. The reader parses the header into elements and typed
// properties, measures every record by the property types, and reads the body
// element by element with every read bounds-checked.
#include "formats/ply.h"

#include <stdint.h>  // Required for: uint8_t, uint32_t
#include <stdio.h>   // Required for: snprintf(), fwrite()
#include <stdlib.h>  // Required for: free(), strtoll()
#include <string.h>  // Required for: memcpy(), strcmp(), strrchr()

#include <algorithm>  // Required for: std::min
#include <string>
#include <vector>

#include "formats/basic3d.h"
#include "formats/pointsets.h"
#include "foundation/matrix.h"
#include "image/imagedata.h"  // Required for: ReadWholeFile(), CFileReplace
#include "mesh/object/object3d.h"

namespace {

enum PlyType { kNone, kInt8, kUint8, kInt16, kUint16, kInt32, kUint32, kFloat32, kFloat64 };

int TypeWidth(PlyType t) {
  switch (t) {
    case kInt8:
    case kUint8: return 1;
    case kInt16:
    case kUint16: return 2;
    case kInt32:
    case kUint32:
    case kFloat32: return 4;
    case kFloat64: return 8;
    default: return 0;
  }
}

PlyType TypeOf(const std::string& s) {
  static const struct {
    const char* name;
    PlyType type;
  } kTypes[] = {{"char", kInt8},   {"uchar", kUint8},   {"short", kInt16},     {"ushort", kUint16},
                {"int", kInt32},   {"uint", kUint32},   {"float", kFloat32},   {"double", kFloat64},
                {"int8", kInt8},   {"uint8", kUint8},   {"int16", kInt16},     {"uint16", kUint16},
                {"int32", kInt32}, {"uint32", kUint32}, {"float32", kFloat32}, {"float64", kFloat64}};
  for (const auto& t : kTypes)
    if (s == t.name) return t.type;
  return kNone;
}

bool IsInteger(PlyType t) { return t != kNone && t != kFloat32 && t != kFloat64; }

struct PlyProperty {
  std::string name;
  PlyType type = kNone;       // value type, or the item type of a list
  PlyType countType = kNone;  // set for a list
};

struct PlyElement {
  std::string name;
  long long count = 0;
  std::vector<PlyProperty> props;
};

// Splits a header line at spaces and tabs.
std::vector<std::string> Words(const char* s, size_t n) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < n) {
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    const size_t b = i;
    while (i < n && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > b) out.emplace_back(s + b, i - b);
  }
  return out;
}

enum HeaderResult { kHeaderOk, kHeaderRefused };

// Parses the header; body is the offset of the first body byte.
HeaderResult ParseHeader(const uint8_t* data, size_t size, std::vector<PlyElement>* elements, size_t* body) {
  size_t pos = 0;
  bool first = true, binaryLE = false;
  while (pos < size) {
    const uint8_t* nl = (const uint8_t*)memchr(data + pos, '\n', size - pos);
    if (!nl) return kHeaderRefused;  // no end_header
    size_t len = (size_t)(nl - (data + pos));
    const char* line = (const char*)data + pos;
    pos += len + 1;
    if (len && line[len - 1] == '\r') --len;
    if (first) {
      if (len != 3 || memcmp(line, "ply", 3) != 0) return kHeaderRefused;
      first = false;
      continue;
    }
    const std::vector<std::string> w = Words(line, len);
    if (w.empty()) continue;
    const std::string& key = w[0];
    if (key == "comment" || key == "obj_info") continue;
    if (key == "end_header") {
      if (w.size() != 1 || !binaryLE) return kHeaderRefused;
      *body = pos;
      return kHeaderOk;
    }
    if (key == "format") {
      // ascii and big-endian bodies are refused.
      if (w.size() < 2 || w[1] != "binary_little_endian") return kHeaderRefused;
      binaryLE = true;
    } else if (key == "element") {
      if (w.size() != 3) return kHeaderRefused;
      char* end = nullptr;
      const long long count = strtoll(w[2].c_str(), &end, 10);
      if (!end || *end || count < 0 || count > 0x7FFFFFFF) return kHeaderRefused;
      PlyElement e;
      e.name = w[1];
      e.count = count;
      elements->push_back(e);
    } else if (key == "property") {
      if (elements->empty()) return kHeaderRefused;
      PlyProperty p;
      if (w.size() == 5 && w[1] == "list") {
        p.countType = TypeOf(w[2]);
        p.type = TypeOf(w[3]);
        p.name = w[4];
        if (!IsInteger(p.countType) || p.type == kNone) return kHeaderRefused;
      } else if (w.size() == 3) {
        p.type = TypeOf(w[1]);
        p.name = w[2];
        if (p.type == kNone) return kHeaderRefused;
      } else {
        return kHeaderRefused;
      }
      elements->back().props.push_back(p);
    } else {
      return kHeaderRefused;
    }
  }
  return kHeaderRefused;
}

// Little-endian value of type t at p.
double ReadScalar(const uint8_t* p, PlyType t) {
  switch (t) {
    case kInt8: return (double)(int8_t)p[0];
    case kUint8: return (double)p[0];
    case kInt16: {
      int16_t v;
      memcpy(&v, p, 2);
      return v;
    }
    case kUint16: {
      uint16_t v;
      memcpy(&v, p, 2);
      return v;
    }
    case kInt32: {
      int32_t v;
      memcpy(&v, p, 4);
      return v;
    }
    case kUint32: {
      uint32_t v;
      memcpy(&v, p, 4);
      return v;
    }
    case kFloat32: {
      float v;
      memcpy(&v, p, 4);
      return v;
    }
    case kFloat64: {
      double v;
      memcpy(&v, p, 8);
      return v;
    }
    default: return 0.0;
  }
}

// Integer value read as unsigned (counts and indices): negative ones become huge.
uint32_t ReadUnsigned(const uint8_t* p, PlyType t) {
  switch (t) {
    case kInt8:
    case kUint8: return p[0];
    case kInt16:
    case kUint16: {
      uint16_t v;
      memcpy(&v, p, 2);
      return v;
    }
    default: {
      uint32_t v;
      memcpy(&v, p, 4);
      return v;
    }
  }
}

float ReadFloat(const uint8_t* p, PlyType t) {
  if (t == kFloat32) {
    float v;
    memcpy(&v, p, 4);
    return v;
  }
  return (float)ReadScalar(p, t);
}

// Triangles split from the polygons of one list property, as fans around each
// polygon's first corner, with the winding turned over; start[r] is the first
// triangle of record r.
struct Fans {
  std::vector<uint32_t> corners;  // three a triangle
  std::vector<uint32_t> start;    // one a record, plus the end
  uint32_t maxIndex = 0;
};

class BodyReader {
 public:
  BodyReader(const uint8_t* data, size_t size, size_t pos) : data_(data), size_(size), pos_(pos) {}

  size_t Left() const { return size_ - pos_; }

  // Reads (or skips) every record of e. xyz / uv name the scalar properties whose
  // values go to out (stride values a record); list is the list property whose
  // polygons go to fans. False when a record passes the end of the body.
  bool Read(const PlyElement& e, const int* scalars, int nScalars, std::vector<float>* out, int list, Fans* fans) {
    int fixed = 0, minimum = 0;
    bool hasList = false;
    for (const PlyProperty& p : e.props) {
      if (p.countType != kNone) {
        hasList = true;
        minimum += TypeWidth(p.countType);
      } else {
        fixed += TypeWidth(p.type);
      }
    }
    minimum += fixed;
    // Counts times record widths must fit the body.
    if (minimum == 0) return e.count == 0 || !(out || fans);
    if ((unsigned long long)e.count > Left() / (size_t)minimum) return false;
    if (!hasList) {
      if (out) {
        out->resize((size_t)e.count * (size_t)nScalars);
        std::vector<int> offs((size_t)nScalars);
        std::vector<PlyType> types((size_t)nScalars);
        for (int k = 0; k < nScalars; ++k) {
          int off = 0;
          for (int q = 0; q < scalars[k]; ++q) off += TypeWidth(e.props[(size_t)q].type);
          offs[(size_t)k] = off;
          types[(size_t)k] = e.props[(size_t)scalars[k]].type;
        }
        float* dst = out->data();
        const uint8_t* rec = data_ + pos_;
        for (long long r = 0; r < e.count; ++r, rec += fixed)
          for (int k = 0; k < nScalars; ++k) *dst++ = ReadFloat(rec + offs[(size_t)k], types[(size_t)k]);
      }
      pos_ += (size_t)e.count * (size_t)fixed;
      return true;
    }
    if (out) out->resize((size_t)e.count * (size_t)nScalars);
    if (fans) {
      fans->start.reserve((size_t)e.count + 1);
      fans->corners.reserve((size_t)e.count * 3);
    }
    for (long long r = 0; r < e.count; ++r) {
      if (fans) fans->start.push_back((uint32_t)(fans->corners.size() / 3));
      for (size_t q = 0; q < e.props.size(); ++q) {
        const PlyProperty& p = e.props[q];
        if (p.countType == kNone) {
          const int w = TypeWidth(p.type);
          if (Left() < (size_t)w) return false;
          if (out)
            for (int k = 0; k < nScalars; ++k)
              if (scalars[k] == (int)q)
                (*out)[(size_t)r * (size_t)nScalars + (size_t)k] = ReadFloat(data_ + pos_, p.type);
          pos_ += (size_t)w;
          continue;
        }
        const int cw = TypeWidth(p.countType);
        if (Left() < (size_t)cw) return false;
        const uint32_t n = ReadUnsigned(data_ + pos_, p.countType);
        pos_ += (size_t)cw;
        const size_t iw = (size_t)TypeWidth(p.type);
        if ((unsigned long long)n > Left() / iw) return false;
        if (fans && (int)q == list && n >= 3) {
          const uint8_t* at = data_ + pos_;
          const uint32_t i0 = ReadUnsigned(at, p.type);
          uint32_t prev = ReadUnsigned(at + iw, p.type);
          uint32_t top = i0 > prev ? i0 : prev;
          for (uint32_t k = 2; k < n; ++k) {
            const uint32_t next = ReadUnsigned(at + iw * k, p.type);
            fans->corners.push_back(i0);
            fans->corners.push_back(next);
            fans->corners.push_back(prev);
            if (next > top) top = next;
            prev = next;
          }
          if (top > fans->maxIndex) fans->maxIndex = top;
          if (fans->corners.size() / 3 > 0x7FFFFFFF) return false;
        }
        pos_ += (size_t)n * iw;
      }
    }
    if (fans) fans->start.push_back((uint32_t)(fans->corners.size() / 3));
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_;
};

int FindScalar(const PlyElement& e, const char* name) {
  for (size_t i = 0; i < e.props.size(); ++i)
    if (e.props[i].countType == kNone && e.props[i].name == name) return (int)i;
  return -1;
}

// A scalar property of that name and type, or -1.
int FindTyped(const PlyElement& e, const char* name, PlyType t) {
  for (size_t i = 0; i < e.props.size(); ++i)
    if (e.props[i].countType == kNone && e.props[i].name == name && e.props[i].type == t) return (int)i;
  return -1;
}

// The three scalars of those names and that type into out, or false.
bool FindThree(const PlyElement& e, const char* const names[3], PlyType t, int out[3]) {
  for (int k = 0; k < 3; ++k)
    if ((out[k] = FindTyped(e, names[k], t)) < 0) return false;
  return true;
}

// The polygon list of a face element: the one named by preferred, else the first list.
int FindList(const PlyElement& e, const char* preferred, const char* preferred2) {
  int first = -1;
  for (size_t i = 0; i < e.props.size(); ++i) {
    const PlyProperty& p = e.props[i];
    if (p.countType == kNone) continue;
    if (p.name == preferred || p.name == preferred2) return IsInteger(p.type) ? (int)i : -2;
    if (first == -1) first = (int)i;
  }
  if (first >= 0 && !IsInteger(e.props[(size_t)first].type)) return -2;
  return first;
}

// The texture file beside the model: the extension of its name replaced by suffix.
std::string TextureName(const char* name, const char* suffix) {
  std::string s = name ? name : "";
  const size_t slash = s.find_last_of("/\\");
  const size_t dot = s.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) s.resize(dot);
  return s + suffix;
}

// The cloud of the vertex scalars (stride values a point: x, y, z, then the
// normal and the colour bytes where given) re-meshed as mesh 0. Without normals
// they are estimated; with colours the texture beside the file holds them.
int ReadPointCloud(const std::vector<float>& values, int stride, int normalAt, int colourAt, bool white,
                   const char* name, BASIC3D* model) {
  const size_t n = values.size() / (size_t)stride;
  CObject3D* cloud = new CObject3D;
  cloud->Init((int)n, 0);
  for (size_t i = 0; i < n; ++i) {
    const float* r = &values[i * (size_t)stride];
    CVertex& v = cloud->Vertices[i];
    v.Stok.Init(r[0], r[1], r[2]);
    if (normalAt >= 0) v.Norm.Init(r[normalAt], r[normalAt + 1], r[normalAt + 2]);
    if (colourAt >= 0)
      v.Diffuse.Init(r[colourAt] / 255.0f, r[colourAt + 1] / 255.0f, r[colourAt + 2] / 255.0f, 1.0f);
    else
      v.Diffuse.Init(1.0f, 1.0f, 1.0f, 1.0f);
  }
  if (normalAt < 0) CalculateNormalsVertices(cloud);
  const bool coloured = colourAt >= 0 || white;
  const std::string texture = TextureName(name, "_rgb.png");
  CObject3D* mesh =
      ReModelizeObjectTriangulateOnlyVertices(cloud, PointCloudResolution(), coloured ? texture.c_str() : nullptr);
  DeleteObject(cloud);
  if (!mesh) return 1;
  if (coloured) {
    for (int i = 0; i < mesh->nVertices; ++i) mesh->Vertices[i].Map.y = 1.0f - mesh->Vertices[i].Map.y;
    for (int i = 0; i < mesh->nFaces; ++i) {
      CFace& f = mesh->Faces[i];
      f.mp0.y = 1.0f - f.mp0.y;
      f.mp1.y = 1.0f - f.mp1.y;
      f.mp2.y = 1.0f - f.mp2.y;
    }
  }
  CMatrix m;
  m.Id();
  BASIC3D_Mesh* added = ADD2BASIC3D(model, 0, "Object PLY Point Cloud", mesh, m);
  DeleteObject(mesh);
  if (!added || !added->object) return 1;
  if (coloured) BASIC3D_AddWhiteMaterial(model, 0, texture.c_str(), 0);
  return 0;
}

}  // namespace

int LOAD_PLY_Memory(const void* data, size_t size, const char* name, BASIC3D* model) {
  if (!model || !data) return 1;
  const uint8_t* bytes = (const uint8_t*)data;
  std::vector<PlyElement> elements;
  size_t body = 0;
  if (ParseHeader(bytes, size, &elements, &body) != kHeaderOk) return 1;

  // A file without faces is a point cloud: its vertices carry normals and colours.
  bool cloud = true;
  for (const PlyElement& e : elements)
    if (e.name == "face" && e.count > 0) cloud = false;

  BodyReader in(bytes, size, body);
  std::vector<float> positions, uvs;
  int nScalars = 3, normalAt = -1, colourAt = -1;
  bool whiteColours = false;
  Fans faces, texFaces;
  bool haveVertices = false, haveFaces = false, haveUV = false, haveTexFaces = false;
  long long nVertices = 0, nUV = 0;
  for (const PlyElement& e : elements) {
    bool ok = true;
    if (e.name == "vertex" && !haveVertices) {
      int xyz[9] = {FindScalar(e, "x"), FindScalar(e, "y"), FindScalar(e, "z")};
      if (xyz[0] < 0 || xyz[1] < 0 || xyz[2] < 0) return 1;
      if (cloud) {
        // Double normals win over float ones; colours are bytes.
        static const char* const kNormals[3] = {"nx", "ny", "nz"};
        static const char* const kColours[3] = {"red", "green", "blue"};
        if (FindThree(e, kNormals, kFloat64, xyz + 3) ||
            FindThree(e, kNormals, kFloat32, xyz + 3)) {
          normalAt = nScalars;
          nScalars += 3;
        }
        if (FindTyped(e, "red", kUint8) >= 0) {
          if (FindThree(e, kColours, kUint8, xyz + nScalars)) {
            colourAt = nScalars;
            nScalars += 3;
          } else {
            whiteColours = true;  // red without green or blue
          }
        }
      }
      ok = in.Read(e, xyz, nScalars, &positions, -1, nullptr);
      haveVertices = true;
      nVertices = e.count;
    } else if (e.name == "face" && !haveFaces) {
      const int list = FindList(e, "vertex_indices", "vertex_index");
      if (list < 0) return 1;
      ok = in.Read(e, nullptr, 0, nullptr, list, &faces);
      haveFaces = e.count > 0;
    } else if ((e.name == "texture_vertex" || e.name == "multi_texture_vertex") && !haveUV) {
      int uv[2] = {FindScalar(e, "u"), FindScalar(e, "v")};
      if (uv[0] < 0 || uv[1] < 0) return 1;
      ok = in.Read(e, uv, 2, &uvs, -1, nullptr);
      haveUV = true;
      nUV = e.count;
    } else if ((e.name == "texture_face" || e.name == "multi_texture_face") && !haveTexFaces) {
      const int list = FindList(e, "texture_vertex_indices", "texture_vertex_index");
      if (list < 0) return 1;
      ok = in.Read(e, nullptr, 0, nullptr, list, &texFaces);
      haveTexFaces = true;
    } else {
      ok = in.Read(e, nullptr, 0, nullptr, -1, nullptr);
    }
    if (!ok) return 1;
  }
  if (cloud) return haveVertices && nVertices > 0 ? ReadPointCloud(positions, nScalars, normalAt, colourAt,
                                                                    whiteColours, name, model)
                                               : 1;
  const size_t nTriangles = faces.corners.size() / 3;
  if (!haveVertices || !haveFaces || nTriangles == 0) return 1;
  if (faces.maxIndex >= (uint64_t)nVertices) return 1;
  const bool mapped = haveTexFaces && haveUV && !texFaces.corners.empty();
  if (mapped && texFaces.maxIndex >= (uint64_t)nUV) return 1;

  CObject3D* obj = new CObject3D;
  obj->Init((int)nVertices, (int)nTriangles);
  for (long long i = 0; i < nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    v.Stok.x = positions[(size_t)i * 3];
    v.Stok.y = positions[(size_t)i * 3 + 1];
    v.Stok.z = positions[(size_t)i * 3 + 2];
  }
  for (size_t t = 0; t < nTriangles; ++t)
    obj->Faces[t].Init((int)faces.corners[t * 3], (int)faces.corners[t * 3 + 1], (int)faces.corners[t * 3 + 2]);
  if (mapped) {
    // Texture polygon r maps the triangles of polygon r, as far as both go.
    const size_t records = std::min(faces.start.size(), texFaces.start.size());
    for (size_t r = 0; r + 1 < records; ++r) {
      const uint32_t f0 = faces.start[r], f1 = faces.start[r + 1];
      const uint32_t t0 = texFaces.start[r], t1 = texFaces.start[r + 1];
      for (uint32_t k = 0; f0 + k < f1 && t0 + k < t1; ++k) {
        CFace& f = obj->Faces[f0 + k];
        const uint32_t* c = &texFaces.corners[(size_t)(t0 + k) * 3];
        CVector2* mp[3] = {&f.mp0, &f.mp1, &f.mp2};
        for (int j = 0; j < 3; ++j) {
          mp[j]->x = uvs[(size_t)c[j] * 2];
          mp[j]->y = 1.0f - uvs[(size_t)c[j] * 2 + 1];
        }
      }
    }
  }
  std::vector<float>().swap(positions);
  std::vector<float>().swap(uvs);
  std::vector<uint32_t>().swap(faces.corners);
  std::vector<uint32_t>().swap(texFaces.corners);
  obj->SetFaces();
  obj->CalculateNormals(-1);
  if (mapped) obj->SetMappingVerticesFromFaces();  // without coordinates there is no seam to split

  // The model takes a copy of the object's values without its arrays, then the
  // arrays themselves: the placement is the identity, so copying and baking
  // them would change nothing but the time and memory.
  CVertex* vertices = obj->Vertices;
  CFace* triangles = obj->Faces;
  const int nv = obj->nVertices, nf = obj->nFaces;
  obj->Vertices = nullptr;
  obj->Faces = nullptr;
  obj->nVertices = obj->nFaces = 0;
  CMatrix m;
  m.Id();
  BASIC3D_Mesh* mesh = ADD2BASIC3D(model, 0, "Object PLY", obj, m);
  DeleteObject(obj);
  if (!mesh || !mesh->object) {
    delete[] vertices;
    delete[] triangles;
    return 1;
  }
  CObject3D* held = mesh->object;
  delete[] held->Vertices;
  delete[] held->Faces;
  held->Vertices = vertices;
  held->Faces = triangles;
  held->nVertices = nv;
  held->nFaces = nf;  // the faces' corner pointers already point into these arrays
  const std::string texture = TextureName(name, "_0.jpg");
  BASIC3D_AddWhiteMaterial(model, 0, texture.c_str(), 0);
  return 0;
}

int LOAD_PLY(const char* path, BASIC3D* model) {
  if (!path || !model) return 1;
  size_t size = 0;
  unsigned char* data = ReadWholeFile(path, &size);
  if (!data) return 1;
  const int result = LOAD_PLY_Memory(data, size, path, model);
  free(data);
  return result;
}

namespace {

class PlyOut {
 public:
  explicit PlyOut(FILE* f) : f_(f) { buf_.reserve(kChunk); }
  void Bytes(const void* p, size_t n) {
    const uint8_t* b = (const uint8_t*)p;
    buf_.insert(buf_.end(), b, b + n);
    if (buf_.size() >= kChunk) Flush();
  }
  void Float(float v) { Bytes(&v, 4); }
  void Int(int32_t v) { Bytes(&v, 4); }
  void Byte(uint8_t v) { Bytes(&v, 1); }
  bool Flush() {
    if (!buf_.empty() && fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) ok_ = false;
    buf_.clear();
    return ok_;
  }

 private:
  static constexpr size_t kChunk = 1 << 16;
  FILE* f_;
  std::vector<uint8_t> buf_;
  bool ok_ = true;
};

}  // namespace

namespace {

const char kPlyStart[] = "ply\nformat binary_little_endian 1.0\ncomment Velmora\n";

// The coloured cloud of a copy tessellated past 1,048,575 faces (or until a
// pass adds none): positions (x, -y, -z), normals (-nx, ny, nz) and the texel
// colour of each vertex's last face's texture at its mapping.
PLYExportResult ExportPLYCloud(const char* path, CObject3D* object, PLYColourFunction colour) {
  if (!AllFaceCornersValid(*object)) return PLY_EXPORT_FAILED;
  CObject3D* copy = object->Inverse2();
  while (copy && copy->nFaces <= 0xFFFFF) {
    CObject3D* finer = copy->Tesselate2();
    if (!finer || finer->nFaces <= copy->nFaces) {
      if (finer) DeleteObject(finer);
      break;
    }
    DeleteObject(copy);
    copy = finer;
  }
  if (!copy) return PLY_EXPORT_FAILED;
  const int nv = copy->nVertices > 0 && copy->Vertices ? copy->nVertices : 0;
  std::vector<int> slot((size_t)nv, 0);
  for (int i = 0; i < copy->nFaces; ++i) {
    const CFace& f = copy->Faces[i];
    slot[(size_t)f.v0] = slot[(size_t)f.v1] = slot[(size_t)f.v2] = f.nT;
  }
  CFileReplace file;
  if (!file.Begin(path)) {
    DeleteObject(copy);
    return PLY_EXPORT_FAILED;
  }
  char header[512];
  snprintf(header, sizeof header,
           "%selement vertex %d\nproperty float x\nproperty float y\nproperty float z\n"
           "property float nx\nproperty float ny\nproperty float nz\n"
           "property uchar red\nproperty uchar green\nproperty uchar blue\nelement face 0\nend_header\n",
           kPlyStart, nv);
  PlyOut out(file.File());
  out.Bytes(header, strlen(header));
  for (int i = 0; i < nv; ++i) {
    const CVertex& v = copy->Vertices[i];
    out.Float(v.Stok.x);
    out.Float(-v.Stok.y);
    out.Float(-v.Stok.z);
    out.Float(-v.Norm.x);
    out.Float(v.Norm.y);
    out.Float(v.Norm.z);
    const uint32_t c = colour ? (uint32_t)colour(slot[(size_t)i], v.Map) : 0xFFFFFFu;
    out.Byte((uint8_t)(c & 0xFF));
    out.Byte((uint8_t)((c >> 8) & 0xFF));
    out.Byte((uint8_t)((c >> 16) & 0xFF));
  }
  DeleteObject(copy);
  if (!out.Flush()) {
    file.Abort();
    return PLY_EXPORT_FAILED;
  }
  return file.Commit() ? PLY_EXPORT_OK : PLY_EXPORT_FAILED;
}

}  // namespace

PLYExportResult ExportPLY(const char* path, CObject3D* object, int mode, PLYColourFunction colour) {
  if (!path || !object || object->nVertices < 0 || object->nFaces < 0) return PLY_EXPORT_FAILED;
  if (mode == 0) return ExportPLYCloud(path, object, colour);
  const int nv = object->nVertices, nf = object->nFaces;
  CFileReplace file;
  if (!file.Begin(path)) return PLY_EXPORT_FAILED;
  char header[512];
  snprintf(header, sizeof header,
           "%selement vertex %d\nproperty float x\nproperty float y\nproperty float z\n"
           "element face %d\nproperty list uchar int vertex_indices\n"
           "element multi_texture_vertex %d\nproperty float u\nproperty float v\n"
           "element multi_texture_face %d\nproperty list uchar int texture_vertex_indices\n"
           "end_header\n",
           kPlyStart, nv, nf, nv, nf);
  PlyOut out(file.File());
  out.Bytes(header, strlen(header));
  for (int i = 0; i < nv; ++i) {
    const CVector& p = object->Vertices[i].Stok;
    out.Float(p.x);
    out.Float(-p.y);
    out.Float(-p.z);
  }
  const bool keep = mode == 1 && object->Status != 0;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1)
      for (int i = 0; i < nv; ++i) {
        out.Float(object->Vertices[i].Map.x);
        out.Float(object->Vertices[i].Map.y);
      }
    for (int i = 0; i < nf; ++i) {
      const CFace& f = object->Faces[i];
      out.Byte(3);
      out.Int(f.v0);
      out.Int(keep ? f.v1 : f.v2);
      out.Int(keep ? f.v2 : f.v1);
    }
  }
  if (!out.Flush()) {
    file.Abort();
    return PLY_EXPORT_FAILED;
  }
  return file.Commit() ? PLY_EXPORT_OK : PLY_EXPORT_FAILED;
}
