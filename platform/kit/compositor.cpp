// The compositor: the strips, in-view windows, open menus and the tooltip drawn
// with OpenGL 3.3 core over the frame in the main window's back buffer, text
// from a FreeType glyph atlas. The GL state it touches is put back afterwards,
// since the layer's device caches its own.
#include <GL/gl.h>     // Required for: GL 1.x entry points
#include <GL/glext.h>  // Required for: GL 3.3 core entry points
#include <SDL2/SDL.h>  // Required for: SDL_GL_SwapWindow()
#include <ft2build.h>
#include FT_FREETYPE_H
#include <math.h>    // Required for: floor(), ceil(), sqrt(), trunc()
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: getenv(), malloc(), free()
#include <string.h>  // Required for: strlen(), strcmp(), memcpy()

#include <algorithm>  // Required for: std::find()
#include <vector>

#include "platform/kit/drive.h"
#include "platform/kit/layout.h"
#include "platform/kit/screen.h"
#include "platform/kit/window.h"

namespace kit {

namespace {

// ---- Font ----

enum { ATLAS_W = 512, ATLAS_H = 256, FIRST_CHAR = 32 };

struct Glyph {
  int left = 0, top = 0, w = 0, h = 0;  // bitmap placement from the pen, pixels
  double advance = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

char fontPath[4096] = "";
bool fontTried = false, fontLoaded = false;
Glyph glyphs[256];
unsigned char* atlas = nullptr;  // ATLAS_W x ATLAS_H coverage, until uploaded
double ascent = 10;

const char* const kFontPlaces[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"};

// Rasterises Latin-1 32 to 255 into the atlas; advances give text widths.
void LoadFont() {
  if (fontTried) return;
  fontTried = true;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) return;
  FT_Face face = nullptr;
  bool opened = fontPath[0] && !FT_New_Face(library, fontPath, 0, &face);
  for (const char* place : kFontPlaces)
    if (!opened) opened = !FT_New_Face(library, place, 0, &face);
  if (!opened || FT_Set_Pixel_Sizes(face, 0, TEXT_SIZE)) {
    if (opened) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return;
  }
  free(atlas);
  atlas = (unsigned char*)calloc(ATLAS_W * ATLAS_H, 1);
  ascent = face->size->metrics.ascender / 64.0;
  int x = 1, y = 1, rowH = 0;
  for (int c = FIRST_CHAR; c < 256; c++) {
    Glyph& g = glyphs[c];
    g = Glyph();
    if (c >= 127 && c < 160) continue;  // control codes
    if (FT_Load_Char(face, (FT_ULong)c, FT_LOAD_RENDER)) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& b = slot->bitmap;
    g.advance = slot->advance.x / 64.0;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.w = (int)b.width;
    g.h = (int)b.rows;
    if (x + g.w + 1 > ATLAS_W) {
      x = 1;
      y += rowH + 1;
      rowH = 0;
    }
    if (y + g.h + 1 > ATLAS_H || b.pixel_mode != FT_PIXEL_MODE_GRAY) {
      g.w = g.h = 0;
      continue;
    }
    for (int j = 0; j < g.h; j++)
      memcpy(atlas + (size_t)(y + j) * ATLAS_W + x, b.buffer + (ptrdiff_t)j * b.pitch, (size_t)g.w);
    g.u0 = (float)x / ATLAS_W;
    g.v0 = (float)y / ATLAS_H;
    g.u1 = (float)(x + g.w) / ATLAS_W;
    g.v1 = (float)(y + g.h) / ATLAS_H;
    x += g.w + 1;
    if (g.h > rowH) rowH = g.h;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  fontLoaded = true;
}

// ---- GL objects ----

bool Recording() {
  const char* gpu = getenv("VELMORA_GPU");
  return gpu && !strcmp(gpu, "record");
}

GLuint program = 0, vao = 0, vbo = 0, atlasTex = 0, frameTex = 0, imageTex = 0, fbo = 0, fboColor = 0;
GLint scaleLocation = -1;
int frameW = 0, frameH = 0, fboW = 0, fboH = 0;
bool haveFrame = false;
bool glFailed = false;
double lastRedraw = -1;

struct Vertex {
  float x, y, u, v, r, g, b, a, mode;
};
std::vector<Vertex> batch;
GLuint batchTexture = 0;

const char* const kVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec2 position;\n"
    "layout(location = 1) in vec2 uv;\n"
    "layout(location = 2) in vec4 color;\n"
    "layout(location = 3) in float mode;\n"
    "uniform vec2 scale;\n"
    "out vec2 vUv; out vec4 vColor; flat out int vMode;\n"
    "void main() {\n"
    "  gl_Position = vec4(position * scale - 1.0, 0.0, 1.0);\n"
    "  vUv = uv; vColor = color; vMode = int(mode + 0.5);\n"
    "}\n";
const char* const kFragment =
    "#version 330 core\n"
    "in vec2 vUv; in vec4 vColor; flat in int vMode;\n"
    "uniform sampler2D picture;\n"
    "out vec4 outColor;\n"
    "void main() {\n"
    "  if (vMode == 1) outColor = vec4(vColor.rgb, vColor.a * texture(picture, vUv).r);\n"
    "  else if (vMode == 2) outColor = texture(picture, vUv) * vColor;\n"
    "  else outColor = vColor;\n"
    "}\n";

GLuint Compile(GLenum type, const char* text) {
  const GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// The state the compositor changes, put back when it is done.
struct SavedState {
  GLint program, vao, arrayBuffer, activeTexture, texture0, sampler0, readFbo, drawFbo, viewport[4], scissorBox[4];
  GLint blendSrcRgb, blendDstRgb, blendSrcA, blendDstA, blendEqRgb, blendEqA, unpackAlign, packAlign, unpackRow;
  GLint packRow, polygonMode[2] = {GL_FILL, GL_FILL};
  GLboolean blend, depth, stencil, scissor, cull, colorMask[4], srgb;
};

void Save(SavedState* s) {
  glGetIntegerv(GL_CURRENT_PROGRAM, &s->program);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s->vao);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s->arrayBuffer);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &s->activeTexture);
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &s->texture0);
  glGetIntegerv(GL_SAMPLER_BINDING, &s->sampler0);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s->readFbo);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s->drawFbo);
  glGetIntegerv(GL_VIEWPORT, s->viewport);
  glGetIntegerv(GL_SCISSOR_BOX, s->scissorBox);
  glGetIntegerv(GL_BLEND_SRC_RGB, &s->blendSrcRgb);
  glGetIntegerv(GL_BLEND_DST_RGB, &s->blendDstRgb);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &s->blendSrcA);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &s->blendDstA);
  glGetIntegerv(GL_BLEND_EQUATION_RGB, &s->blendEqRgb);
  glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &s->blendEqA);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &s->unpackAlign);
  glGetIntegerv(GL_PACK_ALIGNMENT, &s->packAlign);
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &s->unpackRow);
  glGetIntegerv(GL_PACK_ROW_LENGTH, &s->packRow);
  glGetIntegerv(GL_POLYGON_MODE, s->polygonMode);
  s->blend = glIsEnabled(GL_BLEND);
  s->depth = glIsEnabled(GL_DEPTH_TEST);
  s->stencil = glIsEnabled(GL_STENCIL_TEST);
  s->scissor = glIsEnabled(GL_SCISSOR_TEST);
  s->cull = glIsEnabled(GL_CULL_FACE);
  s->srgb = glIsEnabled(GL_FRAMEBUFFER_SRGB);
  glGetBooleanv(GL_COLOR_WRITEMASK, s->colorMask);
}

