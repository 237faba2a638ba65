// The editor's script API table: the names-only table's rows with every global
// and function bound, a script changing the globals of other libraries, and
// the networking built-ins.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>

#include "editor/prog/translate.h"
#include "editor/text/editinput.h"
#include "net/netscript.h"
#include "net/pack.h"
#include "net/udp.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

TEST(EditorTranslate, RowsOfTheNamesOnlyTableEachBound) {
  for (int i = 0; i < REGISTRY_SIZE; i++) {
    const TranslationVars& e = Translate[i];
    const TranslationVars& n = TranslateNames[i];
    ASSERT_EQ(e.kind, n.kind) << i;
    if (n.text) { EXPECT_STREQ(e.text, n.text) << i; }
    if (e.kind == TR_FUNCTION) {
      EXPECT_EQ(!!e.int_function + !!e.float_function + !!e.program_function, 1) << i;
    }
    if (e.kind == TR_INT_CONSTANT && i > 0) { EXPECT_NE(e.int_ptr, nullptr) << i; }
    if (e.kind == TR_FLOAT_CONSTANT) { EXPECT_NE(e.float_ptr, nullptr) << i; }
  }
  EXPECT_EQ(Translate[2].float_ptr, &LEVELEDIT_TIME_DT);
  EXPECT_EQ(Translate[104].int_ptr, &Anim.key);
  EXPECT_EQ(Translate[106].int_ptr, &Anim.nbFrames);
  EXPECT_EQ(Translate[121].int_ptr, &Scene.GlowLevel);
}

TEST(EditorTranslate, ScriptsWriteTheGlobalsOfOtherLibraries) {
  ActiveDebug(DEBUG_LIST);
  SetDebugFileName("");
  auto prog = std::make_unique<Program>();
  VirtualTextFile f;
  f.Mem("{\nvoid OPEN()\n{\n}\nvoid LOOP()\n{\nGLOW = 3;\nSPEED = 12;\n}\nvoid CLOSE()\n{\n}\n}\n");
  ASSERT_TRUE(prog->ReadProgramFromFile(&f));
  f.Free();
  ASSERT_TRUE(prog->Prepare(Translate, nullptr));
  EXPECT_EQ(list_debug_strings.First, nullptr);
  const int glow = Scene.GlowLevel, speed = Anim.speed;
  prog->loop->intExecute(nullptr, nullptr);
  EXPECT_EQ(Scene.GlowLevel, 3);
  EXPECT_EQ(Anim.speed, 12);
  Scene.GlowLevel = glow;
  Anim.speed = speed;
  prog.reset();
  ActiveDebug(DEBUG_OFF);
  CleanDebug();
}

// The networking built-ins are bound; netbroadcastsetname takes the name a
// script gives it.
TEST(EditorTranslate, NetworkBuiltinsTakeTheirArguments) {
  EXPECT_EQ(Translate[782].program_function, script_recv);
  EXPECT_EQ(Translate[804].int_function, script_unpakadded);
  EXPECT_EQ(Translate[1399].int_function, script_sleep);
  ActiveDebug(DEBUG_LIST);
  SetDebugFileName("");
  auto prog = std::make_unique<Program>();
  VirtualTextFile f;
  f.Mem("{\nvoid OPEN()\n{\n}\nvoid LOOP()\n{\nnetbroadcastsetname(\"host1\");\n}\nvoid CLOSE()\n{\n}\n}\n");
  ASSERT_TRUE(prog->ReadProgramFromFile(&f));
  f.Free();
  ASSERT_TRUE(prog->Prepare(Translate, nullptr));
  EXPECT_EQ(list_debug_strings.First, nullptr);
  prog->loop->intExecute(nullptr, nullptr);
  EXPECT_STREQ(Broadcasting.ownName, "host1");
  Broadcasting.ownName[0] = 0;
  prog.reset();
  ActiveDebug(DEBUG_OFF);
  CleanDebug();
}
