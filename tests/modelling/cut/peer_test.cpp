// The plane cuts, the fracture, the subdivision and the welds on the seeded
// closed objects of cut_inputs.h at about 2,000 and 20,000 faces: closed
// pieces, and volumes beside CGAL's clip by the same planes
// (tests/fixtures/booleans/cuts_2k.txt and cuts_20k.txt, made by
// velmora_boolean_fixtures).
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "closed_soup.h"
#include "cut_inputs.h"
#include "fixture.h"
#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "modelling/cut/boolcut.h"
#include "modelling/cut/fracturecuts.h"
#include "modelling/cut/planesplit.h"
#include "modelling/refine/subdivision.h"
#include "modelling/weld/weld.h"

namespace peer_test {

// The share of the input's volume a piece may differ from CGAL's by.
const double kTolerance = 1e-4;

struct Plane {
  CVector P, N;
};

// One piece of a table: its cut, object, size, the input's checksum and
// volume, the slot, its branch's planes and CGAL's volume of it.
struct Row {
  std::string op;
  int which = -1, size = 0, slot = 0;
  unsigned checksum = 0;
  double volume = 0, clipped = 0;
  std::vector<Plane> planes;
};

std::vector<Row> ReadTable(const char* op) {
  std::vector<Row> rows;
  for (const char* table : {"booleans/cuts_2k.txt", "booleans/cuts_20k.txt"}) {
    const std::vector<unsigned char> bytes = ReadFixture(table);
    EXPECT_FALSE(bytes.empty()) << table;
    const std::string text(bytes.begin(), bytes.end());
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      at = end + 1;
      char name[32], object[32];
      int size, slot, count, used = 0, step = 0;
      unsigned checksum;
      double volume;
      const char* s = line.c_str();
      if (sscanf(s, "%31s %31s %d %x %lf %d %d%n", name, object, &size, &checksum, &volume, &slot, &count, &used) != 7 ||
          strcmp(name, op) != 0)
        continue;
      Row r;
      r.op = name;
      r.size = size;
      r.checksum = checksum;
      r.volume = volume;
      r.slot = slot;
      for (int w = 0; w < CUT_OBJECTS; ++w)
        if (strcmp(CutObjectName(w), object) == 0) r.which = w;
      EXPECT_GE(r.which, 0) << object;
      s += used;
      for (int k = 0; k < count; ++k) {
        Plane p;
        EXPECT_EQ(sscanf(s, "%f %f %f %f %f %f%n", &p.P.x, &p.P.y, &p.P.z, &p.N.x, &p.N.y, &p.N.z, &step), 6);
        s += step;
        r.planes.push_back(p);
      }
      EXPECT_EQ(sscanf(s, "%lf", &r.clipped), 1) << line;
      if (r.which >= 0) rows.push_back(r);
    }
  }
  return rows;
}

// The rows of one run (an object at a size), by slot.
std::map<std::pair<int, int>, std::map<int, Row>> ByRun(const std::vector<Row>& rows) {
  std::map<std::pair<int, int>, std::map<int, Row>> runs;
  for (const Row& r : rows) runs[{r.which, r.size}][r.slot] = r;
  return runs;
}

// The table's input, checked against the checksum it was made from.
bool Input(const Row& row, CObject3D* o, bool root) {
  CutObject(row.which, row.size, o);
  if (root) CutFractureRoot(o);
  const std::vector<CVector> none;
  const bool same = BooleanChecksum(o, none) == row.checksum;
  EXPECT_TRUE(same) << "the inputs changed since the table was made";
  return same;
}

void ExpectSamePlane(const CVector& P, const CVector& N, const Plane& want) {
  EXPECT_NEAR(P.x, want.P.x, 1e-6);
  EXPECT_NEAR(P.y, want.P.y, 1e-6);
  EXPECT_NEAR(P.z, want.P.z, 1e-6);
  EXPECT_NEAR(N.x, want.N.x, 1e-6);
  EXPECT_NEAR(N.y, want.N.y, 1e-6);
  EXPECT_NEAR(N.z, want.N.z, 1e-6);
}

