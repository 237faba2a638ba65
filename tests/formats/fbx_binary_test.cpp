// Binary FBX import: the element readers (polygons, UVs, keys, arrays), the
// mesh and cluster compilation (UV seams, materials, weights), the node walk
// (models, names, transforms, connections, textures, media) and the load
// (record width, made-up models, textures, limbs, damage).
#include <gtest/gtest.h>
#include <string.h>

#include <stdlib.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fbx_records.h"
#include "fixture.h"
#include "formats/basic3d.h"
#include "formats/fbx.h"
#include "formats/fbx_document.h"
#include "formats/fbx_node.h"
#include "foundation/inflate.h"
#include "mesh/object/object3d.h"

namespace fbx_binary_tests {

using fbxrec::Bytes;
using fbxrec::Node;
using fbxrec::Props;

// A document positioned on the first record of an image holding `n`.
struct One {
  Bytes bytes;
  std::unique_ptr<FBXBinary> doc{new FBXBinary()};
  FBXnode node;
  explicit One(const Node& n) : bytes(fbxrec::File({n}, false)) { Rewind(); }
  void Rewind() {
    doc->Image = bytes.data();
    doc->ImageSize = bytes.size();
    doc->Pos = 27;
    EXPECT_TRUE(doc->ReadNode(&node));
  }
};

std::vector<int> Faces(const FBXBinary& d) {
  std::vector<int> v;
  for (int i = 0; i < d.nTempFaces; ++i) {
    v.push_back(d.TempFaces[i].v0);
    v.push_back(d.TempFaces[i].v1);
    v.push_back(d.TempFaces[i].v2);
  }
  return v;
}

std::vector<int> ListOf(const CList<int>& l) {
  std::vector<int> v;
  for (CElement<int>* e = l.First; e; e = e->next) v.push_back(e->data);
  return v;
}

TEST(FbxElements, PolygonsBecomeFans) {
  struct Row {
    std::vector<int> list;
    std::vector<int> triangles;
  } rows[] = {
      {{0, 1, 2, -4}, {0, 1, 2, 0, 2, 3}},
      {{0, 1, -3}, {0, 1, 2}},
      {{0, -2, 3, 4, -6}, {3, 4, 5}},  // two corners give none; the next polygon follows
      {{-1, 0, 1, -3}, {0, 1, 2}},     // a one-corner polygon gives nothing
      {{0, 1, 2, 3}, {0, 1, 2, 0, 2, 3}},  // the last polygon closes at the end
  };
  for (const Row& r : rows) {
    One o(Node("PolygonVertexIndex", Props().Ints(r.list)));
    o.doc->ReadFaces(&o.node);
    EXPECT_EQ(Faces(*o.doc), r.triangles);
    EXPECT_EQ(o.doc->Pos, o.node.EndOffset);
  }
}

TEST(FbxElements, UVIndicesFollowThePolygons) {
  One faces(Node("PolygonVertexIndex", Props().Ints({0, 1, 2, -4})));
  faces.doc->ReadFaces(&faces.node);
  FBXBinary& d = *faces.doc;
  One uv(Node("UVIndex", Props().Ints({5, 6, 7, 8})));
  d.Image = uv.bytes.data();
  d.ImageSize = uv.bytes.size();
  d.ReadUVIndex(&uv.node);
  EXPECT_EQ(d.TempFaces[0].uvIndex[0], 5);
  EXPECT_EQ(d.TempFaces[0].uvIndex[2], 7);
  EXPECT_EQ(d.TempFaces[1].uvIndex[1], 7);
  EXPECT_EQ(d.TempFaces[1].uvIndex[2], 8);
  EXPECT_EQ(d.UVIndexes, (std::vector<int>{0, 1}));
  // UV polygons that outrun the triangles write nothing past them.
  d.UVIndexes.clear();
  d.nTempFaces = 1;
  d.ReadUVIndex(&uv.node);
  EXPECT_EQ(d.TempFaces[0].uvIndex[1], 6);
}

TEST(FbxElements, ArrayAndRunForms) {
  One v(Node("Vertices", Props().Doubles({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})));
  v.doc->ReadVertices(&v.node);
  EXPECT_EQ(v.doc->nTempVertices, 3);
  EXPECT_FLOAT_EQ(v.doc->TempVertices[2].z, 9.0f);
  One u(Node("UV", Props().Array('f', 4, {0x3F800000, 0, 0x3F800000, 0x3F800000, 0})));
  u.doc->ReadUV(&u.node);
  EXPECT_EQ(u.doc->nTempUV, 2);
  EXPECT_FLOAT_EQ(u.doc->TempUV[1].v, 1.0f);
  // The 6.x run of scalars.
  One r(Node("Vertices", Props().D(1).D(2).D(3).D(4)));
  r.doc->ReadVertices(&r.node);
  EXPECT_EQ(r.doc->nTempVertices, 1);
  // A packed array reads like its plain twin.
  const double values[6] = {1, 2, 3, -4, 5.5, 6};
  unsigned char* packed = nullptr;
  const int n = CompressData(values, sizeof values, &packed);
  One z(Node("Vertices", Props().RawArray('d', 6, 1, Bytes(packed, packed + n))));
  delete[] packed;
  z.doc->ReadVertices(&z.node);
  ASSERT_EQ(z.doc->nTempVertices, 2);
  EXPECT_FLOAT_EQ(z.doc->TempVertices[1].x, -4.0f);
  EXPECT_FLOAT_EQ(z.doc->TempVertices[1].y, 5.5f);
}

TEST(FbxElements, TextureListsAndMatrices) {
  One t(Node("TextureId", Props().Ints({3, 4})));
  t.doc->ReadTexture(&t.node);
  t.Rewind();
  t.doc->ReadTexture(&t.node);  // a second list is dropped
  EXPECT_EQ(ListOf(t.doc->TextureIndexes), (std::vector<int>{3, 4}));
  One m(Node("Transform", Props().Doubles({2, 0, 0, 0, 0, 3})));
  CMatrix out;
  m.doc->ReadMatrix(&m.node, &out);
  EXPECT_FLOAT_EQ(out.m[0], 2.0f);
  EXPECT_FLOAT_EQ(out.m[5], 3.0f);
  EXPECT_FLOAT_EQ(out.m[10], 1.0f);  // past the values: the identity's
  EXPECT_FLOAT_EQ(out.m[15], 1.0f);
}

TEST(FbxElements, ClusterListsReplaceAndCurveTimesAppend) {
  One i(Node("Indexes", Props().Ints({1, 2})));
  i.doc->ReadIndexes(&i.node);  // no cluster: consumed, nothing kept
  EXPECT_EQ(i.doc->Pos, i.node.EndOffset);
  i.doc->ReadNewCluster("c", 5);
  i.Rewind();
  i.doc->ReadIndexes(&i.node);
  i.Rewind();
  i.doc->ReadIndexes(&i.node);
  EXPECT_EQ(i.doc->CurrentCluster->Indexes.size(), 2u);
  One k(Node("KeyTime", Props().Array('l', 8, {0, 46186158000ull})));
  FBXCurve curve;
  k.doc->CurrentCurve = &curve;
  k.doc->ReadKeyTime(&k.node);
  k.Rewind();
  k.doc->ReadKeyTime(&k.node);
  ASSERT_EQ(curve.KeyTimes.size(), 4u);
  EXPECT_EQ(curve.KeyTimes[3], 46186158000.0);
  k.doc->CurrentCurve = nullptr;
}

TEST(FbxElements, TakeKeysGoToTheTranslationOfTheTChannel) {
  One k(Node("Key", Props().D(9).L(0).D(1.5).C(1).L(1000).D(2.5)));
  FBXBinary& d = *k.doc;
  FBXModel& m = d.Models(0);
  strcpy(m.Name, "Cube");
  m.MeshIndex = 0;
  d.CountModel();
  strcpy(d.TakeModelName, "Cube");
  d.nTakes = 1;
  d.TakeAxis = 1;
  d.TakeChannel = 0;  // the S channel: not translation
  d.ReadTake(&k.node);
  EXPECT_EQ(d.Models(0).KeyCount(FBX_KEYS_TY, 0), 0);
  d.TakeChannel = 2;
  k.Rewind();
  d.ReadTake(&k.node);
  const CList<ANM>* keys = d.Models(0).FindKeys(FBX_KEYS_TY, 0);
  ASSERT_NE(keys, nullptr);
  ASSERT_EQ(keys->Count(), 2);  // the D before any L is ignored
  EXPECT_EQ(keys->First->data.time, 0.0f);
  EXPECT_EQ(keys->First->data.value, 1.5f);
  EXPECT_EQ(keys->Last->data.time, 1000.0f);
  EXPECT_EQ(keys->Last->data.value, 2.5f);
}

// Temporary geometry set directly: vertices, triangles, UVs and corner indices.
void SetGeometry(FBXBinary& d, int nv, const std::vector<std::vector<int>>& tris, const std::vector<CVector2>& uv,
                 const std::vector<std::vector<int>>& uvIndex, const std::vector<int>& markers) {
  d.FreeTemp();
  d.TempVertices = new CVector[nv];
  for (int i = 0; i < nv; ++i) d.TempVertices[i].Init((float)i, 0, 0);
  d.nTempVertices = nv;
  d.TempFaces = new FBXTempFace[tris.size()]();
  d.nTempFaces = (int)tris.size();
  for (size_t i = 0; i < tris.size(); ++i) {
    d.TempFaces[i].v0 = tris[i][0], d.TempFaces[i].v1 = tris[i][1], d.TempFaces[i].v2 = tris[i][2];
    if (i < uvIndex.size())
      for (int c = 0; c < 3; ++c) d.TempFaces[i].uvIndex[c] = uvIndex[i][c];
  }
  if (!uv.empty()) {
    d.TempUV = new CVector2[uv.size()];
    for (size_t i = 0; i < uv.size(); ++i) d.TempUV[i] = uv[i];
    d.nTempUV = (int)uv.size();
  }
  for (int m : markers) d.UVIndexes.push_back(m);
}

CVector2 UV(float u, float v) {
  CVector2 r;
  r.Init(u, v);
  return r;
}

struct Compiled {
  CObject3D* o;
  ~Compiled() { DeleteObject(o); }
};

TEST(FbxMesh, UVSeamsSplitVerticesOnlyWhereTheUVsDiffer) {
  FBXBinary d;
  d.ByPolygonVertex = 1;
  SetGeometry(d, 4, {{0, 1, 2}, {0, 2, 3}}, {UV(0, 0), UV(1, 0), UV(1, 1), UV(0, 1)}, {{0, 1, 2}, {0, 2, 3}}, {0, 1});
  Compiled quad{d.CompileMesh()};
  EXPECT_EQ(quad.o->nVertices, 4);
  EXPECT_EQ(quad.o->nFaces, 2);
  EXPECT_EQ(d.UVIndexes.size(), 0u);
  // Shared edge 1-2, the second triangle giving both other UVs.
  SetGeometry(d, 4, {{0, 1, 2}, {1, 3, 2}}, {UV(0, 0), UV(1, 0), UV(1, 1), UV(5, 5), UV(6, 6), UV(7, 7)},
              {{0, 1, 2}, {3, 4, 5}}, {1, 1});
  Compiled seam{d.CompileMesh()};
  ASSERT_EQ(seam.o->nVertices, 6);
  EXPECT_EQ(seam.o->Vertices[4].tag2, 1);
  EXPECT_EQ(seam.o->Vertices[5].tag2, 2);
  EXPECT_EQ(seam.o->Vertices[4].tag, 0);
  EXPECT_FLOAT_EQ(seam.o->Vertices[4].Map.u, 5.0f);
  EXPECT_EQ(seam.o->Faces[1].v0, 4);
  d.FreeTemp();
}

TEST(FbxMesh, MaterialsPerPolygonOrPerTriangle) {
  FBXBinary d;
  for (int form = 0; form < 2; ++form) {
    d.ByPolygonVertex = (unsigned char)form;
    SetGeometry(d, 4, {{0, 1, 2}, {0, 2, 3}, {0, 1, 3}}, {UV(0, 0), UV(1, 0), UV(1, 1), UV(0, 1)},
                {{0, 1, 2}, {0, 2, 3}, {0, 1, 3}}, {0, 1, 1});
    for (int m : {7, 8, 9}) d.MaterialIndexes.Add(m);
    Compiled c{d.CompileMesh()};
    const std::vector<int> want = form ? std::vector<int>{7, 7, 8} : std::vector<int>{7, 8, 9};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.o->Faces[i].nT, want[i]) << form << " " << i;
    for (int i = 0; i < c.o->nVertices; ++i) EXPECT_EQ(c.o->Vertices[i].Diffuse.r, 0.0f);
  }
  d.ByPolygonVertex = 0;
  SetGeometry(d, 3, {{0, 1, 2}, {0, 1, 2}}, {}, {}, {});
  d.MaterialIndexes.Add(4);  // one value for all
  Compiled one{d.CompileMesh()};
  EXPECT_EQ(one.o->Faces[1].nT, 4);
  d.FreeTemp();
}

