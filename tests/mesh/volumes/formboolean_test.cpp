// Form booleans: union and subtraction outlines, the merge of crossing points,
// the partition tree's pushes, deep trees on a small thread stack, growing
// point arrays and points that are not numbers.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <memory>
#include <random>
#include <vector>

#include "formboolean_reference.h"
#include "mesh/volumes/formboolean.h"
#include "small_stack.h"

namespace {

struct FormBoolPt {
  float x, y;
};

void FormBoolExpect(const CForm& f, const std::vector<FormBoolPt>& want) {
  ASSERT_EQ(f.count, (int)want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(f.points[i].x, want[i].x, 1e-5f) << "point " << i;
    EXPECT_NEAR(f.points[i].y, want[i].y, 1e-5f) << "point " << i;
  }
}

// Shoelace area, positive for anticlockwise outlines.
double FormBoolArea(const CForm& f) {
  double s = 0;
  for (int i = 0; i < f.count; ++i) {
    const CVector2 p = f.points[i], q = f.points[(i + 1) % f.count];
    s += (double)p.x * q.y - (double)q.x * p.y;
  }
  return s / 2;
}

struct FormBoolPair {
  std::unique_ptr<CForm> a = std::make_unique<CForm>(), b = std::make_unique<CForm>();
};

FormBoolPair FormBoolSquares(float bx, float by) {
  FormBoolPair p;
  p.a->quad(1, 1);
  p.b->quad(1, 1);
  p.b->translation = CVector2{{bx}, {by}};
  return p;
}

TEST(FormBoolean, UnionAndSubtractionOfOverlappingSquares) {
  struct Row {
    int add;
    std::vector<FormBoolPt> outline;
    double area;
  } rows[] = {
      {1, {{-1, -1}, {1, -1}, {1, -0.5f}, {2, -0.5f}, {2, 1.5f}, {0, 1.5f}, {0, 1}, {-1, 1}}, 6.5},
      {0, {{-1, -1}, {1, -1}, {1, -0.5f}, {0, -0.5f}, {0, 1}, {-1, 1}}, 2.5},
  };
  FormBoolPair p = FormBoolSquares(1, 0.5f);
  for (const Row& r : rows) {
    BOOLEAN_ADD = r.add;
    Result.translation = CVector2{{7}, {7}};
    Boolean(p.a.get(), p.b.get());
    FormBoolExpect(Result, r.outline);
    EXPECT_NEAR(FormBoolArea(Result), r.area, 1e-5) << "mode " << r.add;
    EXPECT_EQ(Result.translation.x, 0.0f);
    for (int i = 0; i < Result.count; ++i) EXPECT_EQ(Result.lengths[i], 1.0f);
    EXPECT_EQ(lseg.Count(), 0);
  }
  BOOLEAN_ADD = 1;
}

TEST(FormBoolean, CrossingPointsAreMadeInBothArraysAndMergedOnce) {
  FormBoolPair p = FormBoolSquares(1, 0.5f);
  BOOLEAN_ADD = 1;
  Boolean(p.a.get(), p.b.get());
  const FormBoolPt crossings[] = {{1, -0.5f}, {0, 1}};
  for (const FormBoolPt& c : crossings) {
    int in1 = 0, in2 = 0, merged = 0;
    for (int i = 0; i < npoints1; ++i) in1 += fabsf(points1[i].x - c.x) < 1e-5f && fabsf(points1[i].y - c.y) < 1e-5f;
    for (int i = 0; i < npoints2; ++i) in2 += fabsf(points2[i].x - c.x) < 1e-5f && fabsf(points2[i].y - c.y) < 1e-5f;
    for (int i = 0; i < npoints; ++i) merged += fabsf(points[i].x - c.x) < 1e-5f && fabsf(points[i].y - c.y) < 1e-5f;
    EXPECT_EQ(in1, 1) << c.x << " " << c.y;
    EXPECT_EQ(in2, 1) << c.x << " " << c.y;
    EXPECT_EQ(merged, 1) << c.x << " " << c.y;
  }
}

TEST(FormBoolean, DisjointAndIdenticalForms) {
  FormBoolPair p = FormBoolSquares(5, 0);
  BOOLEAN_ADD = 1;
  Boolean(p.a.get(), p.b.get());  // only the first square comes out
  FormBoolExpect(Result, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});

