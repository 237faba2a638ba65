// The object clipboard: the copy text read by an independent python3 decoder,
// round trips of objects with trees, textures and bump maps, the selection a
// paste leaves, and damaged or oversized texts that change nothing.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../tabs_fixture.h"
#include "editor/commands/placement.h"
#include "editor/state/extra_drawing.h"
#include "editor/state/interface.h"
#include "editor/tabs/clipboard.h"
#include "foundation/datacontainer.h"
#include "modelling/bones/bonetree.h"
#include "scene/editorhooks.h"

extern std::string TestClipboard;

namespace {

using tabs_test::MakeCube;
using tabs_test::TabsTest;

// A record built byte by byte, and its copy text made with zlib and printf alone.
struct Record {
  std::vector<unsigned char> b;
  Record& I(int v) {
    for (int i = 0; i < 4; ++i) b.push_back((unsigned char)((unsigned)v >> (8 * i)));
    return *this;
  }
  Record& F(float f) {
    int v;
    memcpy(&v, &f, 4);
    return I(v);
  }
  Record& B(unsigned char v) { return b.push_back(v), *this; }
  Record& Raw(const void* p, size_t n) {
    b.insert(b.end(), (const unsigned char*)p, (const unsigned char*)p + n);
    return *this;
  }
  // An object record of V vertices at the origin and F faces on vertex 0..2.
  Record& Object(const char* name, int v, int f, int textureNumber = 0, const char* script = "") {
    char n[64] = {};
    snprintf(n, sizeof n, "%s", name);
    Raw(n, 64).I(v).I(f);
    for (int i = 0; i < 6; ++i) F(0);
    for (int i = 0; i < 5; ++i) I(0);
    for (int i = 0; i < 24; ++i) F(0);
    I(0).I(0).I(0).B(0).Raw(script, strlen(script) + 1);
    for (int i = 0; i < v; ++i) {
      F((float)i).F(0).F(0);
      for (int k = 0; k < 6; ++k) F(0);
      I(0);
    }
    for (int i = 0; i < f; ++i) I(0).I(1).I(2).I(textureNumber).I(0).B(0).B(0).I(0);
    return *this;
  }
  Record& Texture(int w, int h, unsigned char grey) {
    I(1).I(w).I(h).B(0).B(100);
    b.insert(b.end(), (size_t)w * h * 4, grey);
    return I(0);
  }
  // extra: added to the unpacked length the text claims.
  std::string Text(bool lower = false, int extra = 0) const {
    uLongf n = compressBound(b.size());
    std::vector<unsigned char> z(n);
    compress(z.data(), &n, b.data(), b.size());
    std::string t = "VELMORACOPY";
    char d[3];
    auto put = [&](unsigned char c) {
      snprintf(d, sizeof d, lower ? "%02x" : "%02X", c);
      t += d;
    };
    for (int i = 0; i < 4; ++i) put((unsigned char)(n >> (8 * i)));
    for (int i = 0; i < 4; ++i) put((unsigned char)((b.size() + extra) >> (8 * i)));
    for (uLongf i = 0; i < n; ++i) put(z[i]);
    return t + "END";
  }
};

// Toolbar states sent through SendMessage (target 1, message 12).
std::vector<std::pair<int, int>> buttons;
void RecordButton(int target, int message, int id, int value) {
  if (target == 1 && message == 12) buttons.push_back({id, value});
}

class Clip : public TabsTest {
 protected:
  void SetUp() override {
    TabsTest::SetUp();
    TestClipboard.clear();
    buttons.clear();
    SendMessageHook = RecordButton;
    PasteCreationPointHook = CreationPoint;  // as the editor installs it
    LOCAL_CREATE_OBJECT = CVector{0, 0, 0};
    keptApplication = PGEdit.application;
    keptAsk = PGEdit.ask;
    PGEdit.application = 3;  // new objects at the creation point itself
    PGEdit.ask = 0;
    selectedwo = -1;
  }
  void TearDown() override {
    SendMessageHook = nullptr;
    PasteCreationPointHook = nullptr;
    PGEdit.application = keptApplication;
    PGEdit.ask = keptAsk;
    selectedwo = -1;
    TabsTest::TearDown();
  }
  int keptApplication = 0, keptAsk = 0;