TEST(FbxMesh, IndicesOutsideTheTablesAreSound) {
  FBXBinary d;
  for (int form = 0; form < 2; ++form) {
    d.ByPolygonVertex = (unsigned char)form;
    SetGeometry(d, 3, {{0, 1, 2}, {0, 1, 9}, {0, -5, 1}}, {UV(0.5f, 0.5f)}, {{0, 0, 7}, {0, 0, 0}, {0, 0, 0}}, {});
    Compiled c{d.CompileMesh()};
    EXPECT_EQ(c.o->nFaces, 1) << form;
    EXPECT_TRUE(AllFaceCornersValid(*c.o));
  }
  d.FreeTemp();
}

TEST(FbxMesh, WeightsStaySortedInFourSlots) {
  CObject3D o;
  o.Init(1, 0);
  const float held[4] = {0.5f, 0.3f, 0.2f, 0.0f};
  for (int k = 0; k < 4; ++k) {
    InsertWeightIndex(&o, 0, k + 1, held[k] > 0 ? held[k] : 0.0001f);
  }
  SetBoneWeight(o.Vertices[0], 3, 0.0f);
  InsertWeightIndex(&o, 0, 9, 0.3f);
  const float want[4] = {0.5f, 0.3f, 0.3f, 0.2f};
  const int bones[4] = {1, 2, 9, 3};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(BoneWeight(o.Vertices[0], k), want[k]) << k;
    EXPECT_EQ(BoneIndex(o.Vertices[0], k), bones[k]) << k;
  }
  InsertWeightIndex(&o, 0, 10, 0.0f);
  EXPECT_EQ(BoneIndex(o.Vertices[0], 3), 3);
  o.Free();
}

