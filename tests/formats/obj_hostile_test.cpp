// Hostile OBJ and MTL texts: each is read in a child process under a memory and a
// time limit and must end cleanly within a small budget.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/basic3d.h"
#include "formats/obj.h"
#include "limited_child.h"

namespace {

constexpr long long obj_hostile_MiB = 1 << 20;
constexpr long long obj_hostile_Budget = 64 * obj_hostile_MiB;

struct ObjHostileRow {
  const char* name;
  std::string obj;
  std::string mtl;
};

void PrintTo(const ObjHostileRow& row, std::ostream* out) { *out << row.name; }

class ObjHostile : public ::testing::TestWithParam<ObjHostileRow> {};

TEST_P(ObjHostile, EndsCleanlyWithinBudget) {
  const ObjHostileRow& row = GetParam();
  const ChildOutcome out = RunLimited([&row] {
    BASIC3D model;
    OBJ_LoadBytes((const unsigned char*)row.obj.data(), row.obj.size(), &model, nullptr,
                  row.mtl.empty() ? nullptr : (const unsigned char*)row.mtl.data(), row.mtl.size());
    return true;
  });
  EXPECT_TRUE(out.Good()) << row.name << ": " << out.Describe();
  EXPECT_LE(out.PeakAboveBase(), obj_hostile_Budget) << row.name;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ObjHostile,
    ::testing::Values(
        ObjHostileRow{"huge corner numbers", "v 1 2 3\nv 1e39 0 0\nv 0 0 0\nf 2147483647 -2147483648 99999999999\n", ""},
        ObjHostileRow{"corners past the end", "v 0 0 0\nf 1 1 1 1\nf", ""},
        ObjHostileRow{"single vertices converted", "v 0 0 0\nf 1 -1 -9/-9 4\nv nan inf 0\nusemtl\nf 2 1 2\n", ""},
        ObjHostileRow{"library with odd values", "mtllib m\nv 0 0 0\nv 0 0 0\nusemtl a\nf 1 2 1\n",
                      "Kd 9 9 9\nnewmtl a\nKd 1e30 -5 nan\nmap_Kd\nnewmtl"},
        ObjHostileRow{"long token", "o " + std::string(90, 'x'), ""}),
    [](const ::testing::TestParamInfo<ObjHostileRow>& info) { return "Row" + std::to_string(info.index); });

}  // namespace
