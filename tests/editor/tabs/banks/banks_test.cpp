// The object banks: the bank list of "Banks/banklist.txt", the bank object
// files against an independent python3 writer, their refusals, the texture
// look-up of the edited scene and the banks' decoding workers.
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../tabs_fixture.h"
#include "editor/state/banks.h"
#include "editor/tabs/banks.h"
#include "fixture.h"
#include "foundation/list.h"
#include "limited_child.h"
#include "platform/kit/log.h"
#include "render/texture.h"
#include "temp_dir.h"

namespace tabs_test {
namespace {

// A data folder with a "Banks" folder; both removed at the end.
struct DataFolder {
  TempDir dir;
  DataFolder() {
    mkdir(Banks().c_str(), 0755);
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir.path.c_str());
  }
  ~DataFolder() {
    unlink((Banks() + "/banklist.txt").c_str());
    rmdir(Banks().c_str());
    ExecutablePath[0] = 0;
  }
  std::string Banks() const { return dir.path + "/Banks"; }
  void List(const std::string& text) const {
    WriteBytes(Banks() + "/banklist.txt", std::vector<unsigned char>(text.begin(), text.end()));
  }
  // bank0.tmp as make_bank.py writes it.
  std::vector<unsigned char> Writer(const char* kind) const {
    const std::string command = std::string("/usr/bin/python3 ") + BANK_WRITER + " " + dir.path + " " + kind;
    EXPECT_EQ(system(command.c_str()), 0);
    return ReadBytes(dir.File("bank0.tmp"));
  }
};

class Banks : public TabsTest {
 protected:
  void TearDown() override {
    freeBankFolder();
    BankFolderList = 0;
    for (CObject3D*& b : Bank_Object) {
      if (b) b->Free();
      delete b;
      b = nullptr;
    }
    TabsTest::TearDown();
  }
};

TEST_F(Banks, ListLines) {
  const std::string longLine(2048, 'a');
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> names;
    std::vector<std::string> files;
  } cases[] = {
      {"blank lines skipped", "forest.qel\n\n  \n\t\r\ncity.scene.qel\n", {"forest", "city"},
       {"forest.qel", "city.scene.qel"}},
      {"blanks removed inside a line", " my bank.qel\r\n", {"mybank"}, {"mybank.qel"}},
      {"no dot keeps the whole name", "rocks", {"rocks"}, {"rocks"}},
      {"empty list", "\n\n", {}, {}},
      {"a line over 2047 characters is skipped", longLine + "\nlast.qel", {"last"}, {"last.qel"}},
      {"a line of 2047 characters does not fit the path", std::string(2047, 'b') + "\n", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataFolder data;
    data.List(c.text);
    EXPECT_EQ(loadBankFolder(), (int)c.names.size());
    ASSERT_EQ(BankFolder.size(), c.names.size());
    EXPECT_EQ(BankFolderIndex, c.names.empty() ? -1 : 0);
    for (size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(BankFolder[i]->name, c.names[i]);
      EXPECT_EQ(BankFolder[i]->path, data.Banks() + "/" + c.files[i]);
      EXPECT_EQ(BankFolder[i]->loaded, 0);
      EXPECT_EQ(BankFolder[i]->fresh, 1);
      EXPECT_EQ(BankFolder[i]->selectedObject, -1);
      EXPECT_EQ(BankFolder[i]->selectedTexture, -1);
      EXPECT_EQ(BankFolder[i]->parts, nullptr);  // made by the load
    }
    freeBankFolder();
  }
}

// A list of 10,240 one-letter lines (20 KB): the list keeps the banks the
// browser's name list can show and logs that the rest is left out; none of them
// holds its parts before it loads. In a child, to measure what it takes.
bool LongListCapped() {
  DataFolder data;
  const std::vector<unsigned char> lines = ReadFixture("hostile/banklist_10240.txt");
  if (lines.size() != 20480) return false;
  data.List(std::string(lines.begin(), lines.end()));
  kit::ClearLog();
  if (loadBankFolder() != BANK_LIST_MAX || (int)BankFolder.size() != BANK_LIST_MAX) return false;
  for (const BANK* b : BankFolder)
    if (strcmp(b->name, "x") != 0 || b->parts) return false;
  const char* line = kit::LastLogLine("banks");
  const bool logged = line && strstr(line, "left out") && strstr(line, std::to_string(BANK_LIST_MAX).c_str());
  freeBankFolder();
  return logged;
}

TEST_F(Banks, LongListCappedAtTheNameList) {
  const ChildOutcome out = RunLimited(LongListCapped);
  printf("long bank list: %s\n", out.Describe().c_str());
  EXPECT_TRUE(out.Good());
  EXPECT_LE(out.PeakAboveBase(), 8ll << 20);
}

TEST_F(Banks, MissingListGivesNoBank) {
  DataFolder data;
  BankFolderIndex = 3;
  EXPECT_EQ(loadBankFolder(), 0);
  EXPECT_TRUE(BankFolder.empty());
  EXPECT_EQ(BankFolderIndex, -1);
}

TEST_F(Banks, FileWithKeysAndScript) {
  DataFolder data;
  const std::vector<unsigned char> written = data.Writer("keys");
  ASSERT_EQ(written.size(), 8u * 4 + 10 + 4 * 20 + 2 * 4 * 12 + 2 * 32);
  CObject3D* o = LoadBank(0);
  ASSERT_NE(o, nullptr);
  Bank_Object[0] = o;
  EXPECT_EQ(o->nVertices, 4);
  EXPECT_EQ(o->nFaces, 2);
  EXPECT_EQ(o->nKeys, 2);
  EXPECT_EQ(o->Status, 4);
  EXPECT_EQ(o->Status2, 8);
  EXPECT_EQ(o->Env, 1);
  EXPECT_EQ(o->ReflectBuild, 1);
  ASSERT_NE(o->AnimString, nullptr);
  EXPECT_STREQ(o->AnimString, "open");
  EXPECT_STREQ(o->AnimString + 5, "close");
  EXPECT_EQ(anim_stringlen(o), 10);
  EXPECT_FLOAT_EQ(o->Vertices[2].Stok.x, 1.0f);
  EXPECT_FLOAT_EQ(o->Vertices[2].Stok.z, 1.0f);
  EXPECT_FLOAT_EQ(o->Vertices[3].Map.y, 1.0f);
  EXPECT_FLOAT_EQ(o->Keys[0][1].Stok.y, 1.0f);
  EXPECT_FLOAT_EQ(o->Keys[1][1].Stok.x, 2.0f);
  const CFace& f = o->Faces[0];
  const std::vector<int> face = {f.v0, f.v1, f.v2, f.nT, f.nT2, f.ref, f.tag, f.nL};
  EXPECT_EQ(face, (std::vector<int>{0, 1, 2, 3, 451, 1, 7, 12}));
  EXPECT_EQ(o->Faces[1].nT2, 1023);
  EXPECT_EQ(o->Faces[1].nL, 65535);
  unlink(data.dir.File("bank0.tmp").c_str());
  SaveBank(0);
  EXPECT_EQ(ReadBytes(data.dir.File("bank0.tmp")), written);
  unlink(data.dir.File("bank0.tmp").c_str());
}

// Key names without their terminators stay inside the script buffer, also
// when the object is saved again.
TEST_F(Banks, KeyNamesWithoutTerminators) {
  DataFolder data;
  std::vector<unsigned char> bytes = data.Writer("keys");
  bytes[32 + 4] = 'X';  // "open" NUL "close" -> "openXclose"
  WriteBytes(data.dir.File("bank0.tmp"), bytes);
  CObject3D* o = LoadBank(0);
  ASSERT_NE(o, nullptr);
  Bank_Object[0] = o;
  EXPECT_STREQ(o->AnimString, "openXclose");
  EXPECT_EQ(anim_stringlen(o), 11);  // the second name is empty
  SaveBank(0);
  CObject3D* back = LoadBank(0);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->AnimString, "openXclose");
  DeleteObject(back);
  unlink(data.dir.File("bank0.tmp").c_str());
}

