// The editors in the frame: F4, the fade counters, the preview countdown, the
// editor layer's idle and key flags, and the save of the shader text with the
// live reload of the scene's effect slots.
#include "editor/frame/texteditors.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "../../../support/temp_dir.h"
#include "editor/state/extra_overlays.h"
#include "editor/state/interface.h"
#include "editor/state/modes.h"
#include "editor/state/view.h"
#include "editor/text/edit.h"
#include "editor/text/editshd.h"
#include "editor/text/shaderhost.h"
#include "foundation/globals.h"
#include "frame_fixture.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/input.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"

namespace {

enum { KEY_F4 = 263 };

std::string FileText(const std::string& path) {
  std::string out;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char b[4096];
    size_t n;
    while ((n = fread(b, 1, sizeof b, f)) > 0) out.append(b, n);
    fclose(f);
  }
  return out;
}

class TextEditors : public FrameTest {
 protected:
  TempDir dir;
  void SetUp() override {
    FrameTest::SetUp();
    edscript = edshaders = 0;
    ALPHA_COUNTER_SHDEDITOR = ALPHA_COUNTER_TEXTEDITOR = 0;
    count_shadereditor = SHADER_PREVIEW_FRAMES, inc_shadereditor = 0;
    snprintf(filename_shader, sizeof filename_shader, "%s", dir.File("water.shd").c_str());
  }
  void TearDown() override {
    edscript = edshaders = 0;
    ALPHA_COUNTER_SHDEDITOR = ALPHA_COUNTER_TEXTEDITOR = 0;
    TOGGLE_EDIT_SHADERS = ANIM = TABCOMMAND = 0;
    KeyDownReInit = 0;
    ShaderEditor.setText("");
    ShaderEditor.clearUndo();
    FrameTest::TearDown();
  }
  static void Frame(bool* idle = nullptr) {
    bool local = false;
    DrawTextEditors(idle ? idle : &local);
  }
  static void PressF4() {
    TabKeys[KEY_F4] = 1;
    ServeShaderEditorKey();
    EXPECT_EQ(TabKeys[KEY_F4], 0) << "F4 is released";
  }
  // The editor's text as it is kept: setText drops carriage returns, typing does not.
  static void Text(const char* t) {
    ShaderEditor.setText("");
    snprintf(ShaderEditor.text, EDITSHD_TEXT_SIZE, "%s", t);
    ShaderEditor.textLength = (int)strlen(t);
  }
  static void PressSave() {
    TabKeys[KEY_LEFT_COMMAND] = 1;
    TabKeys['s'] = 1;
    KeyDown = 1;
  }
};

TEST(ShaderTextForFile, EveryLineFeedGetsACarriageReturn) {
  const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"", ""}, {"a", "a"}, {"a\nb", "a\r\nb"}, {"a\r\nb", "a\r\r\nb"}, {"\n\n", "\r\n\r\n"}, {"x\n", "x\r\n"},
  };
  for (const auto& c : kCases) {
    size_t n = 99;
    char* out = ShaderTextForFile(c.in, &n);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, c.out);
    EXPECT_EQ(n, strlen(c.out));
    free(out);
  }
}

