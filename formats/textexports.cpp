// The text exports of the scene: face measures, a C header of its geometry, an
// ASCII STL of one object, a text dump with its light maps, and a Wavefront OBJ.
// Text is formatted into a buffer that is written in large blocks to a file
// replaced only once the whole of it is written.
#include "formats/textexports.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "foundation/debuglog.h"  // Required for: Logg
#include "image/imagedata.h"      // Required for: CFileReplace
#include "mesh/object/object3d.h"
#include "render/api.h"  // Required for: Render, CLight3D, CLightmap
#include "scene/qel.h"

namespace {

// Buffered text output to a file; remembers whether any write failed.
class TextOut {
 public:
  explicit TextOut(FILE* f) : file(f) {}
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  // Writes out what is buffered, through the file's own buffer as well.
  bool Finish() {
    Flush();
    if (!failed && fflush(file) != 0) failed = true;
    return !failed;
  }

  // Room for at least k more bytes at Cursor().
  char* Room(size_t k) {
    if (used + k > sizeof buffer) Flush();
    return buffer + used;
  }
  void Advance(char* end) { used = (size_t)(end - buffer); }

  void Put(const void* data, size_t n) {
    if (used + n > sizeof buffer) Flush();
    if (n > sizeof buffer) {
      Write(data, n);
      return;
    }
    memcpy(buffer + used, data, n);
    used += n;
  }
  void Put(const char* text) { Put(text, strlen(text)); }

  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  void Flush() {
    if (used) Write(buffer, used);
    used = 0;
  }
  void Write(const void* data, size_t n) {
    if (!failed && fwrite(data, 1, n, file) != n) failed = true;
  }

  FILE* file;
  size_t used = 0;
  bool failed = false;
  char buffer[1 << 16];
};

void TextOut::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const size_t left = sizeof buffer - used;
  const int n = vsnprintf(buffer + used, left, format, args);
  va_end(args);
  if (n >= 0 && (size_t)n < left) {
    used += (size_t)n;
  } else if (n >= 0) {
    Flush();
    if ((size_t)n < sizeof buffer) {
      vsnprintf(buffer, sizeof buffer, format, again);
      used = (size_t)n;
    } else if (char* big = (char*)malloc((size_t)n + 1)) {
      vsnprintf(big, (size_t)n + 1, format, again);
      Write(big, (size_t)n);
      free(big);
    } else {
      failed = true;
    }
  } else {
    failed = true;
  }
  va_end(again);
}

// printf's "%d".
char* PutInt(char* p, int value) {
  unsigned int u = (unsigned int)value;
  if (value < 0) {
    *p++ = '-';
    u = 0u - u;
  }
  char digits[10];
  int n = 0;
  do {
    digits[n++] = (char)('0' + u % 10);
    u /= 10;
  } while (u);
  while (n) *p++ = digits[--n];
  return p;
}

// printf's "%4.4f" of a float, at most 64 bytes. A float times 10,000 needs at
// most 34 significant bits, so the product is exact in a double and rounding it
// to the nearest integer (ties to even, as printf) gives printf's digits.
char* PutFixed4(char* p, float value) {
  const double d = value;
  if (!(fabs(d) < 1e14)) return p + snprintf(p, 64, "%4.4f", d);
  const double scaled = nearbyint(fabs(d) * 10000.0);
  unsigned long long n = (unsigned long long)scaled;
  if (signbit(d)) *p++ = '-';
  unsigned long long whole = n / 10000;
  const unsigned fraction = (unsigned)(n % 10000);
  char digits[20];
  int k = 0;
  do {
    digits[k++] = (char)('0' + whole % 10);
    whole /= 10;
  } while (whole);
  while (k) *p++ = digits[--k];
  *p++ = '.';
  p[0] = (char)('0' + fraction / 1000);
  p[1] = (char)('0' + fraction / 100 % 10);
  p[2] = (char)('0' + fraction / 10 % 10);
  p[3] = (char)('0' + fraction % 10);
  return p + 4;
}

// An object's name as a terminated text even when the array is full.
struct Name {
  char text[OBJECT_NAME_SIZE + 1];
  explicit Name(const CObject3D* o) {
    const size_t n = strnlen(o->Name, OBJECT_NAME_SIZE);
    memcpy(text, o->Name, n);
    text[n] = 0;
  }
};

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