void Enable(GLenum cap, GLboolean on) {
  if (on) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
}

void Restore(const SavedState& s) {
  glUseProgram((GLuint)s.program);
  glBindVertexArray((GLuint)s.vao);
  glBindBuffer(GL_ARRAY_BUFFER, (GLuint)s.arrayBuffer);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, (GLuint)s.texture0);
  glBindSampler(0, (GLuint)s.sampler0);
  glActiveTexture((GLenum)s.activeTexture);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)s.readFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)s.drawFbo);
  glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
  glScissor(s.scissorBox[0], s.scissorBox[1], s.scissorBox[2], s.scissorBox[3]);
  glBlendFuncSeparate((GLenum)s.blendSrcRgb, (GLenum)s.blendDstRgb, (GLenum)s.blendSrcA, (GLenum)s.blendDstA);
  glBlendEquationSeparate((GLenum)s.blendEqRgb, (GLenum)s.blendEqA);
  glPixelStorei(GL_UNPACK_ALIGNMENT, s.unpackAlign);
  glPixelStorei(GL_PACK_ALIGNMENT, s.packAlign);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, s.unpackRow);
  glPixelStorei(GL_PACK_ROW_LENGTH, s.packRow);
  glPolygonMode(GL_FRONT_AND_BACK, (GLenum)s.polygonMode[0]);
  Enable(GL_BLEND, s.blend);
  Enable(GL_DEPTH_TEST, s.depth);
  Enable(GL_STENCIL_TEST, s.stencil);
  Enable(GL_SCISSOR_TEST, s.scissor);
  Enable(GL_CULL_FACE, s.cull);
  Enable(GL_FRAMEBUFFER_SRGB, s.srgb);
  glColorMask(s.colorMask[0], s.colorMask[1], s.colorMask[2], s.colorMask[3]);
}

// The program, the vertex array and the textures, bound as they are made.
bool MakeGL() {
  const GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, kFragment);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    glFailed = true;
    return false;
  }
  program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    glDeleteProgram(program);
    program = 0;
    glFailed = true;
    return false;
  }
  scaleLocation = glGetUniformLocation(program, "scale");
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)(4 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)(8 * sizeof(float)));
  glGenTextures(1, &atlasTex);
  glGenTextures(1, &frameTex);
  glGenTextures(1, &imageTex);
  LoadFont();
  glBindTexture(GL_TEXTURE_2D, atlasTex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, ATLAS_W, ATLAS_H, 0, GL_RED, GL_UNSIGNED_BYTE, atlas);
  for (GLuint t : {atlasTex, frameTex, imageTex}) {
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t == imageTex ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t == imageTex ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }
  return true;
}

