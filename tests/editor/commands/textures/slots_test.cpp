// The texture slot and clipboard commands of the texture strip: mirrors and
// quarter turns, repeats, duplicating, copy and paste, the alpha paste,
// tiling, duplicate removal, the mapping scatter and the impostor cube.
#include <math.h>

#include <functional>

#include "foundation/random.h"          // Required for: pos_RAND
#include "modelling/scene/slotedits.h"  // Required for: temp_texture, OP_TEXTURES, ApplyPendingTextureOperation()
#include "texture_fixture.h"

namespace slots_test {

enum { SLOT = 4, OTHER = 6, FLIP_X = 15757, FLIP_Y = 15758, ROTATE = 15759, UNDO = 16087, DUPLICATE = 16088,
       COPY = 15776, PASTE = 15777, PASTE_ALPHA = 15849, DELETE_DUPLICATES = 15889, RACCORD = 15788,
       REPEAT = 16473, REPEAT_FLIP = 16474, DISPATCH = 16095, IMPOSTOR = 15831 };

class SlotCommands : public TextureCommandTest {
 protected:
  void SetUp() override {
    TextureCommandTest::SetUp();
    DropClipboard();
    OP_TEXTURES = TEXTURES_NOTHING_PENDING;
  }
  void TearDown() override {
    DropClipboard();
    OP_TEXTURES = TEXTURES_NOTHING_PENDING;
    TextureCommandTest::TearDown();
  }
  // The clipboard as before the first copy.
  static void DropClipboard() {
    for (TextureSlot** c : {&temp_texture, &temp_bump}) {
      if (*c) free((*c)->Pixels);
      free(*c);
      *c = nullptr;
    }
  }
  // A w x h image whose texel i holds i in every byte (bpp bytes a texel).
  static Bytes Counting(int w, int h, int bpp) {
    Bytes p((size_t)w * h * bpp);
    for (size_t i = 0; i < p.size(); ++i) p[i] = (unsigned char)(i / bpp);
    return p;
  }
};

TEST_F(SlotCommands, MirrorsAndQuarterTurn) {
  // A 3 x 2 image: texel (x, y) holds 3y + x.
  struct Case {
    int id;
    std::vector<int> size;
    Bytes order;  // the texels of the result, row by row
    const char* tooltip;
  };
  const Case cases[] = {
      {FLIP_X, {3, 2}, {2, 1, 0, 5, 4, 3}, "FLIP HORIZONTAL"},
      {FLIP_Y, {3, 2}, {3, 4, 5, 0, 1, 2}, "FLIP VERTICAL"},
      {ROTATE, {2, 3}, {3, 0, 4, 1, 5, 2}, "ROTATE"},  // (x, y) to column 1 - y, row x
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tooltip);
    Reset();
    Texture(SLOT, 3, 2, Counting(3, 2, 4));
    Bump(SLOT, 3, 2, Counting(3, 2, 1));
    Pick(SLOT);
    Run(c.id);
    Bytes rgba, heights;
    for (unsigned char t : c.order) {
      rgba.insert(rgba.end(), 4, t);
      heights.push_back(t);
    }
    EXPECT_EQ(Size(Scene.Textures[SLOT]), c.size);
    EXPECT_EQ(Size(Scene.BumpMaps[SLOT]), c.size);
    EXPECT_EQ(Pixels(SLOT), rgba);
    EXPECT_EQ(Heights(SLOT), heights);
    EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{c.tooltip});
  }
}

TEST_F(SlotCommands, TurnsComeBack) {
  Texture(SLOT, 256, 128, Pattern(256, 128));
  Pick(SLOT);
  Run(ROTATE);
  EXPECT_EQ(Size(Scene.Textures[SLOT]), (std::vector<int>{128, 256}));
  for (int k = 0; k < 3; ++k) Run(ROTATE);
  EXPECT_EQ(Size(Scene.Textures[SLOT]), (std::vector<int>{256, 128}));
  EXPECT_EQ(Pixels(SLOT), Pattern(256, 128));
  Run(FLIP_X);
  EXPECT_NE(Pixels(SLOT), Pattern(256, 128));
  Run(FLIP_X);
  EXPECT_EQ(Pixels(SLOT), Pattern(256, 128));
}

