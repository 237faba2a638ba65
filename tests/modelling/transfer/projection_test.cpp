// Mapping projection: the worker ranges, the cell diagonal, a target on its own
// source, the fallback of coarse mappings, the probe phase against its literal
// form, a height field, the workers, the refusals and the two-pass form.
#include "modelling/transfer/projection.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <map>
#include <vector>

#include "mesh_helpers.h"
#include "modelling/deform/vertical.h"  // RAYON_MINIMAL_COLLIDE_REMODEL
#include "modelling/mapping/precalc.h"
#include "modelling/transfer/grid3d.h"
#include "projection_literal.h"
#include "thread_count.h"

namespace projection_test {

// A height field over [0, s] x [0, s] of n x n quads at y = 1 + height(x, z),
// vertex normals from the surface, mapping (x * k, z * k).
float waveHeight = 0.03f, waveFrequency = 6.0f;
float Wave(float x, float z) { return waveHeight * sinf(waveFrequency * x) * cosf(5.0f / 6.0f * waveFrequency * z); }

void HeightField(CObject3D& o, int n, float s, float k, bool wavy, float dx = 0, float dz = 0) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(n, p, t, s / (float)n);
  for (auto& q : p) {
    q.x += dx, q.z += dz;
    q.y = 1.0f + (wavy ? Wave(q.x, q.z) : 0.0f);
  }
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) {
    CVertex& v = o.Vertices[i];
    const float e = 1e-3f;
    CVector gx{2 * e, wavy ? Wave(v.Stok.x + e, v.Stok.z) - Wave(v.Stok.x - e, v.Stok.z) : 0.0f, 0};
    CVector gz{0, wavy ? Wave(v.Stok.x, v.Stok.z + e) - Wave(v.Stok.x, v.Stok.z - e) : 0.0f, 2 * e};
    v.Norm = CVector{gz.y * gx.z - gz.z * gx.y, gz.z * gx.x - gz.x * gx.z, gz.x * gx.y - gz.y * gx.x};
    v.Norm.Normalise();
    v.Map.Init(v.Stok.x * k, v.Stok.z * k);
  }
  o.SetMappingFacesFromVertices();
}

struct Cores {
  explicit Cores(int n) {
    saved = RemapProcessorCount;
    count = n;
    RemapProcessorCount = [] { return count; };
  }
  ~Cores() { RemapProcessorCount = saved; }
  static int count;
  int (*saved)();
};
int Cores::count = 1;

// The corner pairs of every face, as bits.
std::vector<unsigned> PairBits(const CObject3D& o) {
  std::vector<unsigned> b;
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const float v[6] = {f.mp0.x, f.mp0.y, f.mp1.x, f.mp1.y, f.mp2.x, f.mp2.y};
    for (float x : v) {
      unsigned u;
      memcpy(&u, &x, 4);
      b.push_back(u);
    }
    b.push_back((unsigned)f.tag3);
  }
  return b;
}

TEST(MappingProjection, WorkerRanges) {
  struct Case {
    int faces, cores;
    bool split;
    std::vector<std::pair<int, int>> ranges;
  } cases[] = {
      {100, 8, false, {{0, 100}}},  // 100 / 8 = 12 < 31: one worker
      {1000, 8, false, {{0, 126}, {126, 252}, {252, 378}, {378, 504}, {504, 630}, {630, 756}, {756, 882}, {882, 1000}}},
      {10, 8, true, {{0, 2}, {2, 4}, {4, 6}, {6, 8}, {8, 10}, {10, 10}, {10, 10}, {10, 10}}},
      {5000, 0, false, {{0, 5000}}},  // no processor count: one worker
      {10, 0, true, {{0, 10}}},
      {64 * 40, 64, false, {}},  // 40 cores' worth: capped at 32 workers
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.faces << " faces, " << c.cores << " cores, split " << c.split);
    int first[32], end[32];
    const int n = RemapRanges(c.faces, c.cores, c.split, first, end);
    if (c.ranges.empty()) {
      ASSERT_EQ(n, 32);
      EXPECT_EQ(first[0], 0);
      EXPECT_EQ(end[31], c.faces);
      for (int i = 1; i < n; ++i) EXPECT_EQ(first[i], end[i - 1]);
      continue;
    }
    ASSERT_EQ(n, (int)c.ranges.size());
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(first[i], c.ranges[i].first) << "worker " << i;
      EXPECT_EQ(end[i], c.ranges[i].second) << "worker " << i;
    }
  }
}