TEST_F(Banks, FileWithoutScript) {
  DataFolder data;
  const std::vector<unsigned char> written = data.Writer("plain");
  CObject3D* o = LoadBank(0);
  ASSERT_NE(o, nullptr);
  Bank_Object[0] = o;
  EXPECT_EQ(o->nKeys, 0);
  EXPECT_EQ(o->Env, 0);
  EXPECT_TRUE(o->AnimString == nullptr || o->AnimString[0] == 0);
  SaveBank(0);
  const std::vector<unsigned char> saved = ReadBytes(data.dir.File("bank0.tmp"));
  EXPECT_EQ(saved, written);
  ASSERT_GE(saved.size(), 32u);
  int32_t L;
  memcpy(&L, saved.data() + 28, 4);
  EXPECT_EQ(L, 0);
  unlink(data.dir.File("bank0.tmp").c_str());
}

void PutInt(std::vector<unsigned char>& b, size_t at, int32_t v) { memcpy(b.data() + at, &v, 4); }

TEST_F(Banks, FilesThatFailLeaveTheSlotEmpty) {
  DataFolder data;
  const std::vector<unsigned char> good = data.Writer("plain");
  const size_t faces = good.size() - 2 * 32;
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"empty", {}},
      {"cut in the header", std::vector<unsigned char>(good.begin(), good.begin() + 20)},
      {"one byte short", std::vector<unsigned char>(good.begin(), good.end() - 1)},
      {"one byte over", good},
      {"more vertices than bytes", good},
      {"negative faces", good},
      {"keys past the key table", good},
      {"script past the end", good},
      {"a corner at V", good},
      {"a negative corner", good},
      {"negative keys over many vertices", good},
  };
  cases[3].bytes.push_back(0);
  PutInt(cases[4].bytes, 0, 0x10000000);
  PutInt(cases[5].bytes, 4, -2);
  PutInt(cases[6].bytes, 8, MAX_KEYS + 1);
  PutInt(cases[7].bytes, 28, 0x7fffffff);
  PutInt(cases[8].bytes, faces + 4, 4);
  PutInt(cases[9].bytes, faces + 32 + 8, -1);
  PutInt(cases[10].bytes, 0, 0x7fffffff);
  PutInt(cases[10].bytes, 8, -0x7fffffff);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(data.dir.File("bank0.tmp"), c.bytes);
    CObject3D* o = LoadBank(0);
    EXPECT_EQ(o, nullptr);
    if (o) o->Free();
    delete o;
  }
  unlink(data.dir.File("bank0.tmp").c_str());
  EXPECT_EQ(LoadBank(0), nullptr);  // missing
  EXPECT_EQ(LoadBank(-1), nullptr);
  EXPECT_EQ(LoadBank(BANK_SLOTS), nullptr);
}