TEST_F(SlotCommands, Repeats) {
  struct Case {
    int id;
    Bytes rgba;  // of a 2 x 1 image of texels 0 and 1
  };
  auto texels = [](std::vector<int> order) {
    Bytes b;
    for (int t : order) b.insert(b.end(), 4, (unsigned char)t);
    return b;
  };
  const Case cases[] = {
      {REPEAT, texels({0, 1, 0, 1, 0, 1, 0, 1})},
      {REPEAT_FLIP, texels({0, 1, 1, 0, 0, 1, 1, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    Texture(SLOT, 2, 1, Counting(2, 1, 4));
    Bump(SLOT, 2, 1, {7, 9});
    Pick(SLOT);
    Run(c.id);
    EXPECT_EQ(Size(Scene.Textures[SLOT]), (std::vector<int>{4, 2}));
    EXPECT_EQ(Pixels(SLOT), c.rgba);
    EXPECT_EQ(Heights(SLOT), (Bytes{7, 9})) << "the bump map stays";
    EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"UPSCALE TEXTURE AND BUMP 2X"});
  }
}

TEST_F(SlotCommands, Duplicate) {
  for (int k = 0; k < 3; ++k) Texture(k, 2, 2, Plain(2, 2, 1, 1, 1, 1));
  Texture(SLOT, 3, 2, Pattern(3, 2));
  Bump(SLOT, 3, 2, {1, 2, 3, 4, 5, 6});
  Pick(SLOT);
  Run(DUPLICATE);
  EXPECT_EQ(Pixels(3), Pattern(3, 2)) << "the first free slot";
  EXPECT_EQ(Heights(3), (Bytes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(TEXTURE_NT, SLOT);
  EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"TEXTURE DUPLICATE"});
  // The undo copy belongs to the picked slot: the new one stays.
  Run(UNDO);
  EXPECT_EQ(Pixels(3), Pattern(3, 2));
  EXPECT_EQ(Pixels(SLOT), Pattern(3, 2));

  // Without a bump map, none in the copy; with every slot taken, nothing.
  Reset();
  Texture(SLOT, 2, 2, Pattern(2, 2));
  Pick(SLOT);
  Run(DUPLICATE);
  EXPECT_EQ(Pixels(0), Pattern(2, 2));
  EXPECT_FALSE(Scene.BumpMaps[0].Present);
  Reset();
  for (int k = 0; k < SCENE_SLOTS; ++k) Scene.Textures[k].Present = 1;
  Texture(SLOT, 2, 2, Pattern(2, 2));
  Pick(SLOT);
  Run(DUPLICATE);
  EXPECT_TRUE(Shown("tooltip").empty());
  for (int k = 0; k < SCENE_SLOTS; ++k)
    if (k != SLOT) Scene.Textures[k].Present = 0;
}

TEST_F(SlotCommands, CopyAndPaste) {
  struct Case {
    const char* name;
    bool sourceBump, picked;
    int written;  // -1: nothing pasted
  };
  const Case cases[] = {
      {"into the picked slot", true, true, OTHER},
      {"a clipboard without bump map removes the slot's", false, true, OTHER},
      {"no entry picked: into the first free slot", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    DropClipboard();
    Texture(SLOT, 3, 2, Pattern(3, 2));
    if (c.sourceBump) Bump(SLOT, 2, 2, {9, 8, 7, 6});
    Texture(OTHER, 4, 4, Plain(4, 4, 5, 5, 5, 5));
    Bump(OTHER, 4, 4, Bytes(16, 1));
    Pick(SLOT);
    Run(COPY);
    EXPECT_EQ(TEXTURE_NT, -1) << "copy leaves it";
    if (c.picked) {
      Pick(OTHER, 1);
    } else {
      Unpick();
    }
    ClearShown();
    Run(PASTE);
    EXPECT_EQ(Pixels(c.written), Pattern(3, 2));
    EXPECT_EQ(Heights(c.written), c.sourceBump ? (Bytes{9, 8, 7, 6}) : Bytes{});
    EXPECT_EQ(Shown("tooltip"), c.picked ? std::vector<std::string>{"PASTE"} : std::vector<std::string>{});
    EXPECT_EQ(Pixels(SLOT), Pattern(3, 2));
  }
  // Nothing to paste: never copied, or copied from a slot without a texture.
  for (bool copied : {false, true}) {
    SCOPED_TRACE(copied ? "copied from an empty slot" : "never copied");
    Reset();
    DropClipboard();
    Texture(OTHER, 2, 2, Pattern(2, 2));
    if (copied) {
      Pick(SLOT);
      Run(COPY);
    }
    Pick(OTHER);
    ClearShown();
    Run(PASTE);
    EXPECT_EQ(Pixels(OTHER), Pattern(2, 2));
    EXPECT_TRUE(Shown("tooltip").empty());
    EXPECT_FALSE(Scene.BackupTextures[OTHER].Present);
  }
}

TEST_F(SlotCommands, PasteAlpha) {
  // A 2 x 2 clipboard into a 4 x 4 texture: column x (2 - 1) div 4 = 0 and row
  // 0 throughout, so every alpha is the top-left texel's (3R + 6G + B) div 10.
  Texture(SLOT, 2, 2, {100, 50, 20, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0});
  Pick(SLOT);
  Run(COPY);
  Texture(OTHER, 4, 4, Pattern(4, 4));
  Pick(OTHER);
  ClearShown();
  Run(PASTE_ALPHA);
  Bytes expected = Pattern(4, 4);
  for (int i = 0; i < 16; ++i) expected[4 * i + 3] = 62;  // (300 + 300 + 20) div 10
  EXPECT_EQ(Pixels(OTHER), expected);
  EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"PASTE ALPHA"});

  struct Case {
    const char* name;
    bool picked, clipboard;
    std::string message;
  };
  const Case refusals[] = {
      {"no entry picked", false, true, kNothingToDo},
      {"nothing copied", true, false, "Nothing to paste."},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.name);
    Reset();
    if (!c.clipboard) DropClipboard();
    Texture(OTHER, 4, 4, Pattern(4, 4));
    if (c.picked) Pick(OTHER);
    Run(PASTE_ALPHA);
    EXPECT_EQ(Shown("infos"), std::vector<std::string>{c.message});
    EXPECT_EQ(Pixels(OTHER), Pattern(4, 4));
    EXPECT_TRUE(Shown("tooltip").empty());
  }
}