TEST(MappingProjection, CellDiagonalCountsTheSmallestSideAndNeverZero) {
  struct Case {
    float dx, dy, dz, a;
    int res;
    float want;
  } cases[] = {
      // x smallest: n = min(5, 10) = 5 cells of 0.2, then 10 and 20 cells of 0.2.
      {1, 2, 4, 0.1f, 5, sqrtf(3 * 0.04f)},
      // x and y tie: the z rule, n = min(4, 40) over z: cells of 1 on every side.
      {2, 2, 4, 0.1f, 4, sqrtf(3.0f)},
      // y smallest and shorter than a: a zero count on y becomes 1.
      {1, 0.05f, 1, 0.1f, 8, sqrtf(1 + 0.05f * 0.05f + 1)},
  };
  for (const Case& c : cases) {
    const float d = RemapCellDiagonal(c.dx, c.dy, c.dz, c.a, c.res);
    EXPECT_TRUE(isfinite(d));
    EXPECT_NEAR(d, c.want, 1e-5f) << c.dx << " " << c.dy << " " << c.dz;
  }
}

TEST(MappingProjection, FineFlatSourceGivesItsOwnCoordinates) {
  Obj src, dst;
  HeightField(src, 40, 1.0f, 1.0f, false);  // edges of 0.025 and 0.035 in mapping
  HeightField(dst, 40, 1.0f, 1.0f, false);
  for (int i = 0; i < dst.nVertices; ++i) dst.Vertices[i].Map.Init(7, 7);
  dst.SetMappingFacesFromVertices();
  ASSERT_TRUE(ProjectMappingFrom(&dst, &src, 20));
  // Corners 1 and 2 are probed in corner 0's grid cell: near a cell border a
  // face can miss and take the same pairs from the nearest vertices.
  int settled = 0;
  for (int i = 0; i < dst.nFaces; ++i) settled += dst.Faces[i].tag3;
  EXPECT_GE(settled, dst.nFaces * 99 / 100);
  for (int i = 0; i < dst.nVertices; ++i) {
    EXPECT_NEAR(dst.Vertices[i].Map.x, dst.Vertices[i].Stok.x, 1e-5f);
    EXPECT_NEAR(dst.Vertices[i].Map.y, dst.Vertices[i].Stok.z, 1e-5f);
  }
  // The source is left in its own space with its tags cleared.
  for (int i = 0; i < src.nFaces; ++i) EXPECT_EQ(src.Faces[i].tag, 0);
  EXPECT_FLOAT_EQ(src.Vertices[5].Calc.x, src.Vertices[5].Stok.x);
  EXPECT_FLOAT_EQ(RAYON_MINIMAL_COLLIDE_REMODEL, 0.1f);
}

TEST(MappingProjection, CoarseMappingFallsToTheNearestVertices) {
  // Edges of 0.1 in space and 0.3 in mapping: no probe triple is within 0.05.
  Obj src, dst;
  HeightField(src, 10, 1.0f, 3.0f, false);
  HeightField(dst, 10, 1.0f, 0.0f, false);
  ASSERT_TRUE(ProjectMappingFrom(&dst, &src, 20));
  for (int i = 0; i < dst.nFaces; ++i) {
    const CFace& f = dst.Faces[i];
    EXPECT_EQ(f.tag3, 0);
    const CVector2 m[3] = {f.mp0, f.mp1, f.mp2};
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int k = 0; k < 3; ++k) {
      const CVector& p = dst.Vertices[c[k]].Stok;
      EXPECT_FLOAT_EQ(m[k].x, p.x * 3.0f) << "face " << i;
      EXPECT_FLOAT_EQ(m[k].y, p.z * 3.0f) << "face " << i;
    }
  }
}

