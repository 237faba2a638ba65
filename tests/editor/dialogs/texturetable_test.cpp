// The texture table: its list, preview and sliders through the dialog, and
// the slot operations (insert, dumps, fitting, erase, new, parameters and the
// assignment to faces) on the scene's slots.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "editor/state/editlog.h"      // Required for: ScriptEdit_Log
#include "editor/dialogs/bridges.h"        // Required for: TEXModifierC(), settexturefrommodifier
#include "editor/dialogs/commandbridges.h" // Required for: TEXModifierReloadInfosC()
#include "editor/dialogs/imagedialogs.h"   // Required for: bumpload, texturemodifier
#include "editor/dialogs/texturetable.h"
#include "editor/state/folders.h"          // Required for: TEXTURES_DIRECTORY, current_path_textures
#include "editor/state/interface.h"        // Required for: SELECTED_TEXTURE, CORRESPONDACE_TEXTURE
#include "foundation/hostwindows.h"        // Required for: POK_INFO_Text, tmp_current_path
#include "foundation/text.h"               // Required for: fexist()
#include "mesh/object/object3d.h"
#include "platform/kit/drive.h"
#include "platform/kit/window.h"  // Required for: OrderFront(), CloseWindow()
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

class TextureTableTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    SceneSlotsBind(&Scene);  // as the editor's start-up does
    FreeSlots();
    Reset();
  }
  void TearDown() override {
    FreeObjects(Scene.World, &Scene.nbWorld);
    FreeObjects(Scene.Added, &Scene.nbAdded);
    FreeSlots();
    SceneSlotsBind(nullptr);
    Reset();
    DialogTest::TearDown();
  }
  static void Reset() {
    TAG_ALL = TAG_GROUND = TAG_WHOLE_SCENE = 0;
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    SELECTED_TEXTURE = -1;
    TEXTURE_NT = -1;
    settexturefrommodifier = 0;
    texturemodifier = 0;
    Scene.Focus = 0;
    ScriptEditLogReset();
    POK_INFO_Text[0] = 0;
  }
  static void FreeSlots() {
    for (int s = 0; s < SCENE_SLOTS; s++) {
      Scene.FreeTexture(s);
      Scene.EraseBump(s);  // keeps the record's size
      Scene.BumpMaps[s].Width = Scene.BumpMaps[s].Height = 0;
    }
  }
  static void FreeObjects(CObject3D** table, int* count) {
    for (int i = 0; i < *count; i++) {
      table[i]->Free();
      delete table[i];
      table[i] = nullptr;
    }
    *count = 0;
  }
  // A w x h texture in slot n, every pixel the colour (red, green, blue, alpha).
  static void Texture(int n, int w, int h, unsigned rgba = 0xFF808080u) {
    std::vector<unsigned char> p((size_t)w * h * 4);
    for (size_t i = 0; i < p.size(); i += 4)
      for (int k = 0; k < 4; k++) p[i + k] = (unsigned char)(rgba >> (8 * k));
    Scene.InitTexture(n, (char*)p.data(), w, h);
  }
  static void Bump(int n, int w, int h, unsigned char v = 77) {
    std::vector<char> p((size_t)w * h, (char)v);
    Scene.InitBump(n, p.data(), w, h);
  }
  // An object of nf faces with texture numbers from the list and normals
  // down (face tag2 2: selected too) or up.
  static CObject3D* Object(CObject3D** table, int* count, const std::vector<int>& nts) {
    CObject3D* o = new CObject3D;
    o->Init(3, (int)nts.size());
    for (size_t i = 0; i < nts.size(); i++) {
      CFace& f = o->Faces[i];
      f.Init(0, 1, 2);
      f.nT = f.nT2 = (short)nts[i];
      f.Norm.Init(0, 0, i % 2 ? 1.0f : -1.0f);
      f.tag2 = i < 2 ? 1 : 0;
    }
    table[(*count)++] = o;
    return o;
  }
  static std::vector<int> Nt(const CObject3D* o, bool environment = false) {
    std::vector<int> v;
    for (int i = 0; i < o->nFaces; i++) v.push_back(environment ? o->Faces[i].nT2 : o->Faces[i].nT);
    return v;
  }
  static std::vector<std::string> Log() {
    std::vector<std::string> v;
    for (int i = 0; i < nScriptEdit_Log; i++) v.push_back(ScriptEdit_Log[i]);
    return v;
  }
  kit::Slider* Slider(const char* name) const { return Get<kit::Slider>("texmod", name); }
  kit::TableView* Table() const { return Get<kit::TableView>("texmod", "table"); }
  std::string Desc() const { return Get<kit::TextField>("texmod", "desc")->value; }
  AppTEXModifier* Dialog() const { return (AppTEXModifier*)Controller("texmod"); }
  // The line of a control of the shown windows, from the driver's tree.
  static std::string TreeLine(const char* outlet) {
    std::vector<char> text(1 << 18);
    kit::ControlTree(text.data(), (int)text.size());
    const std::string tree(text.data()), key = std::string(" ") + outlet + " ";
    size_t at = 0;
    while ((at = tree.find('\n', at)) != std::string::npos) {
      const size_t end = tree.find('\n', at + 1);
      const std::string line = tree.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
      if (line.find(key) != std::string::npos && line.rfind("  ", 0) == 0) return line;
      at++;
    }
    return "";
  }
  static bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  }
};

}  // namespace