TEST_F(SlotCommands, Raccordable) {
  Texture(SLOT, 12, 12, Pattern(12, 12));
  Pick(SLOT);
  Run(RACCORD);
  EXPECT_NE(Pixels(SLOT), Pattern(12, 12));
  EXPECT_EQ(Size(Scene.Textures[SLOT]), (std::vector<int>{12, 12}));
  EXPECT_EQ(TEXTURE_NT, -1);
  EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"RACCORDABLE"});
  EXPECT_TRUE(Scene.BackupTextures[SLOT].Present);
}

TEST_F(SlotCommands, DeleteDuplicatesAtTheNextFrame) {
  Texture(2, 2, 2, Pattern(2, 2));
  Texture(SLOT, 2, 2, Pattern(2, 2));
  CObject3D* o = Box("box");
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = SLOT;
  AddWorld(o);
  Pick(2);
  Scene.SuperRendu = 1;
  Run(DELETE_DUPLICATES);
  EXPECT_EQ(Shown("infos"), std::vector<std::string>{"Optimizations of textures can not be run in Render mode"});
  EXPECT_EQ(OP_TEXTURES, TEXTURES_NOTHING_PENDING);
  Scene.SuperRendu = 0;
  Run(DELETE_DUPLICATES);
  EXPECT_EQ(OP_TEXTURES, 2);
  EXPECT_EQ(TEXTURE_NT, 2);
  EXPECT_TRUE(Scene.Textures[SLOT].Present) << "nothing before the frame";
  EXPECT_TRUE(Shown("tooltip").empty());
  ApplyPendingTextureOperation();
  EXPECT_FALSE(Scene.Textures[SLOT].Present);
  EXPECT_EQ(o->Faces[0].nT, 2);
}