// A source mapped u = x on the left half and three times faster on the right:
// a target face of 0.03 settles in the probe phase on the left only.
void KinkedSource(CObject3D& o, bool wavy) {
  HeightField(o, 50, 1.0f, 1.0f, wavy);
  for (int i = 0; i < o.nVertices; ++i) {
    CVertex& v = o.Vertices[i];
    if (v.Stok.x > 0.5f) v.Map.x = 0.5f + 3.0f * (v.Stok.x - 0.5f);
    v.Map.y = v.Stok.z * (v.Stok.x > 0.5f ? 3.0f : 1.0f);
  }
  o.SetMappingFacesFromVertices();
}

// A job over the whole target as the projection prepares it, with its own copy
// of the source and a grid.
struct PreparedJob {
  RemapJob job;
  Grid3D grid;
  PreparedJob(CObject3D* dst, CObject3D* src) {
    job.Radius = src->CalculateRadius();
    PrecalcDistFaces(src);
    for (int i = 0; i < src->nVertices; ++i) src->Vertices[i].Calc = src->Vertices[i].Stok;
    src->SetF012Near();
    grid.Affect(src);
    PrecalcDistFaces(dst);
    for (int i = 0; i < dst->nFaces; ++i) dst->Faces[i].tag3 = 0;
    job.First = 0;
    job.End = dst->nFaces;
    job.Source = src;
    job.Target = dst;
    job.Grid = &grid;
  }
};

TEST(MappingProjection, ProbePhaseMatchesTheLiteralTripleScanBitForBit) {
  // 5,000 source faces (a real grid, not the whole source in every cell) and a
  // shifted tessellation of the same surface, mapped through a fine and a
  // coarse mapping so that both accepted and refused triples occur.
  for (bool kinked : {false, true}) {
    SCOPED_TRACE(kinked);
    Obj src, a, b;
    if (kinked) KinkedSource(src, true);
    else HeightField(src, 50, 1.0f, 1.0f, true);
    HeightField(a, 45, 0.9f, 0.0f, true, 0.05f, 0.03f);
    HeightField(b, 45, 0.9f, 0.0f, true, 0.05f, 0.03f);
    Obj c;
    HeightField(c, 45, 0.9f, 0.0f, true, 0.05f, 0.03f);
    PreparedJob ja(&a, &src);
    RemapProbePhase(&ja.job);
    PreparedJob jb(&b, &src);
    LiteralProbePhase(&jb.job);
    EXPECT_EQ(PairBits(a), PairBits(b));
    // The same through the bins of the faces by place.
    PreparedJob jc(&c, &src);
    RemapBins* bins = MakeRemapBins(&src, &jc.grid);
    ASSERT_NE(bins, nullptr);
    jc.job.Bins = bins;
    RemapProbePhase(&jc.job);
    FreeRemapBins(bins);
    EXPECT_EQ(PairBits(c), PairBits(b));
    int settled = 0;
    for (int i = 0; i < a.nFaces; ++i) settled += a.Faces[i].tag3;
    EXPECT_GT(settled, 0);
    if (kinked) {
      EXPECT_LT(settled, a.nFaces);
    }
  }
}