TEST_F(TextureTableTest, DefaultsThenTheChosenSlotWhenOpened) {
  struct Range {
    const char* slider;
    double lo, hi, value;
  } ranges[] = {{"sliderR", 0, 15, 0},       {"sliderG", 0, 15, 0},       {"sliderB", 0, 15, 0},
                {"sliderOpacity", 0, 100, 100}, {"sliderOverGlow", 0, 3, 0}};
  kit::OrderFront(Window("texmod"));  // shown as loaded, before any preparation
  for (const Range& r : ranges) {
    EXPECT_EQ(Slider(r.slider)->minValue, r.lo) << r.slider;
    EXPECT_EQ(Slider(r.slider)->maxValue, r.hi) << r.slider;
    char tail[32];
    snprintf(tail, sizeof tail, " %g", r.value);
    EXPECT_TRUE(EndsWith(TreeLine(r.slider), tail)) << TreeLine(r.slider);
  }
  EXPECT_TRUE(EndsWith(TreeLine("table"), " -1")) << TreeLine("table");
  EXPECT_NE(TreeLine("okset").find("\"Ok\""), std::string::npos);
  EXPECT_EQ(Dialog()->togglebumpshow, 0);
  EXPECT_EQ(Dialog()->tablerow, -1);
  kit::CloseWindow(Window("texmod"));

  Texture(0, 4, 4);
  Texture(2, 8, 8);
  Texture(5, 4, 4);
  SetTextureParams(2, 3, 5, 7, 2, 40);
  SELECTED_TEXTURE = 1;
  CORRESPONDACE_TEXTURE[1] = 2;
  snprintf(current_path_textures, sizeof current_path_textures, "%s", "/tmp/textures");
  TEXModifierC(1);
  ASSERT_TRUE(Window("texmod")->visible);
  struct Shown {
    const char* outlet;
    const char* tail;
  } shown[] = {{"table", " 1"},          {"sliderR", " 3"},       {"sliderG", " 5"}, {"sliderB", " 7"},
               {"sliderOpacity", " 40"}, {"sliderOverGlow", " 2"}, {"okset", "\"Set\""}};
  for (const Shown& s : shown) {
    const std::string line = TreeLine(s.outlet);
    if (s.tail[0] == '"')
      EXPECT_NE(line.find(s.tail), std::string::npos) << line;
    else
      EXPECT_TRUE(EndsWith(line, s.tail)) << line;
  }
  EXPECT_EQ(TEXTURE_NT, 2);
  EXPECT_EQ(texturemodifier, 1);
  EXPECT_STREQ(tmp_current_path, "/tmp/textures");
  // Three rows, one a used slot, in slot order; no fourth.
  kit::TableView* t = Table();
  ASSERT_EQ(t->NumberOfRows(), 3);
  const char* rows[] = {"Texture n\xB0" "0", "Texture n\xB0" "2", "Texture n\xB0" "5"};
  for (int r = 0; r < 3; r++) EXPECT_STREQ(t->rowText(t->dataSource, t, r), rows[r]);
  EXPECT_EQ(getTextureIndexAt(3), -1);

  // Reloaded with no selection: no row, nothing shown changes.
  TEXModifierReloadInfosC();
  EXPECT_EQ(t->selectedRow, -1);
  EXPECT_EQ(Dialog()->tablerow, -1);
  EXPECT_EQ(TEXTURE_NT, 2);

  // Opened only to look: "Ok"; Cancel puts the image folder back.
  TEXModifierC(0);
  EXPECT_NE(TreeLine("okset").find("\"Ok\""), std::string::npos);
  snprintf(current_path_textures, sizeof current_path_textures, "%s", "/elsewhere");
  ASSERT_TRUE(Press("texmod", "doForget"));
  EXPECT_STREQ(current_path_textures, "/tmp/textures");
  EXPECT_EQ(texturemodifier, 0);
  EXPECT_FALSE(Window("texmod")->visible);
}

