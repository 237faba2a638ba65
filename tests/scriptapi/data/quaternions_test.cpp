// Quaternion built-ins: a scene script in each executor against the known
// answers, products and interpolations against python's double-precision
// transcription of the formulas, the kind refusals, and results written after
// every operand is read.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "play_harness.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scriptapi/data/quaternions.h"

namespace data_quaternions {

void ClearError() {
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
}

std::string Error() { return SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""; }

// A structure record over data of a kind (0 vector, 1 matrix, 3 quaternion).
Variable Struct(float* data, int kind, int bytes) {
  Variable v;
  v.type = VAR_STRUCT;
  v.struct_type = kind;
  v.fdata = data;
  v.size = bytes;
  return v;
}

Variable Quat(float* q) { return Struct(q, 3, 16); }

Variable Scalar(int type, float value) {
  Variable v;
  v.type = type;
  v.ival = int(value);
  v.fval = value;
  return v;
}

class DataQuaternions : public ::testing::Test {
 protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
};

TEST_F(DataQuaternions, AScenePlaysTheKnownAnswers) {
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/data/quaternions.qes"), nullptr, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[0].error, "only must be quaternion.");
  EXPECT_EQ(run.phases[1].error, "only must be quaternions.");
  std::string all;
  for (const std::string& t : play::EmittedTexts(run)) all += t + "|";
  // OPEN: axis-angle, Euler and matrix round trips, products with scalars, vectors and itself, then a vector's norm
  const std::string open =
      "0|~-4.37114e-08|~1|0|0|0|~0|0|0|~1|0|~90,~0,~0|0|~1.5708|0|~1|0|~8|0|~1.5|0|~0.25|~1|0|~4|0|~-28|~4|0|~-28|~4|"
      "0|~0.707107|0|~0.707107|~-1|";
  // LOOP: norm, normalisation, conjugate, inverse, slerp, then a matrix operand
  const std::string loop = "~5|0|~0.8|0|~-0.8|0|~-0.6|0|~1|-1|";
  EXPECT_EQ(all, open + loop);
}

// Hamilton products and interpolations of single-float quaternions against
// python's double-precision transcription of the formulas (quaternions.txt).
TEST_F(DataQuaternions, ProductsAndInterpolationsMatchTheFormulas) {
  std::ifstream table(std::string(VELMORA_FIXTURES) + "/scriptapi/data/quaternions.txt");
  std::string line;
  int rows = 0;
  while (std::getline(table, line)) {
    std::vector<double> c;
    std::stringstream cut(line);
    for (std::string v; std::getline(cut, v, '\t');) c.push_back(strtod(v.c_str(), nullptr));
    ASSERT_EQ(c.size(), 17u);
    float a[4], b[4], q[4], r[4];
    for (int k = 0; k < 4; ++k) a[k] = float(c[size_t(k)]), b[k] = float(c[size_t(k) + 4]);
    Variable args[4] = {Quat(q), Quat(a), Quat(b), Scalar(VAR_FLOAT, float(c[8]))};
    ASSERT_EQ(script_quat_mul_vect_float(args), 0);
    args[0] = Quat(r);
    ASSERT_EQ(script_quat_slerp(args), 0);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(q[k], c[size_t(k) + 9], 1e-6) << rows << " product " << k;
      EXPECT_NEAR(r[k], c[size_t(k) + 13], 1e-6) << rows << " slerp " << k;
    }
    ++rows;
  }
  EXPECT_EQ(rows, 40);
  EXPECT_EQ(Error(), "");
}

