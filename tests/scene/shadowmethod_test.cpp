// Shadow-method changes on the recording back end: the effects rebuilt and handed
// to a registered secondary scene, the stencil method's edge buffers of world and
// added objects built, shared and freed, and the bone drawing buffer of an object
// on a bone tree.
#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/globals.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "scene/bonetools.h"
#include "scene/effectslots.h"
#include "scene/effecttable.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "scene_fixture.h"

namespace {

const int kMorphEdges = 0x128000D;
const int kTreeEdges = 0x900D;
const int kAddedEdges = 0x300D;
const int kBonesDrawing = 0x21808D;

int Format(const CVertexBuffer* vb) { return vb ? vb->format & ~VB_EFFECT : 0; }

// A cube with two key frames: the cube itself and the cube moved up by 1.
CObject3D* KeyedCube(const char* name) {
  CObject3D* o = MakeCube(name, 1);
  o->nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    o->Keys[k] = new CShortVertex[o->nVertices];
    for (int v = 0; v < o->nVertices; ++v) {
      o->Keys[k][v].Stok = o->Vertices[v].Stok;
      o->Keys[k][v].Stok.y += static_cast<float>(k);
      o->Keys[k][v].Norm = o->Vertices[v].Norm;
    }
  }
  return o;
}

std::vector<int> Corners(const CObject3D* o) {
  std::vector<int> out;
  for (int f = 0; f < o->nFaces; ++f) out.insert(out.end(), {o->Faces[f].v0, o->Faces[f].v1, o->Faces[f].v2});
  return out;
}

class ShadowMethodTest : public RenderedSceneTest {
 protected:
  QEL* other = nullptr;  // registered with q as a secondary scene
  SecondaryScene* slot = nullptr;
  int merged = 0;
  std::vector<std::unique_ptr<CVertexBuffer>> spare;  // never initialised: pointers only

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->stencilOn = 1;
    merged = TAG_VERTEXBUFFER_SHADOWS_MERGED;
    TAG_VERTEXBUFFER_SHADOWS_MERGED = 1;
    other = new QEL;
    other->Renderer = api;
    slot = new SecondaryScene;
    slot->scene = other;
    q->registerSecondaryScene(slot);
    q->SuperRendu = other->SuperRendu = 1;
    Methods(q, 0);
    Methods(other, 3);
  }
  void TearDown() override {
    q->SecondaryScenes.Free();
    delete slot;
    other->shaders_null();  // it holds q's effects
    EmptyScene(other);
    delete other;
    q->shaders_kill();
    q->SuperRendu = 0;
    q->LoadedAsSecondary = 0;
    Methods(q, 0);
    for (unsigned char& b : q->effectsBuiltFor) b = 0;
    TAG_VERTEXBUFFER_SHADOWS_MERGED = merged;
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    RenderedSceneTest::TearDown();
  }

  // Both scenes emptied, the secondary one registered again, light maps on.
  void Reset() {
    other->shaders_null();
    EmptyScene(other);
    other->Renderer = api;
    q->shaders_kill();
    EmptyScene(q);
    q->Renderer = api;
    q->registerSecondaryScene(slot);
    q->SuperRendu = other->SuperRendu = 1;
    for (unsigned char& b : q->effectsBuiltFor) b = 0;
  }
  static void Methods(QEL* s, int m) { s->shadowsMethod = s->interiorShadowsMethod = s->dynamicShadowsMethod = m; }
  CVertexBuffer* Spare() {
    spare.emplace_back(new CVertexBuffer);
    return spare.back().get();
  }
  static int World(QEL* s, CObject3D* o) {
    s->World[s->nbWorld] = o;
    return s->nbWorld++;
  }
  static int Added(QEL* s, CObject3D* o) {
    s->Added[s->nbAdded] = o;
    return s->nbAdded++;
  }
  // Main scene: a keyed world object, one on a bone tree, a plain added object
  // and a copy of it. The secondary scene: a keyed world object and an added one.
  void Populate() {
    World(q, KeyedCube("keyed"));
    const int t = World(q, MakeCube("tree", 1));
    q->WorldTrees[t] = new CTree;
    Added(q, MakeCube("added", 1));
    CObject3D* copy = MakeCube("copy", 1);
    copy->Impostor = 0;
    Added(q, copy);
    World(other, KeyedCube("keyed"));
    Added(other, MakeCube("added", 1));
  }
  bool MainEdges() const {
    return q->WorldEdgesVB[0] && q->WorldEdgesVB[1] && q->AddedEdgesVB[0] && q->AddedEdgesVB[1] == q->AddedEdgesVB[0];
  }
  bool MainNoEdges() const {
    return !q->WorldEdgesVB[0] && !q->WorldEdgesVB[1] && !q->AddedEdgesVB[0] && !q->AddedEdgesVB[1];
  }
  bool OtherEdges() const { return other->WorldEdgesVB[0] && other->AddedEdgesVB[0]; }
  bool OtherNoEdges() const { return !other->WorldEdgesVB[0] && !other->AddedEdgesVB[0]; }
  // The effect of a named position as a borrowed program.
  const CVertexProgram* Program(int position) const {
    const CVertexBuffer* vb = q->SceneEffects[position];
    return vb ? vb->effect : nullptr;
  }
};

