// Where the viewer's build of the interface turns things over, one table per
// behaviour with the flavour as a column, through the recording back end: v of
// the mapping operations and queued quads that sample a surface, the depths of
// depth quads, quads mirrored into a surface, the batching of QuadZ and Quad0,
// and the placement of objects for shadows and light projections.
#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "interface_fixture.h"
#include "mesh/object/object3d.h"
#include "render/backend.h"
#include "render/placement.h"

namespace {

const int DZ = RENDER_FLAVOUR_DUZOD, GL = RENDER_FLAVOUR_OPENGL;

class ViewerFlips : public InterfaceTest {
 protected:
  CObject3D* mesh = nullptr;

  void SetUp() override {}
  void TearDown() override {
    if (mesh) DeleteObject(mesh);
    mesh = nullptr;
    if (api) Drop();
    RenderFlavour = RENDER_FLAVOUR_DUZOD;
  }
  // A video-ready interface of the flavour (800 x 600) with surface 2 of 600 x 600
  // on, the window the target, the batches empty, log emptied. The interface of
  // the same flavour is kept (video set-up is the slow part).
  void Video(int flavour) {
    if (api && RenderFlavour == flavour) {
      api->SetParams(9, RENDER_TARGET_WINDOW);
      api->SetViewport(0, 0, 800, 600);
      api->SetParams(8, RENDER_TARGET_SURFACE + 2);
      api->SetTexture(0);
      api->quadCount = api->quadCount2 = api->quadsDepth = 0;
      DuzodClearLog();
      return;
    }
    if (api) Drop();
    RenderFlavour = flavour;
    Make();
    api->SetParams(8, RENDER_TARGET_SURFACE + 2);
    api->SetTileSecondary(2, 600);
    ASSERT_EQ(api->InitVideoWindowed(800, 600, 0), 1);
    api->BEGIN();
    api->SetParams(9, RENDER_TARGET_WINDOW);
    api->SetViewport(0, 0, 800, 600);
    DuzodClearLog();
  }
  // A mesh of four vertices and one face: face pairs (0, 0), (1, 0), (1, 1), vertex
  // maps (0.25 k, 0.1 + 0.2 k).
  void Mesh() {
    mesh = new CObject3D;
    mesh->Init(4, 1);
    for (int k = 0; k < 4; ++k) {
      CVertex& v = mesh->Vertices[k];
      v.Stok.Init((float)k, 1, 2);
      v.Calc.Init((float)k, 3, 4);
      v.Diffuse.Init(1, 1, 1, 1);
      v.Map.Init(0.25f * k, 0.1f + 0.2f * k);
    }
    mesh->Faces[0].Init(0, 1, 2);
    mesh->Faces[0].mp0.Init(0, 0);
    mesh->Faces[0].mp1.Init(1, 0);
    mesh->Faces[0].mp2.Init(1, 1);
    mesh->SetFaces();
  }
  int Draws() const { return DuzodCountCalls("MTLDrawPrimitives"); }
};

// Each mapping operation writes the face's or the vertex's (u, v), and (u, 1 - v)
// in the viewer when the current texture is a surface.
TEST_F(ViewerFlips, MappingOperationsTurnVOverForSurfaceTextures) {
  struct Op {
    const char* name;
    std::function<void(C3DAPI*, CObject3D*)> call;
    bool facePairs;  // else the vertex maps
    int corners;
  };
  const Op ops[] = {
      {"Tri_GouraudMapping", [](C3DAPI* a, CObject3D* m) { a->Tri_GouraudMapping(&m->Faces[0]); }, true, 3},
      {"Tri_Mapping", [](C3DAPI* a, CObject3D* m) { a->Tri_Mapping(&m->Faces[0]); }, true, 3},
      {"Tri_MappingStokF", [](C3DAPI* a, CObject3D* m) { a->Tri_MappingStokF(&m->Faces[0]); }, true, 3},
      {"Tri_MappingStok", [](C3DAPI* a, CObject3D* m) { a->Tri_MappingStok(&m->Faces[0]); }, false, 3},
      {"Triv_Mapping", [](C3DAPI* a, CObject3D* m) { a->Triv_Mapping(&m->Faces[0]); }, false, 3},
      {"Triv_GouraudMapping", [](C3DAPI* a, CObject3D* m) { a->Triv_GouraudMapping(&m->Faces[0]); }, false, 3},
      {"Triv_GouraudMappingStok", [](C3DAPI* a, CObject3D* m) { a->Triv_GouraudMappingStok(&m->Faces[0]); }, false,
       3},
      {"Quad_MappingStok",
       [](C3DAPI* a, CObject3D* m) {
         CVertex* v = m->Vertices;
         a->Quad_MappingStok(&v[0], &v[1], &v[2], &v[3], 1, 1, 1, 1);
       },
       false, 4},
  };
  const float face[3][2] = {{0, 0}, {1, 0}, {1, 1}};
  const struct {
    int flavour, texture;
    bool flipped;
  } rows[] = {{GL, -1, true}, {GL, -3, true}, {GL, 0, false}, {DZ, -1, false}, {DZ, 0, false}};
  for (const auto& row : rows) {
    Video(row.flavour);
    Mesh();
    api->SetTexture(row.texture);
    for (const Op& op : ops) {
      SCOPED_TRACE(std::string(op.name) + " flavour " + std::to_string(row.flavour) + " texture " +
                   std::to_string(row.texture));
      const int before = Draws();
      op.call(api, mesh);
      EXPECT_EQ(Draws(), before + 1);
      for (int k = 0; k < op.corners; ++k) {
        const float u = op.facePairs ? face[k][0] : mesh->Vertices[k].Map.x;
        const float v = op.facePairs ? face[k][1] : mesh->Vertices[k].Map.y;
        const Vertex got = At(api->immediateQuad, k);
        EXPECT_FLOAT_EQ(got.u, u) << k;
        EXPECT_FLOAT_EQ(got.v, row.flipped ? 1 - v : v) << k;
      }
    }
    DeleteObject(mesh);
    mesh = nullptr;
  }
}

// The queued quads: depth written, v for a surface texture, y on a surface target.
struct QuadCase {
  const char* name;
  std::function<void(C3DAPI*, float z)> call;  // at (100, 0), 50 x 100, texture rows 0.25 to 0.75
  CVertexBuffer C3DAPIBASE::*batch;
};

const QuadCase kQuads[] = {
    {"QuadZ", [](C3DAPI* a, float z) { a->QuadZ(z, 0, 100, 0, 50, 100, 0, 0.25f, 1, 0.75f, 1, 1, 1); },
     &C3DAPIBASE::quads},
    {"QuadZ rgba", [](C3DAPI* a, float z) { a->QuadZ(z, 0, 100, 0, 50, 100, 0, 0.25f, 1, 0.75f, 1, 1, 1, 1); },
     &C3DAPIBASE::quads},
    {"QuadXYZ",
     [](C3DAPI* a, float z) { a->QuadXYZ(CVector{0, 0, 0}, 0, z, 0, 100, 0, 50, 100, 0, 0.25f, 1, 0.75f, 1, 1, 1, 1); },
     &C3DAPIBASE::quads2},
    // Turned by 0 about (125, 50): the same rectangle.
    {"QuadRotZ", [](C3DAPI* a, float z) { a->QuadRotZ(z, 0, 125, 50, 25, 50, 0, 0, 0.25f, 1, 0.75f, 1, 1, 1, 1); },
     &C3DAPIBASE::quads},
    // z unused: Quad0 draws at once, its corners stay in the batch.
    {"Quad0", [](C3DAPI* a, float) { a->Quad0(100, 0, 50, 100, 0, 0.25f, 1, 0.75f, 1, 1, 1); }, &C3DAPIBASE::quads},
};

TEST_F(ViewerFlips, DepthOfQueuedQuads) {
  const struct {
    int flavour;
    const char* quad;
    float z, depth;
  } rows[] = {
      {GL, "QuadZ", 1, 0},        {GL, "QuadZ", 0, 0.5f},        {GL, "QuadZ", -1, 1},
      {GL, "QuadZ rgba", 0.5f, 0.25f}, {GL, "QuadXYZ", 1, 0},    {GL, "QuadXYZ", -1, 1},
      {GL, "QuadRotZ", 1, 0},     {GL, "QuadRotZ", -0.5f, 0.75f}, {GL, "Quad0", 0, 0.9f},
      {DZ, "QuadZ", 1, 1},        {DZ, "QuadZ", -1, -1},         {DZ, "QuadXYZ", 0.25f, 0.25f},
      {DZ, "QuadRotZ", 0.5f, 0.5f}, {DZ, "Quad0", 0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.quad) + " flavour " + std::to_string(row.flavour) + " z " + std::to_string(row.z));
    Video(row.flavour);
    for (const QuadCase& q : kQuads) {
      if (std::string(q.name) != row.quad) continue;
      q.call(api, row.z);
      const CVertexBuffer& b = api->*q.batch;
      for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(At(b, k).z, row.depth) << k;
    }
  }
}