  static void Fill(int slot, int w, int h, unsigned char seed) {
    std::vector<char> rgba((size_t)w * h * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = (char)(seed + i * 7);
    Scene.InitTexture(slot, rgba.data(), w, h);
  }
  static void FillBump(int slot, int w, int h, unsigned char seed) {
    std::vector<char> g((size_t)w * h);
    for (size_t i = 0; i < g.size(); ++i) g[i] = (char)(seed + i * 3);
    Scene.InitBump(slot, g.data(), w, h);
  }
  static unsigned long Crc(const void* p, size_t n) { return crc32(0, (const Bytef*)p, (uInt)n); }
  static std::string Hex(unsigned long v) {
    char s[16];
    snprintf(s, sizeof s, "%08lx", v);
    return s;
  }

  // The python3 decoder's "name value" lines for the clipboard's text.
  static std::map<std::string, std::string> Decode() {
    char path[] = "/tmp/clipXXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    FILE* f = fdopen(fd, "wb");
    fwrite(TestClipboard.data(), 1, TestClipboard.size(), f);
    fclose(f);
    const std::string command = std::string("/usr/bin/python3 ") + CLIP_FIXTURE_DIR + "/decode_copy.py " + path + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    std::map<std::string, std::string> fields;
    char line[4096];
    std::string all;
    while (p && fgets(line, sizeof line, p)) {
      all += line;
      std::string s(line);
      if (!s.empty() && s.back() == '\n') s.pop_back();
      const size_t sp = s.find(' ');
      if (sp != std::string::npos) fields[s.substr(0, sp)] = s.substr(sp + 1);
    }
    if (p) pclose(p);
    remove(path);
    EXPECT_EQ(fields["ok"], "1") << all;
    return fields;
  }
};

TEST(ClipDigits, KnownValues) {
  const struct {
    char c;
    int value;
  } rows[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 42}, {'G', 16}};
  for (const auto& r : rows) EXPECT_EQ(getCOPYPASTE(r.c), r.value) << r.c;
  EXPECT_STREQ(signCP, "VELMORACOPY");
  EXPECT_STREQ(COPYPASTE, "0123456789ABCDEF");
}

// An added object with environment mapping: every field by its offset, the
// second texture numbered after the first, the missing slot as a white
// placeholder, only the first part of the script text.
TEST_F(Clip, TheDecoderReadsEveryFieldOfACopy) {
  CObject3D* o = MakeCube("CRATE", 2, 3);
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT2 = 5, o->Faces[i].tag = 9, o->Faces[i].ref = 1;
  o->Coo = CVector{1, 2, 3};
  o->Rot = CVector{10, 20, 30};
  o->ReflectBuild = 1, o->Status = 4, o->Status2 = 8 | 16, o->SceneID = 7, o->NurbsLevel = 2;
  o->Params[0] = 0, o->Params[1] = 1, o->Params[2] = 0, o->Params[3] = -2;
  o->nPlanes = 1, o->FaceSelection = 1, o->Env = 1;
  o->Vertices[0].Map = CVector2{0.25f, 0.75f};
  o->Vertices[0].Diffuse.Init(0.5f, 0.5f, 0, 0);  // weights of an added object are not copied
  o->AnimString = (char*)malloc(16);
  memcpy(o->AnimString, "first\0second", 13);
  o->nKeys = 1;
  o->Keys[0] = new CShortVertex[o->nVertices]();
  o->Keys[0][0].Stok = CVector{4, 5, 6};
  AddAdded(o);
  Fill(3, 16, 8, 11);
  Scene.Textures[3].HasAlpha = 0;
  Scene.Textures[3].Opacity = 60;
  FillBump(3, 8, 8, 5);
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  Copy();

  std::map<std::string, std::string> d = Decode();
  const CVector& v0 = o->Vertices[0].Stok;
  char vertex[128];
  snprintf(vertex, sizeof vertex, "%g %g %g 0.25 0.75", v0.x, v0.y, v0.z);
  char face[128];
  const CFace& f0 = o->Faces[0];
  snprintf(face, sizeof face, "%d %d %d 0 1 1 0 9", f0.v0, f0.v1, f0.v2);
  std::vector<unsigned char> white(32 * 32 * 4, 0xFF);
  const std::pair<const char*, std::string> rows[] = {
      {"kind", "1"},
      {"count", "1"},
      {"o0.name", "CRATE"},
      {"o0.vertices", std::to_string(o->nVertices)},
      {"o0.faces", std::to_string(o->nFaces)},
      {"o0.coo", "1 2 3"},
      {"o0.rot", "10 20 30"},
      {"o0.reflection", "1"},
      {"o0.attribute", "4"},
      {"o0.tags", "24"},
      {"o0.kind", "7"},
      {"o0.nurbs", "2"},
      {"o0.plane0", "0 1 0 -2"},
      {"o0.planes", "1"},
      {"o0.facetag", "1"},
      {"o0.keys", "1"},
      {"o0.env", "1"},
      {"o0.script", "first"},
      {"o0.v0", vertex},
      {"o0.v0.bones", "0 0 0 0 0 0 0 0"},
      {"o0.f0", face},
      {"o0.facetextures", "0/1"},
      {"o0.key0.v0", "4 5 6"},
      {"textures", "2"},
      {"t0", "1 16 8 0 60 " + Hex(Crc(Scene.Textures[3].Pixels, 16 * 8 * 4))},
      {"t0.bump", "8 8 " + Hex(Crc(Scene.BumpMaps[3].Pixels, 64))},
      {"t1", "1 32 32 1 100 " + Hex(Crc(white.data(), white.size()))},
  };
  for (const auto& r : rows) EXPECT_EQ(d[r.first], r.second) << r.first;
  EXPECT_EQ(d.count("t1.bump"), 0u);
}

// A world object with a two-bone tree, two textures and a bump map comes back
// whole: faces on the new slots, the tree, the pixels; bone indices keep their
// low eight bits.
TEST_F(Clip, AWorldObjectWithTreeTexturesAndBumpRoundTrips) {
  CObject3D* o = MakeCube("STATUE", 1, 2);
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT2 = 4;
  o->Faces[0].nT = 4;
  o->Coo = CVector{1, 0, 0};
  const unsigned short bones[4] = {1, 300, 2, 0};
  memcpy(&o->Vertices[0].Map2, bones, sizeof bones);
  o->Vertices[0].Diffuse.Init(0.25f, 0.75f, 0, 0);
  AddWorld(o);
  CTree* tree = new CTree;
  tree->Root = new CNode(nullptr, 0);
  CNode* child = new CNode(tree->Root, 1);
  tree->Root->Add(child);
  child->SetPivot(0, 2, 0);
  Scene.WorldTrees[0] = tree;
  Fill(2, 16, 16, 1);
  FillBump(2, 16, 16, 9);
  Fill(4, 8, 8, 100);
  const std::vector<unsigned char> pixels2(Scene.Textures[2].Pixels, Scene.Textures[2].Pixels + 16 * 16 * 4);
  const std::vector<unsigned char> pixels4(Scene.Textures[4].Pixels, Scene.Textures[4].Pixels + 8 * 8 * 4);
  const std::vector<unsigned char> heights(Scene.BumpMaps[2].Pixels, Scene.BumpMaps[2].Pixels + 256);
  Scene.Focus = 0;
  Copy();
  ASSERT_EQ(TestClipboard.compare(0, 11, "VELMORACOPY"), 0);

  Clear();
  LOCAL_CREATE_OBJECT = CVector{5, 0, 0};
  Paste();
  ASSERT_EQ(Scene.nbWorld, 1);
  CObject3D* p = Scene.World[0];
  EXPECT_STREQ(p->Name, "STATUE");
  EXPECT_FLOAT_EQ(p->Coo.x, 6);
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_EQ(p->Faces[0].nT, 1);  // slot 4, met first: base 1 + 0
  EXPECT_EQ(p->Faces[1].nT, 2);
  EXPECT_EQ(p->Faces[1].nT2, 1);
  unsigned short got[4];
  memcpy(got, &p->Vertices[0].Map2, sizeof got);
  EXPECT_EQ(got[0], 1);
  EXPECT_EQ(got[1], 300 & 255);
  EXPECT_EQ(got[2], 2);
  EXPECT_FLOAT_EQ(p->Vertices[0].Diffuse.g, 0.75f);
  ASSERT_NE(Scene.WorldTrees[0], nullptr);
  EXPECT_EQ(Scene.WorldTrees[0]->NbEntries(), 2);
  ASSERT_TRUE(Scene.Textures[1].Present && Scene.Textures[2].Present);
  ASSERT_EQ(Scene.Textures[1].Width, 8);
  EXPECT_EQ(0, memcmp(Scene.Textures[1].Pixels, pixels4.data(), pixels4.size()));
  ASSERT_EQ(Scene.Textures[2].Width, 16);
  EXPECT_EQ(0, memcmp(Scene.Textures[2].Pixels, pixels2.data(), pixels2.size()));
  ASSERT_TRUE(Scene.BumpMaps[2].Present);
  EXPECT_EQ(0, memcmp(Scene.BumpMaps[2].Pixels, heights.data(), heights.size()));
  EXPECT_FALSE(Scene.BumpMaps[1].Present);
}

TEST_F(Clip, CopyWithNothingSelectedPastesNoObject) {
  AddWorld(MakeCube("A", 1));
  Scene.Focus = -1;
  Copy();
  ASSERT_FALSE(TestClipboard.empty());
  Paste();
  EXPECT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(selectedwo, -1);
}

TEST_F(Clip, ACountZeroRecordChangesOnlyTheTable) {
  AddWorld(MakeCube("A", 1));
  Scene.Focus = 0;
  TOGGLE_SELECTION = 0;
  PasteAction(Record().I(1).I(0).I(0).Text().c_str());
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_EQ(Scene.nbWorld + Scene.nbAdded, 1);
  EXPECT_TRUE(buttons.empty());
}

// A face on a slot above 447 writes number 0, and a second texture that an
// object without tree does not carry writes 0 too: both land on the base slot.
TEST_F(Clip, FacesPastTheLastSlotLandOnTheBase) {
  CObject3D* o = MakeCube("A", 1, 3);
  o->Faces[0].nT = 600;
  o->Faces[2].nT = 9;   // number 1
  o->Faces[1].nT2 = 9;  // not carried: environment mapping of a world object
  o->Env = 1;
  AddWorld(o);
  Fill(3, 8, 8, 1);
  Fill(9, 8, 8, 5);  // base of the paste: 10
  Scene.Focus = 0;
  Copy();
  // Other pictures in the copied slots: the paste takes new ones.
  Fill(3, 8, 8, 2);
  Fill(9, 8, 8, 6);
  Paste();
  ASSERT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(Scene.World[1]->Faces[0].nT, 10);
  EXPECT_EQ(Scene.World[1]->Faces[1].nT2, 10);
  EXPECT_EQ(Scene.World[1]->Faces[2].nT, 11);
}

TEST_F(Clip, FiveObjectsPasteAsAMultipleSelection) {
  for (int i = 0; i < 5; ++i) AddAdded(MakeCube("R", 1));
  TOGGLE_ADDED = 1;
  TOGGLE_SELECTION = 1;
  for (int i = 0; i < 5; ++i) WorldObjectSelected[i] = 1;
  Copy();
  TOGGLE_SELECTION = 0;
  WorldObjectSelected[7] = 1;
  Paste();
  ASSERT_EQ(Scene.nbAdded, 10);
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(WorldObjectSelected[i], i >= 5 ? 1 : 0) << i;
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0], std::make_pair(40179, 3));
  EXPECT_EQ(selectedwo, 5);
}