// Every added object's faces of the picked texture move by whole repeats: the
// one group of them by 1 in u, and apart in v, when a draw of the reproducible
// table (mod 1000) exceeds 500 (Shift: 750). Faces of other textures keep their
// mapping; an object without such faces, and the world objects, are left.
TEST_F(SlotCommands, DispatchMapCoordinates) {
  // The table's draws mod 1000 (the C library's rand() from seed 1) from
  // position 5 on: 724 478 358 962 464 705 145 281 827 961 491 995 942.
  struct Case {
    int position;
    bool shift;
    float du, dv;
  };
  const Case cases[] = {{8, false, 1, 0}, {12, false, 0, 1}, {16, true, 1, 1}, {5, true, 0, 0}, {5, false, 1, 0}};
  // Each face by its corner positions: its texture and corner mappings.
  struct Corners {
    CVector p[3];
    CVector2 m[3];
    int nT;
  };
  auto corners = [](const CObject3D* o) {
    std::vector<Corners> out;
    for (int f = 0; f < o->nFaces; ++f) {
      const CFace& face = o->Faces[f];
      const int v[3] = {face.v0, face.v1, face.v2};
      Corners c;
      for (int k = 0; k < 3; ++k) c.p[k] = o->Vertices[v[k]].Stok, c.m[k] = o->Vertices[v[k]].Map;
      c.nT = face.nT;
      out.push_back(c);
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.position << (c.shift ? ", Shift" : ""));
    Reset();
    Texture(SLOT, 2, 2, Pattern(2, 2));
    Pick(SLOT);
    CObject3D* plain = Box("plain");
    CObject3D* mixed = Box("mixed", 2);
    for (int f = 0; f < mixed->nFaces; ++f) mixed->Faces[f].nT = f < 2 ? SLOT : 0;
    const std::vector<Corners> before = corners(mixed);
    AddAdded(plain);
    AddAdded(mixed);
    CObject3D* world = Box("world");
    for (int f = 0; f < world->nFaces; ++f) world->Faces[f].nT = SLOT;
    AddWorld(world);
    pos_RAND = c.position;
    TabKeys[KEY_LSHIFT] = c.shift;
    Run(DISPATCH);
    TabKeys[KEY_LSHIFT] = 0;
    EXPECT_EQ(Scene.Added[0], plain);
    EXPECT_EQ(Scene.World[0], world);
    const CObject3D* made = Scene.Added[1];
    ASSERT_NE(made, mixed);
    EXPECT_EQ(made->Modified, 1);
    const std::vector<Corners> after = corners(made);
    ASSERT_EQ(after.size(), before.size());
    int found = 0;
    for (const Corners& a : after)
      for (const Corners& b : before) {
        bool same = a.nT == b.nT;
        for (int k = 0; k < 3; ++k) same = same && a.p[k].x == b.p[k].x && a.p[k].y == b.p[k].y && a.p[k].z == b.p[k].z;
        if (!same) continue;
        ++found;
        const float du = b.nT == SLOT ? c.du : 0, dv = b.nT == SLOT ? c.dv : 0;
        for (int k = 0; k < 3; ++k) {
          EXPECT_EQ(a.m[k].x - b.m[k].x, du);
          EXPECT_EQ(a.m[k].y - b.m[k].y, dv);
        }
      }
    EXPECT_EQ(found, (int)before.size());
    EXPECT_TRUE(Shown("tooltip").empty());
    EXPECT_TRUE(Shown("infos").empty());
  }
}

