// The volume slots and banks, called directly: voxel access and painting,
// combining, smoothing against numpy, ERL files in the three layouts, the
// counted buffers, and the refusals; then the morphs, polygonisation and
// upload.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <string.h>  // Required for: memcmp()

#include <fstream>
#include <string>
#include <vector>

#include "modelling_fixture.h"
#include "play_harness.h"
#include "render/api.h"
#include "scene/effectslots.h"
#include "seen_draws.h"
#include "render/vertexbuffer.h"
#include "scene/savestate.h"  // Required for: str_directory_qel
#include "mesh/volumes/scene/erl.h"
#include "scriptapi/modelling/volumes.h"

namespace modelling_test {
namespace {

std::vector<unsigned char> Hex(const std::string& s) {
  std::vector<unsigned char> out;
  for (size_t i = 0; i + 1 < s.size(); i += 2) out.push_back((unsigned char)std::stoi(s.substr(i, 2), nullptr, 16));
  return out;
}

std::vector<std::string> Lines(const std::string& name) {
  std::ifstream f(std::string(VELMORA_FIXTURES) + "/scriptapi/modelling/" + name);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(f, line)) lines.push_back(line);
  return lines;
}

std::vector<unsigned char> Bytes(const std::string& name) {
  std::ifstream f(std::string(VELMORA_FIXTURES) + "/scriptapi/modelling/" + name, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class Volumes : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    VolumReset();
    snprintf(saved_dir_, sizeof saved_dir_, "%s", str_directory_qel);
  }
  void TearDown() override {
    VolumReset();
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", saved_dir_);
    ModellingTest::TearDown();
  }
  // Slot n of rez^3 zeros.
  void Make(int n, int rez) {
    Args a;
    a.I(n).I(rez).Vec(-1, -1, -1).Vec(1, 1, 1);
    script_create_volum(a.get());
    ASSERT_NE(erls[n].data, nullptr);
  }
  int Peek(int n, int x, int y, int z) {
    Args a;
    a.I(n).I(x).I(y).I(z);
    return script_peek_volum(a.get());
  }
  int Painted(int n) {
    int count = 0;
    for (long long i = 0; i < (long long)erls[n].rez * erls[n].rez * erls[n].rez; i++) count += erls[n].data[i] != 0;
    return count;
  }

 private:
  char saved_dir_[sizeof str_directory_qel];
};

TEST_F(Volumes, PokeAndPeek) {
  Make(0, 8);
  const struct {
    int x, y, z, val, want;
  } cases[] = {{1, 2, 3, 300, 44}, {7, 7, 7, 255, 255}, {0, 0, 0, -1, 255}, {8, 0, 0, 9, 0}, {0, -1, 0, 9, 0},
               {0, 0, INT_MAX, 9, 0}};
  for (const auto& c : cases) {
    Args a;
    a.I(0).I(c.x).I(c.y).I(c.z).I(c.val);
    EXPECT_EQ(script_poke_volum(a.get()), 0);
    EXPECT_EQ(Peek(0, c.x, c.y, c.z), c.want) << c.x << "," << c.y << "," << c.z;
  }
  EXPECT_EQ(Painted(0), 3);  // outside changed nothing
  Args p;
  p.I(0).Vec(1.9f, 2.2f, 3.99f);
  EXPECT_EQ(script_peek_volumV(p.get()), 44);  // truncated toward zero
  Args v;
  v.I(0).Vec(-0.5f, 0, 0).I(7);
  script_poke_volumV(v.get());
  EXPECT_EQ(Peek(0, 0, 0, 0), 7);
  Args patch;
  patch.I(0).I(2).I(2).I(2).I(9);
  script_patch_volum(patch.get());
  EXPECT_EQ(Peek(0, 2, 2, 2), 9);
  EXPECT_EQ(Error(), "");
}

TEST_F(Volumes, LinesBoxesAndBalls) {
  Make(0, 8);
  Args line;
  line.I(0).Vec(0, 0, 0).Vec(4, 0, 0).I(1);
  script_line_volum(line.get());
  for (int x = 0; x < 8; x++) EXPECT_EQ(Peek(0, x, 0, 0), x < 4 ? 1 : 0) << x;
  Args same;
  same.I(0).Vec(5, 5, 5).Vec(5, 5, 5).I(1);
  script_line_volum(same.get());
  EXPECT_EQ(Peek(0, 5, 5, 5), 0);
  // A long line far outside the grid: only its steps inside are painted.
  Make(1, 8);
  Args far;
  far.I(1).Vec(-2e9f, 3, 3).Vec(2e9f, 3, 3).I(2);
  script_line_volum(far.get());
  EXPECT_GT(Painted(1), 0);
  Make(2, 8);
  Args box;
  box.I(2).Vec(0, 0, 0).Vec(8, 8, 8).I(3);
  script_cube_volum(box.get());
  EXPECT_EQ(Peek(2, 6, 6, 6), 3);
  EXPECT_EQ(Peek(2, 7, 0, 0), 0);
  EXPECT_EQ(Painted(2), 7 * 7 * 7);
  Make(3, 8);
  Args flat;
  flat.I(3).Vec(2, 2, 2).Vec(2, 6, 6).I(3);
  script_cube_volum(flat.get());
  EXPECT_EQ(Painted(3), 0);
  Make(4, 16);
  Args ball;
  ball.I(4).Vec(8, 8, 8).I(3).I(5);
  script_ball_volum(ball.get());
  int count = 0;
  for (int z = 5; z < 11; z++)
    for (int y = 5; y < 11; y++)
      for (int x = 5; x < 11; x++) count += (x - 8) * (x - 8) + (y - 8) * (y - 8) + (z - 8) * (z - 8) < 9;
  EXPECT_EQ(Painted(4), count);
  EXPECT_EQ(Peek(4, 8, 8, 8), 5);
  EXPECT_EQ(Peek(4, 11, 8, 8), 0);
}

TEST_F(Volumes, CombiningSlots) {
  const struct {
    int (*f)(Variable*);
    int a, b, want;
  } cases[] = {{script_bool_add_volum, 200, 100, 255},  {script_bool_add_volum, 20, 10, 30},
               {script_bool_sub_volum, 10, 30, 0},      {script_bool_sub_volum, 30, 10, 20},
               {script_bool_adds_volum, 255, 254, 254}, {script_bool_adds_volum, 3, 0, 1},
               {script_bool_subs_volum, 10, 1, 0},      {script_bool_subs_volum, 10, 0, 10},
               {script_bool_subs_volum, 0, 0, 0}};
  for (const auto& c : cases) {
    Make(0, 4);
    Make(1, 4);
    Make(2, 4);
    erls[1].data[5] = (unsigned char)c.a;
    erls[2].data[5] = (unsigned char)c.b;
    Args a;
    a.I(0).I(1).I(2);
    c.f(a.get());
    EXPECT_EQ(erls[0].data[5], c.want) << c.a << " " << c.b;
    // The destination may be a source.
    Args self;
    self.I(1).I(1).I(2);
    c.f(self.get());
    EXPECT_EQ(erls[1].data[5], c.want);
  }
  EXPECT_EQ(Error(), "");
}

TEST_F(Volumes, SmoothingMatchesNumpyByteForByte) {
  const std::vector<std::string> lines = Lines("smooth_volum.txt");
  ASSERT_EQ(lines.size(), 6u);
  for (size_t g = 0; g < 3; g++) {
    const std::vector<unsigned char> in = Hex(lines[2 * g]), want = Hex(lines[2 * g + 1]);
    ASSERT_EQ(in.size(), 4096u);
    std::vector<unsigned char> out(4096);
    SmoothVolum(16, in.data(), out.data());
    EXPECT_EQ(out, want) << g;
  }
  // The built-in replaces the slot's voxels.
  Make(0, 16);
  const std::vector<unsigned char> in = Hex(lines[0]);
  memcpy(erls[0].data, in.data(), in.size());
  Args a;
  a.I(0);
  script_smooth_volum(a.get());
  EXPECT_EQ(std::vector<unsigned char>(erls[0].data, erls[0].data + 4096), Hex(lines[1]));
}

TEST_F(Volumes, ErlFilesInTheThreeLayouts) {
  snprintf(str_directory_qel, sizeof str_directory_qel, "%s/scriptapi/modelling", VELMORA_FIXTURES);
  const std::vector<std::string> lines = Lines("erl_grid.txt");
  ASSERT_EQ(lines.size(), 2u);
  const std::vector<unsigned char> runs = Hex(lines[0]), smoothed = Hex(lines[1]);
  // The runs laid into a grid, before the smoothing, through the record walk.
  for (const char* name : {"v12.erl", "v10.erl", "v09.erl"}) {
    const std::vector<unsigned char> file = Bytes(name);
    ERLRuns r;
    ASSERT_TRUE(ERLReadRunsMemory(file.data(), file.size(), &r, ERL_RULE_VOLUMES)) << name;
    ASSERT_NE(r.Voxels, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(r.Voxels, r.Voxels + 512), runs) << name;
  }
  int slot = 0;
  for (const char* name : {"v12.erl", "v10.erl", "v09.erl"}) {
    VolumReset();
    Args a;
    a.I(slot).T(name);
    ASSERT_EQ(script_load_volum(a.get()), 0) << name << " " << Error();
    EXPECT_EQ(erls[slot].rez, 8);
    EXPECT_EQ(volum_start, 8);
    EXPECT_EQ(erls[slot].mini.y, -2.0f);
    EXPECT_EQ(erls[slot].maxi.z, 3.5f);
    EXPECT_EQ(std::vector<unsigned char>(erls[slot].data, erls[slot].data + 512), smoothed) << name;
    slot++;
  }
  EXPECT_EQ(Error(), "");
}

TEST_F(Volumes, StoredFilesComeFirstAndBadFilesAreRefused) {
  TempDir dir;
  snprintf(str_directory_qel, sizeof str_directory_qel, "%s", dir.path.c_str());
  const std::vector<unsigned char> v12 = Bytes("v12.erl");
  Scene.SavingInsideFile("shape.erl", v12.data(), (int)v12.size());
  Args stored;
  stored.I(3).T("deep/folder/shape.erl");
  EXPECT_EQ(script_load_volum(stored.get()), 0) << Error();
  EXPECT_EQ(erls[3].rez, 8);
  // Not found: the message with the path.
  ClearErrors();
  Args missing;
  missing.I(0).T("none.erl");
  EXPECT_EQ(script_load_volum(missing.get()), -1);
  EXPECT_EQ(Error(), "Error file " + dir.path + "/none.erl not found.");
  EXPECT_EQ(ErrorFn(), "volumLoad");
  // Damaged files: -1, no message, the slot kept.
  std::vector<std::vector<unsigned char>> damaged;
  damaged.push_back(std::vector<unsigned char>(v12.begin(), v12.begin() + 30));  // short header
  std::vector<unsigned char> big = v12;
  const int rez = 513;
  memcpy(&big[13], &rez, 4);
  damaged.push_back(big);
  std::vector<unsigned char> small = v12;
  const int two = 2;
  memcpy(&small[13], &two, 4);
  damaged.push_back(small);
  std::vector<unsigned char> nan = v12;
  const float inf = INFINITY;
  memcpy(&nan[17], &inf, 4);
  damaged.push_back(nan);
  for (size_t i = 0; i < damaged.size(); i++) {
    ClearErrors();
    FILE* f = fopen(dir.File("bad.erl").c_str(), "wb");
    fwrite(damaged[i].data(), 1, damaged[i].size(), f);
    fclose(f);
    Args a;
    a.I(3).T("bad.erl");
    EXPECT_EQ(script_load_volum(a.get()), -1) << i;
    EXPECT_EQ(Error(), "") << i;
    EXPECT_EQ(erls[3].rez, 8) << i;
  }
  // Another resolution than the working one: -1, nothing changed.
  Args other;
  other.I(5).I(16);
  EXPECT_EQ(script_new_volum(other.get()), -1);
  EXPECT_EQ(erls[5].data, nullptr);
  // A name climbing out of the scene's folder is not opened.
  ClearErrors();
  Args climb;
  climb.I(0).T("../v12.erl");
  EXPECT_EQ(script_load_volum(climb.get()), -1);
  EXPECT_EQ(Error().compare(0, 11, "Error file "), 0);
}

TEST_F(Volumes, NewSetsTheWorkingResolutionAndTheDefaultBox) {
  Args a;
  a.I(2).I(6);
  EXPECT_EQ(script_new_volum(a.get()), 0);
  EXPECT_EQ(volum_start, 6);
  EXPECT_NE(buferls, nullptr);
  EXPECT_EQ(erls[2].mini.x, -1.0f);
  EXPECT_EQ(erls[2].maxi.z, 1.0f);
  EXPECT_EQ(Painted(2), 0);
  Args dim;
  dim.I(2);
  EXPECT_EQ(script_getREZ_volum(dim.get()), 6);
  Args set;
  set.I(2).F(1).F(2).F(3);
  script_setmax_volum(set.get());
  Args get;
  get.I(2).Vec();
  script_getmax_volum(get.get());
  EXPECT_EQ(objects_test::Floats3(get.Floats(1)), (std::vector<float>{1, 2, 3}));
  Args setmin;
  setmin.I(2).F(-4).F(-5).F(-6);
  script_setmin_volum(setmin.get());
  Args getmin;
  getmin.I(2).Vec();
  script_getmin_volum(getmin.get());
  EXPECT_EQ(objects_test::Floats3(getmin.Floats(1)), (std::vector<float>{-4, -5, -6}));
  Args clear;
  clear.I(2);
  erls[2].data[3] = 5;
  script_clear_volum(clear.get());
  EXPECT_EQ(Painted(2), 0);
}

TEST_F(Volumes, BanksShareBuffersByCountedReferences) {
  Make(0, 4);
  erls[0].data[0] = 11;
  unsigned char* first = erls[0].data;
  Args store;
  store.I(7);
  script_store_volum(store.get());
  // The slot gets a new buffer: the bank still holds the first.
  Make(0, 4);
  erls[0].data[0] = 22;
  Args free_all;
  script_free_volum(free_all.get());
  EXPECT_EQ(erls[0].data, nullptr);
  Args read;
  read.I(7);
  script_read_volum(read.get());
  ASSERT_EQ(erls[0].data, first);
  EXPECT_EQ(erls[0].data[0], 11);
  EXPECT_EQ(VolumBufferBytes(), 64);
  // Releasing the slot leaves the bank's reference.
  script_free_volum(free_all.get());
  EXPECT_EQ(VolumBufferBytes(), 64);
  script_read_volum(read.get());
  EXPECT_EQ(erls[0].data[0], 11);
}

// Grids of 2 MiB and more, zeroed or not (the morph's working grid is not),
// counted at their own size and whole to the last byte.
TEST_F(Volumes, LargeBuffersAreCountedAtTheirSizeAndWhole) {
  const long long before = VolumBufferBytes();
  for (long long bytes : {(2LL << 20) - 1, 2LL << 20, (2LL << 20) + 1, (3LL << 20) + 5}) {
    for (bool zeroed : {true, false}) {
      SCOPED_TRACE(testing::Message() << bytes << (zeroed ? " zeroed" : " not zeroed"));
      unsigned char* d = VolumBufferNew(bytes, zeroed);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(VolumBufferBytes(), before + bytes);
      if (zeroed) {
        long long set = 0;
        for (long long i = 0; i < bytes; ++i) set += d[i] != 0;
        EXPECT_EQ(set, 0);
      }
      memset(d, 0xA5, (size_t)bytes);
      EXPECT_EQ(d[bytes - 1], 0xA5);
      VolumBufferRelease(d);
      EXPECT_EQ(d, nullptr);
      EXPECT_EQ(VolumBufferBytes(), before);
    }
  }
}

TEST_F(Volumes, BadSlotsBanksSizesAndEmptySlotsAreRefused) {
  Make(0, 4);
  Make(1, 8);
  struct Case {
    int (*f)(Variable*);
    std::vector<int> ints;
    const char* message;
  } cases[] = {
      {script_poke_volum, {32, 0, 0, 0, 1}, "Overbounds"},
      {script_poke_volum, {-1, 0, 0, 0, 1}, "Overbounds"},
      {script_peek_volum, {INT_MAX, 0, 0, 0}, "Overbounds"},
      {script_poke_volum, {2, 0, 0, 0, 1}, "Parameters not initialized."},
      {script_clear_volum, {3}, "Parameters not initialized."},
      {script_smooth_volum, {31}, "Parameters not initialized."},
      {script_store_volum, {64}, "Overbounds"},
      {script_read_volum, {-1}, "Overbounds"},
      {script_bool_add_volum, {0, 1, 0}, "Parameters not initialized."},  // another size
      {script_bool_sub_volum, {0, 0, 2}, "Parameters not initialized."},  // no data
      {script_bool_subs_volum, {0, 0, 40}, "Overbounds"},
      {script_new_volum, {0, 2}, "Overbounds"},
      {script_new_volum, {0, 513}, "Overbounds"},
      {script_new_volum, {32, 8}, "Overbounds"},
      {script_getREZ_volum, {32}, "Overbounds"},
      {script_setmin_volum, {-1}, "Overbounds"},
  };
  for (const Case& c : cases) {
    ClearErrors();
    Args a;
    for (int v : c.ints) a.I(v);
    c.f(a.get());
    EXPECT_EQ(Error().compare(0, strlen(c.message), c.message), 0) << Error();
  }
  for (int rez : {2, 513, -1, INT_MIN}) {
    ClearErrors();
    Args a;
    a.I(5).I(rez).Vec().Vec();
    script_create_volum(a.get());
    EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0);
    EXPECT_EQ(erls[5].data, nullptr);
  }
  // All buffers together stay within 1 GiB: 512^3 is 128 MiB each.
  ClearErrors();
  int made = 0;
  for (int n = 8; n < 32; n++) {
    Args a;
    a.I(n).I(512).Vec().Vec();
    script_create_volum(a.get());
    if (erls[n].data) made++;
  }
  EXPECT_EQ(made, 7);  // beside the 4^3 and 8^3 slots
  EXPECT_LE(VolumBufferBytes(), VOLUM_MAX_BYTES);
  EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0);
}