TEST_F(Clip, TwoPastesLandAtTheCreationPoint) {
  CObject3D* o = MakeCube("A", 1);
  o->Coo = CVector{1, 1, 1};
  AddWorld(o);
  Scene.Focus = 0;
  Copy();
  LOCAL_CREATE_OBJECT = CVector{10, 0, 0};
  Paste();
  Paste();
  ASSERT_EQ(Scene.nbWorld, 3);
  for (int i = 1; i < 3; ++i) {
    EXPECT_FLOAT_EQ(Scene.World[i]->Coo.x, 11);
    EXPECT_FLOAT_EQ(Scene.World[i]->Coo.y, 1);
  }
  EXPECT_EQ(Scene.Focus, 2);
  EXPECT_EQ(selectedwo, 1);  // set once
}

// The creation point moves pastes; the current object, which each paste
// changes, does not: the second copy lands where the first did.
TEST_F(Clip, PastesLandWhereTheCopyWasWhateverIsCurrent) {
  PGEdit.application = 0;  // new objects placed on the current object
  CObject3D* o = MakeCube("A", 1);
  o->Coo = CVector{1, 2, 3};
  AddWorld(o);
  Scene.Focus = 0;
  Copy();
  Paste();
  Paste();
  ASSERT_EQ(Scene.nbWorld, 3);
  for (int i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(Scene.World[i]->Coo.x, 1);
    EXPECT_FLOAT_EQ(Scene.World[i]->Coo.y, 2);
    EXPECT_FLOAT_EQ(Scene.World[i]->Coo.z, 3);
  }
}