  p.b->translation = CVector2{{0}, {0}};
  Boolean(p.a.get(), p.b.get());  // a union with itself keeps nothing
  EXPECT_EQ(Result.count, 0);

  BOOLEAN_ADD = 0;
  Boolean(p.a.get(), p.b.get());  // a minus itself: a reversed
  FormBoolExpect(Result, {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}});

  p.b->quad(3, 3);  // b covers a
  Boolean(p.a.get(), p.b.get());
  EXPECT_EQ(Result.count, 0);

  p.a->count = 0;  // nothing to cut from
  Boolean(p.a.get(), p.b.get());
  EXPECT_EQ(Result.count, 0);
  BOOLEAN_ADD = 1;
}

TEST(FormBoolean, BuildSplitsAndApplySortsPieces) {
  // The splitter of the square's first edge (-1, -1) to (1, -1) faces down.
  auto f = std::make_unique<CForm>();
  f->quad(1, 1);
  CBSP2D0 bsp;
  bsp.Build(f.get(), 1.0f);
  ASSERT_NE(bsp.root, nullptr);
  EXPECT_EQ(bsp.root->kind, BSP2D_SPLIT);
  EXPECT_NEAR(bsp.root->a, 0, 1e-7f);
  EXPECT_NEAR(bsp.root->b, -1, 1e-7f);
  EXPECT_NEAR(bsp.root->d, -1, 1e-7f);
  EXPECT_EQ(bsp.root->front->kind, BSP2D_FRONT);

  // One index segment across the square: split twice, the middle inside.
  int32_t cap = 16;
  bsp.points = (CVector2*)malloc(sizeof(CVector2) * cap);
  bsp.nPointsMax = cap;
  bsp.points[0] = CVector2{{-3}, {0}};
  bsp.points[1] = CVector2{{3}, {0}};
  bsp.nPoints = 2;
  CList<CSegment2D0i> in;
  in.Add(CSegment2D0i{0, 1, 0});
  EXPECT_EQ(bsp.Apply(bsp.root, &in), 1);
  EXPECT_EQ(bsp.nPoints, 4);
  ASSERT_EQ(bsp.inside.Count(), 1);
  EXPECT_EQ(bsp.outside.Count(), 2);
  const CSegment2D0i mid = bsp.inside.First->data;
  EXPECT_NEAR(fabsf(bsp.points[mid.a].x - bsp.points[mid.b].x), 2, 1e-6f);
  EXPECT_EQ(in.Count(), 1);  // the input stays
  in.Add(CSegment2D0i{0, 4, 0});  // past the points: refused whole
  EXPECT_EQ(bsp.Apply(bsp.root, &in), 0);
  EXPECT_EQ(bsp.nPoints, 4);
  EXPECT_EQ(bsp.inside.Count(), 1);
  free(bsp.points);
  bsp.points = nullptr;

  CList<CSegment2D0> empty;
  EXPECT_EQ(bsp.BuildNode(&empty, 1.0f), nullptr);
}

TEST(FormBoolean, GetNextTakesTheFirstUnusedInListOrder) {
  CList<CSegment2D0i> l;
  l.Add(CSegment2D0i{0, 5, 0});
  l.Add(CSegment2D0i{1, 2, 0});
  l.Add(CSegment2D0i{0, 7, 0});
  const int want[] = {5, 7, -1};
  for (int w : want) EXPECT_EQ(GetNext(0, &l), w);
  EXPECT_EQ(GetNext(3, &l), -1);
  EXPECT_EQ(GetNext(1, &l), 2);
}