// Whether every face of the object names vertices it has.
bool FacesValid(const CObject3D* o) {
  if (o->nVertices < 0 || o->nFaces < 0 || (o->nVertices && !o->Vertices) || (o->nFaces && !o->Faces)) return false;
  for (int j = 0; j < o->nFaces; ++j) {
    const CFace& f = o->Faces[j];
    if (f.v0 < 0 || f.v0 >= o->nVertices || f.v1 < 0 || f.v1 >= o->nVertices || f.v2 < 0 || f.v2 >= o->nVertices)
      return false;
  }
  return true;
}

// The vertex and face counts as far as the arrays hold them.
int VertexCount(const CObject3D* o) { return o->Vertices && o->nVertices > 0 ? o->nVertices : 0; }
int FaceCount(const CObject3D* o) { return o->Faces && o->nFaces > 0 ? o->nFaces : 0; }

// Angle in degrees between two vectors; 0 when one of them has no length.
float Angle(const CVector& a, const CVector& b) {
  const float la = sqrtf(a.x * a.x + a.y * a.y + a.z * a.z);
  const float lb = sqrtf(b.x * b.x + b.y * b.y + b.z * b.z);
  if (la == 0.0f || lb == 0.0f) return 0.0f;
  float dot = (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb);
  // Rounding can carry the cosine of a flat angle past 1.
  if (dot > 1.0f) dot = 1.0f;
  if (dot < -1.0f) dot = -1.0f;
  return acosf(dot) * 57.295776f;
}

float Distance(const CVector& a, const CVector& b) {
  const float x = b.x - a.x, y = b.y - a.y, z = b.z - a.z;
  return sqrtf(x * x + y * y + z * z);
}

CVector Minus(const CVector& a, const CVector& b) {
  CVector d;
  d.Init(a.x - b.x, a.y - b.y, a.z - b.z);
  return d;
}

// One export file: created beside its path, kept only when written whole.
class ExportFile {
 public:
  explicit ExportFile(const char* tag) : tag(tag) {}
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;
  ~ExportFile() { delete out; }

  bool Begin(const char* path) {
    if (!path || !replace.Begin(path)) {
      Logg(tag, "could not create the file");
      return false;
    }
    out = new TextOut(replace.File());
    return true;
  }
  TextOut& Out() { return *out; }
  bool Written() { return out->Finish(); }
  bool Commit() {
    if (!out->Finish() || !replace.Commit()) {
      replace.Abort();
      Logg(tag, "could not write the file");
      return false;
    }
    return true;
  }
  void Abort() { replace.Abort(); }

 private:
  const char* tag;
  CFileReplace replace;
  TextOut* out = nullptr;
};

// Format 24: one object's two arrays.
void HeaderArrays(TextOut& out, const char* kind, int j, const CObject3D* o, const char* facesEnd) {
  const int nv = VertexCount(o), nf = FaceCount(o);
  out.Printf("float vertices%s%d[%d * 5]={ // x,y,z u,v\n", kind, j, o->nVertices);
  for (int i = 0; i < nv; ++i) {
    const CVertex& v = o->Vertices[i];
    char* p = out.Room(512);
    const float values[5] = {v.Stok.x, v.Stok.y, v.Stok.z, v.Map.x, v.Map.y};
    for (int k = 0; k < 5; ++k) {
      *p++ = '\t';
      if (k == 3) *p++ = '\t';
      p = PutFixed4(p, values[k]);
      *p++ = 'f';
      if (k < 4) *p++ = ',';
    }
    if (i + 1 < nv) *p++ = ',';
    *p++ = '\n';
    out.Advance(p);
  }
  out.Put("};\n\n");
  out.Printf("int faces%s%d[%d * 4]={ // n0,n1,n2,nt\n", kind, j, o->nFaces);
  for (int i = 0; i < nf; ++i) {
    const CFace& f = o->Faces[i];
    out.Printf("\t%d,\t%d,\t%d,\t%d%s", f.v0, f.v1, f.v2, (int)f.nT, i + 1 < nf ? ",\n" : "\n");
  }
  out.Put(facesEnd);
  out.Put("\n");
}