TEST_F(SlotCommands, Impostor) {
  TOGGLE_ADDED = 1;
  AddAdded(Box("tree"));
  CObject3D* tree = Box("oak");
  tree->Coo.Init(3, 1, -2);
  tree->Rot.Init(0, 45, 0);
  AddAdded(tree);
  AddWorld(Box("ground"));
  Scene.Focus = 1;
  Scene.CurrentGroup = 2;
  Run(IMPOSTOR);
  ASSERT_EQ(Scene.nbAdded, 3);
  const CObject3D* o = Scene.Added[2];
  EXPECT_STREQ(o->Name, "IMP1");
  EXPECT_STREQ(o->AnimString, "IMPOSTORNAME \"oak\"");
  EXPECT_EQ(o->nFaces, 12);
  for (int f = 0; f < o->nFaces; ++f) EXPECT_EQ(o->Faces[f].nT, 1023);
  EXPECT_EQ(o->Coo.x, 3);
  EXPECT_EQ(o->Coo.y, 1);
  EXPECT_EQ(o->Coo.z, -2);
  EXPECT_EQ(o->Rot.y, 0);
  EXPECT_EQ(o->Layer, 2);
  EXPECT_EQ(o->Status, 0);
  EXPECT_EQ(o->Env, 0);
  float lo = 1e9f, hi = -1e9f;
  for (int v = 0; v < o->nVertices; ++v) lo = fminf(lo, o->Vertices[v].Stok.x), hi = fmaxf(hi, o->Vertices[v].Stok.x);
  EXPECT_FLOAT_EQ(lo, -0.25f);
  EXPECT_FLOAT_EQ(hi, 0.25f);
  EXPECT_EQ(Scene.Focus, 2);
  EXPECT_EQ(Scene.CamZoom, 8.0f);
  EXPECT_EQ(Scene.WorldVisible[0], 1);
  EXPECT_EQ(Scene.AddedVisible[2], 1);
  EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"CREATE IMPOSTOR"});

  struct Case {
    const char* name;
    int added, focus;
    std::string message;
  };
  const Case refusals[] = {
      {"world objects", 0, 0, kNothingToDo},
      {"no current added object", 1, 5, kNothingToDo},
      {"the added table full", 1, 0, "Number of -Additionnals- is overpassed."},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.name);
    Reset();
    TOGGLE_ADDED = c.added;
    AddAdded(Box("tree"));
    AddWorld(Box("ground"));
    Scene.Focus = c.focus;
    const bool full = c.message[0] == 'N' && c.message[1] == 'u';
    if (full) Scene.nbAdded = SCENE_OBJECTS;
    Run(IMPOSTOR);
    if (full) Scene.nbAdded = 1;
    EXPECT_EQ(Shown("infos"), std::vector<std::string>{c.message});
    EXPECT_EQ(Scene.nbAdded, 1);
    EXPECT_TRUE(Shown("tooltip").empty());
  }
}

// No strip entry, or an empty slot: nothing at all.
TEST_F(SlotCommands, SilentRefusals) {
  const int ids[] = {FLIP_X, ROTATE, UNDO, DUPLICATE, REPEAT, RACCORD, DISPATCH};
  for (int id : ids) {
    for (int picked = 0; picked < 2; ++picked) {
      SCOPED_TRACE(testing::Message() << id << (picked ? " on an empty slot" : " without an entry"));
      Reset();
      Texture(OTHER, 2, 2, Pattern(2, 2));
      CObject3D* o = Box("box");
      AddAdded(o);
      if (picked) Pick(SLOT);
      Run(id);
      EXPECT_FALSE(Scene.Textures[SLOT].Present);
      EXPECT_EQ(Pixels(OTHER), Pattern(2, 2));
      EXPECT_EQ(Scene.Added[0], o);
      EXPECT_TRUE(Shown("tooltip").empty());
      EXPECT_TRUE(Shown("infos").empty());
    }
  }
}

}  // namespace slots_test