// Two 4,096-point circles of radius 100, 60 apart: the trees are chains 4,096 deep.
void FormBoolCircles(FormBoolPair* p) {
  p->a->circle(100, 4096);
  p->b->circle(100, 4096);
  p->b->translation = CVector2{{60}, {0}};
}

struct FormBoolThreadRun {
  FormBoolPair* p;
  int count;
};

void* FormBoolThreadMain(void* arg) {
  FormBoolThreadRun* r = (FormBoolThreadRun*)arg;
  BOOLEAN_ADD = 1;
  Boolean(r->p->a.get(), r->p->b.get());
  r->count = Result.count;
  return nullptr;
}

TEST(FormBoolean, UnionOfLargeCirclesRunsOnA64KiBStack) {
  FormBoolPair p;
  FormBoolCircles(&p);
  FormBoolThreadRun run{&p, -1};
  ASSERT_TRUE(RunOnSmallStack(FormBoolThreadMain, &run, 64 * 1024));

  ASSERT_GT(run.count, 8);
  // Every point lies on one circle and not inside the other.
  for (int i = 0; i < Result.count; ++i) {
    const float x = Result.points[i].x, y = Result.points[i].y;
    const float ra = sqrtf(x * x + y * y), rb = sqrtf((x - 60) * (x - 60) + y * y);
    EXPECT_TRUE(fabsf(ra - 100) < 0.01f || fabsf(rb - 100) < 0.01f) << i;
    EXPECT_GT(ra, 99.99f) << i;
    EXPECT_GT(rb, 99.99f) << i;
  }
  EXPECT_GT(FormBoolArea(Result), 0);

  BOOLEAN_ADD = 0;
  Boolean(p.a.get(), p.b.get());
  ASSERT_GT(Result.count, 4);
  for (int i = 0; i < Result.count; ++i) {
    const float x = Result.points[i].x, y = Result.points[i].y;
    EXPECT_LT(sqrtf(x * x + y * y), 100.01f) << i;
    EXPECT_GT(sqrtf((x - 60) * (x - 60) + y * y), 99.99f) << i;
  }
  BOOLEAN_ADD = 1;
}

// A comb of teeth of height h along x, anticlockwise, 4 points a tooth.
void FormBoolComb(CForm* f, int teeth, float h) {
  int c = 0;
  f->points[c++] = CVector2{{0}, {-1}};
  f->points[c++] = CVector2{{2.0f * teeth - 1}, {-1}};
  for (int t = teeth - 1; t >= 0; --t) {
    f->points[c++] = CVector2{{2.0f * t + 1}, {h}};
    f->points[c++] = CVector2{{2.0f * t}, {h}};
    if (t > 0) {
      f->points[c++] = CVector2{{2.0f * t}, {0}};
      f->points[c++] = CVector2{{2.0f * t - 1}, {0}};
    }
  }
  f->count = c;
  f->open = 0;
}