TEST_F(Banks, SaveWritesNothingWhenItCannot) {
  DataFolder data;
  SaveBank(1);  // empty entry
  EXPECT_EQ(data.dir.Files(), std::vector<std::string>{"Banks"});
  Bank_Object[1] = MakeCube("BANKED", 1);
  SaveBank(BANK_SLOTS);  // no such entry
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s/missing", data.dir.path.c_str());
  SaveBank(1);  // the file can't be made
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", data.dir.path.c_str());
  EXPECT_EQ(data.dir.Files(), std::vector<std::string>{"Banks"});
  SaveBank(1);
  CObject3D* back = LoadBank(1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->nFaces, Bank_Object[1]->nFaces);
  back->Free();
  delete back;
  unlink(data.dir.File("bank1.tmp").c_str());
}

TEST_F(Banks, TextureLookUpTakesTheFirstIdenticalSlot) {
  std::vector<unsigned char> a(4 * 4 * 4, 0x40), b(a);
  b[17] = 0x41;
  const int slots[] = {5, 9, 12};
  const std::vector<unsigned char>* pixels[] = {&b, &a, &a};
  for (int i = 0; i < 3; ++i) {
    TextureSlot& t = Scene.Textures[slots[i]];
    t.Present = 1;
    t.Width = t.Height = 4;
    t.Pixels = (unsigned char*)malloc(a.size());
    memcpy(t.Pixels, pixels[i]->data(), a.size());
  }
  EXPECT_EQ(GetTextureIfExist((const char*)a.data(), 4, 4), 9);
  EXPECT_EQ(GetTextureIfExist((const char*)b.data(), 4, 4), 5);
  std::vector<unsigned char> c(a.size(), 0);
  EXPECT_EQ(GetTextureIfExist((const char*)c.data(), 4, 4), -1);
  EXPECT_EQ(GetTextureIfExist((const char*)a.data(), 4, 2), -1);
  EXPECT_EQ(GetTextureIfExist(nullptr, 0, 4), -1);
  EXPECT_EQ(GetTextureIdentical("x", "y", 0, 5), 1);
  for (int s : slots) {
    free(Scene.Textures[s].Pixels);
    Scene.Textures[s] = TextureSlot{};
  }
}

TEST_F(Banks, BankThatDoesNotLoadStaysNotLoaded) {
  DataFolder data;
  data.List("nothing.qel\n");
  ASSERT_EQ(loadBankFolder(), 1);
  BANK* b = BankFolder[0];
  EXPECT_EQ(b->load(), 0);
  EXPECT_EQ(b->loaded, 0);
  EXPECT_EQ(b->scene, nullptr);
  EXPECT_EQ(threadingtex.load(), 0);
}