TEST_F(TextEditors, F4OpensAndClosesTheShaderEditor) {
  TextEditor.zoom = 2.0f;
  PressF4();
  EXPECT_EQ(edshaders, 1);
  EXPECT_EQ(edscript, 1);
  EXPECT_EQ(ALPHA_COUNTER_SHDEDITOR, 6);
  EXPECT_EQ(ALPHA_COUNTER_TEXTEDITOR, 0) << "no script editor to fade out";
  EXPECT_EQ(TOGGLE_EDIT_SHADERS, 0);
  EXPECT_FLOAT_EQ(ShaderEditor.zoom, 2.0f);
  EXPECT_FLOAT_EQ(DebugEditor.zoom, 2.0f * 0.3f + 0.7f);
  EXPECT_EQ(DebugEditor.fixed, 1);
  // Twice within 6 frames: the fade-in counter is replaced by the fade-out.
  Frame();
  Frame();
  EXPECT_EQ(ALPHA_COUNTER_SHDEDITOR, 4);
  PressF4();
  EXPECT_EQ(ALPHA_COUNTER_SHDEDITOR, -6);
  EXPECT_EQ(edshaders, 0);
  EXPECT_EQ(edscript, 0);
  for (int k = 0; k < 6; ++k) Frame();
  EXPECT_EQ(ALPHA_COUNTER_SHDEDITOR, 0);
  // Opened from the script editor during play: it fades out, the save reloads.
  edscript = 1;
  ANIM = 1;
  PressF4();
  EXPECT_EQ(ALPHA_COUNTER_TEXTEDITOR, -6);
  EXPECT_EQ(ALPHA_COUNTER_SHDEDITOR, 6);
  EXPECT_EQ(TOGGLE_EDIT_SHADERS, 1);
  Frame();
  EXPECT_EQ(ALPHA_COUNTER_TEXTEDITOR, -5);
  EXPECT_EQ(ALPHA_COUNTER_SHDEDITOR, 5);
  PressF4();
  EXPECT_EQ(TOGGLE_EDIT_SHADERS, 0);
  // Without F4 nothing changes.
  ServeShaderEditorKey();
  EXPECT_EQ(edshaders, 0);
}

// The first quad each editor draws at an opacity, taken from the editors
// themselves; the layer's quads show which it drew, in which order, and (the
// script editor's box follows its opacity) how opaque.
bool SameQuad(const EditQuad& a, const EditQuad& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.texture == b.texture && fabsf(a.a - b.a) < 1e-6f;
}
EditQuad FirstQuad(void (*draw)(float), float opacity) {
  SeenQuads().clear();
  draw(opacity);
  EXPECT_FALSE(SeenQuads().empty());
  return SeenQuads().empty() ? EditQuad{} : SeenQuads()[0];
}
int Find(const EditQuad& q) {
  for (size_t i = 0; i < SeenQuads().size(); ++i)
    if (SameQuad(SeenQuads()[i], q)) return (int)i;
  return -1;
}

TEST_F(TextEditors, CrossFadeOrderAndOpacity) {
  const struct {
    int cs, ct, script, shader;
    float scriptOpacity, shaderOpacity;  // -1: not drawn
    bool scriptFirst;
    int csAfter, ctAfter;
  } kCases[] = {
      {6, -6, 1, 1, 1.0f, 0.0f, true, 5, -5},   // F4 from the script editor: the new one on top
      {-6, 6, 1, 0, 0.0f, 1.0f, false, -5, 5},  // the shader editor closes over a script fading in
      {0, 3, 1, 0, 0.5f, -1, true, 0, 2},       // only the script editor fades in
      {0, -3, 0, 0, 0.5f, -1, true, 0, -2},     // or out
      {2, 0, 1, 1, -1, 2.0f / 3, true, 1, 0},   // only the shader editor fades in
      {-1, 0, 0, 0, -1, 1.0f / 6, true, 0, 0},  // or out
  };
  for (const auto& c : kCases) {
    edscript = c.script, edshaders = c.shader;
    const EditQuad script = c.scriptOpacity >= 0 ? FirstQuad(DrawScriptEditor, c.scriptOpacity) : EditQuad{};
    const EditQuad shader = c.shaderOpacity >= 0 ? FirstQuad(DrawShaderEditor, c.shaderOpacity) : EditQuad{};
    ALPHA_COUNTER_SHDEDITOR = c.cs, ALPHA_COUNTER_TEXTEDITOR = c.ct;
    SeenQuads().clear();
    Frame();
    const int s = c.scriptOpacity >= 0 ? Find(script) : -1, h = c.shaderOpacity >= 0 ? Find(shader) : -1;
    EXPECT_EQ(s >= 0, c.scriptOpacity >= 0) << c.cs << " " << c.ct;
    EXPECT_EQ(h >= 0, c.shaderOpacity >= 0) << c.cs << " " << c.ct;
    if (s >= 0 && h >= 0) {
      EXPECT_EQ(s < h, c.scriptFirst) << c.cs << " " << c.ct;
    }
    EXPECT_EQ(ALPHA_COUNTER_SHDEDITOR, c.csAfter);
    EXPECT_EQ(ALPHA_COUNTER_TEXTEDITOR, c.ctAfter);
  }
}