// y of the four corners (relative to the viewport centre) and v of the first
// and third corners, with surface 2 (600 high, centre 300) or the window as
// target and a surface or a slot as texture.
TEST_F(ViewerFlips, QueuedQuadsOnSurfacesAndSampledSurfaces) {
  const struct {
    int flavour;
    const char* quad;
    bool surfaceTarget;
    int texture;
    float top, bottom;  // corners 0-1 and 2-3
    float v0, v2;
  } rows[] = {
      {GL, "QuadZ", true, 0, 300, 200, 0.25f, 0.75f},
      {GL, "QuadZ", false, 0, -300, -200, 0.25f, 0.75f},
      {GL, "QuadZ", false, -1, -300, -200, 0.75f, 0.25f},
      {GL, "QuadZ rgba", true, -1, 300, 200, 0.75f, 0.25f},
      {GL, "QuadRotZ", true, -1, 300, 200, 0.25f, 0.75f},
      {GL, "QuadRotZ", false, 0, -300, -200, 0.25f, 0.75f},
      {GL, "QuadXYZ", true, -1, -300, -200, 0.25f, 0.75f},
      {GL, "Quad0", true, -1, -300, -200, 0.75f, 0.25f},
      {GL, "Quad0", false, 0, -300, -200, 0.25f, 0.75f},
      {DZ, "QuadZ", true, -1, -300, -200, 0.25f, 0.75f},
      {DZ, "QuadRotZ", true, -1, -300, -200, 0.25f, 0.75f},
      {DZ, "Quad0", false, -1, -300, -200, 0.25f, 0.75f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.quad) + " flavour " + std::to_string(row.flavour) + " surface " +
                 std::to_string(row.surfaceTarget) + " texture " + std::to_string(row.texture));
    Video(row.flavour);
    if (row.surfaceTarget) {
      api->SetParams(9, RENDER_TARGET_SURFACE + 2);
      api->SetViewport(0, 0, 600, 600);
      ASSERT_EQ(api->GetSurfaceActive(), RENDER_TARGET_SURFACE + 2);
    } else {
      api->SetViewport(0, 0, 800, 600);
    }
    api->SetTexture(row.texture);
    for (const QuadCase& q : kQuads) {
      if (std::string(q.name) != row.quad) continue;
      q.call(api, 0);
      const CVertexBuffer& b = api->*q.batch;
      EXPECT_NEAR(At(b, 0).y, row.top, 1e-3f);
      EXPECT_NEAR(At(b, 1).y, row.top, 1e-3f);
      EXPECT_NEAR(At(b, 2).y, row.bottom, 1e-3f);
      EXPECT_NEAR(At(b, 3).y, row.bottom, 1e-3f);
      EXPECT_NEAR(At(b, 0).x, 100 - api->screen.m[12], 1e-3f);
      EXPECT_FLOAT_EQ(At(b, 0).v, row.v0);
      EXPECT_FLOAT_EQ(At(b, 2).v, row.v2);
    }
    api->quadCount = api->quadCount2 = 0;
    api->SetParams(9, RENDER_TARGET_WINDOW);
  }
}