// A saved scene of three added objects on three textures as a bank: the
// textures of objects 0 and 1 are decoded by the load, the third's when its
// object is shown; freeing right after a start joins the worker first.
TEST_F(Banks, SavedSceneAsBank) {
  DataFolder data;
  for (int s = 0; s < 3; ++s) {
    unsigned char rgba[16 * 16 * 4];
    memset(rgba, 60 + 50 * s, sizeof rgba);
    Scene.InitTexture(s, (char*)rgba, 16, 16);
    AddAdded(MakeCube("PIECE", 1, s));
  }
  AddWorld(MakeCube("GROUND", 2));
  const std::string file = data.Banks() + "/three.qel";
  ASSERT_TRUE(Scene.Save(file.c_str(), false, 0, false, 0)) << Scene.SaveErrorText;
  Clear();
  data.List("three.qel\n");
  ASSERT_EQ(loadBankFolder(), 1);
  BANK* b = BankFolder[0];
  ASSERT_EQ(b->parts, nullptr);
  ASSERT_EQ(b->load(), 1);
  EXPECT_EQ(b->loaded, 1);
  ASSERT_NE(b->scene, nullptr);
  EXPECT_NE(b->parts, nullptr);
  EXPECT_EQ(b->scene->nbAdded, 3);
  EXPECT_EQ(b->usedTextureCount, 3);
  EXPECT_EQ(b->Parts().objectShown[0], 1);
  EXPECT_EQ(b->Parts().objectShown[1], 1);
  EXPECT_EQ(b->Parts().objectShown[2], 0);
  EXPECT_EQ(b->scene->TextureUnpacked[0], 1);
  EXPECT_EQ(b->scene->TextureUnpacked[1], 1);
  EXPECT_EQ(threadingtex.load(), 0);
  b->showObject(2);
  b->free();
  EXPECT_EQ(b->scene, nullptr);
  EXPECT_EQ(b->parts, nullptr);
  EXPECT_EQ(threadingtex.load(), 0);
  unlink(file.c_str());
}

// Entries of a folder read from inside it: a folder, a file, and a name that
// is gone by the time it is looked at.
TEST_F(Banks, FolderEntries) {
  TempDir dir;
  mkdir(dir.File("inner").c_str(), 0755);
  WriteBytes(dir.File("plain.txt"), {1, 2, 3});
  char kept[4096];
  ASSERT_NE(getcwd(kept, sizeof kept), nullptr);
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  std::map<std::string, int> seen;
  if (DIR* d = opendir(".")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') seen[e->d_name] = isDirUnix(e);
    closedir(d);
  }
  dirent gone = {};
  snprintf(gone.d_name, sizeof gone.d_name, "%s", "missing");
  const int missing = isDirUnix(&gone);
  EXPECT_EQ(chdir(kept), 0);
  EXPECT_EQ(seen, (std::map<std::string, int>{{"inner", 1}, {"plain.txt", 0}}));
  EXPECT_EQ(missing, -1);
  EXPECT_EQ(isDirUnix(nullptr), -1);
  rmdir(dir.File("inner").c_str());
}

// Width of renderer texture slot in a container, -1 when the slot is empty.
int WidthIn(CTextureAPIContainer* c, int slot) {
  CTextureAPI* t = c ? c->get(slot) : nullptr;
  return t ? t->width : -1;
}