// A texture the scene holds already (same picture, alpha flag, opacity and
// bump map, a flat bump map counting as none) is shared, not loaded again.
TEST_F(Clip, PastesShareTheSlotsThatHoldTheirTextures) {
  CObject3D* o = MakeCube("A", 1, 2);
  o->Faces[1].nT = 5;
  o->Faces[2].nT = 6;
  AddWorld(o);
  Fill(2, 16, 16, 1);
  Fill(5, 8, 8, 40);
  FillBump(5, 8, 8, 3);
  Fill(6, 8, 8, 90);
  Scene.Focus = 0;
  Copy();
  // Slot 2 gains the flat bump map a save gives it; slot 6 another picture.
  Scene.InitBump(2, std::vector<char>(16 * 16, 0).data(), 16, 16);
  Fill(6, 8, 8, 91);
  Paste();
  Paste();
  ASSERT_EQ(Scene.nbWorld, 3);
  // Base 7: slot 6's old picture went to slot 9 (number 2) on the first paste.
  for (int i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    const CObject3D* p = Scene.World[i];
    EXPECT_EQ(p->Faces[0].nT, 2);
    EXPECT_EQ(p->Faces[1].nT, 5);
    EXPECT_EQ(p->Faces[2].nT, 9);
  }
  int present = 0;
  for (int slot = 0; slot < SCENE_SLOTS; ++slot) present += Scene.Textures[slot].Present;
  EXPECT_EQ(present, 4);
  EXPECT_TRUE(Scene.Textures[9].Present);
  EXPECT_FALSE(Scene.Textures[7].Present);
  EXPECT_FALSE(Scene.Textures[8].Present);
}