// In the viewer a depth quad never joins plain quads waiting in the batch, and
// Video set-up leaves `surface` at 13 with the window the target: quads and the
// blur queued before the first target change (or after END, or after choosing
// the window) land unmirrored at y - 300 and 100 pixels further down.
TEST_F(ViewerFlips, WindowQuadsAfterVideoSetUpAreNotMirrored) {
  const struct {
    const char* name;
    std::function<void(C3DAPI*)> after;
  } rows[] = {
      {"video set-up only", [](C3DAPI*) {}},
      {"after END", [](C3DAPI* a) { a->END(); }},
      {"after choosing the window", [](C3DAPI* a) { a->SetParams(9, RENDER_TARGET_WINDOW); }},
  };
  for (int flavour : {GL, DZ}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.name) + " flavour " + std::to_string(flavour));
      if (api) Drop();
      RenderFlavour = flavour;
      Make();
      ASSERT_EQ(api->InitVideoWindowed(800, 600, 0), 1);
      api->BEGIN();
      row.after(api);
      api->SetViewport(0, 0, 800, 600);
      api->SetTexture(0);
      api->Quad(100, 0, 50, 100, 0, 0.25f, 1, 0.75f, 1, 1, 1, 1);
      ASSERT_EQ(api->quadCount, 1);
      EXPECT_NEAR(At(api->quads, 0).y, -300, 1e-3f);
      EXPECT_NEAR(At(api->quads, 2).y, -200, 1e-3f);
      EXPECT_FLOAT_EQ(At(api->quads, 0).v, 0.25f);
      api->quadCount = 0;
      api->Blur(100, 0, 50, 100, 0.01f, 1, 1, 1, 1);
      EXPECT_NEAR(At(api->effectQuad, 0).y, -300, 1e-3f);
      EXPECT_NEAR(At(api->effectQuad, 2).y, -200, 1e-3f);
    }
  }
}