TEST(FormBoolean, PointArraysGrowPastTenThousand) {
  FormBoolPair p;
  FormBoolComb(p.a.get(), 120, 300);
  FormBoolComb(p.b.get(), 120, 300);
  FORM_ROTATE(p.b.get(), -90);
  p.b->translation = CVector2{{120.5f}, {-150.25f}};
  ASSERT_EQ(p.a->count, 480);
  const int modes[] = {1, 0};
  for (int m : modes) {
    BOOLEAN_ADD = m;
    Boolean(p.a.get(), p.b.get());
    EXPECT_GT(npoints1, 10000);
    EXPECT_GT(npoints2, 10000);
    EXPECT_GT(npoints, npoints1);
    EXPECT_GT(Result.count, 2);
    EXPECT_LE(Result.count, FORM_MAX_POINTS);

    // The same chain walked with GetNext over the kept pieces, in list order.
    CList<CSegment2D0i> kept;
    for (CElement<CSegment2D0i>* e = seg_in1.First; e; e = e->next) kept.Add(e->data);
    for (CElement<CSegment2D0i>* e = seg_in2.First; e; e = e->next) kept.Add(e->data);
    ASSERT_NE(kept.First, nullptr);
    auto walked = std::make_unique<CForm>();
    const int start = kept.First->data.a;
    walked->points[walked->count++] = points[start];
    for (int c = GetNext(start, &kept); c != -1 && c != start && walked->count < FORM_MAX_POINTS;
         c = GetNext(c, &kept))
      walked->points[walked->count++] = points[c];
    walked->optimize();
    ASSERT_EQ(walked->count, Result.count) << "mode " << m;
    EXPECT_EQ(memcmp(walked->points, Result.points, sizeof(CVector2) * (size_t)Result.count), 0) << "mode " << m;
  }
  BOOLEAN_ADD = 1;
}

TEST(FormBoolean, PointsThatAreNotNumbersEndInABoundedResult) {
  FormBoolPair p = FormBoolSquares(1, 0.5f);
  const int modes[] = {1, 0};
  const int where[] = {0, 2};
  for (int m : modes)
    for (int w : where) {
      p.a->quad(1, 1);
      p.b->quad(1, 1);
      p.a->points[w] = CVector2{{NAN}, {NAN}};
      BOOLEAN_ADD = m;
      Boolean(p.a.get(), p.b.get());
      EXPECT_LE(Result.count, FORM_MAX_POINTS);
      Boolean(p.b.get(), p.a.get());
      EXPECT_LE(Result.count, FORM_MAX_POINTS);
    }
  // A form made of such points only.
  for (int i = 0; i < 4; ++i) p.a->points[i] = CVector2{{NAN}, {NAN}};
  Boolean(p.a.get(), p.a.get());
  EXPECT_LE(Result.count, FORM_MAX_POINTS);
  BOOLEAN_ADD = 1;
}

// Shapes for the comparison with the node by node pushes.
enum FormBoolShape { kCircle, kStar, kComb, kBlob, kClockwiseCircle };

void FormBoolMake(CForm* f, FormBoolShape shape, int n, float r, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> jitter(0.8f, 1.2f);
  switch (shape) {
    case kCircle:
    case kClockwiseCircle:
      f->circle(r, n);
      if (shape == kClockwiseCircle) f->reverse();
      break;
    case kStar:
    case kBlob:
      for (int i = 0; i < n; ++i) {
        const float a = (float)i * 6.2831855f / (float)n;
        const float k = shape == kStar ? (i % 2 ? 0.5f : 1.0f) : jitter(rng);
        f->points[i] = CVector2{{r * k * cosf(a)}, {r * k * sinf(a)}};
      }
      f->count = n;
      f->open = 0;
      break;
    case kComb:
      FormBoolComb(f, n / 4, r);
      break;
  }
}

void FormBoolSameLists(CList<CSegment2D0i>& got, CList<CSegment2D0i>& want, const char* what) {
  ASSERT_EQ(got.Count(), want.Count()) << what;
  for (CElement<CSegment2D0i>*e = got.First, *f = want.First; e && f; e = e->next, f = f->next) {
    ASSERT_EQ(e->data.a, f->data.a) << what;
    ASSERT_EQ(e->data.b, f->data.b) << what;
    ASSERT_EQ(e->data.used, f->data.used) << what;
  }
}

void FormBoolSamePoints(const CVector2* got, int32_t ngot, const CVector2* want, int32_t nwant, const char* what) {
  ASSERT_EQ(ngot, nwant) << what;
  if (ngot > 0) EXPECT_EQ(memcmp(got, want, sizeof(CVector2) * (size_t)ngot), 0) << what;
}