TEST_F(Volumes, EasingTablesMatchTheFormula) {
  for (int power : {2, 4}) {
    Args none;
    power == 2 ? script_init_volum(none.get()) : script_init_volum2(none.get());
    for (int t = 0; t < 256; t++)
      for (int d = 0; d < 256; d++) {
        float c = (float)t * 0.003921569f;
        float p = c;
        for (int k = 1; k < power; k++) p = p * c;
        ASSERT_EQ(interpol[t * 256 + d], (int)truncf((float)d * p)) << power << " " << t << " " << d;
      }
    EXPECT_EQ(VOLUM_SCALE.x, 1.0f);
  }
  Args none;
  script_init_volum(none.get());
  EXPECT_EQ(interpol[128 * 256 + 255], 64);
}

// Two filled slots of the working resolution, with boxes.
void TwoSlots(int rez, int a, int b) {
  Args n0, n1;
  n0.I(0).I(rez);
  n1.I(1).I(rez);
  ASSERT_EQ(script_new_volum(n0.get()), 0);
  ASSERT_EQ(script_new_volum(n1.get()), 0);
  memset(erls[0].data, a, (size_t)rez * rez * rez);
  memset(erls[1].data, b, (size_t)rez * rez * rez);
  erls[1].mini = CVector{10, 10, 10};
  erls[1].maxi = CVector{12, 12, 12};
}

