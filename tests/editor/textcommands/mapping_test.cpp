// The mapping and texture lines: MAPPER projections and coordinate transforms,
// per-face and per-vertex mapping, the overglow colour of the textures, face
// texture slots, reflection parts and planes, and the reload of a texture slot
// with its reflection copy, the seam, group and spherical mappings. The rows
// whose operation the editor lacks answer "not available" and change nothing.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "editor/state/editlog.h"  // Required for: ADDSCRIPT()
#include "editor/textcommands/lines.h"
#include "editor/textcommands/texturereload.h"
#include "image/png.h"
#include "modelling/atlas/texcoo.h"        // Required for: texcoo
#include "modelling/mapping/dispatch.h"    // Required for: DispatchMapCoord()
#include "foundation/random.h"             // Required for: initrandom(), pos_RAND
#include "modelling/mapping/relax.h"       // Required for: MappingDoradove(), MappingDoradove2()
#include "modelling/select/levels.h"        // Required for: DepthLinearMappingY()
#include "modelling/mapping/seamcharts.h"  // Required for: SeamCharting()
#include "modelling/mapping/sphere.h"      // Required for: MapAplatir()
#include "modelling/scene/seamatlas.h"    // Required for: MappingCoordsSeams()
#include "modelling/scene/texturebake.h"  // Required for: GenerateTextureFromVerticesColorRefTotal()
#include "physics/navmesh.h"              // Required for: CreateNavMeshPOB2()
#include "platform/kit/log.h"
#include "render/api.h"
#include "scene_tables.h"
#include "scene_tables_text.h"
#include "textcommands_fixture.h"

