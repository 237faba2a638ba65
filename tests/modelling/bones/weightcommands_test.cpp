// Weight commands: the slot ordering, the blend along single-child nodes, the
// cleaning of secondary slots, the swaps and halves by selection mode, the
// binding by mapping islands, the attributions, the renumbering with the tree,
// the dump and the selection by main bone.
#include "modelling/bones/weightcommands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "bone_templates.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "temp_dir.h"

namespace weightcommands_test {

struct WcBinding {
  unsigned short idx[4];
  float w[4];
};

void WcSet(CVertex& v, const WcBinding& b) {
  for (int k = 0; k < 4; ++k) SetBoneIndex(v, k, b.idx[k]), SetBoneWeight(v, k, b.w[k]);
}

void WcExpect(const CVertex& v, const WcBinding& b, const char* name) {
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(BoneIndex(v, k), b.idx[k]) << name << " slot " << k;
    EXPECT_NEAR(BoneWeight(v, k), b.w[k], 1e-6f) << name << " slot " << k;
  }
}

// n vertices along x, each bound as `b`, and the given faces.
void WcMesh(CObject3D& o, int n, const std::vector<std::vector<int>>& faces, const WcBinding& b) {
  o.Init(n, static_cast<int>(faces.size()));
  for (int i = 0; i < n; ++i) {
    o.Vertices[i].Stok.Init(static_cast<float>(i), 0, 0);
    WcSet(o.Vertices[i], b);
  }
  for (size_t f = 0; f < faces.size(); ++f) o.Faces[f].Init(faces[f][0], faces[f][1], faces[f][2]);
  o.SetFaces();
}

// The vertices whose slot 0 holds id, as "0 2 3".
std::string WcBoundTo(const CObject3D& o, unsigned short id) {
  std::string s;
  for (int i = 0; i < o.nVertices; ++i)
    if (BoneIndex(o.Vertices[i], 0) == id) s += (s.empty() ? "" : " ") + std::to_string(i);
  return s;
}

TEST(WeightCommands, OptimizeOrdersAndKeepsTwo) {
  const struct {
    const char* name;
    WcBinding in, out;
  } rows[] = {
      {"heaviest two, secondary share on the second", {{1, 2, 3, 4}, {0.1f, 0.6f, 0.2f, 0.1f}},
       {{2, 3, 0, 0}, {0.6f, 0.4f, 0, 0}}},
      {"equal weights keep their order", {{5, 6, 0, 0}, {0.5f, 0.5f, 0, 0}}, {{5, 6, 0, 0}, {0.5f, 0.5f, 0, 0}}},
      {"any 16-bit index is carried", {{65535, 9, 0, 0}, {0.25f, 0.75f, 0, 0}}, {{9, 65535, 0, 0}, {0.75f, 0.25f, 0, 0}}},
  };
  for (const auto& r : rows) {
    Obj o;
    WcMesh(o, 1, {}, r.in);
    o.Modified = 0;
    OptimizeWeights(&o);
    WcExpect(o.Vertices[0], r.out, r.name);
    EXPECT_EQ(o.Modified, 1) << r.name;
  }
  OptimizeWeights(nullptr);
}

// Node 0 at the origin with its only child 1 at (4, 0, 0); node 1 forks into 2 and 3.
struct WcPlanes {
  CNode* nodes[4] = {};
  WcPlanes() {
    for (int i = 0; i < 4; ++i) nodes[i] = new CNode(nullptr, i);
    nodes[1]->Pivot.Init(4, 0, 0);
    nodes[2]->Pivot.Init(6, 1, 0);
    nodes[3]->Pivot.Init(6, -1, 0);
    nodes[0]->Add(nodes[1]);
    nodes[1]->Add(nodes[2]);
    nodes[1]->Add(nodes[3]);
  }
  ~WcPlanes() {
    for (CNode* n : nodes) delete n;
  }
};

