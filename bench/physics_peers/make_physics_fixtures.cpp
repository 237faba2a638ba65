// Writes tests/fixtures/physics/bullet.txt: Bullet's measures on the seeded
// peer scenes at the tests' sizes and at the benchmarks' sizes, with the
// command that made them and the digest of the scene header they came from.
#include <stdio.h>

#include <fstream>
#include <iterator>
#include <string>

#include "bullet_world.h"
#include "sha256.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string header = std::string(VELMORA_FIXTURES) + "/../support/physics_scenes.h";
  std::ifstream in(header, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) {
    fprintf(stderr, "cannot read %s\n", header.c_str());
    return 1;
  }
  const std::string out = std::string(argv[1]) + "/bullet.txt";
  const std::string tmp = out + ".part";
  FILE* f = fopen(tmp.c_str(), "w");
  if (!f) {
    fprintf(stderr, "cannot write %s\n", tmp.c_str());
    return 1;
  }
  fprintf(f, "# Bullet %d.%02d on the seeded peer scenes (btDiscreteDynamicsWorld, ten 1/600 steps a frame)\n",
          BT_BULLET_VERSION / 100, BT_BULLET_VERSION % 100);
  fprintf(f, "# made by: tools/dev.sh fixtures-physics\n");
  fprintf(f, "# scenes: tests/support/physics_scenes.h sha256 %s\n",
          Sha256Hex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()).c_str());
  for (const auto& list : {physics_scenes::TestScenes(), physics_scenes::FullScenes()})
    for (const physics_scenes::Scene& s : list) {
      const std::string key = physics_scenes::RunKey(s);
      fprintf(stderr, "%s\n", key.c_str());
      physics_scenes::WriteReport(f, key, physics_peers::RunBullet(s));
    }
  if (fclose(f) != 0 || rename(tmp.c_str(), out.c_str()) != 0) {
    fprintf(stderr, "cannot write %s\n", out.c_str());
    remove(tmp.c_str());
    return 1;
  }
  return 0;
}
