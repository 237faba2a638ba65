// Scene statistics and lookups: mipmap sizes, texture and object memory, the
// world object at a point, material objects, calculation radii, cloth set-up
// and the animation copy.
#include <vector>

#include "mesh/topology/edges.h"
#include "render/vertexbuffer.h"
#include "scene/anim.h"
#include "scene/lookups.h"
#include "scene_fixture.h"

TEST(Mipmaps, TexelsOfTheChain) {
  struct Row {
    int w, h;
    double texels;
  } rows[] = {{1, 512, 0}, {2, 2, 4}, {4, 4, 20}, {8, 4, 40}, {256, 256, 87380}, {0, 0, 0}};
  for (const Row& r : rows) EXPECT_EQ(mipmapmem(r.w, r.h), r.texels) << r.w << "x" << r.h;
}

TEST(RandomFloat, InItsRange) {
  for (int i = 0; i < 1000; ++i) {
    float f = floatrand();
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 0.9999f);
  }
}

using Lookups = SceneTest;

TEST_F(Lookups, TextureMemory) {
  q->Textures[3].Present = 1;
  q->Textures[3].Width = q->Textures[3].Height = 256;
  EXPECT_EQ(q->GetTexturesUsage(1), 524288.0);
  EXPECT_EQ(q->GetTexturesUsage(0), 4 * 87380.0);
  q->BumpMaps[3].Present = 1;
  q->BumpMaps[3].Width = q->BumpMaps[3].Height = 16;
  q->Displacement = 1;
  EXPECT_EQ(q->GetTexturesUsage(1), 524288.0 + 4 * 256 + 8 * 256);
  q->Textures[3].Present = q->BumpMaps[3].Present = 0;
  q->Textures[3].Width = q->Textures[3].Height = 0;
  q->BumpMaps[3].Width = q->BumpMaps[3].Height = 0;
}

TEST_F(Lookups, ObjectMemory) {
  int w = AddWorld(MakeCube("w", 1));  // 8 vertices, 12 faces
  int a = AddAdded(MakeCube("a", 1));
  q->Added[a]->child = MakeCube("low", 1);
  q->WorldAttribute[w] = 0;
  double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
  q->GetObjectsUsage(A, B, C, D, E, F);
  EXPECT_EQ(A, 144.0 * 12 + 108.0 * 8);
  EXPECT_EQ(C, 12.0 * 12 + 44.0 * 8);
  EXPECT_EQ(B, A);
  EXPECT_EQ(D, 12.0 * 12 + 32.0 * 8);
  EXPECT_EQ(F, A);
  EXPECT_EQ(E, A);
}