TEST(FbxMesh, ClusterWeightsReachTheVerticesOfTheirControlPoints) {
  FBXBinary d;
  CObject3D o;
  o.Init(4, 0);
  const int tags[4] = {0, 1, 1, 2};
  for (int v = 0; v < 4; ++v) o.Vertices[v].tag2 = tags[v];
  const int first[4] = {0, 1, 3, 0};
  const int last[4] = {0, 2, 3, 0};
  FBXCluster c;
  c.Index = 7;
  for (int i : {1, 2, 0, 3}) c.Indexes.push_back(i);
  for (float w : {0.5f, 0.25f, 0.75f}) c.Weights.push_back(w);  // one short: the fourth index is unpaired
  const int reversed[4] = {0, 2, 3, 0};
  const int reversedLast[4] = {0, 1, 3, 0};
  d.CompileCluster(&c, &o, first, last);
  EXPECT_EQ(c.nWeights, 4);
  EXPECT_EQ(c.Indexes.size(), 0u);
  EXPECT_FLOAT_EQ(BoneWeight(o.Vertices[1], 0), 0.5f);
  EXPECT_FLOAT_EQ(BoneWeight(o.Vertices[2], 0), 0.5f);
  EXPECT_FLOAT_EQ(BoneWeight(o.Vertices[3], 0), 0.25f);
  EXPECT_FLOAT_EQ(BoneWeight(o.Vertices[0], 0), 0.75f);
  EXPECT_EQ(BoneIndex(o.Vertices[0], 0), 7);
  // A reversed range adds nothing.
  CObject3D p;
  p.Init(4, 0);
  for (int v = 0; v < 4; ++v) p.Vertices[v].tag2 = tags[v];
  c.Indexes.push_back(1);
  c.Weights.push_back(0.9f);
  d.CompileCluster(&c, &p, reversed, reversedLast);
  for (int v = 0; v < 4; ++v) EXPECT_EQ(BoneWeight(p.Vertices[v], 0), 0.0f);
  o.Free();
  p.Free();
}

