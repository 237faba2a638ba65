// UpTri over 1,000,000 faces in front of the near plane beside the same world,
// view, projection and viewport chain written with glm (each step followed by
// the division by w), with the same shading, back-face and screen tests but no
// clipping. One thread each; both fill a reserved triangle table, and their
// corners, depths and shades are compared before timing.
#include <benchmark/benchmark.h>
#include <math.h>

#include <algorithm>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "mesh/object/object3d.h"
#include "pairs.h"
#include "publish/drawing/triangles.h"
#include "render/api.h"

namespace {

enum { FACES = 1000000 };

struct Setting {
  std::vector<CVector> corners;  // three a face
  std::vector<CFace> faces;
  std::vector<CVector2> uv;
  DrawingView view;
  glm::mat4 world, viewM, proj, screen;
  AverageColours colours = {};
};

// A turned world, a moved eye and a 60-degree perspective on a 1024 x 768 stage;
// small faces of both windings between depths 5 and 45.
Setting& Make() {
  static Setting s;
  if (!s.faces.empty()) return s;
  s.view.world.Id();
  s.view.world.RotationDegre(10, 20, 30);
  s.view.world.Translation(1, 2, 3);
  s.view.view.Id();
  s.view.view.Translation(-1, -2, 20);
  MatrixPerspectiveFovLH(&s.view.proj, 1.0471976f, 1024.0f / 768.0f, 0.1f, 3000.0f);
  s.view.screen.Id();
  s.view.screen.m[0] = 512, s.view.screen.m[12] = 512;
  s.view.screen.m[5] = -384, s.view.screen.m[13] = 384;
  s.view.width = 1024, s.view.height = 768;
  // Row vectors on the left: glm's column-vector matrices read our storage as it is.
  s.world = glm::make_mat4(s.view.world.m);
  s.viewM = glm::make_mat4(s.view.view.m);
  s.proj = glm::make_mat4(s.view.proj.m);
  s.screen = glm::make_mat4(s.view.screen.m);
  s.colours.rgb[0][0] = 0.5f, s.colours.rgb[0][1] = 0.25f, s.colours.rgb[0][2] = 1.0f;
  s.corners.resize(3 * FACES);
  s.faces.resize(FACES);
  s.uv.assign(3 * FACES, CVector2{{0.5f}, {0.5f}});
  for (int i = 0; i < FACES; ++i) {
    const float x = (float)(i % 211) * 0.1f - 10.5f, y = (float)(i / 211 % 173) * 0.1f - 8.6f;
    const float z = (float)(i % 37) - 18.0f;
    const float d = (i & 1) ? 0.08f : -0.08f;
    s.corners[3 * i] = CVector{x, y, z};
    s.corners[3 * i + 1] = CVector{x + d, y, z};
    s.corners[3 * i + 2] = CVector{x, y + 0.08f, z + 0.01f};
    CFace& f = s.faces[i];
    f = CFace{};
    f.Norm = CVector{0.0f, 0.6f, -0.8f};
    f.nT = 0;
  }
  return s;
}

const CVector kLight{0, 0, -1};

size_t Ours(const Setting& s, std::vector<DrawTriangle>* out) {
  out->clear();
  DrawTriangle t[2];
  for (int i = 0; i < FACES; ++i) {
    const int n = UpTri(&t[0], &t[1], s.faces[i], &s.corners[3 * i], s.colours, 1, s.view, kLight, &s.uv[3 * i], 0);
    for (int k = 0; k < n; ++k) out->push_back(t[k]);
  }
  return out->size();
}

glm::vec4 Divided(glm::vec4 p) { return p.w != 0.0f ? p / p.w : p; }

size_t Peer(const Setting& s, std::vector<DrawTriangle>* out) {
  out->clear();
  const glm::mat3 rotation(s.world);
  for (int i = 0; i < FACES; ++i) {
    glm::vec4 v[3];
    float depth = 0;
    bool front = true;
    for (int k = 0; k < 3; ++k) {
      const CVector& c = s.corners[3 * i + k];
      const glm::vec4 e = Divided(s.viewM * Divided(s.world * glm::vec4(c.x, c.y, c.z, 1)));
      front = front && e.z > 2.0f;
      depth = std::max(depth, e.z);
      v[k] = Divided(s.screen * Divided(s.proj * e));
    }
    if (!front) continue;
    const float minX = std::min(v[0].x, std::min(v[1].x, v[2].x)), maxX = std::max(v[0].x, std::max(v[1].x, v[2].x));
    const float minY = std::min(v[0].y, std::min(v[1].y, v[2].y));
    const float cross = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
    if (!(minX < 1024.0f) || !(maxX >= 0.0f) || !(minY < 768.0f) || !(cross > 0.0f)) continue;
    const CVector& n = s.faces[i].Norm;
    const glm::vec3 tn = rotation * glm::vec3(n.x, n.y, n.z);
    const float shade = std::max(kLight.x * tn.x + kLight.y * tn.y + kLight.z * tn.z, 0.3f);
    DrawTriangle t;
    for (int k = 0; k < 3; ++k) t.x[k] = v[k].x, t.y[k] = v[k].y, t.uv[k] = s.uv[3 * i + k];
    t.depth = depth;
    t.r = s.colours.rgb[0][0] * shade, t.g = s.colours.rgb[0][1] * shade, t.b = s.colours.rgb[0][2] * shade;
    t.texture = 0;
    out->push_back(t);
  }
  return out->size();
}

bool Same(const std::vector<DrawTriangle>& a, const std::vector<DrawTriangle>& b) {
  if (a.size() != b.size() || a.empty()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    for (int k = 0; k < 3; ++k)
      if (fabsf(a[i].x[k] - b[i].x[k]) > 1e-2f || fabsf(a[i].y[k] - b[i].y[k]) > 1e-2f) return false;
    if (fabsf(a[i].depth - b[i].depth) > 1e-4f || fabsf(a[i].r - b[i].r) > 1e-5f) return false;
  }
  return true;
}

void Register() {
  benchmark::RegisterBenchmark("uptri/1m_faces", [](benchmark::State& st) {
    const Setting& s = Make();
    std::vector<DrawTriangle> ours, peer;
    ours.reserve(FACES), peer.reserve(FACES);
    Ours(s, &ours);
    Peer(s, &peer);
    if (!Same(ours, peer)) {
      st.SkipWithError("triangles differ");
      return;
    }
    for (auto _ : st) benchmark::DoNotOptimize(Ours(s, &ours));
  });
  benchmark::RegisterBenchmark("glm_chain/1m_faces", [](benchmark::State& st) {
    const Setting& s = Make();
    std::vector<DrawTriangle> peer;
    peer.reserve(FACES);
    for (auto _ : st) benchmark::DoNotOptimize(Peer(s, &peer));
  });
  AddPair("UpTri over 1,000,000 faces vs the glm chain without clipping", "uptri/1m_faces", "glm_chain/1m_faces",
          1.5);
}

const BenchSetup setup(Register);

}  // namespace
