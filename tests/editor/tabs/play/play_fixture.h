// Shared set-up of the play and script tests: a small script API (emit, key
// and built-ins that fail in each way a script can), scripts of OPEN, LOOP and
// CLOSE, a data folder of its own for the backups, and play started and stopped
// as the editor does.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../tabs_fixture.h"
#include "editor/state/folders.h"    // Required for: QEL_FILENAME
#include "editor/tabs/tabsinfo.h"
#include "editor/text/shaderhost.h"  // Required for: edscript
#include "foundation/runtime.h"
#include "scriptapi/script_scenes.h"  // Required for: SECONDARIES_RUNTIME_FLAG
#include "script/execute.h"     // Required for: SCRIPT_RUNTIME_ERROR_LINE
#include "script/expression.h"  // Required for: ScriptRuntimeError()
#include "script/program.h"
#include "script/scriptlog.h"

// The script variable TEST_UP (the registry's own global).
extern float INTERSECT_UP;

namespace tabs_test {

inline std::vector<int> emitted;

inline int Emit(Variable* args) {
  emitted.push_back(args[0].ival);
  return 0;
}
inline int Fail(Variable*) {
  ScriptRuntimeError("Faces index error.");
  return -1;
}
inline int Key(Variable*) { return Anim.key; }
// An error blamed on the built-in "fail" itself.
inline int FailNamed(Variable*) {
  ScriptRuntimeError("Faces index error.");
  SCRIPT_RUNTIME_ERROR_FN = "fail";
  return -1;
}
// An error of no function, with the debug display's text beside it.
inline const char* debugText = "";
inline int FailDebug(Variable*) {
  snprintf(SCRIPT_RUNTIME_ERROR_DEBUG, sizeof SCRIPT_RUNTIME_ERROR_DEBUG, "%s", debugText);
  ScriptRuntimeError("Value error");
  return -1;
}
// An error of a secondary scene's script.
inline int FailSecondary(Variable*) {
  static char file[] = "tower.qel";
  SECONDARIES_RUNTIME_FLAG = file;
  ScriptRuntimeError("Objects index error.");
  SCRIPT_RUNTIME_ERROR_FN = "fail";
  SCRIPT_RUNTIME_ERROR_LINE = 7;
  return -1;
}
// What the built-in call() does (a test sets it).
inline void (*onCall)() = nullptr;
inline int Call(Variable*) {
  if (onCall) onCall();
  return 0;
}

inline const TranslationVars kApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "int emit(int v)", nullptr, nullptr, Emit, nullptr, nullptr},
    {TR_FUNCTION, "int fail()", nullptr, nullptr, Fail, nullptr, nullptr},
    {TR_FUNCTION, "int key()", nullptr, nullptr, Key, nullptr, nullptr},
    {TR_FUNCTION, "int failnamed()", nullptr, nullptr, FailNamed, nullptr, nullptr},
    {TR_FUNCTION, "int faildebug()", nullptr, nullptr, FailDebug, nullptr, nullptr},
    {TR_FUNCTION, "int failsecondary()", nullptr, nullptr, FailSecondary, nullptr, nullptr},
    {TR_FUNCTION, "int call()", nullptr, nullptr, Call, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
inline const TranslationVars* TestApi() { return kApi; }

// OPEN, LOOP and CLOSE with the given bodies.
inline std::string Script(const std::string& open, const std::string& loop, const std::string& close) {
  return "void OPEN()\r\n{\r\n" + open + "\r\n}\r\n\r\nvoid LOOP()\r\n{\r\n" + loop + "\r\n}\r\n\r\nvoid CLOSE()\r\n{\r\n" +
         close + "\r\n}\r\n";
}

inline void SetScript(const std::string& text) { snprintf(Text_script_anim, sizeof Text_script_anim, "%s", text.c_str()); }

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class SceneScript : public TabsTest {
 protected:
  void SetUp() override {
    TabsTest::SetUp();
    TranslateTableHook = TestApi;
    emitted.clear();
    char name[] = "/tmp/tabs_script_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
    snprintf(parentdir, sizeof parentdir, "%s", folder.c_str());
    mkdir((folder + "/bak").c_str(), 0700);
    snprintf(QEL_FILENAME, sizeof QEL_FILENAME, "/somewhere/castle.qel");
  }
  void TearDown() override {
    unlink((folder + "/bak/castle.qel.backup.script.txt").c_str());
    rmdir((folder + "/bak").c_str());
    rmdir(folder.c_str());
    parentdir[0] = 0;
    QEL_FILENAME[0] = 0;
    SCRIPT_RUNTIME_ERROR_DEBUG[0] = 0;
    SECONDARIES_RUNTIME_FLAG = nullptr;
    debugText = "";
    onCall = nullptr;
    edscript = 0;
    TabsTest::TearDown();
  }
  std::string folder;
};

class Play : public SceneScript {
 protected:
  // Play as the editor starts it: the start pose, then OPEN.
  void Start() {
    ANIM_Start();
    ANIM = 1;
    ANIM_DT = 0;
    StartScriptAnim();
  }
  // And stops it: CLOSE, then the start pose again.
  void Stop() {
    StopScriptAnim();
    ANIM = 0;
    Anim.key = Anim.prev = 0;
    ANIM_GetKey(-1);
  }
};

}  // namespace tabs_test
