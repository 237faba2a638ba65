// Metaball trunks: the sources one branch adds to the field (strands, blobs,
// roots, bent segments), the surface kept above the ground plane and the branch
// structure shared with the tube tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/volumes/metaballs.h"
#include "tree_fixture.h"
#include "world/vegetal.h"

namespace {

const CVector kOrigin = {0, 0, 0};

CVector TrunkDirection() {
  CVector d = {SMALLF, -1, 0};
  d.Normalise();
  return d;
}

// Balls and tubes the metaball recursion adds for p from seed 0.
struct Sources {
  int balls, tubes;
};
Sources Field(CVegetalParams p) {
  CVegetal v;
  v.begin(&p, 0);
  v.metaballs = new CMetaballs;
  v.recursMeta(0, kOrigin, TrunkDirection(), DefaultTrunk());
  const Sources s = {v.metaballs->nBalls, v.metaballs->nTubes};
  delete v.metaballs;
  v.metaballs = nullptr;
  return s;
}

TEST(MetaballTrunkTest, SourcesOfTheTrunkAndOfBentBranches) {
  CVegetalParams trunk = DefaultTreeParams();
  trunk.branchFactor = -1;  // no children: the trunk alone
  CVegetalParams chain = DefaultTreeParams();
  chain.branchFactor = 0.1f;  // one child a level, the last level's child skipped
  CVegetalParams bent = chain;
  bent.wave = 0.5f;
  const struct {
    const char* name;
    CVegetalParams p;
    int balls, tubes;
  } cases[] = {
      // 7 strands, ceil(0.5 x 14 + 2) = 9 blobs, 4 x 3 = 12 roots.
      {"trunk", trunk, 9, 12 + 7},
      {"straight chain", chain, 9, 12 + 7 + 7 + 7},
      // Each bent branch: 10 x 0.5 + 1 = 6 segments of 7 strands.
      {"bent chain", bent, 9, 12 + 7 + 42 + 42},
  };
  for (const auto& c : cases) {
    const Sources s = Field(c.p);
    EXPECT_EQ(s.balls, c.balls) << c.name;
    EXPECT_EQ(s.tubes, c.tubes) << c.name;
  }
}

TEST(MetaballTrunkTest, TheWoodGivesItsDrawsBack) {
  CVegetalParams p = DefaultTreeParams();
  p.branchFactor = -1;
  p.levels = 1;  // the trunk is the last branch level: only the tip's draws
  CVegetal v;
  v.begin(&p, 20);
  v.metaballs = new CMetaballs;
  v.recursMeta(0, kOrigin, TrunkDirection(), DefaultTrunk());
  EXPECT_EQ(hazard.index, 50);  // three step-10 draws of the tip
  delete v.metaballs;
  v.metaballs = nullptr;
}

struct MetaTree {
  CVegetalParams params = DefaultTreeParams();
  CVegetal v;
  MetaTree(const CVegetalParams& p, int variant, int seed, int metaballs) : params(p) {
    v.useMetaballs = metaballs;
    v.gen(&params, DefaultTrunk(), seed, variant);
  }
  ~MetaTree() { v.clean(); }
};

TEST(MetaballTrunkTest, SurfaceAboveTheGroundAndLeavesOfTheTubeTree) {
  for (int variant : {0, 1}) {
    MetaTree meta(DefaultTreeParams(), variant, 3, 1), tubes(DefaultTreeParams(), variant, 3, 0);
    const CObject3D* wood = meta.v.objects[0];
    ASSERT_NE(wood, nullptr);
    ASSERT_GT(wood->nFaces, 100) << variant;
    for (int f = 0; f < wood->nFaces; ++f) {
      const CFace& face = wood->Faces[f];
      const float y = std::min(wood->Vertices[face.v0].Stok.y,
                               std::min(wood->Vertices[face.v1].Stok.y, wood->Vertices[face.v2].Stok.y));
      ASSERT_LT(y, -SMALLF2) << "face " << f;
    }
    EXPECT_EQ(meta.v.objects[1]->nVertices, 0);
    EXPECT_EQ(meta.v.objects[2]->nVertices, 0);
    const std::vector<TreePiece> a = MeshPieces(meta.v.objects[3], 3, "leaf", 0, false);
    const std::vector<TreePiece> b = MeshPieces(tubes.v.objects[3], 3, "leaf", 0, false);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (size_t i = 0; i < a.size(); ++i) ExpectNear(a[i].a, b[i].a, 1e-6f, "leaf " + std::to_string(i));
    EXPECT_EQ(meta.v.metaballs, nullptr);
  }
}

TEST(MetaballTrunkTest, NoWoodLeavesTheFirstLevelToItsBuilder) {
  CVegetalParams none = DefaultTreeParams();
  none.levels = 0;
  MetaTree leafOnly(none, 1, 0, 1);
  EXPECT_EQ(leafOnly.v.objects[0]->nVertices, 8);
  CVegetalParams cards = DefaultTreeParams();
  cards.leafLevel = 0;
  MetaTree clusters(cards, 1, 0, 1);
  EXPECT_EQ(clusters.v.objects[0]->nVertices, 24);
}

}  // namespace
