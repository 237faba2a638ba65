// Selected-face masks: only selected faces of the slot, the texel right of an
// edge left clear, the whole-texture mask, hostile objects refused and the
// shared mask given back.
#include "modelling/atlas/masks.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "mesh_helpers.h"
#include "modelling/atlas/islands.h"

namespace masks_test {

// Two triangles mapped (0, 0), (0.5, 0), (0, 0.5) and (0.5, 0.5), (1, 0.5),
// (0.5, 1), with the given texture numbers and selection flags.
void MkTwoFaces(Obj& o, short nt0, short sel0, short nt1, short sel1) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}}, {{0, 1, 2}, {3, 4, 5}});
  const float uv[6][2] = {{0, 0}, {0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0.5f, 1}};
  for (int k = 0; k < 6; ++k) o.Vertices[k].Map.Init(uv[k][0], uv[k][1]);
  o.Faces[0].nT = nt0;
  o.Faces[0].tag2 = sel0;
  o.Faces[1].nT = nt1;
  o.Faces[1].tag2 = sel1;
}

std::vector<std::string> MkRows(const char* m, int w, int h) {
  std::vector<std::string> r;
  for (int y = 0; y < h; ++y) {
    std::string s;
    for (int x = 0; x < w; ++x) s += m[y * w + x] == (char)255 ? '#' : m[y * w + x] ? '?' : '.';
    r.push_back(s);
  }
  return r;
}

TEST(Masks, SelectedFacesOfTheSlotOnly) {
  const std::vector<std::string> first = {"####....", "##......", "#.......", "........",
                                          "........", "........", "........", "........"};
  const std::vector<std::string> empty(8, "........");
  struct Case {
    const char* name;
    short nt0, sel0, nt1, sel1;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"first face selected; the texel right of its edge stays 0", 3, 1, 3, 0, first},
      {"selected face of another slot", 4, 1, 3, 0, empty},
      {"no face selected", 3, 0, 3, 0, empty},
  };
  for (const Case& c : cases) {
    Obj o;
    MkTwoFaces(o, c.nt0, c.sel0, c.nt1, c.sel1);
    char* m = MaskSelectedFaces(&o, 3, 8, 8);
    ASSERT_NE(m, nullptr) << c.name;
    EXPECT_EQ(MkRows(m, 8, 8), c.want) << c.name;
    free(m);
  }
  // Both selected: each triangle filled on its own, the second from row 4.
  Obj o;
  MkTwoFaces(o, 3, 1, 3, 1);
  char* m = MaskSelectedFaces(&o, 3, 8, 8);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(MkRows(m, 8, 8), (std::vector<std::string>{"####....", "##......", "#.......", "........", "....####",
                                                       "....##..", "....#...", "........"}));
  free(m);
}

TEST(Masks, WholeTextureAndRefusals) {
  char* all = MaskWholeTexture(5, 3);
  ASSERT_NE(all, nullptr);
  for (int k = 0; k < 15; ++k) EXPECT_EQ(all[k], 1);
  free(all);
  EXPECT_EQ(MaskWholeTexture(0, 3), nullptr);

  unsigned char kept[4] = {7, 7, 7, 7};
  SepMask = kept;
  SepMaskW = SepMaskH = 2;
  Obj o;
  MkTwoFaces(o, 3, 1, 3, 1);
  char* m = MaskSelectedFaces(&o, 3, 8, 8);
  ASSERT_NE(m, nullptr);
  free(m);
  EXPECT_EQ(SepMask, kept);
  EXPECT_EQ(SepMaskW, 2);
  EXPECT_EQ(kept[0], 7);
  EXPECT_EQ(MaskSelectedFaces(&o, 3, 8, -1), nullptr);
  EXPECT_EQ(MaskSelectedFaces(nullptr, 3, 8, 8), nullptr);
  o.Faces[1].v2 = 6;  // a corner past the vertex array
  EXPECT_EQ(MaskSelectedFaces(&o, 3, 8, 8), nullptr);
  SepMask = nullptr;
  SepMaskW = SepMaskH = 0;
}

}  // namespace masks_test