TEST_F(TextEditors, LayerWithoutAnEditor) {
  MAINSEL = 1;
  const struct {
    int anim, command;
    unsigned char reinit;
  } kCases[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  for (const auto& c : kCases) {
    ANIM = c.anim, TABCOMMAND = c.command, KeyDownReInit = 0;
    bool idle = false;
    Frame(&idle);
    EXPECT_EQ(MAINSEL, 0);
    EXPECT_EQ(KeyDownReInit, c.reinit) << c.anim << c.command;
    EXPECT_FALSE(idle);
  }
}

TEST_F(TextEditors, IdleWhileAnEditorIsOpen) {
  const struct {
    int script, shader, anim, duringPlay;
    bool idle;
  } kCases[] = {
      {1, 0, 0, 0, true}, {1, 0, 1, 0, false}, {1, 1, 0, 0, true}, {1, 1, 1, 0, false}, {1, 1, 1, 1, true},
  };
  for (const auto& c : kCases) {
    edscript = c.script, edshaders = c.shader, ANIM = c.anim, TOGGLE_EDIT_SHADERS = c.duringPlay;
    drawVRICON = 1;
    bool idle = false;
    Frame(&idle);
    EXPECT_EQ(idle, c.idle) << c.script << c.shader << c.anim << c.duringPlay;
    EXPECT_EQ(drawVRICON, 0);
  }
}

TEST_F(TextEditors, PreviewCompilesTwoHundredFramesAfterAKey) {
  edscript = edshaders = 1;
  ShaderEditor.setText("not a shader");
  debug[0] = 0;
  for (int k = 0; k < 10; ++k) Frame();
  EXPECT_EQ(count_shadereditor, SHADER_PREVIEW_FRAMES) << "no key since the last compile";
  KeyDown = 1;
  Frame();
  KeyDown = 0;
  EXPECT_EQ(inc_shadereditor, 1);
  EXPECT_EQ(count_shadereditor, SHADER_PREVIEW_FRAMES - 1);
  for (int k = 1; k < SHADER_PREVIEW_FRAMES - 1; ++k) Frame();
  EXPECT_EQ(count_shadereditor, 1);
  EXPECT_STREQ(debug, "");
  Frame();
  EXPECT_EQ(count_shadereditor, SHADER_PREVIEW_FRAMES);
  EXPECT_EQ(inc_shadereditor, 0);
  EXPECT_STRNE(debug, "") << "the compiler's answer is in the message pane";
  // While playing (opened before the play) the countdown waits.
  ANIM = 1;
  Bouton[0] = 1;
  Frame();
  EXPECT_EQ(inc_shadereditor, 0);
  ANIM = 0;
  Frame();
  EXPECT_EQ(inc_shadereditor, 1) << "the left button counts as a key";
}

TEST_F(TextEditors, CommandSSavesTheTextWithCarriageReturns) {
  edscript = edshaders = 1;
  Text("A\nB\r\nC");
  PressSave();
  Frame();
  EXPECT_EQ(FileText(filename_shader), "A\r\nB\r\r\nC");
  EXPECT_EQ(TabKeys[KEY_LEFT_COMMAND], 0);
  EXPECT_EQ(TabKeys['s'], 0);
  EXPECT_EQ(KeyDown, 0);
  EXPECT_EQ(std::string(debug), std::string("FILE: \"") + filename_shader + "\"\r\nSaved...");
  EXPECT_EQ(dir.Files().size(), 1u) << "no temporary file left";
  // S with Command saves too; Command alone does not.
  Text("x");
  TabKeys[KEY_LEFT_COMMAND] = 1;
  Frame();
  EXPECT_EQ(FileText(filename_shader), "A\r\nB\r\r\nC");
  TabKeys['S'] = 1;
  Frame();
  EXPECT_EQ(FileText(filename_shader), "x");
}

TEST_F(TextEditors, SaveThatCannotWriteShowsTheProblem) {
  edscript = edshaders = 1;
  snprintf(filename_shader, sizeof filename_shader, "%s", dir.File("missing/water.shd").c_str());
  Text("A\n");
  debug[0] = 0;
  PressSave();
  Frame();
  EXPECT_EQ(Count("infos Problem accessing file."), 1);
  EXPECT_STREQ(debug, "") << "nothing said saved";
  EXPECT_TRUE(dir.Files().empty());
}

TEST_F(TextEditors, SaveOfALongTextIsWholeAndSizedToIt) {
  // More than the editor's buffer once the carriage returns are added.
  std::string text;
  while (text.size() < EDITSHD_TEXT_SIZE - 200) text += "v = 1;\n";
  Text(text.c_str());
  ASSERT_GT(text.size() + 37000, (size_t)EDITSHD_TEXT_SIZE);
  EXPECT_TRUE(SaveShaderText());
  std::string expected;
  for (char c : text) {
    if (c == '\n') expected += '\r';
    expected += c;
  }
  EXPECT_GT(expected.size(), (size_t)EDITSHD_TEXT_SIZE);
  EXPECT_EQ(FileText(filename_shader), expected);
}

// ---- Live reload of the effect slots ------------------------------------------

class EffectSlots : public TextEditors {
 protected:
  CVertexBuffer* effects[3] = {};
  void SetUp() override {
    TextEditors::SetUp();
    const char* kNames[3] = {"water.shd", "glass.shd", "water.shd"};
    const int kSlots[3] = {2, 5, 9};
    for (int k = 0; k < 3; ++k) {
      effects[k] = new CVertexBuffer;
      effects[k]->SetAPI(&Render);
      effects[k]->BasicEffect();
      Scene.ScriptShaders[kSlots[k]] = effects[k];
      snprintf(Scene.ScriptShaderNames[kSlots[k]], 128, "%s", kNames[k]);
    }
  }
  void TearDown() override {
    for (int k = 0; k < SCENE_SCRIPT_SHADERS; ++k) {
      if (CVertexBuffer* vb = Scene.ScriptShaders[k]) {
        vb->Release();
        delete vb;
      }
      Scene.ScriptShaders[k] = nullptr;
      Scene.ScriptShaderNames[k][0] = 0;
    }
    for (int i = 0; i < Scene.nbAdded; ++i) delete Scene.Added[i], Scene.Added[i] = nullptr;
    Scene.nbAdded = 0;
    TextEditors::TearDown();
  }
};

TEST_F(EffectSlots, SlotsOfAFileByItsBaseName) {
  int slots[SCENE_SCRIPT_SHADERS];
  const struct {
    const char* path;
    int count, first, second;
  } kCases[] = {
      {"/a/b/water.shd", 2, 2, 9}, {"C:\\shaders\\water.shd", 2, 2, 9}, {"water.shd", 2, 2, 9},
      {"/x/glass.shd", 1, 5, -1},  {"/x/water.shd.bak", 0, -1, -1},     {"/x/", 0, -1, -1},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(EffectSlotsOfFile(&Scene, c.path, slots), c.count) << c.path;
    if (c.count > 0) {
      EXPECT_EQ(slots[0], c.first) << c.path;
    }
    if (c.count > 1) {
      EXPECT_EQ(slots[1], c.second) << c.path;
    }
  }
  // A name filling its whole field without a terminator is not read past it.
  memset(Scene.ScriptShaderNames[5], 'g', 128);
  EXPECT_EQ(EffectSlotsOfFile(&Scene, "/x/glass.shd", slots), 0);
}

TEST_F(EffectSlots, AFreshEffectTakesTheStagesAndTheObjects) {
  effects[0]->setTextureAssociation("Tex", 1);
  effects[0]->setTextureAssociation("Bump", 5);
  CObject3D* o = new CObject3D;
  o->PassContexts[0] = effects[0];
  o->PassContexts[4] = effects[0];
  o->PassContexts[8] = effects[1];
  Scene.Added[Scene.nbAdded++] = o;
  const int live = VertexBufferContainer.Count();
  // A failed compile gives the slot its old effect back.
  CVertexBuffer* stray = new CVertexBuffer;
  Scene.ScriptShaders[2] = stray;
  EXPECT_EQ(FinishQuickCompile(&Scene, 2, effects[0], 0), 0);
  EXPECT_EQ(Scene.ScriptShaders[2], effects[0]);
  delete stray;
  EXPECT_EQ(FinishQuickCompile(&Scene, 2, effects[0], 1), 0) << "success without a new effect";
  EXPECT_EQ(Scene.ScriptShaders[2], effects[0]);
  // Success: the new effect in the slot takes over.
  CVertexBuffer* fresh = new CVertexBuffer;
  fresh->SetAPI(&Render);
  fresh->BasicEffect();
  fresh->setTextureAssociation("Old", 3);
  Scene.ScriptShaders[2] = fresh;
  EXPECT_EQ(FinishQuickCompile(&Scene, 2, effects[0], 1), 1);
  effects[0] = nullptr;  // released
  EXPECT_EQ(Scene.ScriptShaders[2], fresh);
  EXPECT_STREQ(fresh->role_names[1], "Tex");
  EXPECT_STREQ(fresh->role_names[5], "Bump");
  EXPECT_EQ(fresh->role_names[3], nullptr) << "its own associations were reset";
  EXPECT_EQ(o->PassContexts[0], fresh);
  EXPECT_EQ(o->PassContexts[4], fresh);
  EXPECT_EQ(o->PassContexts[8], effects[1]);
  EXPECT_EQ(VertexBufferContainer.Count(), live) << "the old effect was released";
  EXPECT_EQ(FinishQuickCompile(&Scene, 64, fresh, 1), 0);
  EXPECT_EQ(FinishQuickCompile(&Scene, -1, fresh, 1), 0);
}

TEST_F(EffectSlots, SaveRecompilesOnlyWhenOpenedDuringPlay) {
  edscript = edshaders = 1;
  Text("x");
  // Off: the file is written and no slot is touched.
  TOGGLE_EDIT_SHADERS = 0;
  EXPECT_TRUE(SaveShaderText());
  EXPECT_EQ(Scene.ScriptShaders[2], effects[0]);
  EXPECT_EQ(Scene.ScriptShaders[5], effects[1]);
  EXPECT_EQ(Scene.ScriptShaders[9], effects[2]);
  // On: both slots of water.shd are compiled again and take the new effects in
  // place of the old, which are released; the other file's slot stays.
  TOGGLE_EDIT_SHADERS = 1;
  const int live = VertexBufferContainer.Count();
  EXPECT_TRUE(SaveShaderText());
  EXPECT_NE(Scene.ScriptShaders[2], nullptr);
  EXPECT_NE(Scene.ScriptShaders[2], effects[0]);
  EXPECT_NE(Scene.ScriptShaders[9], nullptr);
  EXPECT_NE(Scene.ScriptShaders[9], effects[2]);
  EXPECT_EQ(Scene.ScriptShaders[5], effects[1]);
  EXPECT_EQ(VertexBufferContainer.Count(), live);
  effects[0] = effects[2] = nullptr;  // released by the recompile
  EXPECT_EQ(FileText(filename_shader), "x");
}

}  // namespace
