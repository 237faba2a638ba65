// The colour and alpha edits of the picked texture: every formula against
// numpy's answers on one texture, the edges the commands are known by, the
// face-selection mask and the silent refusals.
#include <fstream>
#include <functional>
#include <map>

#include "fixture.h"  // Required for: FixturePath()
#include "modelling/scene/separation.h"  // Required for: MaskSelectedFacesTexture()
#include "texture_fixture.h"

namespace colour_test {

enum { SLOT = 5, ENTRY = 2, DARKER = 15761, LESS_CONTRAST = 16224, EXTEND = 16019, EXTEND_MORE = 16063 };

const std::map<int, std::string> kTooltips = {
    {15751, "ALPHA WHITE"}, {15752, "ALPHA BLACK"},       {15755, "NO ALPHA"},   {16040, "ALPHA INTENSITY"},
    {16364, "3 QUARTS ALPHA"}, {16019, "EXTEND ALPHA"},   {16063, "EXTEND ALPHA MORE"}, {15760, "LIGHTER"},
    {15778, "LIGHTER SOFT"}, {15761, "DARKER"},           {15779, "DARKER SOFT"}, {15864, "SATURATE"},
    {16217, "SATURATE"},     {16218, "SATURATE"},         {16219, "SATURATE"},    {16224, "CONTRAST"},
    {16225, "CONTRAST"}};

class ColourCommands : public TextureCommandTest {
 protected:
  // The texture in SLOT, shown at strip entry ENTRY and picked.
  static void Picked(int w, int h, const Bytes& rgba) {
    Texture(SLOT, w, h, rgba);
    Pick(SLOT, ENTRY);
  }
};

// make_texture_commands.py: one 8 x 6 texture and, for every command, the
// texture it leaves, computed with numpy.
TEST_F(ColourCommands, EveryFormulaGivesNumpysTexture) {
  std::ifstream f(FixturePath("texture/colour_commands.txt"));
  int w = 0, h = 0;
  ASSERT_TRUE(f >> w >> h);
  Bytes input((size_t)w * h * 4);
  for (unsigned char& v : input) {
    int x;
    ASSERT_TRUE(f >> x);
    v = (unsigned char)x;
  }
  int id, rows = 0;
  while (f >> id) {
    SCOPED_TRACE(id);
    Bytes expected(input.size());
    for (unsigned char& v : expected) {
      int x;
      ASSERT_TRUE(f >> x);
      v = (unsigned char)x;
    }
    Reset();
    Picked(w, h, input);
    Run(id);
    EXPECT_EQ(Pixels(SLOT), expected);
    EXPECT_EQ(Size(Scene.Textures[SLOT]), (std::vector<int>{w, h}));
    EXPECT_EQ(TEXTURE_NT, SLOT);
    EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{kTooltips.at(id)});
    EXPECT_TRUE(Log().empty());
    ++rows;
  }
  EXPECT_EQ(rows, (int)kTooltips.size());
}

