// Extruded 3D text: the string mesh of 64 different characters at 4 pieces a
// curve, beside FreeType's own outline decomposition of the same glyphs with
// the same flattening and the triangulation of their contours called directly.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <string.h>

#include <vector>

#include "editor/toolkit/font3d.h"
#include "foundation/list.h"
#include "mesh/object/object3d.h"
#include "mesh/polygons/figure.h"
#include "mesh/polygons/triangulation.h"
#include "pairs.h"

namespace {

const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kText = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789&%";

// Peer: contours gathered by FT_Outline_Decompose, conic arcs cut in 4.
struct Gather {
  std::vector<CVertex>* points;
  CList<CFigure>* figures;
  CFigure* current;
  FT_Vector last;
};

void Put(Gather* g, float x, float y) {
  CVertex v;
  memset((void*)&v, 0, sizeof v);
  v.Stok.Init(x / 8192.0f, 0, -y / 8192.0f);
  g->points->push_back(v);
  g->current->Add((int)g->points->size() - 1);
}

int MoveTo(const FT_Vector* to, void* user) {
  Gather* g = (Gather*)user;
  g->current = g->figures->InsertLast();
  g->last = *to;
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  Gather* g = (Gather*)user;
  Put(g, (float)g->last.x, (float)g->last.y);
  g->last = *to;
  return 0;
}

int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  Gather* g = (Gather*)user;
  for (int k = 0; k < 4; ++k) {
    const float t = k / 4.0f, u = 1 - t;
    Put(g, u * u * g->last.x + 2 * t * u * c->x + t * t * to->x, u * u * g->last.y + 2 * t * u * c->y + t * t * to->y);
  }
  g->last = *to;
  return 0;
}

int CubicTo(const FT_Vector*, const FT_Vector*, const FT_Vector* to, void* user) { return LineTo(to, user); }

void Register() {
  benchmark::RegisterBenchmark("font3d_genString/64_chars_details4", [](benchmark::State& s) {
    CFont3DManager g;
    g.init(0);
    if (!g.load(kSans)) {
      s.SkipWithError("no DejaVu Sans");
      return;
    }
    g.setParams(11, 4);
    int faces = 0;
    for (auto _ : s) {
      g.clean();
      g.genString(kText);
      faces = g.stringMesh ? g.stringMesh->nFaces : 0;
    }
    s.counters["faces"] = faces;
  })->Unit(benchmark::kMillisecond);

  benchmark::RegisterBenchmark("freetype_decompose_triangulate/64_chars_details4", [](benchmark::State& s) {
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, kSans, 0, &face)) {
      s.SkipWithError("no DejaVu Sans");
      return;
    }
    FT_Set_Char_Size(face, 8192, 0, 0, 0);
    const FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    const CVector up{0, 1, 0};
    int faces = 0;
    for (auto _ : s) {
      faces = 0;
      for (const char* p = kText; *p; ++p) {
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, (unsigned char)*p), FT_LOAD_NO_BITMAP)) continue;
        std::vector<CVertex> points;
        points.reserve(4096);
        CList<CFigure> figures;
        Gather g{&points, &figures, nullptr, {0, 0}};
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &g);
        for (CFigure* f = figures.GetFirst(); f; f = figures.GetNext()) f->OptimizeFrom(points.data());
        CTriangulationOutput out;
        Triangularisation(points.data(), &figures, up, &out, 0, 0, 0, 0);
        faces += out.nFaces;
        out.Free();
        for (CFigure* f = figures.GetFirst(); f; f = figures.GetNext()) f->Free();
      }
    }
    s.counters["faces"] = faces;
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
  })->Unit(benchmark::kMillisecond);

  AddPair("3D text string of 64 characters vs FreeType decomposition and triangulation",
          "font3d_genString/64_chars_details4", "freetype_decompose_triangulate/64_chars_details4", 1.5);
}

const BenchSetup setup(Register);

}  // namespace