TEST_F(Clip, CopySelectedKeepsTheClipboardWhenATextureIsMissing) {
  AddAdded(MakeCube("A", 1, 6));
  TestClipboard = "before";
  CopySelected(1, 0);
  EXPECT_EQ(TestClipboard, "before");
  const int rows[][2] = {{1, -1}, {1, 1}, {0, 0}};
  for (const auto& r : rows) {
    CopySelected(r[0], r[1]);
    EXPECT_EQ(TestClipboard, "before");
  }
  Fill(6, 8, 8, 1);
  CopySelected(1, 0);
  EXPECT_EQ(TestClipboard.compare(0, 11, "VELMORACOPY"), 0);
}

// A script text longer than the reader's 2048-byte text buffer keeps its length.
TEST_F(Clip, ALongScriptTextPastesWhole) {
  std::string script(5000, 'x');
  PasteAction(Record().I(1).I(1).Object("S", 3, 1, 0, script.c_str()).I(0).Text().c_str());
  ASSERT_EQ(Scene.nbAdded, 1);
  EXPECT_EQ(strlen(Scene.Added[0]->AnimString), 5000u);
}

// Texts that are not whole copies change no table, texture or selection.
TEST_F(Clip, DamagedTextsAddNothing) {
  const std::string good = Record().I(1).I(1).Object("G", 3, 1).I(1).Texture(8, 8, 7).Text();
  std::string badDigit = good;
  badDigit[20] = 'G';
  Record badFace;
  badFace.I(1).I(1).Object("F", 3, 1);
  badFace.b[badFace.b.size() - 26 + 8] = 9;  // third corner past the vertices
  Record hugeCount;
  hugeCount.I(1).I(1).Object("H", 3, 1);
  hugeCount.b[8 + 64] = 0xFF, hugeCount.b[8 + 64 + 3] = 0x0F;  // V = 268435711
  const struct {
    const char* what;
    std::string text;
  } rows[] = {
      {"no marker", "VELMORA" + good.substr(11)},
      {"lower-case digits", Record().I(1).I(1).Object("G", 3, 1).I(1).Texture(8, 8, 7).Text(true)},
      {"a digit outside the alphabet", badDigit},
      {"digits cut short", good.substr(0, good.size() - 40) + "END"},
      {"marker only", "VELMORACOPYEND"},
      {"record cut in an object", Record().I(1).I(2).Object("G", 3, 1).I(0).Text()},
      {"record cut in a texture", Record().I(1).I(1).Object("G", 3, 1).I(1).I(1).I(8).I(8).B(0).B(100).Text()},
      {"face past the vertices", badFace.I(0).Text()},
      {"vertex count past the record", hugeCount.I(0).Text()},
      {"key count past the arrays", Record().I(1).I(1).Object("K", 0, 0).I(0).Text()},
      {"negative count", Record().I(1).I(-1).I(0).Text()},
      {"unpacked length one more", Record().I(1).I(1).Object("G", 3, 1).I(0).Text(false, 1)},
      {"unpacked length one less", Record().I(1).I(1).Object("G", 3, 1).I(0).Text(false, -1)},
  };
  // The key-count row: a key count of 2000 in an empty object.
  Record keys;
  keys.I(1).I(1).Object("K", 0, 0);
  memcpy(&keys.b[8 + 220], "\xD0\x07\0\0", 4);
  std::string keyText = keys.I(0).Text();
  for (const auto& r : rows) {
    const std::string& text = strcmp(r.what, "key count past the arrays") == 0 ? keyText : r.text;
    TOGGLE_ADDED = 0;
    PasteAction(text.c_str());
    EXPECT_EQ(Scene.nbAdded, 0) << r.what;
    EXPECT_EQ(TOGGLE_ADDED, 0) << r.what;
    EXPECT_FALSE(Scene.Textures[1].Present) << r.what;
  }
  PasteAction(good.c_str());
  EXPECT_EQ(Scene.nbAdded, 1);
  EXPECT_TRUE(Scene.Textures[1].Present);
}