TEST_F(Volumes, BlendShowsEachSlotInItsBoxAtTheEnds) {
  Args init;
  script_init_volum(init.get());
  Args n0;
  n0.I(0).I(12);
  script_new_volum(n0.get());
  Args n1;
  n1.I(1).I(12);
  script_new_volum(n1.get());
  Args ball;
  ball.I(0).Vec(6, 6, 6).I(4).I(255);
  script_ball_volum(ball.get());
  erls[1].mini = CVector{10, 10, 10};
  erls[1].maxi = CVector{12, 12, 12};
  Args ball1;
  ball1.I(1).Vec(6, 6, 6).I(3).I(255);
  script_ball_volum(ball1.get());
  for (int t : {0, 255}) {
    Args a;
    a.I(t).I(0).I(1).F(1.0f).I(3);
    ASSERT_EQ(script_interpol_volum(a.get()), 0) << Error();
    ASSERT_NE(VB_VOLUM, nullptr);
    ASSERT_GT(VOLUM.mesh.nVertices, 0);
    EXPECT_EQ(VB_VOLUM->format, 0xA1008D);
    EXPECT_EQ(VB_VOLUM->index_count, 3 * VOLUM.mesh.nFaces);
    // The centre of the ball in the box of the slot shown.
    const float centre = t == 0 ? -1.0f + 6 * 2.0f / 12 : 10.0f + 6 * 2.0f / 12;
    EXPECT_NEAR(VOLUM_COO.x, centre, 0.2f) << t;
    EXPECT_EQ(buferls, nullptr);
  }
  EXPECT_EQ(Error(), "");
}

