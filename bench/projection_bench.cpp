// The view markers' projection: 100,000 points through the world, view,
// projection and viewport matrices one step at a time (the view depth read
// between the steps), beside glm::project of the same points and matrices.
#include <benchmark/benchmark.h>
#include <math.h>

#include <vector>

// Depth to 0..1 as our projection gives it, not OpenGL's -1..1.
#define GLM_FORCE_DEPTH_ZERO_TO_ONE
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "editor/viewport/project.h"
#include "pairs.h"
#include "render/api.h"

namespace {

enum { POINTS = 100000 };

struct Setting {
  std::vector<CVector> points;
  glm::mat4 model, proj;
  glm::vec4 viewport;
};

// A turned world, a moved eye and a 60-degree perspective on a 1024 x 768 view,
// loaded straight into the interface's matrices (no window needed) at each
// run: the benchmarks run between two (the pair rounds) load their own.
Setting& Make() {
  static Setting s;
  CMatrix world, view, proj;
  world.Id();
  world.RotationDegre(10, 20, 30);
  world.Translation(1, 2, 3);
  view.Id();
  view.Translation(-1, -2, 12);
  MatrixPerspectiveFovLH(&proj, 1.0471976f, 1024.0f / 768.0f, 0.1f, 3000.0f);
  Render.world = world;
  Render.view = view;
  Render.proj = proj;
  Render.screen.Id();
  Render.screen.m[0] = 512;
  Render.screen.m[5] = 384;
  Render.screen.m[12] = 512;
  Render.screen.m[13] = 384;
  // Row vectors on the left: p W V P is, for glm's column vectors, (W V)^T p,
  // which glm reads straight from our row-major storage.
  CMatrix wv = world;
  wv.Mul(view);
  s.model = glm::make_mat4(wv.m);
  s.proj = glm::make_mat4(proj.m);
  s.viewport = glm::vec4(0, 0, 1024, 768);
  if (!s.points.empty()) return s;
  s.points.resize(POINTS);
  for (int i = 0; i < POINTS; ++i)
    s.points[i] = CVector{(float)(i % 97) * 0.05f - 2.4f, (float)(i % 89) * 0.04f - 1.8f, (float)(i % 83) * 0.1f - 4};
  return s;
}

float Ours(const Setting& s, std::vector<ScreenPoint>* out) {
  float sum = 0;
  for (int i = 0; i < POINTS; ++i) {
    const ScreenPoint p = ProjectFull(s.points[i]);
    (*out)[i] = p;
    sum += p.x;
  }
  return sum;
}

float Peer(const Setting& s, std::vector<glm::vec3>* out) {
  float sum = 0;
  for (int i = 0; i < POINTS; ++i) {
    const CVector& p = s.points[i];
    const glm::vec3 w = glm::project(glm::vec3(p.x, p.y, p.z), s.model, s.proj, s.viewport);
    (*out)[i] = w;
    sum += w.x;
  }
  return sum;
}

void Register() {
  benchmark::RegisterBenchmark("project_steps/100k_points", [](benchmark::State& st) {
    const Setting& s = Make();
    std::vector<ScreenPoint> ours(POINTS);
    std::vector<glm::vec3> peer(POINTS);
    Ours(s, &ours);
    Peer(s, &peer);
    for (int i = 0; i < POINTS; ++i)
      if (fabsf(ours[i].x - peer[i].x) > 1e-2f || fabsf(ours[i].y - peer[i].y) > 1e-2f ||
          fabsf(ours[i].z - peer[i].z) > 1e-4f) {
        st.SkipWithError("projections differ");
        return;
      }
    for (auto _ : st) benchmark::DoNotOptimize(Ours(s, &ours));
  });
  benchmark::RegisterBenchmark("glm_project/100k_points", [](benchmark::State& st) {
    const Setting& s = Make();
    std::vector<glm::vec3> peer(POINTS);
    for (auto _ : st) benchmark::DoNotOptimize(Peer(s, &peer));
  });
  AddPair("100,000 points projected step by step vs glm::project", "project_steps/100k_points",
          "glm_project/100k_points", 1.5);
}

const BenchSetup setup(Register);

}  // namespace
