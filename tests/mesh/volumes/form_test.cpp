// Forms: the primitive builders, the edits, the clean-up and joining, and the
// limit of the point array.
#include <gtest/gtest.h>

#include <math.h>

#include <memory>
#include <vector>

#include "mesh/volumes/form.h"

namespace {

struct FormPt {
  float x, y;
};

void FormExpectPoints(const CForm& f, const std::vector<FormPt>& want, float tol = 1e-6f) {
  ASSERT_EQ(f.count, (int)want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(f.points[i].x, want[i].x, tol) << "point " << i;
    EXPECT_NEAR(f.points[i].y, want[i].y, tol) << "point " << i;
  }
}

void FormSet(CForm* f, const std::vector<FormPt>& pts, int open = 0) {
  f->count = (int)pts.size();
  f->open = open;
  for (size_t i = 0; i < pts.size(); ++i) f->points[i] = CVector2{{pts[i].x}, {pts[i].y}};
}

bool FormLengthsAreOne(const CForm& f) {
  for (int i = 0; i < f.count; ++i)
    if (f.lengths[i] != 1.0f) return false;
  return true;
}

TEST(Form, ConstructionIsEmptyClosedAtTheOrigin) {
  auto f = std::make_unique<CForm>();
  EXPECT_EQ(f->getNb(), 0);
  EXPECT_EQ(f->open, 0);
  EXPECT_EQ(f->tag, 0);
  EXPECT_EQ(f->translation.x, 0.0f);
  EXPECT_EQ(f->translation.y, 0.0f);
  EXPECT_EQ(f->getArray(), f->points);
  EXPECT_EQ(f->getArrayLength(), f->lengths);
}

TEST(Form, PrimitivesGiveTheirKnownPoints) {
  auto f = std::make_unique<CForm>();
  f->open = 1;
  f->circle(1, 4);
  FormExpectPoints(*f, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
  EXPECT_EQ(f->open, 0);
  EXPECT_TRUE(FormLengthsAreOne(*f));

  f->open = 1;
  f->quad(2, 1);
  FormExpectPoints(*f, {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}});
  EXPECT_EQ(f->open, 0);

  f->tri(2);
  FormExpectPoints(*f, {{0, -1}, {1, 0.7320508f}, {-1, 0.7320508f}});
  EXPECT_EQ(f->open, 0);

  f->spiral(4, 1, 4);
  FormExpectPoints(*f, {{1, 0}, {0, 2}, {-3, 0}, {0, -4}}, 2e-6f);
  EXPECT_EQ(f->open, 1);
  EXPECT_TRUE(FormLengthsAreOne(*f));
}

TEST(Form, CountsOutsideTheArrayAreClamped) {
  struct Row {
    int n, count;
  } rows[] = {{0, 0}, {-3, 0}, {4096, 4096}, {5000, 4096}, {1 << 30, 4096}};
  auto f = std::make_unique<CForm>();
  for (const Row& r : rows) {
    f->circle(1, r.n);
    EXPECT_EQ(f->count, r.count) << "circle " << r.n;
    f->spiral(r.n, 2, 1);
    EXPECT_EQ(f->count, r.count) << "spiral " << r.n;
  }
  // Past the array, the points still follow the angle step of n.
  f->circle(1, 8192);
  EXPECT_NEAR(f->points[4095].x, cosf(4095 * 6.2831855f / 8192), 1e-6f);
  EXPECT_NEAR(f->points[4095].y, sinf(4095 * 6.2831855f / 8192), 1e-6f);
}

TEST(Form, SubdiviseCutsCornersOfClosedAndOpenForms) {
  auto src = std::make_unique<CForm>();
  auto dst = std::make_unique<CForm>();
  FormSet(src.get(), {{0, 0}, {3, 0}, {3, 3}, {0, 3}});
  dst->open = 1;
  dst->subdivise(src.get());
  FormExpectPoints(*dst, {{1, 0}, {2, 0}, {3, 1}, {3, 2}, {2, 3}, {1, 3}, {0, 2}, {0, 1}});
  EXPECT_EQ(dst->open, 0);
  EXPECT_TRUE(FormLengthsAreOne(*dst));

  FormSet(src.get(), {{0, 0}, {3, 0}}, 1);
  dst->subdivise(src.get());
  FormExpectPoints(*dst, {{1, 0}, {2, 0}});
  EXPECT_EQ(dst->open, 1);

  FormSet(src.get(), {{5, 5}}, 1);
  dst->subdivise(src.get());
  EXPECT_EQ(dst->count, 0);

  // Into itself, and a closed 4,096-point form gives the first 4,096 of 8,192.
  FormSet(src.get(), {{0, 0}, {3, 0}, {3, 3}, {0, 3}});
  src->subdivise(src.get());
  EXPECT_EQ(src->count, 8);
  EXPECT_NEAR(src->points[7].y, 1, 1e-6f);
  src->circle(1, 4096);
  dst->subdivise(src.get());
  EXPECT_EQ(dst->count, 4096);
}

TEST(Form, CopyKeepsItsFlagsAndReverseTurnsTheOrder) {
  auto s = std::make_unique<CForm>();
  auto f = std::make_unique<CForm>();
  s->spiral(4, 1, 4);
  s->translation = CVector2{{3}, {4}};
  s->tag = 9;
  f->copy(s.get());
  FormExpectPoints(*f, {{1, 0}, {0, 2}, {-3, 0}, {0, -4}}, 2e-6f);
  EXPECT_EQ(f->open, 0);
  EXPECT_EQ(f->tag, 0);
  EXPECT_EQ(f->translation.x, 0.0f);

  s->count = 99999;  // a bad count copies the array only
  f->copy(s.get());
  EXPECT_EQ(f->count, 4096);

  FormSet(f.get(), {{1, 0}, {2, 0}, {3, 0}});
  f->reverse();
  FormExpectPoints(*f, {{3, 0}, {2, 0}, {1, 0}});
  EXPECT_TRUE(FormLengthsAreOne(*f));
}

TEST(Form, DelRemovesOnlyPointsThatExist) {
  struct Row {
    int count, index, after;
  } rows[] = {{5, 5, 5}, {5, -1, 5}, {5, 0, 4}, {5, 4, 4}, {1, 0, 1}};
  auto f = std::make_unique<CForm>();
  for (const Row& r : rows) {
    f->circle(1, r.count);
    f->del(r.index);
    EXPECT_EQ(f->count, r.after) << r.count << " " << r.index;
  }
  FormSet(f.get(), {{0, 0}, {1, 0}, {2, 0}});
  f->del(1);
  FormExpectPoints(*f, {{0, 0}, {2, 0}});
}

TEST(Form, OptimizeRemovesRepeatedAndCollinearPoints) {
  struct Row {
    std::vector<FormPt> in, out;
  } rows[] = {
      {{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
      {{{0, 0}, {1, 0}}, {{1, 0}}},
      {{{0, 0}, {1, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}}},
      {{{0, 0}, {2, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}}},  // doubling back
      {{{4, 4}}, {{4, 4}}},
      {{}, {}},
  };
  auto f = std::make_unique<CForm>();
  for (const Row& r : rows) {
    FormSet(f.get(), r.in, 1);  // closed or not, the walk wraps round
    f->optimize();
    FormExpectPoints(*f, r.out);
  }
}

TEST(Form, OptimizeWalksOnPastPointsThatAreNotNumbers) {
  auto f = std::make_unique<CForm>();
  FormSet(f.get(), {{NAN, NAN}, {5, 5}, {0, 0}, {1, 0}, {2, 0}, {2, 2}});
  f->optimize();
  ASSERT_EQ(f->count, 5);
  EXPECT_TRUE(isnan(f->points[0].x));
  EXPECT_EQ(f->points[3].x, 2.0f);  // (1, 0) is gone
  EXPECT_EQ(f->points[3].y, 0.0f);
}

TEST(Form, ScaleAndRotateEveryPoint) {
  auto f = std::make_unique<CForm>();
  FormSet(f.get(), {{1, 0}, {0, 2}});
  f->lengths[0] = 3;
  FORM_ROTATE(f.get(), 90);
  FormExpectPoints(*f, {{0, -1}, {2, 0}});
  FORM_SCALE(f.get(), 2, -3);
  FormExpectPoints(*f, {{0, 3}, {4, 0}});
  EXPECT_EQ(f->lengths[0], 3.0f);  // left alone
}

TEST(Form, AddJoinsTwoFormsIntoResultAndStopsAtTheArray) {
  auto a = std::make_unique<CForm>();
  auto b = std::make_unique<CForm>();
  FormSet(a.get(), {{0, 0}, {1, 0}, {2, 0}});
  FormSet(b.get(), {{2, 2}, {0, 2}}, 1);
  a->translation = CVector2{{10}, {10}};
  Result.open = 1;
  Result.translation = CVector2{{5}, {5}};
  Add(a.get(), b.get());
  FormExpectPoints(Result, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  EXPECT_EQ(Result.open, 1);
  EXPECT_EQ(Result.translation.x, 0.0f);
  EXPECT_TRUE(FormLengthsAreOne(Result));

  // A zigzag that optimize keeps whole fills the array: b is dropped.
  a->count = 4096;
  for (int i = 0; i < 4096; ++i) a->points[i] = CVector2{{(float)i}, {(float)(i % 2) * 5}};
  b->quad(5, 5);
  Add(a.get(), b.get());
  ASSERT_EQ(Result.count, 4096);
  EXPECT_EQ(Result.points[4095].x, 4095.0f);
  EXPECT_EQ(Result.points[4095].y, 5.0f);
  b->tri(2);
  Add(b.get(), a.get());  // the triangle, then the zigzag less its last three points
  ASSERT_EQ(Result.count, 4096);
  EXPECT_EQ(Result.points[3].x, 0.0f);
  EXPECT_EQ(Result.points[4095].x, 4092.0f);

  Add(&Result, &Result);  // Result as both operands
  EXPECT_LE(Result.count, 4096);
  Result.open = 0;
}

}  // namespace