// Makes the program, the vertex array and the textures; the bindings this
// changes are put back, as whoever drew before keeps them (the OpenGL device
// caches its own and would write its attributes into our vertex array).
bool SetUpGL() {
  if (program) return true;
  if (glFailed) return false;
  SavedState saved;
  Save(&saved);
  const bool ok = MakeGL();
  Restore(saved);
  return ok;
}

// ---- Drawing ----

double pixelScale = 1;  // pixels per point
int targetW = 0, targetH = 0;

void Flush() {
  if (batch.empty()) return;
  glBindTexture(GL_TEXTURE_2D, batchTexture ? batchTexture : atlasTex);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(batch.size() * sizeof(Vertex)), batch.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, (GLsizei)batch.size());
  batch.clear();
}

struct Color {
  float r, g, b, a;
};

void Quad(double x, double y, double w, double h, Color c, float mode, float u0 = 0, float v0 = 0, float u1 = 0,
          float v1 = 0) {
  const float s = (float)pixelScale;
  const float x0 = (float)x * s, y0 = (float)y * s, x1 = (float)(x + w) * s, y1 = (float)(y + h) * s;
  // v0 is the picture's top row, drawn at the top (y1).
  const Vertex a = {x0, y1, u0, v0, c.r, c.g, c.b, c.a, mode}, b = {x1, y1, u1, v0, c.r, c.g, c.b, c.a, mode},
               d = {x0, y0, u0, v1, c.r, c.g, c.b, c.a, mode}, e = {x1, y0, u1, v1, c.r, c.g, c.b, c.a, mode};
  batch.insert(batch.end(), {a, b, d, b, e, d});
}

void Fill(const Rect& r, Color c) {
  if (batchTexture) {
    Flush();
    batchTexture = 0;
  }
  Quad(r.x, r.y, r.w, r.h, c, 0);
}

void Frame(const Rect& r, Color c) {
  Fill({r.x, r.y, r.w, 1}, c);
  Fill({r.x, r.y + r.h - 1, r.w, 1}, c);
  Fill({r.x, r.y, 1, r.h}, c);
  Fill({r.x + r.w - 1, r.y, 1, r.h}, c);
}

const Color kBlack = {0.05f, 0.05f, 0.05f, 1}, kGrey = {0.55f, 0.55f, 0.55f, 1}, kBorder = {0.55f, 0.55f, 0.55f, 1},
            kWhite = {1, 1, 1, 1}, kPanel = {0.93f, 0.93f, 0.93f, 1}, kTitle = {0.82f, 0.82f, 0.84f, 1},
            kStrip = {0.90f, 0.90f, 0.91f, 1}, kAccent = {0.22f, 0.47f, 0.86f, 1}, kSelection = {0.70f, 0.80f, 1.0f, 1},
            kTip = {1.0f, 1.0f, 0.82f, 1}, kTrack = {0.78f, 0.78f, 0.80f, 1};

// Draws text with its baseline at y from x on; glyphs past maxX are left out.
// Returns the pen's end.
double Text(const char* latin1, double x, double y, double maxX, Color c, double minX = -1e9) {
  if (!fontLoaded || !latin1) return x;
  if (batchTexture) {
    Flush();
    batchTexture = 0;
  }
  double pen = x;
  for (const unsigned char* p = (const unsigned char*)latin1; *p; p++) {
    const Glyph& g = glyphs[*p];
    if (pen + g.advance > maxX + 0.5) break;
    if (pen < minX - 0.5) {  // scrolled out on the left
      pen += g.advance;
      continue;
    }
    if (g.w && g.h) Quad(pen + g.left, y + g.top - g.h, g.w, g.h, c, 1, g.u0, g.v0, g.u1, g.v1);
    pen += g.advance;
  }
  return pen;
}

// Text in a rectangle: one line centred vertically, or wrapped at spaces from
// the top when the rectangle holds several lines.
void TextIn(const char* latin1, const Rect& r, Color c, bool wrap, bool centre = false) {
  const double lineH = TEXT_SIZE + 4;
  if (!wrap || r.h < 2 * lineH) {
    double x = r.x;
    if (centre) x = r.x + (r.w - TextWidth(latin1)) / 2;
    Text(latin1, x < r.x ? r.x : x, r.y + (r.h - TEXT_SIZE) / 2 + 2, r.x + r.w, c);
    return;
  }
  char line[4096];
  const char* p = latin1;
  double baseline = r.y + r.h - ascent - 2;
  while (*p && baseline >= r.y) {
    int n = 0, lastSpace = -1;
    while (p[n] && p[n] != '\n' && n < (int)sizeof line - 1) {
      line[n] = p[n];
      line[n + 1] = 0;
      if (TextWidth(line) > r.w && n > 0) break;
      if (p[n] == ' ') lastSpace = n;
      n++;
    }
    int take = n;
    if (p[n] && p[n] != '\n' && lastSpace > 0) take = lastSpace;
    memcpy(line, p, (size_t)take);
    line[take] = 0;
    Text(line, r.x, baseline, r.x + r.w, c);
    p += take;
    while (*p == ' ' || *p == '\n') p++;
    baseline -= lineH;
  }
}