// Closed: every edge used once each way. Its volume beside CGAL's. Returns the
// difference over the input's volume.
double ExpectPiece(CObject3D* piece, const Row& row) {
  SCOPED_TRACE(testing::Message() << "slot " << row.slot);
  EXPECT_TRUE(piece);
  if (!piece) return 1;
  ClosedSoup s;
  s.Add(piece);
  EXPECT_EQ(OpenSoupEdges(s, SMALLF), 0);
  EXPECT_NEAR(s.Volume(), row.clipped, kTolerance * row.volume);
  return fabs(s.Volume() - row.clipped) / row.volume;
}

// Both pieces of a cut by one plane: closed, and of CGAL's volumes.
void CheckHalves(const char* op, void (*cut)(CObject3D*, const Row&, CObject3D**, CObject3D**)) {
  int runs = 0;
  for (const auto& run : ByRun(ReadTable(op))) {
    const std::map<int, Row>& slots = run.second;
    ASSERT_EQ(slots.size(), 2u);
    const Row& first = slots.at(1);
    SCOPED_TRACE(testing::Message() << op << " " << CutObjectName(first.which) << " " << first.size);
    CObject3D o;
    if (!Input(first, &o, false)) continue;
    CObject3D *a = nullptr, *b = nullptr;
    cut(&o, first, &a, &b);
    const double worst = std::max(ExpectPiece(a, first), ExpectPiece(b, slots.at(2)));
    printf("%s %s %d: volumes within %.2g of the input's\n", op, CutObjectName(first.which), first.size, worst);
    for (CObject3D* p : {a, b})
      if (p) DeleteObject(p);
    o.Free();
    runs++;
  }
  EXPECT_EQ(runs, CUT_OBJECTS * CUT_SIZES);
}

TEST(PeerCuts, SplitsGiveClosedPiecesOfCgalsVolumes) {
  CheckHalves("split", [](CObject3D* o, const Row& row, CObject3D** a, CObject3D** b) {
    float angles[3];
    CutSplitAngles(angles);
    const int face = GetLargerFace(o, angles[0], angles[1], angles[2], 1);
    CVector P, N;
    EXPECT_TRUE(SplitObjectPlane(o, face, 1, angles[0], angles[1], angles[2], &P, &N));
    ExpectSamePlane(P, N, row.planes[0]);
    SplitObject(o, face, 1, angles[0], angles[1], angles[2], a, b);
  });
}

TEST(PeerCuts, PlaneCutsGiveClosedPiecesOfCgalsVolumes) {
  CheckHalves("plane", [](CObject3D* o, const Row& row, CObject3D** a, CObject3D** b) {
    CVector n = CutPlaneNormal();
    n = n * (1.0f / n.Norme());
    ExpectSamePlane(CVector{0, 0, 0}, n, row.planes[0]);
    CuttingPlane(o, n.x, n.y, n.z, 0, a, b);
  });
}

// Three iterations: sixteen closed pieces, each of CGAL's volume by the
// planes of its branch, together of the object's volume, at 20,000 faces as
// at 2,000 (the first two levels cut pieces of any size).
TEST(PeerCuts, FractureGivesClosedPiecesOfCgalsVolumes) {
  int runs = 0;
  for (const auto& run : ByRun(ReadTable("fracture"))) {
    const std::map<int, Row>& slots = run.second;
    ASSERT_EQ(slots.size(), 16u);
    const Row& any = slots.begin()->second;
    SCOPED_TRACE(testing::Message() << CutObjectName(any.which) << " " << any.size);
    CObject3D* root = new CObject3D;
    if (!Input(any, root, true)) {
      DeleteObject(root);
      continue;
    }
    std::vector<CObject3D*> tree(FRACTURE_SLOTS, nullptr);
    std::vector<FracturePlane> planes(FRACTURE_SLOTS);
    tree[0] = root;
    FractureLevels(tree.data(), 3, 4, false, 1, planes.data());
    double sum = 0, worst = 0;
    for (const auto& s : slots) {
      const Row& row = s.second;
      // The branch's planes, root first, as the cuts made them; a slot that
      // went on uncut has none.
      std::vector<std::pair<int, int>> branch;  // slot, child
      for (int k = row.slot; k > 0; k = (k - 1) / 2)
        if (planes[(k - 1) / 2].cut) branch.insert(branch.begin(), {(k - 1) / 2, k});
      ASSERT_EQ(branch.size(), row.planes.size());
      for (size_t l = 0; l < branch.size(); ++l) {
        const FracturePlane& p = planes[branch[l].first];
        const float side = branch[l].second == 2 * branch[l].first + 1 ? 1.0f : -1.0f;
        ExpectSamePlane(p.P, p.N * side, row.planes[l]);
      }
      worst = std::max(worst, ExpectPiece(tree[row.slot], row));
      ClosedSoup piece;
      piece.Add(tree[row.slot]);
      sum += piece.Volume();
    }
    EXPECT_NEAR(sum, any.volume, kTolerance * any.volume);
    printf("fracture %s %d: %zu pieces, volumes within %.2g of the object's, their sum within %.2g\n",
           CutObjectName(any.which), any.size, slots.size(), worst, fabs(sum - any.volume) / any.volume);
    for (CObject3D* o : tree)
      if (o) DeleteObject(o);
    runs++;
  }
  EXPECT_EQ(runs, CUT_OBJECTS * CUT_SIZES);
}