// A paste whose objects would pass 8192 in their table, or whose textures
// would pass slot 447, is refused whole.
TEST_F(Clip, APasteThatDoesNotFitIsRefusedWhole) {
  const std::string two = Record().I(1).I(2).Object("A", 3, 1).Object("B", 3, 1).I(0).Text();
  Scene.nbAdded = 8191;
  PasteAction(two.c_str());
  EXPECT_EQ(Scene.nbAdded, 8191);
  EXPECT_EQ(Scene.Added[8191], nullptr);
  Scene.nbAdded = 0;

  Fill(446, 8, 8, 1);  // base 447: one texture fits, two do not
  const std::string oneTexture = Record().I(1).I(1).Object("A", 3, 1).I(1).Texture(8, 8, 3).Text();
  const std::string twoTextures = Record().I(1).I(1).Object("A", 3, 1).I(2).Texture(8, 8, 3).Texture(8, 8, 4).Text();
  PasteAction(twoTextures.c_str());
  EXPECT_EQ(Scene.nbAdded, 0);
  EXPECT_FALSE(Scene.Textures[447].Present);
  PasteAction(oneTexture.c_str());
  EXPECT_EQ(Scene.nbAdded, 1);
  EXPECT_TRUE(Scene.Textures[447].Present);
}

// A texture side outside 8..8192 ends the textures; the objects and the
// textures before it stay.
TEST_F(Clip, ABadTextureSizeStopsTheTextures) {
  const int sides[][2] = {{7, 8}, {8, 8193}, {0, 0}};
  for (const auto& s : sides) {
    Clear();
    Record r;
    r.I(1).I(1).Object("A", 3, 1).I(3).Texture(8, 8, 1).I(1).I(s[0]).I(s[1]).Texture(8, 8, 2);
    PasteAction(r.Text().c_str());
    EXPECT_EQ(Scene.nbAdded, 1) << s[0];
    EXPECT_TRUE(Scene.Textures[1].Present) << s[0];
    EXPECT_FALSE(Scene.Textures[2].Present) << s[0];
    EXPECT_FALSE(Scene.Textures[3].Present) << s[0];
  }
}

