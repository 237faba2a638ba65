// The face overlay and marker tests: the view fixture inside a frame, a small
// two-triangle mesh, and what the drawing sent: the render states in order,
// each overlay buffer as it was drawn (read back while it still lives, when
// the depth bias goes back to 0), the 2D quads and the pending 3D lines.
#pragma once

#include <string.h>

#include <utility>
#include <vector>

#include "../view_fixture.h"
#include "render/vertexbuffer.h"
#include "scene/bonetools.h"

struct Overlay {
  bool applied = false;
  std::vector<CVector> positions;
  std::vector<CRGBA> colours;
  std::vector<int> indices;
  CMatrix world;
  int texture = 0;
};

struct Rect {
  float x, y, w, h;
  float r, g, b;
};

struct Segment {
  CVector a, b;
  float r, g, bl;
};

typedef std::vector<std::pair<int, int>> States;

class FacesTest : public ViewTest {
 protected:
  static States& Seen() {
    static States seen;
    return seen;
  }
  static std::vector<Overlay>& Overlays() {
    static std::vector<Overlay> seen;
    return seen;
  }
  static std::vector<Rect>& Quads() {
    static std::vector<Rect> seen;
    return seen;
  }

  // Quads still in the batch, in target pixels.
  static void TakeQuads() {
    const float sx = Render.screen.m[12], sy = Render.screen.m[13];
    for (int q = 0; q < Render.quadCount; ++q) {
      const float* p = Render.quads.positions + 3 * 4 * q;
      const float* c = Render.quads.colours + 4 * 4 * q;
      Quads().push_back({p[0] + sx, p[1] + sy, p[3] - p[0], p[7] - p[1], c[0], c[1], c[2]});
    }
  }

  // The geometry of the last buffer drawn, read while the caller still holds it.
  static void TakeOverlay() {
    Overlay o;
    o.world = Render.world;
    o.texture = Render.textures[0];
    for (int i = DuzodLogCount() - 1; i >= 0; --i) {
      const DuzodCall* c = DuzodLogAt(i);
      if (strncmp(c->name, "MTLDraw", 7) != 0 || c->pointer_count < 1) continue;
      o.applied = c->applied;
      const CVertexBuffer* vb = static_cast<const CVertexBuffer*>(c->pointers[0]);
      for (int v = 0; v < vb->vertex_capacity; ++v) {
        const float* p = vb->positions + 3 * v;
        const float* k = vb->colours + 4 * v;
        o.positions.push_back(CVector{p[0], p[1], p[2]});
        o.colours.push_back(CRGBA{k[0], k[1], k[2], k[3]});
      }
      o.indices.assign(vb->indices, vb->indices + vb->index_capacity);
      break;
    }
    Overlays().push_back(o);
  }

  // The states the interface sets inside the overlay's draw (between the bias
  // and its reset) are its own and left out.
  static bool& InDraw() {
    static bool inside = false;
    return inside;
  }
  static void Observe(int kind, int value) {
    if (Render.drawingBatch || Render.drawingLines) return;
    if (kind == 11) {
      InDraw() = value != 0;
    } else if (InDraw()) {
      return;
    }
    Seen().push_back({kind, value});
    // These kinds flush the quad batch before they act.
    if (kind == 1 || kind == 4 || kind == 6) TakeQuads();
    if (kind == 11 && value == 0) TakeOverlay();
  }

  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(Render.BEGIN());
    Seen().clear();
    Overlays().clear();
    Quads().clear();
    InDraw() = false;
    Render.paramsObserver = Observe;
    DuzodClearLog();
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    Render.Flush();
    Render.UpdateLines();
    Render.LoadWorldMatrixId();
    Render.END();
    ViewTest::TearDown();
  }

  // Everything drawn from the quad batch so far, pending quads included; once a test.
  static const std::vector<Rect>& AllQuads() {
    TakeQuads();
    return Quads();
  }

  // The 3D lines waiting in their batch.
  static std::vector<Segment> PendingLines() {
    std::vector<Segment> out;
    for (int v = 0; v + 1 < Render.lines3DCount; v += 2) {
      const float* p = Render.lines3D.positions + 3 * v;
      const float* c = Render.lines3D.colours + 4 * v;
      out.push_back({CVector{p[0], p[1], p[2]}, CVector{p[3], p[4], p[5]}, c[0], c[1], c[2]});
    }
    return out;
  }

  static CMatrix Moved(float x, float y, float z) {
    CMatrix m;
    m.Id();
    m.Translation(x, y, z);
    return m;
  }
};

// Binds vertex v to bone node n (the first of its four bone words).
inline void Bind(CVertex& v, int n) {
  const unsigned short words[4] = {(unsigned short)n, 0, 0, 0};
  SetBoneIndices(v, words);
}

// Two triangles over four vertices: face 0 is (0, 1, 2), face 1 is (0, 2, 3).
// Local positions are the corners at z = 10; posed positions are those moved
// by (100, 0, 0). Faces face the eye at the origin (normal (0, 0, -1)); every
// mark is clear and every vertex bound to node 0.
inline CObject3D* TwoFaces() {
  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  const CVector corners[4] = {{-1, -1, 10}, {1, -1, 10}, {0, 1, 10}, {-2, 1, 10}};
  for (int i = 0; i < 4; ++i) {
    CVertex& v = o->Vertices[i];
    memset(&v, 0, sizeof v);
    v.Stok = corners[i];
    v.Calc = corners[i] + CVector{100, 0, 0};
    Bind(v, 0);
  }
  o->Faces[0].Init(0, 1, 2);
  o->Faces[1].Init(0, 2, 3);
  for (int f = 0; f < 2; ++f) {
    CFace& face = o->Faces[f];
    face.Norm = face.NormCalc = CVector{0, 0, -1};
    face.tag = 0;
    face.tag2 = face.flags = face.tag3 = 0;
  }
  o->SetFaces();
  o->Coo = CVector{0, 0, 0};
  o->Rot = CVector{0, 0, 0};
  o->Status = 1;
  o->Impostor = -1;
  return o;
}