// Format 24: the table of one kind of objects.
void HeaderTable(TextOut& out, const char* kind, CObject3D* const* objects, int n) {
  int last = -1;
  for (int j = 0; j < n; ++j)
    if (objects[j]) last = j;
  for (int j = 0; j < n; ++j) {
    const CObject3D* o = objects[j];
    if (!o) continue;
    char row[1024];
    char* p = row;
    const float values[6] = {o->Coo.x, o->Coo.y, o->Coo.z, o->Rot.x, o->Rot.y, o->Rot.z};
    p += snprintf(p, 128, "\t{vertices%s%d,faces%s%d,\t%d,\t%d,%d,", kind, j, kind, j, o->Status, o->nVertices,
                  o->nFaces);
    for (int k = 0; k < 6; ++k) {
      if (k == 0 || k == 3) *p++ = '\t';
      p = PutFixed4(p, values[k]);
      *p++ = 'f';
      if (k < 5) *p++ = ',';
    }
    *p++ = '}';
    if (j != last) *p++ = ',';
    *p++ = '\n';
    out.Put(row, (size_t)(p - row));
  }
}

// Format 27: one object's group; returns the base after it. The turn back up
// keeps the faces' sense, so they are written in the corner order an OBJ file
// gives outside faces: reversed, except for objects of an inverted kind.
int OBJGroup(TextOut& out, const char* kind, int i, CObject3D* o, bool swap, int base) {
  const int nv = VertexCount(o), nf = FaceCount(o);
  if (nv == o->nVertices && nf == o->nFaces) o->Calculate();
  out.Printf("g %s%d_%s\n", kind, i, Name(o).text);
  for (int k = 0; k < nv; ++k) {
    const CVector& c = o->Vertices[k].Calc;
    char* p = out.Room(256);
    *p++ = 'v';
    *p++ = ' ';
    p = PutFixed4(p, c.x);
    *p++ = ' ';
    p = PutFixed4(p, -c.y);
    *p++ = ' ';
    p = PutFixed4(p, -c.z);
    *p++ = '\n';
    out.Advance(p);
  }
  out.Put("\n", 1);
  for (int k = 0; k < nv; ++k) {
    const CVector2& m = o->Vertices[k].Map;
    char* p = out.Room(160);
    *p++ = 'v';
    *p++ = 't';
    *p++ = ' ';
    p = PutFixed4(p, m.x);
    *p++ = ' ';
    p = PutFixed4(p, 1.0f - m.y);
    *p++ = '\n';
    out.Advance(p);
  }
  out.Put("\n", 1);
  for (int k = 0; k < nf; ++k) {
    const CFace& f = o->Faces[k];
    const int corners[3] = {f.v0 + base, (swap ? f.v2 : f.v1) + base, (swap ? f.v1 : f.v2) + base};
    char* p = out.Room(80);
    *p++ = 'f';
    for (int c = 0; c < 3; ++c) {
      *p++ = ' ';
      p = PutInt(p, corners[c]);
      *p++ = '/';
      p = PutInt(p, corners[c]);
    }
    *p++ = '\n';
    out.Advance(p);
  }
  out.Put("\n", 1);
  return base + o->nVertices;
}

// Format 26: the vertex lines shared by world and added objects.
void DumpVertices(TextOut& out, const CObject3D* o, bool lightmap) {
  for (int k = 0; k < VertexCount(o); ++k) {
    const CVertex& v = o->Vertices[k];
    out.Printf("%d: XYZ: %3.3f %3.3f %3.3f N: %3.3f %3.3f %3.3f UV: %3.3f %3.3f", k, v.Stok.x, v.Stok.y, v.Stok.z,
               v.Norm.x, v.Norm.y, v.Norm.z, v.Map.x, v.Map.y);
    if (lightmap)
      out.Printf(" UVL: %3.3f %3.3f\n", v.Map2.x, v.Map2.y);
    else
      out.Put("\n", 1);
  }
}

// Format 26: "plain" faces, faces with the environment texture, or faces of a
// calculated copy with their light maps.
enum FaceForm { FACES_PLAIN, FACES_ENV, FACES_LIGHTMAPS };

