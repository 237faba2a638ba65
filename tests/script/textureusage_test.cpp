// Texture use of a scene script: literal slot numbers of the texture-taking
// built-ins, found by a walk that does not compile the script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/textureusage.h"

namespace {

std::vector<int> Flagged() {
  std::vector<int> out;
  for (int i = 0; i < SCRIPT_TEXTURE_SLOTS; i++)
    if (tab_textures_used_in_script[i]) out.push_back(i);
  return out;
}

TEST(ScriptTextures, SlotsNamedByLiterals) {
  struct Case {
    const char* name;
    const char* body;
    std::vector<int> slots;
  };
  const Case cases[] = {
      {"last argument", "setTexture(obj,12);", {12}},
      {"indented", "      setTexture(obj, 13);", {13}},
      {"variable", "setTexture(obj,t);", {}},
      {"first argument", "QuadNA(3,0,0,10,10);", {3}},
      {"assignment", "a=Quad(5,0,0,1,1);", {}},
      {"comment", "// setTexture(obj,14);", {}},
      {"after number sign", "# setTexture(obj,15);", {}},
      {"not in the list", "drawSomething(16,17);", {}},
      {"out of range", "setTexture(obj,448);", {}},
      {"negative", "QuadNA(-3,0);", {}},
      {"nested call argument", "setTexture(f(1,2),20);", {20}},
      {"two calls", "QuadZ(1,0);\nsetShaderTexture(a,b,447);", {1, 447}},
  };
  for (const Case& c : cases) {
    std::string script = std::string("int g;\nvoid f()\n{\n") + c.body + "\n}\n";
    ParseScriptForTextureUsage(script.c_str());
    EXPECT_EQ(Flagged(), c.slots) << c.name;
  }
  EXPECT_EQ(n_fn_in_search, 64);
}

TEST(ScriptTextures, StructuresBetweenFunctionsAreSkipped) {
  ParseScriptForTextureUsage(
      "void a()\n{\nsetTexture(o,1);\n}\nstruct S\n{\nint k;\n}\nvoid b()\n{\nif (x<1)\n{\nsetTexture(o,2);\n}\n"
      "int local;\nsetTexture(o,3);\n}\n");
  EXPECT_EQ(Flagged(), (std::vector<int>{1, 2, 3}));
}

}  // namespace