// The morph's mesh and buffer against the same steps made one by one on the
// blend of the two slots: the polygoniser, the blended box, Centered,
// SphericalMapping and the scale, then every vertex copied into the buffer.
TEST_F(Volumes, MorphMatchesItsStepsMadeOneByOne) {
  const int rez = 20, t = 100;
  Args init;
  script_init_volum(init.get());
  TwoSlots(rez, 0, 0);
  // Two lumpy balls, off centre, so that the blend and the seam both matter.
  for (int k = 0; k < 2; ++k)
    for (int z = 0; z < rez; ++z)
      for (int y = 0; y < rez; ++y)
        for (int x = 0; x < rez; ++x) {
          const float dx = x - 9.3f - k, dy = y - 10.1f, dz = z - 8.7f + k;
          const float d = sqrtf(dx * dx + dy * dy + dz * dz) + 1.2f * sinf(0.9f * x + 0.4f * z + k);
          const float r = 5.0f + 2.0f * k;
          erls[k].data[x + rez * (y + rez * z)] = d < r ? 255 : d < r + 3 ? (unsigned char)(255 * (r + 3 - d) / 3) : 0;
        }
  Args scale;
  scale.F(1.5f).F(0.5f).F(2.0f);
  script_scale_volum(scale.get());
  Args a;
  a.I(t).I(0).I(1).F(1.0f).I(3);
  ASSERT_EQ(script_interpol_volum(a.get()), 0) << Error();

  const size_t cells = (size_t)rez * rez * rez;
  std::vector<unsigned char> blend(cells);
  const unsigned char* up = interpol + t * 256;
  const unsigned char* down = interpol + (255 - t) * 256;
  for (size_t i = 0; i < cells; ++i) {
    const int x = erls[0].data[i], y = erls[1].data[i];
    blend[i] = (unsigned char)(x == y ? x : x < y ? x + up[y - x] : y + down[x - y]);
  }
  CVolum v;
  v.SetVolum(blend.data(), rez);
  v.SetEquipotentielle(VOLUM_EQ, 0.0001f);
  v.CellSize = 1.0f;
  v.Init();
  v.Calculate();
  CObject3D& want = v.mesh;
  ASSERT_GT(want.nFaces, 200);
  const float f = (float)t * 0.003921569f;
  const CVector mini = erls[0].mini + (erls[1].mini - erls[0].mini) * f;
  const CVector maxi = erls[0].maxi + (erls[1].maxi - erls[0].maxi) * f;
  const CVector s = (maxi - mini) / (float)rez;
  for (int i = 0; i < want.nVertices; ++i) {
    CVector& p = want.Vertices[i].Stok;
    p = CVector{mini.x + p.x * s.x, mini.y + p.y * s.y, mini.z + p.z * s.z};
  }
  const CVector centre = want.Center();
  want.Centered();
  want.SphericalMapping();
  want.Scaling(1.5f, 0.5f, 2.0f);

  const CObject3D& got = VOLUM.mesh;
  ASSERT_EQ(got.nVertices, want.nVertices);
  ASSERT_EQ(got.nFaces, want.nFaces);
  EXPECT_EQ(memcmp(&VOLUM_COO, &centre, sizeof centre), 0);
  int lifted = 0;
  for (int i = 0; i < want.nVertices; ++i) {
    const CVertex &g = got.Vertices[i], &w = want.Vertices[i];
    ASSERT_EQ(memcmp(&g.Stok, &w.Stok, sizeof w.Stok), 0) << "vertex " << i;
    ASSERT_EQ(memcmp(&g.Norm, &w.Norm, sizeof w.Norm), 0) << "vertex " << i;
    ASSERT_EQ(memcmp(&g.Map, &w.Map, sizeof w.Map), 0) << "vertex " << i;
    ASSERT_EQ(g.tag, w.tag) << "vertex " << i;
    ASSERT_EQ(g.flags, w.flags) << "vertex " << i;
    lifted += w.Map.u > 1.0f;
  }
  EXPECT_GT(lifted, 0);  // the seam crosses the ball
  for (int i = 0; i < want.nFaces; ++i) {
    const CFace &g = got.Faces[i], &w = want.Faces[i];
    ASSERT_TRUE(g.v0 == w.v0 && g.v1 == w.v1 && g.v2 == w.v2) << "face " << i;
    ASSERT_EQ(g.tag, w.tag) << "face " << i;
    ASSERT_EQ(g.tag2, w.tag2) << "face " << i;
  }
  const CVertexBuffer* vb = VB_VOLUM;
  ASSERT_NE(vb, nullptr);
  ASSERT_EQ(vb->vertex_count, want.nVertices);
  ASSERT_EQ(vb->index_count, 3 * want.nFaces);
  for (int i = 0; i < want.nVertices; ++i) {
    const CVertex& w = want.Vertices[i];
    ASSERT_EQ(memcmp(vb->positions + 3 * i, &w.Stok, 3 * sizeof(float)), 0) << "vertex " << i;
    ASSERT_EQ(memcmp(vb->normals + 3 * i, &w.Norm, 3 * sizeof(float)), 0) << "vertex " << i;
    ASSERT_EQ(memcmp(vb->texcoords0 + 2 * i, &w.Map, 2 * sizeof(float)), 0) << "vertex " << i;
  }
  for (int i = 0; i < want.nFaces; ++i) {
    const CFace& w = want.Faces[i];
    ASSERT_TRUE(vb->indices[3 * i] == w.v0 && vb->indices[3 * i + 1] == w.v1 && vb->indices[3 * i + 2] == w.v2)
        << "face " << i;
  }
  EXPECT_EQ(Error(), "");
}