TEST(WeightCommands, NormalPlanesBlendIntoTheOnlyChild) {
  const WcBinding start0 = {{0, 7, 0, 0}, {0.3f, 0.7f, 0, 0}};
  const WcBinding start1 = {{1, 7, 0, 0}, {0.3f, 0.7f, 0, 0}};
  const struct {
    const char* name;
    float x;
    WcBinding start, out;
  } rows[] = {
      {"behind the pivot", -1, start0, start0},
      {"at the pivot (s 0)", 0, start0, start0},
      {"short of a quarter: own bone", 0.5f, start0, {{0, 0, 0, 0}, {1, 0, 0, 0}}},
      {"at a quarter: t 0 on the child", 1, start0, {{0, 1, 0, 0}, {1, 0, 0, 0}}},
      {"half way along the rest", 2.5f, start0, {{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}}},
      {"beyond the child", 6, start0, {{0, 1, 0, 0}, {0, 1, 0, 0}}},
      {"a fork's vertex stays", 5, start1, start1},
  };
  WcPlanes p;
  for (const auto& r : rows) {
    Obj o;
    WcMesh(o, 1, {}, r.start);
    o.Vertices[0].Stok.Init(r.x, 0.5f, 0);
    SmoothWeightsNormalPlanes(&o, p.nodes, 4);
    WcExpect(o.Vertices[0], r.out, r.name);
  }
  // A child on the node's pivot gives no axis; no table, no object.
  Obj o;
  WcMesh(o, 1, {}, start0);
  p.nodes[1]->Pivot.Init(0, 0, 0);
  SmoothWeightsNormalPlanes(&o, p.nodes, 4);
  WcExpect(o.Vertices[0], start0, "zero length");
  SmoothWeightsNormalPlanes(&o, nullptr, 4);
  SmoothWeightsNormalPlanes(nullptr, p.nodes, 4);
}

TEST(WeightCommands, CleanSecondaryPicksTheTaggedSet) {
  const WcBinding start = {{3, 4, 5, 6}, {0.4f, 0.3f, 0.2f, 0.1f}};
  const WcBinding clean = {{3, 3, 3, 3}, {1, 0, 0, 0}};
  const struct {
    const char* name;
    std::vector<int> faces, vertices;
    std::string cleaned;
  } rows[] = {
      {"nothing tagged cleans all", {}, {}, "0 1 2 3 4 5"},
      {"a tagged face's corners", {1}, {}, "2 3 4"},
      {"tagged vertices without tagged faces", {}, {0, 5}, "0 5"},
      {"tagged faces come before tagged vertices", {0}, {4}, "0 1 2"},
  };
  for (const auto& r : rows) {
    Obj o;
    WcMesh(o, 6, {{0, 1, 2}, {2, 3, 4}}, start);
    for (int f : r.faces) o.Faces[f].tag2 = 1;
    for (int v : r.vertices) o.Vertices[v].tag2 = 1;
    CleanSecondaryWeights(&o);
    std::string got;
    for (int i = 0; i < o.nVertices; ++i)
      if (BoneIndex(o.Vertices[i], 1) == 3) got += (got.empty() ? "" : " ") + std::to_string(i);
    EXPECT_EQ(got, r.cleaned) << r.name;
    for (int i = 0; i < o.nVertices; ++i)
      WcExpect(o.Vertices[i], BoneIndex(o.Vertices[i], 1) == 3 ? clean : start, r.name);
  }
}

TEST(WeightCommands, InvertAndHalfByMode) {
  const WcBinding start = {{1, 2, 8, 9}, {0.9f, 0.1f, 0.2f, 0.3f}};
  const WcBinding swapped = {{2, 1, 8, 9}, {0.9f, 0.1f, 0.2f, 0.3f}};
  const WcBinding half = {{1, 2, 8, 9}, {0.5f, 0.5f, 0.2f, 0.3f}};
  const struct {
    const char* name;
    int faceMode, vertexMode, result;
    bool loose;  // the vertex used by no face changes too
    bool any;
  } rows[] = {
      {"face mode: each used vertex once", 1, 0, WEIGHTS_DONE, false, true},
      {"vertex mode: every vertex", 0, 1, WEIGHTS_DONE, true, true},
      {"both modes: vertex mode wins", 1, 1, WEIGHTS_DONE, true, true},
      {"no mode refused", 0, 0, WEIGHTS_NO_MODE, false, false},
  };
  for (const auto& r : rows) {
    Obj a, b;
    // Vertices 1 and 2 are shared by both faces; vertex 4 by none.
    WcMesh(a, 5, {{0, 1, 2}, {1, 3, 2}}, start);
    WcMesh(b, 5, {{0, 1, 2}, {1, 3, 2}}, start);
    EXPECT_EQ(InvertIndicesSelected(&a, r.faceMode, r.vertexMode), r.result) << r.name;
    EXPECT_EQ(PosedHalf(&b, r.faceMode, r.vertexMode), r.result) << r.name;
    for (int i = 0; i < 5; ++i) {
      const bool changes = r.any && (i < 4 || r.loose);
      WcExpect(a.Vertices[i], changes ? swapped : start, r.name);
      WcExpect(b.Vertices[i], changes ? half : start, r.name);
    }
  }
  // A corner outside the vertex array: face mode leaves the object alone.
  Obj o;
  WcMesh(o, 3, {{0, 1, 2}}, start);
  o.Faces[0].v2 = 7;
  EXPECT_EQ(InvertIndicesSelected(&o, 1, 0), WEIGHTS_NOTHING);
  WcExpect(o.Vertices[0], start, "bad corner");
}