void DumpFaces(TextOut& out, const CObject3D* o, FaceForm form) {
  for (int k = 0; k < FaceCount(o); ++k) {
    const CFace& f = o->Faces[k];
    out.Printf("%d: TRI: %d %d %d N: %3.3f %3.3f %3.3f NT:%d ", k, f.v0, f.v1, f.v2, f.Norm.x, f.Norm.y, f.Norm.z,
               (int)f.nT);
    if (form == FACES_ENV)
      out.Printf("ENV:%d REF:%d\n", (int)f.nT2, (int)f.ref);
    else if (form == FACES_LIGHTMAPS)
      out.Printf("REF:%d TAG:%d NL-V:%d %d\n", (int)f.ref, f.tag, f.nL, f.nLV);
    else
      out.Printf("REF:%d\n", (int)f.ref);
  }
}

C3DAPIBASE* RendererOf(const QEL* scene) { return scene->Renderer ? scene->Renderer : &Render; }

}  // namespace

bool ExportFaceMeasures(const char* path, QEL* scene) {
  if (!scene) return false;
  const int n = Count(scene->nbWorld);
  for (int i = 0; i < n; ++i)
    if (scene->World[i] && !FacesValid(scene->World[i])) {
      Logg("txt", "a face names a vertex its object does not have");
      return false;
    }
  ExportFile file("txt");
  if (!file.Begin(path)) return false;
  TextOut& out = file.Out();
  for (int i = 0; i < n; ++i) {
    const CObject3D* o = scene->World[i];
    if (!o) continue;
    out.Printf("Name object: [%s]\n", Name(o).text);
    for (int j = 0; j < o->nFaces; ++j) {
      const CFace& f = o->Faces[j];
      const CVector &p0 = o->Vertices[f.v0].Stok, &p1 = o->Vertices[f.v1].Stok, &p2 = o->Vertices[f.v2].Stok;
      const float a1 = Angle(Minus(p1, p0), Minus(p2, p0));
      const float a2 = Angle(Minus(p2, p1), Minus(p0, p1));
      const float a3 = Angle(Minus(p0, p2), Minus(p1, p2));
      out.Printf("[Face %d] l1=%3.3f l2=%3.3f l3=%3.3f a1\xE2\x88\x9E=%3.3f a2\xE2\x88\x9E=%3.3f a3\xE2\x88\x9E=%3.3f\n", j,
                 Distance(p0, p1), Distance(p1, p2), Distance(p2, p0), a1, a2, a3);
    }
  }
  return file.Commit();
}

bool ExportSceneHeader(const char* path, QEL* scene) {
  if (!scene) return false;
  ExportFile file("scn");
  if (!file.Begin(path)) return false;
  TextOut& out = file.Out();
  out.Put(
      "// SCENE ////////////////////////////////////////////////////////////////////////\n"
      "\n"
      "#ifndef dataobject3d\n"
      "typedef struct {\n"
      "\tfloat * vertices;\n"
      "\tint * faces;\n"
      "\tint status;\n"
      "\tint nv,nf;\n"
      "\tfloat x,y,z;\n"
      "\tfloat rx,ry,rz;\n"
      "} dataobject3d;\n"
      "#endif\n"
      "\n"
      "// WORLD OBJECTS ////////////////////////////////////////////////////////////////\n"
      "\n");
  const int nw = Count(scene->nbWorld), na = Count(scene->nbAdded);
  for (int j = 0; j < nw; ++j)
    if (scene->World[j]) HeaderArrays(out, "", j, scene->World[j], "\t};\n");
  out.Printf("int nbworldobjects=%d;\n\n", nw);
  out.Printf("dataobject3d worldobjects[%d]={ \n", nw);
  HeaderTable(out, "", scene->World, nw);
  out.Put("};\n\n");
  out.Put("// ADDITIONNALS /////////////////////////////////////////////////////////////////\n\n");
  for (int j = 0; j < na; ++j)
    if (scene->Added[j]) HeaderArrays(out, "Added", j, scene->Added[j], "};\n");
  out.Printf("int nbadditionnals=%d;\n\n", na);
  out.Printf("dataobject3d additionnals[%d]={ \n", na);
  HeaderTable(out, "Added", scene->Added, na);
  out.Put("};\n\n");
  out.Put("// END SCENE ////////////////////////////////////////////////////////////////////\n");
  return file.Commit();
}

