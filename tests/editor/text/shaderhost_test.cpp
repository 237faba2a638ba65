// The shader screen: opening files (missing, browsed, too long), the script's
// shader list and F8, extraction of scene-stored files, the compile check, the
// file-name bar, the double-click detector, the texture containers both editor
// screens draw with, and the line-to-sphere test.
#include <gtest/gtest.h>
#include <unistd.h>  // Required for: getcwd(), chdir()
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "../../render/interface_fixture.h"
#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/text/editshd.h"
#include "editor/text/shaderhost.h"
#include "editor/text/variant.h"
#include "editor/toolkit/fonte.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/texture.h"
#include "scene/effecttexts.h"
#include "temp_dir.h"

namespace {

const char* DefaultText() { return "[VERTEXFORMAT]\nXYZ\n[END]\n"; }
std::string Chosen;
int Browsed = 0;
std::string BrowsedFolder;
int Browser(char* out, int size) {
  ++Browsed;
  BrowsedFolder = current_path;
  snprintf(out, (size_t)size, "%s", Chosen.c_str());
  return Chosen.empty() ? -1 : 1;
}
std::string Script;
const char* ScriptText() { return Script.c_str(); }
const char* StoredName = nullptr;
const char* Stored(const char* name, int* length) {
  if (!StoredName || strcmp(name, StoredName) != 0) return nullptr;
  *length = 9;
  return "STORED\r\nX";
}
std::vector<std::string> Marks;
void Mark(const char* name, const char* path, const char* date) {
  Marks.push_back(std::string(name) + "|" + path + "|" + (date[0] ? "dated" : "undated"));
}

void Write(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// A plain effect: positions, a colour and one texture.
const char kGood[] =
    "[VERTEXFORMAT]\nXYZ DIFFUSE TEX0\n[DEFINES]\nTEXTURE Tex;\nMATRIX WORLD;\nMATRIX VIEWPROJ;\n"
    "[TECHNIQUE]\nMODEL2X\n[PASS0]\n[POSITION]\np = iPos *4 WORLD;\noPos = p *4 VIEWPROJ;\n"
    "[DIFFUSE]\noDiffuse = iDiffuse;\n[MAPPING0]\noTexture0.xy = iTexture0.xy;\n[SHADER]\n"
    "c = sample(0, Tex0);\nOut = c * Diffuse;\n[RENDER_STATE]\nTexture[0] Tex\n"
    "TextureCoordinate[0] TexCoo0\n[END]\n";

class ShaderHostTest : public InterfaceTest {
 protected:
  TempDir dir, data;
  char savedPath[VELMORA_PATH_SIZE], savedExe[VELMORA_PATH_SIZE];
  void SetUp() override {
    MakeWithVideo();
    ClearEditInput();
    memcpy(savedPath, current_path, sizeof savedPath);
    memcpy(savedExe, ExecutablePath, sizeof savedExe);
    snprintf(current_path, sizeof current_path, "%s", dir.path.c_str());
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", data.path.c_str());
    EditHooks hooks = {};
    hooks.LoadSHADERSC = Browser;
    hooks.DefaultShaderText = DefaultText;
    hooks.SceneScriptText = ScriptText;
    hooks.LoadingInsideFile = Stored;
    hooks.MarkInsideFileExtracted = Mark;
    InstallEditHooks(&hooks);
    Chosen.clear();
    Browsed = 0;
    StoredName = nullptr;
    Marks.clear();
    ShaderEditor.clearUndo();
    ShaderEditor.setText("");
  }
  void TearDown() override {
    InstallEditHooks(nullptr);
    memcpy(current_path, savedPath, sizeof savedPath);
    memcpy(ExecutablePath, savedExe, sizeof savedExe);
    ClearEditInput();
    ShaderEditor.clearUndo();
    ShaderEditor.setText("");
    ShaderEditor.errorLine = -1;
    Drop();
  }
};

TEST_F(ShaderHostTest, OpeningFiles) {
  // A missing file opens the browser on the built-in shaders; closing it gives the
  // default text under the asked name, and the browse folder comes back.
  const std::string asked = dir.File("new.shd");
  ASSERT_EQ(OpenSHADERS(asked.c_str()), 1);
  EXPECT_EQ(Browsed, 1);
  EXPECT_EQ(BrowsedFolder, data.path + "/Classes/BuiltInShaders");
  EXPECT_STREQ(current_path, dir.path.c_str());
  EXPECT_STREQ(ShaderEditor.text, DefaultText());
  EXPECT_EQ(filename_shader, asked);
  EXPECT_EQ(filename_shader_pos, (int)asked.size());
  EXPECT_EQ(edshaders, 1);
  EXPECT_EQ(edscript, 1);
  EXPECT_EQ(ALPHA_COUNTER_SHDEDITOR, NUM_ALPHA_COUNTER_TEXTEDITOR);
  EXPECT_EQ(DebugEditor.fixed, 1);
  // A chosen template is read whole, still under the asked name.
  Write(dir.File("template.shd"), "A\r\nB");
  Chosen = dir.File("template.shd");
  ASSERT_EQ(OpenSHADERS(asked.c_str()), 1);
  EXPECT_STREQ(ShaderEditor.text, "A\nB");
  EXPECT_EQ(filename_shader, asked);
  // An existing file opens without the browser.
  Write(dir.File("a.shd"), "x = 1;\n");
  ASSERT_EQ(OpenSHADERS(dir.File("a.shd").c_str()), 1);
  EXPECT_EQ(Browsed, 2);
  EXPECT_STREQ(ShaderEditor.text, "x = 1;\n");
  // A text beyond the buffers is refused and the editor keeps its text.
  Write(dir.File("big.shd"), std::string(SHADER_TEXT_SIZE, 'x'));
  EXPECT_EQ(OpenSHADERS(dir.File("big.shd").c_str()), 0);
  EXPECT_STREQ(ShaderEditor.text, "x = 1;\n");
  EXPECT_EQ(filename_shader, dir.File("a.shd"));
}

// With no text installed (as in the editor program), a missing file whose browser
// closes without a choice opens the built-in bump effect of the scene library.
TEST_F(ShaderHostTest, MissingFileOpensTheBuiltInBumpEffectByDefault) {
  EditHooks hooks = {};
  hooks.LoadSHADERSC = Browser;
  InstallEditHooks(&hooks);
  const std::string asked = dir.File("new.shd");
  ASSERT_EQ(OpenSHADERS(asked.c_str()), 1);
  EXPECT_EQ(Browsed, 1);
  std::string want;
  for (const char* p = script_bump_wo_added; *p; ++p)
    if (*p != '\r') want += *p;
  ASSERT_FALSE(want.empty());
  EXPECT_TRUE(ShaderEditor.text == want);
  EXPECT_EQ(filename_shader, asked);
}

TEST_F(ShaderHostTest, ScriptShaderListAndF8) {
  Script =
      "obj.createShaderMorph(\"first.shd\");\n"
      "x = createShader(\"second.shd\");\n"
      "y = createShader (\"spaced.shd\");\n"
      "print(\"createShader\");\n";
  ASSERT_EQ(ListShadersInsideScript(Script.c_str()), 2);
  EXPECT_STREQ(listshaderscript[0], "first.shd");
  EXPECT_STREQ(listshaderscript[1], "second.shd");
  Write(dir.File("first.shd"), "FIRST");
  Write(dir.File("second.shd"), "SECOND");
  struct Step {
    const char* open;
    int shift;
    const char* expected;
  };
  const Step steps[] = {{"second.shd", 0, "FIRST"}, {"second.shd", 1, "FIRST"}, {"first.shd", 0, "SECOND"},
                        {"other.shd", 0, "FIRST"}, {"other.shd", 1, "FIRST"}};
  for (const Step& s : steps) {
    snprintf(filename_shader, sizeof filename_shader, "%s/%s", dir.path.c_str(), s.open);
    TabKeys[267] = 1;
    TabKeys[329] = s.shift;
    DrawFileNameShader(0, 500, 800, 520, 1);
    EXPECT_EQ(TabKeys[267], 0);
    EXPECT_STREQ(ShaderEditor.text, s.expected) << s.open << " shift " << s.shift;
  }
  // No scene folder yet: the names are looked for in the working folder, never
  // at the root.
  current_path[0] = 0;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  snprintf(filename_shader, sizeof filename_shader, "%s", "first.shd");
  TabKeys[267] = 1;
  TabKeys[329] = 0;
  DrawFileNameShader(0, 500, 800, 520, 1);
  EXPECT_STREQ(ShaderEditor.text, "SECOND");
  EXPECT_STREQ(filename_shader, "second.shd");
  ASSERT_EQ(chdir(cwd), 0);
  snprintf(current_path, sizeof current_path, "%s", dir.path.c_str());
  // No createShader call: F8 does nothing.
  Script = "x = \"a.shd\";";
  ShaderEditor.setText("KEEP");
  TabKeys[267] = 1;
  TabKeys[329] = 0;
  DrawFileNameShader(0, 500, 800, 520, 1);
  EXPECT_STREQ(ShaderEditor.text, "KEEP");
}

TEST_F(ShaderHostTest, ListCapacities) {
  std::string script;
  for (int i = 0; i < 200; ++i) script += "createShader(\"s" + std::to_string(i) + "\");";
  script += "createShader(\"" + std::string(300, 'n') + "\");";
  EXPECT_EQ(ListShadersInsideScript(script.c_str()), SHADER_SCRIPT_NAMES);
  EXPECT_STREQ(listshaderscript[127], "s127");
  ASSERT_EQ(ListShadersInsideScript(("createShader(\"" + std::string(300, 'n') + "\")").c_str()), 1);
  EXPECT_EQ(std::string(listshaderscript[0]), std::string(127, 'n'));
}

TEST_F(ShaderHostTest, StoredFilesExtractedUnderPlainNamesOnly) {
  struct Case {
    const char* name;
    bool extracted;
  };
  const Case cases[] = {{"inside.shd", true}, {"../escape.shd", false}, {"sub/x.shd", false}, {"a\\b.shd", false}};
  for (const Case& c : cases) {
    Script = std::string("createShader(\"") + c.name + "\");";
    StoredName = c.name;
    Marks.clear();
    filename_shader[0] = 0;
    TabKeys[267] = 1;
    DrawFileNameShader(0, 500, 800, 520, 1);
    if (c.extracted) {
      const std::string path = data.File(c.name);
      ASSERT_EQ(Marks.size(), 1u);
      EXPECT_EQ(Marks[0], std::string(c.name) + "|" + path + "|dated");
      EXPECT_STREQ(ShaderEditor.text, "STORED\nX");
      EXPECT_EQ(filename_shader, path);
    } else {
      EXPECT_TRUE(Marks.empty()) << c.name;
      EXPECT_EQ(std::string(filename_shader), dir.path + "/" + c.name);
    }
  }
  EXPECT_EQ(data.Files(), std::vector<std::string>{"inside.shd"});
}

TEST_F(ShaderHostTest, CompileCheck) {
  InitEditShd(kGood);
  FnCompile();
  EXPECT_STREQ(debug, "No error !");
  EXPECT_STREQ(DebugEditor.text, "No error !");
  EXPECT_EQ(ShaderEditor.errorLine, -1);
  std::string bad = kGood;
  bad.replace(bad.find("oPos = p *4 VIEWPROJ;"), 21, "oPos = p *4 NOWHERE;");
  InitEditShd(bad.c_str());
  PreCompileShader();
  EXPECT_NE(strstr(debug, "line : 11"), nullptr) << debug;
  EXPECT_EQ(ShaderEditor.errorLine, 11);
  EXPECT_EQ(STRICTSHADER, 0);
}

TEST_F(ShaderHostTest, FileNameBarTakesKeysUnderTheMouse) {
  InitFileNameShader("/m");
  EXPECT_STREQ(filename_shader, "/m/shader.shd");
  xMouse = 100, yMouse = 510;
  TabKeys[127] = 1;
  DrawFileNameShader(0, 500, 800, 520, 1);
  EXPECT_STREQ(filename_shader, "/m/shader.sh");
  EXPECT_EQ(TabKeys[127], 0);
  for (char c : {':', 'x'}) {
    KeyDown = 1, LastKeyDown = c;
    DrawFileNameShader(0, 500, 800, 520, 1);
    EXPECT_EQ(KeyDown, 0);
  }
  EXPECT_STREQ(filename_shader, "/m/shader.shx");
  // Elsewhere the keys stay for the shader editor.
  yMouse = 100;
  TabKeys[127] = 1;
  DrawFileNameShader(0, 500, 800, 520, 1);
  EXPECT_EQ(TabKeys[127], 1);
  EXPECT_STREQ(filename_shader, "/m/shader.shx");
}

TEST_F(ShaderHostTest, DoubleClickWithin17Frames) {
  struct Case {
    int gap;
    int clicked;
  };
  const Case cases[] = {{1, 50}, {16, 50}, {18, 0}};
  for (const Case& c : cases) {
    ACTIVELEFTBUTTON = oldleftbouton = DOUBLECLIC = 0;
    const int presses[] = {1, 0};
    for (int b : presses) {
      Bouton[0] = b;
      ProcessDoubleClic();
    }
    Bouton[0] = 0;
    for (int k = 1; k < c.gap; ++k) ProcessDoubleClic();
    Bouton[0] = 1;
    ProcessDoubleClic();
    EXPECT_EQ(DOUBLECLIC, c.clicked) << c.gap;
  }
  Bouton[0] = 0;
}

std::vector<EditQuad> Quads;
void Watch(const EditQuad& q) { Quads.push_back(q); }

TEST_F(ShaderHostTest, ScreenLayoutAndSharedZoom) {
  // Glyphs 16 high: messages (16 x 7) / 2 = 56 high, the bar 8, at zoom 1.
  const int w = 223 * 7;
  unsigned char* strip = (unsigned char*)calloc((size_t)w * 16 * 4, 1);
  for (int g = 0; g < 223; ++g)
    for (int x = 1; x < 7; ++x)
      for (int y = 0; y < 16; ++y) strip[((long)y * w + g * 7 + x) * 4 + 3] = 255;
  TextEditor.editorFont.SetAPI(api);
  ASSERT_EQ(TextEditor.editorFont.MemLoad(strip, w, 16, nullptr, 1011), 1);
  InitEditShd("x = 1;\n");
  RENDERX = 800, RENDERY = 600;
  FORCE_DRAW_RIGHT_WINDOW = 1, saveSIZE_RIGHT_WINDOW = 240.5f;
  TextEditor.zoom = 1.0f;
  EditQuadObserver = Watch;
  Quads.clear();
  DrawShaderEditor(1);
  EditQuadObserver = nullptr;
  int bars = 0, backgrounds = 0;
  for (const EditQuad& q : Quads) {
    if (q.r == 0 && q.g == 0.3f && q.b == 0.6f && q.y == 536 && q.h == 8 && q.w == 560) ++bars;
    if (q.r == 0 && q.g == 0 && q.b == 0 && q.a == 0.8f && q.y == 544 && q.h == 56) ++backgrounds;  // messages
  }
  EXPECT_EQ(bars, 1);
  EXPECT_EQ(backgrounds, 1);
  // Control+wheel over the shader text zooms all three editors.
  xMouse = 100, yMouse = 100;
  TabKeys[332] = 1;
  WHEEL_VALUE = 1;
  DrawShaderEditor(1);
  EXPECT_FLOAT_EQ(TextEditor.zoom, 1.05f);
  EXPECT_FLOAT_EQ(DebugEditor.zoom, 1.05f);
  TextEditor.zoom = 1.0f;
  FORCE_DRAW_RIGHT_WINDOW = 0, saveSIZE_RIGHT_WINDOW = 0;
  RENDERX = RENDERY = 0;
  TextEditor.editorFont.Free();
  TextEditor.editorFont.SetAPI(nullptr);
}

}  // namespace

namespace {

C3DAPIBASE* HookApi = nullptr;
CTextureAPIContainer *SceneTextures = nullptr, *SceneLightmaps = nullptr;
int Reselected = 0;
bool OwnWhileDrawing = false;
// The scene tab's containers: selected again after the editors drew with the own.
void SelectScene() {
  ++Reselected;
  OwnWhileDrawing = HookApi->textureContainer == HookApi->ownTextures &&
                    HookApi->lightmapContainer == HookApi->ownLightmaps;
  HookApi->SetTextureContainer(SceneTextures);
  HookApi->SetLightmapContainer(SceneLightmaps);
}

}  // namespace

// Both editor screens draw with the interface's own texture and light-map
// containers and hand the scene tab's back afterwards (none without a tab).
TEST_F(ShaderHostTest, EditorsDrawWithTheInterfaceContainers) {
  const int w = 223 * 7;
  unsigned char* strip = (unsigned char*)calloc((size_t)w * 16 * 4, 1);
  TextEditor.editorFont.SetAPI(api);
  ASSERT_EQ(TextEditor.editorFont.MemLoad(strip, w, 16, nullptr, 1011), 1);
  InitEditShd("x = 1;\n");
  TextEditor.setText("void main()\n{\n}\n");
  RENDERX = 800, RENDERY = 600;
  CTextureAPIContainer textures, lightmaps;
  HookApi = api;
  SceneTextures = &textures;
  SceneLightmaps = &lightmaps;
  const struct {
    const char* name;
    void (*draw)(float);
    bool hook;
  } rows[] = {
      {"shader screen", DrawShaderEditor, true},
      {"script editor", DrawScriptEditor, true},
      {"shader screen, no tab", DrawShaderEditor, false},
      {"script editor, no tab", DrawScriptEditor, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EditHooks hooks = {};
    hooks.SelectSceneContainers = r.hook ? SelectScene : nullptr;
    InstallEditHooks(&hooks);
    api->SetTextureContainer(&textures);
    api->SetLightmapContainer(&lightmaps);
    Reselected = 0;
    OwnWhileDrawing = false;
    r.draw(1);
    EXPECT_EQ(Reselected, r.hook ? 1 : 0);
    EXPECT_EQ(OwnWhileDrawing, r.hook);
    EXPECT_EQ(api->textureContainer, r.hook ? &textures : api->ownTextures);
    EXPECT_EQ(api->lightmapContainer, r.hook ? &lightmaps : api->ownLightmaps);
  }
  api->SetTextureContainer(api->ownTextures);
  api->SetLightmapContainer(api->ownLightmaps);
  InstallEditHooks(nullptr);
  TextEditor.setText("");
  RENDERX = RENDERY = 0;
  TextEditor.editorFont.Free();
  TextEditor.editorFont.SetAPI(nullptr);
}

// The line through p and q against the sphere at Coo with radius Radius: through
// it, beside it, touching it, a short segment whose line still meets it, two equal
// points (no line: the test answers 1) and no object.
TEST(ObjTest, LineAgainstTheBoundingSphere) {
  CObject3D o;
  const struct {
    CVector centre;
    float radius;
    CVector p, q;
    int hit;
  } rows[] = {
      {{0, 0, 0}, 1, {-5, 0, 0}, {5, 0, 0}, 1},   {{0, 0, 0}, 1, {-5, 2, 0}, {5, 2, 0}, 0},
      {{0, 0, 0}, 1, {-5, 1, 0}, {5, 1, 0}, 1},   {{0, 0, 0}, 1, {2, 0, 0}, {3, 0, 0}, 1},
      {{10, 0, 0}, 1, {0, 0.5f, 0}, {1, 0.5f, 0}, 1}, {{10, 0, 0}, 1, {0, 1.5f, 0}, {1, 1.5f, 0}, 0},
      {{0, 0, 5}, 2, {0, 0, 0}, {0, 1, 0}, 0},    {{0, 0, 5}, 2, {0, 0, 0}, {0, 1, 5}, 1},
      {{0, 0, 0}, 1, {7, 7, 7}, {7, 7, 7}, 1},
  };
  for (const auto& r : rows) {
    o.Coo = r.centre;
    o.Radius = r.radius;
    EXPECT_EQ(ObjTest(r.p, r.q, &o), r.hit) << r.p.x << " " << r.p.y << " " << r.q.x << " " << r.q.y;
  }
  EXPECT_EQ(ObjTest(CVector{0, 0, 0}, CVector{1, 0, 0}, nullptr), 0);
}
