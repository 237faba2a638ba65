// The guides of the view: corner brackets (the object's own bounds left as
// they were), box previews by slot, the circle buffers as data, the outlined
// line, and the start-time text with its formatters.
#include <math.h>
#include <stdlib.h>  // Required for: setenv()
#include <time.h>    // Required for: tzset()

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "../view_fixture.h"
#include "editor/viewport/date.h"
#include "editor/viewport/guides.h"
#include "editor/viewport/lines.h"
#include "mesh/object/physicobject.h"
#include "render/vertexbuffer.h"
#include "scene/scenehooks.h"
#include "world/vegetal.h"

namespace {

std::vector<std::pair<int, int>> params;
std::vector<std::pair<int, int>> Opening(size_t n) {
  return std::vector<std::pair<int, int>>(params.begin(), params.begin() + std::min(n, params.size()));
}
// The line batches as they stood before a state change drew them.
std::vector<float> lines2D, colours2D, lines3D;
void Note(int kind, int value) {
  params.push_back({kind, value});
  if (Render.lines2DCount > 0) {
    lines2D.assign(Render.lines2D.positions, Render.lines2D.positions + 3 * Render.lines2DCount);
    colours2D.assign(Render.lines2D.colours, Render.lines2D.colours + 4 * Render.lines2DCount);
  }
  if (Render.lines3DCount > 0)
    lines3D.assign(Render.lines3D.positions, Render.lines3D.positions + 3 * Render.lines3DCount);
}

class Guides : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(Render.BEGIN());
    params.clear();
    lines2D.clear(), colours2D.clear(), lines3D.clear();
    Render.paramsObserver = Note;
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    Render.lines2DCount = Render.lines3DCount = 0;  // batched strokes are not the device's business here
    Render.END();
    ClearMappingPOB();
    for (CVertexBuffer** vb : {&Cercle1, &Cercle2})
      if (*vb) {
        (*vb)->Release();
        delete *vb;
        *vb = nullptr;
      }
    GenereCerclesHook = nullptr;
    ViewTest::TearDown();
  }
  // 2D stroke k of the batch in pixels (stored relative to the viewport centre), its depths and colour.
  struct Stroke {
    float x1, y1, z1, x2, y2, z2, r, g, b;
  };
  static Stroke Line2D(int k) {
    const float* p = lines2D.data() + 6 * k;
    const float* c = colours2D.data() + 8 * k;
    return {p[0] + 512, p[1] + 384, p[2], p[3] + 512, p[4] + 384, p[5], c[0], c[1], c[2]};
  }
  static CVector Line3D(int vertex) {
    const float* p = lines3D.data() + 3 * vertex;
    return CVector{p[0], p[1], p[2]};
  }
};

