// The emulated vertex program on 20,000 vertices of a two-bone skin, a transform and a
// normalisation, beside the same maths written as a plain C++ loop.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "foundation/matrix.h"
#include "pairs.h"
#include "shader/emulator.h"

namespace {

const int kVertices = EMU_MAX_VERTICES;
const int kBones = 8;
const int kPalette = 16;  // first constant register of the bone palette, four a bone
const int kViewProj = 8;

struct Input {
  std::vector<float> positions, normals, weights;
  std::vector<uint8_t> indices;
  CMatrix bones[kBones];
  CMatrix view_proj;
};

struct Lcg {
  unsigned state;
  float Unit() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

CMatrix Rotation(float angle, float tx, float ty, float tz) {
  CMatrix m;
  m.Id();
  float c = cosf(angle), s = sinf(angle);
  m.m[0] = c;
  m.m[2] = -s;
  m.m[8] = s;
  m.m[10] = c;
  m.m[12] = tx;
  m.m[13] = ty;
  m.m[14] = tz;
  return m;
}

const Input& MakeInput() {
  static Input in;
  if (!in.positions.empty()) return in;
  Lcg r{7};
  in.positions.resize(3 * kVertices);
  in.normals.resize(3 * kVertices);
  in.weights.resize(4 * kVertices);
  in.indices.resize(4 * kVertices);
  for (int i = 0; i < kVertices; ++i) {
    for (int k = 0; k < 3; ++k) {
      in.positions[3 * i + k] = 10 * r.Unit();
      in.normals[3 * i + k] = r.Unit() + 0.01f;
    }
    float w = 0.5f + 0.5f * r.Unit();
    in.weights[4 * i] = w;
    in.weights[4 * i + 1] = 1 - w;
    // Blend indices count constant registers: bone b starts 4b registers into the palette.
    in.indices[4 * i] = static_cast<uint8_t>(4 * (i % kBones));
    in.indices[4 * i + 1] = static_cast<uint8_t>(4 * ((i / 3) % kBones));
  }
  for (int b = 0; b < kBones; ++b) in.bones[b] = Rotation(0.2f * b, b, -b, 0.5f * b);
  in.view_proj = Rotation(0.9f, 1, 2, 3);
  in.view_proj.m[11] = 1;  // a projective last column
  return in;
}

void Build(CEmulatedVertexProgram* p, const Input& in) {
  p->Init();
  for (int b = 0; b < kBones; ++b) p->Set(kPalette + 4 * b, in.bones[b]);
  p->Set(kViewProj, in.view_proj);
  static const struct {
    int op;
    const char *d, *a, *b;
  } program[] = {
      {EMU_MOV, "a0.x", "v2.x", nullptr},      {EMU_M4X4, "r2", "v0", "c[16+a0.x]"},
      {EMU_M3X3, "r6", "v3", "c[16+a0.x]"},    {EMU_MOV, "a0.x", "v2.y", nullptr},
      {EMU_M4X4, "r3", "v0", "c[16+a0.x]"},    {EMU_M3X3, "r7", "v3", "c[16+a0.x]"},
      {EMU_MUL, "r2", "v1.x", "r2"},           {EMU_MUL, "r3", "v1.y", "r3"},
      {EMU_ADD, "r4", "r2", "r3"},             {EMU_M4X4, "oPos", "r4", "c8"},
      {EMU_MUL, "r6", "v1.x", "r6"},           {EMU_MUL, "r7", "v1.y", "r7"},
      {EMU_ADD, "r6", "r6", "r7"},             {EMU_DP3, "r0.w", "r6", "r6"},
      {EMU_RSQ, "r0", "r0.w", nullptr},        {EMU_MUL, "oD0", "r6", "r0"},
  };
  for (const auto& line : program) p->Add(line.op, line.d, line.a, line.b);
}

// The same maths in plain C++: row vectors times the bone matrices, weighted, transformed,
// and the normal normalised.
void PlainLoop(const Input& in, float* out_position, float* out_diffuse) {
  for (int i = 0; i < kVertices; ++i) {
    const float* p = &in.positions[3 * i];
    const float* n = &in.normals[3 * i];
    const float* w = &in.weights[4 * i];
    const CMatrix& A = in.bones[in.indices[4 * i] / 4];
    const CMatrix& B = in.bones[in.indices[4 * i + 1] / 4];
    float sp[4], sn[3];
    for (int j = 0; j < 4; ++j) {
      float a = p[0] * A.m[j] + p[1] * A.m[4 + j] + p[2] * A.m[8 + j] + A.m[12 + j];
      float b = p[0] * B.m[j] + p[1] * B.m[4 + j] + p[2] * B.m[8 + j] + B.m[12 + j];
      sp[j] = w[0] * a + w[1] * b;
    }
    for (int j = 0; j < 3; ++j) {
      float a = n[0] * A.m[j] + n[1] * A.m[4 + j] + n[2] * A.m[8 + j];
      float b = n[0] * B.m[j] + n[1] * B.m[4 + j] + n[2] * B.m[8 + j];
      sn[j] = w[0] * a + w[1] * b;
    }
    const float* m = in.view_proj.m;
    for (int j = 0; j < 3; ++j)
      out_position[3 * i + j] = sp[0] * m[j] + sp[1] * m[4 + j] + sp[2] * m[8 + j] + sp[3] * m[12 + j];
    float k = 1.0f / sqrtf(sn[0] * sn[0] + sn[1] * sn[1] + sn[2] * sn[2]);
    for (int j = 0; j < 3; ++j) out_diffuse[4 * i + j] = sn[j] * k;
    out_diffuse[4 * i + 3] = 0;
  }
}

void Register() {
  benchmark::RegisterBenchmark("emulator_skin_transform_normalise/20000", [](benchmark::State& s) {
    const Input& in = MakeInput();
    CEmulatedVertexProgram* p = new CEmulatedVertexProgram;
    Build(p, in);
    for (auto _ : s) {
      p->Exec(kVertices, in.positions.data(), in.normals.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
              4, 0, in.indices.data(), in.weights.data(), 0);
      benchmark::DoNotOptimize(p->out_position[3 * kVertices - 1]);
    }
    if (!p->valid) s.SkipWithError(p->error);
    // Both sides must compute the same vertices.
    std::vector<float> position(3 * kVertices), diffuse(4 * kVertices);
    PlainLoop(in, position.data(), diffuse.data());
    for (int i = 0; i < 3 * kVertices; ++i)
      if (fabsf(position[i] - p->out_position[i]) > 1e-3f * (1 + fabsf(position[i]))) {
        s.SkipWithError("the emulated program and the plain loop disagree");
        break;
      }
    p->Free();
    delete p;
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("plain_skin_transform_normalise/20000", [](benchmark::State& s) {
    const Input& in = MakeInput();
    std::vector<float> position(3 * kVertices), diffuse(4 * kVertices);
    for (auto _ : s) {
      PlainLoop(in, position.data(), diffuse.data());
      benchmark::DoNotOptimize(position[3 * kVertices - 1]);
    }
  })->Unit(benchmark::kMicrosecond);
  AddPair("Emulated vertex program 20000 vertices vs plain C++ loop", "emulator_skin_transform_normalise/20000",
          "plain_skin_transform_normalise/20000", 3.0);
}

const BenchSetup setup(Register);

}  // namespace