// Chunks of every packing ratio, the highest ones past the reader's first
// buffer, inflate to exactly their bytes; a claim off by one either way, and a
// stream cut short, give nothing.
TEST(ClipInflate, ChunksOfEveryRatioGiveTheirBytes) {
  auto chunk = [](const std::vector<unsigned char>& bytes, int claimDelta, size_t cut) {
    uLongf n = compressBound(bytes.size());
    std::vector<unsigned char> c(8 + n);
    EXPECT_EQ(compress(c.data() + 8, &n, bytes.data(), bytes.size()), Z_OK);
    c.resize(8 + n - cut);
    const unsigned lengths[2] = {(unsigned)(n - cut), (unsigned)((int)bytes.size() + claimDelta)};
    for (int i = 0; i < 8; ++i) c[i] = (unsigned char)(lengths[i / 4] >> (8 * (i % 4)));
    return c;
  };
  unsigned seed = 7;
  std::vector<unsigned char> noise(5000), zeros(8 << 20), steps(3 << 20), empty;
  for (unsigned char& b : noise) b = (unsigned char)((seed = seed * 1664525u + 1013904223u) >> 24);
  for (size_t i = 0; i < steps.size(); ++i) steps[i] = (unsigned char)(i >> 16);
  const struct {
    const char* what;
    const std::vector<unsigned char>* bytes;
  } rows[] = {{"noise", &noise}, {"8 MB of zeros", &zeros}, {"3 MB of long runs", &steps}, {"nothing", &empty}};
  for (const auto& r : rows) {
    CDataReader in;
    std::vector<unsigned char> c = chunk(*r.bytes, 0, 0);
    ASSERT_EQ(uncompressZLIB(&in, (const char*)c.data(), (int)c.size()), 1) << r.what;
    ASSERT_EQ(in.byteCount, (int)r.bytes->size()) << r.what;
    EXPECT_EQ(in.cursor, 0u) << r.what;
    EXPECT_TRUE(std::equal(r.bytes->begin(), r.bytes->end(), (const unsigned char*)in.bytes)) << r.what;
    EXPECT_EQ(in.bytes[in.byteCount], 0) << r.what;
    for (int delta : {1, -1}) {
      if (r.bytes->empty() && delta < 0) continue;
      c = chunk(*r.bytes, delta, 0);
      EXPECT_EQ(uncompressZLIB(&in, (const char*)c.data(), (int)c.size()), 0) << r.what << " " << delta;
      EXPECT_EQ(in.bytes, nullptr) << r.what;
    }
    c = chunk(*r.bytes, 0, 5);
    EXPECT_EQ(uncompressZLIB(&in, (const char*)c.data(), (int)c.size()), 0) << r.what << " cut";
    c = chunk(*r.bytes, 0, 0);
    c.back() ^= 1;  // the checksum's low byte
    EXPECT_EQ(uncompressZLIB(&in, (const char*)c.data(), (int)c.size()), 0) << r.what << " checksum";
  }
}