// Quad0 draws a sampled surface only while off-screen surfaces are on.
TEST_F(ViewerFlips, BatchingOfDepthQuadsAndQuad0) {
  const struct {
    int flavour;
    int drawsAfterQuadZ, countAfterQuadZ;
  } batching[] = {{GL, 1, 1}, {DZ, 0, 2}};
  for (const auto& row : batching) {
    SCOPED_TRACE(row.flavour);
    Video(row.flavour);
    api->Quad(10, 10, 5, 5, 0, 0, 1, 1, 1, 1, 1);
    api->QuadZ(0, 0, 20, 20, 5, 5, 0, 0, 1, 1, 1, 1, 1);
    EXPECT_EQ(Draws(), row.drawsAfterQuadZ);
    EXPECT_EQ(api->quadCount, row.countAfterQuadZ);
    EXPECT_EQ(api->quadsDepth, 1);
    // Another depth quad joins the first.
    api->QuadZ(0, 0, 30, 30, 5, 5, 0, 0, 1, 1, 1, 1, 1);
    EXPECT_EQ(Draws(), row.drawsAfterQuadZ);
    api->Flush();
  }

  const struct {
    int flavour;
    int texture, surfaces;  // kind 8 value
    int draws;
  } quad0[] = {
      {DZ, -1, 0, 1}, {GL, -1, 0, 0}, {GL, -1, 1, 1}, {GL, 0, 0, 1},
  };
  for (const auto& row : quad0) {
    SCOPED_TRACE(std::to_string(row.flavour) + " texture " + std::to_string(row.texture) + " surfaces " +
                 std::to_string(row.surfaces));
    Video(row.flavour);
    api->SetParams(8, row.surfaces);
    api->SetTexture(row.texture);
    DuzodClearLog();
    api->Quad0(0, 0, 10, 10, 0, 0.25f, 1, 1, 1, 1, 1);
    EXPECT_EQ(Draws(), row.draws);
    EXPECT_EQ(api->quadCount, 0);
  }

  // 512 depth quads waiting: Quad0 draws them, then itself.
  Video(GL);
  for (int i = 0; i < 512; ++i) api->QuadZ(0, 0, (float)i, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1);
  ASSERT_EQ(api->quadCount, 512);
  EXPECT_EQ(Draws(), 0);
  api->Quad0(0, 0, 10, 10, 0, 0, 1, 1, 1, 1, 1);
  ASSERT_EQ(Draws(), 2);
  EXPECT_EQ(DuzodFindCall("MTLDrawPrimitives", 0)->ints[0], 6 * 512);
  EXPECT_EQ(DuzodFindCall("MTLDrawPrimitives", 1)->ints[0], 6);  // its own quad
  EXPECT_EQ(api->quadCount, 0);
}

// Expected placements from the rotation's definition (numpy, make_placement.py):
// rotation, position, a local point and normal, their world point and turned normal.
struct Placed {
  std::string name;
  float rot[3], pos[3], point[3], normal[3], world[3], turned[3];
};

std::vector<Placed> PlacementCases() {
  const std::vector<unsigned char> text = ReadFixture("render/placement.txt");
  std::istringstream in(std::string(text.begin(), text.end()));
  std::vector<Placed> out;
  Placed p;
  while (in >> p.name) {
    for (float* a : {p.rot, p.pos, p.point, p.normal, p.world, p.turned})
      for (int k = 0; k < 3; ++k) in >> a[k];
    out.push_back(p);
  }
  return out;
}

CVector Through(const CVector& p, const CMatrix& m, bool point) {
  const float w = point ? 1.0f : 0.0f;
  return CVector{p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + w * m.m[12],
                 p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + w * m.m[13],
                 p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + w * m.m[14]};
}

void ExpectNear(const CVector& got, const float* want, const char* what) {
  // Single-precision error of the sines and cosines, growing with the values.
  for (int k = 0; k < 3; ++k) {
    const float g = k == 0 ? got.x : k == 1 ? got.y : got.z;
    EXPECT_NEAR(g, want[k], 2e-6f * (1 + fabsf(want[k]))) << what << " " << k;
  }
}