TEST_F(Lookups, WorldObjectAtAPoint) {
  EXPECT_EQ(q->WO_w(CVector{0, 0, 0}), -1);
  auto box = [&](int behaviour, float x0, float x1, float y0, float y1, float z0, float z1) {
    int i = AddWorld(MakeCube("box", 1));
    float b[6] = {x0, x1, y0, y1, z0, z1};
    memcpy(q->World[i]->Bounds, b, sizeof b);
    q->World[i]->Behaviour = behaviour;
    q->World[i]->Coo.Init((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
    return i;
  };
  int fixed = box(2, -10, 10, 0, 10, -10, 10);
  int dynamic = box(0, -1, 1, 1, 3, -1, 1);
  struct Row {
    CVector p;
    int want;
  } rows[] = {
      {{0, 2, 0}, dynamic},       // inside both: the dynamic object's pass comes first
      {{5, -3, 5}, fixed},        // 3 below the fixed box, inside it in x and z
      {{0, 50, 0}, dynamic},      // above the dynamic box only: pass 3
      {{100, 0, 100}, dynamic},   // nearest position
  };
  for (const Row& r : rows) EXPECT_EQ(q->WO_w(r.p), r.want) << r.p.x << "," << r.p.y << "," << r.p.z;
  EXPECT_EQ(q->WO_w(CVector{2e7f, 0, 0}), -1);  // none within 10,000,000
}

TEST_F(Lookups, MaterialObjectAndRadii) {
  CObject3D* o = MakeCube("o", 1);
  EXPECT_EQ(q->GetMaterialObject(o, 5), o);
  EXPECT_EQ(q->GetMaterialObject(o, -1), o);
  EXPECT_EQ(q->GetMaterialObject(o, 99999), o);
  q->MaterialObjects[5] = MakeCube("material", 1);
  EXPECT_EQ(q->GetMaterialObject(o, 5), q->MaterialObjects[5]);
  DeleteObject(o);

  int w = AddWorld(MakeCube("w", 1));
  int base = AddAdded(MakeCube("base", 1));
  int imp = AddAdded(MakeCube("imp", 1));
  int lone = AddAdded(MakeCube("lone", 1));
  q->World[w]->Radius = 4;
  q->Added[base]->Radius = 7;
  q->Added[imp]->Radius = 1;
  q->Added[imp]->Impostor = base;
  q->Added[lone]->Radius = 2;
  q->Added[lone]->Impostor = 50;  // names no added object
  q->SetRadiusCalc();
  EXPECT_EQ(q->World[w]->RadiusCalc, 4.0f);
  EXPECT_EQ(q->Added[imp]->RadiusCalc, 7.0f);
  EXPECT_EQ(q->Added[lone]->RadiusCalc, 2.0f);
}

TEST_F(Lookups, ClothSetUp) {
  CObject3D* o = MakeCube("cloth", 2);
  o->Coo.Init(0, 5, 0);
  o->Rot.Init(0, 90, 0);
  q->MakeObjectDoingLikeClothe(o);
  EXPECT_EQ(o->Status, 3);
  EXPECT_EQ(o->Rot.y, 0.0f);
  ASSERT_NE(o->Edges, nullptr);
  EXPECT_EQ(o->Edges->nList, 18);  // 12 cube edges and 6 face diagonals
  ASSERT_NE(o->Cloth1, nullptr);
  int top = 0;
  for (int v = 0; v < o->nVertices; ++v) top += o->Vertices[v].tag2;
  EXPECT_EQ(top, 4);  // the four vertices of the upper side (smallest y)
  float rest;
  memcpy(&rest, &o->Edges->List[0].data[0], sizeof rest);
  EXPECT_GE(rest, 2.0f - 1e-4f);
  o->Edges->Free();
  delete o->Edges;
  o->Edges = nullptr;
  DeleteObject(o);
}

TEST(AnimationCopy, SharesTheKeyArrays) {
  anim_class* a = new anim_class();
  anim_class* b = new anim_class();
  a->nbFrames = 4;
  a->allocated = 1;
  a->positionKeys[10] = new CVector[5];
  a->startPosition[3].Init(1, 2, 3);
  a->tags[2] = 1;
  copyAnim(b, a);
  EXPECT_EQ(b->positionKeys[10], a->positionKeys[10]);
  EXPECT_EQ(b->nbFrames, 4);
  EXPECT_EQ(b->startPosition[3].z, 3.0f);
  EXPECT_EQ(b->tags[2], 1);
  delete[] a->positionKeys[10];
  delete a;
  delete b;
}

using MaterialGroups = RenderedSceneTest;

// Groups with a material object are numbered from 1 in list order; the others
// get slot -1. The low-detail buffer is used only with both switches on.
TEST_F(MaterialGroups, RelativesNumberTheGroupsThatHaveAMaterialObject) {
  CVertexBuffer vb, low;
  int out[8];
  EXPECT_EQ(q->GetMaterialRelatives(nullptr, out), 1);
  EXPECT_EQ(out[0], -1);
  vb.material_groups.Add(CMaterialGroup{7, 99});
  EXPECT_EQ(q->GetMaterialRelatives(&vb, out), 1);  // not drawn in material groups
  EXPECT_EQ(vb.material_groups[0]->slot, 99);

  q->MaterialObjects[7] = MakeCube("m7", 1);
  q->MaterialObjects[2] = MakeCube("m2", 1);
  vb.material_grouped = 1;
  vb.material_groups.Add(CMaterialGroup{3, 99});
  vb.material_groups.Add(CMaterialGroup{2, 99});
  vb.material_groups.Add(CMaterialGroup{-4, 99});
  low.material_grouped = 1;
  low.material_groups.Add(CMaterialGroup{2, 99});
  vb.lod_buffer = &low;
  struct Row {
    unsigned char sameShader, rendererLod;
    int count;
    std::vector<int> out;
    CVertexBuffer* numbered;
    std::vector<int> slots;
  } rows[] = {
      {0, 0, 3, {-1, 7, 2}, &vb, {1, -1, 2, -1}},
      {1, 0, 3, {-1, 7, 2}, &vb, {1, -1, 2, -1}},
      {0, 1, 3, {-1, 7, 2}, &vb, {1, -1, 2, -1}},
      {1, 1, 2, {-1, 2}, &low, {1}},
  };
  for (const Row& r : rows) {
    q->SameShaderForLOD = r.sameShader;
    api->lod = r.rendererLod;
    ASSERT_EQ(q->GetMaterialRelatives(&vb, out), r.count) << int(r.sameShader) << int(r.rendererLod);
    EXPECT_EQ(std::vector<int>(out, out + r.count), r.out);
    for (size_t g = 0; g < r.slots.size(); ++g) EXPECT_EQ(r.numbered->material_groups[int(g)]->slot, r.slots[g]) << g;
    q->Resetnfo(&vb);
    for (size_t g = 0; g < r.slots.size(); ++g) EXPECT_EQ(r.numbered->material_groups[int(g)]->slot, -1) << g;
  }
  q->SameShaderForLOD = 0;
  api->lod = 0;
  q->Resetnfo(nullptr);
}