// A bank's textures live in its own container: 16 x 16 white placeholders at
// first, each made again at its size once decoded; the editor's container
// and light-map list are untouched, and freeing gives them back.
TEST_F(Banks, BankTexturesInContainersOfTheirOwn) {
  DataFolder data;
  for (int s = 0; s < 3; ++s) {
    std::vector<unsigned char> rgba(32 * 32 * 4, (unsigned char)(60 + 50 * s));
    Scene.InitTexture(s, (char*)rgba.data(), 32, 32);
    AddAdded(MakeCube("PIECE", 1, s));
  }
  const std::string file = data.Banks() + "/three.qel";
  ASSERT_TRUE(Scene.Save(file.c_str(), false, 0, false, 0)) << Scene.SaveErrorText;
  Clear();
  CTextureAPIContainer* editorTextures = Render.textureContainer;
  CTextureAPIContainer* editorLightmaps = Render.lightmapContainer;
  CList<CLightmap>* editorList = Render.lightmaps;
  const std::vector<unsigned char*> editorGrids(Render.lightmapGrid, Render.lightmapGrid + 4096);
  const int editorCells = Render.lightmapCells;
  ASSERT_GT(editorCells, 0) << "the editor's atlas is set up";
  for (int s = 0; s < 3; ++s) ASSERT_EQ(TextureId(s), -1);
  data.List("three.qel\n");
  ASSERT_EQ(loadBankFolder(), 1);
  BANK* b = BankFolder[0];
  ASSERT_EQ(b->load(), 1);
  ASSERT_NE(b->textures, nullptr);
  EXPECT_NE(b->textures, editorTextures);
  EXPECT_EQ(Render.textureContainer, editorTextures);
  EXPECT_EQ(Render.lightmapContainer, editorLightmaps);
  EXPECT_EQ(Render.lightmaps, editorList);
  EXPECT_EQ(Render.lightmapCells, editorCells);
  EXPECT_TRUE(std::equal(editorGrids.begin(), editorGrids.end(), Render.lightmapGrid));
  // Objects 0 and 1 were shown by the load: decoded and made at 32 x 32.
  struct Case {
    int slot, width;
  } loaded[] = {{0, 32}, {1, 32}, {2, 16}};
  for (const Case& c : loaded) {
    EXPECT_EQ(WidthIn(b->textures, c.slot), c.width) << c.slot;
    EXPECT_EQ(TextureId(c.slot), -1) << "not in the editor's container: " << c.slot;
  }
  EXPECT_EQ(WidthIn(b->textures, 3), -1);
  b->showObject(2);
  b->joinWorkers();
  EXPECT_EQ(WidthIn(b->textures, 2), 32);
  EXPECT_EQ(b->Parts().jobs[2].state.load(), BANK_JOB_HANDED);
  EXPECT_EQ(threadingtex.load(), 0);
  b->free();
  EXPECT_EQ(b->textures, nullptr);
  EXPECT_EQ(b->lightmaps, nullptr);
  EXPECT_EQ(Render.textureContainer, editorTextures);
  EXPECT_EQ(Render.lightmapContainer, editorLightmaps);
  EXPECT_EQ(Render.lightmaps, editorList);
  EXPECT_EQ(Render.lightmapCells, editorCells);
  EXPECT_TRUE(std::equal(editorGrids.begin(), editorGrids.end(), Render.lightmapGrid));
  unlink(file.c_str());
}

// Workers still running when the bank is freed are joined first; the count
// of running workers comes back to where it was.
TEST_F(Banks, FreeJoinsEveryWorker) {
  BANK b;
  b.scene = new QEL;
  b.loaded = 1;
  b.selectedObject = 2;
  b.angle = 30;
  int started = 0;
  for (int s = 0; s < 40; ++s) {
    b.Parts().jobs[s].state.store(BANK_JOB_IDLE);
    started += b.startUnpack(s);
  }
  EXPECT_EQ(started, 40);
  EXPECT_EQ(b.startUnpack(3), 0);  // running already
  EXPECT_EQ(b.startUnpack(-1), 0);
  EXPECT_EQ(b.startUnpack(BANK_TEXTURE_SLOTS), 0);
  b.free();
  EXPECT_EQ(threadingtex.load(), 0);
  EXPECT_EQ(b.scene, nullptr);
  EXPECT_EQ(b.loaded, 0);
  EXPECT_EQ(b.selectedObject, -1);
  EXPECT_EQ(b.angle, 0);
  EXPECT_EQ(b.parts, nullptr);  // gone with the workers
}

// Only the objects the bank has start their textures' decoding.
TEST_F(Banks, ShowingMarksOnlyObjectsTheBankHas) {
  BANK b;
  b.scene = new QEL;
  b.scene->nbAdded = 1;
  b.scene->Added[0] = MakeCube("ONE", 1, 7);
  b.Parts().jobs[7].state.store(BANK_JOB_IDLE);
  for (int i = 0; i < 2; ++i) b.showObject(i);
  EXPECT_EQ(b.Parts().objectShown[0], 1);
  EXPECT_EQ(b.Parts().objectShown[1], 0);
  b.joinWorkers();
  EXPECT_EQ(b.Parts().jobs[7].state.load(), BANK_JOB_HANDED);
  EXPECT_EQ(threadingtex.load(), 0);
  b.showObject(-1);
  b.showObject(BANK_SHOWN_OBJECTS);
  b.scene->Added[0]->Free();
  delete b.scene->Added[0];
  b.scene->Added[0] = nullptr;
  b.scene->nbAdded = 0;
  b.free();
}

}  // namespace
}  // namespace tabs_test
