// Script-built shaders: the slot bounds, a second build, stored files before
// the scene's folder, the names of slots and buffers, the compile log, the
// vertex format of each kind, freeing and forgetting; the names a scene script
// may not read through; the editor's rebuild of a saved file.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "foundation/globals.h"  // Required for: ExecutablePath
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/savestate.h"  // Required for: str_directory_qel
#include "scriptapi/script_render.h"
#include "scriptapi/scriptshaders.h"
#include "scriptapi/world/shaderparams.h"  // Required for: script_overclass_by_shader()
#include "scriptapi/world/shaders.h"
#include "shader/vertexprogram.h"
#include "temp_dir.h"
#include "world_fixture.h"

namespace {

using world::Args;

// A shader that declares no vertex format, and one that does not compile.
const char kBody[] =
    "[DEFINES]\nMATRIX WORLD;\nMATRIX VIEWPROJ;\n[TECHNIQUE]\nModel3\n[PASS0]\n[POSITION]\np = iPos *4 WORLD;\n"
    "oPos = p *4 VIEWPROJ;\n[SHADER]\nOut = iDiffuse;\n[END]\n";
// One for every vertex format: positions only.
const char kPlain[] = "[DEFINES]\nMATRIX WORLD;\n[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos = iPos *4 WORLD;\n[END]\n";
const char kBroken[] = "[DEFINES]\nMATRIX WORLD;\n[TECHNIQUE]\nModel3\n[PASS0]\n[POSITION]\noPos = nothing here;\n";
// Vertex format bits of a compiled effect: XYZ 0x4, NORMAL 0x8, DIFFUSE 0x10, TEX0 0x40,
// BLEND 0x8000, MORPH 0x20000; a text without the section reads as XYZ NORMAL TEX0.
const int kXyzDiffuseTex0 = 0x54, kXyzNormalTex0 = 0x4c, kBlend = 0x8000, kMorph = 0x20000;

class Shaders110 : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    memcpy(savedFolder, str_directory_qel, sizeof savedFolder);
    memcpy(savedExe, ExecutablePath, sizeof savedExe);
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", dir.path.c_str());
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", user.path.c_str());
  }
  void TearDown() override {
    script_free_all_shaders(Args());
    memcpy(str_directory_qel, savedFolder, sizeof savedFolder);
    memcpy(ExecutablePath, savedExe, sizeof savedExe);
    WorldTest::TearDown();
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream out(dir.File(name), std::ios::binary);
    out << text;
  }
  static int File(int n, const char* name, int (*create)(Variable*) = script_create_shaders) {
    return create(Args().I(n).S(name));
  }
  static int Text(int n, const char* text, int (*create)(Variable*) = script_create_shaders_from_str) {
    Args a;
    a.I(n);
    // Texts longer than the argument's own room: a record of the caller's text.
    Variable* v = a;
    v[1].text = const_cast<char*>(text);
    v[1].size = int(strlen(text)) + 1;
    return create(v);
  }
  static int Format(int n) {
    CVertexBuffer* fx = Scene.ScriptShaders[n];
    return fx && fx->effect ? fx->effect->vertex_format : -1;
  }
  std::string LogText() const {
    std::ifstream in(user.File("log.txt"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  TempDir dir, user;
  char savedFolder[sizeof str_directory_qel];
  char savedExe[sizeof ExecutablePath];
};

TEST_F(Shaders110, SlotNumbersAndASecondBuild) {
  const struct {
    int n;
    const char* error;
  } rows[] = {{-1, "Error not a shader."}, {64, "Error not a shader."}, {63, ""}, {0, ""}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.n);
    Clear();
    EXPECT_EQ(Text(r.n, kBody), r.error[0] ? -1 : 1);
    EXPECT_EQ(Error(), r.error);
    EXPECT_EQ(ErrorFn(), r.error[0] ? "createShaderFromString" : "");
    Clear();
    EXPECT_EQ(File(r.n, "none.fx"), -1);
    EXPECT_EQ(Error(), r.error[0] ? r.error : "Error shader already created.");
    EXPECT_EQ(ErrorFn(), "createShader");
  }
  // A failed build holds its slot until it is freed.
  Clear();
  EXPECT_EQ(Text(5, kBroken), -1);
  EXPECT_EQ(Error().rfind("Can not compile shader: ", 0), 0u) << Error();
  EXPECT_NE(Scene.ScriptShaders[5], nullptr);
  Clear();
  EXPECT_EQ(Text(5, kBody), -1);
  EXPECT_EQ(Error(), "Error shader already created.");
  Clear();
  EXPECT_EQ(script_free_shaders(Args().I(5)), 0);
  EXPECT_EQ(Text(5, kBody), 1);
  EXPECT_EQ(Error(), "");
}

TEST_F(Shaders110, NamesOfSlotsAndBuffersAndTheKindKept) {
  const std::string name40 = "abcdefghij0123456789abcdefghij0123456.fx";
  ASSERT_EQ(name40.size(), 40u);
  Write(name40, kBody);
  EXPECT_EQ(File(2, name40.c_str(), script_create_shaders_quads), 1);
  EXPECT_STREQ(Scene.ScriptShaderNames[2], name40.c_str());
  EXPECT_STREQ(Scene.ScriptShaders[2]->name, name40.substr(9).c_str());
  EXPECT_EQ(Scene.ScriptShaderKinds[2], 55);
  EXPECT_EQ(Text(7, kBody), 1);
  EXPECT_STREQ(Scene.ScriptShaderNames[7], "ShaderString7");
  EXPECT_STREQ(Scene.ScriptShaders[7]->name, "Shader from String");
  EXPECT_EQ(Scene.ScriptShaderKinds[7], -1);  // a text build leaves the kind
  EXPECT_EQ(script_free_shaders(Args().I(2)), 0);
  EXPECT_EQ(Scene.ScriptShaders[2], nullptr);
  EXPECT_STREQ(Scene.ScriptShaderNames[2], "");
  EXPECT_EQ(Scene.ScriptShaderKinds[2], 55);
  char shortName[32];
  trk(shortName, "short.fx");
  EXPECT_STREQ(shortName, "short.fx");
  Upstr(shortName, name40.substr(8).c_str());  // 32 characters: the last 31
  EXPECT_STREQ(shortName, name40.substr(9).c_str());
}

TEST_F(Shaders110, EachKindPutsItsVertexFormatInFront) {
  Write("body.fx", kBody);
  EXPECT_EQ(File(0, "body.fx"), 1);
  EXPECT_EQ(Format(0), kXyzNormalTex0);  // nothing put in front: the reader's own default
  EXPECT_EQ(File(1, "body.fx", script_create_shaders_quads), 1);
  EXPECT_EQ(Format(1), kXyzDiffuseTex0);
  EXPECT_EQ(File(2, "body.fx", script_create_shaders_normal), 1);
  EXPECT_EQ(Format(2), kXyzNormalTex0);
  EXPECT_EQ(Text(3, kBody, script_create_shaders_from_str_quads), 1);
  EXPECT_EQ(Format(3), kXyzDiffuseTex0);
  EXPECT_EQ(Text(4, kBody, script_create_shaders_from_str_normal), 1);
  EXPECT_EQ(Format(4), kXyzNormalTex0);
  char* text = ScriptShaderText("X", 1);
  EXPECT_STREQ(text, "[VERTEXFORMAT]\n\tMORPH\nX");
  free(text);
  text = ScriptShaderText("X", 2);
  EXPECT_STREQ(text, "[VERTEXFORMAT]\n\tXYZ NORMAL BLEND TEX0\nX");
  free(text);
  text = ScriptShaderText("X", -1);
  EXPECT_STREQ(text, "X");
  free(text);
  Write("plain.fx", kPlain);
  EXPECT_EQ(File(10, "plain.fx", script_create_shaders_morph), 1);
  EXPECT_EQ(Text(11, kPlain, script_create_shaders_from_str_morph), 1);
  EXPECT_EQ(File(12, "plain.fx", script_create_shaders_tree), 1);
  EXPECT_EQ(Text(13, kPlain, script_create_shaders_from_str_tree), 1);
  EXPECT_TRUE(Format(10) & Format(11) & kMorph);
  EXPECT_TRUE(Format(12) & Format(13) & kBlend);
  EXPECT_FALSE((Format(10) | Format(11)) & kBlend);
  EXPECT_EQ(Scene.ScriptShaderKinds[10] * 10 + Scene.ScriptShaderKinds[12], 12);
}

TEST_F(Shaders110, AStoredFileWinsOverTheScenesFolder) {
  Write("same.fx", kBroken);
  ASSERT_EQ(Scene.SavingInsideFile("same.fx", kBody, int(strlen(kBody))), 1);
  EXPECT_EQ(File(0, "same.fx"), 1);
  EXPECT_EQ(Error(), "");
  Scene.DeleteAllInsideFiles();
  EXPECT_EQ(File(1, "same.fx"), -1);
  EXPECT_EQ(Error().rfind("Can not compile shader: ", 0), 0u);
}

TEST_F(Shaders110, ACompileFailureLeavesTheCompilersTextAloneInTheLog) {
  Write("bad.fx", kBroken);
  EXPECT_EQ(File(0, "bad.fx"), -1);
  const std::string prefix = "Can not compile shader: ";
  ASSERT_EQ(Error().rfind(prefix, 0), 0u);
  EXPECT_EQ(ErrorFn(), "createShader");
  EXPECT_EQ(ReadText(user.File("shader_debug.log")), Error().substr(prefix.size()));
  // A log that cannot be written changes no result.
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", "");
  Clear();
  EXPECT_EQ(File(1, "bad.fx"), -1);
  EXPECT_EQ(Error().rfind(prefix, 0), 0u);
}

// Names from a scene script are outside input: only a plain relative name of a
// regular file of the scene's folder, of at most 4 MiB, is read.
TEST_F(Shaders110, NamesThatLeadOutOfTheScenesFolderAreRefused) {
  Write("good.fx", kBody);
  TempDir outside;
  {
    std::ofstream out(outside.File("out.fx"));
    out << kBody;
  }
  ASSERT_EQ(symlink(outside.File("out.fx").c_str(), dir.File("link.fx").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.File("pipe.fx").c_str(), 0600), 0);
  {
    std::ofstream big(dir.File("big.fx"), std::ios::binary);
    big << kBody;
  }
  ASSERT_EQ(truncate(dir.File("big.fx").c_str(), (4 << 20) + 1), 0);
  const std::string longName = std::string(124, 'a') + ".fxx";
  Write(longName, kBody);
  const std::string outsidePath = outside.File("out.fx");
  const std::string climb = "../" + outside.path.substr(outside.path.rfind('/') + 1) + "/out.fx";
  const char* rows[] = {outsidePath.c_str(), climb.c_str(), "sub/../../x.fx", "link.fx", "pipe.fx", "big.fx",
                        longName.c_str(), "", "missing.fx"};
  int slot = 0;
  for (const char* name : rows) {
    SCOPED_TRACE(name);
    Clear();
    EXPECT_EQ(File(slot, name), -1);
    EXPECT_EQ(Error(), "Error file " + dir.path + "/" + name + " not found.");
    EXPECT_EQ(ErrorFn(), "createShader");
    EXPECT_EQ(Scene.ScriptShaders[slot], nullptr);
    ++slot;
  }
  const std::string log = LogText();
  for (const char* why : {"absolute name", "name going above", "file above 4 MiB", "128 characters", "empty name"})
    EXPECT_NE(log.find(why), std::string::npos) << why << "\n" << log;
  Clear();
  EXPECT_EQ(File(slot, "good.fx"), 1);
}

TEST_F(Shaders110, FreeingForgetsTheSlotEverywhere) {
  EXPECT_EQ(script_free_all_shaders(Args()), 0);  // empty table
  Clear();
  EXPECT_EQ(script_free_shaders(Args().I(3)), -1);
  EXPECT_EQ(Error(), "Error shader not loaded.");
  EXPECT_EQ(ErrorFn(), "freeShader");
  for (int n : {-1, 64}) {
    Clear();
    EXPECT_EQ(script_free_shaders(Args().I(n)), -1);
    EXPECT_EQ(Error(), "Error not a shader.");
  }
  Clear();
  ASSERT_EQ(Text(3, kBody), 1);
  ASSERT_EQ(Text(4, kBody), 1);
  const int a = Added({0, 0, 0}), w = World({0, 0, 0});
  Scene.Added[a]->PassContexts[0] = Scene.ScriptShaders[3];
  Scene.World[w]->PassContexts[4] = Scene.ScriptShaders[3];
  Scene.Added[a]->PassContexts[1] = Scene.ScriptShaders[4];
  EXPECT_EQ(script_free_shaders(Args().I(3)), 0);
  EXPECT_EQ(Scene.Added[a]->PassContexts[0], nullptr);
  EXPECT_EQ(Scene.World[w]->PassContexts[4], nullptr);
  EXPECT_EQ(Scene.Added[a]->PassContexts[1], Scene.ScriptShaders[4]);
  Clear();
  EXPECT_EQ(script_free_shaders(Args().I(3)), -1);
  EXPECT_EQ(Error(), "Error shader not loaded.");
  EXPECT_EQ(script_free_all_shaders(Args()), 0);
  EXPECT_EQ(Scene.Added[a]->PassContexts[1], nullptr);
  for (CVertexBuffer* fx : Scene.ScriptShaders) EXPECT_EQ(fx, nullptr);
}

// A shader the quads or the next draw were set to draw with is forgotten by the
// renderer when freed: the quads it batched are drawn first, and no later flush
// or draw reaches the freed buffer.
TEST_F(Shaders110, FreeingTheQuadShaderLeavesTheRendererWithoutIt) {
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all);
    ASSERT_EQ(Text(3, kPlain), 1);
    ASSERT_EQ(script_overclass_by_shader(Args().I(3)), 0);
    Render.Quad(0, 0, 8, 8, 0, 0, 1, 1, 1, 1, 1, 1);
    Render.SetEffect(Scene.ScriptShaders[3]);
    EXPECT_EQ(all ? script_free_all_shaders(Args()) : script_free_shaders(Args().I(3)), 0);
    EXPECT_EQ(Render.quadEffect, nullptr);
    EXPECT_EQ(Render.effect, nullptr);
    Render.Quad(0, 0, 8, 8, 0, 0, 1, 1, 1, 1, 1, 1);
    Render.Flush();
  }
}