TEST_F(Volumes, SteppedMorphReturnsUntilEveryVoxelArrives) {
  Args init;
  script_init_volum(init.get());
  TwoSlots(4, 0, 100);
  std::vector<int> results;
  Args start;
  start.I(0).I(0).I(1).F(1.0f).I(0);
  results.push_back(script_interpol_volum_step1(start.get()));
  for (int i = 0; i < 4; i++) {
    Args a;
    a.I(40).I(0).I(1).F(1.0f).I(0);
    results.push_back(script_interpol_volum_step1(a.get()));
  }
  EXPECT_EQ(results, (std::vector<int>{1, 1, 1, 1, 0}));
  EXPECT_EQ(buferls[0], 100);
  EXPECT_EQ(volum_stepmax, 100);
  EXPECT_EQ(volum_step, 160);
  EXPECT_EQ(VB_VOLUM->format, 0x81008D);
  Args finish;
  finish.I(255).I(0).I(1).F(1.0f).I(0);
  EXPECT_EQ(script_interpol_volum_step1(finish.get()), 0);
}

TEST_F(Volumes, AStepBeforeAnyStartStartsFromTheFirstSlot) {
  Args init;
  script_init_volum(init.get());
  TwoSlots(4, 0, 100);
  memset(buferls, 77, 64);  // whatever the working grid held
  Args a;
  a.I(40).I(0).I(1).F(1.0f).I(0);
  EXPECT_EQ(script_interpol_volum_step1(a.get()), 1);
  EXPECT_EQ(buferls[0], 40);
  EXPECT_EQ(volum_step, 40);
}