TEST_F(TextureTableTest, RowQueries) {
  Texture(0, 4, 2);
  Texture(2, 8, 16);
  Bump(2, 3, 5);
  Texture(5, 1, 1);
  struct Case {
    int row, slot, x, y, bx, by;
    bool pixels, bump;
  } cases[] = {
      {0, 0, 4, 2, 0, 0, true, false}, {1, 2, 8, 16, 3, 5, true, true}, {2, 5, 1, 1, 0, 0, true, false},
      {3, -1, 0, 0, 0, 0, false, false}, {-1, -1, 0, 0, 0, 0, false, false},
  };
  EXPECT_EQ(getNBTextureList(), 3);
  for (const Case& c : cases) {
    EXPECT_EQ(getTextureIndexAt(c.row), c.slot) << c.row;
    EXPECT_EQ(getTextureX(c.row), c.x) << c.row;
    EXPECT_EQ(getTextureY(c.row), c.y) << c.row;
    EXPECT_EQ(getTexturePtr(c.row) != nullptr, c.pixels) << c.row;
    EXPECT_EQ(getBumpX(c.row), c.bx) << c.row;
    EXPECT_EQ(getBumpY(c.row), c.by) << c.row;
    EXPECT_EQ(getBumpPtr(c.row) != nullptr, c.bump) << c.row;
    EXPECT_EQ(isBump(c.row), c.bump) << c.row;
  }
}

TEST_F(TextureTableTest, InsertMovesSlotsAndFacesUp) {
  Texture(0, 2, 2);
  Texture(2, 8, 8);
  Texture(3, 16, 16);
  Texture(4, 32, 32);
  Bump(3, 4, 4);
  Texture(6, 2, 2);
  CObject3D* w = Object(Scene.World, &Scene.nbWorld, {1, 2, 3, 4, 5, 6});
  CObject3D* a = Object(Scene.Added, &Scene.nbAdded, {2, 4, 5, 0});
  InsertTexture(2);
  EXPECT_STREQ(POK_INFO_Text, "The new texture has been created.");
  EXPECT_EQ(Scene.Textures[2].Width, 128);
  EXPECT_EQ(Scene.Textures[2].IsTextureZero, 1);
  EXPECT_FALSE(Scene.BumpMaps[2].Present);
  EXPECT_EQ(Scene.Textures[3].Width, 8);
  EXPECT_EQ(Scene.Textures[4].Width, 16);
  EXPECT_TRUE(Scene.BumpMaps[4].Present);
  EXPECT_FALSE(Scene.BumpMaps[3].Present);
  EXPECT_EQ(Scene.Textures[5].Width, 32);
  EXPECT_EQ(Scene.Textures[6].Width, 2);
  EXPECT_EQ(Nt(w), (std::vector<int>{1, 3, 4, 5, 5, 6}));
  EXPECT_EQ(Nt(a), (std::vector<int>{3, 5, 5, 0}));
  EXPECT_EQ(Nt(a, true), (std::vector<int>{3, 5, 5, 0}));
  EXPECT_EQ(Nt(w, true), (std::vector<int>{1, 2, 3, 4, 5, 6}));  // world objects keep their second numbers
  EXPECT_EQ(w->Modified, 1);

  // A slot not in use: nothing. No free slot above: the message, nothing moved.
  POK_INFO_Text[0] = 0;
  InsertTexture(1);
  EXPECT_STREQ(POK_INFO_Text, "");
  EXPECT_FALSE(Scene.Textures[1].Present);
  for (int s = 440; s < SCENE_SLOTS; s++) Texture(s, 1, 1);
  Texture(446, 3, 3);
  InsertTexture(440);
  EXPECT_STREQ(POK_INFO_Text, "Can not insert a new texture.");
  EXPECT_EQ(Scene.Textures[446].Width, 3);
  EXPECT_EQ(Scene.Textures[440].Width, 1);
}