// --- Walk and load -------------------------------------------------------

Node P(const char* name, const std::vector<double>& v) {
  Props p;
  p.S(name).S(name).S("").S("A");
  for (double x : v) p.D(x);
  return Node("P", p);
}

Node Model(long long id, const std::string& name, const char* kind, const std::vector<Node>& props = {}) {
  std::vector<Node> kids = {Node("Version", Props().I(232)), Node("Properties70", Props(), props)};
  return Node("Model", Props().L(id).S(name + std::string("\0\x01Model", 7)).S(kind), kids);
}

Node Geometry(long long id, const std::vector<double>& v, const std::vector<int>& pvi) {
  return Node("Geometry", Props().L(id).S(std::string("G\0\x01Geometry", 11)).S("Mesh"),
              {Node("Vertices", Props().Doubles(v)), Node("PolygonVertexIndex", Props().Ints(pvi))});
}

Node OO(long long a, long long b) { return Node("C", Props().S("OO").L(a).L(b)); }

Bytes Doc(const std::vector<Node>& objects, const std::vector<Node>& links = {}, bool wide = false) {
  std::vector<Node> top = {Node("FBXHeaderExtension", Props(), {Node("FBXHeaderVersion", Props().I(1003))}),
                           Node("Objects", Props(), objects)};
  if (!links.empty()) top.push_back(Node("Connections", Props(), links));
  return fbxrec::File(top, wide);
}

const std::vector<double> kTri = {0, 0, 0, 1, 0, 0, 0, 1, 0};

struct Loaded {
  std::unique_ptr<FBXBinary> doc{new FBXBinary()};
  int result;
  explicit Loaded(const Bytes& b) { result = FBX_LoadBinaryMemory(b.data(), b.size(), doc.get()); }
};

TEST(FbxWalk, ModelIdNameKindAndUniqueNames) {
  Loaded l(Doc({Model(42, "Cube", "Mesh"), Model(43, "Cube", "Mesh"), Model(44, "Cube", "Mesh"),
                Geometry(7, kTri, {0, 1, -3})}));
  FBXBinary& d = *l.doc;
  ASSERT_EQ(d.nModels, 3);
  EXPECT_EQ(d.Models(0).Id, 42);
  EXPECT_STREQ(d.Models(0).Name, "Cube");
  EXPECT_STREQ(d.Models(1).Name, "Cube0");
  EXPECT_STREQ(d.Models(2).Name, "Cube1");
  EXPECT_EQ(d.Models(2).MeshIndex, 2);
  EXPECT_EQ(d.NamesChanged, 1);
  EXPECT_EQ(l.result, 0);  // a name was changed
}

TEST(FbxWalk, TransformsAndLimbScaling) {
  Loaded l(Doc({Model(1, "A", "LimbNode", {P("Lcl Rotation", {0, 90, 0}), P("Lcl Scaling", {2, 2, 2})}),
                Model(2, "B", "LimbNode", {P("Lcl Scaling", {5, 5, 5}), P("Lcl Translation", {1, 2})}),
                Geometry(7, kTri, {0, 1, -3})}));
  FBXBinary& d = *l.doc;
  ASSERT_EQ(d.nModels, 2);
  EXPECT_FLOAT_EQ(d.Models(0).Rotation.y, -90.0f);  // negated by the tree
  EXPECT_FLOAT_EQ(d.Models(1).Scaling.x, 2.0f);     // the first limb's
  EXPECT_FLOAT_EQ(d.Models(1).Translation.x, 0.0f);  // two numbers change nothing
  EXPECT_EQ(d.Models(1).LimbIndex, 1);
}

TEST(FbxWalk, ConnectionsTexturesAndMedia) {
  std::vector<Node> objects = {
      Node("Texture", Props().L(50).S("T1"), {Node("Version", Props().I(1))}),
      Node("Texture", Props().L(51).S("T2"),
           {Node("FileName", Props().S("C:\\maps\\wood.png"))}),
      Node("Video", Props().L(60).S("V").S("Clip"), {Node("Content", Props().R(Bytes(100, 1)))}),
      Geometry(7, kTri, {0, 1, -3}),
  };
  Loaded l(Doc(objects, {OO(998, 999)}));
  FBXBinary& d = *l.doc;
  EXPECT_EQ(d.nTextures, 1);  // the first had no file name: its slot was reused
  ASSERT_NE(d.Textures[0], nullptr);
  EXPECT_EQ(d.Textures[0]->Id, 51);
  EXPECT_STREQ(d.Textures[0]->FileName, "wood.png");
  EXPECT_EQ(d.nVideos, 0);  // no file name: no medium
  const FBXConnection* c = nullptr;
  for (CElement<FBXConnection>* e = d.Connections.First; e; e = e->next)
    if (e->data.FromId == 998) c = &e->data;
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->Child, "");
  EXPECT_STREQ(c->Parent, "");
  EXPECT_EQ(c->ParentId, 999);
}