namespace {

using namespace textcommands_test;

std::string LastCommandLog() {
  const char* line = kit::LastLogLine("command");
  return line ? line : "";
}

// Four vertices at height y (the face normals point up), two faces.
CObject3D* Quad(float y) {
  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  const float p[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    o->Vertices[i].Stok = CVector{p[i][0], y, p[i][1]};
    o->Vertices[i].Map.Init(p[i][0], p[i][1]);
  }
  o->Faces[0].Init(0, 2, 1);
  o->Faces[1].Init(0, 3, 2);
  for (int f = 0; f < 2; ++f) o->Faces[f].Norm = CVector{0, 1, 0};
  o->SetFaces();
  return o;
}

std::vector<float> Maps(const CObject3D* o) {
  std::vector<float> out;
  for (int i = 0; i < o->nVertices; ++i) out.push_back(o->Vertices[i].Map.u), out.push_back(o->Vertices[i].Map.v);
  return out;
}

class MappingLines : public LinesTest {
 protected:
  C3DAPIBASE* savedRenderer = nullptr;
  int savedRawMode = 0;
  void SetUp() override {
    LinesTest::SetUp();
    kit::ClearLog();
    // The slots' pixels are the slots' own, and no renderer is drawn to.
    savedRenderer = Scene.Renderer;
    savedRawMode = Scene.RawTexturesMode;
    Scene.Renderer = nullptr;
    Scene.RawTexturesMode = 0;
  }
  void TearDown() override {
    Scene.Renderer = savedRenderer;
    Scene.RawTexturesMode = savedRawMode;
    for (size_t k = 0; k < usedSlots.size(); ++k) {
      TextureSlot& t = Scene.Textures[usedSlots[k]];
      free(t.Pixels);
      free(t.Packed);
      t = savedSlots[k];
    }
    LinesTest::TearDown();
  }
  enum PngKind { RGB, RGBA, GREY };
  // Slot s holds the PNG copy of a w x h picture of one colour (alpha 9, grey r).
  void PngSlot(int s, int w, int h, unsigned char r, unsigned char g, unsigned char b, PngKind kind = RGB) {
    std::vector<unsigned char> rgba((size_t)w * h * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b, rgba[i + 3] = 9;
    std::vector<unsigned char> grey((size_t)w * h, r);
    IMAGE_DATAS image = {kind == GREY ? grey.data() : rgba.data(), w, h, 0, kind == RGBA, kind == GREY};
    const int capacity = PngBlockCapacity(w, h, kind == RGB ? 3 : kind == RGBA ? 4 : 1);
    char* block = (char*)malloc(capacity);
    int length = 0;
    if (kind == RGB) COMPRESS_PNG(&image, 0, block, capacity, &length);
    if (kind == RGBA) COMPRESS_PNG_ALPHA(&image, 0, block, capacity, &length);
    if (kind == GREY) COMPRESS_PNG_GRAYSCALE(&image, 0, block, capacity, &length);
    ASSERT_GT(length, 0);
    KeepSlot(s);
    TextureSlot& t = Scene.Textures[s];
    t.Present = 1;
    t.Packed = (unsigned char*)block;
    t.PackedSize = length;
  }
  // Slot s as it was before the test, given back (its test pixels released) at the end.
  void KeepSlot(int s) {
    for (int u : usedSlots)
      if (u == s) return;
    usedSlots.push_back(s);
    savedSlots.push_back(Scene.Textures[s]);
    Scene.Textures[s].Pixels = Scene.Textures[s].Packed = nullptr;
  }
  std::vector<int> usedSlots;
  std::vector<TextureSlot> savedSlots;
};

TEST_F(MappingLines, MapperTransformsActOnTheTargetsOnly) {
  const struct {
    const char* line;
    int selection;   // TOGGLE_SELECTION
    int result;
    float scaled;    // factor of every coordinate of objects 1, 2 and 4
  } cases[] = {
      {"MAPPER SCALE2", 1, 1, 2.0f},
      {"MAPPER SCALE8", 1, 1, 8.0f},
      {"MAPPER SCALEDIV2", 1, 1, 0.5f},
      {"MAPPER SCALE2 EXTRA WORDS", 1, 1, 2.0f},
      {"MAPPER SCALE2", 0, 1, 1.0f},  // selectedIndex -1: nothing
      {"MAPPER FOO", 1, 0, 1.0f},
      {"MAPPER", 1, 0, 1.0f},
      {"MAPPER scale2", 1, 0, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    MakeScene(5, 0);
    std::vector<std::vector<float>> before;
    for (int i = 0; i < 5; ++i) before.push_back(Maps(Scene.World[i]));
    TOGGLE_SELECTION = c.selection;
    WorldObjectSelected[1] = WorldObjectSelected[2] = WorldObjectSelected[4] = 1;
    ClearChanged();
    EXPECT_EQ(Run(c.line), c.result);
    for (int i = 0; i < 5; ++i) {
      const bool target = i == 1 || i == 2 || i == 4;
      const float k = target ? c.scaled : 1.0f;
      const std::vector<float> now = Maps(Scene.World[i]);
      for (size_t m = 0; m < now.size(); ++m) EXPECT_FLOAT_EQ(now[m], before[i][m] * k) << i << " " << m;
      if (c.scaled != 1.0f) {
        EXPECT_EQ(Scene.World[i]->Modified, target ? 1 : 0) << i;
      }
    }
  }
}

TEST_F(MappingLines, ScaleYDiv2AndHalfKeepsVerticesOutsideTheTaggedFaces) {
  MakeScene(1, 0);
  Scene.Focus = 0;
  CObject3D* o = Scene.World[0];
  o->Faces[0].tag2 = 1;  // the work set: one face
  std::vector<bool> inSet(o->nVertices, false);
  inSet[o->Faces[0].v0] = inSet[o->Faces[0].v1] = inSet[o->Faces[0].v2] = true;
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Map.v = (float)(i % 2);
  EXPECT_EQ(Run("MAPPER SCALEYDIV2ANDHALF"), 1);
  for (int i = 0; i < o->nVertices; ++i) {
    const float v0 = (float)(i % 2);
    EXPECT_FLOAT_EQ(o->Vertices[i].Map.v, inSet[i] ? (v0 == 0 ? 0.5f : 1.0f) : v0) << i;
  }
}

TEST_F(MappingLines, MapperQualifiersPickTheirProjection) {
  const struct {
    const char* line;
    void (*expected)(CObject3D*);
    int result;
  } cases[] = {
      {"MAPPER CLOSE", [](CObject3D* o) { o->PlanarMappingClose(); }, 1},
      {"MAPPER CLOSE XYZ", [](CObject3D* o) { o->PlanarMappingClose(); }, 1},
      {"MAPPER CLOSE ORTHO", [](CObject3D* o) { o->PlanarMappingClose(); }, 1},
      {"MAPPER CLOSE RADIAL", [](CObject3D* o) { o->PlanarMappingCloseRadial(); }, 1},
      {"MAPPER PLANAR", [](CObject3D* o) { o->PlanarMapping(); }, 1},
      {"MAPPER PLANAR RADIAL", [](CObject3D* o) { o->PlanarMappingRadial(); }, 1},
      {"MAPPER SPHERICAL", [](CObject3D* o) { o->SphericalMapping(); }, 1},
      {"MAPPER CYLINDRICALORTHO", [](CObject3D* o) { o->CylindricalMappingOrtho(); }, 1},
      {"MAPPER BOUND", [](CObject3D* o) { o->PlanarMappingBound(); }, 1},
      {"MAPPER BOUND ORTHO", [](CObject3D* o) { o->PlanarMappingBoundOrtho(); }, 1},
      // Each plane word names the plane its projection takes: x and z for XZ.
      {"MAPPER XZ", [](CObject3D* o) { o->MappingBoundsFixed(0); }, 1},
      {"MAPPER XY", [](CObject3D* o) { o->MappingBoundsFixed(2); }, 1},
      {"MAPPER DORADOVE", [](CObject3D* o) { MappingDoradove(o); }, 1},
      {"MAPPER DORADOVE HEAVENLY", [](CObject3D* o) { MappingDoradove2(o); }, 1},
      {"MAPPER ROTATELOCALRIGHT45", [](CObject3D* o) { o->RotateMapL(-45.0f); }, 1},
      {"MAPPER INVERTLOCALY", [](CObject3D* o) { o->InvertYMapL(); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    MakeScene(1, 0);
    Scene.Focus = 0;
    Scene.World[0]->Rot = CVector{10, 20, 30};
    CObject3D* reference = Scene.World[0]->Duplicate2();
    c.expected(reference);
    EXPECT_EQ(Run(c.line), c.result);
    EXPECT_EQ(Maps(Scene.World[0]), Maps(reference));
    DeleteObject(reference);
  }
  // The two forms that go on, with nothing to act on, leave the line unmatched.
  Scene.Focus = -1;
  EXPECT_EQ(Run("MAPPER CLOSE"), 0);
  EXPECT_EQ(Run("MAPPER PLANAR"), 0);
  EXPECT_EQ(Run("MAPPER PLANAR RADIAL"), 1);
}

// DISPATCHMAP shifts the mapping of the face groups of its slot (every face
// without one) at random: each target replaced by the result, the others and
// an object without a face of the slot left as they were. The line goes on.
TEST_F(MappingLines, DispatchMapReplacesItsTargets) {
  const struct {
    const char* line;
    int selection;
    std::vector<bool> replaced;  // world objects 0 to 2
  } cases[] = {
      {"DISPATCHMAP", 0, {false, true, false}},
      {"DISPATCHMAP 5", 0, {false, true, false}},
      {"DISPATCHMAP 3", 0, {false, false, false}},  // no face on slot 3
      {"DISPATCHMAP 5", 1, {true, false, true}},    // the flagged objects
  };
  bool shifted = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " selection " + std::to_string(c.selection));
    Empty();
    MakeScene(3, 0);
    for (int i = 0; i < 3; ++i) Scene.World[i]->Faces[0].nT = 5;
    TOGGLE_SELECTION = c.selection;
    WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
    Scene.Focus = 1;
    CObject3D* before[3] = {Scene.World[0], Scene.World[1], Scene.World[2]};
    const int faces = before[0]->nFaces;
    // What the operation makes of the faces of the slot, selected, from the
    // rewound table, the targets in order; and the same faces never shifted.
    const bool every = strchr(c.line, ' ') == nullptr;
    std::vector<float> expected[3], unshifted[3];
    for (int shift : {1, 0}) {
      if (shift) initrandom();
      for (int i = 0; i < 3; ++i) {
        if (!c.replaced[(size_t)i]) continue;
        CObject3D* copy = before[i]->Duplicate2();
        for (int f = 0; f < copy->nFaces; ++f) copy->Faces[f].tag2 = every || copy->Faces[f].nT == 5 ? 1 : 0;
        CObject3D* made = DispatchMapCoord(copy, shift ? 500 : 1000);
        ASSERT_NE(made, nullptr);
        (shift ? expected : unshifted)[i] = Maps(made);
        DeleteObject(made);
        DeleteObject(copy);
      }
    }
    kit::ClearLog();
    EXPECT_EQ(Run(c.line), 0);
    EXPECT_EQ(LastCommandLog(), "");
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Scene.World[i] != before[i], c.replaced[(size_t)i]) << i;
      EXPECT_EQ(Scene.World[i]->nFaces, faces) << i;
      if (!c.replaced[(size_t)i]) continue;
      EXPECT_EQ(Maps(Scene.World[i]), expected[i]) << i;
      shifted = shifted || expected[i] != unshifted[i];
    }
  }
  EXPECT_TRUE(shifted) << "some group's mapping moved";
}

// RECURS MAPPING maps the selected object by depth; DISPATCHMAP moves the
// face groups of its slot (of every face without a word) by whole repeats,
// the same way from the rewound table wherever it stood, and leaves an object
// without a face of that slot alone.
TEST_F(MappingLines, DepthAndDispatchMappings) {
  Empty();
  MakeScene(1, 0);
  Scene.Focus = 0;
  CObject3D* reference = Scene.World[0]->Duplicate2();
  DepthLinearMappingY(reference);
  EXPECT_EQ(Run("RECURS MAPPING"), 1);
  EXPECT_EQ(Maps(Scene.World[0]), Maps(reference));
  DeleteObject(reference);

  const struct {
    const char* line;
    bool replaced;
  } cases[] = {{"DISPATCHMAP 3", false}, {"DISPATCHMAP 5", true}, {"DISPATCHMAP", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string first;
    for (int pass = 0; pass < 2; ++pass) {
      Empty();
      MakeScene(1, 0);
      Scene.World[0]->Faces[0].nT = 5;
      Scene.Focus = 0;
      CObject3D* o = Scene.World[0];
      pos_RAND = pass ? 321 : 5;
      kit::ClearLog();
      EXPECT_EQ(Run(c.line), 0);  // the line goes on
      EXPECT_EQ(LastCommandLog(), "");
      EXPECT_EQ(Scene.World[0] != o, c.replaced);
      if (pass)
        EXPECT_EQ(SceneTablesText(Scene), first);
      else
        first = SceneTablesText(Scene);
    }
  }
}

TEST_F(MappingLines, TruncateCropsTheTopRowsAndKeepsTheMapping) {
  // A 2 x 8 texture in slot 3 and a quad on it: TRUNCATE 3 2 leaves rows 2..7
  // and each v becomes (max(fmod(8 v, 8), 2) - 2) / 6.
  const struct {
    const char* line;
    int height;
    std::vector<float> v;
  } cases[] = {
      {"TRUNCATE 3 2", 6, {1.0f / 3, 2.0f / 3, 0, 0}},
      {"TRUNCATE 3 8", 8, {0.5f, 0.75f, 1.25f, -1}},  // every row: refused
      {"TRUNCATE 448 2", 8, {0.5f, 0.75f, 1.25f, -1}},
      {"TRUNCATE -1", 8, {0.5f, 0.75f, 1.25f, -1}},
      {"TRUNCATE 4 2", 8, {0.5f, 0.75f, 1.25f, -1}},  // an empty slot
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    MakeScene(1, 0);
    KeepSlot(3);
    KeepSlot(4);
    TextureSlot& t = Scene.Textures[3];
    free(t.Pixels);
    t.Present = 1, t.Width = 2, t.Height = 8;
    t.Pixels = (unsigned char*)malloc(2 * 8 * 4);
    for (int i = 0; i < 2 * 8 * 4; ++i) t.Pixels[i] = (unsigned char)(i / 8);  // row number in every byte
    Scene.Textures[4].Present = 0;
    CObject3D* o = Quad(0);
    const float v[4] = {0.5f, 0.75f, 1.25f, -1};
    for (int i = 0; i < 4; ++i) o->Vertices[i].Map.v = v[i];
    for (int f = 0; f < 2; ++f) o->Faces[f].nT = 3;
    Scene.World[Scene.nbWorld++] = o;
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(t.Height, c.height);
    EXPECT_EQ(t.Pixels[0], 8 - c.height);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(o->Vertices[i].Map.v, c.v[i], 1e-6f) << i;
    EXPECT_EQ(LastCommandLog(), "");
    Scene.FreeBackupTextures();
  }
}

TEST_F(MappingLines, WorldMapperRowsMapTheirTargets) {
  CObject3D* model = Cube(1);
  const std::vector<float> fresh = Maps(model);
  DeleteObject(model);
  const struct {
    const char* line;
    int selection, added, focus;
    int result;
    int world, addedMapped;  // bit i: object i's mapping changed
  } cases[] = {
      {"MAPPER ALL", 0, 1, -1, 0, 7, 0},        // every world object, whatever the selection
      {"MAPPER ALL", 1, 0, 2, 0, 7, 0},
      {"MAPPER AUTOMATIC", 0, 0, 1, 1, 2, 0},   // the current world object
      {"MAPPER AUTOMATIC", 0, 1, 2, 1, 0, 4},   // the current added object
      {"MAPPER AUTOMATIC", 0, 0, -1, 1, 0, 0},  // no current object
      {"MAPPER AUTOMATIC", 1, 1, 1, 1, 0, 0},   // added objects with multiple selection
      {"MAPPER THIS", 1, 0, -1, 0, 2, 0},       // the flagged world object
      {"MAPPER THIS", 0, 0, 7, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " selection " + std::to_string(c.selection) + " added " +
                 std::to_string(c.added) + " focus " + std::to_string(c.focus));
    Empty();
    MakeScene(3, 3);
    TOGGLE_SELECTION = c.selection;
    TOGGLE_ADDED = c.added;
    WorldObjectSelected[1] = 1;
    Scene.Focus = c.focus;
    ClearChanged();
    kit::ClearLog();
    EXPECT_EQ(Run(c.line), c.result);
    EXPECT_EQ(LastCommandLog(), "");
    for (int i = 0; i < 3; ++i) {
      const bool world = (c.world >> i & 1) != 0, added = (c.addedMapped >> i & 1) != 0;
      EXPECT_EQ(Maps(Scene.World[i]) != fresh, world) << "world " << i;
      EXPECT_EQ(Scene.World[i]->Modified, world ? 1 : 0) << "world " << i;
      EXPECT_EQ(Maps(Scene.Added[i]) != fresh, added) << "added " << i;
      for (int f = 0; f < Scene.World[i]->nFaces; ++f) EXPECT_EQ(Scene.World[i]->Faces[f].tag2, 0);
    }
  }
  // The added form leaves its faces selected: all of them, none being at first.
  Empty();
  MakeScene(1, 1);
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  EXPECT_EQ(Run("MAPPER AUTOMATIC"), 1);
  for (int f = 0; f < Scene.Added[0]->nFaces; ++f) EXPECT_EQ(Scene.Added[0]->Faces[f].tag2, 1);
}

// The seam, group and spherical lines give the selected object what the
// functions give a copy of it, under the same random colours; the seam and
// group atlases go to the first free slot.
TEST_F(MappingLines, SeamGroupAndSphereRows) {
  const int seed = 23;
  const struct {
    const char* line;
    void (*expected)(CObject3D*);
    int result;
    bool slot;  // a new texture slot is filled
  } cases[] = {
      {"MAPPING UNWARP 20", [](CObject3D* o) { MappingCoordsSeams(o, 0.2f, true); }, 1, true},
      {"MAPPING UNWARP", [](CObject3D* o) { MappingCoordsSeams(o, 0.5f, true); }, 1, true},
      {"MAPPING UNWARP LINEAR", [](CObject3D* o) { MappingCoordsSeams(o, -0.01f, false); }, 1, true},
      {"TEXTURE GROUP", [](CObject3D* o) { UnwarpGroupTexture(o); }, 1, true},
      {"TEXTURE UNGROUP", [](CObject3D* o) { RewarpGroupTexture(o, 32); }, 1, false},
      {"MAPCOORD SPHERE X", [](CObject3D* o) { MapAplatir(o, 0, 0); }, 1, false},
      {"MAPCOORD SPHERE Y", [](CObject3D* o) { MapAplatir(o, 1, 0); }, 1, false},
      {"MAPCOORD ORGANIC Z", [](CObject3D* o) { MapAplatir(o, 2, 1); }, 1, false},
      {"MAPCOORD SPHERE W", [](CObject3D*) {}, 0, false},
  };
  const bool bound = SceneSlotsBound(&Scene);
  SceneSlotsBind(&Scene);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    FreeTextureSlots();
    MakeScene(2, 0);
    // A hexagonal prism: its sides meet at a dot product of 0.5, so that the
    // thresholds 0.2 and 0.5 cut it differently.
    DeleteObject(Scene.World[1]);
    Scene.World[1] = new CObject3D;
    Scene.World[1]->Cylindre(1.0f, 0.5f, 6);
    Scene.World[1]->CalculateNormals(-1);
    Scene.Focus = 1;
    Scene.Textures[0].Present = 1;  // the atlas goes to slot 1
    Scene.Textures[0].Width = 256, Scene.Textures[0].Height = 64;
    Scene.Textures[0].Pixels = (unsigned char*)calloc(256 * 64, 4);
    for (int f = 0; f < Scene.World[1]->nFaces; ++f) Scene.World[1]->Faces[f].nT = 0;
    for (int i = 0; i < Scene.World[1]->nVertices; ++i) Scene.World[1]->Vertices[i].Map.u += 0.25f;
    CObject3D* reference = Scene.World[1]->Duplicate2();
    srand(seed);
    c.expected(reference);
    std::vector<unsigned char> atlas;
    if (c.slot) {
      const TextureSlot& t = Scene.Textures[1];
      ASSERT_TRUE(t.Present);
      atlas.assign(t.Pixels, t.Pixels + (size_t)t.Width * t.Height * 4);
      free(t.Pixels);
      free(t.Packed);
      Scene.Textures[1] = TextureSlot{};
    }
    const std::vector<float> untouched = Maps(Scene.World[0]);
    srand(seed);
    EXPECT_EQ(Run(c.line), c.result);
    EXPECT_EQ(Maps(Scene.World[1]), Maps(reference));
    EXPECT_EQ(Scene.World[1]->nFaces, reference->nFaces);
    for (int f = 0; f < reference->nFaces; ++f) EXPECT_EQ(Scene.World[1]->Faces[f].nT, reference->Faces[f].nT);
    EXPECT_EQ(Scene.Textures[1].Present, c.slot ? 1 : 0);
    if (c.slot) {
      const TextureSlot& t = Scene.Textures[1];
      EXPECT_EQ(std::vector<unsigned char>(t.Pixels, t.Pixels + (size_t)t.Width * t.Height * 4), atlas);
      EXPECT_EQ(reference->Faces[0].nT, 1);
    }
    EXPECT_EQ(Maps(Scene.World[0]), untouched);  // only the selected object
    if (c.line == std::string("MAPPING UNWARP 20")) {  // 0.5 would cut the sides apart
      CObject3D* half = Scene.World[1]->Duplicate2();
      SeamCharts a, b;
      EXPECT_LT(SeamCharting(reference, 0.2f, true, &a), SeamCharting(half, 0.5f, true, &b));
      DeleteObject(half);
    }
    DeleteObject(reference);
  }
  // With multiple selection or without a selected object nothing changes; the
  // texture lines still take the selected object in multiple selection.
  const struct {
    const char* line;
    int selection, focus;
    bool changes;
  } quiet[] = {
      {"MAPPING UNWARP 20", 1, 1, false}, {"MAPPING UNWARP", 0, -1, false}, {"MAPCOORD ORGANIC X", 1, 1, false},
      {"MAPCOORD SPHERE Z", 0, -1, false}, {"TEXTURE GROUP", 0, -1, false}, {"TEXTURE UNGROUP", 0, -1, false},
      {"TEXTURE GROUP", 1, 1, true},
  };
  for (const auto& c : quiet) {
    SCOPED_TRACE(c.line);
    Empty();
    FreeTextureSlots();
    MakeScene(3, 0);
    TOGGLE_SELECTION = c.selection;
    Scene.Focus = c.focus;
    const std::string before = SceneTablesText(Scene);
    Run(c.line);
    EXPECT_EQ(SceneTablesText(Scene) != before, c.changes);
    EXPECT_EQ(Scene.Textures[0].Present, c.changes ? 1 : 0);
  }
  // Another scene than the editor's gets no atlas.
  FreeTextureSlots();
  QEL* other = new QEL;
  other->World[0] = Cube(1);
  other->nbWorld = 1;
  other->Focus = 0;
  const std::vector<float> before = Maps(other->World[0]);
  for (const char* line : {"MAPPING UNWARP 50", "TEXTURE GROUP", "TEXTURE UNGROUP"}) {
    EXPECT_EQ(script_command(line, other), 1) << line;
    EXPECT_EQ(Maps(other->World[0]), before) << line;
  }
  EXPECT_FALSE(Scene.Textures[0].Present);
  DeleteObject(other->World[0]);
  other->World[0] = nullptr;
  other->nbWorld = 0;
  other->Clean();
  delete other;
  FreeTextureSlots();
  if (!bound) SceneSlotsBind(nullptr);
}

TEST_F(MappingLines, WorldMappersMapTheEditorSceneOnly) {
  MakeScene(2, 0);
  Scene.Focus = 1;
  QEL* other = new QEL;
  other->World[0] = Cube(1);
  other->nbWorld = 1;
  other->Focus = 0;
  const std::vector<float> before = Maps(other->World[0]);
  const std::string editor = SceneTablesText(Scene);
  const struct {
    const char* line;
    int result;
  } cases[] = {{"MAPPER AUTOMATIC", 1}, {"MAPPER THIS", 0}, {"MAPPER ALL", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    kit::ClearLog();
    EXPECT_EQ(script_command(c.line, other), c.result);
    EXPECT_EQ(LastCommandLog(), "");
    EXPECT_EQ(Maps(other->World[0]), before);
  }
  // The other lines act on the scene they are given.
  EXPECT_EQ(script_command("MAPPER SCALE4", other), 1);
  const std::vector<float> scaled = Maps(other->World[0]);
  for (size_t m = 0; m < scaled.size(); ++m) EXPECT_FLOAT_EQ(scaled[m], before[m] * 4) << m;
  EXPECT_EQ(SceneTablesText(Scene), editor);
  DeleteObject(other->World[0]);
  other->World[0] = nullptr;
  other->nbWorld = 0;
  other->Clean();
  delete other;
}

TEST_F(MappingLines, EachFormFindsItsOwnRow) {
  const struct {
    const char* line;
    const CommandRow* table;  // the table of the first matching row, null for none
  } cases[] = {
      {"MAPPER SCALE2", kMapperRows},           {"MAPPER CLOSE RADIAL", kMapperRows},
      {"MAPPER AUTOMATIC", kMapperRows},        {"MAPPER FOO", nullptr},
      {"SETALLOVERGLOW RED", kMapTextureRows},  {"SETALLOVERGLOW", nullptr},
      {"SET MAPPING FACES", kMapTextureRows},   {"SET MAPPING", nullptr},
      {"MAPPING UNWARP 20", kMapTextureRows},   {"MAPCOORD SPHERE Z", kMapTextureRows},
      {"MAPCOORD FLAT Z", nullptr},             {"RECURS MAPPING", kMapTextureRows},
      {"RECURS", nullptr},                      {"DISPATCHMAP 3", kMapTextureRows},
      {"TRUNCATE 1 2", kMapTextureRows},        {"TEXTURE 12", kFaceTextureRows},
      {"TEXTURE GROUP", kFaceTextureRows},      {"TEXTUREENV 3", kFaceTextureRows},
      {"REFLECT 2 7 0.5", kFaceTextureRows},    {"REFLECTALL 4", kFaceTextureRows},
      {"FACES SETTEXREF 4", kFaceReflectRows},  {"FACES TEXTURE GROUND 6", kFaceReflectRows},
      {"FACES SETREF", kFaceReflectRows},       {"FACES SETWATERREFLECT 2 50", kFaceReflectRows},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    LineWords w;
    w.Split(c.line);
    const std::vector<const CommandRow*> walked = MatchingRows(w, &Scene, false);
    EXPECT_EQ(MatchingRows(w, &Scene, true), walked);
    const CommandRow* first = walked.empty() ? nullptr : walked[0];
    bool inTable = false;
    for (const CommandRow* r = c.table; r && r->word; ++r) inTable = inTable || r == first;
    EXPECT_EQ(c.table ? inTable : first == nullptr, true);
  }
}

TEST_F(MappingLines, SetMappingCopiesBetweenVerticesAndFaces) {
  MakeScene(1, 0);
  Scene.Focus = 0;
  CObject3D* o = Scene.World[0];
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Map.Init(0.25f * i, 1.0f - 0.125f * i);
  EXPECT_EQ(Run("SET MAPPING FACES"), 1);
  for (int f = 0; f < o->nFaces; ++f) {
    EXPECT_FLOAT_EQ(o->Faces[f].mp0.x, o->Vertices[o->Faces[f].v0].Map.x) << f;
    EXPECT_FLOAT_EQ(o->Faces[f].mp2.y, o->Vertices[o->Faces[f].v2].Map.y) << f;
  }
  // With multiple selection the single-object form does nothing.
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = 1;
  o->Faces[0].mp0.x = 7;
  EXPECT_EQ(Run("SET MAPPING FACES"), 1);
  EXPECT_EQ(o->Faces[0].mp0.x, 7);
  EXPECT_EQ(Run("SET MAPPING OTHER"), 0);
}

TEST_F(MappingLines, SetAllOverglowWritesUsedSlotsOnly) {
  const struct {
    const char* line;
    int result;
    unsigned short code;
  } cases[] = {
      {"SETALLOVERGLOW PURPLE", 1, 0xA08}, {"SETALLOVERGLOW RED", 1, 0x00F}, {"SETALLOVERGLOW CYAN", 1, 0xFF0},
      {"SETALLOVERGLOW YELLOW", 1, 0x0FF}, {"SETALLOVERGLOW PINK", 1, 0xFFF}, {"SETALLOVERGLOW", 0, 0x123},
  };
  Scene.GlowTextures = 0;
  for (int s : {3, 4, 447}) KeepSlot(s);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    for (int s : {3, 4, 447}) {
      Scene.Textures[s].Present = s != 4;
      Scene.Textures[s].GlowMode = 1;
      Scene.Textures[s].GlowColour = 0x123;
    }
    EXPECT_EQ(Run(c.line), c.result);
    for (int s : {3, 447}) {
      EXPECT_EQ(Scene.Textures[s].GlowColour, c.code);
      EXPECT_EQ(Scene.Textures[s].GlowMode, c.result ? 3 : 1);
    }
    EXPECT_EQ(Scene.Textures[4].GlowColour, 0x123);
    EXPECT_EQ(Scene.Textures[4].GlowMode, 1);
  }
}

TEST_F(MappingLines, FaceSlotsOfTheTargets) {
  const struct {
    const char* line;
    int selection;
    short nt, nt2;  // on the faces of objects 0 and 2; object 1 keeps 1 and 1
  } cases[] = {
      {"TEXTURE 12", 1, 12, 1},        {"TEXTUREENV 3", 1, 1, 3},    {"TEXTURE 70000", 1, 4464, 1},
      {"TEXTURE 1023", 1, 1023, 1},    {"TEXTURE", 1, 1, 1},         {"TEXTURE X", 1, 1, 1},
      {"TEXTUREENV", 1, 1, 1},         {"TEXTURE -1", 1, -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    MakeScene(3, 0);
    for (int i = 0; i < 3; ++i)
      for (int f = 0; f < Scene.World[i]->nFaces; ++f) Scene.World[i]->Faces[f].nT = Scene.World[i]->Faces[f].nT2 = 1;
    TOGGLE_SELECTION = c.selection;
    WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
    EXPECT_EQ(Run(c.line), 1);
    for (int i = 0; i < 3; ++i)
      for (int f = 0; f < Scene.World[i]->nFaces; ++f) {
        EXPECT_EQ(Scene.World[i]->Faces[f].nT, i == 1 ? 1 : c.nt) << i << " " << f;
        EXPECT_EQ(Scene.World[i]->Faces[f].nT2, i == 1 ? 1 : c.nt2) << i << " " << f;
      }
  }
}

TEST_F(MappingLines, ReflectionParts) {
  const struct {
    const char* line;
    int added, focus;
    int nb[6];
    float step[6];
  } cases[] = {
      {"REFLECT 2 7 0.5", 0, 1, {-1, -1, 7, -1, -1, -1}, {-1, -1, 0.5f, -1, -1, -1}},
      {"REFLECT 5 3", 0, 1, {-1, -1, -1, -1, -1, 3}, {-1, -1, -1, -1, -1, 0.01f}},
      {"REFLECT", 0, 1, {0, -1, -1, -1, -1, -1}, {0.01f, -1, -1, -1, -1, -1}},
      {"REFLECT 6 1 1", 0, 1, {-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1}},
      {"REFLECT -1 1 1", 0, 1, {-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1}},
      {"REFLECT 1 5", 1, 1, {-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1}},
      {"REFLECT 1 5", 0, 3, {-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1}},
      {"REFLECTALL 4", 0, 1, {4, 4, 4, 4, 4, 4}, {0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f}},
      {"REFLECTALL 2 0.25", 0, 1, {2, 2, 2, 2, 2, 2}, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f}},
      {"REFLECTALL 4", 1, 1, {-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    MakeScene(3, 3);
    for (CObject3D* o : {Scene.World[1], Scene.Added[1]})
      for (int p = 0; p < 6; ++p) o->ReflectionNb[p] = -1, o->ReflectionStep[p] = -1;
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.focus;
    EXPECT_EQ(Run(c.line), 1);
    for (int p = 0; p < 6; ++p) {
      EXPECT_EQ(Scene.World[1]->ReflectionNb[p], c.nb[p]) << p;
      EXPECT_FLOAT_EQ(Scene.World[1]->ReflectionStep[p], c.step[p]) << p;
      EXPECT_EQ(Scene.Added[1]->ReflectionNb[p], -1) << p;
    }
  }
}

TEST_F(MappingLines, WaterPlaneGoesToEveryWorldObject) {
  KeepSlot(2);
  MakeScene(2, 0);
  Scene.World[2] = Quad(3);
  Scene.World[2]->Coo = CVector{5, 0, 5};  // the plane is horizontal: x and z do not move it
  Scene.nbWorld = 3;
  Scene.Focus = 2;
  EXPECT_EQ(Run("FACES SETWATERREFLECT 2 50"), 1);
  for (int i = 0; i < 3; ++i) {
    const CObject3D* o = Scene.World[i];
    ASSERT_EQ(o->nPlanes, 1) << i;
    EXPECT_FLOAT_EQ(o->Params[0], 0) << i;
    EXPECT_FLOAT_EQ(o->Params[1], 1) << i;
    EXPECT_FLOAT_EQ(o->Params[2], 0) << i;
    EXPECT_FLOAT_EQ(o->Params[3], -3) << i;
    for (int f = 0; f < o->nFaces; ++f) EXPECT_EQ(o->Faces[f].ref, 1) << i;
  }
  EXPECT_EQ(Scene.Textures[2].Opacity, 50);
  // A second quad replaces the plane; with multiple selection only the flagged get it.
  Scene.World[2]->Coo.y = 1;
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = 1;
  EXPECT_EQ(Run("FACES SETWATERREFLECT 2 50"), 1);
  EXPECT_FLOAT_EQ(Scene.World[2]->Params[3], -4);
  EXPECT_FLOAT_EQ(Scene.World[0]->Params[3], -4);
  EXPECT_FLOAT_EQ(Scene.World[1]->Params[3], -3);
  EXPECT_EQ(Scene.World[2]->nPlanes, 1);
}

TEST_F(MappingLines, MirrorPlanesAreAppended) {
  CObject3D* o = Quad(0);
  Scene.World[0] = o;
  Scene.nbWorld = 1;
  Scene.Focus = 0;
  o->Faces[1].tag2 = 1;
  EXPECT_EQ(Run("FACES SETREFLECT 2 50"), 1);
  o->Coo.y = 2;
  EXPECT_EQ(Run("FACES SETREFLECT 2 50"), 1);
  ASSERT_EQ(o->nPlanes, 2);
  EXPECT_FLOAT_EQ(o->Params[3], 0);
  EXPECT_FLOAT_EQ(o->Params[7], -2);
  EXPECT_EQ(o->Faces[1].ref, 1);
  EXPECT_EQ(o->Faces[0].ref, 0);
}

TEST_F(MappingLines, PlaneLinesThatChangeNothing) {
  const struct {
    const char* line;
    int focus, planes, tagged;
  } cases[] = {
      {"FACES SETREFLECT 2 50", 0, 6, 1},    // the object's planes are full
      {"FACES SETREFLECT 2 50", 0, 0, 0},    // no tagged face
      {"FACES SETREFLECT 448 50", 0, 0, 1},  // no such slot
      {"FACES SETREFLECT -1 50", 0, 0, 1},
      {"FACES SETREFLECT 2", 0, 0, 1},       // no opacity
      {"FACES SETREFLECT 2 50", 1, 0, 1},    // no object there
      {"FACES SETWATERREFLECT 2 50", 1, 0, 1},
      {"FACES SETWATERREFLECT 2 50", -1, 0, 1},
      {"FACES SETWATERREFLECT 1000 50", 0, 0, 1},
      {"FACES SETWATERREFLECT 2 50", 2, 0, 1},  // an object without faces
  };
  KeepSlot(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + std::string(" focus ") + std::to_string(c.focus));
    Empty();
    Scene.World[0] = Quad(1);
    Scene.World[2] = new CObject3D;
    Scene.nbWorld = 3;
    Scene.World[1] = Quad(2);
    Scene.World[0]->nPlanes = c.planes;
    Scene.World[0]->Faces[0].tag2 = (short)c.tagged;
    if (c.focus == 1) {
      DeleteObject(Scene.World[1]);
      Scene.World[1] = nullptr;
    }
    Scene.Focus = c.focus;
    Scene.Textures[2].Opacity = 100;
    EXPECT_EQ(Run(c.line), 1);
    EXPECT_EQ(Scene.World[0]->nPlanes, c.planes);
    EXPECT_EQ(Scene.World[0]->Faces[0].ref, 0);
    EXPECT_EQ(Scene.Textures[2].Opacity, 100);
  }
}

TEST_F(MappingLines, FaceMarksAndGroundSlots) {
  MakeScene(2, 2);
  for (CObject3D* o : {Scene.World[0], Scene.World[1], Scene.Added[0], Scene.Added[1]}) {
    o->CalculateNormals(-1);
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = o->Faces[f].nT2 = (short)(f % 3 + 3);
  }
  // Every face on slot 4 of every object reflects; the others keep their mark.
  Scene.World[1]->Faces[0].ref = 1;
  EXPECT_EQ(Run("FACES SETTEXREF 4"), 1);
  for (CObject3D* o : {Scene.World[0], Scene.World[1], Scene.Added[0], Scene.Added[1]})
    for (int f = 0; f < o->nFaces; ++f) EXPECT_EQ(o->Faces[f].ref, o->Faces[f].nT == 4 || (o == Scene.World[1] && f == 0));

  // The tagged faces of the selected object, single selection only.
  Scene.Focus = 0;
  Scene.World[0]->Faces[2].tag2 = 1;
  EXPECT_EQ(Run("FACES TEXTURE 9"), 1);
  EXPECT_EQ(Scene.World[0]->Faces[2].nT, 9);
  EXPECT_EQ(Scene.World[0]->Faces[1].nT, 4);
  EXPECT_EQ(Run("FACES SETREF"), 1);
  EXPECT_EQ(Scene.World[0]->Faces[2].ref, 1);

  int downward = 0;
  for (int f = 0; f < Scene.World[0]->nFaces; ++f) downward += Scene.World[0]->Faces[f].Norm.y < -0.5f;
  ASSERT_GT(downward, 0);
  EXPECT_EQ(Run("FACES TEXTURE GROUND 6"), 1);
  for (int f = 0; f < Scene.World[0]->nFaces; ++f) {
    const CFace& face = Scene.World[0]->Faces[f];
    if (face.Norm.y < -0.5f) {
      EXPECT_EQ(face.nT, 6) << f;
    }
    EXPECT_EQ(face.nT2, f % 3 + 3) << f;
  }
  // With multiple selection the flagged objects' downward faces get the second slot.
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[1] = 1;
  const short kept = Scene.World[0]->Faces[2].nT;
  EXPECT_EQ(Run("FACES TEXTURE 7"), 1);
  EXPECT_EQ(Scene.World[0]->Faces[2].nT, kept);
  EXPECT_EQ(Run("FACES TEXTURE GROUND 6"), 1);
  for (int f = 0; f < Scene.World[1]->nFaces; ++f) {
    const CFace& face = Scene.World[1]->Faces[f];
    EXPECT_EQ(face.nT, f % 3 + 3) << f;
    EXPECT_EQ(face.nT2, face.Norm.y < -0.5f ? 6 : f % 3 + 3) << f;
  }
  EXPECT_EQ(Run("FACES OTHER"), 0);
}

TEST_F(MappingLines, ReflectionCopyCurves) {
  const struct {
    int mode, r, g, b;
    unsigned char in[4], out[4];
  } cases[] = {
      {2, 0, 0, 0, {128, 128, 128, 77}, {64, 64, 64, 77}},
      {0, 0, 0, 0, {255, 255, 255, 255}, {255, 255, 255, 255}},
      {1, 0, 0, 0, {255, 255, 255, 255}, {255, 255, 255, 255}},
      {2, 0, 0, 0, {255, 255, 255, 0}, {255, 255, 255, 0}},
      {0, 0, 0, 0, {128, 0, 255, 1}, {16, 0, 255, 1}},
      {1, 0, 0, 0, {128, 0, 255, 1}, {32, 0, 255, 1}},
      // A bright tint saturates instead of wrapping to dark.
      {3, 2, 1, 0, {200, 200, 200, 5}, {255, 200, 0, 5}},
      {3, 15, 15, 15, {20, 100, 1, 5}, {255, 255, 15, 5}},
      {4, 9, 9, 9, {20, 100, 1, 5}, {20, 100, 1, 5}},
      {7, 9, 9, 9, {20, 100, 1, 5}, {20, 100, 1, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " in " + std::to_string(c.in[0]));
    unsigned char* copy = ReflectionPixels(c.in, 1, 1, c.mode, c.r, c.g, c.b);
    ASSERT_TRUE(copy);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(copy[k], c.out[k]) << k;
    free(copy);
  }
  EXPECT_EQ(ReflectionPixels(nullptr, 1, 1, 0, 0, 0, 0), nullptr);
  const unsigned char pixel[4] = {1, 2, 3, 4};
  EXPECT_EQ(ReflectionPixels(pixel, 0, 1, 0, 0, 0, 0), nullptr);
}

TEST_F(MappingLines, TextureReloadFromTheStoredCopy) {
  const struct {
    int opacity, mode, r, g, b;
    int pngOpacity;
    unsigned short colour;
  } cases[] = {
      {100, 0, 0, 0, 0, 255, 0},
      {50, 2, 1, 2, 3, 127, 1 + 32 + 768},
      {0, 3, 15, 0, 15, 0, 15 + 3840},
      {250, 1, 20, -4, 7, 255, 15 + 7 * 256},  // out of range: opacity 100, colours 0 to 15
  };
  PngSlot(5, 4, 2, 10, 20, 30);
  for (const auto& c : cases) {
    SCOPED_TRACE("opacity " + std::to_string(c.opacity));
    GetTextureScene(&Scene, 5, c.opacity, c.mode, c.r, c.g, c.b);
    const TextureSlot& t = Scene.Textures[5];
    EXPECT_EQ(PNG_Opacity, c.pngOpacity);
    ASSERT_TRUE(t.Pixels);
    EXPECT_EQ(t.Width, 4);
    EXPECT_EQ(t.Height, 2);
    EXPECT_EQ(t.HasAlpha, 0);
    EXPECT_EQ(t.Opacity, c.opacity > 100 ? 100 : c.opacity);
    EXPECT_EQ(t.GlowMode, c.mode);
    EXPECT_EQ(t.GlowColour, c.colour);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(t.Pixels[4 * i], 10);
      EXPECT_EQ(t.Pixels[4 * i + 2], 30);
      EXPECT_EQ(t.Pixels[4 * i + 3], c.pngOpacity) << i;
    }
  }
  // Pixels the slot does not own stay with their owner.
  unsigned char* raw = Scene.Textures[5].Pixels;
  Scene.RawTexturesMode = 1;
  GetTextureScene(&Scene, 5, 100, 0, 0, 0, 0);
  Scene.RawTexturesMode = 0;
  EXPECT_NE(Scene.Textures[5].Pixels, raw);
  EXPECT_EQ(raw[0], 10);
  free(raw);

  // A picture with alpha keeps its own; a grey one becomes four bytes a pixel.
  PngSlot(7, 2, 2, 40, 50, 60, RGBA);
  GetTextureScene(&Scene, 7, 50, 0, 0, 0, 0);
  ASSERT_TRUE(Scene.Textures[7].Pixels);
  EXPECT_EQ(Scene.Textures[7].HasAlpha, 1);
  EXPECT_EQ(Scene.Textures[7].Pixels[1], 50);
  EXPECT_EQ(Scene.Textures[7].Pixels[3], 9);
  PngSlot(8, 3, 1, 100, 0, 0, GREY);
  GetTextureScene(&Scene, 8, 100, 0, 0, 0, 0);
  ASSERT_TRUE(Scene.Textures[8].Pixels);
  EXPECT_EQ(Scene.Textures[8].HasAlpha, 0);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Scene.Textures[8].Pixels[4 * i + k], k < 3 ? 100 : 255) << i << k;

  // Nothing to decode, or no such slot: nothing changes.
  KeepSlot(6);
  Scene.Textures[6].Present = 1;
  Scene.Textures[6].Opacity = 77;
  GetTextureScene(&Scene, 6, 50, 2, 1, 1, 1);
  EXPECT_EQ(Scene.Textures[6].Pixels, nullptr);
  EXPECT_EQ(Scene.Textures[6].Opacity, 77);
  GetTextureScene(&Scene, 448, 50, 2, 1, 1, 1);
  GetTextureScene(&Scene, -1, 50, 2, 1, 1, 1);
  GetTextureScene(nullptr, 5, 50, 2, 1, 1, 1);
}

TEST_F(MappingLines, ReflectLinesReloadTheSlotWithItsStoredMode) {
  PngSlot(2, 2, 2, 255, 255, 255);
  Scene.Textures[2].GlowMode = 3;
  Scene.Textures[2].GlowColour = 2 + 16 * 4 + 256 * 6;
  Scene.World[0] = Quad(1);
  Scene.nbWorld = 1;
  Scene.Focus = 0;
  EXPECT_EQ(Run("FACES SETWATERREFLECT 2 50"), 1);
  const TextureSlot& t = Scene.Textures[2];
  ASSERT_TRUE(t.Pixels);
  EXPECT_EQ(t.Opacity, 50);
  EXPECT_EQ(t.Pixels[3], 127);
  EXPECT_EQ(t.GlowMode, 3);
  EXPECT_EQ(t.GlowColour, 2 + 16 * 4 + 256 * 6);
}

// Lines typed on the command line are logged, then run on the editor's scene;
// the replay of the log into the emptied scene rebuilds the same tables.
class MappingReplay : public CommandFixture {
 protected:
  static void Typed(const char* line) {
    ADDSCRIPT(line);
    script_command(line, &Scene);
  }
  // What the tables text leaves out: reflection marks, parts and planes.
  static std::string Reflections() {
    std::string s;
    for (int i = 0; i < Scene.nbWorld; ++i) {
      const CObject3D* o = Scene.World[i];
      for (int f = 0; f < o->nFaces; ++f) s += std::to_string(o->Faces[f].ref);
      for (int p = 0; p < 6; ++p) s += " " + std::to_string(o->ReflectionNb[p]) + "/" + std::to_string(o->ReflectionStep[p]);
      s += " planes " + std::to_string(o->nPlanes) + "\n";
    }
    return s;
  }
};

TEST_F(MappingReplay, TypedMappingAndSlotLinesReplayAlike) {
  const char* const lines[] = {
      "ADD CUBE 2 2 2",          "TEXTURE 12",          "TEXTUREENV 3",        "MAPPER SCALE2",
      "MAPPER ROTATELEFT90",     "ADD CUBE 1 2 3",      "MAPPER SPHERICAL",    "MAPPER SCALEYDIV2ANDHALF",
      "FACES TEXTURE GROUND 6",  "REFLECT 2 7 0.5",     "SELECTED 0",          "MAPPER CLOSE",
      "MAPPER INVERTLOCALX",     "REFLECTALL 4",        "FACES SETTEXREF 12",  "SET MAPPING FACES",
      "MAPPER ALL",              "MAPPER FOO",
  };
  for (const char* line : lines) Typed(line);
  ASSERT_EQ(Scene.nbWorld, 2);
  const std::string tables = textcommands_test::SceneTablesText(Scene), reflections = Reflections();
  Run(40213);
  EXPECT_EQ(textcommands_test::SceneTablesText(Scene), tables);
  EXPECT_EQ(Reflections(), reflections);
  ASSERT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(Scene.World[0]->Faces[0].nT, 12);
  EXPECT_EQ(Scene.World[0]->Faces[0].nT2, 3);
  EXPECT_EQ(Scene.World[0]->ReflectionNb[5], 4);
  EXPECT_EQ(Scene.World[1]->ReflectionNb[2], 7);
}

}  // namespace