// Rotation then position in the viewer, whatever the physics bit says; the
// stored matrices only where the placement reads the tested object's flag.
TEST_F(ViewerFlips, PlacementByRotationAndPosition) {
  const std::vector<Placed> cases = PlacementCases();
  ASSERT_EQ(cases.size(), 7u);
  RenderFlavour = GL;
  CMatrix stored;
  stored.Id();
  stored.Translation(100, 200, 300);  // disagrees with every case
  for (const Placed& c : cases) {
    for (int flags : {0, 0x100, 0x200, 0x300}) {
      SCOPED_TRACE(c.name + " flags " + std::to_string(flags));
      CObject3D obj;
      obj.Flags = flags;
      obj.Rot.Init(c.rot[0], c.rot[1], c.rot[2]);
      obj.Coo.Init(c.pos[0], c.pos[1], c.pos[2]);
      obj.M = obj.MR = stored;
      CMatrix W, O;
      // Placed by rotation and position alone (object of the plane shadows,
      // receivers, projected objects, owners of the projections).
      PlaceObject(&obj, nullptr, &W, &O);
      ExpectNear(Through(CVector{c.point[0], c.point[1], c.point[2]}, W, true), c.world, "point");
      ExpectNear(Through(CVector{c.normal[0], c.normal[1], c.normal[2]}, O, false), c.turned, "normal");
      // Testing its own flag (casters, the shadow volume).
      PlaceObject(&obj, &obj, &W, &O);
      const CVector p = Through(CVector{c.point[0], c.point[1], c.point[2]}, W, true);
      if (flags & 0x200) {
        for (int k = 0; k < 16; ++k) EXPECT_EQ(W.m[k], stored.m[k]) << k;
        for (int k = 0; k < 16; ++k) EXPECT_EQ(O.m[k], stored.m[k]) << k;
      } else {
        ExpectNear(p, c.world, "point, own flag");
      }
    }
  }
}

// An owner placed by the caster's flag: the caster's stored matrices when set,
// else the owner's own rotation and position.
TEST_F(ViewerFlips, OwnerPlacedByTheCastersFlag) {
  RenderFlavour = GL;
  CObject3D owner, caster;
  owner.Flags = 0x200;  // the owner's own flag is not the one tested
  owner.Rot.Init(0, 0, 90);
  owner.Coo.Init(1, 2, 3);
  owner.M.Id();
  owner.MR.Id();
  caster.Rot.Init(0, 0, 0);
  caster.Coo.Init(0, 0, 0);
  caster.M.Id();
  caster.M.Translation(5, 6, 7);
  caster.MR.Id();
  CMatrix W, O;
  for (int casterFlags : {0x200, 0x300, 0, 0x100}) {
    SCOPED_TRACE(casterFlags);
    caster.Flags = casterFlags;
    PlaceObject(&owner, &caster, &W, &O);
    const CVector p = Through(CVector{1, 0, 0}, W, true);
    const float want[2][3] = {{1, 1, 3}, {6, 6, 7}};
    ExpectNear(p, want[(casterFlags & 0x200) ? 1 : 0], "owner's point");
  }
}

// DrawShadowVolume places its object through the same rule: the viewer ignores
// the physics bit, the editor takes the body's matrices.
TEST_F(ViewerFlips, ShadowVolumePlacement) {
  const struct {
    int flavour, flags;
    bool byBody;
  } rows[] = {{GL, 0x100, false}, {GL, 0, false}, {DZ, 0, false}, {DZ, 0x100, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.flavour) + " flags " + std::to_string(row.flags));
    Video(row.flavour);
    Mesh();
    mesh->Vertices[0].Stok.Init(1, 0, 0);
    mesh->Flags = row.flags;
    mesh->Rot.Init(0, 0, 90);
    mesh->Coo.Init(1, 2, 3);
    api->DrawShadowVolume(0, mesh);
    CVector want{1, 1, 3};
    if (row.byBody) {
      const CMatrix body = mesh->Physic.ActualMatrix();
      want = Through(CVector{1, 0, 0}, body, true);
    }
    EXPECT_NEAR(mesh->Vertices[0].Calc.x, want.x, 2e-6f);
    EXPECT_NEAR(mesh->Vertices[0].Calc.y, want.y, 2e-6f);
    EXPECT_NEAR(mesh->Vertices[0].Calc.z, want.z, 2e-6f);
    DeleteObject(mesh);
    mesh = nullptr;
  }
}

}  // namespace