TEST(MappingProjection, ProbePhaseOnDoubledLayersMatchesTheLiteralTripleScan) {
  // Three layers 0.001 apart, each mapped 0.01 further along u than the one
  // below: every probe meets each layer, so several hits of corner 0 pair
  // their corners and the last one's pairing stays.
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int layer = 0; layer < 3; ++layer) GridMesh(30, p, t, 1.0f / 30);
  const int n = (int)p.size() / 3;
  for (size_t i = 0; i < p.size(); ++i) p[i].y = 1.0f + 0.001f * (float)(i / (size_t)n);
  Obj src;
  Build(src, p, t);
  for (int i = 0; i < src.nVertices; ++i) {
    CVertex& v = src.Vertices[i];
    v.Norm = CVector{0, 1, 0};
    v.Map.Init(v.Stok.x + 0.01f * (float)(i / n), v.Stok.z);
  }
  src.SetMappingFacesFromVertices();
  Obj a, b;
  HeightField(a, 27, 0.9f, 0.0f, false, 0.05f, 0.03f);
  HeightField(b, 27, 0.9f, 0.0f, false, 0.05f, 0.03f);
  PreparedJob ja(&a, &src);
  RemapProbePhase(&ja.job);
  PreparedJob jb(&b, &src);
  LiteralProbePhase(&jb.job);
  EXPECT_EQ(PairBits(a), PairBits(b));
  int settled = 0, upper = 0;
  for (int i = 0; i < a.nFaces; ++i) {
    settled += a.Faces[i].tag3;
    // The pairing of a later layer's hit stays: u runs ahead of x.
    const CVector& c0 = a.Vertices[a.Faces[i].v0].Stok;
    if (a.Faces[i].tag3) upper += a.Faces[i].mp0.x > c0.x + 0.005f;
  }
  EXPECT_GT(settled, a.nFaces / 2);
  EXPECT_GT(upper, 0);
}

TEST(MappingProjection, HeightFieldCornersWithin1e4OfTheirPosition) {
  waveHeight = 0.01f, waveFrequency = 3.0f;
  Obj src, dst;
  HeightField(src, 60, 1.0f, 1.0f, true);
  HeightField(dst, 37, 0.9f, 0.0f, true, 0.05f, 0.05f);
  ASSERT_TRUE(ProjectMappingFrom(&dst, &src, 20));
  int good = 0, all = 0;
  for (int i = 0; i < dst.nFaces; ++i) {
    const CFace& f = dst.Faces[i];
    const CVector2 m[3] = {f.mp0, f.mp1, f.mp2};
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int k = 0; k < 3; ++k, ++all) {
      const CVector& p = dst.Vertices[c[k]].Stok;
      if (fabsf(m[k].x - p.x) <= 1e-4f && fabsf(m[k].y - p.z) <= 1e-4f) ++good;
    }
  }
  EXPECT_GE(good, all * 95 / 100);
  waveHeight = 0.03f, waveFrequency = 6.0f;
}

TEST(MappingProjection, ThreadsGiveOneMappingWithOneTwoAnd32WorkersAndAllJoin) {
  Obj src;
  HeightField(src, 30, 1.0f, 2.0f, true);
  std::vector<unsigned> first;
  const int before = SettledThreadCount();
  for (int cores : {1, 2, 32}) {
    SCOPED_TRACE(cores);
    Cores use(cores);
    Obj dst;
    HeightField(dst, 23, 0.9f, 0.0f, true, 0.05f, 0.05f);  // 1,058 faces: 32 workers of 34
    ASSERT_TRUE(ProjectMappingFrom(&dst, &src, 20));
    if (first.empty()) first = PairBits(dst);
    else EXPECT_EQ(PairBits(dst), first);
  }
  EXPECT_EQ(SettledThreadCount(), before);
}

TEST(MappingProjection, ThreadsMapAnObjectFromItselfAsFromItsCopy) {
  Cores use(8);
  Obj self, copy, src;
  HeightField(self, 30, 1.0f, 1.0f, true);
  HeightField(copy, 30, 1.0f, 1.0f, true);
  HeightField(src, 30, 1.0f, 1.0f, true);
  ASSERT_TRUE(ProjectMappingFrom(&copy, &src, 20));
  ASSERT_TRUE(ProjectMappingFrom(&self, &self, 20));
  EXPECT_EQ(PairBits(self), PairBits(copy));
}

