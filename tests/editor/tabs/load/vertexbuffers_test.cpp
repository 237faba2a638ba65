// The per-frame vertex buffers of changed objects with their preview shading,
// the name rule, the key seeding of new objects, and the reduced texture
// copies swapped by request and by selection.
#include <stdlib.h>

#include "../tabs_fixture.h"
#include "platform/duzod/recording.h"  // Required for: DuzodBufferBytes()

namespace tabs_test {
namespace {

// One triangle whose three vertex normals are n.
CObject3D* Triangle(const char* name, CVector n) {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  o->Vertices[0].Stok.Init(0, 0, 0);
  o->Vertices[1].Stok.Init(1, 0, 0);
  o->Vertices[2].Stok.Init(0, 0, 1);
  for (int v = 0; v < 3; ++v) {
    o->Vertices[v].Norm = n;
    o->Vertices[v].Stok0.Init(0.25f, 0.5f, 0.75f);
  }
  o->Faces[0].Init(0, 1, 2);
  o->Faces[0].nT = 0;
  o->Faces[0].Norm = n;
  o->SetFaces();
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  o->Modified = 1;
  return o;
}

// The colour of every vertex of the buffer, when they are all the same.
std::vector<float> OneColour(const CVertexBuffer* vb) {
  if (!vb || !vb->colours || vb->vertex_count <= 0) return {};
  std::vector<float> c(vb->colours, vb->colours + 4);
  for (int v = 1; v < vb->vertex_count; ++v)
    for (int k = 0; k < 4; ++k)
      if (vb->colours[4 * v + k] != c[k]) return {-1};
  return c;
}

// The colour of every vertex as the recording device received the buffer, when
// they are all the same: the device interleaves by layout, the colour after the
// position (after the normal in layout 9).
std::vector<float> DeviceColour(const CVertexBuffer* vb) {
  static const int kStrides[11] = {36, 20, 28, 36, 44, 32, 44, 52, 56, 72, 60};
  if (!vb || vb->vertex_count <= 0) return {};
  const int layout = vb->vertex_layout >= 32 ? vb->vertex_layout - 32 : vb->vertex_layout;
  if (layout < 0 || layout > 10 || layout == 1 || layout == 5 || layout == 8) return {};
  const int offset = layout == 9 ? 24 : 12;
  int size = 0;
  const unsigned char* bytes = DuzodBufferBytes(vb->vertex_slot, &size);
  if (!bytes || size < vb->vertex_count * kStrides[layout]) return {};
  std::vector<float> first(4);
  memcpy(first.data(), bytes + offset, sizeof(float) * 4);
  for (int v = 1; v < vb->vertex_count; ++v) {
    float c[4];
    memcpy(c, bytes + (size_t)v * kStrides[layout] + offset, sizeof c);
    if (memcmp(c, first.data(), sizeof c) != 0) return {-1};
  }
  return first;
}

class VertexBuffers : public TabsTest {
 protected:
  void SetUp() override {
    TabsTest::SetUp();
    Scene.DayLightVector.Init(0, -1, 0);
  }
};

// With L = (0, -1, 0) and n = (0, 0.6, 0.8): d = -0.6, so -d gives 0.6 and +d
// is held at 0.3.
TEST_F(VertexBuffers, PreviewShadingFollowsTheObjectKindAndTheSelection) {
  const CVector n = {0, 0.6f, 0.8f};
  const struct Case {
    const char* what;
    bool added;
    const char* name;
    int status;
    bool selected;
    int toggleAdded;
    float rgba[4];
  } cases[] = {
      {"empty world object", false, "BOX", 0, false, 0, {0.6f, 0.6f, 0.6f, 1}},
      {"plain world object", false, "BOX", 1, false, 0, {0.3f, 0.3f, 0.3f, 1}},
      {"navigation mesh", false, "NAVMESH", 1, true, 0, {0.6f, 0.6f, 0.6f, 0.5f}},
      {"selected world object", false, "BOX", 0, true, 0, {0, 0.6f, 0.6f, 1}},
      {"selected in the other table", false, "BOX", 0, true, 1, {0.6f, 0.6f, 0.6f, 1}},
      {"added object", true, "ROCK", 0, false, 1, {0.6f, 0.6f, 0.6f, 1}},
      {"selected added object", true, "ROCK", 0, true, 1, {0, 0.6f, 0.6f, 1}},
      {"added navigation mesh", true, "NAVADD1", 0, true, 1, {0.6f, 0.6f, 0.6f, 0.5f}},
      {"bone-tree world object lit from the other side", false, "BODY", 0, false, 0, {0.3f, 0.3f, 0.3f, 1}},
      {"selected, selection mode off", false, "BOX", 0, true, -1, {0.6f, 0.6f, 0.6f, 1}},
      {"a name holding NAV later is no navigation mesh", false, "MYNAV", 0, false, 0, {0.6f, 0.6f, 0.6f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    Scene.DayLightVector.Init(0, -1, 0);
    CObject3D* o = Triangle(c.name, n);
    o->Status = c.status;
    const int i = c.added ? AddAdded(o) : AddWorld(o);
    if (!strcmp(c.name, "BODY")) Scene.WorldNodesCount[i] = 1;  // drawn with its bones: +d
    TOGGLE_SELECTION = c.toggleAdded >= 0 ? 1 : 0;
    TOGGLE_ADDED = c.toggleAdded > 0 ? 1 : 0;
    last_toggle = TOGGLE_ADDED;
    WorldObjectSelected[i] = c.selected ? 1 : 0;
    UpdateVertexBuffers();
    Scene.WorldNodesCount[i] = 0;
    CVertexBuffer* vb = c.added ? Scene.AddedVB[i] : Scene.WorldVB[i];
    ASSERT_NE(vb, nullptr);
    const std::vector<float> colour = OneColour(vb);
    ASSERT_EQ(colour.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(colour[k], c.rgba[k], 1e-5f) << k;
    const std::vector<float> sent = DeviceColour(vb);
    ASSERT_EQ(sent.size(), 4u) << "layout " << vb->vertex_layout;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(sent[k], c.rgba[k], 1e-5f) << "sent " << k;
    EXPECT_EQ(o->Modified, 0);
    // The colour vectors are given back and the world positions recomputed.
    EXPECT_FLOAT_EQ(o->Vertices[1].Stok0.y, 0.5f);
    EXPECT_FLOAT_EQ(o->Vertices[1].Calc.x, 1.0f);
  }
}

TEST_F(VertexBuffers, TheScriptRebuildOfOneAddedObjectHoldsTheShadeAtHalf) {
  // -d is 0.4 here: the per-frame pass keeps it, the script's rebuild raises it to 0.5.
  CObject3D* a = Triangle("ROCK", CVector{0, 0.4f, 0.9165151f});
  const int i = AddAdded(a);
  UpdateVertexBufferAdded(i);
  std::vector<float> colour = OneColour(Scene.AddedVB[i]);
  ASSERT_EQ(colour.size(), 4u);
  EXPECT_NEAR(colour[0], 0.5f, 1e-5f);
  EXPECT_NEAR(colour[3], 1.0f, 1e-5f);
  a->Modified = 1;
  UpdateVertexBuffers();
  colour = OneColour(Scene.AddedVB[i]);
  ASSERT_EQ(colour.size(), 4u);
  EXPECT_NEAR(colour[0], 0.4f, 1e-5f);
  // An empty slot below the count gives its buffer up.
  Scene.Added[i] = nullptr;
  UpdateVertexBufferAdded(i);
  EXPECT_EQ(Scene.AddedVB[i], nullptr);
  a->Free();
  delete a;
}

// An impostor's entries copy its source's buffers, and a lowered count leaves the
// copies above it. A rebuild of either side frees no buffer another entry draws
// and leaves no entry naming a freed one.
TEST_F(VertexBuffers, RebuildsForgetCopiesOfTheBuffersTheyFree) {
  const struct Case {
    const char* what;
    bool copyAboveTheCount;
    bool rebuildTheCopy;  // else the source
  } cases[] = {{"the source rebuilt, its copy above the count", true, false},
               {"the source rebuilt, its impostor below the count", false, false},
               {"the impostor rebuilt", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    Scene.DayLightVector.Init(0, -1, 0);
    const int s = AddAdded(MakeCube("ROCK", 1));
    CObject3D* copy = MakeCube("COPY", 1);
    copy->Impostor = s;
    const int k = AddAdded(copy);
    UpdateVertexBufferAdded(s);
    CVertexBuffer* old = Scene.AddedVB[s];
    ASSERT_NE(old, nullptr);
    Scene.AddedVB[k] = old;
    Scene.Added[k]->Modified = 0;
    if (c.copyAboveTheCount) {
      DeleteObject(Scene.Added[k]);
      Scene.Added[k] = nullptr;
      Scene.nbAdded = k;
    }
    const int live = VertexBufferContainer.Count();
    const int rebuilt = c.rebuildTheCopy ? k : s;
    Scene.Added[rebuilt]->Modified = 1;
    UpdateVertexBufferAdded(rebuilt);
    if (c.rebuildTheCopy) {
      EXPECT_EQ(Scene.AddedVB[s], old);  // the source's buffer is still the one it draws
      EXPECT_NE(Scene.AddedVB[k], old);
      EXPECT_EQ(VertexBufferContainer.Count(), live + 1);
    } else if (c.copyAboveTheCount) {
      EXPECT_EQ(Scene.AddedVB[k], nullptr);  // the freed buffer is named nowhere
      EXPECT_EQ(VertexBufferContainer.Count(), live);
    } else {
      EXPECT_EQ(Scene.AddedVB[k], nullptr);
      EXPECT_EQ(VertexBufferContainer.Count(), live);
    }
    ASSERT_NE(Scene.AddedVB[s], nullptr);
  }
  Clear();
}

// The script's rebuild tints a selected navigation mesh, unlike the per-frame
// pass; -d is 0.4, held at 0.5.
TEST_F(VertexBuffers, TheScriptRebuildShadesNavigationMeshesWithTheTint) {
  const struct {
    const char* name;
    bool selected;
    float rgba[4];
  } cases[] = {{"ROCK", false, {0.5f, 0.5f, 0.5f, 1}},
               {"ROCK", true, {0, 0.5f, 0.5f, 1}},
               {"NAVADD2", false, {0.5f, 0.5f, 0.5f, 0.5f}},
               {"NAVADD2", true, {0, 0.5f, 0.5f, 0.5f}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.selected ? " selected" : ""));
    Clear();
    Scene.DayLightVector.Init(0, -1, 0);
    const int i = AddAdded(Triangle(c.name, CVector{0, 0.4f, 0.9165151f}));
    TOGGLE_ADDED = 1;
    TOGGLE_SELECTION = 1;
    WorldObjectSelected[i] = c.selected ? 1 : 0;
    UpdateVertexBufferAdded(i);
    const std::vector<float> sent = DeviceColour(Scene.AddedVB[i]);
    ASSERT_EQ(sent.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(sent[k], c.rgba[k], 1e-5f) << k;
  }
}

TEST_F(VertexBuffers, OnlyChangedObjectsAreRebuilt) {
  for (int k = 0; k < 3; ++k) AddWorld(MakeCube("CUBE", 1));
  const int added = AddAdded(MakeCube("ROCK", 1));
  UpdateVertexBuffers();
  for (int k = 0; k < 3; ++k) {
    ASSERT_NE(Scene.WorldVB[k], nullptr) << k;
    EXPECT_EQ(Scene.World[k]->Modified, 0);
  }
  ASSERT_NE(Scene.AddedVB[added], nullptr);
  // Buffers taken away show which objects the next pass rebuilds.
  for (int k = 0; k < 3; ++k) {
    Scene.WorldVB[k]->Release();
    delete Scene.WorldVB[k];
    Scene.WorldVB[k] = nullptr;
  }
  Scene.World[1]->Modified = 1;
  UpdateVertexBuffers();
  EXPECT_EQ(Scene.WorldVB[0], nullptr);
  EXPECT_NE(Scene.WorldVB[1], nullptr);
  EXPECT_EQ(Scene.WorldVB[2], nullptr);
  EXPECT_EQ(Scene.World[1]->Modified, 0);
}

TEST_F(VertexBuffers, ASelectionChangeRebuildsTheOldAndTheNewCurrentObject) {
  for (int k = 0; k < 4; ++k) AddWorld(MakeCube("CUBE", 1));
  Scene.Focus = 1;
  UpdateVertexBuffers();
  for (int k = 0; k < 4; ++k) {
    Scene.WorldVB[k]->Release();
    delete Scene.WorldVB[k];
    Scene.WorldVB[k] = nullptr;
  }
  Scene.FocusOld = 1;
  Scene.Focus = 3;
  UpdateVertexBuffers();
  EXPECT_EQ(Scene.WorldVB[0], nullptr);
  EXPECT_NE(Scene.WorldVB[1], nullptr);
  EXPECT_EQ(Scene.WorldVB[2], nullptr);
  EXPECT_NE(Scene.WorldVB[3], nullptr);
  EXPECT_EQ(lastWO, 3);
  EXPECT_EQ(lastsWO, 1);
}

TEST_F(VertexBuffers, NothingIsRebuiltWhileTheSceneIsCalculated) {
  const int i = AddWorld(MakeCube("CUBE", 1));
  Scene.SuperRendu = 1;
  UpdateVertexBuffers();
  EXPECT_EQ(Scene.WorldVB[i], nullptr);
  EXPECT_EQ(Scene.World[i]->Modified, 1);
}

TEST_F(VertexBuffers, BuffersTakeTheEditorFormats) {
  const int i = AddWorld(MakeCube("CUBE", 1));
  const int j = AddAdded(MakeCube("ROCK", 1));
  UpdateVertexBuffers();
  ASSERT_NE(Scene.WorldVB[i], nullptr);
  ASSERT_NE(Scene.AddedVB[j], nullptr);
  // Positions, colours from the vertices' colour vectors, and mapping.
  const int wanted = VB_POSITIONS | VB_COLOURS | VB_TEX0 | VB_MAPPING | VB_ALTERNATIVE_COLOUR;
  EXPECT_EQ(Scene.WorldVB[i]->format & wanted, wanted);
  EXPECT_EQ(Scene.AddedVB[j]->format & wanted, wanted);
  EXPECT_EQ(Scene.WorldVB[i]->format & VB_SKINNING, 0);
}

TEST_F(VertexBuffers, TheNameRuleKeepsPlainNamesAndReplacesOthers) {
  const std::string long48(48, 'A');
  const std::string long47(47, 'A');
  const struct {
    std::string name;
    const char* world;
    const char* added;
  } cases[] = {
      {"Rock_1 - big", "Rock_1 - big", "Rock_1 - big"},
      {long47, long47.c_str(), long47.c_str()},
      {long48, "WORLD", "ADDED"},
      {"rock.01", "WORLD", "ADDED"},
      {"rock#1", "WORLD", "ADDED"},
      {"caf\xc3\xa9", "WORLD", "ADDED"},
  };
  for (const auto& c : cases) {
    CObject3D w, a;
    snprintf(w.Name, sizeof w.Name, "%s", c.name.c_str());
    snprintf(a.Name, sizeof a.Name, "%s", c.name.c_str());
    NameCorrect(&w);
    aNameCorrect(&a);
    EXPECT_STREQ(w.Name, c.world) << c.name;
    EXPECT_STREQ(a.Name, c.added) << c.name;
  }
  NameCorrect(nullptr);
  // The per-frame pass applies it to every object.
  AddWorld(MakeCube("bad.name", 1));
  AddAdded(MakeCube("bad#name", 1));
  UpdateVertexBuffers();
  EXPECT_STREQ(Scene.World[0]->Name, "WORLD");
  EXPECT_STREQ(Scene.Added[0]->Name, "ADDED");
}

TEST_F(VertexBuffers, NewObjectsGetTheirStartPoseAndKeys) {
  CObject3D* first = MakeCube("CUBE", 1);
  first->Coo.Init(1, 2, 3);
  AddAdded(first);
  ANIM_SetNbFrames(3);
  toggle_added_nb = Scene.nbAdded;
  toggle_world_nb = Scene.nbWorld;
  CObject3D* second = MakeCube("CUBE", 1);
  second->Coo.Init(4, 5, 6);
  const int j = AddAdded(second);
  const int w = AddWorld(MakeCube("WALL", 1));
  Scene.World[w]->Coo.Init(7, 8, 9);
  ANIM_Update_Whole = 1;
  UpdateVertexBuffers();
  EXPECT_EQ(ANIM_Update_Whole, 0);
  EXPECT_FLOAT_EQ(Anim.startPositionAdded[j].x, 4);
  EXPECT_FLOAT_EQ(Anim.startPosition[w].z, 9);
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(Anim.positionAddedKeys[j][k].y, 5) << k;
    EXPECT_FLOAT_EQ(Anim.positionKeys[w][k].x, 7) << k;
  }
  // The last key is left as it was.
  EXPECT_FLOAT_EQ(Anim.positionAddedKeys[j][3].y, 0);
  // The objects counted before are not seeded again.
  EXPECT_FLOAT_EQ(Anim.startPositionAdded[0].x, 1);
}

// Keys exist but the count is 0 (as a file may give): only the start poses.
TEST_F(VertexBuffers, SeedingWithAKeyCountOf0SetsOnlyTheStartPoses) {
  ANIM_SetNbFrames(2);
  ASSERT_EQ(Anim.allocated, 1);
  Anim.nbFrames = 0;
  CObject3D* o = MakeCube("CUBE", 1);
  o->Coo.Init(3, 0, 0);
  const int j = AddAdded(o);
  const int w = AddWorld(MakeCube("WALL", 1));
  Scene.World[w]->Coo.Init(0, 4, 0);
  for (int k = 0; k <= 2; ++k) {
    Anim.positionAddedKeys[j][k].Init(-1, -1, -1);
    Anim.positionKeys[w][k].Init(-2, -2, -2);
  }
  ANIM_Update_Whole = 1;
  UpdateVertexBuffers();
  EXPECT_FLOAT_EQ(Anim.startPositionAdded[j].x, 3);
  EXPECT_FLOAT_EQ(Anim.startPosition[w].y, 4);
  for (int k = 0; k <= 2; ++k) {
    EXPECT_FLOAT_EQ(Anim.positionAddedKeys[j][k].x, -1) << k;
    EXPECT_FLOAT_EQ(Anim.positionKeys[w][k].x, -2) << k;
  }
}

TEST_F(VertexBuffers, WithoutKeysSeedingSetsOnlyTheStartPose) {
  CObject3D* o = MakeCube("CUBE", 1);
  o->Coo.Init(2, 0, 0);
  const int j = AddAdded(o);
  ANIM_Update_Whole = 1;
  UpdateVertexBuffers();
  EXPECT_FLOAT_EQ(Anim.startPositionAdded[j].x, 2);
  EXPECT_EQ(Anim.allocated, 0);
  EXPECT_EQ(Anim.positionAddedKeys[j], nullptr);
}

class TextureDetails : public TabsTest {
 protected:
  void SetUp() override {
    TabsTest::SetUp();
    Scene.IgnoreTextureKeywords = 0;  // as after a load
  }
  void Texture(int slot, int w, int h, unsigned char fill) {
    TextureSlot& t = Scene.Textures[slot];
    t.Present = 1;
    t.Width = w;
    t.Height = h;
    t.Pixels = (unsigned char*)malloc((size_t)w * h * 4);
    memset(t.Pixels, fill, (size_t)w * h * 4);
  }
  int AddedOn(int slot, const char* properties) {
    CObject3D* o = MakeCube("ROCK", 1, slot);
    if (properties) {
      o->AnimString = (char*)malloc(strlen(properties) + 1);
      strcpy(o->AnimString, properties);
    }
    return AddAdded(o);
  }
};

TEST_F(TextureDetails, AReduceRequestStandsOnlyWhenBothSidesPass1024) {
  const struct {
    int w, h;
    bool reduced;
  } cases[] = {{2048, 512, false}, {512, 2048, false}, {1024, 2048, false}, {2048, 1025, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    Clear();
    Scene.IgnoreTextureKeywords = 0;
    Texture(5, c.w, c.h, 9);
    const int i = AddedOn(5, "TEXTURE COMPRESSED");
    EditorProcessCompressTextures(i);
    const TextureSlot& t = Scene.Textures[5];
    EXPECT_EQ((t.Status & 1) != 0, c.reduced);
    EXPECT_EQ(t.Reduced != nullptr, c.reduced);
    EXPECT_EQ(t.FullOnRenderer, c.reduced ? 0 : 1);
    if (c.reduced && t.Reduced) {
      EXPECT_EQ(t.Reduced[4 * 511 * 512], 9);
    }
  }
}

TEST_F(TextureDetails, WithoutARequestAReducedSlotGoesBackToFullDetail) {
  Texture(3, 2048, 2048, 1);
  const int i = AddedOn(3, "TEXTURE COMPRESSED");
  EditorProcessCompressTextures(i);
  ASSERT_NE(Scene.Textures[3].Reduced, nullptr);
  free(Scene.Added[i]->AnimString);
  Scene.Added[i]->AnimString = nullptr;
  EditorProcessCompressTextures(i);
  EXPECT_EQ(Scene.Textures[3].Reduced, nullptr);
  EXPECT_EQ(Scene.Textures[3].Status & 1, 0);
  EXPECT_EQ(Scene.Textures[3].FullOnRenderer, 1);
  EditorProcessCompressTextures(-1);
  EditorProcessCompressTextures(Scene.nbAdded);
}

TEST_F(TextureDetails, NewPixelsRebuildTheReducedCopy) {
  Texture(4, 2048, 2048, 1);
  const int i = AddedOn(4, "TEXTURE COMPRESSED");
  EditorProcessCompressTextures(i);
  DynamicallyTexturesDetails();
  ASSERT_EQ(Scene.Textures[4].Reduced[0], 1);
  // The slot's pixels replaced as the slot loaders replace them: the new buffer
  // is made before the old one is freed, so it cannot take the old address.
  unsigned char* fresh = (unsigned char*)malloc((size_t)2048 * 2048 * 4);
  memset(fresh, 77, (size_t)2048 * 2048 * 4);
  free(Scene.Textures[4].Pixels);
  Scene.Textures[4].Pixels = fresh;
  DynamicallyTexturesDetails();
  EXPECT_EQ(Scene.Textures[4].Reduced[0], 77);
  EXPECT_EQ(Scene.TextureDetails[0][4], 0);
  EXPECT_EQ(Scene.ReducedTextureSource[4], Scene.Textures[4].Pixels);
}

TEST_F(TextureDetails, InAddedModeTheSelectedObjectsShowTheirTexturesInFullDetail) {
  Texture(6, 2048, 2048, 1);
  Texture(7, 2048, 2048, 2);
  const int a = AddedOn(6, "TEXTURE COMPRESSED");
  const int b = AddedOn(7, "TEXTURE COMPRESSED");
  EditorProcessCompressTextures(a);
  EditorProcessCompressTextures(b);
  TOGGLE_ADDED = 1;
  Scene.Focus = b;
  Scene.FocusOld = -1;
  DynamicallyTexturesDetails();
  EXPECT_EQ(dyn_selectedwo, b);
  EXPECT_EQ(Scene.Textures[7].FullOnRenderer, 1);
  EXPECT_EQ(Scene.Textures[6].FullOnRenderer, 0);
  EXPECT_EQ(Render.GetWidthTexture(7), 2048);
  Scene.Focus = a;
  DynamicallyTexturesDetails();
  EXPECT_EQ(Scene.Textures[6].FullOnRenderer, 1);
  EXPECT_EQ(Scene.Textures[7].FullOnRenderer, 0);
  EXPECT_EQ(Render.GetWidthTexture(7), 512);
}

}  // namespace
}  // namespace tabs_test
