// Spray painting: the stamp against its python transcription, the brush's
// known answers, the frame (window, straight strokes, flood, undo snapshots,
// view turn), the colour pick, the hit mapping and the save before a file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/selection/spray.h"
#include "editor/state/extra_input.h"
#include "editor/state/extra_modes.h"
#include "editor/state/extra_overlays.h"
#include "editor/state/interface.h"
#include "editor/state/painting.h"
#include "editor/state/sprayundo.h"
#include "render/textureslot.h"
#include "tests/editor/viewport/view_fixture.h"
#include "tests/support/fixture.h"

namespace spray_test {

enum { SLOT = 300, SLOT2 = 301, SIZE = 64, KEY_SHIFT = 329, KEY_CONTROL = 332 };

struct Corner {
  CVector p;
  float u, v;
};

// An object of the corners and faces (slot per face), normals toward the camera.
CObject3D* Mesh(const std::vector<Corner>& corners, const std::vector<std::vector<int>>& faces,
                const std::vector<int>& slots) {
  CObject3D* o = new CObject3D;
  o->Init((int)corners.size(), (int)faces.size());
  for (size_t i = 0; i < corners.size(); ++i) {
    o->Vertices[i].Stok = corners[i].p;
    o->Vertices[i].Map.x = corners[i].u;
    o->Vertices[i].Map.y = corners[i].v;
  }
  for (size_t f = 0; f < faces.size(); ++f) {
    o->Faces[f].Init(faces[f][0], faces[f][1], faces[f][2]);
    o->Faces[f].Norm = CVector{0, 0, -1};
    o->Faces[f].nT = (short)slots[f];
    o->Faces[f].tag2 = o->Faces[f].tag3 = 0;
  }
  o->SetFaces();
  o->SetF012();
  o->Coo = CVector{0, 0, 0};
  o->Rot = CVector{0, 0, 0};
  o->Impostor = -1;
  o->Status = 0;
  o->Calculate();
  return o;
}

// The matrices a brush application loads before its ray.
void ApplicationView() {
  Render.SetProjection(RENDERX, RENDERY);
  Render.LoadViewMatrix(MVIEW);
  Render.LoadWorldMatrixId();
}

// The world point at depth z on the ray through pixel (x, y).
CVector Unproject(float x, float y, float z) {
  ApplicationView();
  const CVector p = Render.PickVecteur(x, y, RENDERX, RENDERY);
  return p * (z / p.z);
}

// The pixel whose ray meets world point p (the camera at the origin, the
// identity view): the pick's direction is affine in the pixel.
void PixelOf(const CVector& p, int* sx, int* sy) {
  ApplicationView();
  const CVector o = Render.PickVecteur(0, 0, RENDERX, RENDERY);
  const CVector dx = Render.PickVecteur(1, 0, RENDERX, RENDERY) - o;
  const CVector dy = Render.PickVecteur(0, 1, RENDERX, RENDERY) - o;
  *sx = (int)std::lround((p.x / p.z * o.z - o.x) / dx.x);
  *sy = (int)std::lround((p.y / p.z * o.z - o.y) / dy.y);
}

class Spray : public ViewTest {
 protected:
  CObject3D* object = nullptr;
  // The brush settings as the test found them.
  int width = 0;
  float opacity = 0, window[2] = {0, 0};
  CVector4 colour = {0, 0, 0, 0};