// A medium counts once it has its file name and its content, whichever comes
// first (assimp writes the content first).
TEST(FbxWalk, MediaWithTheirNameBeforeOrAfterTheContent) {
  std::vector<Node> objects = {
      Node("Video", Props().L(60).S("V1").S("Clip"),
           {Node("Content", Props().R(Bytes(10, 1))), Node("Filename", Props().S("C:\\maps\\a.png"))}),
      Node("Video", Props().L(61).S("V2").S("Clip"),
           {Node("Filename", Props().S("b.png")), Node("Content", Props().R(Bytes(20, 2)))}),
      Geometry(7, kTri, {0, 1, -3}),
  };
  Loaded l(Doc(objects, {}));
  FBXBinary& d = *l.doc;
  ASSERT_EQ(d.nVideos, 2);
  EXPECT_STREQ(d.Videos[0]->FileName, "a.png");
  EXPECT_EQ(d.Videos[0]->Size, 10);
  EXPECT_STREQ(d.Videos[1]->FileName, "b.png");
  EXPECT_EQ(d.Videos[1]->Size, 20);
  EXPECT_EQ(d.Videos[1]->Data[0], 2);
}

TEST(FbxWalk, PoseMatricesPackedOrPlain) {
  std::vector<double> m(16, 0.0);
  m[0] = m[5] = m[10] = m[15] = 1;
  m[12] = 4, m[13] = 5, m[14] = 6;
  unsigned char* packed = nullptr;
  const int n = CompressData(m.data(), 16 * 8, &packed);
  const Bytes stream(packed, packed + n);
  delete[] packed;
  for (bool pack : {false, true}) {
    Props matrix;
    if (pack) {
      matrix.RawArray('d', 16, 1, stream);
    } else {
      matrix.Doubles(m);
    }
    Node pose("Pose", Props().L(90).S("BindPose").S("BindPose"),
              {Node("PoseNode", Props(), {Node("Node", Props().L(1)), Node("Matrix", matrix)})});
    Loaded l(Doc({Model(1, "Hip", "LimbNode", {P("Lcl Scaling", {2, 2, 2})}), pose, Geometry(7, kTri, {0, 1, -3}),
                  Node("Deformer", Props().L(500).S("Skin").S("Skin"), {Node("Version", Props().I(1))})}));
    FBXModel& hip = l.doc->Models(0);
    EXPECT_EQ(hip.HasPose, 1) << pack;
    EXPECT_FLOAT_EQ(hip.PoseMatrix.m[13], 5.0f) << pack;
    const FBXConnection* entry = nullptr;
    for (CElement<FBXConnection>* e = l.doc->Connections.First; e; e = e->next)
      if (e->data.Marker == 666) entry = &e->data;
    ASSERT_NE(entry, nullptr) << pack;
    EXPECT_EQ(entry->FromId, 1);
    EXPECT_EQ(entry->ToId, -1);
    EXPECT_FLOAT_EQ(hip.PosePosition.z, 12.0f) << pack;  // scaling times the pose translation
  }
}

TEST(FbxWalk, NamedConnectionsOfTheSixLayout) {
  Loaded l(fbxrec::File({Node("Objects", Props(), {Node("Model", Props().S("Model::Box").S("Mesh"),
                                                        {Node("Vertices", Props().D(0).D(0).D(0).D(1).D(0).D(0).D(0)
                                                                                  .D(1).D(0)),
                                                         Node("PolygonVertexIndex", Props().I(0).I(1).I(-3))})}),
                         Node("Connections", Props(),
                              {Node("Connect", Props().S("OO").S("Model::Box").S("Scene"))})},
                        false));
  FBXBinary& d = *l.doc;
  ASSERT_EQ(d.nModels, 1);
  EXPECT_EQ(d.Models(0).MeshIndex, 0);
  EXPECT_EQ(d.Geometries[0]->nFaces, 1);
  EXPECT_STREQ(d.SceneRootName, "Model::Box");
  ASSERT_EQ(d.Connections.Count(), 1);
  EXPECT_STREQ(d.Connections.First->data.Child, "Model::Box");
  EXPECT_STREQ(d.Connections.First->data.Parent, "Scene");
}

TEST(FbxWalk, DeepNestingIsSkippedAndEndsSound) {
  Node deep("Leaf", Props().I(1));
  for (int i = 0; i < 40; ++i) deep = Node("Level", Props(), {deep});
  Loaded l(Doc({deep, Geometry(7, kTri, {0, 1, -3})}));
  EXPECT_FALSE(l.doc->Damaged);
  EXPECT_EQ(l.doc->nGeometries, 1);
  EXPECT_EQ(l.result, 1);
}