// Arguments of the wrong kind: each built-in's message, -1, the result left;
// with an error pending, 0.
TEST_F(DataQuaternions, WrongKindsAreRefusedAndWriteNothing) {
  float q[4] = {9, 9, 9, 9}, a[4] = {1, 2, 3, 4}, v[3] = {1, 0, 0}, m[16] = {};
  const struct {
    int (*fn)(Variable*);
    int kinds[3];  // 3 quaternion, 0 vector, 1 matrix, -1 int, -2 float, -3 text
    const char* message;
  } cases[] = {
      {script_quat_id, {0, 3, 3}, "1st must be quaternion."},
      {script_quat_add, {3, 3, -2}, "only must be quaternions."},
      {script_quat_sub, {3, 1, 3}, "only must be quaternions."},
      {script_quat_mul_vect_float, {3, 1, 3}, "only must be quaternions."},
      {script_quat_mul_vect_float, {3, 0, 0}, "only must be quaternions."},
      {script_quat_mul_vect_float, {3, -1, -2}, "only must be quaternions."},
      {script_quat_mul_vect_float, {0, 3, 3}, "only must be quaternions."},
      {script_quat_div, {3, 3, 0}, "1st and 2nd must be quaternions, 3rd float."},
      {script_quat_div, {3, -1, -1}, "1st and 2nd must be quaternions, 3rd float."},
      {script_quat_div, {3, 3, -3}, "1st and 2nd must be quaternions, 3rd float."},
      {script_quat_normalise, {0, 3, 3}, "only must be quaternion."},
      {script_quat_conjugate, {3, 0, 3}, "only must be quaternions."},
      {script_quat_inverse, {-2, 3, 3}, "only must be quaternions."},
      {script_quat_axis_angle, {3, 3, -2}, "1st must be quaternion, 2nd vector, 3rd float."},
      {script_quat_from_eulers, {3, 3, 3}, "1st must be quaternion, 2nd vector."},
      {script_quat_from_eulers_deg, {1, 0, 3}, "1st must be quaternion, 2nd vector."},
      {script_eulers_quat, {3, 3, 3}, "1st must be vector, 2nd quaternion."},
      {script_eulers_quat_deg, {0, 0, 3}, "1st must be vector, 2nd quaternion."},
      {script_quat_matrix, {3, 3, 3}, "1st must be quaternion, 2nd matrix."},
      {script_matrix_quat, {3, 3, 3}, "1st must be matrix, 2nd quaternion."},
      {script_quat_slerp, {3, 3, 0}, "1st, 2nd, 3rd must be quaternions."},
  };
  for (const auto& c : cases) {
    Variable args[4];
    for (int k = 0; k < 3; ++k) {
      const int kind = c.kinds[k];
      if (kind == 3) {
        args[k] = Quat(k == 0 ? q : a);
      } else if (kind == 0) {
        args[k] = Struct(v, 0, 12);
      } else if (kind == 1) {
        args[k] = Struct(m, 1, 64);
      } else if (kind == -3) {
        args[k].type = VAR_STRING;
        args[k].text = const_cast<char*>("t");
      } else {
        args[k] = Scalar(kind == -1 ? VAR_INT : VAR_FLOAT, 2);
        args[k].struct_type = 3;  // a reused record's older structure type is not its kind
      }
    }
    args[3] = Scalar(VAR_FLOAT, 0.5f);
    EXPECT_EQ(c.fn(args), -1) << c.message;
    EXPECT_EQ(Error(), c.message);
    for (float f : q) EXPECT_EQ(f, 9.0f) << c.message;
    // A pending error: 0, nothing computed, the message kept.
    EXPECT_EQ(c.fn(args), 0) << c.message;
    EXPECT_EQ(Error(), c.message);
    ClearError();
  }
  Variable vec[1] = {Struct(v, 0, 12)};
  EXPECT_EQ(script_quat_norme(vec), -1.0f);
  EXPECT_EQ(Error(), "only must be quaternion.");
  ClearError();
  Variable two[2] = {Quat(a), Struct(v, 0, 12)};
  EXPECT_EQ(script_quat_dot(two), -1.0f);
  EXPECT_EQ(Error(), "only must be quaternions.");
  ClearError();
  // A quaternion record shorter than four floats is refused.
  Variable shortq[3] = {Struct(q, 3, 12), Quat(a), Quat(a)};
  EXPECT_EQ(script_quat_add(shortq), -1);
  EXPECT_EQ(Error(), "Pointer is invalid.");
  for (float f : q) EXPECT_EQ(f, 9.0f);
}

// Scalars as ints or floats on either side; the result may be an operand.
TEST_F(DataQuaternions, ScalarsAndOperandsAsResults) {
  const struct {
    int type;
    float value;
    bool first;
  } cases[] = {{VAR_INT, 2, false}, {VAR_FLOAT, 2, true}, {VAR_INT, -3, true}, {VAR_FLOAT, 0.25f, false}};
  for (const auto& c : cases) {
    float q[4] = {1, -2, 3, 0.5f}, r[4];
    Variable args[3] = {Quat(r), Quat(q), Scalar(c.type, c.value)};
    if (c.first) std::swap(args[1], args[2]);
    ASSERT_EQ(script_quat_mul_vect_float(args), 0);
    const float want[4] = {c.value, -2 * c.value, 3 * c.value, 0.5f * c.value};
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(r[k], want[k]);
  }
  float q[4] = {0.5f, 1, -1, 2}, b[4] = {2, 0.5f, 1, -3}, apart[4];
  Variable separate[3] = {Quat(apart), Quat(q), Quat(b)};
  script_quat_mul_vect_float(separate);
  Variable inplace[3] = {Quat(q), Quat(q), Quat(b)};
  script_quat_mul_vect_float(inplace);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(q[k], apart[k]);
  float d[4] = {4, 8, -12, 2}, out[4];
  Variable div[3] = {Quat(out), Quat(d), Scalar(VAR_INT, 4)};
  ASSERT_EQ(script_quat_div(div), 0);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[2], -3.0f);
  EXPECT_EQ(Error(), "");
}

}  // namespace data_quaternions