void Picture(const unsigned char* pixels, int width, int height, const Rect& r) {
  if (!pixels || width <= 0 || height <= 0) return;
  Flush();
  glBindTexture(GL_TEXTURE_2D, imageTex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  batchTexture = imageTex;
  Quad(r.x, r.y, r.w, r.h, kWhite, 2, 0, 0, 1, 1);
  Flush();
  batchTexture = 0;
}

void Picture(const ImageView& v, const Rect& r) { Picture(v.pixels, v.width, v.height, r); }

// Drawing limited to a rectangle until Unclip.
void ClipTo(const Rect& r) {
  Flush();
  const double s = pixelScale;
  const int x0 = (int)floor(r.x * s), y0 = (int)floor(r.y * s);
  const int x1 = (int)ceil((r.x + r.w) * s), y1 = (int)ceil((r.y + r.h) * s);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0);
}

void Unclip() {
  Flush();
  glDisable(GL_SCISSOR_TEST);
}

Color Rgb(unsigned rgb) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, 1};
}

// A filled circle, one span a pixel row.
void Disc(double cx, double cy, double radius, Color c) {
  const double step = 1 / pixelScale;
  for (double y = cy - radius; y < cy + radius; y += step) {
    const double dy = y + step / 2 - cy;
    const double half = radius * radius - dy * dy;
    if (half <= 0) continue;
    const double dx = sqrt(half);
    Fill({cx - dx, y, 2 * dx, step}, c);
  }
}

// A vertical scroller: its track and thumb, when the content does not fit.
void Scroller(const Rect& track, double content, double visible, double scroll) {
  Rect thumb;
  if (!ThumbRect(track, content, visible, scroll, &thumb)) return;
  Fill(track, kStrip);
  Fill({thumb.x + 2, thumb.y, thumb.w - 4, thumb.h}, kGrey);
}

void DrawBrowser(const Browser& b, const Rect& r, bool focused) {
  Fill(r, kWhite);
  ClipTo({r.x + 1, r.y + 1, r.w - 2, r.h - 2});
  const Color ink = Rgb(b.textColor);
  char name[4096], cut[4096];
  for (int c = 0; c < b.columnCount && c < BROWSER_COLUMNS; c++) {
    const Rect col = BrowserColumnRect(b, r, c);
    if (col.x >= r.x + r.w || col.x + col.w <= r.x) continue;
    const int rows = b.RowCount(c);
    const bool scrolls = rows * (double)BROWSER_ROW_HEIGHT > r.h;
    const double textEnd = col.x + col.w - 4 - (scrolls ? SCROLLER_WIDTH : 0);
    const int first = (int)(b.scrollY[c] / BROWSER_ROW_HEIGHT);
    for (int i = first < 0 ? 0 : first; i < rows; i++) {
      const Rect row = BrowserRowRect(b, r, c, i);
      if (row.y + row.h <= r.y) break;
      void* item = b.ItemAt(c, i);
      if (!item) continue;
      const bool chosen = c == b.selectedColumn ? std::find(b.selectedRows.begin(), b.selectedRows.end(), i) !=
                                                      b.selectedRows.end()
                                                : b.selected[c] == i;
      if (chosen) Fill(row, c == b.selectedColumn && focused ? kSelection : kTrack);
      const unsigned char* icon = b.delegate.icon ? b.delegate.icon(b.context, item) : nullptr;
      if (icon)
        Picture(icon, BROWSER_ICON_SIZE, BROWSER_ICON_SIZE,
                {row.x + 4, row.y + trunc(row.h / 2 - 8), (double)BROWSER_ICON_SIZE, (double)BROWSER_ICON_SIZE});
      const bool folder = b.delegate.isLeaf && !b.delegate.isLeaf(b.context, item);
      if (folder) Text(">", textEnd - TextWidth(">"), row.y + (row.h - TEXT_SIZE) / 2 + 2, textEnd + 1, kGrey);
      NameToLatin1(b.delegate.name ? b.delegate.name(b.context, item) : "", name, sizeof name);
      CutToWidth(name, textEnd - (folder ? TextWidth(">") + 2 : 0) - (row.x + 22), cut, sizeof cut);
      Text(cut, row.x + 22, row.y + (row.h - TEXT_SIZE) / 2 + 2, textEnd, ink);
    }
    Fill({col.x + col.w - 1, r.y, 1, r.h}, kTrack);  // the column's edge
    Scroller(BrowserScrollerRect(b, r, c), rows * (double)BROWSER_ROW_HEIGHT, r.h, b.scrollY[c]);
  }
  Unclip();
  Frame(r, kBorder);
}

void DrawPath(const PathControl& p, const Rect& r, Color ink) {
  Fill(r, kPanel);
  ClipTo({r.x + 1, r.y + 1, r.w - 2, r.h - 2});
  char name[4096];
  for (int i = 0, n = p.ComponentCount(); i < n; i++) {
    const Rect seg = PathSegmentRect(p, r, i);
    PathSegmentName(p, i, name, sizeof name);
    const double baseline = r.y + (r.h - TEXT_SIZE) / 2 + 2;
    Text(name, seg.x + 4, baseline, seg.x + seg.w, ink);
    if (i + 1 < n) Text(">", seg.x + seg.w + 3, baseline, seg.x + seg.w + PATH_SEPARATOR_WIDTH, kGrey);
  }
  Unclip();
  Frame(r, kBorder);
}

