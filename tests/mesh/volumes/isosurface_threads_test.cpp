// Two metaball sets, and two voxel volumes, polygonised at once on two threads
// give the meshes of one after the other.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "isosurface_literal.h"
#include "mesh/volumes/metaballs.h"
#include "mesh/volumes/volum.h"
#include "volum_literal.h"

namespace {

std::vector<unsigned char> IsoThreadsBytes(const CMetaballs& m) {
  std::vector<unsigned char> out;
  auto put = [&out](const void* p, size_t n) {
    const unsigned char* c = static_cast<const unsigned char*>(p);
    out.insert(out.end(), c, c + n);
  };
  for (int i = 0; i < m.Result.nVertices; ++i) {
    put(&m.Result.Vertices[i].Stok, sizeof(CVector));
    put(&m.Result.Vertices[i].Norm, sizeof(CVector));
    put(&m.Result.Vertices[i].Map, sizeof(CVector2));
  }
  for (int f = 0; f < m.Result.nFaces; ++f) put(&m.Result.Faces[f].v0, 3 * sizeof(int));
  put(&m.Result.Coo, sizeof(CVector));
  return out;
}

TEST(IsoSurfaceThreads, TwoSetsAtOnceGiveTheBytesOfOneAfterTheOther) {
  auto a = std::make_unique<CMetaballs>(), b = std::make_unique<CMetaballs>();
  IsoSeededSet(*a, 30, 5, 1, 0.2f);
  IsoSeededSet(*b, 30, 5, 2, 0.2f);
  b->VertexBuffer = 0;
  a->Calculate();
  b->Calculate();
  const std::vector<unsigned char> wa = IsoThreadsBytes(*a), wb = IsoThreadsBytes(*b);
  ASSERT_GT(a->Result.nFaces, 0);
  ASSERT_GT(b->Result.nFaces, 0);
  for (int rep = 0; rep < 20; ++rep) {
    std::thread ta([&] { a->Calculate(); });
    std::thread tb([&] { b->Calculate(); });
    ta.join();
    tb.join();
    ASSERT_EQ(IsoThreadsBytes(*a), wa) << rep;
    ASSERT_EQ(IsoThreadsBytes(*b), wb) << rep;
  }
  a->Free();
  b->Free();
}

}  // namespace

namespace {

std::vector<unsigned char> VolumThreadsBytes(const CVolum& v) {
  std::vector<unsigned char> out;
  auto put = [&out](const void* p, size_t n) {
    const unsigned char* c = static_cast<const unsigned char*>(p);
    out.insert(out.end(), c, c + n);
  };
  for (int i = 0; i < v.mesh.nVertices; ++i) {
    put(&v.mesh.Vertices[i].Stok, sizeof(CVector));
    put(&v.mesh.Vertices[i].Norm, sizeof(CVector));
  }
  for (int f = 0; f < v.mesh.nFaces; ++f) put(&v.mesh.Faces[f].v0, 3 * sizeof(int));
  return out;
}

TEST(VolumThreads, TwoVolumesAtOnceGiveTheBytesOfOneAfterTheOther) {
  const std::vector<unsigned char> va = VolumNoisySphere(28, 8, 20, 40, 1), vb = VolumNoisySphere(24, 6, 30, 30, 2);
  auto a = std::make_unique<CVolum>(), b = std::make_unique<CVolum>();
  a->SetVolum(va.data(), 28);
  b->SetVolum(vb.data(), 24);
  a->SetEquipotentielle(15.1f, 1);
  b->SetEquipotentielle(15.1f, 1);
  a->CellSize = 1;
  b->CellSize = 1.5f;
  a->Calculate();
  b->Calculate();
  const std::vector<unsigned char> wa = VolumThreadsBytes(*a), wb = VolumThreadsBytes(*b);
  ASSERT_GT(a->mesh.nFaces, 0);
  ASSERT_GT(b->mesh.nFaces, 0);
  for (int rep = 0; rep < 20; ++rep) {
    std::thread ta([&] { a->Calculate(); });
    std::thread tb([&] { b->Calculate(); });
    ta.join();
    tb.join();
    ASSERT_EQ(VolumThreadsBytes(*a), wa) << rep;
    ASSERT_EQ(VolumThreadsBytes(*b), wb) << rep;
  }
  a->Free();
  b->Free();
}

}  // namespace
