// Texel access of scripts on the scene's texture and bump slots, against the
// operations and maps of make_texaccess.py, which computes them from the
// formulas of Peek, Poke, Set and Blt.
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "scene/qel.h"
#include "script/texaccess.h"
#include "tests/script/run_fixture.h"

namespace run_test {
namespace {

class TexelAccess : public ScriptRun {
 protected:
  void SetUp() override {
    ScriptRun::SetUp();
    ASSERT_NE(ActualScene, nullptr);
    for (int s = 0; s < SCENE_SLOTS; s++) ActualScene->TextureUpdates[s] = TextureUpdate{0, 0};
  }
  void TearDown() override {
    for (auto& [key, bytes] : maps) {
      TextureSlot& slot = Slot(key.first, key.second);
      slot.Present = 0;
      slot.Pixels = nullptr;
      slot.Width = slot.Height = 0;
    }
    for (int s = 0; s < SCENE_SLOTS; s++) ActualScene->TextureUpdates[s] = TextureUpdate{0, 0};
    ScriptRun::TearDown();
  }
  static TextureSlot& Slot(int which, int slot) {
    return which ? ActualScene->BumpMaps[slot] : ActualScene->Textures[slot];
  }
  void Install(int which, int slot, int width, int height, std::vector<unsigned char> bytes) {
    maps[{which, slot}] = std::move(bytes);
    TextureSlot& s = Slot(which, slot);
    s.Present = 1;
    s.Pixels = maps[{which, slot}].data();
    s.Width = width;
    s.Height = height;
  }
  static int Changed(int which, int slot) {
    const TextureUpdate& u = ActualScene->TextureUpdates[slot];
    return which ? u.BumpChanged : u.TextureChanged;
  }
  std::map<std::pair<int, int>, std::vector<unsigned char>> maps;
};

TEST_F(TexelAccess, OperationsGiveWhatTheFormulasGive) {
  std::ifstream file(std::string(VELMORA_FIXTURES) + "/script_lib/texaccess.txt");
  ASSERT_TRUE(file.good());
  std::string line;
  int ops = 0, finals = 0;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    std::string what;
    in >> what;
    if (what == "map") {
      int which, slot, w, h, b;
      in >> which >> slot >> w >> h;
      std::vector<unsigned char> bytes;
      while (in >> b) bytes.push_back((unsigned char)b);
      ASSERT_EQ(bytes.size(), size_t(w * h * (which ? 1 : 4)));
      Install(which, slot, w, h, bytes);
    } else if (what == "op") {
      int slot, which, x, y, a3, a4, a5, a6, mode, result;
      in >> slot >> which >> x >> y >> a3 >> a4 >> a5 >> a6 >> mode >> result;
      Variable texture;
      texture.type = VAR_HASH;
      texture.ival0 = slot;
      EXPECT_EQ(HashMap(&texture, which, x, y, a3, a4, a5, a6, mode), result) << line;
      ops++;
    } else if (what == "final") {
      int which, slot, changed, b;
      in >> which >> slot >> changed;
      std::vector<unsigned char> bytes;
      while (in >> b) bytes.push_back((unsigned char)b);
      EXPECT_EQ(maps[std::make_pair(which, slot)], bytes) << "map " << which << " " << slot;
      EXPECT_EQ(Changed(which, slot), changed) << "map " << which << " " << slot;
      finals++;
    }
  }
  EXPECT_GT(ops, 30);
  EXPECT_EQ(finals, 4);
  // The absent slot 9 is not flagged; no error was raised.
  EXPECT_EQ(Changed(0, 9) + Changed(1, 9), 0);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
}

TEST_F(TexelAccess, SlotsOutsideTheTableAndOtherMapsAreRefused) {
  Install(1, 3, 2, 2, {1, 2, 3, 4});
  struct Row {
    int slot, which, a5, mode;
  } rows[] = {{-1, 0, 0, 1}, {448, 1, 0, 2}, {3, 2, 0, 1}, {3, -1, 0, 3}, {3, 1, 448, 4}, {3, 1, -1, 4}};
  for (const Row& r : rows) {
    SCRIPT_RUNTIME_ERROR = nullptr;
    Variable texture;
    texture.ival0 = r.slot;
    EXPECT_EQ(HashMap(&texture, r.which, 0, 0, 2, 2, r.a5, 0, r.mode), -1) << r.slot << " " << r.which;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Texture out of bounds.") << r.slot << " " << r.which;
  }
  EXPECT_EQ(maps[std::make_pair(1, 3)], (std::vector<unsigned char>{1, 2, 3, 4}));
}

// A Peek inside an expression reads through the text evaluator's hook.
TEST_F(TexelAccess, PeekInAnExpression) {
  ASSERT_TRUE(Load("void LOOP()\n{\nhash t;\n}\n"));
  Install(0, 5, 2, 1, {10, 20, 30, 40, 50, 60, 70, 80});
  Fonction* f = prog->loop;
  ASSERT_EQ(f->nvars, 1);
  f->vars[0].ival0 = 5;
  // t.Peek(0, 1, 0, 2) + 1: the third channel of pixel (1, 0).
  const std::string text = std::string("H") + char(129) + ":V" + char(128) + "(0,1,0,2)+1";
  EXPECT_EQ(f->IntEvalueSymbolicExpression(text.c_str()), 71);
  EXPECT_EQ(Changed(0, 5), 1);
}

// The texture methods of a script: Load, then Poke, Set and Blt statements
// and Peek values.
TEST_F(TexelAccess, ScriptMethods) {
  Install(0, 2, 2, 2, std::vector<unsigned char>(16, 5));
  Install(1, 2, 3, 1, {1, 2, 3});
  Install(1, 4, 3, 1, {200, 200, 200});
  ASSERT_TRUE(Load("int r;\nvoid LOOP()\n{\nhash t;\nt.Load(2);\nt.Poke(0, 1, 1, 3, 300);\nr = t.Peek(0, 1, 1, 3);\n"
                   "emit(r);\nt.Set(1, 0, 0, 2, 1, 9);\nt.Blt(1, 1, 0, 3, 1, 4, 2);\nemit(t.Peek(1, 0, 0));\nemit(t.Peek(1, 2, 0));\n"
                   "t.Load(448);\nt.Peek(0, 0, 0, 0);\nemit(1);\n}\n"));
  RunLoop();
  EXPECT_EQ(Emitted(), "44\n9\n203\n");
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Texture out of bounds.");
  EXPECT_EQ(maps[std::make_pair(1, 2)], (std::vector<unsigned char>{9, 209, 203}));
}

}  // namespace
}  // namespace run_test