TEST(MappingProjection, WorkerReadsTheModeFromItsJob) {
  // A target far from the source: no source centre is within 0.05 radius, so
  // the rejection pass gives every face up with its mapping kept, whatever the
  // global says.
  Obj src, dst;
  HeightField(src, 10, 1.0f, 3.0f, false);
  HeightField(dst, 2, 0.1f, 0.0f, false, 0.6f, 0.6f);
  for (int i = 0; i < dst.nVertices; ++i) dst.Vertices[i].Stok.y = 1.5f;
  dst.SetMappingFacesFromVertices();
  PreparedJob j(&dst, &src);
  j.job.Mode = 0;
  REMAP_CLOSE_TO_CLOSE = 1;
  ThreadRemap(&j.job);
  EXPECT_EQ(j.job.Done.load(), 1);
  for (int i = 0; i < dst.nFaces; ++i) {
    EXPECT_EQ(dst.Faces[i].tag3, 1);
    EXPECT_EQ(dst.Faces[i].mp0.x, 0.0f);
  }
}

TEST(MappingProjection, RefusesMissingEmptyAndBrokenObjectsWithoutChange) {
  Obj src, dst, empty, broken;
  HeightField(src, 4, 1.0f, 1.0f, false);
  HeightField(dst, 4, 1.0f, 0.0f, false);
  HeightField(broken, 4, 1.0f, 1.0f, false);
  broken.Faces[3].v2 = broken.nVertices + 5;
  empty.Init(3, 0);
  const std::vector<unsigned> before = PairBits(dst);
  struct Case {
    const char* what;
    CObject3D *target, *source;
  } cases[] = {{"no source", &dst, nullptr},     {"no target", nullptr, &src},
               {"source without faces", &dst, &empty}, {"broken source", &dst, &broken},
               {"broken target", &broken, &src}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ProjectMappingFrom(c.target, c.source, 20));
    EXPECT_EQ(ProjectMappingFromSplit(c.target, c.source, 20), nullptr);
    EXPECT_EQ(PairBits(dst), before);
  }
  EXPECT_EQ(broken.Faces[3].v2, broken.nVertices + 5);
}

TEST(MappingProjection, SplitFormCutsTheUnsettledFacesAndKeepsTheSettledOnes) {
  Cores use(8);
  Obj src, plain;
  KinkedSource(src, false);
  HeightField(plain, 30, 0.9f, 0.0f, false, 0.05f, 0.05f);
  CObject3D* dst = plain.Duplicate2();
  ASSERT_TRUE(ProjectMappingFrom(&plain, &src, 20));
  HeapObj res;
  DeleteObject(res.o);
  res.o = ProjectMappingFromSplit(dst, &src, 20);
  CObject3D* out = res.o;
  ASSERT_NE(out, nullptr);
  EXPECT_GT(out->nFaces, plain.nFaces);
  // Faces clear of the right half settle in both forms with the same pairs.
  PrecalcDistFaces(&plain);
  // By centre and first corner: the middle face of a four-way cut has its
  // parent's centre.
  std::map<std::pair<PosKey, PosKey>, const CFace*> byCentre;
  for (int i = 0; i < plain.nFaces; ++i) {
    const CFace& f = plain.Faces[i];
    byCentre[{Key(f.Center), Key(plain.Vertices[f.v0].Stok)}] = &f;
  }
  PrecalcDistFaces(out);
  int kept = 0;
  for (int i = 0; i < out->nFaces; ++i) {
    const CFace& f = out->Faces[i];
    if (f.Center.x > 0.4f) continue;
    // A face of the same centre was not cut.
    auto it = byCentre.find({Key(f.Center), Key(out->Vertices[f.v0].Stok)});
    if (it == byCentre.end()) continue;
    ASSERT_EQ(it->second->tag3, 1);
    EXPECT_EQ(memcmp(&f.mp0, &it->second->mp0, sizeof(CVector2)), 0);
    EXPECT_EQ(memcmp(&f.mp1, &it->second->mp1, sizeof(CVector2)), 0);
    EXPECT_EQ(memcmp(&f.mp2, &it->second->mp2, sizeof(CVector2)), 0);
    ++kept;
  }
  EXPECT_GT(kept, 100);
  EXPECT_EQ(REMAP_CLOSE_TO_CLOSE, 1);
}

}  // namespace projection_test