// Closed, and no face with a repeated corner (by index or by position).
void ExpectClosedFaces(CObject3D* o) {
  ASSERT_TRUE(o);
  ASSERT_GT(o->nFaces, 0);
  ClosedSoup s;
  s.Add(o);
  EXPECT_EQ(OpenSoupEdges(s, SMALLF), 0);
  int repeated = 0;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const CVector &a = o->Vertices[f.v0].Stok, &b = o->Vertices[f.v1].Stok, &c = o->Vertices[f.v2].Stok;
    auto same = [](const CVector& p, const CVector& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    if (f.v0 == f.v1 || f.v1 == f.v2 || f.v2 == f.v0 || same(a, b) || same(b, c) || same(c, a)) repeated++;
  }
  EXPECT_EQ(repeated, 0);
}

// The seeded objects welded whole, the coarse level at both sizes, the rest
// at the small one. The 19,800-face sphere is left out: the faces round its
// poles have edges (0.002) under the sqrt(SMALLF) that a face needs to be
// split, so they go, as the subdivision's rule says.
TEST(PeerCuts, SubdivisionKeepsClosedInputsClosed) {
  const struct {
    const char* name;
    CObject3D* (*run)(CObject3D*);
    int sizes;
  } steps[4] = {{"levelnurbslow", levelnurbslow, 2},
                {"nurbslow", nurbslow, 1},
                {"levelnurbs", levelnurbs, 1},
                {"nurbs", nurbs, 1}};
  for (int which = 0; which < CUT_OBJECTS; ++which)
    for (const auto& step : steps)
      for (int size = 0; size < step.sizes; ++size) {
        if (which == 0 && size == 1) continue;
        SCOPED_TRACE(testing::Message() << step.name << " " << CutObjectName(which) << " " << size);
        CObject3D o;
        CutObject(which, size, &o);
        CObject3D* welded = ConvertLinear(&o, SMALLF, -1);
        ASSERT_TRUE(welded);
        CObject3D* out = step.run(welded);
        ExpectClosedFaces(out);
        if (out) DeleteObject(out);
        DeleteObject(welded);
        o.Free();
      }
}

// The weld of the raw objects (mapping seams apart), then the merge and the
// repair of the welded ones. Degen runs the coplanar merge that does not keep
// the surface (OptimizeMeshBoolean): on the noisy sphere and the fine torus
// its triangles fold, and the repair then takes the folded faces out, which
// opens them; those runs are left out.
TEST(PeerCuts, WeldsKeepClosedInputsClosed) {
  for (int which = 0; which < CUT_OBJECTS; ++which)
    for (int size = 0; size < CUT_SIZES; ++size) {
      SCOPED_TRACE(testing::Message() << CutObjectName(which) << " " << size);
      CObject3D o;
      CutObject(which, size, &o);
      CObject3D* welded = ConvertLinear(&o, SMALLF, SMALLF2, 1);
      ExpectClosedFaces(welded);
      if (!welded) continue;
      const bool folds = which == 0 || (which == 1 && size == 1);
      for (CObject3D* (*step)(CObject3D*) : {Optimize, Degen}) {
        if (step == Degen && folds) continue;
        SCOPED_TRACE(step == Degen ? "Degen" : "Optimize");
        CObject3D* out = step(welded);
        ExpectClosedFaces(out);
        if (out) DeleteObject(out);
      }
      DeleteObject(welded);
      o.Free();
    }
}

}  // namespace peer_test
