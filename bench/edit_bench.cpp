// The in-view text library: the script editor's glyph strip beside a plain
// FreeType rendering of the same 223 glyphs halved; one typed character in a
// 1 MiB, 30,000-line script beside a std::string insert and a memchr line table.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/text/clipboard.h"
#include "editor/text/edit.h"
#include "editor/toolkit/fontgen.h"
#include "pairs.h"

namespace {

const char* kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Peer: each glyph rendered at 80 pixels an em into a strip, then halved by 2 x 2
// averaging.
unsigned char* PlainStrip(FT_Library lib, int* w, int* h) {
  FT_Face face;
  if (FT_New_Face(lib, kMono, 0, &face)) return nullptr;
  FT_Set_Char_Size(face, 40 * 128, 0, 0, 0);
  const int H = 100;
  int W = 0;
  for (int c = 0x21; c <= 0xFF; ++c)
    if (!FT_Load_Char(face, c, FT_LOAD_DEFAULT)) W += (int)(face->glyph->advance.x >> 6) + 4;
  W += W & 1;
  std::vector<unsigned char> grey((size_t)W * H);
  int pen = 0;
  for (int c = 0x21; c <= 0xFF; ++c) {
    if (FT_Load_Char(face, c, FT_LOAD_RENDER)) continue;
    const FT_Bitmap& bm = face->glyph->bitmap;
    int top = 80 - face->glyph->bitmap_top;
    for (unsigned r = 0; r < bm.rows; ++r)
      for (unsigned x = 0; x < bm.width; ++x) {
        int yy = top + (int)r, xx = pen + face->glyph->bitmap_left + (int)x;
        if (yy >= 0 && yy < H && xx >= 0 && xx < W) grey[(size_t)yy * W + xx] = bm.buffer[r * bm.pitch + x];
      }
    pen += (int)(face->glyph->advance.x >> 6) + 4;
  }
  FT_Done_Face(face);
  *w = W / 2, *h = H / 2;
  unsigned char* out = (unsigned char*)malloc((size_t)*w * *h * 4);
  for (int j = 0; j < *h; ++j)
    for (int i = 0; i < *w; ++i) {
      const unsigned char* a = &grey[(size_t)(2 * j) * W + 2 * i];
      unsigned char v = (unsigned char)((a[0] + a[1] + a[W] + a[W + 1]) / 4);
      unsigned char* p = out + ((size_t)j * *w + i) * 4;
      p[0] = p[1] = p[2] = 255;
      p[3] = v;
    }
  return out;
}

// 30,000 lines of 34 characters (about 1 MiB) with the usual mix of code.
std::string Script() {
  std::string s;
  s.reserve(1048576);
  for (int line = 0; line < 30000; ++line) {
    char buf[64];
    if (line % 50 == 0)
      snprintf(buf, sizeof buf, "void step%05d(int a) // part %05d", line, line);
    else if (line % 50 == 1 || line % 50 == 49)
      snprintf(buf, sizeof buf, "%-33s", line % 50 == 1 ? "{" : "}");
    else
      snprintf(buf, sizeof buf, "  value%05d = value%05d + 1;    ", line, line + 1);
    s.append(buf, 33);
    s += '\n';
  }
  return s;
}

void Register() {
  benchmark::RegisterBenchmark("edit_font_generate/editor_strip", [](benchmark::State& s) {
    for (auto _ : s) {
      CFont2DGenerator gen;
      gen.init();
      gen.setParams(1, 0xFFFFFF), gen.setParams(8, 0x323232), gen.setParams(2, 40), gen.setParams(11, 2);
      gen.setParams(5, 2), gen.setParams(6, 0x40004), gen.setParams(13, 150);
      gen.load(kMono);
      unsigned char* strip = gen.generate();
      benchmark::DoNotOptimize(strip);
      free(strip);
      gen.Free();
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("freetype_strip_halved/editor_strip", [](benchmark::State& s) {
    for (auto _ : s) {
      FT_Library lib;
      FT_Init_FreeType(&lib);
      int w, h;
      unsigned char* strip = PlainStrip(lib, &w, &h);
      benchmark::DoNotOptimize(strip);
      free(strip);
      FT_Done_FreeType(lib);
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("Script editor glyph strip vs FreeType strip halved", "edit_font_generate/editor_strip",
          "freetype_strip_halved/editor_strip", 2.5);

  static const std::string script = Script();
  benchmark::RegisterBenchmark("edit_type_character/1MiB_script", [](benchmark::State& s) {
    Edit* ed = new Edit;
    ed->setText(script.c_str());
    const int middle = ed->textLength / 2;
    for (auto _ : s) {
      ed->cursorOffset = middle;
      ed->backupundo();
      ed->InsertCar('x', 1);  // insertion and line rebuild
      s.PauseTiming();
      ed->undo();  // back to the same text, dropping the step
      s.ResumeTiming();
    }
    s.counters["lines"] = ed->lineCount;
    delete ed;
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("string_insert_memchr_lines/1MiB_script", [](benchmark::State& s) {
    std::string text = script;
    std::vector<const char*> starts;
    starts.reserve(40000);
    const size_t middle = text.size() / 2;
    for (auto _ : s) {
      text.insert(middle, 1, 'x');
      starts.clear();
      const char* p = text.data();
      const char* end = p + text.size();
      starts.push_back(p);
      while ((p = (const char*)memchr(p, '\n', (size_t)(end - p)))) starts.push_back(++p);
      benchmark::DoNotOptimize(starts.data());
      s.PauseTiming();
      text.erase(middle, 1);
      s.ResumeTiming();
    }
  })->Unit(benchmark::kMicrosecond);
  AddPair("One typed character in a 1 MiB script vs string insert and memchr lines",
          "edit_type_character/1MiB_script", "string_insert_memchr_lines/1MiB_script", 10);
}

const BenchSetup setup(Register);

}  // namespace