// ---------------------------------------------------------------------------
// Method changes.

TEST_F(ShadowMethodTest, MethodChangeRebuildsFreesAndShares) {
  enum Edges { NONE, BUILT };
  struct Case {
    const char* name;
    int from, to, flag;
    bool asSecondary;
    Edges before, mainAfter, otherAfter;
    int otherMethod;  // the secondary scene starts at 3
    bool shared, rebuilt;
  } cases[] = {
      {"1 to 1 only hands the effects on", 1, 1, 1, false, NONE, NONE, NONE, 3, true, false},
      {"0 to 2 frees every edge buffer", 0, 2, 1, false, BUILT, NONE, NONE, 2, true, true},
      {"2 to 0 builds them", 2, 0, 1, false, NONE, BUILT, BUILT, 0, true, true},
      {"light maps off: no method copied, nothing freed", 0, 2, 0, false, BUILT, BUILT, BUILT, 3, true, true},
      {"a secondary scene keeps its list to itself", 2, 0, 1, true, NONE, BUILT, NONE, 3, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Populate();
    Methods(q, c.from);
    Methods(other, 3);
    q->shaders_init();
    if (c.before == BUILT) {
      q->CreateFullEdgesBuffers();
      ASSERT_TRUE(MainEdges());
      ASSERT_TRUE(OtherEdges());
    }
    q->SuperRendu = other->SuperRendu = c.flag;
    q->LoadedAsSecondary = c.asSecondary;
    CVertexBuffer* flat = Spare();
    other->SceneEffects[FX_FLAT] = flat;
    other->SceneEffects[FX_AMBIENT] = nullptr;
    // A slot cleared by hand is filled again only by a rebuild.
    q->SceneEffects[FX_REF] = nullptr;

    q->UpdateVertexBufferInChangeOfShadowsMethod(c.to);

    EXPECT_EQ(q->shadowsMethod, c.to);
    EXPECT_EQ(q->interiorShadowsMethod, c.to);
    EXPECT_EQ(q->dynamicShadowsMethod, c.to);
    EXPECT_EQ(c.mainAfter == BUILT ? MainEdges() : MainNoEdges(), true);
    EXPECT_EQ(c.otherAfter == BUILT ? OtherEdges() : OtherNoEdges(), true);
    EXPECT_EQ(other->shadowsMethod, c.otherMethod);
    EXPECT_EQ(other->dynamicShadowsMethod, c.otherMethod);
    EXPECT_EQ(other->SceneEffects[FX_AMBIENT] == q->SceneEffects[FX_AMBIENT], c.shared);
    EXPECT_EQ(other->SceneEffects[FX_FLAT], flat) << "the flat effect stays the secondary scene's own";
    EXPECT_EQ(q->SceneEffects[FX_REF] != nullptr, c.rebuilt);
    EXPECT_EQ(q->effectsBuiltFor[c.to], c.rebuilt ? 1 : 0);
    if (c.to == 2) {
      EXPECT_NE(q->SceneEffects[FX_MORPH_EMPTY_ONE], nullptr) << "method 2's effects";
    }

    Reset();
  }
}

TEST_F(ShadowMethodTest, DynamicAndInteriorFormsKeepTheFrameMethod) {
  struct Case {
    const char* name;
    bool interior;
    int m, flag;
    int dynamicAfter, interiorAfter, otherMethod;
    bool built;
  } cases[] = {
      {"dynamic lights at 2", false, 2, 1, 2, 1, 1, true},
      {"static lighting at 3", true, 3, 1, 1, 3, 1, true},
      {"the frame's method: nothing built", false, 1, 1, 1, 1, 1, false},
      {"light maps off: methods stay in the secondary", false, 2, 0, 2, 1, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Methods(q, 1);
    Methods(other, 3);
    q->shaders_init();
    q->SuperRendu = c.flag;
    other->SceneEffects[FX_AMBIENT] = nullptr;
    q->SceneEffects[FX_REF] = nullptr;
    if (c.interior)
      q->UpdateVertexBufferInChangeOfShadowsMethodInterior(c.m);
    else
      q->UpdateVertexBufferInChangeOfShadowsMethodDynamic(c.m);
    EXPECT_EQ(q->shadowsMethod, 1);
    EXPECT_EQ(q->dynamicShadowsMethod, c.dynamicAfter);
    EXPECT_EQ(q->interiorShadowsMethod, c.interiorAfter);
    EXPECT_EQ(q->effectsBuiltFor[c.m], c.built ? 1 : 0);
    EXPECT_EQ(q->SceneEffects[FX_REF] != nullptr, c.built);
    if (c.built && c.m >= 2) {
      EXPECT_NE(q->SceneEffects[FX_MORPH_EMPTY_ONE], nullptr) << "built for method " << c.m;
    }
    EXPECT_EQ(other->shadowsMethod, c.otherMethod);
    EXPECT_EQ(other->SceneEffects[FX_AMBIENT], q->SceneEffects[FX_AMBIENT]);
    q->shaders_kill();
    other->shaders_null();
    for (unsigned char& b : q->effectsBuiltFor) b = 0;
  }
}

TEST_F(ShadowMethodTest, MethodsOutsideTheTableMarkNothing) {
  const std::vector<unsigned char> before(std::begin(q->effectsBuiltFor), std::end(q->effectsBuiltFor));
  q->UpdateVertexBufferInChangeOfShadowsMethod(4);
  EXPECT_EQ(q->shadowsMethod, 4);
  q->UpdateVertexBufferInChangeOfShadowsMethodDynamic(-3);
  EXPECT_EQ(q->dynamicShadowsMethod, -3);
  EXPECT_EQ(std::vector<unsigned char>(std::begin(q->effectsBuiltFor), std::end(q->effectsBuiltFor)), before);
}

// ---------------------------------------------------------------------------
// Effect slots handed to a secondary scene.

TEST_F(ShadowMethodTest, SecondaryScenesTakeTheEffectSlots) {
  // Kept by the secondary scene in both forms.
  const std::vector<std::string> own = {"EFFECT_SCRIPT_FLAT", "EFFECT_SCRIPT_FLAT_MORPH", "EFFECT_SCRIPT_BUMP_ENVMAP_AMB",
                                        "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_AMB"};
  // Not shared by the full edge build besides: the combined shadow maps, the day-mix
  // working slots, the depth of field and the spot-light families.
  const std::vector<std::string> notByFull = {"SHADOWMAPPINGS", "SHADOWMAPPINGS_MORPH", "SHADOWMAPPINGS_TREE",
                                              "currentBumpWODMixEffect",
                                              "currentBumpWODMixMorphEffect", "EFFECT_SCRIPT_SHADER_DOF"};
  auto in = [](const std::vector<std::string>& list, const std::string& s) {
    for (const std::string& x : list)
      if (x == s) return true;
    return false;
  };
  auto spot = [](const std::string& s) {
    return s.find("_SPOT") != std::string::npos || s.find("_SPM") != std::string::npos;
  };
  struct Case {
    const char* name;
    bool full, asSecondary;
  } cases[] = {{"UpdateShadersOf", false, false}, {"CreateFullEdgesBuffers", true, false},
               {"a secondary scene shares nothing", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CVertexBuffer*> mine(SCENE_EFFECTS), theirs(SCENE_EFFECTS);
    for (int k = 0; k < SCENE_EFFECTS; ++k) {
      q->SceneEffects[k] = mine[k] = Spare();
      other->SceneEffects[k] = theirs[k] = Spare();
    }
    q->LoadedAsSecondary = c.asSecondary;
    q->SuperRendu = 0;  // sharing does not wait for the light maps
    if (c.full)
      q->CreateFullEdgesBuffers();
    else
      q->UpdateShadersOf(other);
    int shared = 0;
    for (int k = 0; k < SCENE_EFFECTS; ++k) {
      const std::string name = EffectPositionName(k);
      if (name.rfind("reserved", 0) == 0) continue;
      bool expect = !c.asSecondary && !in(own, name);
      if (c.full && (in(notByFull, name) || spot(name))) expect = false;
      EXPECT_EQ(other->SceneEffects[k], expect ? mine[k] : theirs[k]) << name;
      shared += expect;
    }
    if (!c.asSecondary) {
      EXPECT_GT(shared, 100);
    }
    q->shaders_null();
    other->shaders_null();
  }
  q->LoadedAsSecondary = 0;
  q->UpdateShadersOf(nullptr);
  q->UpdateShadersOf(q);
}

// ---------------------------------------------------------------------------
// Edge buffers.

TEST_F(ShadowMethodTest, EdgeBuffersByObjectKind) {
  q->shaders_init();
  const CVertexProgram* morph = Program(FX_SHADOW_MORPH);
  const CVertexProgram* tree = Program(FX_SHADOWOBJTREE);
  ASSERT_NE(morph, nullptr);
  ASSERT_NE(tree, nullptr);
  enum Kind { WORLD, ADDED };
  struct Row {
    const char* name;
    Kind kind;
    bool keys, tree, noShadow;
    int impostor;
    int format;  // 0 none
    const CVertexProgram* program;
    int sharesWith;  // added index whose buffer it holds, -1 its own
  } rows[] = {
      {"world morph", WORLD, true, false, false, -1, kMorphEdges, morph, -1},
      {"world tree", WORLD, false, true, false, -1, kTreeEdges, tree, -1},
      {"world morph on a tree: the morph buffer only", WORLD, true, true, false, -1, kMorphEdges, morph, -1},
      {"world plain: untouched", WORLD, false, false, false, -1, 0, nullptr, -1},
      {"added plain", ADDED, false, false, false, -1, kAddedEdges, nullptr, -1},
      {"added morph", ADDED, true, false, false, -1, kMorphEdges, morph, -1},
      {"added casting no shadow", ADDED, false, false, true, -1, 0, nullptr, -1},
      {"added copy of the plain one", ADDED, false, false, false, 0, kAddedEdges, nullptr, 0},
      {"added copy of a source outside the table: its own", ADDED, false, false, false, 9999, kAddedEdges, nullptr,
       -1},
  };
  std::vector<int> index;
  std::vector<std::vector<int>> corners;
  int distinct = 0;
  for (const Row& r : rows) {
    CObject3D* o = r.keys ? KeyedCube(r.name) : MakeCube(r.name, 1);
    o->Impostor = r.impostor;
    if (r.noShadow) o->Status2 |= 8;
    o->ExtP2 = o;  // cleared when it gets no buffer
    corners.push_back(Corners(o));
    if (r.kind == WORLD) {
      index.push_back(World(q, o));
      if (r.tree) q->WorldTrees[index.back()] = new CTree;
    } else {
      index.push_back(Added(q, o));
    }
    distinct += r.format != 0 && r.sharesWith < 0;
  }
  const int live = VertexBufferContainer.Count();
  q->InitEdgesVertexBuffers(q);
  EXPECT_EQ(VertexBufferContainer.Count(), live + distinct);
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.name);
    const int n = index[i];
    CVertexBuffer* vb = r.kind == WORLD ? q->WorldEdgesVB[n] : q->AddedEdgesVB[n];
    CObject3D* o = r.kind == WORLD ? q->World[n] : q->Added[n];
    EXPECT_EQ(Format(vb), r.format);
    if (vb) {
      EXPECT_EQ(vb->effect, r.program);
      EXPECT_GT(vb->edge_vertex_count, 0);
    }
    if (r.sharesWith >= 0) {
      EXPECT_EQ(vb, q->AddedEdgesVB[r.sharesWith]);
    }
    if (r.kind == ADDED && r.sharesWith < 0) {
      EXPECT_EQ(o->ExtP2, r.format ? o : nullptr) << "the edge owner";
    }
    EXPECT_EQ(Corners(o), corners[i]) << "the winding is back after the build";
  }

  // A second build replaces nothing.
  std::vector<CVertexBuffer*> first(q->AddedEdgesVB, q->AddedEdgesVB + q->nbAdded);
  q->InitEdgesVertexBuffers(q);
  EXPECT_EQ(std::vector<CVertexBuffer*>(q->AddedEdgesVB, q->AddedEdgesVB + q->nbAdded), first);
  EXPECT_EQ(VertexBufferContainer.Count(), live + distinct);

  // Freed: each buffer released once, a copy's pointer only forgotten.
  q->FreeEdgesVertexBuffers(q);
  EXPECT_EQ(VertexBufferContainer.Count(), live);
  for (int n = 0; n < q->nbWorld; ++n) EXPECT_EQ(q->WorldEdgesVB[n], nullptr) << n;
  for (int n = 0; n < q->nbAdded; ++n) {
    EXPECT_EQ(q->AddedEdgesVB[n], nullptr) << n;
    if (q->Added[n]->Impostor < 0) {
      EXPECT_EQ(q->Added[n]->ExtP2, nullptr) << n;
    }
  }
}

TEST_F(ShadowMethodTest, EdgeBuildConditions) {
  q->shaders_init();
  struct Case {
    const char* name;
    int merged;
    unsigned char stencil;
    int governingFlag, ownFlag;
    bool governedByOther;  // q built governed by the secondary scene
    bool world, added;
  } cases[] = {
      {"all on", 1, 1, 1, 1, false, true, true},
      {"no stencil buffer: no added buffer", 1, 0, 1, 1, false, true, false},
      {"unmerged shadows: no added buffer", 0, 1, 1, 1, false, true, false},
      {"light maps off: nothing", 1, 1, 0, 1, false, false, false},
      {"the governing scene's flag counts", 1, 1, 1, 0, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World(other, KeyedCube("keyed"));
    Added(other, MakeCube("added", 1));
    TAG_VERTEXBUFFER_SHADOWS_MERGED = c.merged;
    api->stencilOn = c.stencil;
    other->SuperRendu = c.ownFlag;
    q->SuperRendu = c.governingFlag;
    other->InitEdgesVertexBuffers(q);
    EXPECT_EQ(other->WorldEdgesVB[0] != nullptr, c.world);
    EXPECT_EQ(other->AddedEdgesVB[0] != nullptr, c.added);
    if (other->WorldEdgesVB[0]) {
      EXPECT_EQ(other->WorldEdgesVB[0]->effect, Program(FX_SHADOW_MORPH)) << "the governing scene's effect";
    }
    // Freeing follows the flag of the scene freed.
    other->SuperRendu = 0;
    q->FreeEdgesVertexBuffers(other);
    EXPECT_EQ(other->WorldEdgesVB[0] != nullptr, c.world);
    other->SuperRendu = 1;
    q->FreeEdgesVertexBuffers(other);
    EXPECT_EQ(other->WorldEdgesVB[0], nullptr);
    EXPECT_EQ(other->AddedEdgesVB[0], nullptr);
    Reset();
    q->shaders_init();
  }
  q->InitEdgesVertexBuffers(nullptr);
  q->FreeEdgesVertexBuffers(nullptr);
}

TEST_F(ShadowMethodTest, CopiesAndShadowTagsGiveUpTheirOwnBuffers) {
  Added(q, MakeCube("source", 1));
  CObject3D* copy = MakeCube("copy", 1);
  Added(q, copy);
  CObject3D* tagged = MakeCube("tagged", 1);
  Added(q, tagged);
  // Built while neither was a copy or tagged.
  q->InitEdgesVertexBuffers(q);
  ASSERT_NE(q->AddedEdgesVB[1], nullptr);
  ASSERT_NE(q->AddedEdgesVB[2], nullptr);
  const int live = VertexBufferContainer.Count();
  copy->Impostor = 0;
  tagged->Status2 |= 8;
  q->InitEdgesVertexBuffers(q);
  EXPECT_EQ(q->AddedEdgesVB[1], q->AddedEdgesVB[0]);
  EXPECT_EQ(q->AddedEdgesVB[2], nullptr);
  EXPECT_EQ(tagged->ExtP2, nullptr);
  EXPECT_EQ(VertexBufferContainer.Count(), live - 2) << "both released";
  // Copies in a loop own nothing and share nothing.
  CObject3D* a = MakeCube("a", 1);
  CObject3D* b = MakeCube("b", 1);
  const int ia = Added(q, a), ib = Added(q, b);
  a->Impostor = ib;
  b->Impostor = ia;
  q->InitEdgesVertexBuffers(q);
  EXPECT_EQ(q->AddedEdgesVB[3], nullptr);
  EXPECT_EQ(q->AddedEdgesVB[4], nullptr);
}

TEST_F(ShadowMethodTest, FullBuildAndFreeCoverTheSecondaryScenes) {
  Populate();
  q->shaders_init();
  q->CreateFullEdgesBuffers();
  EXPECT_TRUE(MainEdges());
  EXPECT_TRUE(OtherEdges());
  q->DeleteFullEdgesBuffers();
  EXPECT_TRUE(MainNoEdges());
  EXPECT_TRUE(OtherNoEdges());
  // Light maps off: neither builds nor frees.
  q->SuperRendu = 0;
  q->CreateFullEdgesBuffers();
  EXPECT_TRUE(MainNoEdges());
  EXPECT_TRUE(OtherNoEdges());
  q->SuperRendu = 1;
  q->CreateFullEdgesBuffers();
  q->SuperRendu = 0;
  q->DeleteFullEdgesBuffers();
  EXPECT_TRUE(MainEdges());
  EXPECT_TRUE(OtherEdges());
  // A secondary scene frees its own only.
  q->SuperRendu = 1;
  q->LoadedAsSecondary = 1;
  q->DeleteFullEdgesBuffers();
  EXPECT_TRUE(MainNoEdges());
  EXPECT_TRUE(OtherEdges());
}

// ---------------------------------------------------------------------------
// The bone drawing buffer.

// Two triangles folded along the edge from (0, 0, 0) to (0, 1, 0): one in the
// plane z = 0 (normal +z), one in x = 0 (normal +x), on textures 1 and 2.
CObject3D* Fold() {
  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  o->Vertices[0].Stok.Init(0, 0, 0);
  o->Vertices[1].Stok.Init(0, 1, 0);
  o->Vertices[2].Stok.Init(1, 0, 0);
  o->Vertices[3].Stok.Init(0, 0, 1);
  o->Faces[0].Init(0, 1, 2);
  o->Faces[1].Init(0, 3, 1);
  o->Faces[0].nT = 1;
  o->Faces[1].nT = 2;
  o->SetFaces();
  o->CalculateNormals(-1);
  for (int v = 0; v < 4; ++v) {
    const unsigned short bones[4] = {0, 65535, 65535, 65535};
    SetBoneIndices(o->Vertices[v], bones);
    o->Vertices[v].Diffuse.Init(1, 0, 0, 0);
  }
  return o;
}

TEST_F(ShadowMethodTest, BoneDrawingBufferOfATreeObject) {
  struct Case {
    const char* name;
    int method;
    bool edges;
  } cases[] = {{"stencil method", 0, true}, {"shadow maps", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Methods(q, c.method);
    q->shaders_init();
    CObject3D* o = Fold();
    o->BonesTexture = 7;
    const int n = World(q, o);
    CTree* t = q->WorldTrees[n] = new CTree;
    t->GrowMatrices(1);
    t->Matrices[0].Translation(10, 0, 0);
    const std::vector<int> tags = {o->Faces[0].tag, o->Faces[1].tag};

    q->CalculateBonesDrawingVertexBuffer(n);

    // Posed: (1, 0, 0) moved by the bone's translation (10, 0, 0).
    EXPECT_FLOAT_EQ(o->Vertices[2].Calc.x, 11.0f);
    EXPECT_FLOAT_EQ(o->Vertices[3].Calc.x, 10.0f);
    EXPECT_EQ(o->Faces[0].nT, 1) << "the object keeps its textures";
    EXPECT_EQ(o->Faces[1].nT, 2);
    EXPECT_EQ(std::vector<int>({o->Faces[0].tag, o->Faces[1].tag}), tags);
    const CVertexBuffer* vb = q->WorldVB[n];
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(Format(vb), kBonesDrawing);
    EXPECT_EQ(vb->effect, Program(FX_BUMP2_BASIC));
    ASSERT_NE(vb->role_names[1], nullptr);
    ASSERT_NE(vb->role_names[5], nullptr);
    ASSERT_NE(vb->role_names[2], nullptr);
    EXPECT_STREQ(vb->role_names[1], "Tex");
    EXPECT_STREQ(vb->role_names[5], "Bump");
    EXPECT_STREQ(vb->role_names[2], "Env");
    int groups = 0;
    for (const CElement<CIndicesSE>* g = vb->groups.First; g; g = g->next, ++groups) EXPECT_EQ(g->data.nT, 7);
    EXPECT_GE(groups, 1);
    const CVertexBuffer* edges = q->WorldEdgesVB[n];
    EXPECT_EQ(edges != nullptr, c.edges);
    if (edges) {
      EXPECT_EQ(Format(edges), kTreeEdges);
      EXPECT_EQ(edges->effect, Program(FX_SHADOWOBJTREE));
    }

    // Built again: the drawing buffer is replaced, the edge buffer kept.
    const int live = VertexBufferContainer.Count();
    q->CalculateBonesDrawingVertexBuffer(n);
    EXPECT_EQ(VertexBufferContainer.Count(), live);
    EXPECT_EQ(q->WorldEdgesVB[n], edges);

    Reset();
  }
}

TEST_F(ShadowMethodTest, BoneDrawingNormalsFollowTheSmoothingSwitch) {
  q->shaders_init();
  // A plain normal pass averages the two faces at the fold (numpy:
  // (0, 0, 1) + (1, 0, 0) normalised); smoothing by texture keeps each face's own
  // normal at its corners, so a fold vertex takes one face's normal.
  const float h = static_cast<float>(1.0 / sqrt(2.0));
  for (int smooth : {0, 1}) {
    SCOPED_TRACE(smooth);
    CObject3D* o = Fold();
    o->Smooth = static_cast<short>(smooth);
    const int n = World(q, o);
    q->WorldTrees[n] = new CTree;
    q->CalculateBonesDrawingVertexBuffer(n);
    const CVertexBuffer* vb = q->WorldVB[n];
    ASSERT_NE(vb, nullptr);
    ASSERT_NE(vb->normals, nullptr);
    ASSERT_EQ(vb->vertex_count, 4);
    // Vertex 2 lies in face 0 only, vertex 3 in face 1 only.
    EXPECT_NEAR(vb->normals[3 * 2 + 2], 1.0f, 1e-5);
    EXPECT_NEAR(vb->normals[3 * 3 + 0], 1.0f, 1e-5);
    const float x = vb->normals[0], z = vb->normals[2];
    if (smooth) {
      EXPECT_TRUE((fabsf(x - 1) < 1e-5f && fabsf(z) < 1e-5f) || (fabsf(z - 1) < 1e-5f && fabsf(x) < 1e-5f))
          << x << " " << z;
    } else {
      EXPECT_NEAR(x, h, 1e-5);
      EXPECT_NEAR(z, h, 1e-5);
    }
    Reset();
    q->shaders_init();
  }
}

TEST_F(ShadowMethodTest, BoneDrawingBufferOnlyForAWorldObjectOnATree) {
  q->shaders_init();
  const int plain = World(q, Fold());
  q->CalculateBonesDrawingVertexBuffer(plain);
  EXPECT_EQ(q->WorldVB[plain], nullptr) << "no bone tree";
  for (int n : {-1, q->nbWorld, int{SCENE_OBJECTS}, 1 << 30}) q->CalculateBonesDrawingVertexBuffer(n);
  CObject3D* posed = Fold();
  for (int n : {-1, 5, int{SCENE_OBJECTS}}) q->CalculateBonesDrawingVertexBuffer(n, posed);
  q->CalculateBonesDrawingVertexBuffer(plain, nullptr);
  EXPECT_EQ(q->WorldVB[plain], nullptr);
  for (int n = 0; n < 8; ++n) EXPECT_EQ(q->WorldVB[n], nullptr) << n;
  DeleteObject(posed);
}

}  // namespace
