// The ray-traced picture exports through their user path: the command opens
// the export dialog, its Save hands the path to the deferred export, and the
// ray tracer writes the PNG at the capture size, read back by PIL.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <array>
#include <string>

#include "dialogs_fixture.h"
#include "editor/commands/dispatcher.h"
#include "editor/frame/deferred.h"
#include "editor/modelio/export.h"
#include "editor/modelio/modelio.h"
#include "editor/modelio/video.h"
#include "editor/state/capture.h"
#include "editor/state/extra_files.h"
#include "editor/text/editinput.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/startup.h"
#include "publish/raytrace/frame.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene_tables.h"

namespace {

class RayExportTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    EmptyScene();
    InstallModelIOHooks();
    saved = {TRI_screen_x, TRI_screen_y, RENDERX, RENDERY, Render.width, Render.height};
    savedCamera = Camera, savedTarget = Target, savedView = MVIEW;
    TRI_screen_x = 8, TRI_screen_y = 6;
    RENDERX = Render.width = 64;
    RENDERY = Render.height = 48;
    Camera = CVector{0, 0, 0};
    Target = CVector{0, 0, 1};
    MVIEW.Id();
    MVIEW.View(Camera, Target - Camera, 0);
    command_act = 0;
    command_str[0] = 0;
    // A rectangle filling the view's middle at z 25, facing the eye.
    CObject3D* o = new CObject3D;
    o->Init(4, 2);
    const float c[4][2] = {{-0.9f, -0.6f}, {-0.9f, 0.8f}, {0.9f, 0.8f}, {0.9f, -0.6f}};
    for (int i = 0; i < 4; ++i) o->Vertices[i].Stok.Init(c[i][0], c[i][1], 25);
    o->Faces[0].Init(0, 2, 1);
    o->Faces[1].Init(0, 3, 2);
    o->SetFaces();
    o->CalculateFaceNormals();
    for (int i = 0; i < 4; ++i) o->Vertices[i].Norm = o->Faces[0].Norm;
    o->Shading = 1;  // lit: the first ambient colour
    Scene.AddedVisible[AddAdded(o)] = 1;
    // One colour over the whole texture of slot 0.
    PatternTexture(0, 4, 4, 255);
    for (int i = 0; i < 16; ++i) {
      unsigned char* p = Scene.Textures[0].Pixels + 4 * i;
      p[0] = 200, p[1] = 100, p[2] = 50;
    }
    Scene.Ambient.Init(1, 1, 1);
    savedEnv = TAG_ANIM_DRAWENV;
    TAG_ANIM_DRAWENV = 0;
  }
  void TearDown() override {
    EmptyScene();
    FreeTextureSlots();
    TAG_ANIM_DRAWENV = savedEnv;
    TRI_screen_x = saved[0], TRI_screen_y = saved[1], RENDERX = saved[2], RENDERY = saved[3];
    Render.width = saved[4], Render.height = saved[5];
    Camera = savedCamera, Target = savedTarget, MVIEW = savedView;
    RayTraceImageHook = nullptr;
    RayTraceFrameHook = nullptr;
    DialogTest::TearDown();
  }
  // Width, height and the centre and corner pixels of a PNG, by PIL.
  static std::string Pil(const std::string& path) {
    const std::string cmd = "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + path +
                            "').convert('RGB'); print(*im.size, *im.getpixel((4, 3)), *im.getpixel((0, 0)))\"";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "";
    char line[256] = {0};
    if (!fgets(line, sizeof line, p)) line[0] = 0;
    pclose(p);
    std::string s = line;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  std::array<int, 6> saved{};
  int savedEnv = 0;
  CVector savedCamera, savedTarget;
  CMatrix savedView;
};

TEST_F(RayExportTest, PictureCommandsWriteTheirRender) {
  const std::string dir = Folder("raytrace");
  struct Case {
    int command;
    const char* name;
    const char* pixels;  // size, centre pixel, corner pixel
  } cases[] = {
      {575, "normals", "8 6 128 128 1 128 128 255"},
      {578, "mapping", "8 6 0 0 0 0 0 255"},
      // With misses the farthest hit is black: 255 - int((d + 1) 255 / (d + 1)) of a depth d
      // just below 25, 1 in float.
      {574, "depth", "8 6 1 1 1 0 0 0"},
      {565, "lit", "8 6 200 100 50 0 0 0"},
      {579, "unlit", "8 6 200 100 50 0 0 0"},
      {633, "stereo", "8 6 125 125 125 0 0 0"},
      {634, "stereoblue", "8 6 125 125 125 0 0 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorSendMessage(0, 666, c.command, 0);
    ASSERT_TRUE(Window("export2")->visible);
    const std::string target = dir + "/" + c.name;
    Get<kit::TextField>("export2", "FileName")->SetString(target.c_str());
    ASSERT_TRUE(kit::SendControllerMessage(file, "export2", "doSave:"));
    ASSERT_EQ(command_act, 47);
    RunDeferredAction(command_act);
    command_act = 0;
    EXPECT_EQ(Pil(target + ".png"), c.pixels);
  }
}

// The ray-traced video's frames come from the ray tracer as numbered images.
TEST_F(RayExportTest, VideoFramesAreRayTraced) {
  const std::string dir = Folder("rayframes");
  ASSERT_NE(RayTraceFrameHook, nullptr);
  const std::string prefix = dir + "/frame";
  RayTraceFrameHook(nullptr, prefix.c_str(), 0, 3);
  EXPECT_EQ(Pil(prefix + "3.png"), "8 6 200 100 50 0 0 0");
}

}  // namespace
