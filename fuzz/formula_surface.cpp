// Fuzzes formula programs. The input up to its first zero byte is a formula,
// the rest its declarations (at most 4 KB in all, any size in the large mode):
// they go through CSurfaces::Init and, when they compile, a polygonisation at cell size 4. The whole input, zero
// bytes read as line ends, is then a texture script: Procedural::Init and 64
// evaluations over a 4 x 4 image. Texts holding while, for or do are skipped, so
// that no run is unbounded.
#include <stdint.h>
#include <string.h>

#include <string>

#include "harness_limits.h"
#include "mesh/volumes/scene/procedural.h"
#include "mesh/volumes/scene/surfaces.h"
#include "script/scriptlog.h"

namespace {

const size_t kMaxText = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > FuzzInputRoom(kMaxText)) size = FuzzInputRoom(kMaxText);
  std::string text(reinterpret_cast<const char*>(data), size);
  for (const char* word : {"while", "for", "do"})
    if (text.find(word) != std::string::npos) return 0;
  const size_t cut = text.find('\0');
  const std::string formula = text.substr(0, cut);
  std::string declarations = cut == std::string::npos ? "" : text.substr(cut + 1);
  for (char& c : declarations)
    if (c == '\0') c = '\n';
  {
    CSurfaces s;
    s.VertexBuffer = 0;
    if (s.Init(formula.c_str(), declarations.c_str())) {
      s.SetEquipotentielle(1.0f, 0.0001f);
      s.CellSize = 4;
      const int cells = s.Calculate();
      if (cells != 8 * 8 * 8) __builtin_trap();
      for (int i = 0; i < s.Result.nFaces; ++i) {
        const CFace& f = s.Result.Faces[i];
        if (f.v0 < 0 || f.v1 < 0 || f.v2 < 0 || f.v0 >= s.Result.nVertices || f.v1 >= s.Result.nVertices ||
            f.v2 >= s.Result.nVertices)
          __builtin_trap();
      }
      s.Free();
    }
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
  }
  for (char& c : text)
    if (c == '\0') c = '\n';
  {
    unsigned char image[64];
    for (int i = 0; i < 64; ++i) image[i] = (unsigned char)(i * 37);
    Procedural p;
    if (p.Init(text.c_str())) {
      p.SetTexture(reinterpret_cast<char*>(image), 4, 4);
      p.SetBump(reinterpret_cast<char*>(image), 4, 4);
      for (int i = 0; i < 64; ++i) {
        const CVector at = {(float)(i % 4) - 1.5f, (float)(i / 16), (float)((i / 4) % 4) * 0.5f};
        const CVector2 uv = {{(float)i / 17.0f}, {(float)i / -9.0f}};
        p.Eval(at, uv);
        if ((unsigned)p.Bump() > 255u) __builtin_trap();
      }
    }
    p.Free();
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
  }
  return 0;
}
