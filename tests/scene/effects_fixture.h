// What the effect-text tests on the OpenGL device share: textures bound to named
// effect parameters, quads, frames read back and written as PNGs into
// <artifacts>/effects/, and a small vector type for the expected colours.
#pragma once

#include <math.h>
#include <string.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "../platform/duzod_gl_fixture.h"
#include "image/imagedata.h"
#include "image/png.h"
#include "shader/vertexprogram.h"

// A text read in strict mode: the program, the reader's result and, when it failed,
// its message.
struct Reading {
  std::unique_ptr<CVertexProgram> vp;
  int ok;
  std::string message;
};

inline Reading ReadStrict(const char* text, unsigned int word) {
  Reading r{std::unique_ptr<CVertexProgram>(new CVertexProgram()), 0, ""};
  r.vp->reset(-1);
  STRICTSHADER = 1;
  r.ok = r.vp->read_shader(text, word);
  STRICTSHADER = 0;
  if (!r.ok) {
    char message[128] = "";
    ErrorManagement(r.vp.get(), text, message);
    r.message = message;
  }
  return r;
}

inline CMatrix Identity() {
  CMatrix m;
  m.Id();
  return m;
}

// Two triangles (0 1 2, 0 2 3) over a buffer's four vertices; uploads the
// vertices and the indices.
inline void CloseQuad(CVertexBuffer* vb) {
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) vb->indices[i] = idx[i];
  vb->UnlockVertices();
  vb->UnlockIndices();
}

// RGBA rows written as <artifacts>/effects/<name>.png; nothing for an empty picture.
inline void SaveArtifact(const std::string& name, std::vector<unsigned char> rgba, int width = kGLWidth,
                         int height = kGLHeight) {
  if (rgba.empty()) return;
  mkdir(VELMORA_ARTIFACTS, 0755);
  mkdir(VELMORA_ARTIFACTS "/effects", 0755);
  IMAGE_DATAS image = {rgba.data(), width, height, 0, 0, 0};
  QUICKSAVE_PNG((std::string(VELMORA_ARTIFACTS "/effects/") + name + ".png").c_str(), &image, 1);
}

class EffectsGL : public DuzodGL {
 public:
  // The device texture `id` under the effect parameter `name`.
  static void Bind(CVertexBuffer* vb, const char* name, int id) {
    vb->setTexture(name, -1);
    for (CElement<Env>* n = vb->effect->parameters.First; n; n = n->next)
      if (strcmp(n->data.name, name) == 0) n->data.texture = id;
    vb->parameters_changed = 1;
  }
  // Ends the frame: the window's pixels, also written as <name>.png.
  std::vector<unsigned char> Picture(const std::string& name) {
    std::vector<unsigned char> p = Screen();
    MTLEnd();
    MTLFlipDoubleBuffer();
    SaveArtifact(name, p);
    return p;
  }
  // Draws the buffer and ends the frame as Picture does.
  std::vector<unsigned char> DrawPicture(CVertexBuffer* vb, const std::string& name) {
    MTLDrawPrimitives(vb, vb);
    return Picture(name);
  }
};

struct V3 {
  double x, y, z;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(double k, V3 a) { return {k * a.x, k * a.y, k * a.z}; }
inline double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Length(V3 a) { return sqrt(Dot(a, a)); }
inline V3 Unit(V3 a) { return (1.0 / Length(a)) * a; }

// v in the frame (t, n x t, n), t the normalised longer of (n.z, 0, -n.x) and
// (n.y, -n.x, 0), the first when they are equal.
inline V3 RelativeToNormal(V3 v, V3 n) {
  V3 t = {n.z, 0, -n.x};
  const V3 other = {n.y, -n.x, 0};
  if (Length(t) < Length(other)) t = other;
  t = Unit(t);
  return {Dot(v, t), Dot(v, Cross(n, t)), Dot(v, n)};
}