TEST_F(Volumes, IdenticalSlotsBlendTheBoxWithFactorZero) {
  Args init;
  script_init_volum(init.get());
  TwoSlots(4, 50, 50);
  Args a;
  a.I(0).I(0).I(1).F(1.0f).I(0);
  script_interpol_volum_step1(a.get());
  EXPECT_EQ(volum_stepmax, 0);
  Args b;
  b.I(10).I(0).I(1).F(1.0f).I(0);
  EXPECT_EQ(script_interpol_volum_step1(b.get()), 0);
  for (int i = 0; i < VOLUM.mesh.nVertices; i++) EXPECT_TRUE(std::isfinite(VOLUM.mesh.Vertices[i].Stok.x));
}

TEST_F(Volumes, MorphRefusals) {
  Args init;
  script_init_volum(init.get());
  TwoSlots(4, 0, 100);
  Args other;
  other.I(2).I(4).Vec().Vec();
  script_create_volum(other.get());
  Make(3, 6);
  const struct {
    std::vector<int> ints;
    const char* message;
  } cases[] = {{{0, 0, 3, 0}, "Parameters not initialized."},  // another resolution
               {{0, 0, 9, 0}, "Parameters not initialized."},  // no data
               {{0, 32, 1, 0}, "Overbounds"},
               {{256, 0, 1, 0}, "Overbounds"},
               {{-1, 0, 1, 0}, "Overbounds"},
               {{0, 0, 1, 448}, "Overbounds"},
               {{0, 0, 1, -1}, "Overbounds"}};
  for (auto f : {script_interpol_volum, script_interpol_volum_step1}) {
    for (const auto& c : cases) {
      ClearErrors();
      Args a;
      a.I(c.ints[0]).I(c.ints[1]).I(c.ints[2]).F(1.0f).I(c.ints[3]);
      EXPECT_EQ(f(a.get()), -1);
      EXPECT_EQ(Error().compare(0, strlen(c.message), c.message), 0) << Error();
    }
  }
  ClearErrors();
  Args draw;
  draw.I(0);
  EXPECT_EQ(script_draw_volum(draw.get()), -1);
  EXPECT_EQ(Error(), "Parameters not initialized.");
  for (int shd : {64, -1, 0}) {
    ClearErrors();
    Args a;
    a.I(0).I(shd);
    EXPECT_EQ(script_draw_volum_shader(a.get()), -1);
    EXPECT_EQ(Error(), "Parameters not initialized.");  // no mesh, whatever shd
  }
}

