// The triangle operations against a float32 transcription made with numpy
// (fixtures/softraster/make_softraster.py): seeded triangles of each operation
// drawn in turn on one surface; colours, coverage and coordinates exact, depths within
// one ulp.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/software/softraster.h"

namespace {

float FromBits(uint32_t b) {
  float f;
  memcpy(&f, &b, 4);
  return f;
}

std::vector<unsigned char> Hex(const std::string& s) {
  std::vector<unsigned char> out(s.size() / 2);
  for (size_t i = 0; i < out.size(); i++) out[i] = (unsigned char)strtoul(s.substr(2 * i, 2).c_str(), nullptr, 16);
  return out;
}

uint32_t Ulps(float a, float b) {
  uint32_t x, y;
  memcpy(&x, &a, 4);
  memcpy(&y, &b, 4);
  return x > y ? x - y : y - x;  // depths here share their sign
}

TEST(SoftKnownAnswers, TrianglesMatchTheTranscription) {
  std::ifstream in(VELMORA_FIXTURES "/softraster/softraster.txt");
  ASSERT_TRUE(in.good());
  std::string line, word;
  std::vector<unsigned char> rgba, mask;
  int ops = 0;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    ls >> word;
    if (word == "rgba" || word == "mask") {
      std::string hex;
      ls >> hex;
      (word == "rgba" ? rgba : mask) = Hex(hex);
      continue;
    }
    if (word != "op") continue;
    std::string name;
    int ztest = 0, count = 0;
    ls >> name >> ztest >> count;
    ASSERT_EQ(rgba.size(), 16u * 16 * 4);
    ASSERT_EQ(mask.size(), 16u * 16);

    CSoftwareRenderer r;
    r.SetScreen(64, 48);
    r.AddSurface();
    r.SetRenderTarget(0);
    r.Clear(0, r.ZFar);
    r.SetParams(1, ztest);
    r.Texture = name == "PrimitiveFlatMapping" ? mask.data() : rgba.data();
    r.TextureWidth = r.TextureHeight = 16;
    const bool coo = name == "PrimitiveFlatMappingRGB+Coo";
    if (coo) {
      r.Coo = new CVector2[64 * 48];
      r.Clear(0, r.ZFar);
    }
    for (int t = 0; t < count; t++) {
      ASSERT_TRUE(std::getline(in, line));
      std::istringstream ts(line);
      ts >> word;
      float f[15];
      for (float& v : f) {
        ts >> word;
        v = FromBits((uint32_t)strtoul(word.c_str(), nullptr, 16));
      }
      ts >> word;
      int colour = (int)(uint32_t)strtoul(word.c_str(), nullptr, 16);
      CVector a{}, b{}, c{};
      CVector2 ta{}, tb{}, tc{};
      a.Init(f[0], f[1], f[2]), ta.Init(f[3], f[4]);
      b.Init(f[5], f[6], f[7]), tb.Init(f[8], f[9]);
      c.Init(f[10], f[11], f[12]), tc.Init(f[13], f[14]);
      if (name == "Flat") {
        CVector2 a2{}, b2{}, c2{};
        a2.Init(a.x, a.y), b2.Init(b.x, b.y), c2.Init(c.x, c.y);
        r.Flat(a2, b2, c2, colour, a.z);
      } else if (name == "PrimitiveFlatZ") {
        r.PrimitiveFlatZ(a, b, c, colour);
      } else if (name == "PrimitiveFlatMapping") {
        r.PrimitiveFlatMapping(a, b, c, ta, tb, tc, colour);
      } else if (name == "PrimitiveFlatMappingRGB" || coo) {
        r.PrimitiveFlatMappingRGB(a, b, c, ta, tb, tc, colour);
      } else {
        ASSERT_EQ(name, "PrimitiveFlatMappingRGBBlend");
        r.PrimitiveFlatMappingRGBBlend(a, b, c, ta, tb, tc, colour);
      }
    }
    int faults = 0;
    for (int y = 0; y < 48; y++) {
      ASSERT_TRUE(std::getline(in, line));
      std::istringstream ps(line);
      for (int x = 0; x < 64; x++) {
        ASSERT_TRUE(bool(ps >> word));
        uint32_t colour = (uint32_t)strtoul(word.substr(0, 8).c_str(), nullptr, 16);
        float z = FromBits((uint32_t)strtoul(word.substr(9, 8).c_str(), nullptr, 16));
        bool drawn = z != r.ZFar;
        bool ok = r.GetValue(x, y) == colour && (r.GetZ(x, y) != r.ZFar) == drawn && Ulps(r.GetZ(x, y), z) <= 1;
        if (!ok && faults++ < 5) {
          ADD_FAILURE() << name << " at (" << x << ", " << y << "): colour " << std::hex << r.GetValue(x, y)
                        << " expected " << colour << ", depth " << r.GetZ(x, y) << " expected " << z;
        }
      }
    }
    for (int y = 0; coo && y < 48; y++) {
      ASSERT_TRUE(std::getline(in, line));
      std::istringstream ps(line);
      for (int x = 0; x < 64; x++) {
        ASSERT_TRUE(bool(ps >> word));
        float u = FromBits((uint32_t)strtoul(word.substr(0, 8).c_str(), nullptr, 16));
        float v = FromBits((uint32_t)strtoul(word.substr(9, 8).c_str(), nullptr, 16));
        CVector2 got = r.GetCoo(x, y);
        if ((got.x != u || got.y != v) && faults++ < 5) {
          ADD_FAILURE() << name << " coordinates at (" << x << ", " << y << "): " << got.x << ", " << got.y
                        << " expected " << u << ", " << v;
        }
      }
    }
    ops++;
  }
  EXPECT_EQ(ops, 6);
}

}  // namespace