// A unit cube with four vertices of its own per side; side s maps onto
// [2s, 2s + 1] x [0, 1], so every side is a mapping island of its own.
void WcCube(CObject3D& o) {
  static const float kCorners[6][4][3] = {
      {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
  };
  static const float kMap[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  o.Init(24, 12);
  for (int s = 0; s < 6; ++s) {
    for (int c = 0; c < 4; ++c) {
      CVertex& v = o.Vertices[4 * s + c];
      v.Stok.Init(kCorners[s][c][0], kCorners[s][c][1], kCorners[s][c][2]);
      v.Map.x = 2.0f * s + kMap[c][0];
      v.Map.y = kMap[c][1];
      WcSet(v, {{9, 0, 0, 0}, {1, 0, 0, 0}});
    }
    o.Faces[2 * s].Init(4 * s, 4 * s + 1, 4 * s + 2);
    o.Faces[2 * s + 1].Init(4 * s, 4 * s + 2, 4 * s + 3);
  }
  o.SetFaces();
}

TEST(WeightCommands, MappingIslandsOfACube) {
  const struct {
    const char* name;
    std::vector<int> tagged;
    std::string bound;
  } rows[] = {
      {"one face: its side's four vertices", {5}, "8 9 10 11"},
      {"two sides", {0, 11}, "0 1 2 3 20 21 22 23"},
      {"no tagged face", {}, ""},
  };
  for (const auto& r : rows) {
    Obj o;
    WcCube(o);
    for (int f : r.tagged) o.Faces[f].tag2 = 1;
    o.Modified = 0;
    MappingCoordAffectWeights(&o, 3);
    EXPECT_EQ(WcBoundTo(o, 3), r.bound) << r.name;
    EXPECT_EQ(o.Modified, 1) << r.name;
    for (int i = 0; i < o.nVertices; ++i)
      if (BoneIndex(o.Vertices[i], 0) == 3) WcExpect(o.Vertices[i], {{3, 0, 0, 0}, {1, 0, 0, 0}}, r.name);
  }
  Obj o;
  WcCube(o);
  o.Faces[0].tag2 = 1;
  // A node id past 16 bits binds nothing.
  MappingCoordAffectWeights(&o, 70000);
  for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(BoneIndex(o.Vertices[i], 0), 9) << i;
}

TEST(WeightCommands, ResetAndAttribution) {
  const WcBinding start = {{4, 5, 6, 7}, {0.25f, 0.25f, 0.25f, 0.25f}};
  const struct {
    const char* name;
    int faceMode, vertexMode;
    std::string bound;
  } rows[] = {
      {"face mode: the selected face's corners", 1, 0, "2 3 4"},
      {"vertex mode: the selected vertices", 0, 1, "0"},
      {"both modes: both sets", 1, 1, "0 2 3 4"},
      {"no mode: nothing bound", 0, 0, ""},
  };
  for (const auto& r : rows) {
    Obj o;
    WcMesh(o, 6, {{0, 1, 2}, {2, 3, 4}}, start);
    o.Faces[1].tag2 = 1;
    o.Vertices[0].tag2 = 1;
    o.Modified = 0;
    AttributeSelection(&o, 2, r.faceMode, r.vertexMode);
    EXPECT_EQ(WcBoundTo(o, 2), r.bound) << r.name;
    EXPECT_EQ(o.Modified, 1) << r.name;
  }
  Obj o;
  WcMesh(o, 3, {{0, 1, 2}}, start);
  ResetAttribution(&o);
  for (int i = 0; i < 3; ++i) WcExpect(o.Vertices[i], {{0, 0, 0, 0}, {1, 0, 0, 0}}, "reset");
  ResetAttribution(nullptr);
  AttributeSelection(&o, -1, 1, 1);
  AttributeSelection(&o, 65536, 1, 1);
  EXPECT_EQ(WcBoundTo(o, 0), "0 1 2");
}

TEST(WeightCommands, SanitizeRenumbersTheBinding) {
  static const BoneTemplateRow rows[3] = {
      {-1, {1, -1, -1}, 0, 0, 0}, {0, {2, -1, -1}, 0, 1, 0}, {1, {-1, -1, -1}, 0, 2, 0}};
  CTree* t = BoneTemplateBuild(rows, 3, nullptr);
  BoneTemplateNode(t, 1)->Id = 2;
  BoneTemplateNode(t, 2)->Id = 5;
  t->NbEntriesCache = -1;
  Obj o;
  WcMesh(o, 2, {}, {{5, 2, 0, 9}, {0.5f, 0.5f, 0, 0}});
  SetBoneIndex(o.Vertices[1], 0, 65535);
  o.Modified = 0;
  EXPECT_EQ(SanitizeTreeIndices(&o, t), 1);
  WcExpect(o.Vertices[0], {{2, 1, 0, 9}, {0.5f, 0.5f, 0, 0}}, "renumbered; 9 names no bone");
  EXPECT_EQ(BoneIndex(o.Vertices[1], 0), 65535);
  EXPECT_EQ(o.Modified, 1);
  ASSERT_NE(BoneTemplateNode(t, 2), nullptr);
  EXPECT_EQ(BoneTemplateNode(t, 5), nullptr);
  // Dense already: nothing changes.
  o.Modified = 0;
  EXPECT_EQ(SanitizeTreeIndices(&o, t), 0);
  EXPECT_EQ(o.Modified, 0);
  EXPECT_EQ(SanitizeTreeIndices(&o, nullptr), 0);
  BoneTemplateRelease(t);
}

std::vector<std::string> WcLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(WeightCommands, DumpWritesOneLinePerVertex) {
  TempDir dir;
  Obj o;
  WcMesh(o, 3, {{0, 1, 2}}, {{1, 65535, 0, 0}, {1, 0, 0, 0}});
  WcSet(o.Vertices[2], {{7, 8, 9, 10}, {0.25f, 0.5f, 0.125f, 0.125f}});
  const std::string path = dir.File("dump.txt");
  EXPECT_EQ(DumpWeights(&o, 4, path.c_str()), 1);
  const std::vector<std::string> lines = WcLines(path);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Bones: 4");
  EXPECT_EQ(lines[1], "Vertices [0]: indices(x4(1,65535,0,0)) weights(1.000000,0.000000,0.000000,0.000000)");
  EXPECT_EQ(lines[3], "Vertices [2]: indices(x4(7,8,9,10)) weights(0.250000,0.500000,0.125000,0.125000)");
  // A second dump replaces the file; a folder that does not exist writes nothing.
  Obj one;
  WcMesh(one, 1, {}, {{0, 0, 0, 0}, {1, 0, 0, 0}});
  EXPECT_EQ(DumpWeights(&one, 0, path.c_str()), 1);
  EXPECT_EQ(WcLines(path).size(), 2u);
  EXPECT_EQ(DumpWeights(&one, 0, dir.File("missing/dump.txt").c_str()), 0);
  EXPECT_EQ(dir.Files().size(), 1u);
}

TEST(WeightCommands, SelectByMainBone) {
  const struct {
    const char* name;
    bool add;
    std::string faces, vertices;
  } rows[] = {
      {"replaces the selection", false, "1", "3"},
      {"left Shift adds to it", true, "0 1", "0 3"},
  };
  for (const auto& r : rows) {
    Obj o;
    WcMesh(o, 5, {{0, 1, 2}, {2, 3, 4}, {4, 1, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}});
    SetBoneIndex(o.Vertices[3], 0, 6);
    o.Faces[0].tag2 = 1;
    o.Vertices[0].tag2 = 1;
    SelectFacesWeights(&o, 6, r.add);
    SelectVerticesWeights(&o, 6, r.add);
    std::string f, v;
    for (int i = 0; i < o.nFaces; ++i)
      if (o.Faces[i].tag2) f += (f.empty() ? "" : " ") + std::to_string(i);
    for (int i = 0; i < o.nVertices; ++i)
      if (o.Vertices[i].tag2) v += (v.empty() ? "" : " ") + std::to_string(i);
    EXPECT_EQ(f, r.faces) << r.name;
    EXPECT_EQ(v, r.vertices) << r.name;
  }
  // No target: the selection stays.
  Obj o;
  WcMesh(o, 3, {{0, 1, 2}}, {{1, 0, 0, 0}, {1, 0, 0, 0}});
  o.Faces[0].tag2 = 1;
  SelectFacesWeights(&o, -1, false);
  SelectVerticesWeights(&o, 65536, false);
  EXPECT_EQ(o.Faces[0].tag2, 1);
}

}  // namespace weightcommands_test