TEST(FormBoolean, GivesTheNodeByNodeOutputOverATableOfOutlines) {
  struct Row {
    FormBoolShape sa;
    int na;
    FormBoolShape sb;
    int nb;
    float dx, dy;
  } rows[] = {
      {kCircle, 4096, kCircle, 4096, 6.25f, 2.5f},  {kCircle, 1000, kCircle, 700, 3, -4},
      {kCircle, 300, kCircle, 300, 0, 0},           {kCircle, 500, kCircle, 500, 30, 0},
      {kCircle, 800, kStar, 400, 2, 1},             {kStar, 600, kStar, 600, 1.5f, -0.5f},
      {kBlob, 900, kCircle, 640, -2, 3},            {kBlob, 700, kBlob, 700, 1, 1},
      {kComb, 240, kCircle, 500, 10, 2},            {kClockwiseCircle, 600, kCircle, 600, 4, 0},
      {kCircle, 600, kClockwiseCircle, 500, -3, 2}, {kCircle, 2000, kBlob, 300, 8, 0},
  };
  auto a = std::make_unique<CForm>(), b = std::make_unique<CForm>();
  auto want = std::make_unique<CForm>();
  unsigned seed = 1;
  for (const Row& r : rows) {
    FormBoolMake(a.get(), r.sa, r.na, 10, seed++);
    FormBoolMake(b.get(), r.sb, r.nb, 10, seed++);
    b->translation = CVector2{{r.dx}, {r.dy}};
    for (int mode = 0; mode < 2; ++mode)
      for (int swap = 0; swap < 2; ++swap) {
        CForm* x = swap ? b.get() : a.get();
        CForm* y = swap ? a.get() : b.get();
        formbool_ref::BOOLEAN_ADD = mode;
        formbool_ref::Boolean(x, y);
        memcpy(want.get(), &Result, sizeof(CForm));
        BOOLEAN_ADD = mode;
        Boolean(x, y);
        SCOPED_TRACE(testing::Message() << "row " << (&r - rows) << " mode " << mode << " swap " << swap);
        ASSERT_EQ(Result.count, want->count);
        EXPECT_EQ(memcmp(Result.points, want->points, sizeof(CVector2) * (size_t)Result.count), 0);
        FormBoolSamePoints(points1, npoints1, formbool_ref::points1, formbool_ref::npoints1, "points1");
        FormBoolSamePoints(points2, npoints2, formbool_ref::points2, formbool_ref::npoints2, "points2");
        FormBoolSamePoints(points, npoints, formbool_ref::points, formbool_ref::npoints, "points");
        FormBoolSameLists(seg_in1, formbool_ref::seg_in1, "seg_in1");
        FormBoolSameLists(seg_in2, formbool_ref::seg_in2, "seg_in2");
      }
  }
  BOOLEAN_ADD = 1;
  formbool_ref::BOOLEAN_ADD = 1;
}

TEST(FormBoolean, CleanUpKeepsTheShiftingOrder) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  auto f = std::make_unique<CForm>(), g = std::make_unique<CForm>();
  const int sizes[] = {0, 1, 2, 3, 5, 40, 4096};
  for (int n : sizes)
    for (int shape = 0; shape < 3; ++shape) {
      if (shape == 0) f->circle(10, n);  // most points go
      for (int i = 0; i < n && shape > 0; ++i)
        f->points[i] = shape == 1 ? CVector2{{u(rng)}, {u(rng)}}
                                  : CVector2{{(float)(i / 3)}, {(float)(i % 3 == 0) * 0.001f}};  // runs on a line
      f->count = n;
      memcpy(g.get(), f.get(), sizeof(CForm));
      f->optimize();
      formbool_ref::Optimize(g.get());
      ASSERT_EQ(f->count, g->count) << n << " " << shape;
      EXPECT_EQ(memcmp(f->points, g->points, sizeof(CVector2) * (size_t)f->count), 0) << n << " " << shape;
    }
}

}  // namespace
