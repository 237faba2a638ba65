// Hostile .3d files: under 100 bytes each, claiming huge counts. Each is read in a
// child process under a memory and time limit and must be refused within 64 MiB.
#include <gtest/gtest.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "formats/basic3d.h"
#include "formats/model3d.h"
#include "limited_child.h"

namespace {

using model3d_hostile_Bytes = std::vector<unsigned char>;

constexpr long long model3d_hostile_kBudget = 64ll << 20;

void model3d_hostile_Int(model3d_hostile_Bytes& b, int v) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&v);
  b.insert(b.end(), p, p + 4);
}

void model3d_hostile_Tag(model3d_hostile_Bytes& b, const char* t) { b.insert(b.end(), t, t + strlen(t)); }

// A chunked file of one packed chunk holding the stream.
model3d_hostile_Bytes model3d_hostile_Chunked(const model3d_hostile_Bytes& stream) {
  model3d_hostile_Bytes b;
  model3d_hostile_Tag(b, "XXX3Dv1.1HDR_");
  for (int i = 0; i < 6; ++i) model3d_hostile_Int(b, 0);
  uLongf n = compressBound(stream.size());
  model3d_hostile_Bytes z(n);
  compress(z.data(), &n, stream.data(), stream.size());
  model3d_hostile_Int(b, (int)n - 2);
  model3d_hostile_Int(b, (int)stream.size());
  b.insert(b.end(), z.begin() + 2, z.begin() + n);
  return b;
}

// A mesh header of key 1 with an empty name, then the two counts.
model3d_hostile_Bytes model3d_hostile_Mesh(int flags, int nv, int nf) {
  model3d_hostile_Bytes s;
  model3d_hostile_Tag(s, "MESH");
  model3d_hostile_Int(s, flags);
  model3d_hostile_Int(s, 1);
  s.push_back(0);
  for (int i = 0; i < 1 + 20; ++i) model3d_hostile_Int(s, 0);
  model3d_hostile_Int(s, nv);
  model3d_hostile_Int(s, nf);
  return s;
}

struct model3d_hostile_Row {
  const char* name;
  model3d_hostile_Bytes (*make)();
};

const model3d_hostile_Row model3d_hostile_kRows[] = {
    {"PlainHugeCounts",
     [] {
       model3d_hostile_Bytes b;
       model3d_hostile_Tag(b, "3Dv1.0");
       model3d_hostile_Int(b, 0);
       model3d_hostile_Int(b, 0x7FFFFFFF);
       model3d_hostile_Int(b, 0x7FFFFFFF);
       return b;
     }},
    {"CompactHugeCounts", [] { return model3d_hostile_Bytes{'B', '!', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}; }},
    {"ChunkClaimsAGigabyte",
     [] {
       model3d_hostile_Bytes b;
       model3d_hostile_Tag(b, "XXX3Dv1.1HDR_");
       for (int i = 0; i < 6; ++i) model3d_hostile_Int(b, 0);
       model3d_hostile_Int(b, 4);
       model3d_hostile_Int(b, 1 << 30);
       model3d_hostile_Int(b, 0);
       return b;
     }},
    {"MeshHugeCounts", [] { return model3d_hostile_Chunked(model3d_hostile_Mesh(1, 1 << 30, 1 << 30)); }},
    {"InfluencesPastTheEnd",
     [] {
       model3d_hostile_Bytes s = model3d_hostile_Mesh(5, 1, 0);
       for (int i = 0; i < 5; ++i) model3d_hostile_Int(s, 0);
       model3d_hostile_Int(s, 0);
       model3d_hostile_Int(s, 32);
       return model3d_hostile_Chunked(s);
     }},
    {"VertexFramesHuge",
     [] {
       model3d_hostile_Bytes s = model3d_hostile_Mesh(1, 0, 0);
       model3d_hostile_Tag(s, "ANI3");
       for (int v : {1, 1024, 0, 64, 0, 1 << 24}) model3d_hostile_Int(s, v);
       return model3d_hostile_Chunked(s);
     }},
    {"FramesAbove1024",
     [] {
       // Frames of no vertex cost nothing to claim: the cap alone refuses them.
       model3d_hostile_Bytes s = model3d_hostile_Mesh(1, 0, 0);
       model3d_hostile_Tag(s, "ANI3");
       for (int v : {1, 1025, 0, 64, 0, 0}) model3d_hostile_Int(s, v);
       return model3d_hostile_Chunked(s);
     }},
    {"KeyCountHuge",
     [] {
       model3d_hostile_Bytes s;
       model3d_hostile_Tag(s, "ANIM");
       for (int v : {1, 0x7FFFFFFF, 0, 0}) model3d_hostile_Int(s, v);
       return model3d_hostile_Chunked(s);
     }},
};

void PrintTo(const model3d_hostile_Row& row, std::ostream* out) { *out << row.name; }

class Model3DHostile : public ::testing::TestWithParam<model3d_hostile_Row> {};

TEST_P(Model3DHostile, RefusedWithinLimits) {
  const model3d_hostile_Row& row = GetParam();
  const ChildOutcome out = RunLimited([&row] {
    const model3d_hostile_Bytes b = row.make();
    if (b.size() >= 100) return false;
    BASIC3D model;
    return !BASIC3D_LoadMemory(&model, b.data(), b.size());
  });
  EXPECT_TRUE(out.Good()) << row.name << ": " << out.Describe();
  EXPECT_LE(out.PeakAboveBase(), model3d_hostile_kBudget) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Table, Model3DHostile, ::testing::ValuesIn(model3d_hostile_kRows),
                         [](const ::testing::TestParamInfo<model3d_hostile_Row>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