// A cube of side 2 at (0, 0, 10): the 105 % box is -1.05..1.05 in x and y,
// 8.95..11.05 in z, with strokes of 1 / sqrt 3 into it. Five strokes a bracket
// (four half-yellow outlines, then the yellow core), three brackets a corner.
TEST_F(Guides, ObjectBracketsLeaveTheBoundsAlone) {
  CObject3D* o = PlacedBox(CVector{0, 0, 10}, 2);
  const float bounds[6] = {7, 8, 9, 10, 11, 12};
  for (int k = 0; k < 6; ++k) o->Bounds[k] = bounds[k];
  CubeEng(o);
  ASSERT_EQ(lines2D.size(), 3u * 2 * 5 * 24);
  const float s = 1.0f / sqrtf(3.0f);
  const struct {
    const char* name;
    int bracket;
    CVector from, to;
  } rows[] = {
      {"first corner, along x", 0, {-1.05f, -1.05f, 8.95f}, {-1.05f + s, -1.05f, 8.95f}},
      {"first corner, along z", 2, {-1.05f, -1.05f, 8.95f}, {-1.05f, -1.05f, 8.95f + s}},
      {"second corner (max y), along y", 4, {-1.05f, 1.05f, 8.95f}, {-1.05f, 1.05f - s, 8.95f}},
      {"third corner (max z), along z", 8, {-1.05f, -1.05f, 11.05f}, {-1.05f, -1.05f, 11.05f - s}},
      {"last corner, along x", 21, {1.05f, 1.05f, 11.05f}, {1.05f - s, 1.05f, 11.05f}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    float x1, y1, x2, y2;
    Expected(r.from.x, r.from.y, r.from.z, &x1, &y1);
    Expected(r.to.x, r.to.y, r.to.z, &x2, &y2);
    const Stroke core = Line2D(5 * r.bracket + 4);
    EXPECT_NEAR(core.x1, x1, 1e-3);
    EXPECT_NEAR(core.y1, y1, 1e-3);
    EXPECT_NEAR(core.x2, x2, 1e-3);
    EXPECT_NEAR(core.y2, y2, 1e-3);
    EXPECT_EQ(core.r, 1);
    EXPECT_EQ(core.b, 0);
    const float shift[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int k = 0; k < 4; ++k) {
      const Stroke out = Line2D(5 * r.bracket + k);
      EXPECT_NEAR(out.x1 - core.x1, shift[k][0], 1e-3);
      EXPECT_NEAR(out.y2 - core.y2, shift[k][1], 1e-3);
      EXPECT_FLOAT_EQ(out.z1, core.z1 + SMALLF);
      EXPECT_FLOAT_EQ(out.g, 0.5f);
    }
  }
  for (int k = 0; k < 6; ++k) EXPECT_EQ(o->Bounds[k], bounds[k]) << k;
  // Before the batch's own states when it is drawn.
  const std::vector<std::pair<int, int>> want = {{10, 0}, {5, 0}, {1, 1}, {5, 1}};
  EXPECT_EQ(Opening(want.size()), want);
  o->Free();
  delete o;
}

// A turned object: its box follows the rotated vertices.
TEST_F(Guides, ObjectBracketsFollowTheRotation) {
  CObject3D* o = new CObject3D;
  o->Cube(4, 2, 2);  // 4 long in x
  o->Coo = CVector{0, 0, 10};
  o->Rot = CVector{0, 90, 0};  // now long in z
  CubeEng(o);
  ASSERT_FALSE(lines2D.empty());
  const Stroke first = Line2D(4);
  float x, y;
  Expected(-1.05f, -1.05f, 10 - 2.1f, &x, &y);
  EXPECT_NEAR(first.x1, x, 1e-2);
  EXPECT_NEAR(first.y1, y, 1e-2);
  o->Free();
  delete o;
}

// A line with an end behind the eye draws nothing.
TEST_F(Guides, StrongLineBehindTheEye) {
  DrawStrongLine(CVector{0, 0, 5}, CVector{1, 0, -1}, 1, 1, 1);
  DrawStrongLine(CVector{0, 0, 0}, CVector{1, 0, 5}, 1, 1, 1);
  EXPECT_EQ(Render.lines2DCount, 0);
  DrawStrongLine(CVector{0, 0, 5}, CVector{1, 0, 5}, 1, 1, 1);
  EXPECT_EQ(Render.lines2DCount, 10);
}

// The vegetal's parts, scaled about its position, as 3D lines; without
// vertices the brackets shrink to points at its position.
TEST_F(Guides, VegetalBrackets) {
  CVegetalParams p = {};
  CVegetal v;
  v.params = &p;
  v.position = CVector{5, 1, 2};
  CubeEng(&v);
  ASSERT_EQ(lines3D.size(), 3u * 2 * 24);
  for (int k = 0; k < 48; ++k) {
    const CVector q = Line3D(k);
    EXPECT_TRUE(q.x == 5 && q.y == 1 && q.z == 2) << k;
  }
  const std::vector<std::pair<int, int>> want = {{5, 0}, {5, 1}};
  EXPECT_EQ(Opening(want.size()), want);
  lines3D.clear();
  CObject3D part;
  part.Cube(2, 2, 2);
  v.objects[0] = &part;
  CubeEng(&v);
  const float s = 1.0f / sqrtf(3.0f);
  const CVector from = Line3D(0), to = Line3D(1);
  EXPECT_NEAR(from.x, 5 - 1.05f, 1e-5);
  EXPECT_NEAR(from.y, 1 - 1.05f, 1e-5);
  EXPECT_NEAR(to.x, 5 - 1.05f + s, 1e-5);
  EXPECT_NEAR(Line3D(47).z, 2 + 1.05f - s, 1e-5);
  v.objects[0] = nullptr;
  part.Free();
  CubeEng(static_cast<CVegetal*>(nullptr));
}

TEST_F(Guides, TheFrustumIsFourEdgesFromTheApexAndTheBase) {
  CObject3D* o = PlacedBox(CVector{0, 0, 10}, 2);
  ShowFrustumOfInterest(nullptr);
  EXPECT_EQ(Render.lines3DCount, 0);
  ShowFrustumOfInterest(o);
  EXPECT_EQ(Render.lines3DCount, 16);  // eight lines, two points each
  o->Free();
  delete o;
}

// Axes of lengths 2, 3 and 4 are normalised: half-extents 1, 0.5, 0.25 about
// the centre (1, 0, 0), the object at (10, 0, 20), unturned.
TEST_F(Guides, BoxPreviewSlots) {
  CObject3D* o = PlacedBox(CVector{10, 0, 20}, 1);
  CPOB box = {};
  box.centre = CVector{1, 0, 0};
  box.axis[0] = CVector{2, 0, 0};
  box.axis[1] = CVector{0, 3, 0};
  box.axis[2] = CVector{0, 0, 4};
  box.extentMax[0] = 1, box.extentMax[1] = 0.5f, box.extentMax[2] = 0.25f;
  UploadVertexBufferPOB(0, o, &box);
  CVertexBuffer* first = vb_mapping_oriented[0];
  ASSERT_NE(first, nullptr);
  ASSERT_GT(first->vertex_count, 0);
  for (int i = 0; i < first->vertex_count; ++i) {
    const float* p = first->positions + 3 * i;
    EXPECT_NEAR(fabsf(p[0] - 11), 1, 1e-5) << i;
    EXPECT_NEAR(fabsf(p[1]), 0.5f, 1e-5) << i;
    EXPECT_NEAR(fabsf(p[2] - 20), 0.25f, 1e-5) << i;
    const float* c = first->colours + 4 * i;
    EXPECT_TRUE(c[0] == 1 && c[1] == 0 && c[2] == 0 && c[3] == 0.5f) << i;
  }
  for (int slot = 1; slot < 8; ++slot) UploadVertexBufferPOB(slot, o, &box);
  CVertexBuffer* kept[8];
  for (int k = 0; k < 8; ++k) kept[k] = vb_mapping_oriented[k];
  EXPECT_EQ(kept[3]->colours[0], 0);  // cyan past slot 0
  EXPECT_EQ(kept[3]->colours[1], 1);
  UploadVertexBufferPOB(0, o, &box);
  EXPECT_NE(vb_mapping_oriented[0], nullptr);
  for (int k = 1; k < 8; ++k) EXPECT_EQ(vb_mapping_oriented[k], kept[k]) << k;
  // Refused: slots outside 0 to 7, a null box or object.
  for (int slot : {-1, 8, 1 << 30}) UploadVertexBufferPOB(slot, o, &box);
  UploadVertexBufferPOB(2, o, nullptr);
  UploadVertexBufferPOB(2, nullptr, &box);
  EXPECT_EQ(vb_mapping_oriented[2], kept[2]);

  StartRecordingDraws();
  params.clear();
  DrawVertexBuffersPOB();
  EXPECT_EQ(SeenDraws().size(), 8u);
  // Each slot opens with its own states (the draw then adds the buffer's).
  ASSERT_EQ(params.size() % 8, 0u);
  const size_t step = params.size() / 8;
  const std::vector<std::pair<int, int>> each = {{1, 1}, {1, 17}, {6, 1}};
  for (size_t k = 0; k < 8; ++k) {
    const std::vector<std::pair<int, int>> opening(params.begin() + k * step, params.begin() + k * step + 3);
    EXPECT_EQ(opening, each) << k;
  }
  ClearMappingPOB();
  for (CVertexBuffer* vb : vb_mapping_oriented) EXPECT_EQ(vb, nullptr);
  StartRecordingDraws();
  DrawVertexBuffersPOB();
  EXPECT_TRUE(SeenDraws().empty());
  o->Free();
  delete o;
}

// The circle buffers through the scene's entry, once the program installs them.
TEST_F(Guides, CircleBuffersAsData) {
  GenereCercles();
  EXPECT_EQ(Cercle1, nullptr);
  GenereCerclesHook = GenereCerclesBuild;
  GenereCercles();
  ASSERT_NE(Cercle1, nullptr);
  ASSERT_NE(Cercle2, nullptr);
  EXPECT_EQ(Cercle1->format, 3);
  EXPECT_EQ(Cercle1->vertex_count, 33);
  EXPECT_EQ(Cercle1->index_count, 96);
  EXPECT_EQ(Cercle2->vertex_count, 64);
  EXPECT_EQ(Cercle2->index_count, 192);
  const struct {
    const char* name;
    CVertexBuffer* vb;
    int vertex;
    float x, y, alpha;
  } vertices[] = {
      {"disc centre", Cercle1, 0, 0, 0, 1},      {"disc rim at 0", Cercle1, 1, 1, 0, 0},
      {"disc rim at 90", Cercle1, 9, 0, 1, 0},   {"disc rim at 180", Cercle1, 17, -1, 0, 0},
      {"disc rim last", Cercle1, 32, 0.98079f, -0.19509f, 0},
      {"inner ring at 0", Cercle2, 0, 1, 0, 1},  {"inner ring at 90", Cercle2, 8, 0, 1, 1},
      {"outer ring at 0", Cercle2, 32, 2, 0, 0}, {"outer ring at 270", Cercle2, 56, 0, -2, 0},
  };
  for (const auto& v : vertices) {
    SCOPED_TRACE(v.name);
    EXPECT_NEAR(v.vb->positions[3 * v.vertex], v.x, 1e-5);
    EXPECT_NEAR(v.vb->positions[3 * v.vertex + 1], v.y, 1e-5);
    EXPECT_EQ(v.vb->positions[3 * v.vertex + 2], 0);
    EXPECT_EQ(v.vb->colours[4 * v.vertex + 3], v.alpha);
    EXPECT_EQ(v.vb->colours[4 * v.vertex], v.alpha);  // white or black
  }
  const struct {
    const char* name;
    CVertexBuffer* vb;
    int triangle, a, b, c;
  } triangles[] = {
      {"disc first", Cercle1, 0, 0, 2, 1},    {"disc 31st", Cercle1, 30, 0, 32, 31},
      {"disc closing", Cercle1, 31, 0, 1, 32}, {"ring first", Cercle2, 0, 0, 1, 33},
      {"ring second", Cercle2, 1, 0, 33, 32},  {"ring closing", Cercle2, 62, 31, 0, 32},
      {"ring last", Cercle2, 63, 31, 32, 63},
  };
  for (const auto& t : triangles) {
    SCOPED_TRACE(t.name);
    const int* i = t.vb->indices + 3 * t.triangle;
    EXPECT_EQ(i[0], t.a);
    EXPECT_EQ(i[1], t.b);
    EXPECT_EQ(i[2], t.c);
  }
  PatchVB_cercle2(0.5f, 3, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f);
  EXPECT_FLOAT_EQ(Cercle2->positions[0], 0.5f);
  EXPECT_FLOAT_EQ(Cercle2->positions[3 * 40 + 1], 3);  // vertex 40: 90 degrees
  EXPECT_FLOAT_EQ(Cercle2->colours[2], 0.3f);
  EXPECT_FLOAT_EQ(Cercle2->colours[4 * 32 + 3], 0.8f);
}

// The start-time text from a fixed moment in UTC (moments from python3
// calendar.timegm); the month and day formatters.
TEST(StartTimeText, KnownMoments) {
  const char* kept = getenv("TZ");
  const std::string keptZone = kept ? kept : "";
  setenv("TZ", "UTC", 1);
  tzset();
  const struct {
    time_t t;
    const char* want;
  } rows[] = {
      {1757055789, "05_Sep_07_03_09"},  // the 5th at 07:03:09
      {1751320148, "30_Jun_21_49_08"},
      {1709164800, "29_Feb_00_00_00"},
  };
  for (const auto& r : rows) {
    convertStringDate(r.t);
    EXPECT_STREQ(stringDate, r.want);
  }
  convertStringDate();
  EXPECT_EQ(strlen(stringDate), 15u);
  if (kept) setenv("TZ", keptZone.c_str(), 1);
  else unsetenv("TZ");
  tzset();

  const struct {
    const char* name;
    const char* want;
  } months[] = {{"Sep", "09"}, {"Oct", "10"}, {"sep", "00"}, {"Jan", "01"}, {"Dec", "12"}, {"", "00"},
                {"Sept", "00"}, {nullptr, "00"}};
  for (const auto& m : months) EXPECT_STREQ(month_number(m.name), m.want) << (m.name ? m.name : "null");
  EXPECT_EQ(month_number("May"), str_tmp2);
  const struct {
    int n;
    const char* want;
  } days[] = {{0, "00"}, {5, "05"}, {9, "09"}, {10, "10"}, {31, "31"}};
  for (const auto& d : days) EXPECT_STREQ(zero(d.n), d.want) << d.n;
  EXPECT_EQ(zero(1), str_tmp);
}

}  // namespace