TEST(FbxWalk, RecordsPastACapacityAreDropped) {
  std::vector<Node> objects;
  for (int i = 0; i < FBX_MAX_MATERIALS + 3; ++i) objects.push_back(Node("Material", Props().L(1000 + i).S("m")));
  for (int i = 0; i < FBX_MAX_SKINS + 3; ++i)
    objects.push_back(Node("Deformer", Props().L(2000 + i).S("sk").S("Skin"), {Node("Version", Props().I(1))}));
  std::vector<Node> takes;
  for (int i = 0; i < FBX_MAX_TAKE_TIMES + 3; ++i)
    takes.push_back(Node("Take", Props().S("t"), {Node("LocalTime", Props().L(0).L(100 + i))}));
  Loaded l(fbxrec::File({Node("Objects", Props(), objects), Node("Takes", Props(), takes),
                         Node("FBXVersion", Props()), Node("Default", Props())},
                        false));
  FBXBinary& d = *l.doc;
  EXPECT_FALSE(d.Damaged);
  EXPECT_EQ(d.nFbxMaterials, FBX_MAX_MATERIALS);
  EXPECT_EQ(d.FbxMaterials[FBX_MAX_MATERIALS - 1]->Id, 1000 + FBX_MAX_MATERIALS - 1);
  EXPECT_EQ(d.nSkins, FBX_MAX_SKINS);
  EXPECT_EQ(d.nTakes, FBX_MAX_TAKE_TIMES + 3);
  EXPECT_FLOAT_EQ(d.TakeLocalTimes[FBX_MAX_TAKE_TIMES - 1], 100.0f + FBX_MAX_TAKE_TIMES - 1);
  EXPECT_EQ(d.FBXVersion, 0);  // an "FBXVersion" without its value changes nothing
}

TEST(FbxLoad, PackedArraysBeyondTheBudgetReadEmpty) {
  // 24 MiB of zero doubles pack into some 24 KB: far beyond what such a file
  // unpacks to in practice, so the vertices are left empty.
  const std::vector<double> zeros(3 << 20, 0.0);
  unsigned char* packed = nullptr;
  const int n = CompressData(zeros.data(), zeros.size() * 8, &packed);
  ASSERT_GT(n, 0);
  const Bytes stream(packed, packed + n);
  delete[] packed;
  for (unsigned count : {3u << 20, 3u << 10}) {
    const Bytes data = count == (3u << 20) ? stream : Bytes();
    Props v;
    if (data.empty()) {
      v.Doubles(std::vector<double>(count, 0.0));
    } else {
      v.RawArray('d', count, 1, data);
    }
    Loaded l(Doc({Node("Geometry", Props().L(1).S("Mesh"),
                       {Node("Vertices", v), Node("PolygonVertexIndex", Props().Ints({0, 1, -3}))})}));
    EXPECT_EQ(l.doc->nGeometries, 1);
    EXPECT_EQ(l.doc->Geometries[0]->nVertices, count == (3u << 20) ? 0 : (int)count / 3) << count;
  }
}

TEST(FbxLoad, RecordWidthFromTheFirstName) {
  for (bool wide : {false, true}) {
    Loaded l(Doc({Geometry(7, kTri, {0, 1, -3})}, {}, wide));
    EXPECT_EQ(l.doc->Is64, wide ? 1 : 0);
    EXPECT_EQ(l.doc->nGeometries, 1);
    ASSERT_EQ(l.doc->nModels, 1);
    EXPECT_STREQ(l.doc->Models(0).Name, "Object 0");
    EXPECT_EQ(l.doc->Geometries[0]->nFaces, 1);
  }
  // No header extension at 40 or 52: 13-byte headers.
  Loaded l(fbxrec::File({Node("Objects", Props(), {Geometry(7, kTri, {0, 1, -3})})}, false));
  EXPECT_EQ(l.doc->Is64, 0);
  EXPECT_EQ(l.doc->nGeometries, 1);
}

TEST(FbxLoad, GeometriesWithoutModelsAndLimbsWithoutGeometry) {
  Loaded two(Doc({Geometry(7, kTri, {0, 1, -3}), Geometry(8, kTri, {0, 1, -3})}));
  ASSERT_EQ(two.doc->nModels, 2);
  EXPECT_STREQ(two.doc->Models(1).Name, "Object 1");
  EXPECT_EQ(two.doc->Models(1).MeshIndex, 1);
  EXPECT_EQ(two.result, 0);  // two geometries
  Loaded limbs(Doc({Model(1, "Hip", "LimbNode")}));
  FBXBinary& d = *limbs.doc;
  ASSERT_EQ(d.nModels, 2);
  EXPECT_STREQ(d.Models(1).Name, "Tree without Object");
  EXPECT_EQ(d.Models(1).HasCluster, 1);
  EXPECT_EQ(d.nGeometries, 1);
  EXPECT_EQ(d.Geometries[0]->nFaces, 12);
  EXPECT_STREQ(d.SkinNames[0], "TOTO");
  EXPECT_EQ(d.nSkins, 1);
}

TEST(FbxLoad, TexturesOfMaterialsAndFacesMerged) {
  std::vector<Node> objects = {
      Model(1, "M", "Mesh"),
      Geometry(7, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, -3, 0, 1, 2, -4}),
      Node("Material", Props().L(20).S("red"), {Node("Version", Props().I(1))}),
      Node("Material", Props().L(21).S("blue"), {Node("Version", Props().I(1))}),
      Node("Texture", Props().L(30).S("a"), {Node("FileName", Props().S("x/same.png"))}),
      Node("Texture", Props().L(31).S("b"), {Node("FileName", Props().S("y/same.png"))}),
  };
  // Two polygons with material slots 0 and 1.
  objects[1].children.push_back(
      Node("LayerElementMaterial", Props(), {Node("Materials", Props().Ints({0, 1}))}));
  Loaded l(Doc(objects, {OO(7, 1), OO(20, 1), OO(21, 1), Node("C", Props().S("OP").L(30).L(20).S("DiffuseColor")),
                         Node("C", Props().S("OP").L(31).L(21).S("DiffuseColor"))}));
  FBXBinary& d = *l.doc;
  EXPECT_EQ(d.nTextures, 1);
  EXPECT_EQ(d.Textures[0]->Used, 0);
  CObject3D* g = d.Geometries[0];
  ASSERT_EQ(g->nFaces, 3);
  for (int f = 0; f < 3; ++f) EXPECT_EQ(g->Faces[f].nT, 0) << f;
}