// Wrapped lines of a text shown from the top of in, moved up by scroll, with
// the selection s0 to s1 and the caret when focused.
void DrawLines(const char* text, const std::vector<TextLine>& lines, const Rect& in, double scroll, int s0, int s1,
               int caret, bool focused, Color ink) {
  ClipTo(in);
  const int caretLine = TextViewLineOf(lines, caret);
  char shown[4096];
  for (int i = (int)(scroll / TEXT_LINE_HEIGHT); i < (int)lines.size(); i++) {
    if (i < 0) continue;
    const double top = in.y + in.h + scroll - (double)i * TEXT_LINE_HEIGHT;
    if (top <= in.y) break;
    const TextLine& line = lines[i];
    int n = line.end - line.start;
    if (n > (int)sizeof shown - 1) n = (int)sizeof shown - 1;
    for (int k = 0; k < n; k++) {
      const char ch = text[line.start + k];
      shown[k] = ch == '\t' ? ' ' : ch;
    }
    shown[n] = 0;
    const int a = s0 > line.start ? s0 : line.start, b = s1 < line.start + n ? s1 : line.start + n;
    if (focused && a < b)
      Fill({in.x + TextWidthN(shown, a - line.start), top - TEXT_LINE_HEIGHT,
            TextWidthN(shown, b - line.start) - TextWidthN(shown, a - line.start), (double)TEXT_LINE_HEIGHT},
           kSelection);
    Text(shown, in.x, top - TEXT_LINE_HEIGHT + 4, in.x + in.w + 8, ink);
    if (focused && s0 == s1 && i == caretLine)
      Fill({in.x + TextWidthN(shown, caret - line.start), top - TEXT_LINE_HEIGHT + 1, 1, TEXT_LINE_HEIGHT - 2.0},
           kBlack);
  }
  Unclip();
}

void DrawTextView(const TextView& v, const Rect& r, bool focused, Color ink) {
  Fill(r, kWhite);
  const Rect in = TextViewTextRect(r);
  std::vector<TextLine> lines;
  TextViewLines(v, in.w, &lines);
  DrawLines(v.text.c_str(), lines, in, v.scroll, v.SelectionStart(), v.SelectionEnd(), v.caret, focused, ink);
  Scroller({r.x + r.w - SCROLLER_WIDTH - 1, r.y + 1, (double)SCROLLER_WIDTH, r.h - 2},
           (double)lines.size() * TEXT_LINE_HEIGHT, in.h, v.scroll);
  Frame(r, kBorder);
}

void DrawTable(const TableView& t, const Rect& r, Color ink) {
  Fill(r, kWhite);
  const int rows = t.NumberOfRows();
  const bool scrolls = rows * (double)TABLE_ROW_HEIGHT > t.RowsHeight();
  ClipTo({r.x + 1, r.y + 1, r.w - 2, t.RowsHeight() - 1});
  const int first = (int)(t.scroll / TABLE_ROW_HEIGHT);
  for (int i = first < 0 ? 0 : first; i < rows; i++) {
    const Rect row = TableRowRect(t, r, i);
    if (row.y + row.h <= r.y) break;
    if (t.IsRowSelected(i) || (t.selectedRows.empty() && i == t.selectedRow)) Fill(row, kSelection);
    const char* text = t.rowText ? t.rowText(t.dataSource, &t, i) : nullptr;
    if (text) TextIn(text, {row.x + 4, row.y, row.w - 8 - (scrolls ? SCROLLER_WIDTH : 0), row.h}, ink, false);
  }
  Unclip();
  Scroller(TableScrollerRect(t, r), rows * (double)TABLE_ROW_HEIGHT, t.RowsHeight(), t.scroll);
  Frame(r, kBorder);
}