bool ExportSTL(const char* path, CObject3D* object) {
  if (!object) return false;
  if (!FacesValid(object)) {
    Logg("stl", "a face names a vertex its object does not have");
    return false;
  }
  ExportFile file("stl");
  if (!file.Begin(path)) return false;
  TextOut& out = file.Out();
  const Name name(object);
  out.Printf("solid %s\n", name.text);
  // An object of a kind other than 0 is drawn turned over, seen from the side
  // its faces look away from: it is written turned over, as the other exports
  // write it.
  const bool turned = object->Status != 0;
  const float side = turned ? -1.0f : 1.0f;
  for (int j = 0; j < object->nFaces; ++j) {
    const CFace& f = object->Faces[j];
    out.Printf("\tfacet normal %.5f %.5f %.5f\n", side * f.Norm.x, -side * f.Norm.y, -side * f.Norm.z);
    out.Put("\t\touter loop\n");
    // The face's normal points along (C - A) x (B - A); STL winds its corners
    // counter-clockwise about the normal.
    for (int c : {f.v0, turned ? f.v1 : f.v2, turned ? f.v2 : f.v1}) {
      const CVector& p = object->Vertices[c].Stok;
      out.Printf("\t\t\tvertex %.5f %.5f %.5f\n", p.x, -p.y, -p.z);
    }
    out.Put("\t\tendloop\n\tendfacet\n");
  }
  out.Printf("endsolid %s\n", name.text);
  return file.Commit();
}