TEST_F(ColourCommands, KnownEdges) {
  struct Case {
    const char* name;
    int id, w, h;
    Bytes input, expected;
  };
  Bytes one(36, 0), six(36, 0);  // 3 x 3, alpha 0 but the centre
  one[4 * 4 + 3] = 255;
  six[4 * 4 + 3] = 6;  // S = 765, a = 69: (255 x 69 - 16320) div 191
  const Case cases[] = {
      {"white alpha: sum 744 stays opaque", 15751, 1, 1, {248, 248, 248, 9}, {248, 248, 248, 255}},
      {"white alpha: sum 745 turns clear", 15751, 1, 1, {249, 248, 248, 9}, {249, 248, 248, 0}},
      {"black alpha: sum 19 turns clear", 15752, 1, 1, {19, 0, 0, 9}, {19, 0, 0, 0}},
      {"black alpha: sum 20 stays opaque", 15752, 1, 1, {20, 0, 0, 9}, {20, 0, 0, 255}},
      {"saturate red of pure red: L = 76, red clamped", 16217, 1, 1, {255, 0, 0, 255}, {255, 0, 0, 255}},
      {"saturate red adds a tenth of L = 60", 16217, 1, 1, {200, 0, 0, 255}, {206, 0, 0, 255}},
      {"extend alpha of one opaque texel", EXTEND, 3, 3, one, six},
      {"extend alpha keeps an opaque texture", EXTEND_MORE, 4, 3, Plain(4, 3, 1, 2, 3, 255), Plain(4, 3, 1, 2, 3, 255)},
      {"extend alpha keeps a clear texture", EXTEND_MORE, 4, 3, Plain(4, 3, 1, 2, 3, 0), Plain(4, 3, 1, 2, 3, 0)},
      {"less contrast of one colour", LESS_CONTRAST, 3, 2, Plain(3, 2, 90, 20, 250, 7), Plain(3, 2, 90, 20, 250, 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Picked(c.w, c.h, c.input);
    Run(c.id);
    EXPECT_EQ(Pixels(SLOT), c.expected);
  }
}

// With face selection on, only the texels under the current object's selected
// faces change; with none of them on the texture, nothing changes, yet the
// tooltip shows (but not for the contrast, which stops at its first pass).
TEST_F(ColourCommands, FaceSelectionMasksTheTexels) {
  const int w = 16, h = 8;
  const Bytes input = Pattern(w, h);
  Picked(w, h, input);
  Run(DARKER);
  const Bytes whole = Pixels(SLOT);

  struct Case {
    const char* name;
    int id;
    bool selected;
    bool tooltip;
  };
  const Case cases[] = {
      {"darker under one selected face", DARKER, true, true},
      {"contrast under one selected face", LESS_CONTRAST, true, true},
      {"darker without a selected face", DARKER, false, true},
      {"contrast without a selected face", LESS_CONTRAST, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Picked(w, h, input);
    // A triangle mapped over the left half of the texture.
    CObject3D* o = Mesh("tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    o->Vertices[0].Map = {0.0f, 0.0f};
    o->Vertices[1].Map = {0.5f, 0.0f};
    o->Vertices[2].Map = {0.0f, 1.0f};
    o->Faces[0].nT = SLOT;
    o->Faces[0].tag = o->Faces[0].tag2 = c.selected ? 1 : 0;
    AddWorld(o);
    Scene.Focus = 0;
    Scene.FacesMode = 1;
    char* mask = MaskSelectedFacesTexture(SLOT, o);
    ASSERT_NE(mask, nullptr);
    int covered = 0;
    for (int i = 0; i < w * h; ++i) covered += mask[i] != 0;
    EXPECT_EQ(covered > 0, c.selected);
    EXPECT_LT(covered, w * h / 2);

    Run(c.id);
    const Bytes out = Pixels(SLOT);
    ASSERT_EQ(out.size(), input.size());
    for (int i = 0; i < w * h; ++i) {
      const bool changes = mask[i] != 0;
      for (int k = 0; k < 4; ++k) {
        if (!changes) {
          ASSERT_EQ(out[4 * i + k], input[4 * i + k]) << "texel " << i;
        } else if (c.id == DARKER) {
          ASSERT_EQ(out[4 * i + k], whole[4 * i + k]) << "texel " << i;
        }
      }
    }
    if (c.id == LESS_CONTRAST && c.selected) {
      EXPECT_NE(out, input);
    }
    free(mask);
    EXPECT_EQ(Shown("tooltip").size(), c.tooltip ? 1u : 0u);
  }
}

// No strip entry, an empty slot: nothing, not even the undo copy. A texture of
// no texels: the copy and the tooltip, but the contrast has nothing to average.
TEST_F(ColourCommands, SilentRefusals) {
  struct Case {
    const char* name;
    int id;
    std::function<void()> state;
    int nt;
    bool copied, tooltip;
  };
  const std::function<void()> unpicked = [] { Texture(SLOT, 2, 2, Pattern(2, 2)); };
  const std::function<void()> empty = [] {
    Texture(SLOT + 1, 2, 2, Pattern(2, 2));
    Pick(SLOT, ENTRY);
  };
  const std::function<void()> noTexels = [] {
    Scene.Textures[SLOT].Present = 1;
    Pick(SLOT, ENTRY);
  };
  const Case cases[] = {
      {"no strip entry", DARKER, unpicked, -1, false, false},
      {"an empty slot", DARKER, empty, SLOT, false, false},
      {"an empty slot, extend alpha", EXTEND, empty, SLOT, false, false},
      {"no texels, darker", DARKER, noTexels, SLOT, true, true},
      {"no texels, extend alpha", EXTEND, noTexels, SLOT, true, true},
      {"no texels, contrast", LESS_CONTRAST, noTexels, SLOT, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    TEXTURE_NT = -1;
    c.state();
    const Bytes before = Pixels(SLOT);
    Run(c.id);
    EXPECT_EQ(Pixels(SLOT), before);
    EXPECT_EQ(TEXTURE_NT, c.nt);
    EXPECT_EQ(Scene.BackupTextures[SLOT].Present != 0, c.copied);
    EXPECT_EQ(Shown("tooltip").size(), c.tooltip ? 1u : 0u);
    EXPECT_TRUE(Shown("infos").empty());
  }
}

}  // namespace colour_test