TEST(FbxLoad, LimbsWithSixteenChildrenLoseTheirIndex) {
  for (int kids : {15, 16}) {
    std::vector<Node> objects = {Model(1, "root", "LimbNode")};
    std::vector<Node> links;
    for (int i = 0; i < kids; ++i) {
      objects.push_back(Model(100 + i, "b" + std::to_string(i), "LimbNode"));
      links.push_back(OO(100 + i, 1));
    }
    objects.push_back(Node("Deformer", Props().L(500).S("Skin").S("Skin"), {Node("Version", Props().I(1))}));
    objects.push_back(Geometry(7, kTri, {0, 1, -3}));
    Loaded l(Doc(objects, links));
    EXPECT_EQ(l.doc->Models(0).nChildLimbs, kids);
    EXPECT_EQ(l.doc->Models(0).LimbIndex, kids == 16 ? -1 : 0) << kids;
  }
}

TEST(FbxLoad, CurvesGiveKeysToTheirLimb) {
  std::vector<Node> objects = {
      Model(1, "Hip", "LimbNode"),
      Node("AnimationCurveNode", Props().L(70).S("T"), {Node("Properties70")}),
      Node("AnimationCurve", Props().L(80).S(""),
           {Node("Default", Props().D(3)), Node("KeyTime", Props().Array('l', 8, {0, 1000})),
            Node("KeyValueFloat", Props().Array('f', 4, {0x3F800000}))}),
      Node("AnimationCurve", Props().L(81).S(""), {Node("KeyTime", Props().Array('l', 8, {0, 1000}))}),
  };
  std::vector<Node> links = {Node("C", Props().S("OP").L(70).L(1).S("Lcl Translation")),
                             Node("C", Props().S("OP").L(80).L(70).S("d|X")),
                             Node("C", Props().S("OP").L(81).L(70).S("d|Y"))};
  Loaded l(Doc(objects, links));
  FBXModel& m = l.doc->Models(0);
  EXPECT_EQ(m.nTransTakes, 1);
  EXPECT_FLOAT_EQ(m.Default(FBX_KEYS_TX, 0), 3.0f);
  ASSERT_EQ(m.KeyCount(FBX_KEYS_TX, 0), 2);
  EXPECT_FLOAT_EQ(m.FindKeys(FBX_KEYS_TX, 0)->Last->data.time, 1000.0f);
  EXPECT_FLOAT_EQ(m.FindKeys(FBX_KEYS_TX, 0)->Last->data.value, 1.0f);  // the last value repeats
  EXPECT_EQ(m.KeyCount(FBX_KEYS_TY, 0), 0);  // times without values
}

TEST(FbxLoad, DamagedRecordsGiveStatus8) {
  const Bytes good = Doc({Geometry(7, kTri, {0, 1, -3})});
  struct Row {
    const char* what;
    size_t at;
    unsigned value;
  } rows[] = {
      {"top end points back", 27, 20},
      {"top end past the file", 27, 0x00FFFFFF},
      {"child end past its parent", 27 + 13 + 18, 0x00FFFFFF},
  };
  for (const Row& r : rows) {
    Bytes b = good;
    for (int k = 0; k < 4; ++k) b[r.at + k] = (unsigned char)(r.value >> (8 * k));
    Loaded l(b);
    EXPECT_EQ(l.result, FBX_STATUS_INVALID) << r.what;
  }
  Loaded bad(Bytes(10, 0));
  EXPECT_EQ(bad.result, FBX_STATUS_INVALID);
  BASIC3D model;
  EXPECT_EQ(FBX_LoadBinaryModel(good.data(), good.size(), &model), 0);
  EXPECT_EQ(model.meshes.Count(), 1);
  EXPECT_EQ(FBX_LoadBinary("/nonexistent/file.fbx", &model), FBX_STATUS_INVALID);
  model.Free();
}


// --- Fixtures ---------------------------------------------------------------

Bytes Fixture(const std::string& name) {
  Bytes b = ReadFixture("formats/fbx/binary/" + name);
  EXPECT_FALSE(b.empty()) << "missing fixture formats/fbx/binary/" << name
                          << " (run make_fixtures.py there; it needs the assimp command: apt-get install assimp-utils)";
  return b;
}

// "Key: value" counts of one section of skinned_counts.txt.
std::map<std::string, int> AssimpCounts(const std::string& section) {
  const Bytes b = Fixture("skinned_counts.txt");
  std::istringstream in(std::string(b.begin(), b.end()));
  std::map<std::string, int> counts;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line[0] == '#') {
      inside = line.find(section) != std::string::npos;
      continue;
    }
    const size_t colon = line.find(':');
    if (inside && colon != std::string::npos) counts[line.substr(0, colon)] = atoi(line.c_str() + colon + 1);
  }
  return counts;
}