bool ExportSceneText(const char* path, QEL* scene) {
  if (!scene || !path) return false;
  ExportFile file("agam");
  if (!file.Begin(path)) return false;
  const size_t length = strlen(path);
  char* rawPath = (char*)malloc(length + 5);
  if (!rawPath) {
    file.Abort();
    return false;
  }
  snprintf(rawPath, length + 5, "%s.raw", path);
  ExportFile raw("agam");
  const bool rawBegun = raw.Begin(rawPath);
  free(rawPath);
  if (!rawBegun) {
    file.Abort();
    return false;
  }

  TextOut& out = file.Out();
  out.Put("WORLD\n");
  const int nw = Count(scene->nbWorld), na = Count(scene->nbAdded);
  for (int i = 0; i < nw; ++i) {
    const CObject3D* o = scene->World[i];
    if (!o) continue;
    const CObject3D* copy = scene->WorldParts[i];
    out.Printf("Name object: [%s]\n", Name(o).text);
    out.Printf("nVertices : %d\n", o->nVertices);
    out.Printf("nFaces : %d\n", o->nFaces);
    out.Printf("Status : %d\n", o->Status);
    out.Put(copy ? "Has Shadows\n" : "Only object\n");
    DumpVertices(out, o, false);
    DumpFaces(out, o, FACES_PLAIN);
    out.Put("\n");
    if (copy) {
      out.Put(">>Precalc\n");
      out.Printf("nVertices : %d\n", copy->nVertices);
      out.Printf("nFaces : %d\n", copy->nFaces);
      DumpVertices(out, copy, true);
      DumpFaces(out, copy, FACES_LIGHTMAPS);
      out.Put("\n");
    }
  }

  out.Put("\nADDED\n");
  for (int i = 0; i < na; ++i) {
    const CObject3D* o = scene->Added[i];
    if (!o) continue;
    out.Printf("Name object: [%s]\n", Name(o).text);
    out.Printf("nVertices : %d\n", o->nVertices);
    out.Printf("nKeys : %d\n", o->nKeys);
    out.Printf("nFaces : %d\n", o->nFaces);
    out.Printf("Status : %d\n", o->Status);
    out.Printf("Status2 : %d\n", o->Status2);
    out.Put(o->Env ? "Has Envmap\n" : "Simple object\n");
    DumpVertices(out, o, false);
    DumpFaces(out, o, o->Env ? FACES_ENV : FACES_PLAIN);
    const int keys = o->nKeys < 0 ? 0 : o->nKeys > MAX_KEYS ? MAX_KEYS : o->nKeys;
    for (int k = 0; k < keys; ++k) {
      out.Printf("Key : %d\n", k);
      if (!o->Keys[k]) continue;
      for (int v = 0; v < VertexCount(o); ++v) {
        const CShortVertex& s = o->Keys[k][v];
        out.Printf("%d: XYZ: %3.3f %3.3f %3.3f N: %3.3f %3.3f %3.3f\n", v, s.Stok.x, s.Stok.y, s.Stok.z, s.Norm.x,
                   s.Norm.y, s.Norm.z);
      }
    }
    out.Put("\n");
  }

  const C3DAPIBASE* api = RendererOf(scene);
  const CRGBA &day = scene->DayLightColor, &dayAmbient = scene->FourthColor, &ambient = scene->Ambient;
  const CVector& dayAt = scene->DayLightVector;
  out.Put("\nLIGHTS\n");
  out.Printf("DAYLIGHT: XYZ: %3.3f %3.3f %3.3f RGB: %1.3f %1.3f %1.3f AMB: %1.3f %1.3f %1.3f\n", dayAt.x, dayAt.y,
             dayAt.z, day.r, day.g, day.b, dayAmbient.r, dayAmbient.g, dayAmbient.b);
  out.Printf("NB: %d\n", scene->nbLights);
  out.Printf("AMBIENT: %1.3f %1.3f %1.3f\n", ambient.r, ambient.g, ambient.b);
  const int lights = scene->nbLights < 0 ? 0 : scene->nbLights > RENDER_LIGHTS ? RENDER_LIGHTS : scene->nbLights;
  for (int i = 0; i < lights; ++i) {
    const CLight3D& l = api->lights[i];
    out.Printf("%d: XYZ: %3.3f %3.3f %3.3f RGB: %1.3f %1.3f %1.3f ATT: %3.3f RANGE: %3.3f FALLOFF: %3.3f\n", i,
               l.pos[0], l.pos[1], l.pos[2], l.color[0], l.color[1], l.color[2], l.attenuation, l.range,
               scene->LightPenumbra[i]);
  }
  out.Put("\n");
  const int maps = api->lightmaps ? api->lightmaps->Count() : 0;
  out.Put("LIGHTMAPS\n");
  out.Printf("Dim: %d\n", SIZE_LIGHTMAPS);
  out.Printf("Nb: %d\n", maps);

  // The light maps' texels; one that holds none of its own is written black.
  TextOut& pixels = raw.Out();
  for (CElement<CLightmap>* e = maps ? api->lightmaps->First : nullptr; e; e = e->next) {
    const CLightmap& m = e->data;
    const int s = m.cellsX;
    const unsigned char size[4] = {(unsigned char)s, (unsigned char)(s >> 8), (unsigned char)(s >> 16),
                                   (unsigned char)(s >> 24)};
    pixels.Put(size, 4);
    const long long side = (long long)s * SIZE_LIGHTMAPS / 4;
    const long long bytes = side > 0 ? side * side * 4 : 0;
    if (m.backupRGBA && m.backupBytes == bytes) {
      pixels.Put(m.backupRGBA, (size_t)bytes);
    } else {
      static const unsigned char black[4096] = {};
      for (long long left = bytes; left > 0; left -= (long long)sizeof black)
        pixels.Put(black, left < (long long)sizeof black ? (size_t)left : sizeof black);
    }
  }

  // Both are written out before either replaces its previous file.
  if (!file.Written() || !raw.Written()) {
    Logg("agam", "could not write the file");
    file.Abort();
    raw.Abort();
    return false;
  }
  if (!raw.Commit()) {
    file.Abort();
    return false;
  }
  return file.Commit();
}

bool ExportSceneOBJ(const char* path, QEL* scene) {
  if (!scene) return false;
  ExportFile file("obj");
  if (!file.Begin(path)) return false;
  TextOut& out = file.Out();
  int base = 1;
  const int nw = Count(scene->nbWorld), na = Count(scene->nbAdded);
  for (int i = 0; i < nw; ++i)
    if (CObject3D* o = scene->World[i]) base = OBJGroup(out, "OBJ", i, o, o->Status == 0, base);
  for (int j = 0; j < na; ++j)
    if (CObject3D* o = scene->Added[j]) base = OBJGroup(out, "ADD", j, o, true, base);
  return file.Commit();
}
