// The weight command group on the selected world object: which values it
// takes, the early commands without their object, tree or nodes, the
// refusals, the editor commands it runs, the paint switch, the dump file and
// the selection target, and any binding value.
#include "modelling/scene/bonepanelweights.h"

#include <gtest/gtest.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "bone_panel_scene.h"
#include "bone_templates.h"
#include "foundation/globals.h"
#include "render/vertexbuffer.h"
#include "scene/editorhooks.h"
#include "sent_messages.h"
#include "temp_dir.h"

namespace bonepanelweights_test {

const unsigned int kPwEarly[] = {36352, 36609, 36610, 36611, 36865, 36866, 37121, 37122, 43008, 44032};
const unsigned int kPwLater[] = {4608, 4864, 5120, 31744, 37376, 14592, 32512, 12032, 12289, 12290, 24065, 24066};

class BonePanelWeights : public ::testing::Test {
 protected:
  BonePanelEditor e;
  void SetUp() override {
    e.Install();
    SentMessages().clear();
    SendMessageHook = RecordSentMessage;
    TOGGLE_PAINTWEIGHTS = 0;
  }
  void TearDown() override {
    SendMessageHook = nullptr;
    TOGGLE_PAINTWEIGHTS = 0;
    e.Remove();
  }
  // World object 0: a strip of two faces over five vertices along x, every
  // vertex on bone 1 with a second slot; with nodes, temporary nodes 0 -> 1 -> 2
  // at x = 0, 2, 4; with a tree, bones 0 -> 1 -> 2 at the same places.
  CObject3D* Strip(bool nodes, bool tree) {
    CObject3D* o = new CObject3D;
    o->Init(5, 2);
    for (int i = 0; i < 5; ++i) {
      CVertex& v = o->Vertices[i];
      v.Stok.Init(static_cast<float>(i), 0.25f, 0);
      SetBoneIndex(v, 0, 1);
      SetBoneIndex(v, 1, 2);
      SetBoneWeight(v, 0, 0.75f);
      SetBoneWeight(v, 1, 0.25f);
    }
    o->Faces[0].Init(0, 1, 2);
    o->Faces[1].Init(2, 3, 4);
    o->SetFaces();
    static const BoneTemplateRow rows[3] = {
        {-1, {1, -1, -1}, 0, 0, 0}, {0, {2, -1, -1}, 2, 0, 0}, {1, {-1, -1, -1}, 4, 0, 0}};
    const int i = e.AddObject(o, tree ? BoneTemplateBuild(rows, 3, nullptr) : nullptr);
    for (int k = 0; nodes && k < 3; ++k) {
      CNode* n = new CNode(nullptr, k);
      n->SetPivot(2.0f * k, 0, 0);
      e.AddTempNode(i, n);
      if (k) Scene.WorldNodes[i][k - 1]->Add(n);
    }
    o->Modified = 0;
    return o;
  }
  // The binding of every vertex as text, to see whether a command changed it.
  static std::string Binding(const CObject3D* o) {
    std::string s;
    for (int i = 0; i < o->nVertices; ++i) {
      char line[128];
      const CVertex& v = o->Vertices[i];
      snprintf(line, sizeof line, "%d,%d,%d,%d:%g,%g,%g,%g ", BoneIndex(v, 0), BoneIndex(v, 1), BoneIndex(v, 2),
               BoneIndex(v, 3), BoneWeight(v, 0), BoneWeight(v, 1), BoneWeight(v, 2), BoneWeight(v, 3));
      s += line;
    }
    return s;
  }
};

TEST_F(BonePanelWeights, TakesItsValuesOnly) {
  // Without a world object too, each of the group's values is taken.
  for (unsigned int v : kPwEarly) EXPECT_TRUE(WeightCommand(v)) << v;
  for (unsigned int v : kPwLater) {
    if (v == 31744) continue;  // flips the switch
    EXPECT_TRUE(WeightCommand(v)) << v;
  }
  for (unsigned int v : {0u, 257u, 4609u, 8192u, 14081u, 24064u, 36608u, 37120u, 43009u, 44288u})
    EXPECT_FALSE(WeightCommand(v)) << v;
}

TEST_F(BonePanelWeights, EarlyCommandsNeedTheirBones) {
  const std::vector<unsigned int> all(std::begin(kPwEarly), std::end(kPwEarly));
  const struct {
    const char* name;
    bool object, nodes;
    std::vector<unsigned int> codes;
  } rows[] = {
      {"no world object", false, false, all},
      {"no tree and no nodes", true, false, all},
      {"nodes only: the tree commands", true, true, {36609, 36610, 36611, 44032}},
  };
  for (const auto& r : rows) {
    e.Install();
    CObject3D* o = r.object ? Strip(r.nodes, false) : nullptr;
    if (!o) Scene.Focus = -1;
    if (o) o->Faces[0].tag2 = 1;
    Scene.FacesMode = 1;
    e.selectedTempNode = 0;
    e.pivot = 0;
    const std::string before = o ? Binding(o) : "";
    for (unsigned int v : r.codes) {
      EXPECT_TRUE(WeightCommand(v)) << r.name << " " << v;
      EXPECT_EQ(e.Message(), "") << r.name << " " << v;
      if (!o) continue;
      EXPECT_EQ(Binding(o), before) << r.name << " " << v;
      EXPECT_EQ(o->Modified, 0) << r.name << " " << v;
      EXPECT_EQ(o->Faces[0].tag2, 1) << r.name << " " << v;
    }
  }
}

TEST_F(BonePanelWeights, ModeRefusals) {
  const struct {
    const char* name;
    unsigned int code;
    bool nodes, tree;
    int faces, vertices;
    const char* message;
    bool changed;
  } rows[] = {
      {"mapping outside face mode", 36352, true, false, 0, 1, "You must select approximate faces.", false},
      {"mapping in face mode", 36352, true, false, 1, 0, "", true},
      {"posed half outside both modes", 36611, false, true, 0, 0, "You must select faces or vertices.", false},
      {"posed half in vertex mode", 36611, false, true, 0, 1, "", true},
      {"invert outside both modes", 43008, true, false, 0, 0, "You must select faces or vertices.", false},
      {"invert in face mode", 43008, true, false, 1, 0, "", true},
  };
  for (const auto& r : rows) {
    e.Install();
    CObject3D* o = Strip(r.nodes, r.tree);
    o->Faces[0].tag2 = 1;
    Scene.FacesMode = r.faces;
    Scene.VertexTagsMode = r.vertices;
    e.selectedTempNode = 2;
    const std::string before = Binding(o);
    EXPECT_TRUE(WeightCommand(r.code)) << r.name;
    EXPECT_EQ(e.Message(), r.message) << r.name;
    EXPECT_EQ(Binding(o) != before, r.changed) << r.name;
  }
}

TEST_F(BonePanelWeights, MappingAndAttributionNeedASelectedNode) {
  const struct {
    const char* name;
    unsigned int code;
    int selected;
    std::string bound;  // vertices on node 2
  } rows[] = {
      {"mapping: the selected face's island", 36352, 2, "0 1 2"},
      {"mapping without a selected node", 36352, -1, ""},
      {"mapping with a slot past the row", 36352, 3, ""},
      {"attribution of the selected face", 4864, 2, "0 1 2"},
      {"attribution without a selected node", 4864, -1, ""},
  };
  for (const auto& r : rows) {
    e.Install();
    CObject3D* o = Strip(true, false);
    // The faces meet at vertex 2 alone: two islands.
    o->Faces[0].tag2 = 1;
    Scene.FacesMode = 1;
    e.selectedTempNode = r.selected;
    EXPECT_TRUE(WeightCommand(r.code)) << r.name;
    std::string got;
    for (int i = 0; i < o->nVertices; ++i)
      if (BoneIndex(o->Vertices[i], 0) == 2) got += (got.empty() ? "" : " ") + std::to_string(i);
    EXPECT_EQ(got, r.bound) << r.name;
  }
}

TEST_F(BonePanelWeights, EditorCommands) {
  const struct {
    const char* name;
    unsigned int code;
    bool tree;
    int id;
    bool weighted;
  } rows[] = {
      {"tree weights with a tree", 5120, true, 40137, true},
      {"tree weights without one", 5120, false, 40137, false},
      {"poke dialog", 12290, true, 284, false},
  };
  for (const auto& r : rows) {
    e.Install();
    SentMessages().clear();
    CObject3D* o = Strip(false, r.tree);
    Scene.BonesBuffer[0] = Scene.BonesBufferB[0] = new CVertexBuffer;
    const std::string before = Binding(o);
    EXPECT_TRUE(WeightCommand(r.code)) << r.name;
    ASSERT_EQ(SentMessages().size(), 1u) << r.name;
    EXPECT_EQ(SentMessages()[0].target, 0) << r.name;
    EXPECT_EQ(SentMessages()[0].message, 666) << r.name;
    EXPECT_EQ(SentMessages()[0].id, r.id) << r.name;
    EXPECT_EQ(Binding(o) != before, r.weighted) << r.name;
    // The skinned buffers go with a new binding (the shared one released once).
    EXPECT_EQ(Scene.BonesBuffer[0] == nullptr, r.weighted) << r.name;
    if (r.weighted) {
      EXPECT_EQ(Scene.BonesBufferB[0], nullptr) << r.name;
      // Vertex 4 at x 4 is nearest bone 2, vertex 0 bone 0.
      EXPECT_EQ(BoneIndex(o->Vertices[4], 0), 2) << r.name;
      EXPECT_EQ(BoneIndex(o->Vertices[0], 0), 0) << r.name;
    }
    Scene.ReleaseBonesBuffers(0);
  }
}

TEST_F(BonePanelWeights, PaintWeightsFlips) {
  CObject3D* o = Strip(true, false);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Calc.Init(99, 99, 99);
  EXPECT_TRUE(WeightCommand(31744));
  EXPECT_EQ(TOGGLE_PAINTWEIGHTS, 1);
  EXPECT_EQ(e.paintWeights, 1);
  // Placed at the origin unturned: world positions are the local ones.
  EXPECT_FLOAT_EQ(o->Vertices[3].Calc.x, 3);
  EXPECT_FLOAT_EQ(o->Vertices[3].Calc.y, 0.25f);
  EXPECT_TRUE(WeightCommand(31744));
  EXPECT_EQ(TOGGLE_PAINTWEIGHTS, 0);
  EXPECT_EQ(e.paintWeights, 0);
}

TEST_F(BonePanelWeights, DumpIntoTheEditorFolder) {
  TempDir dir;
  char saved[VELMORA_PATH_SIZE];
  memcpy(saved, ExecutablePath, sizeof saved);
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir.path.c_str());
  CObject3D* o = Strip(true, false);
  const std::string before = Binding(o);
  EXPECT_TRUE(WeightCommand(12289));
  std::ifstream in(dir.File("dump.txt"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Bones: 3");
  EXPECT_EQ(lines[5], "Vertices [4]: indices(x4(1,2,0,0)) weights(0.750000,0.250000,0.000000,0.000000)");
  EXPECT_EQ(Binding(o), before);
  EXPECT_EQ(o->Modified, 0);
  // Without the editor's folder nothing is written, not even in the current one.
  TempDir cwd;
  char back[4096];
  ASSERT_NE(getcwd(back, sizeof back), nullptr);
  ASSERT_EQ(chdir(cwd.path.c_str()), 0);
  ExecutablePath[0] = 0;
  EXPECT_TRUE(WeightCommand(12289));
  EXPECT_TRUE(cwd.Files().empty());
  EXPECT_EQ(chdir(back), 0);
  memcpy(ExecutablePath, saved, sizeof saved);
}

TEST_F(BonePanelWeights, SelectionTarget) {
  const struct {
    const char* name;
    unsigned int code;
    bool tree, shift;
    int pivot, node;
    int face0, face1, vertex0, vertex4;
  } rows[] = {
      // Vertex 4 names bone 2 in slot 0, the others bone 1.
      {"faces by the selected bone", 24065, true, false, 2, 1, 0, 1, 1, 0},
      {"faces by the temporary node", 24065, false, false, 2, 1, 1, 1, 1, 0},
      {"vertices by the selected bone", 24066, true, false, 2, 1, 1, 0, 0, 1},
      {"left Shift adds to the vertices", 24066, true, true, 2, 1, 1, 0, 1, 1},
      {"no selected bone: unchanged", 24066, true, false, -1, 1, 1, 0, 1, 0},
  };
  for (const auto& r : rows) {
    e.Install();
    CObject3D* o = Strip(!r.tree, r.tree);
    SetBoneIndex(o->Vertices[4], 0, 2);
    o->Faces[0].tag2 = 1;
    o->Vertices[0].tag2 = 1;
    e.pivot = r.pivot;
    e.selectedTempNode = r.node;
    e.keys[BONE_KEY_LSHIFT] = r.shift ? 1 : 0;
    EXPECT_TRUE(WeightCommand(r.code)) << r.name;
    EXPECT_EQ(o->Faces[0].tag2, r.face0) << r.name;
    EXPECT_EQ(o->Faces[1].tag2, r.face1) << r.name;
    EXPECT_EQ(o->Vertices[0].tag2, r.vertex0) << r.name;
    EXPECT_EQ(o->Vertices[4].tag2, r.vertex4) << r.name;
    EXPECT_EQ(o->Modified, 0) << r.name;
  }
}

TEST_F(BonePanelWeights, SanitizerWithNodesAndTree) {
  // Nodes: no vertex names node 0 or the leaf 2 once the binding is on 1 alone.
  CObject3D* o = Strip(true, false);
  for (int i = 0; i < o->nVertices; ++i) SetBoneIndex(o->Vertices[i], 1, 1);
  EXPECT_TRUE(WeightCommand(14592));
  EXPECT_EQ(Scene.WorldNodesCount[0], 2);
  EXPECT_EQ(o->Modified, 1);
  // Tree: bone ids 0, 3, 5 become 0, 1, 2 and the binding follows.
  e.Install();
  o = Strip(false, true);
  BoneTemplateNode(Scene.WorldTrees[0], 2)->Id = 5;
  BoneTemplateNode(Scene.WorldTrees[0], 1)->Id = 3;
  Scene.WorldTrees[0]->NbEntriesCache = -1;
  SetBoneIndex(o->Vertices[0], 0, 5);
  SetBoneIndex(o->Vertices[0], 1, 3);
  EXPECT_TRUE(WeightCommand(14592));
  EXPECT_EQ(BoneIndex(o->Vertices[0], 0), 2);
  EXPECT_EQ(BoneIndex(o->Vertices[0], 1), 1);
  EXPECT_EQ(o->Modified, 1);
}

TEST_F(BonePanelWeights, NormalPlanesShowTheWaitCursor) {
  CObject3D* o = Strip(true, false);
  // Vertex 3 on node 1 (pivot x 2, child at x 4): s 1 of L 2, t = 0.5 / 1.5.
  SetBoneIndex(o->Vertices[3], 0, 1);
  const int waits = ModellingWaitCalls;
  EXPECT_TRUE(WeightCommand(37376));
  EXPECT_EQ(ModellingWaitCalls, waits + 1);
  EXPECT_EQ(BoneIndex(o->Vertices[3], 1), 2);
  EXPECT_NEAR(BoneWeight(o->Vertices[3], 1), 1.0f / 3.0f, 1e-6f);
  EXPECT_EQ(o->Modified, 1);
}

TEST_F(BonePanelWeights, ResetOptimizeClean) {
  const struct {
    const char* name;
    unsigned int code;
    const char* vertex;  // the binding of vertex 0 afterwards
  } rows[] = {
      {"reset", 4608, "0,0,0,0:1,0,0,0 "},
      {"optimize", 32512, "1,2,0,0:0.75,0.25,0,0 "},
      {"clean secondary", 12032, "1,1,1,1:1,0,0,0 "},
  };
  for (const auto& r : rows) {
    e.Install();
    CObject3D* o = Strip(true, false);
    EXPECT_TRUE(WeightCommand(r.code)) << r.name;
    EXPECT_EQ(Binding(o).substr(0, strlen(r.vertex)), r.vertex) << r.name;
    EXPECT_EQ(o->Modified, 1) << r.name;
  }
}

// Every command over bindings naming no bone or node (all 16-bit values), a
// corner outside the vertex array and stale selections: nothing is reached
// out of bounds (the sanitizer run checks it).
TEST_F(BonePanelWeights, AnyBindingIsSafe) {
  for (int bad = 0; bad < 2; ++bad)
    for (unsigned int v : {0u, 3u, 4095u, 4096u, 65535u}) {
      e.Install();
      CObject3D* o = Strip(true, true);
      for (int i = 0; i < o->nVertices; ++i)
        for (int k = 0; k < 4; ++k) SetBoneIndex(o->Vertices[i], k, static_cast<unsigned short>(v + k));
      if (bad) o->Faces[1].v2 = 40;
      o->Faces[0].tag2 = 1;
      o->Vertices[1].tag2 = 1;
      Scene.FacesMode = Scene.VertexTagsMode = 1;
      e.selectedTempNode = 200;
      e.pivot = 65535;
      for (unsigned int c : kPwEarly) EXPECT_TRUE(WeightCommand(c)) << c;
      for (unsigned int c : kPwLater)
        if (c != 12289) EXPECT_TRUE(WeightCommand(c)) << c;
    }
}

}  // namespace bonepanelweights_test