namespace {

// A flat grid of n x n quads over [0, 1] x [0, 1] at y = 1 (normals up),
// mapped (x * k, z * k).
CObject3D* MappedGrid(int n, float k) {
  CObject3D* o = new CObject3D;
  o->Init((n + 1) * (n + 1), 2 * n * n);
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      CVertex& v = o->Vertices[z * (n + 1) + x];
      v.Stok = CVector{(float)x / n, 1, (float)z / n};
      v.Norm = CVector{0, 1, 0};
      v.Map.Init(v.Stok.x * k, v.Stok.z * k);
    }
  for (int z = 0, f = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      o->Faces[f++].Init(a, c, b);
      o->Faces[f++].Init(b, c, d);
    }
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].Norm = CVector{0, 1, 0};
  o->SetFaces();
  o->SetMappingFacesFromVertices();
  return o;
}

}  // namespace

TEST_F(MappingLines, MappingApproxMapsTheCurrentObjectFromThePreviousOne) {
  struct Case {
    const char* what;
    int focus, old, selection;
    bool maps;
  } cases[] = {
      {"current from previous", 1, 0, 0, true},
      {"same object", 1, 1, 0, false},
      {"no previous object", 1, -1, 0, false},
      {"multiple selection: not this row", 1, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Empty();
    Scene.World[0] = MappedGrid(30, 1.0f);
    Scene.World[1] = MappedGrid(30, 0.0f);
    Scene.nbWorld = 2;
    Scene.Focus = c.focus;
    Scene.FocusOld = c.old;
    TOGGLE_SELECTION = c.selection;
    const std::vector<float> before = Maps(Scene.World[1]);
    const int r = Run("MAPPING APPROX 20");
    CObject3D* t = Scene.World[1];
    if (!c.maps) {
      EXPECT_EQ(Maps(t), before);
      if (c.selection) EXPECT_EQ(r, 0);
      continue;
    }
    EXPECT_EQ(r, 1);
    for (int i = 0; i < t->nVertices; ++i) {
      EXPECT_NEAR(t->Vertices[i].Map.u, t->Vertices[i].Stok.x, 1e-5f);
      EXPECT_NEAR(t->Vertices[i].Map.v, t->Vertices[i].Stok.z, 1e-5f);
    }
  }
}

// COLORMAP bakes the previous object's look into a new slot for the current
// one at the resolution of word 1: the unit grid's one chart spans 1 / sqrt 2
// of its diagonal, (int)(0.70711^1.17 x 128 + 1) = 86 texels (python3).
TEST_F(MappingLines, ColorMapBakesTheCurrentObjectFromThePreviousOne) {
  struct Case {
    const char* line;
    int old;
    bool bakes;
  } cases[] = {
      {"COLORMAP 128", 0, true},
      {"COLORMAP 0", 0, false},
      {"COLORMAP 128", -1, false},
      {"COLORMAP 128", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " from " + std::to_string(c.old));
    Empty();
    SceneSlotsBind(&Scene);
    PatternTexture(0, 16, 16, 255);
    Scene.World[0] = MappedGrid(4, 1.0f);
    Scene.World[1] = MappedGrid(4, 1.0f);
    Scene.nbWorld = 2;
    Scene.Focus = 1;
    Scene.FocusOld = c.old;
    TOGGLE_SELECTION = 0;
    const std::vector<float> before = Maps(Scene.World[1]);
    EXPECT_EQ(Run(c.line), 1);
    CObject3D* t = Scene.World[1];
    if (c.bakes) {
      ASSERT_NE(Scene.Textures[1].Pixels, nullptr);
      EXPECT_EQ(lroundf(texcoo[0].w * Scene.Textures[1].Width), 86);
      for (int i = 0; i < t->nFaces; ++i) EXPECT_EQ(t->Faces[i].nT, 1);
    } else {
      EXPECT_EQ(Scene.Textures[1].Pixels, nullptr);
      EXPECT_EQ(Maps(t), before);
    }
    FreeTextureSlots();
    SceneSlotsBind(nullptr);
  }
}

TEST_F(MappingLines, MappingApproxLeavesATargetAloneWhenTheSourceHasNoFaces) {
  Scene.World[0] = new CObject3D;
  Scene.World[0]->Init(3, 0);
  Scene.World[1] = MappedGrid(4, 0.0f);
  Scene.nbWorld = 2;
  Scene.Focus = 1;
  Scene.FocusOld = 0;
  const std::vector<float> before = Maps(Scene.World[1]);
  EXPECT_EQ(Run("MAPPING APPROX 8"), 1);
  EXPECT_EQ(Maps(Scene.World[1]), before);
}

namespace {

// A unit cube mapped around its vertical axis, its faces on slot 0.
CObject3D* MappedCube() {
  CObject3D* o = Cube(1);
  o->CylindricalMapping();
  o->SetMappingFacesFromVertices();
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 0;
  return o;
}

}  // namespace

// IMPOSTOR TEXTURE and ETOILE TEXTURE append the selected object's companion
// (box meshes, crossed planes) turned inside out as "IMPTEX", bake its texture
// from the object at the size of word 2 into a new slot and select it among the
// added objects. The expected companion and texture are made by the same calls
// on a copy.
TEST_F(MappingLines, TextureCompanionsAreAppendedBakedAndSelected) {
  struct Case {
    const char* line;
    int kind;
    bool added;  // the object is added object 1, else world object 1
    int size;    // the baked size the line gives; below 1: no texture
  } cases[] = {
      {"IMPOSTOR TEXTURE 64", 1, false, 64},
      {"IMPOSTOR TEXTURE 16", 1, false, 16},
      {"ETOILE TEXTURE 64", 2, false, 64},
      {"ETOILE TEXTURE 32", 2, true, 32},
      {"IMPOSTOR TEXTURE", 1, true, 0},
      {"ETOILE TEXTURE -4", 2, false, -4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    SceneSlotsBind(&Scene);
    PatternTexture(0, 16, 16, 255);
    // The companion and texture the line should give, made first.
    CObject3D* source = MappedCube();
    const int k = c.added ? 2 : 0;
    CreateNavMeshPOB2(1, source, c.kind, c.added);
    ASSERT_EQ(Scene.nbAdded, 1);
    CObject3D* expected = Scene.Added[0];
    Scene.Added[0] = nullptr;
    Scene.nbAdded = 0;
    expected->InverseOrientation();
    const int slot = GenerateTextureFromVerticesColorRefTotal(expected, source, c.size);
    ASSERT_EQ(slot >= 0, c.size >= 1);
    const std::vector<float> maps = Maps(expected);
    const int width = slot >= 0 ? Scene.Textures[slot].Width : 0, height = slot >= 0 ? Scene.Textures[slot].Height : 0;
    FreeTextureSlots();
    PatternTexture(0, 16, 16, 255);

    MakeScene(2, c.added ? 2 : 0);
    CObject3D*& at = c.added ? Scene.Added[1] : Scene.World[1];
    DeleteObject(at);
    at = source;
    Scene.Focus = 1;
    TOGGLE_ADDED = c.added;
    TOGGLE_SELECTION = 0;
    EXPECT_EQ(Run(c.line), 1);
    ASSERT_EQ(Scene.nbAdded, k + 1);
    CObject3D* made = Scene.Added[k];
    EXPECT_STREQ(made->Name, "IMPTEX");
    EXPECT_EQ(Scene.Focus, k);
    EXPECT_EQ(TOGGLE_ADDED, 1);
    ExpectSameMesh(made, expected);
    EXPECT_EQ(Maps(made), maps);
    if (slot >= 0) {
      ASSERT_NE(Scene.Textures[1].Pixels, nullptr);
      EXPECT_EQ(Scene.Textures[1].Width, width);
      EXPECT_EQ(Scene.Textures[1].Height, height);
      for (int f = 0; f < made->nFaces; ++f) EXPECT_EQ(made->Faces[f].nT, 1) << f;
    } else {
      EXPECT_FALSE(Scene.Textures[1].Present);
    }
    DeleteObject(expected);
    FreeTextureSlots();
    SceneSlotsBind(nullptr);
  }
}

// Without a selected object, with multiple selection, for an object that
// gives no companion (no faces) or one with a corner outside its vertex array,
// the lines change nothing and end with 0.
TEST_F(MappingLines, TextureCompanionsNeedAnObjectThatGivesOne) {
  struct Case {
    const char* what;
    int focus, selection;
    bool empty;
    int corner;  // a face corner set to this index, or 0
  } cases[] = {
      {"no selected object", -1, 0, false, 0},
      {"multiple selection", 1, 1, false, 0},
      {"an object without faces", 1, 0, true, 0},
      {"a corner past the vertex array", 1, 0, false, 1000},
      {"a negative corner", 1, 0, false, -1},
  };
  for (const Case& c : cases) {
    for (const char* line : {"IMPOSTOR TEXTURE 64", "ETOILE TEXTURE 64"}) {
      SCOPED_TRACE(std::string(c.what) + ": " + line);
      Empty();
      SceneSlotsBind(&Scene);
      PatternTexture(0, 16, 16, 255);
      MakeScene(2, 0);
      DeleteObject(Scene.World[1]);
      Scene.World[1] = c.empty ? new CObject3D : MappedCube();
      if (c.corner) Scene.World[1]->Faces[3].v1 = c.corner;
      Scene.Focus = c.focus;
      TOGGLE_SELECTION = c.selection;
      const std::string before = SceneTablesText(Scene);
      EXPECT_EQ(Run(line), 0);
      EXPECT_EQ(SceneTablesText(Scene), before);
      EXPECT_EQ(Scene.nbAdded, 0);
      EXPECT_EQ(Scene.Focus, c.focus);
      EXPECT_EQ(TOGGLE_ADDED, 0);
      EXPECT_FALSE(Scene.Textures[1].Present);
      FreeTextureSlots();
      SceneSlotsBind(nullptr);
    }
  }
}