void DrawControl(const DialogWindow* w, const Control* c) {
  if (c->hidden) return;
  const Rect r = ControlRectInView(w, c);
  const Color ink = c->enabled ? kBlack : kGrey;
  switch (c->kind) {
    case KIND_LABEL:
    case KIND_TEXT_FIELD: {
      const TextField* f = static_cast<const TextField*>(c);
      if (f->drawsBackground) Fill(r, kWhite);
      if (f->bezeled) Frame(r, kBorder);
      const Rect in = {r.x + 4, r.y, r.w - 8, r.h};
      const bool focused = w == KeyWindow() && w->focus == c && f->editable;
      if (c->kind == KIND_LABEL || !f->editable) {
        TextIn(f->value, in, ink, true);
        break;
      }
      if (FieldWraps(*f)) {
        const Rect text = FieldTextRect(r);
        std::vector<TextLine> lines;
        WrapLines(f->value, (int)strlen(f->value), text.w, &lines);
        DrawLines(f->value, lines, text, WrappedFieldScroll(*f, lines, text.h), f->SelectionStart(), f->SelectionEnd(),
                  f->caret, focused, ink);
        break;
      }
      // One line, moved left so that the caret stays in.
      const int length = (int)strlen(f->value);
      const int s0 = f->SelectionStart() < length ? f->SelectionStart() : length;
      const int s1 = f->SelectionEnd() < length ? f->SelectionEnd() : length;
      const double x0 = in.x - FieldScroll(f, in.w);
      if (focused && s0 < s1) {
        double a = x0 + TextWidthN(f->value, s0), b = x0 + TextWidthN(f->value, s1);
        if (a < in.x) a = in.x;
        if (b > in.x + in.w) b = in.x + in.w;
        if (b > a) Fill({a, r.y + 3, b - a, r.h - 6}, kSelection);
      }
      Text(f->value, x0, in.y + (in.h - TEXT_SIZE) / 2 + 2, in.x + in.w, ink, in.x);
      if (focused && s0 == s1) Fill({x0 + TextWidthN(f->value, s0), r.y + 3, 1, r.h - 6}, kBlack);
      break;
    }
    case KIND_BUTTON: {
      Fill(r, kWhite);
      Frame(r, kBorder);
      TextIn(static_cast<const Button*>(c)->title, r, ink, false, true);
      break;
    }
    case KIND_CHECK_BOX: {
      const Button* b = static_cast<const Button*>(c);
      const Rect box = {r.x, r.y + (r.h - 14) / 2, 14, 14};
      Fill(box, kWhite);
      Frame(box, kBorder);
      if (b->state) Fill({box.x + 3, box.y + 3, 8, 8}, kAccent);
      TextIn(b->title, {r.x + 20, r.y, r.w - 20, r.h}, ink, false);
      break;
    }
    case KIND_SLIDER: {
      const Slider* s = static_cast<const Slider*>(c);
      const double range = s->maxValue - s->minValue;
      double f = range > 0 ? (s->value - s->minValue) / range : 0;
      f = f < 0 ? 0 : f > 1 ? 1 : f;
      Fill({r.x, r.y + r.h / 2 - 2, r.w, 4}, kTrack);
      Fill({r.x + f * r.w - 5, r.y + r.h / 2 - 7, 10, 14}, c->enabled ? kAccent : kGrey);
      break;
    }
    case KIND_PROGRESS: {
      const ProgressIndicator* p = static_cast<const ProgressIndicator*>(c);
      Fill(r, kTrack);
      Fill({r.x, r.y, r.w * p->Fraction(), r.h}, kAccent);
      break;
    }
    case KIND_BOX: {
      const Box* b = static_cast<const Box*>(c);
      Frame(r, kBorder);
      if (b->title[0]) Text(b->title, r.x + 6, r.y + r.h - TEXT_SIZE - 2, r.x + r.w, ink);
      break;
    }
    case KIND_IMAGE:
      Picture(*static_cast<const ImageView*>(c), r);
      break;
    case KIND_TABLE:
      DrawTable(*static_cast<const TableView*>(c), r, ink);
      break;
    case KIND_BROWSER:
      DrawBrowser(*static_cast<const Browser*>(c), r, w == KeyWindow() && w->focus == c);
      break;
    case KIND_SCROLL:
      Fill(r, kWhite);
      Frame(r, kBorder);
      break;
    case KIND_PATH:
      DrawPath(*static_cast<const PathControl*>(c), r, ink);
      break;
    case KIND_RADIO: {
      const Button* b = static_cast<const Button*>(c);
      const double cx = r.x + 7, cy = r.y + r.h / 2;
      Disc(cx, cy, 7, kBorder);
      Disc(cx, cy, 6, kWhite);
      if (b->state) Disc(cx, cy, 3.5, c->enabled ? kAccent : kGrey);
      TextIn(b->title, {r.x + 20, r.y, r.w - 20, r.h}, ink, false);
      break;
    }
    case KIND_TEXT_VIEW:
      DrawTextView(*static_cast<const TextView*>(c), r, w == KeyWindow() && w->focus == c, ink);
      break;
    default:
      break;
  }
}

void DrawWindow(const DialogWindow* w) {
  const Rect content = WindowRectInView(w);
  const Rect frame = WindowFrameInView(w);
  Fill({frame.x + 3, frame.y - 3, frame.w, frame.h}, {0, 0, 0, 0.25f});  // shadow
  Fill(content, kPanel);
  const Rect bar = {frame.x, content.y + content.h, frame.w, (double)TITLE_BAR_HEIGHT};
  Fill(bar, w == KeyWindow() ? kTitle : kStrip);
  Frame(frame, kBorder);
  const Rect box = CloseBoxRect(w);
  Fill(box, {0.85f, 0.35f, 0.30f, 1});
  TextIn(w->title, {bar.x + 24, bar.y, bar.w - 30, bar.h}, kBlack, false, true);
  for (int i = 0; i < w->viewCount; i++) DrawControl(w, w->views[i]);
}