TEST_F(Shaders110, TheWaitCursorShowsWhileADiskFileCompiles) {
  static std::string calls;
  calls.clear();
  SCRIPT_WORLD_HOOKS.Wait = [] { calls += "W"; };
  SCRIPT_WORLD_HOOKS.EndWait = [] { calls += "E"; };
  Write("good.fx", kBody);
  Write("bad.fx", kBroken);
  File(0, "good.fx");
  File(1, "bad.fx");
  Text(2, kBody);
  ASSERT_EQ(Scene.SavingInsideFile("stored.fx", kBody, int(strlen(kBody))), 1);
  File(3, "stored.fx");
  EXPECT_EQ(calls, "WEWE");
  Scene.DeleteAllInsideFiles();
}

// The shader editor saved a file: its slots are built again from it with their
// kind, or kept when it no longer compiles.
TEST_F(Shaders110, TheEditorsRebuildOfASavedFile) {
  Write("edit.fx", kBody);
  ASSERT_EQ(File(6, "edit.fx", script_create_shaders_quads), 1);
  CVertexBuffer* old = Scene.ScriptShaders[6];
  EXPECT_EQ(ShaderQuickCompile(6, dir.File("edit.fx").c_str()), 1);
  CVertexBuffer* fresh = Scene.ScriptShaders[6];
  EXPECT_NE(fresh, old);
  EXPECT_EQ(Format(6), kXyzDiffuseTex0);
  ReleaseVertexBuffer(old);  // the caller's part
  Write("edit.fx", kBroken);
  EXPECT_EQ(ShaderQuickCompile(6, dir.File("edit.fx").c_str()), 0);
  EXPECT_EQ(Scene.ScriptShaders[6], fresh);
  EXPECT_EQ(ShaderQuickCompile(6, dir.File("gone.fx").c_str()), 0);
  EXPECT_EQ(ShaderQuickCompile(64, dir.File("edit.fx").c_str()), 0);
  EXPECT_EQ(Scene.ScriptShaders[6], fresh);
}

}  // namespace