// A ball of radius 2 painted in slot 0 of side 6, polygonised fully blended
// towards the empty slot 1 (the working grid and its mesh made).
void BallPolygonised() {
  Args init;
  script_init_volum(init.get());
  TwoSlots(6, 0, 0);
  Args ball;
  ball.I(0).Vec(3, 3, 3).I(2).I(255);
  script_ball_volum(ball.get());
  Args blend;
  blend.I(0).I(0).I(1).F(1.0f).I(2);
  ASSERT_EQ(script_interpol_volum(blend.get()), 0);
}

// The render states given before a volume draw, in their order, with the
// number of draws made when each came.
struct StateSeen {
  int kind, value;
  size_t draws;
};
std::vector<StateSeen> statesSeen;

// The polygonised volume drawn with the scene's bump and environment effect
// and with a script shader, on the recording back end: depth on (state 1 = 1)
// and blending off (state 6 = 0) before the draw; the roles "Tex" 1, "Bump" 5
// and "Env" 6 while it draws, the environment on stage 0; after it the
// scene's effect gets "Env" back on role 2, a script shader keeps role 6.
TEST_F(Volumes, DrawStatesAndTextureRoles) {
  play::Open();
  Scene.Renderer = &Render;
  Scene.full_shaders_init();
  CVertexBuffer* fx = Scene.SceneEffects[FX_BUMP_ENVMAP_BASIC];
  ASSERT_NE(fx, nullptr);
  BallPolygonised();
  ASSERT_NE(VB_VOLUM, nullptr);
  Scene.ScriptShaders[3] = fx;
  ASSERT_TRUE(Render.BEGIN());
  const struct {
    bool shader;
    const char* after;  // the role of "Env" after the draw
    int role;
  } rows[] = {{true, "Env", 6}, {false, "Env", 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.shader ? "volumDrawShader" : "volumDraw");
    // Something else first, so that every state must be given again.
    Render.SetParams(1, 0);
    Render.SetParams(6, 1);
    statesSeen.clear();
    Render.paramsObserver = [](int kind, int value) {
      statesSeen.push_back({kind, value, seen::SeenDraws::All().size()});
    };
    seen::SeenDraws draws;
    Args a;
    a.I(4).I(3);
    ASSERT_EQ(row.shader ? script_draw_volum_shader(a.get()) : script_draw_volum(a.get()), 0);
    Render.paramsObserver = nullptr;
    const std::vector<const seen::Draw*> volume = seen::SeenDraws::Of(VB_VOLUM);
    ASSERT_EQ(volume.size(), 1u);
    const seen::Draw& d = *volume[0];
    EXPECT_EQ(d.effect, fx);
    ASSERT_EQ(d.roles.size(), 16u);
    EXPECT_EQ(d.roles[1], "Tex");
    EXPECT_EQ(d.roles[5], "Bump");
    EXPECT_EQ(d.roles[6], "Env");
    EXPECT_EQ(d.texture, 4);
    bool depth = false, blending = false;
    for (const StateSeen& s : statesSeen) {
      if (s.draws > 0) break;
      if (s.kind == 1) depth = s.value == 1;
      if (s.kind == 6) blending = s.value != 0;
    }
    EXPECT_TRUE(depth);
    EXPECT_FALSE(blending);
    EXPECT_FALSE(d.blend);
    for (int role = 1; role < 16; ++role) {
      const char* name = fx->role_names[role];
      const std::string want = role == 1 ? "Tex" : role == 5 ? "Bump" : role == row.role ? row.after : "";
      EXPECT_EQ(name ? name : "", want) << role;
    }
  }
  Render.END();
  Scene.ScriptShaders[3] = nullptr;
}

