// Writes the scenes of script_scenes_e2e.sh through the scene's own saver (the
// python writers write no world objects):
//   FOLDER/main.qel   the main scene: world object 0 a grey plane, the box x
//                     and z -20 to 20, y -0.1 to 0.1 (its top at y = -0.1, y
//                     pointing down), on texture 0 of (128, 128, 128); the
//                     scene script read from SCRIPT; the camera the editor's
//                     start orbit (512 and -320 steps of 4,096 a turn, 20 away)
//                     about world object 0;
//   FOLDER/tower.qel  the tower: added object 0 (a registered secondary scene
//                     draws its added objects) a red box, x and z -0.5 to 0.5,
//                     y -4.1 to -0.1 (standing on the plane's top), on texture
//                     0 of (255, 0, 0); a script of empty OPEN, LOOP and CLOSE.
//   tower_scene_writer FOLDER SCRIPT
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>

#include "cube_scene.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"

namespace {

// A scene of the one box, a world or an added object, on a plain texture, with
// the start orbit.
bool Write(const std::string& path, CObject3D* box, bool added, const unsigned char* rgb, const std::string& script) {
  QEL* q = NewScriptScene(script);
  if (added) {
    q->Added[0] = box;
    q->nbAdded = 1;
    q->AddedVisible[0] = 1;
  } else {
    q->World[0] = box;
    q->nbWorld = 1;
    q->WorldVisible[0] = 1;
  }
  PlainTexture(q, rgb);
  const bool saved = SaveScene(q, path.c_str());
  if (!saved) fprintf(stderr, "tower_scene_writer: %s: %s\n", path.c_str(), q->SaveErrorText);
  FreeScene(q);
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: tower_scene_writer FOLDER SCRIPT\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (script.empty()) {
    fprintf(stderr, "tower_scene_writer: no script in %s\n", argv[2]);
    return 1;
  }
  const std::string folder = argv[1];
  const unsigned char grey[3] = {128, 128, 128}, red[3] = {255, 0, 0};
  CObject3D* plane = BoxFromTo(CVector{-20, -0.1f, -20}, CVector{20, 0.1f, 20});
  if (!Write(folder + "/main.qel", plane, false, grey, script)) return 1;
  CObject3D* tower = BoxFromTo(CVector{-0.5f, -4.1f, -0.5f}, CVector{0.5f, -0.1f, 0.5f});
  return Write(folder + "/tower.qel", tower, true, red, kEmptyPage) ? 0 : 1;
}