TEST_F(TextureTableTest, DumpsTakeTheNextFreeNumber) {
  const std::string folder = Folder("dumps");
  snprintf(TEXTURES_DIRECTORY, sizeof TEXTURES_DIRECTORY, "%s", folder.c_str());
  for (int i = 0; i < 9; i++) {
    char name[64];
    snprintf(name, sizeof name, "/dumptex000%d.png", i);
    FILE* f = fopen((folder + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
  }
  Texture(3, 4, 4, 0x80FF0000u);
  DumpTexture(3);
  EXPECT_TRUE(fexist((folder + "/dumptex0009.png").c_str()));
  EXPECT_STREQ(POK_INFO_Text, "An picture file (.png) has been saved with your choice.");
  DumpTexture(3);
  EXPECT_TRUE(fexist((folder + "/dumptex0010.png").c_str()));
  // No bump map, an unused slot, a slot out of range: no file, no message.
  POK_INFO_Text[0] = 0;
  for (int n : {3, 4, -1, (int)SCENE_SLOTS}) DumpBump(n);
  DumpTexture(4);
  DumpTexture(-5);
  EXPECT_STREQ(POK_INFO_Text, "");
  EXPECT_FALSE(fexist((folder + "/dumpbump0000.png").c_str()));
  Bump(3, 4, 2);
  DumpBump(3);
  EXPECT_TRUE(fexist((folder + "/dumpbump0000.png").c_str()));
  // A folder that cannot be written: said so, not reported as saved.
  snprintf(TEXTURES_DIRECTORY, sizeof TEXTURES_DIRECTORY, "%s", (folder + "/missing/deeper").c_str());
  DumpTexture(3);
  EXPECT_STREQ(POK_INFO_Text, "Problem accessing file.");
}

TEST_F(TextureTableTest, FitGivesTextureAndBumpOneSize) {
  struct Case {
    int tw, th, bw, bh;  // bw 0: no bump map
    int tw2, th2, bw2, bh2;
  } cases[] = {
      {256, 128, 64, 64, 64, 64, 64, 64},
      {64, 64, 128, 32, 64, 64, 64, 64},
      {32, 16, 8, 4, 32, 16, 32, 16},
      {32, 32, 32, 32, 32, 32, 32, 32},
      {16, 8, 0, 0, 16, 8, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> p((size_t)c.tw * c.th * 4, 255);
    for (int y = 0; y < c.th; y++)
      for (int x = 0; x < c.tw; x++) p[((size_t)y * c.tw + x) * 4] = (unsigned char)x, p[((size_t)y * c.tw + x) * 4 + 1] = (unsigned char)y;
    Scene.InitTexture(1, (char*)p.data(), c.tw, c.th);
    if (c.bw) Bump(1, c.bw, c.bh);
    FitTextureBump(1);
    const TextureSlot& t = Scene.Textures[1];
    const TextureSlot& b = Scene.BumpMaps[1];
    EXPECT_EQ(t.Width, c.tw2) << c.tw << "x" << c.th;
    EXPECT_EQ(t.Height, c.th2) << c.tw << "x" << c.th;
    EXPECT_EQ(b.Present ? b.Width : 0, c.bw2) << c.tw << "x" << c.th;
    EXPECT_EQ(b.Present ? b.Height : 0, c.bh2) << c.tw << "x" << c.th;
    if (t.Width != c.tw) {
      // Nearest pixel: (x, y) from (x * 256 / 64, y * 128 / 64).
      ASSERT_NE(t.Pixels, nullptr);
      const unsigned char* q = t.Pixels + ((size_t)3 * t.Width + 5) * 4;
      EXPECT_EQ(q[0], 5 * c.tw / c.tw2);
      EXPECT_EQ(q[1], 3 * c.th / c.th2);
    }
    Scene.FreeTexture(1);
  }
}

TEST_F(TextureTableTest, PreviewDescriptionAndMemory) {
  struct Case {
    int side;
    const char* memory;
  } cases[] = {{512, "Mem:1.00 Mo"}, {256, "Mem:256.00 Ko"}, {1024, "Mem:4.00 Mo"}, {8, "Mem:0.25 Ko"}};
  for (const Case& c : cases) {
    Texture(7, c.side, c.side, 0x800000FFu);  // half-transparent red
    SELECTED_TEXTURE = 0;
    CORRESPONDACE_TEXTURE[0] = 7;
    TEXModifierC(0);
    char head[128];
    snprintf(head, sizeof head, "Texture n\xB0" "7\r\nWidth:%d\r\nHeight:%d\r\n%s\r\n", c.side, c.side, c.memory);
    EXPECT_EQ(Desc().rfind(head, 0), 0u) << Desc();
    EXPECT_NE(Desc().find("PNG size="), std::string::npos) << Desc();
    Scene.FreeTexture(7);
  }
  // The preview: 512 x 512, opaque, the half-transparent texture over the
  // checkerboard's two greys.
  const kit::ImageView* image = Get<kit::ImageView>("texmod", "image");
  ASSERT_EQ(image->width, 512);
  ASSERT_EQ(image->height, 512);
  const unsigned char* p0 = image->pixels;
  const unsigned char* p1 = image->pixels + 8 * 4;
  EXPECT_EQ(p0[3], 255);
  EXPECT_LT(p0[0], 255);
  EXPECT_GT(p0[0], p0[1]);
  EXPECT_NE(p0[1], p1[1]);

  // With a bump map: the line, then the bump's own view.
  Texture(7, 16, 16);
  Bump(7, 4, 2, 90);
  TEXModifierC(0);
  EXPECT_NE(Desc().find("Mem:1.00 Ko\r\n(Has Bump Map)\r\nPNG size="), std::string::npos) << Desc();
  ASSERT_TRUE(Press("texmod", "doShow"));
  EXPECT_EQ(Desc(), "Texture n\xB0" "7\r\nWidth:4\r\nHeight:2\r\nMem:0.03 Ko\r\n");
  EXPECT_EQ(image->width, 4);
  EXPECT_EQ(image->pixels[0], 90);
  EXPECT_EQ(image->pixels[3], 255);
  // A row without bump pixels keeps the last picture and text.
  Scene.FreeTexture(7);
  Texture(7, 16, 16);
  Dialog()->imageTexture();
  EXPECT_EQ(image->width, 4);
  ASSERT_TRUE(Press("texmod", "doShow"));
  EXPECT_EQ(image->width, 512);
}

TEST_F(TextureTableTest, ApplyStoresTintOpacityAndGlow) {
  Texture(0, 4, 4);
  Texture(3, 4, 4);
  SELECTED_TEXTURE = 1;
  CORRESPONDACE_TEXTURE[1] = 3;
  TEXModifierC(0);
  ASSERT_EQ(TEXTURE_NT, 3);
  Slider("sliderR")->value = 3.6;  // cut to 3
  Slider("sliderG")->value = 5;
  Slider("sliderB")->value = 7;
  Slider("sliderOpacity")->value = 55;
  Slider("sliderOverGlow")->value = 2;
  ASSERT_TRUE(Press("texmod", "doApply"));
  const TextureSlot& t = Scene.Textures[3];
  EXPECT_EQ(t.GlowColour, 0x753);
  EXPECT_EQ(t.Opacity, 55);
  EXPECT_EQ(t.GlowMode, 2);
  EXPECT_STREQ(POK_INFO_Text, "Settings have been saved.");
  EXPECT_EQ(Scene.Textures[0].GlowColour, 0);
  // Picking the row again shows the stored values.
  ASSERT_TRUE(kit::DriverPickRow(Table(), 0));
  EXPECT_EQ(Slider("sliderB")->value, 0);
  ASSERT_TRUE(kit::DriverPickRow(Table(), 1));
  EXPECT_EQ(Slider("sliderR")->value, 3);
  EXPECT_EQ(Slider("sliderB")->value, 7);
  EXPECT_EQ(Slider("sliderOpacity")->value, 55);
}

TEST_F(TextureTableTest, AssignmentToFacesAndItsLines) {
  struct Case {
    const char* name;
    unsigned char all, ground, whole;
    int selection, added;
    bool environment;
    std::vector<std::string> log;
    std::vector<int> nt, nt2;  // of the current world object (or added object 0 in added mode)
    std::vector<int> other;    // nT of the second object
  } cases[] = {
      {"all faces", 1, 0, 0, 0, 0, false, {"TEXTURE 9"}, {9, 9, 9, 9}, {1, 1, 1, 1}, {1, 1, 1, 1}},
      {"all, environment", 1, 0, 0, 0, 0, true, {"TEXTUREENV 9"}, {1, 1, 1, 1}, {9, 9, 9, 9}, {1, 1, 1, 1}},
      {"ground", 0, 1, 0, 0, 0, false, {"FACES TEXTURE GROUND 9"}, {9, 1, 9, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
      {"tagged faces", 0, 0, 0, 0, 0, false, {"FACES TEXTURE 9"}, {9, 9, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
      {"selection", 0, 0, 0, 1, 0, false, {"FACES TEXTURE 9", "SELECTED 0"}, {9, 9, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
      {"selection, ground", 0, 1, 0, 1, 0, false, {"FACES TEXTURE GROUND 9", "SELECTED 0"}, {1, 1, 1, 1},
       {9, 1, 9, 1}, {1, 1, 1, 1}},
      {"whole scene", 0, 0, 1, 0, 0, false, {"FACES TEXTURE 9"}, {9, 9, 9, 9}, {1, 1, 1, 1}, {9, 9, 9, 9}},
      {"added, tagged", 0, 0, 0, 0, 1, false, {"FACES TEXTURE 9"}, {9, 9, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
      {"whole scene, added by name", 1, 0, 1, 1, 1, false, {"TEXTURE 9"}, {9, 9, 9, 9}, {1, 1, 1, 1}, {9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    Reset();
    FreeObjects(Scene.World, &Scene.nbWorld);
    FreeObjects(Scene.Added, &Scene.nbAdded);
    CObject3D** table = c.added ? Scene.Added : Scene.World;
    int* count = c.added ? &Scene.nbAdded : &Scene.nbWorld;
    CObject3D* current = Object(table, count, {1, 1, 1, 1});
    CObject3D* second = Object(table, count, {1, 1, 1, 1});
    Object(table, count, {1});  // named otherwise, never selected
    snprintf(current->Name, sizeof current->Name, "%s", "ROCK");
    snprintf(second->Name, sizeof second->Name, "%s", "ROCK");
    snprintf(table[2]->Name, sizeof table[2]->Name, "%s", "TREE");
    TAG_ALL = c.all, TAG_GROUND = c.ground, TAG_WHOLE_SCENE = c.whole;
    TOGGLE_SELECTION = c.selection, TOGGLE_ADDED = c.added;
    if (c.selection && !c.whole) WorldObjectSelected[1] = 1;
    ApplyTextureToScene(9, c.environment);
    EXPECT_EQ(Log(), c.log) << c.name;
    CObject3D* first = c.selection && !c.whole ? second : current;
    CObject3D* other = c.selection && !c.whole ? current : second;
    EXPECT_EQ(Nt(first), c.nt) << c.name;
    EXPECT_EQ(Nt(first, true), c.nt2) << c.name;
    EXPECT_EQ(Nt(other), c.other) << c.name;
    const std::vector<int> third{c.whole && !c.added ? 9 : 1};
    EXPECT_EQ(Nt(table[2]), third) << c.name;
  }

  // The world object's own drawing texture and effect factor.
  Reset();
  FreeObjects(Scene.Added, &Scene.nbAdded);
  CObject3D* o = Object(Scene.World, &Scene.nbWorld, {1, 1, 1, 1});
  o->BonesTexture = o->Factor = 0;
  ApplyTextureToScene(4, true);
  EXPECT_EQ(Nt(o, true), (std::vector<int>{4, 4, 1, 1}));
  EXPECT_EQ(o->BonesTexture, 4);
  EXPECT_EQ(o->Factor, 255);
  // No slot, no valid current object: nothing, not even a line.
  Reset();
  ApplyTextureToScene(-1, false);
  ApplyTextureToScene(SCENE_SLOTS, false);
  EXPECT_TRUE(Log().empty());
  Scene.Focus = 99;
  ApplyTextureToScene(4, false);
  EXPECT_EQ(Log(), std::vector<std::string>{"FACES TEXTURE 4"});
}

TEST_F(TextureTableTest, SetAndSetEnvThroughTheDialog) {
  Texture(0, 4, 4);
  Texture(6, 4, 4);
  CObject3D* o = Object(Scene.World, &Scene.nbWorld, {0, 0, 0, 0});
  TAG_ALL = 1;
  SELECTED_TEXTURE = 1;
  CORRESPONDACE_TEXTURE[1] = 6;
  struct Case {
    const char* button;
    int mode;
    std::vector<std::string> log;
    std::vector<int> nt, nt2;
  } cases[] = {
      {"okset", 1, {"TEXTURE 6"}, {6, 6, 6, 6}, {0, 0, 0, 0}},
      {"doSetEnv", 1, {"TEXTURE 6", "TEXTUREENV 6"}, {6, 6, 6, 6}, {6, 6, 6, 6}},
      {"okset", 0, {"TEXTURE 6", "TEXTUREENV 6"}, {6, 6, 6, 6}, {6, 6, 6, 6}},  // only looked at
  };
  for (const Case& c : cases) {
    TEXModifierC(c.mode);
    ASSERT_TRUE(Press("texmod", c.button)) << c.button;
    EXPECT_FALSE(Window("texmod")->visible) << c.button;
    EXPECT_EQ(texturemodifier, 0) << c.button;  // the texture browser gives the focus back again
    EXPECT_EQ(Log(), c.log) << c.button;
    EXPECT_EQ(Nt(o), c.nt) << c.button;
    EXPECT_EQ(Nt(o, true), c.nt2) << c.button;
  }
}

TEST_F(TextureTableTest, EraseAndNew) {
  Texture(0, 4, 4);
  Texture(1, 4, 4);
  TEXTURE_NT = 1;
  SELECTED_TEXTURE = 1;
  CORRESPONDACE_TEXTURE[1] = 1;
  TEXModifierC(0);
  ASSERT_TRUE(Press("texmod", "doErase"));
  EXPECT_FALSE(Scene.Textures[1].Present);
  EXPECT_STREQ(POK_INFO_Text, "The selected texture has been deleted.");
  EXPECT_EQ(Table()->NumberOfRows(), 1);
  POK_INFO_Text[0] = 0;
  EraseTexture(1);
  EraseTexture(-1);
  EXPECT_STREQ(POK_INFO_Text, "");

  // New: the first free slot, 1024 x 1024; the dialog closes.
  ASSERT_TRUE(Press("texmod", "doCreateNew"));
  EXPECT_FALSE(Window("texmod")->visible);
  EXPECT_TRUE(Scene.Textures[1].Present);
  EXPECT_EQ(Scene.Textures[1].Width, 1024);
  EXPECT_EQ(Scene.Textures[1].Height, 1024);
  // Every slot used: the message, no slot touched.
  for (int s = 2; s < SCENE_SLOTS; s++) Texture(s, 1, 1);
  POK_INFO_Text[0] = 0;
  EXPECT_EQ(CreateNewTexture(), -1);
  EXPECT_STREQ(POK_INFO_Text, kNothing);
  EXPECT_EQ(Scene.Textures[SCENE_SLOTS - 1].Width, 1);
}

TEST_F(TextureTableTest, WaitingOperationsChangeNothing) {
  Texture(2, 4, 4);
  Object(Scene.World, &Scene.nbWorld, {2});
  SELECTED_TEXTURE = 0;
  CORRESPONDACE_TEXTURE[0] = 2;
  TEXModifierC(0);
  const unsigned char* pixels = Scene.Textures[2].Pixels;
  for (const char* button : {"doBumpFromObject", "doEditBump", "doGenerateTrees"}) {
    POK_INFO_Text[0] = 0;
    // The button's own action: the message window would take the next click.
    ASSERT_TRUE(Control("texmod", button)->SendAction()) << button;
    EXPECT_STREQ(POK_INFO_Text, kNothing) << button;
    EXPECT_TRUE(Window("texmod")->visible) << button;
    EXPECT_EQ(Scene.Textures[2].Pixels, pixels) << button;
    EXPECT_FALSE(Scene.BumpMaps[2].Present) << button;
  }
  // The bump from an object needs one.
  Scene.Focus = 3;
  POK_INFO_Text[0] = 0;
  CreateBumpFromObject(2);
  EXPECT_STREQ(POK_INFO_Text, "");
}

// The packing buttons pack the shown slot's stored copy again: JPEG 2000 in
// place of PNG and back, the pixels untouched.
TEST_F(TextureTableTest, PackingButtonsRepackTheShownSlot) {
  Texture(2, 16, 16);
  Texture(3, 16, 16);
  SELECTED_TEXTURE = 0;
  CORRESPONDACE_TEXTURE[0] = 2;
  TEXModifierC(0);
  const unsigned char* pixels = Scene.Textures[2].Pixels;
  for (const char* button : {"doJP2_50", "doJP2_10", "doJP2_7", "doJP2_5"}) {
    ASSERT_TRUE(Control("texmod", button)->SendAction()) << button;
    EXPECT_NE(Scene.Textures[2].PackedJ2K, nullptr) << button;
    EXPECT_GT(Scene.Textures[2].PackedJ2KSize, 0) << button;
    EXPECT_EQ(Scene.Textures[2].Packed, nullptr) << button;
  }
  ASSERT_TRUE(Control("texmod", "doPNG")->SendAction());
  EXPECT_EQ(Scene.Textures[2].PackedJ2K, nullptr);
  EXPECT_NE(Scene.Textures[2].Packed, nullptr);
  EXPECT_EQ(Scene.Textures[2].Pixels, pixels);
  EXPECT_EQ(Scene.Textures[3].PackedJ2K, nullptr);  // another slot is left alone
  EXPECT_TRUE(Window("texmod")->visible);
}

TEST_F(TextureTableTest, ReloadOpensTheTextureBrowserOverTheTable) {
  Texture(2, 4, 4);
  SELECTED_TEXTURE = 0;
  CORRESPONDACE_TEXTURE[0] = 2;
  TEXModifierC(0);
  struct Case {
    const char* button;
    unsigned char bump;
  } cases[] = {{"doReloadTexture", 0}, {"doReloadBump", 1}};
  for (const Case& c : cases) {
    bumpload = 7;
    ASSERT_TRUE(Press("texmod", c.button));
    EXPECT_EQ(bumpload, c.bump) << c.button;
    ASSERT_TRUE(Window("loadtex")->visible) << c.button;
    EXPECT_STREQ(Get<kit::TextField>("loadtex", "Tex")->value, "2") << c.button;
    ASSERT_TRUE(Press("loadtex", "doForget"));
    EXPECT_TRUE(Window("texmod")->visible) << c.button;
  }
}

TEST_F(TextureTableTest, RenameWaitsForTheTextEntryAndReloads) {
  Texture(0, 4, 4);
  Texture(4, 4, 4);
  // Without a current slot: nothing opens.
  TEXModifierC(0);
  const int calls = DialogCallCount();
  TEXTURE_NT = -1;
  SELECTED_TEXTURE = 1;
  ASSERT_TRUE(Press("texmod", "doRename"));
  ASSERT_TRUE(Press("texmod", "doReplace"));
  EXPECT_EQ(DialogCallCount(), calls);
  EXPECT_EQ(SELECTED_TEXTURE, 1);
  // With one: the wait ends (an answer for the text entry when it is there)
  // and the table shows row 0.
  ASSERT_TRUE(kit::DriverPickRow(Table(), 1));
  ASSERT_EQ(TEXTURE_NT, 4);
  DialogAnswerValue(9);
  ASSERT_TRUE(Press("texmod", "doRename"));
  DialogAnswersClear();
  EXPECT_EQ(SELECTED_TEXTURE, 0);
  EXPECT_EQ(Table()->selectedRow, 0);
  EXPECT_TRUE(Window("texmod")->visible);
}
