// Writes the peers' measures on the seeded scenes to tests/fixtures/physics:
// bullet.txt (Bullet on the rigid-body scenes), ode_chains.txt (ODE's
// dWorldStep on the ball-jointed chains) and box2d_drop.txt (Box2D on the 2D
// drop), each at the tests' sizes and at the benchmarks' sizes, with the
// command that made it and the digest of the scene header it came from.
// Names after the output folder (bullet, ode, box2d) write only those tables.
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "box2d_world.h"
#include "bullet_world.h"
#include "ode_chains.h"
#include "sha256.h"

namespace {

// Writes DIR/file through a temporary, headed by the title, the command and
// the digest of tests/support/header; body writes the lines.
bool WriteTable(const std::string& dir, const char* file, const char* header, const std::string& title,
                const std::function<void(FILE*)>& body) {
  const std::string path = std::string(VELMORA_FIXTURES) + "/../support/" + header;
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) {
    fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  const std::string out = dir + "/" + file;
  const std::string tmp = out + ".part";
  FILE* f = fopen(tmp.c_str(), "w");
  if (!f) {
    fprintf(stderr, "cannot write %s\n", tmp.c_str());
    return false;
  }
  fprintf(f, "# %s\n", title.c_str());
  fprintf(f, "# made by: tools/dev.sh fixtures-physics\n");
  fprintf(f, "# scenes: tests/support/%s sha256 %s\n", header,
          Sha256Hex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()).c_str());
  body(f);
  if (fclose(f) != 0 || rename(tmp.c_str(), out.c_str()) != 0) {
    fprintf(stderr, "cannot write %s\n", out.c_str());
    remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s OUTPUT_DIR [bullet] [ode] [box2d]\n", argv[0]);
    return 2;
  }
  const auto wanted = [&](const char* name) {
    if (argc == 2) return true;
    for (int i = 2; i < argc; ++i)
      if (strcmp(argv[i], name) == 0) return true;
    return false;
  };
  const std::string dir = argv[1];
  bool ok = true;
  if (wanted("bullet")) {
    char title[160];
    snprintf(title, sizeof title,
             "Bullet %d.%02d on the seeded peer scenes (btDiscreteDynamicsWorld, ten 1/600 steps a frame)",
             BT_BULLET_VERSION / 100, BT_BULLET_VERSION % 100);
    ok &= WriteTable(dir, "bullet.txt", "physics_scenes.h", title, [](FILE* f) {
      for (const auto& list : {physics_scenes::TestScenes(), physics_scenes::FullScenes()})
        for (const physics_scenes::Scene& s : list) {
          const std::string key = physics_scenes::RunKey(s);
          fprintf(stderr, "%s\n", key.c_str());
          physics_scenes::WriteReport(f, key, physics_peers::RunBullet(s));
        }
    });
  }
  if (wanted("ode")) {
    char title[160];
    snprintf(title, sizeof title, "ODE %s (%s precision) on the seeded chains (dWorldStep, ten 1/600 steps a frame)",
             VELMORA_ODE_VERSION, dCheckConfiguration("ODE_double_precision") ? "double" : "single");
    ok &= WriteTable(dir, "ode_chains.txt", "physics_chains.h", title, [](FILE* f) {
      for (const physics_chains::ChainScene& s : {physics_chains::TestChains(), physics_chains::FullChains()}) {
        const std::string key = physics_chains::RunKey(s);
        fprintf(stderr, "%s\n", key.c_str());
        physics_chains::WriteReport(f, key, physics_peers::RunOdeChains(s, false));
      }
    });
  }
  if (wanted("box2d")) {
    char title[160];
    snprintf(title, sizeof title, "Box2D %s on the seeded 2D drop (b2World, eight 1/480 steps a frame)",
             VELMORA_BOX2D_VERSION);
    ok &= WriteTable(dir, "box2d_drop.txt", "physics_scenes2d.h", title, [](FILE* f) {
      for (const physics_scenes2d::Scene2D& s : {physics_scenes2d::TestDrop(), physics_scenes2d::FullDrop()}) {
        const std::string key = physics_scenes2d::RunKey(s);
        fprintf(stderr, "%s\n", key.c_str());
        physics_scenes2d::WriteReport(f, key, physics_peers::RunBox2D(s, physics_scenes2d::kSubSteps));
      }
    });
  }
  return ok ? 0 : 1;
}