TEST_F(Volumes, UploadsGiveConsecutiveIndices) {
  BallPolygonised();
  // The shader checks, with a mesh.
  const struct {
    int shd;
    const char* message;
  } shaders[] = {{64, "Error not a shader."}, {-1, "Error not a shader."}, {0, "Error shader not loaded."}};
  for (const auto& s : shaders) {
    ClearErrors();
    Args a;
    a.I(0).I(s.shd);
    EXPECT_EQ(script_draw_volum_shader(a.get()), -1);
    EXPECT_EQ(Error(), s.message);
  }
  ClearErrors();
  AddAdded(new CObject3D);
  VOLUM_ROT = CVector{0, 90, 0};
  for (int k = 0; k < 2; k++) {
    Args up;
    up.I(7).I(9);
    EXPECT_EQ(script_upload_volum(up.get()), 1 + k);
  }
  const CObject3D* o = Scene.Added[2];
  EXPECT_EQ(o->nFaces, VOLUM.mesh.nFaces);
  EXPECT_EQ(o->Rot.y, 90.0f);
  EXPECT_EQ(o->Coo.x, VOLUM_COO.x);
  EXPECT_EQ(o->Modified, 1);
  for (int i = 0; i < o->nFaces; i++) EXPECT_TRUE(o->Faces[i].nT == 7 && o->Faces[i].nT2 == 9 && !o->Faces[i].tag);
  for (int bad : {448, -1}) {
    ClearErrors();
    Args a;
    a.I(bad).I(0);
    EXPECT_EQ(script_upload_volum(a.get()), -1);
    EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0);
  }
  // A full table.
  ClearErrors();
  while (Scene.nbAdded < SCENE_OBJECTS) AddAdded(new CObject3D);
  Args full;
  full.I(0).I(50038);
  EXPECT_EQ(script_upload_volum(full.get()), -1);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  // The iso-level.
  Args eq;
  eq.I(15);
  script_seteq_volum(eq.get());
  EXPECT_FLOAT_EQ(VOLUM_EQ, 15.1f);
}

}  // namespace
}  // namespace modelling_test