  void SetUp() override {
    ViewTest::SetUp();
    width = SPRAY_WIDTH;
    opacity = SPRAY_OPACITY;
    colour = SPRAY_COLOR;
    window[0] = sprayeditmania[0];
    window[1] = sprayeditmania[1];
    SceneSlotsBind(&Scene);
    SPRAY_WIDTH = 16;
    SPRAY_OPACITY = 1.0f;
    SPRAY_COLOR = CVector4{0.8f, 0.3f, 0.1f, 1.0f};
    SPRAY_MANIA = 1;
    SPRAY_UPDATE = 0;
    sprayeditmania[0] = sprayeditmania[1] = -5000;
    MAINTAIN_SPRAY_MANIA_X = MAINTAIN_SPRAY_MANIA_Y = -1;
    MAINSEL = 0;
  }
  void TearDown() override {
    FreeSprayUndo();
    ListTEX.Free();
    ListUpdateTextures.Free();
    SPRAY_MANIA = 0;
    SPRAY_UPDATE = 0;
    SPRAY_WIDTH = width;
    SPRAY_OPACITY = opacity;
    SPRAY_COLOR = colour;
    sprayeditmania[0] = window[0];
    sprayeditmania[1] = window[1];
    MAINTAIN_SPRAY_MANIA_X = MAINTAIN_SPRAY_MANIA_Y = -1;
    NT_NUM_BUMPMAP = -1;
    TAG_BUMP_COLOR_SPRAY_FACE = -1;
    TAG_BUMP_COLOR_SPRAY_BASE_OBJECT = TAG_BUMP_COLOR_SPRAY_OBJ = nullptr;
    for (int s : {SLOT, SLOT2}) {
      for (TextureSlot* t : {&Scene.Textures[s], &Scene.BumpMaps[s]}) {
        if (t->Present) Render.FreeTexture(s);
        free(t->Pixels);
        free(t->Packed);
        free(t->NormalMap);
        memset(t, 0, sizeof *t);
      }
      Scene.TextureUpdates[s].TextureChanged = Scene.TextureUpdates[s].BumpChanged = 0;
    }
    SceneSlotsBind(nullptr);
    ViewTest::TearDown();
  }