void DrawMenu(const OpenMenuPlace& p) {
  const Rect m = MenuRect(p);
  Fill({m.x + 3, m.y - 3, m.w, m.h}, {0, 0, 0, 0.25f});
  Fill(m, kWhite);
  Frame(m, kBorder);
  for (int i = 0; i < p.menu->count; i++) {
    const MenuItem& item = p.menu->items[i];
    const Rect r = MenuItemRect(p, i);
    if (item.separator) {
      Fill({r.x + 4, r.y + r.h / 2, r.w - 8, 1}, kTrack);
      continue;
    }
    const bool lit = i == p.highlighted && item.Enabled();
    if (lit) Fill({r.x + 1, r.y, r.w - 2, r.h}, kAccent);
    const Color ink = lit ? kWhite : item.Enabled() ? kBlack : kGrey;
    if (item.state) Text("\xD7", r.x + 6, r.y + 5, r.x + 20, ink);
    TextIn(item.title, {r.x + 20, r.y, r.w - 30, r.h}, ink, false);
    if (item.submenu) Text(">", r.x + r.w - 14, r.y + 5, r.x + r.w, ink);
  }
}

void DrawStrips() {
  double vw = 0, vh = 0;
  ViewSize(&vw, &vh);
  if (ToolbarStripHeight() > 0) {
    Toolbar* bar = MainToolbar();
    Fill({0, vh, vw, ToolbarStripHeight()}, kStrip);
    Fill({0, vh, vw, 1}, kBorder);
    for (int i = 0; i < bar->count; i++) {
      const ToolbarItem& item = bar->items[i];
      const Rect r = ToolbarItemRect(i);
      if (item.width > 0) {
        // The picture says the state; a pressed item also sits in a sunk frame.
        if (item.state == 1) Fill(r, kTrack);
        Picture(item.pixels, item.width, item.height,
                {r.x + (r.w - item.width) / 2, r.y + (r.h - item.height) / 2, (double)item.width, (double)item.height});
        if (item.state == 1) Frame(r, kBorder);
        continue;
      }
      const bool on = item.enabled && item.action;
      Fill(r, kWhite);
      Frame(r, kBorder);
      TextIn(item.label, r, on ? kBlack : kGrey, false, true);
    }
  }
  if (MenuStripHeight() > 0) {
    Menu* menu = MainMenu();
    const double y = vh + ToolbarStripHeight();
    Fill({0, y, vw, MenuStripHeight()}, kStrip);
    Fill({0, y, vw, 1}, kBorder);
    for (int i = 0; i < menu->count; i++) {
      const Rect r = StripItemRect(i);
      const bool open = OpenMenuCount() && OpenMenuAt(0)->menu == menu->items[i].submenu && menu->items[i].submenu;
      if (open) Fill(r, kAccent);
      TextIn(menu->items[i].title, r, open ? kWhite : menu->items[i].Enabled() ? kBlack : kGrey, false, true);
    }
  }
}

void DrawOverlays() {
  DrawStrips();
  // The tooltip belongs to the view: windows and menus go over it.
  if (ToolTipShown()) {
    const Rect r = ToolTipRect();
    Fill(r, kTip);
    Frame(r, kBorder);
    TextIn(ToolTipText(), {r.x + 6, r.y, r.w - 8, r.h}, kBlack, false);
  }
  for (int i = 0; i < WindowCount(); i++) DrawWindow(WindowAt(i));
  for (int i = 0; i < OpenMenuCount(); i++) DrawMenu(*OpenMenuAt(i));
  Flush();
}

// Sets the state for drawing into the bound framebuffer of w x h pixels.
void Begin(int w, int h) {
  targetW = w;
  targetH = h;
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_FRAMEBUFFER_SRGB);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_BLEND);
  glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program);
  glBindVertexArray(vao);
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, 0);
  glUniform1i(glGetUniformLocation(program, "picture"), 0);
  glUniform2f(scaleLocation, 2.0f / (float)w, 2.0f / (float)h);
  batchTexture = 0;
}

// The saved frame over the whole target.
void DrawFrameCopy() {
  if (!haveFrame) {
    glClearColor(64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }
  glDisable(GL_BLEND);
  batchTexture = frameTex;
  const double s = pixelScale;
  // The copy's rows run bottom first, as GL reads them.
  Quad(0, 0, targetW / s, targetH / s, kWhite, 2, 0, 1, 1, 0);
  Flush();
  batchTexture = 0;
  glEnable(GL_BLEND);
}

bool Ready() {
  if (Recording() || !MainGLContext() || !MainWindow()) return false;
  return SetUpGL();
}

// Pixels per point of the main window.
double ScaleOfWindow() {
  int pw = 0, ph = 0;
  MainWindowPixelSize(&pw, &ph);
  double vw = 0, vh = 0;
  ViewSize(&vw, &vh);
  return vw > 0 && pw > 0 ? pw / vw : 1;
}

bool frameStale = false;  // a frame was shown without being kept

bool AnythingShown() {
  return WindowCount() || OpenMenuCount() || ToolTipShown() || MenuStripHeight() > 0 || ToolbarStripHeight() > 0;
}

bool (*frameSource)(void*) = nullptr;
void* frameSourceContext = nullptr;
double lastPresent = -1;

// Copies the window's back buffer into the kept frame.
void KeepFrame(int w, int h) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, frameTex);
  if (w != frameW || h != frameH) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    frameW = w;
    frameH = h;
  }
  glReadBuffer(GL_BACK);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
  haveFrame = true;
  frameStale = false;
}

