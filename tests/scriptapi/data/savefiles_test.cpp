// Clone-data files: a clone table written, read by python's struct field by
// field, and read back whole; damaged files that change nothing; records whose
// sources, kinds, shaders and functions fall outside their tables; and a scene
// script in each executor.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "play_harness.h"
#include "temp_dir.h"
#include "foundation/globals.h"      // Required for: parentdir
#include "foundation/runtime.h"      // Required for: ScriptFilesStartHook
#include "foundation/scriptfiles.h"
#include "scene/qel.h"               // Required for: Scene, ActualScene
#include "scene/savestate.h"         // Required for: str_directory_qel
#include "script/expression.h"       // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scriptapi/data/files.h"
#include "scriptapi/data/savefiles.h"

namespace data_savefiles {

Variable Int(int value) {
  Variable v;
  v.type = VAR_INT;
  v.ival = value;
  return v;
}

class DataCloneFiles : public ::testing::Test {
 protected:
  TempDir dir;
  std::string scene, user, saved_scene, saved_user;
  int saved_world = 0, saved_added = 0;
  void SetUp() override {
    play::Open();
    saved_scene = str_directory_qel;
    saved_user = parentdir;
    saved_world = Scene.nbWorld;
    saved_added = Scene.nbAdded;
    scene = dir.File("scene");
    user = dir.File("user");
    ASSERT_EQ(mkdir(scene.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(user.c_str(), 0700), 0);
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", scene.c_str());
    snprintf(parentdir, sizeof parentdir, "%s", user.c_str());
    ScriptFilesStartHook = ScriptFilesPlayStart;
    ScriptFilesStopHook = ScriptFilesPlayStop;
    ActualScene = &Scene;
    Scene.resetClones();
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    ASSERT_TRUE(ScriptFilesOpen(scene.c_str(), user.c_str()));
  }
  void TearDown() override {
    ScriptFilesPlayStop();
    ScriptFilesStartHook = ScriptFilesStopHook = nullptr;
    Scene.resetClones();
    Scene.nbWorld = saved_world;
    Scene.nbAdded = saved_added;
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", saved_scene.c_str());
    snprintf(parentdir, sizeof parentdir, "%s", saved_user.c_str());
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  int Open(const char* name, int rw) {
    Variable args[2];
    args[0].type = VAR_STRING;
    args[0].text = const_cast<char*>(name);
    args[0].literal = 1;
    args[1] = Int(rw);
    return script_file_open(args);
  }
  int Call(int (*f)(Variable*), const char* name, int rw) {
    const int h = Open(name, rw);
    Variable args[1] = {Int(h)};
    const int result = f(args);
    script_file_close(args);
    return result;
  }
  // Two clones from their reset values: a world clone with its script values, an added one.
  void TwoClones() {
    Scene.nbWorld = 1;
    Scene.nbAdded = 1;
    Scene.nbClones = 2;
    Clone& a = Scene.Clones[0];
    a.Position.Init(1, 2, 3);
    a.Source = 0;
    a.CloneKind = 0;
    a.Key1 = 4;
    a.Interpolation = 0.25f;
    a.ShaderIndex = 3;
    for (int k = 0; k < 4; ++k) a.Values[k] = 10 + k;
    a.Height = 7.5f;
    a.WorldMatrix.Id();
    Clone& b = Scene.Clones[1];
    b.Source = 0;
    b.CloneKind = 2;
    b.Tag = -9;
    b.OcclusionRadius = 2.0f;
  }
  std::string Python(const std::string& path) {
    const std::string command =
        "/usr/bin/python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); (n,)=struct.unpack_from('<i',d,0); "
        "at=4\nprint(n, len(d))\nfor i in range(n):\n p=struct.unpack_from('<3f',d,at); src,kind=struct.unpack_from("
        "'<hB',d,at+50); key1=struct.unpack_from('<h',d,at+54)[0]; interp=struct.unpack_from('<f',d,at+70)[0]; "
        "shader=struct.unpack_from('<h',d,at+77)[0]; fn=struct.unpack_from('<6i',d,at+81); at+=81+24+64\n "
        "(k,)=struct.unpack_from('<i',d,at); at+=4+(64*k if k>0 else 0)\n tag=struct.unpack_from('<h',d,at)[0]; "
        "vals=struct.unpack_from('<4i',d,at+47); radius=struct.unpack_from('<f',d,at+87)[0]; "
        "height=struct.unpack_from('<f',d,at+103)[0]; at+=107\n print(p, src, kind, key1, interp, shader, fn, k, tag, "
        "vals, radius, height)\nprint('left', len(d)-at)\" '" + path + "'";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
      char line[512];
      while (fgets(line, sizeof line, p)) out += line;
      pclose(p);
    }
    return out;
  }
};

TEST_F(DataCloneFiles, TheTableRoundTripsAsPythonReadsIt) {
  TwoClones();
  EXPECT_EQ(Call(script_file_write_clones_data, "clones.bin", SCRIPT_FILE_WRITE), 1);
  EXPECT_EQ(Python(scene + "/clones.bin"),
            "2 564\n"
            "(1.0, 2.0, 3.0) 0 0 4 0.25 3 (-1, -1, -1, -1, -1, -1) -1 0 (10, 11, 12, 13) -1.0 7.5\n"
            "(0.0, 0.0, 0.0) 0 2 0 0.0 -1 (-1, -1, -1, -1, -1, -1) -1 -9 (0, 0, 0, 0) 2.0 1.5\n"
            "left 0\n");
  Scene.resetClones();
  EXPECT_EQ(Call(script_file_read_clones_data, "clones.bin", SCRIPT_FILE_READ), 2);
  EXPECT_EQ(Scene.nbClones, 2);
  const Clone& a = Scene.Clones[0];
  EXPECT_EQ(a.Position.y, 2.0f);
  EXPECT_EQ(a.Source, 0);
  EXPECT_EQ(a.Key1, 4);
  EXPECT_EQ(a.ShaderIndex, 3);
  EXPECT_EQ(a.Values[3], 13);
  EXPECT_EQ(a.Height, 7.5f);
  EXPECT_EQ(a.Pivots, nullptr) << "a source without a tree: no pivots";
  EXPECT_EQ(Scene.Clones[1].CloneKind, 2);
  EXPECT_EQ(Scene.Clones[1].Tag, -9);
  EXPECT_EQ(Scene.Clones[1].Prop, nullptr);
}

TEST_F(DataCloneFiles, NoClonesWriteTheirCountAlone) {
  EXPECT_EQ(Call(script_file_write_clones_data, "none.bin", SCRIPT_FILE_WRITE), 1);
  EXPECT_EQ(ReadBytes(scene + "/none.bin"), (std::vector<unsigned char>{0, 0, 0, 0}));
  TwoClones();
  EXPECT_EQ(Call(script_file_read_clones_data, "none.bin", SCRIPT_FILE_READ), 0);
  EXPECT_EQ(Scene.nbClones, 0);
  EXPECT_EQ(Scene.Clones[0].Source, -1);
}

TEST_F(DataCloneFiles, DamagedFilesChangeNothing) {
  TwoClones();
  ASSERT_EQ(Call(script_file_write_clones_data, "good.bin", SCRIPT_FILE_WRITE), 1);
  const std::vector<unsigned char> good = ReadBytes(scene + "/good.bin");
  ASSERT_EQ(good.size(), 564u);
  auto with = [&good](int at, std::vector<unsigned char> bytes, size_t size) {
    std::vector<unsigned char> b = good;
    for (size_t k = 0; k < bytes.size(); ++k) b[size_t(at) + k] = bytes[k];
    b.resize(size);
    return b;
  };
  struct Row {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  const Row rows[] = {
      {"16,385 clones", with(0, {0x01, 0x40, 0, 0}, 564)},
      {"a count beyond the records", with(0, {3, 0, 0, 0}, 564)},
      {"the last record cut", with(0, {}, 563)},
      {"a pivot count beyond the bytes left", with(4 + 169, {0xff, 0xff, 0, 0}, 564)},
  };
  for (const Row& r : rows) {
    WriteBytes(scene + "/bad.bin", r.bytes);
    Scene.resetClones();
    TwoClones();
    Scene.Clones[0].Values[0] = 99;
    EXPECT_EQ(Call(script_file_read_clones_data, "bad.bin", SCRIPT_FILE_READ), -1) << r.what;
    EXPECT_EQ(Scene.nbClones, 2) << r.what;
    EXPECT_EQ(Scene.Clones[0].Values[0], 99) << r.what;
  }
  // Records whose numbers fall outside their tables: free clones, no shader, no function.
  std::vector<unsigned char> odd = with(4 + 50, {0x30, 0, 7}, 564);  // source 48, kind 7
  odd[4 + 77] = 200;  // shader 200
  odd[4 + 81] = 5;    // shader function number 5 of a program without one
  WriteBytes(scene + "/odd.bin", odd);
  EXPECT_EQ(Call(script_file_read_clones_data, "odd.bin", SCRIPT_FILE_READ), 2);
  EXPECT_EQ(Scene.Clones[0].Source, -1);
  EXPECT_EQ(Scene.Clones[0].ShaderIndex, -1);
  EXPECT_EQ(Scene.Clones[0].ShaderFunction, nullptr);
  Variable empty[1] = {Int(12)};
  EXPECT_EQ(script_file_read_clones_data(empty), -1);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Problem accessing file.");
}

TEST_F(DataCloneFiles, AScenePlaysItsCloneData) {
  ScriptFilesClose();
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/data/clonefiles.qes"), nullptr, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(ReadBytes(scene + "/clones.bin").size(), 4u);
}

}  // namespace data_savefiles