  // The 8 x 8 two-colour squares of the transcription (solid: one colour).
  static void Texture(int s, int size, bool solid = false) {
    TextureSlot& t = Scene.Textures[s];
    t.Pixels = (unsigned char*)malloc(4 * (size_t)size * size);
    t.Width = t.Height = size;
    t.Present = 1;
    for (int i = 0; i < size * size; ++i) {
      const bool a = solid || (i % size / 8 + i / size / 8) % 2 == 0;
      const unsigned char c[4] = {200, 40, 60, 200}, d[4] = {30, 150, 90, 100};
      memcpy(t.Pixels + 4 * i, a ? c : d, 4);
    }
  }
  static void Bump(int s, int size) {
    TextureSlot& t = Scene.BumpMaps[s];
    t.Pixels = (unsigned char*)malloc((size_t)size * size);
    t.Width = t.Height = size;
    t.Present = 1;
    for (int i = 0; i < size * size; ++i) t.Pixels[i] = (i % size / 8 + i / size / 8) % 2 == 0 ? 100 : 180;
  }
  void Select(CObject3D* o) {
    object = o;
    Scene.nbWorld = 0;
    AddWorld(o);
    Scene.Focus = 0;
  }
  // The transcription's quad: mapping (0.1 .. 0.9) squared, face 0 the region.
  void TranscriptionQuad() {
    const float a = 0.1f, b = 0.9f;
    Select(Mesh({{{0, 0, 5}, a, a}, {{1, 0, 5}, b, a}, {{1, 1, 5}, b, b}, {{0, 1, 5}, a, b}}, {{0, 1, 2}, {0, 2, 3}},
                {SLOT, SLOT}));
    object->Faces[0].tag3 = 1;
    TAG_BUMP_COLOR_SPRAY_BASE_OBJECT = object;
  }
  // A quad at depth 5 over pixels (ox, oy) +- 300 mapped so that pixel (x, y)
  // lands on texel (x - ox, y - oy) of a size x size slot; faces use slots[0], slots[1].
  void ViewQuad(int ox, int oy, int size, std::vector<int> slots = {SLOT, SLOT}) {
    std::vector<Corner> c;
    const int px[4] = {ox - 300, ox + 300, ox + 300, ox - 300}, py[4] = {oy - 300, oy - 300, oy + 300, oy + 300};
    for (int k = 0; k < 4; ++k)
      c.push_back({Unproject((float)px[k], (float)py[k], 5), (px[k] - ox + 0.5f) / size, (py[k] - oy + 0.5f) / size});
    Select(Mesh(c, {{0, 1, 2}, {0, 2, 3}}, slots));
  }
  static const unsigned char* Texel(int s, int x, int y) {
    const TextureSlot& t = Scene.Textures[s];
    return t.Pixels + 4 * ((size_t)y * t.Width + x);
  }
  static void Frame(int x, int y, int left) {
    xMouse = x;
    yMouse = y;
    Bouton[0] = left;
    Spraymania();
  }
  // The undo key in spray mode: one step of every slot of the current layer.
  static void UndoKey() {
    for (int s = 0; s < SPRAY_SLOTS; ++s) undo_manager[s][TAG_BUMP_TEXTURE == 1 ? 1 : 0].undo(1);
  }
};

TEST_F(Spray, StampEqualsTranscription) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    float opacity;
    CVector4 colour;
    float u, v;
    int layer;  // 0 texture, 1 bump, 2 flood
  } cases[] = {
      {"plain", {}, 1.0f, {0.8f, 0.3f, 0.1f, 1}, 0.3f, 0.6f, 0},
      {"plain_half", {}, 0.5f, {0.8f, 0.3f, 0.1f, 1}, 0.3f, 0.6f, 0},
      {"wrapped", {}, 1.0f, {0.8f, 0.3f, 0.1f, 1}, -0.85f, 0.6f, 0},
      {"alpha", {KEY_CONTROL}, 1.0f, {0.8f, 0.3f, 0.1f, 1}, 0.3f, 0.6f, 0},
      {"alpha_half", {KEY_CONTROL}, 0.5f, {0.8f, 0.3f, 0.1f, 1}, 0.3f, 0.6f, 0},
      {"alpha_colourise", {KEY_CONTROL, 'w'}, 1.0f, {0.8f, 0.3f, 0.1f, 1}, 0.3f, 0.6f, 0},
      {"brighten", {'x'}, 1.0f, {0.8f, 0.3f, 0.1f, 1}, 0.3f, 0.6f, 0},
      {"darken", {'X'}, 0.2f, {0.8f, 0.3f, 0.1f, 1}, 0.3f, 0.6f, 0},
      {"colourise", {'W'}, 1.0f, {0.2f, 0.6f, 0.9f, 1}, 0.3f, 0.6f, 0},
      {"colourise_black", {'w'}, 1.0f, {0, 0, 0, 1}, 0.3f, 0.6f, 0},
      {"coplanar", {KEY_SHIFT}, 1.0f, {0.8f, 0.3f, 0.1f, 1}, 0.5f, 0.5f, 0},
      {"bump_dig", {}, 0.5f, {0.8f, 0.3f, 0.1f, 1}, 0.3f, 0.6f, 1},
      {"bump_raise", {}, 0.51f, {0.8f, 0.3f, 0.1f, 1}, 0.3f, 0.6f, 1},
      {"flood", {}, 1.0f, {0.8f, 0.3f, 0.1f, 1}, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture(SLOT, SIZE);
    Bump(SLOT, SIZE);
    TranscriptionQuad();
    memset(TabKeys, 0, sizeof TabKeys);
    for (int k : c.keys) TabKeys[k] = 1;
    SPRAY_OPACITY = c.opacity;
    SPRAY_COLOR = c.colour;
    if (c.layer == 2) {
      FloodTexture(object);
    } else {
      for (int f = 0; f < 2; ++f) {
        TAG_BUMP_COLOR_SPRAY_FACE = f;
        if (c.layer == 1)
          PatchBumpMap(SLOT, c.u, c.v);
        else
          PatchTexture(SLOT, c.u, c.v);
      }
    }
    const bool bump = c.layer == 1;
    const std::vector<unsigned char> want =
        ReadFixture(std::string("painting/stamp/") + c.name + (bump ? ".gray" : ".rgba"));
    const TextureSlot& t = bump ? Scene.BumpMaps[SLOT] : Scene.Textures[SLOT];
    ASSERT_EQ(want.size(), (size_t)SIZE * SIZE * (bump ? 1 : 4));
    EXPECT_EQ(memcmp(want.data(), t.Pixels, want.size()), 0);
    // Each stamped slot is listed once for the frame's snapshot and for the file.
    EXPECT_EQ(ListTEX.Length, 1);
    EXPECT_EQ(ListUpdateTextures.Length, 1);
    FreeSprayUndo();
    ListTEX.Free();
    ListUpdateTextures.Free();
    free(Scene.Textures[SLOT].Pixels);
    free(Scene.BumpMaps[SLOT].Pixels);
    Scene.Textures[SLOT].Pixels = Scene.BumpMaps[SLOT].Pixels = nullptr;
    EmptyEditorScene();
  }
}