// A frame shown without being kept: drawn again by the source and kept, else
// forgotten (it redraws grey).
void RecoverFrame(int w, int h) {
  if (!frameStale && haveFrame) return;
  frameStale = false;
  haveFrame = false;
  if (!frameSource) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const bool drawn = frameSource(frameSourceContext);
  if (drawn) KeepFrame(w, h);
}

}  // namespace

double TextWidth(const char* latin1) {
  LoadFont();
  if (!latin1) return 0;
  if (!fontLoaded) return 7.0 * (double)strlen(latin1);
  double w = 0;
  for (const unsigned char* p = (const unsigned char*)latin1; *p; p++) w += glyphs[*p].advance;
  return w;
}

double CharWidth(unsigned char c) {
  LoadFont();
  if (c == '\t') c = ' ';
  return fontLoaded ? glyphs[c].advance : 7.0;
}

double TextWidthN(const char* latin1, int n) {
  LoadFont();
  double w = 0;
  for (int i = 0; latin1 && i < n && latin1[i]; i++)
    w += fontLoaded ? glyphs[(unsigned char)latin1[i]].advance : 7.0;
  return w;
}

double FieldScroll(const TextField* f, double width) {
  // As little as keeps the caret in, and no room left empty on the right.
  const int length = (int)strlen(f->value);
  const double caret = TextWidthN(f->value, f->caret < length ? f->caret : length);
  const double room = width - 2 > 0 ? width - 2 : 0;
  double s = f->scroll;
  if (caret - s > room) s = caret - room;
  if (caret < s) s = caret;
  const double all = TextWidthN(f->value, length);
  if (all - s < room) s = all - room;
  if (s < 0) s = 0;
  f->scroll = s;
  return s;
}

void SetFrameSource(bool (*redraw)(void* context), void* context) {
  frameSource = redraw;
  frameSourceContext = context;
}

void SetInterfaceFont(const char* path) {
  snprintf(fontPath, sizeof fontPath, "%s", path ? path : "");
  fontTried = fontLoaded = false;
  if (program && atlasTex) {  // new glyphs for the atlas already on the GPU
    LoadFont();
    GLint old = 0, alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &old);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glBindTexture(GL_TEXTURE_2D, atlasTex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, ATLAS_W, ATLAS_H, 0, GL_RED, GL_UNSIGNED_BYTE, atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, (GLuint)old);
  }
}

void ComposeWindows(void*) {
  if (!Ready()) return;
  lastPresent = ClockSeconds();
  if (!AnythingShown() && !DriveCaptureDue()) {  // the frame shows as it is
    frameStale = true;
    return;
  }
  SavedState saved;
  Save(&saved);
  int w = 0, h = 0;
  MainWindowPixelSize(&w, &h);
  if (w > 0 && h > 0) {
    pixelScale = ScaleOfWindow();
    // Keep the frame as the layer left it, for redraws and captures.
    KeepFrame(w, h);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    Begin(w, h);
    DrawOverlays();
  }
  Restore(saved);
}

void RedrawWindows() {
  if (!Ready()) return;
  const double now = ClockSeconds();
  if (lastPresent >= 0 && now - lastPresent < 0.05 && now >= lastPresent) return;
  if (lastRedraw >= 0 && now - lastRedraw < 1.0 / 60 && now >= lastRedraw) return;
  lastRedraw = now;
  int w = 0, h = 0;
  MainWindowPixelSize(&w, &h);
  if (w > 0 && h > 0) RecoverFrame(w, h);  // before the state is saved: the source's device keeps its own
  SavedState saved;
  Save(&saved);
  if (w > 0 && h > 0) {
    pixelScale = ScaleOfWindow();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Begin(w, h);
    DrawFrameCopy();
    DrawOverlays();
    SwapMainWindow();
  }
  Restore(saved);
}

unsigned char* CaptureWindow(int* width, int* height) {
  *width = *height = 0;
  if (!Ready()) return nullptr;
  int w = 0, h = 0;
  MainWindowPixelSize(&w, &h);
  if (w <= 0 || h <= 0) return nullptr;
  unsigned char* rgba = (unsigned char*)malloc((size_t)w * (size_t)h * 4);
  if (!rgba) return nullptr;
  RecoverFrame(w, h);
  if (!haveFrame) {
    free(rgba);
    return nullptr;
  }
  SavedState saved;
  Save(&saved);
  pixelScale = ScaleOfWindow();
  if (!fbo) {
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &fboColor);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  if (w != fboW || h != fboH) {
    glBindRenderbuffer(GL_RENDERBUFFER, fboColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fboColor);
    fboW = w;
    fboH = h;
  }
  Begin(w, h);
  DrawFrameCopy();
  DrawOverlays();
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  Restore(saved);
  // Top row first.
  std::vector<unsigned char> row((size_t)w * 4);
  for (int j = 0; j < h / 2; j++) {
    unsigned char* a = rgba + (size_t)j * w * 4;
    unsigned char* b = rgba + (size_t)(h - 1 - j) * w * 4;
    memcpy(row.data(), a, row.size());
    memcpy(a, b, row.size());
    memcpy(b, row.data(), row.size());
  }
  for (size_t i = 3; i < (size_t)w * h * 4; i += 4) rgba[i] = 255;
  *width = w;
  *height = h;
  return rgba;
}

}  // namespace kit
