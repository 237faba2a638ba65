// Tests of the physics trace log: line formats, cut lines and contexts, and the text file.
#include "physics/physiclog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/quaternion.h"
#include "foundation/vector.h"

namespace {

std::vector<std::string> PhLogLines() {
  std::vector<std::string> out;
  for (CElement<char*>* e = Log_Physic.First; e; e = e->next) out.push_back(e->data);
  return out;
}

std::string PhLogFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

TEST(PhysicsLog, LineFormats) {
  PH_FreeLog();
  PH_SetContext("step");
  PH_Log("v", 1.5f);
  PH_Log("plain");
  PH_Log("count", -42);
  PH_Log("pos", CVector{1, -2.25f, 1000});
  CQuaternion q;
  q.Init(0.5f, -0.5f, 0.125f, 3);
  PH_Log("rot", q);
  PH_SetContext(nullptr);
  PH_Log(nullptr, 2);
  EXPECT_EQ(PhLogLines(), (std::vector<std::string>{
                              "[step]: v (1.500)",
                              "[step]: plain",
                              "[step]: count (-42)",
                              "[step]: pos (1.000,-2.250,1000.000)",
                              "[step]: rot (0.500,-0.500,0.125,3.000)",
                              "[]:  (2)",
                          }));

  // A context and a line longer than the buffer are cut to 1,023 characters.
  PH_FreeLog();
  const std::string longText(3000, 'a');
  PH_SetContext(longText.c_str());
  EXPECT_EQ(std::string(__context), std::string(1023, 'a'));
  PH_Log(longText.c_str(), 7);
  PH_SetContext("c");
  PH_Log(longText.c_str());
  const std::vector<std::string> lines = PhLogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "[" + std::string(1022, 'a')) << "cut inside the context";
  EXPECT_EQ(lines[1], "[c]: " + std::string(1018, 'a'));
  PH_FreeLog();
  EXPECT_EQ(Log_Physic.First, nullptr);
}

TEST(PhysicsLog, WriteFile) {
  const std::string path = testing::TempDir() + "physics_log_test.txt";
  PH_FreeLog();
  std::ofstream(path) << "old contents";
  EXPECT_EQ(PH_WriteLog(path.c_str()), 1);
  EXPECT_EQ(PhLogFile(path), "") << "an empty log writes an empty file";

  PH_SetContext("s");
  PH_Log("a");
  PH_Log("b", 3);
  EXPECT_EQ(PH_WriteLog(path.c_str()), 1);
  EXPECT_EQ(PhLogFile(path), "[s]: a\n[s]: b (3)\n");
  EXPECT_EQ(PH_WriteLog(path.c_str()), 1);
  EXPECT_EQ(PhLogFile(path), "[s]: a\n[s]: b (3)\n") << "the log is kept, the file replaced";

  struct Refused {
    const char* name;
    const char* path;
  } refused[] = {
      {"no path", nullptr},
      {"a folder", "/"},
      {"a missing folder", "/nonexistent-folder/log.txt"},
      {"a device that takes no bytes", "/dev/full"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(PH_WriteLog(r.path), 0);
  }
  PH_FreeLog();
  std::remove(path.c_str());
}