TEST_F(Spray, BrushCentreAndReach) {
  // A face whose mapping covers the whole texture: the face limit passes all.
  struct Case {
    const char* name;
    int key, size, bump;
    float opacity, u;
    CVector4 colour;
    int fill;  // every byte of the slot, -1: the solid colour
    int cx, channel, before, after;
    bool whole;  // every texel nearer than the radius changes
  } cases[] = {
      {"radius 16 reaches every texel nearer than 16", 0, 64, 0, 1.0f, 0.5f, {1, 1, 1, 1}, 0, 32, 0, 0, 255, true},
      {"alpha at opacity 1 adds 16", KEY_CONTROL, 64, 0, 1.0f, 0.5f, {0.8f, 0.3f, 0.1f, 1}, -1, 32, 3, 200, 216, false},
      {"alpha at opacity 0.5 unchanged", KEY_CONTROL, 64, 0, 0.5f, 0.5f, {0.8f, 0.3f, 0.1f, 1}, -1, 32, 3, 200, 200,
       true},
      {"bump at 0.5 digs", 0, 64, 1, 0.5f, 0.5f, {1, 0, 0, 1}, 100, 32, 0, 100, 76, false},
      {"bump at 0.51 raises", 0, 64, 1, 0.51f, 0.5f, {1, 0, 0, 1}, 100, 32, 0, 100, 124, false},
      {"u -0.25 wraps to column 192", 0, 256, 0, 1.0f, -0.25f, {0.8f, 0.3f, 0.1f, 1}, -1, 192, 0, 200, 204, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture(SLOT, c.size, true);
    Bump(SLOT, c.size);
    TextureSlot& t = c.bump ? Scene.BumpMaps[SLOT] : Scene.Textures[SLOT];
    const int bytes = c.bump ? 1 : 4;
    if (c.fill >= 0) memset(t.Pixels, c.fill, (size_t)c.size * c.size * bytes);
    Select(Mesh({{{0, 0, 5}, -2, -2}, {{1, 0, 5}, 3, -2}, {{1, 1, 5}, 3, 3}}, {{0, 1, 2}}, {SLOT}));
    memset(TabKeys, 0, sizeof TabKeys);
    TabKeys[c.key] = c.key != 0;
    SPRAY_OPACITY = c.opacity;
    SPRAY_COLOR = c.colour;
    TAG_BUMP_COLOR_SPRAY_FACE = 0;
    const int cy = c.size / 2;
    if (c.bump)
      PatchBumpMap(SLOT, c.u, 0.5f);
    else
      PatchTexture(SLOT, c.u, 0.5f);
    auto at = [&](int x, int y) { return (int)t.Pixels[((size_t)y * c.size + x) * bytes + c.channel]; };
    EXPECT_EQ(at(c.cx, cy), c.after);
    int changed = 0, disc = 0;
    for (int y = 0; y < c.size; ++y)
      for (int x = 0; x < c.size; ++x) {
        const int dx = x - c.cx, dy = y - cy;
        const bool near = dx * dx + dy * dy < 256;
        disc += near;
        changed += at(x, y) != c.before;
        if (!near) {
          ASSERT_EQ(at(x, y), c.before) << x << " " << y;
        }
      }
    if (c.whole) {
      EXPECT_EQ(changed, c.after == c.before ? 0 : disc);
    }
    // The store was told of the 33 x 33 square around the centre.
    const undo_spray_mgr& store = undo_manager[SLOT][c.bump];
    EXPECT_EQ(store.dirtyX0, c.cx - 16);
    EXPECT_EQ(store.dirtyY1, cy + 16);
    FreeSprayUndo();
    free(Scene.Textures[SLOT].Pixels);
    free(Scene.BumpMaps[SLOT].Pixels);
    Scene.Textures[SLOT].Pixels = Scene.BumpMaps[SLOT].Pixels = nullptr;
    EmptyEditorScene();
  }
}

TEST_F(Spray, FrameWindowAndStraightStrokes) {
  Texture(SLOT, SIZE, true);
  ViewQuad(480, 352, SIZE);
  SPRAY_WIDTH = 1;  // one texel a stamp
  SPRAY_COLOR = CVector4{1, 0, 0, 1};
  auto row = [&]() {
    std::vector<int> xs;
    for (int x = 0; x < SIZE; ++x)
      if (Texel(SLOT, x, 32)[0] != 200) xs.push_back(x);
    return xs;
  };
  // A press over the spray window paints nothing but marks the frame.
  sprayeditmania[0] = 400;
  sprayeditmania[1] = 300;
  Frame(512, 384, 1);
  EXPECT_EQ(SPRAY_UPDATE, 1);
  EXPECT_TRUE(row().empty());
  sprayeditmania[0] = sprayeditmania[1] = -5000;
  // Straight strokes: the press sets the anchor only; a 10-pixel drag
  // paints at steps 0, 3, 6 and 9.
  TabKeys['w'] = 1;
  Frame(505, 384, 1);
  EXPECT_TRUE(row().empty());
  EXPECT_EQ(MAINTAIN_SPRAY_MANIA_X, 505);
  Frame(515, 384, 1);
  EXPECT_EQ(row(), (std::vector<int>{25, 28, 31, 34}));
  EXPECT_EQ(SPRAY_UPDATE, 0);
  EXPECT_EQ(Scene.TextureUpdates[SLOT].TextureChanged, 1);
  // Released with w held the anchor stays; without w it goes.
  Frame(515, 384, 0);
  EXPECT_EQ(MAINTAIN_SPRAY_MANIA_X, 515);
  TabKeys['w'] = 0;
  Frame(515, 384, 0);
  EXPECT_EQ(MAINTAIN_SPRAY_MANIA_X, -1);
  // A plain press paints where it is; the painted faces are the selection.
  Frame(520, 384, 1);
  EXPECT_NE(Texel(SLOT, 40, 32)[0], 200);
  EXPECT_EQ(object->Faces[0].tag2 + object->Faces[1].tag2, 2);
  // A miss leaves the face selection as it was.
  object->Faces[1].tag2 = 0;
  EXPECT_EQ(CalcSprayApply(0, 5, 5), -1);
  EXPECT_EQ(object->Faces[0].tag2, 1);
  EXPECT_EQ(object->Faces[1].tag2, 0);
}

TEST_F(Spray, SpaceFloodsOncePerPressAndBumpStampsEveryFace) {
  // Two faces of their own slots, not neighbours: the flood and the space
  // stamp reach the second one only through the coplanar walk or "every face".
  Texture(SLOT, SIZE, true);
  Texture(SLOT2, SIZE, true);
  Bump(SLOT, SIZE);
  Bump(SLOT2, SIZE);
  ViewQuad(480, 352, SIZE, {SLOT, SLOT2});
  TabKeys[' '] = 1;
  Frame(512, 384, 1);
  EXPECT_EQ(TabKeys[' '], 0);  // once per press
  // The region is both faces: each slot filled over its triangle, far from the brush.
  EXPECT_EQ(Texel(SLOT, 60, 2)[0], 204);
  EXPECT_EQ(Texel(SLOT2, 2, 60)[0], 204);
  EXPECT_EQ(Texel(SLOT, 2, 60)[0], 200);
  EXPECT_EQ(Texel(SLOT, 60, 2)[3], 200);  // alpha kept
  // Each filled slot has its frame snapshot: one undo takes both fills back.
  EXPECT_EQ(undo_manager[SLOT][0].count, 2);
  EXPECT_EQ(undo_manager[SLOT2][0].count, 2);
  UndoKey();
  EXPECT_EQ(Texel(SLOT, 60, 2)[0], 200);
  EXPECT_EQ(Texel(SLOT2, 2, 60)[0], 200);
  // In bump mode space stamps every face, around the same mapping point.
  TAG_BUMP_TEXTURE = 1;
  object->Faces[0].f01 = object->Faces[0].f12 = object->Faces[0].f20 = -1;
  object->Faces[1].f01 = object->Faces[1].f12 = object->Faces[1].f20 = -1;
  TabKeys[' '] = 1;
  SPRAY_OPACITY = 1.0f;
  Frame(512, 384, 1);
  EXPECT_GT(Scene.BumpMaps[SLOT].Pixels[32 * SIZE + 32], 100);
  EXPECT_GT(Scene.BumpMaps[SLOT2].Pixels[32 * SIZE + 32], 100);
  EXPECT_EQ(Scene.TextureUpdates[SLOT2].BumpChanged, 1);
  EXPECT_EQ(undo_manager[SLOT2][1].count, 1);
  EXPECT_EQ(ListUpdateTextures.Length, 2);
}

TEST_F(Spray, FloodOfFarMappingStaysInTheImage) {
  // Mapping far beyond the texture fills all of it at bounded cost; a face
  // whose mapping is not finite fills nothing.
  struct Case {
    float far;
    int red;
  } cases[] = {{1000.0f, 204}, {1.0e7f, 204}, {std::nanf(""), 200}};
  for (const Case& c : cases) {
    Texture(SLOT, SIZE, true);
    Select(Mesh({{{0, 0, 5}, -c.far, -c.far}, {{1, 0, 5}, c.far, -c.far}, {{1, 1, 5}, 0, c.far}}, {{0, 1, 2}}, {SLOT}));
    object->Faces[0].tag3 = 1;
    FloodTexture(object);
    for (int y = 0; y < SIZE; y += 9)
      for (int x = 0; x < SIZE; x += 9) {
        ASSERT_EQ(Texel(SLOT, x, y)[0], c.red) << c.far << " " << x << " " << y;
        ASSERT_EQ(Texel(SLOT, x, y)[3], 200);
      }
    FreeSprayUndo();
    free(Scene.Textures[SLOT].Pixels);
    Scene.Textures[SLOT].Pixels = nullptr;
    EmptyEditorScene();
  }
}

TEST_F(Spray, FaceFloodsStopAtDepthAndAtBends) {
  // A strip of 12 faces, each the next one's neighbour; `bent` tilts one.
  struct Case {
    bool coplanar;
    int bent;
    int marked;
  } cases[] = {{false, -1, 8}, {true, -1, 8}, {true, 3, 3}, {false, 3, 8}};
  for (const Case& c : cases) {
    std::vector<Corner> corners;
    std::vector<std::vector<int>> faces;
    for (int i = 0; i < 14; ++i) corners.push_back({{(float)i, (float)(i % 2), 5}, 0, 0});
    for (int i = 0; i < 12; ++i) faces.push_back({i, i + 1, i + 2});
    CObject3D* o = Mesh(corners, faces, std::vector<int>(12, SLOT));
    for (int i = 0; i < 12; ++i) {
      o->Faces[i].f01 = i + 1 < 12 ? i + 1 : -1;
      o->Faces[i].f12 = i - 1;
      o->Faces[i].f20 = -1;
    }
    if (c.bent >= 0) o->Faces[c.bent].Norm = CVector{0, 0.6f, -0.8f};
    if (c.coplanar)
      SPRAYTagCoplanarFaces(0, o, 0, 0, 1);
    else
      SPRAYTagNearToNearFaces(0, o, 0, 0, 1);
    int marked = 0;
    for (int i = 0; i < 12; ++i) marked += c.coplanar ? o->Faces[i].tag3 : o->Faces[i].tag2;
    EXPECT_EQ(marked, c.marked) << c.coplanar << " " << c.bent;
    o->Free();
    delete o;
  }
}

TEST_F(Spray, HitMappingOnEveryPlane) {
  struct Case {
    const char* name;
    bool through;  // the plane passes through the shifted origin
    bool finite;
    int result;
  } cases[] = {
      {"plane clear of the origin", false, true, 0},
      {"plane through the shifted origin", true, true, 0},
      {"mapping not finite", false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture(SLOT, SIZE, true);
    // y of the corners in -1 .. 1: the shift is 2; the tilted plane z = -2.5 (y - 2)
    // contains (0, 2, 0).
    auto z = [&](float y) { return c.through ? -2.5f * (y - 2) : 5.0f; };
    const float nan = std::nanf("");
    std::vector<Corner> k = {{{-1, -1, z(-1)}, 0, 0}, {{1, -1, z(-1)}, 1, 0}, {{1, 1, z(1)}, 1, 1},
                             {{-1, 1, z(1)}, 0, c.finite ? 1 : nan}};
    Select(Mesh(k, {{0, 1, 2}, {0, 2, 3}}, {SLOT, SLOT}));
    if (c.through)
      for (int f = 0; f < 2; ++f) object->Faces[f].Norm = CVector{0, -0.92847669f, -0.37139068f};
    object->Calculate();
    // Aim at the world point (0.3, 0.42) of the plane.
    int sx = 0, sy = 0;
    PixelOf(CVector{0.3f, 0.42f, z(0.42f)}, &sx, &sy);
    ASSERT_EQ(CalcSprayApply(0, sx, sy), c.result);
    if (c.result < 0) {
      EXPECT_EQ(ListUpdateTextures.Length, 0);
      EmptyEditorScene();
      continue;
    }
    // Mapping (x + 1) / 2, (y + 1) / 2 at the hit: texel (41, 45).
    const int fx = 41, fy = 45;
    EXPECT_NE(Texel(SLOT, fx, fy)[0], 200);
    EXPECT_EQ(Texel(SLOT, fx + 18, fy)[0], 200);
    EXPECT_EQ(Texel(SLOT, fx, fy - 18)[0], 200);
    FreeSprayUndo();
    ListTEX.Free();
    ListUpdateTextures.Free();
    free(Scene.Textures[SLOT].Pixels);
    Scene.Textures[SLOT].Pixels = nullptr;
    EmptyEditorScene();
  }
}

TEST_F(Spray, PickedTexelStaysInTheImage) {
  struct Case {
    int w, h;
    float u, v;
    int index;
  } cases[] = {
      {64, 64, 0.5f, 0.5f, 32 + 64 * 32},
      {64, 64, 0, 0, 63 + 64 * 63},  // UNMOD(0) is 1: the last column and row
      {64, 32, -1, -2, 63 + 64 * 31},
      {256, 256, -0.25f, 0.25f, 192 + 256 * 64},
  };
  for (const Case& c : cases) EXPECT_EQ(SprayTexelIndex(c.w, c.h, c.u, c.v), c.index) << c.u << " " << c.v;
  // On an object mapped at 0 the pick reads within the slot's pixels (ASan
  // checks), and the button and the pick keys are released.
  Texture(SLOT, SIZE, true);
  ViewQuad(480, 352, SIZE);
  for (int k = 0; k < object->nVertices; ++k) object->Vertices[k].Map = CVector2{0, 0};
  TabKeys['c'] = TabKeys['C'] = 1;
  Frame(512, 384, 1);
  EXPECT_EQ(Bouton[0], 0);
  EXPECT_EQ(TabKeys['c'] + TabKeys['C'], 0);
  EXPECT_EQ(Texel(SLOT, 32, 32)[0], 200);  // nothing painted
  // The texel read becomes the brush colour and the picked swatch.
  unsigned char* last = const_cast<unsigned char*>(Texel(SLOT, SIZE - 1, SIZE - 1));
  last[0] = 10, last[1] = 200, last[2] = 30;
  TabKeys['c'] = 1;
  Frame(512, 384, 1);
  const float want[3] = {10 / 255.0f, 200 / 255.0f, 30 / 255.0f};
  const float got[3] = {SPRAY_COLOR.x, SPRAY_COLOR.y, SPRAY_COLOR.z};
  const float picked[3] = {ColorPicked.x, ColorPicked.y, ColorPicked.z};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(got[k], want[k], 1e-6f) << k;
    EXPECT_NEAR(picked[k], want[k], 1e-6f) << k;
  }
}

TEST_F(Spray, RightButtonTurnsTheView) {
  axMouse = 500;
  ayMouse = 380;
  Scene.CamXDep = 10;
  Scene.CamYDep = 20;
  xMouse = 503;
  yMouse = 378;
  Bouton[1] = 1;
  activated = 0;
  Spraymania();
  EXPECT_EQ(Scene.CamXDep, 22);
  EXPECT_EQ(Scene.CamYDep, 12);
  EXPECT_EQ(POS_XDEPYDEP, 8);
  EXPECT_EQ(MegaBoutonGaucheReleased, -20);
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(axMouse, 503);
  EXPECT_EQ(ayMouse, 378);
  Bouton[1] = 0;
}

TEST_F(Spray, UndoKeyGivesBackTheSavedFile) {
  for (int bump : {0, 1}) {
    SCOPED_TRACE(bump ? "bump" : "texture");
    TempDir dir;
    Texture(SLOT, SIZE);
    Bump(SLOT, SIZE);
    ViewQuad(480, 352, SIZE);
    TAG_BUMP_TEXTURE = bump;
    UpdateTextureAfterPaintingOrPaste(SLOT);
    const std::vector<unsigned char> S0 = SavedScene(dir, "s0.qel");
    const TextureSlot& t = bump ? Scene.BumpMaps[SLOT] : Scene.Textures[SLOT];
    const size_t bytes = (size_t)SIZE * SIZE * (bump ? 1 : 4);
    const std::vector<unsigned char> base(t.Pixels, t.Pixels + bytes);
    for (int x : {500, 520, 540}) Frame(x, 384, 1);
    Frame(540, 384, 0);
    ASSERT_NE(memcmp(base.data(), t.Pixels, bytes), 0);
    // The save while the tool is on writes the painted pixels, and keeps the list.
    SprayBeforeSave();
    EXPECT_EQ(ListUpdateTextures.Length, 1);
    EXPECT_NE(SavedScene(dir, "s1.qel"), S0);
    // The undo key held over frames 1, 16 and 31: three steps.
    for (int k = 0; k < 3; ++k) UndoKey();
    EXPECT_EQ(memcmp(base.data(), t.Pixels, bytes), 0);
    SprayBeforeSave();
    EXPECT_EQ(SavedScene(dir, "s2.qel"), S0);
    FreeSprayUndo();
    ListUpdateTextures.Free();
    for (TextureSlot* s : {&Scene.Textures[SLOT], &Scene.BumpMaps[SLOT]}) {
      free(s->Pixels);
      free(s->Packed);
      free(s->NormalMap);
      s->Pixels = s->Packed = s->NormalMap = nullptr;
      s->PackedSize = 0;
    }
    EmptyEditorScene();
    Scene.Renderer = &Render;
  }
}

TEST_F(Spray, SaveFrontEndRunsTheHookFirst) {
  // Off the tool, the painted slots are left as they are; on it they are
  // compressed again.
  Texture(SLOT, SIZE);
  ListUpdateTextures.Add(SLOT);
  SPRAY_MANIA = 0;
  SprayBeforeSave();
  EXPECT_EQ(Scene.Textures[SLOT].Packed, nullptr);
  SPRAY_MANIA = 1;
  SprayBeforeSave();
  EXPECT_NE(Scene.Textures[SLOT].Packed, nullptr);
  EXPECT_EQ(ListUpdateTextures.Length, 1);
  static int calls;
  calls = 0;
  BeforeSaveHook = [] { ++calls; };
  TempDir dir;
  DoSaveQEL(dir.File("scene").c_str());
  EXPECT_EQ(calls, 1);
  BeforeSaveHook = SprayBeforeSave;
}

}  // namespace spray_test