TEST(FbxFixtures, AssimpExportsInBothWidthsMatchAssimpCounts) {
  const std::map<std::string, int> want = AssimpCounts("skinned_7400.fbx");
  ASSERT_EQ(want.count("Vertices"), 1u);
  for (const char* name : {"skinned.fbx", "skinned_7400.fbx"}) {
    const Bytes b = Fixture(name);
    Loaded l(b);
    FBXBinary& d = *l.doc;
    ASSERT_NE(l.result, FBX_STATUS_INVALID) << name;
    EXPECT_EQ(d.Is64, std::string(name) == "skinned.fbx" ? 1 : 0) << name;
    int meshes = 0, vertices = 0, faces = 0;
    for (int k = 0; k < d.nModels; ++k) {
      FBXModel& m = d.Models(k);
      if (m.MeshIndex < 0 || m.HasCluster >= 0 || !d.Geometries[m.MeshIndex]) continue;
      ++meshes;
      vertices += d.Geometries[m.MeshIndex]->nVertices;
      faces += d.Geometries[m.MeshIndex]->nFaces;
    }
    EXPECT_EQ(meshes, want.at("Meshes")) << name;
    EXPECT_EQ(vertices, want.at("Vertices")) << name;
    EXPECT_EQ(faces, want.at("Faces")) << name;
    EXPECT_EQ(d.nLimbs, want.at("Bones")) << name;
    EXPECT_EQ(d.Clusters.Count(), want.at("Bones")) << name;
    // The skinned meshes merged into one, which takes the name of the one mesh
    // merged (the source stays marked merged), every vertex weighted whole to
    // one joint.
    int merged = -1;
    for (int k = 0; k < d.nModels && merged < 0; ++k)
      if (d.Models(k).HasCluster >= 0 && d.Models(k).MeshIndex >= 0) merged = k;
    ASSERT_GE(merged, 0) << name;
    EXPECT_STREQ(d.Models(merged).Name, "Strip") << name;
    const int source = d.GetModel("Strip");
    ASSERT_GE(source, 0) << name;
    EXPECT_EQ(d.Models(source).Merged, 1) << name;
    const CObject3D* g = d.Geometries[d.Models(merged).MeshIndex];
    ASSERT_EQ(g->nVertices, want.at("Vertices")) << name;
    std::vector<int> perBone(3, 0);
    for (int v = 0; v < g->nVertices; ++v) {
      EXPECT_NEAR(BoneWeight(g->Vertices[v], 0), 1.0f, 1e-5) << name << " " << v;
      const int bone = BoneIndex(g->Vertices[v], 0);
      if (bone < 3) ++perBone[bone];
    }
    EXPECT_EQ(perBone, (std::vector<int>{6, 6, 3})) << name;
  }
}

TEST(FbxFixtures, PackedArraysReadLikeTheirPlainTwin) {
  Loaded plain(Fixture("plain_quad.fbx")), packed(Fixture("packed_quad.fbx"));
  ASSERT_EQ(plain.doc->nGeometries, 1);
  ASSERT_EQ(packed.doc->nGeometries, 1);
  const CObject3D* a = plain.doc->Geometries[0];
  const CObject3D* b = packed.doc->Geometries[0];
  ASSERT_EQ(a->nVertices, 4);
  ASSERT_EQ(a->nFaces, 2);
  ASSERT_EQ(b->nVertices, a->nVertices);
  ASSERT_EQ(b->nFaces, a->nFaces);
  for (int v = 0; v < a->nVertices; ++v) {
    EXPECT_EQ(a->Vertices[v].Stok.x, b->Vertices[v].Stok.x);
    EXPECT_EQ(a->Vertices[v].Stok.y, b->Vertices[v].Stok.y);
    EXPECT_EQ(a->Vertices[v].Map.u, b->Vertices[v].Map.u);
    EXPECT_EQ(a->Vertices[v].Map.v, b->Vertices[v].Map.v);
  }
  EXPECT_EQ(a->Faces[1].v2, 3);
}

TEST(FbxFixtures, Fbx6TakeKeysAndMedia) {
  Loaded takes(Fixture("fbx6_takes.fbx"));
  FBXBinary& d = *takes.doc;
  ASSERT_EQ(d.nGeometries, 1);
  const int box = d.GetModel("Model::Box");
  ASSERT_GE(box, 0);
  EXPECT_EQ(d.nTakes, 1);
  EXPECT_FLOAT_EQ(d.TakeLocalTimes[0], 46186158000.0f);
  FBXModel& m = d.Models(box);
  ASSERT_EQ(m.KeyCount(FBX_KEYS_TX, 0), 2);
  EXPECT_FLOAT_EQ(m.FindKeys(FBX_KEYS_TX, 0)->Last->data.value, 2.5f);
  EXPECT_EQ(m.KeyCount(FBX_KEYS_TY, 0), 1);
  EXPECT_EQ(m.KeyCount(FBX_KEYS_RX, 0), 0);

  BASIC3D model;
  EXPECT_EQ(FBX_LoadBinary(FixturePath("formats/fbx/binary/skinned_7400.fbx").c_str(), &model), 0);
  EXPECT_GE(model.meshes.Count(), 1);
  model.Free();

  Loaded media(Fixture("media.fbx"));
  ASSERT_EQ(media.doc->nVideos, 1);
  EXPECT_STREQ(media.doc->Videos[0]->FileName, "wood.png");
  EXPECT_EQ(media.doc->Videos[0]->Size, 26);
  EXPECT_EQ(media.doc->Videos[0]->Data[1], 'P');
  ASSERT_EQ(media.doc->nTextures, 1);
  EXPECT_STREQ(media.doc->Textures[0]->FileName, "wood.png");
}

}  // namespace fbx_binary_tests