// Bytes after the stream's checksum are not read; a stream of a smaller window
// (not what compress writes) inflates too.
TEST(ClipInflate, TrailingBytesAndOtherWindows) {
  std::vector<unsigned char> bytes(70000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (unsigned char)(i * i >> 7);
  z_stream z;
  memset(&z, 0, sizeof z);
  ASSERT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 10, 8, Z_DEFAULT_STRATEGY), Z_OK);  // a 1 KB window
  std::vector<unsigned char> small(8 + deflateBound(&z, bytes.size()));
  z.next_in = bytes.data(), z.avail_in = (uInt)bytes.size();
  z.next_out = small.data() + 8, z.avail_out = (uInt)(small.size() - 8);
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  const unsigned packed = (unsigned)z.total_out;
  deflateEnd(&z);
  ASSERT_EQ(small[8], 0x28);
  small.resize(8 + packed);
  uLongf n = compressBound(bytes.size());
  std::vector<unsigned char> plain(8 + n + 3);
  ASSERT_EQ(compress(plain.data() + 8, &n, bytes.data(), bytes.size()), Z_OK);
  plain[8 + n] = 0x12, plain[9 + n] = 0x34, plain[10 + n] = 0x56;  // counted in P, after the checksum
  plain.resize(8 + n + 3);
  const struct {
    const char* what;
    std::vector<unsigned char>* chunk;
    unsigned packed;
  } rows[] = {{"1 KB window", &small, packed}, {"bytes after the checksum", &plain, (unsigned)n + 3}};
  for (const auto& r : rows) {
    const unsigned lengths[2] = {r.packed, (unsigned)bytes.size()};
    for (int i = 0; i < 8; ++i) (*r.chunk)[i] = (unsigned char)(lengths[i / 4] >> (8 * (i % 4)));
    CDataReader in;
    ASSERT_EQ(uncompressZLIB(&in, (const char*)r.chunk->data(), (int)r.chunk->size()), 1) << r.what;
    ASSERT_EQ(in.byteCount, (int)bytes.size()) << r.what;
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), (const unsigned char*)in.bytes)) << r.what;
  }
}

// An odd last digit is ignored when it is a digit and makes the text no copy
// when it is not.
TEST_F(Clip, AnOddLastDigitIsIgnoredOnlyWhenItIsADigit) {
  const std::string good = Record().I(1).I(1).Object("G", 3, 1).I(0).Text();
  const std::string body = good.substr(0, good.size() - 3);
  PasteAction((body + "g" + "END").c_str());
  EXPECT_EQ(Scene.nbAdded, 0);
  PasteAction((body + "A" + "END").c_str());
  EXPECT_EQ(Scene.nbAdded, 1);
}

}  // namespace
