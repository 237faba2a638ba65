// The scripts' text console: the grid, its cursor and scroll window, the
// writes and scrolls, the readers, and its drawing over the view.
#include "scriptapi/data/console.h"

#include <math.h>
#include <string.h>

#include <string>

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY, LEVELEDIT_TIME_DT
#include "editor/toolkit/fonte.h"   // Required for: Fonte, Rfont
#include "render/api.h"             // Required for: Render
#include "script/expression.h"      // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"

int console_w = 100, console_h = 75;
unsigned char console_chars[CONSOLE_MAX * CONSOLE_MAX];
unsigned int console_colors[CONSOLE_MAX * CONSOLE_MAX];
unsigned int console_backs[CONSOLE_MAX * CONSOLE_MAX];
float console_color[4], console_back[4];
int console_x, console_y;
int interval_x1 = 0, interval_x2 = 100, interval_y1 = 0, interval_y2 = 75;
float tempo_cursor_console;
Fonte* (*ConsoleFontHook)() = nullptr;

namespace {

const char kScanFormat[] = "Error in scan format variables.";
enum { TEXTURE_PLAIN = 1023 };

// Bytes drawn for console bytes of 128 or more (the first match counts).
const unsigned char kAccentIn[18] = {0xC8, 0xCB, 0xC1, 0xD8, 0x1A, 0xCD, 0xDA, 0xD3, 0xD9,
                                     0xCE, 0xB8, 0xD4, 0xC6, 0xD2, 0xC0, 0xC1, 0xE8, 0xE9};
const unsigned char kAccentOut[18] = {0xE9, 0xE8, 0xE7, 0xF9, 0xE2, 0xEA, 0xFB, 0xEE, 0xF4,
                                      0xEB, 0xFC, 0xEF, 0xF6, 0xF1, 0xBF, 0xC0, 0xC8, 0xC9};

bool Blank(unsigned char c) { return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// One channel of a packed colour: int(c x 255) in a byte; 0 for NaN or infinities.
unsigned int Channel(float c) {
  if (!std::isfinite(c)) return 0;
  const float v = c * 255.0f;
  if (v <= -2147483648.0f || v >= 2147483647.0f) return 0;
  return (unsigned int)(int)v & 0xffu;
}

unsigned int Fore() {
  return Channel(console_color[0]) | Channel(console_color[1]) << 8 | Channel(console_color[2]) << 16;
}

unsigned int Back() {
  return Channel(console_back[0]) | Channel(console_back[1]) << 8 | Channel(console_back[2]) << 16 |
         Channel(console_back[3]) << 24;
}

bool Inside(long long x, long long y) { return x >= 0 && y >= 0 && x < console_w && y < console_h; }
int Index(int x, int y) { return x + y * console_w; }

void Clear(int k) {
  console_chars[k] = 0;
  console_colors[k] = Fore();
  console_backs[k] = Back();
}

void Move(int to, int from) {
  console_chars[to] = console_chars[from];
  console_colors[to] = console_colors[from];
  console_backs[to] = console_backs[from];
}

// Rows 1 to h-1 up one row, the last row cleared; the window is ignored.
void ScrollGrid() {
  const int w = console_w, h = console_h;
  for (int k = 0; k < (h - 1) * w; ++k) Move(k, k + w);
  for (int k = (h - 1) * w; k < h * w; ++k) Clear(k);
}

void Put(unsigned char c) {
  if (Inside(console_x, console_y)) {
    const int k = Index(console_x, console_y);
    console_chars[k] = c;
    console_colors[k] = Fore();
    console_backs[k] = Back();
  }
  if (console_x < 0x7fffffff) ++console_x;
  if (console_x == console_w) {
    console_x = 0;
    if (console_y < 0x7fffffff) ++console_y;
    if (console_y == console_h) {
      ScrollGrid();
      console_y = console_h - 1;
    }
  }
}

// The scroll window within the grid.
void Window(int* x1, int* x2, int* y1, int* y2) {
  auto clamp = [](int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; };
  *x1 = clamp(interval_x1, console_w);
  *x2 = clamp(interval_x2, console_w);
  *y1 = clamp(interval_y1, console_h);
  *y2 = clamp(interval_y2, console_h);
}

// The cursor brought into the grid and stored back.
void ClampCursor() {
  if (console_x < 0) console_x = 0;
  if (console_y < 0) console_y = 0;
  if (console_x >= console_w) console_x = console_w - 1;
  if (console_y >= console_h) console_y = console_h - 1;
}

float Unit(int v) { return float(v) / 255.0f; }

// A named char array, or null: the scan-format refusal and *fail -1 (0 when
// an error was pending) for a missing one, *fail 0 for another type.
Variable* Target(Program* program, const Variable* args, int i, const char* name, int* fail) {
  Fonction* f = ScriptCallingFunction(program);
  const char* text = ArgText(args, i);
  Variable* v = f && text[0] ? f->QuelleVar(text) : nullptr;
  *fail = 0;
  if (!v) {
    if (SCRIPT_RUNTIME_ERROR == nullptr) *fail = -1;
    ScriptRefuse(name, kScanFormat);
    return nullptr;
  }
  return v->type == VAR_STRING && v->text && v->size > 0 && !v->literal ? v : nullptr;
}

void Write(Variable* v, const std::string& text) {
  const size_t n = text.size() < size_t(v->size) - 1 ? text.size() : size_t(v->size) - 1;
  memcpy(v->text, text.data(), n);
  v->text[n] = 0;
}

void Draw(int show, float x0, float y0, float width, float height) {
  const float cw = width / float(console_w), ch = height / float(console_h);
  Render.SetParams(1, 0);
  Render.SetParams(6, 1);
  for (int y = 0; y < console_h; ++y) {
    for (int x = 0; x < console_w; ++x) {
      const unsigned int b = console_backs[Index(x, y)];
      Render.SetTexture(TEXTURE_PLAIN);
      Render.Quad(x0 + float(x) * cw, y0 + float(y) * ch, cw, ch, 0, 0, 1, 1, Unit(b & 0xff), Unit(b >> 8 & 0xff),
                  Unit(b >> 16 & 0xff), Unit(b >> 24 & 0xff));
    }
  }
  Fonte* font = ConsoleFontHook ? ConsoleFontHook() : &Rfont;
  if (!font) font = &Rfont;
  const float scale = Rfont.bitmapHeight > 0 ? 0.83f * ch / float(Rfont.bitmapHeight) : 0.0f;
  for (int y = 0; y < console_h && scale > 0; ++y) {
    for (int x = 0; x < console_w; ++x) {
      const int k = Index(x, y);
      unsigned char c = console_chars[k];
      if (Blank(c)) continue;
      if (c >= 128) {
        for (int a = 0; a < 18; ++a) {
          if (kAccentIn[a] == c) {
            c = kAccentOut[a];
            break;
          }
        }
      }
      const char text[2] = {char(c), 0};
      const unsigned int f = console_colors[k];
      font->AffString_c2(x0 + float(x) * cw + cw / 2, y0 + float(y) * ch, text, Unit(f & 0xff), Unit(f >> 8 & 0xff),
                         Unit(f >> 16 & 0xff), scale);
    }
  }
  tempo_cursor_console += LEVELEDIT_TIME_DT;
  if (tempo_cursor_console > 50) tempo_cursor_console -= 50;
  if (tempo_cursor_console > 25 && show) {
    Render.SetTexture(TEXTURE_PLAIN);
    Render.Quad(x0 + float(console_x) * cw, y0 + float(console_y) * ch, cw, ch, 0, 0, 1, 1, 1, 1, 1, 0.5f);
  }
  Render.SetParams(1, 1);
  Render.SetParams(6, 0);
}

}  // namespace

void ResetConsole() {
  console_w = 100;
  console_h = 75;
  memset(console_chars, 0, sizeof console_chars);
  memset(console_colors, 0, sizeof console_colors);
  memset(console_backs, 0, sizeof console_backs);
  memset(console_color, 0, sizeof console_color);
  memset(console_back, 0, sizeof console_back);
  console_x = console_y = 0;
  interval_x1 = interval_y1 = 0;
  interval_x2 = 100;
  interval_y2 = 75;
  tempo_cursor_console = 0;
}

int script_init_console(Variable* args) {
  // A size below 1 keeps one cell, so every row has a place.
  auto side = [](int v) { return v > CONSOLE_MAX ? int(CONSOLE_MAX) : v < 1 ? 1 : v; };
  console_w = side(ArgInt(args, 0));
  console_h = side(ArgInt(args, 1));
  memset(console_chars, 0, sizeof console_chars);
  memset(console_colors, 0, sizeof console_colors);
  memset(console_backs, 0, sizeof console_backs);
  console_x = console_y = 0;
  for (float& c : console_color) c = 1;
  memset(console_back, 0, sizeof console_back);
  interval_x1 = interval_y1 = 0;
  interval_x2 = console_w;
  interval_y2 = console_h;
  return 0;
}

int script_clear_console(Variable*) {
  for (int k = 0; k < CONSOLE_MAX * CONSOLE_MAX; ++k) Clear(k);
  console_x = console_y = 0;
  return 0;
}

int script_color_console(Variable* args) {
  for (int k = 0; k < 3; ++k) console_color[k] = Unit(ArgInt(args, k));
  return 0;
}

int script_bgcolor_console(Variable* args) {
  for (int k = 0; k < 3; ++k) console_back[k] = Unit(ArgInt(args, k));
  return 0;
}

int script_alpha_console(Variable* args) {
  console_back[3] = Unit(ArgInt(args, 0));
  return 0;
}

int script_getcolor_console(Variable*) {
  if (!Inside(console_x, console_y)) return 0;
  const int k = Index(console_x, console_y);
  const unsigned int f = console_colors[k], b = console_backs[k];
  for (int c = 0; c < 3; ++c) console_color[c] = Unit(int(f >> (8 * c) & 0xff));
  for (int c = 0; c < 4; ++c) console_back[c] = Unit(int(b >> (8 * c) & 0xff));
  return 0;
}

int script_locate_console(Variable* args) {
  console_x = ArgInt(args, 0);
  console_y = ArgInt(args, 1);
  return 0;
}

int script_location_x_console(Variable*) { return console_x; }
int script_location_y_console(Variable*) { return console_y; }

int script_coord_x_console(Variable*) {
  const float v = float(console_x) * float(RENDERX) / float(console_w);
  return std::isfinite(v) && fabsf(v) < 2147483520.0f ? int(v) : 0;
}

int script_coord_y_console(Variable*) {
  const float v = float(console_y) * float(RENDERY) / float(console_h);
  return std::isfinite(v) && fabsf(v) < 2147483520.0f ? int(v) : 0;
}

int script_win_console(Variable* args) {
  const int x1 = ArgInt(args, 0), y1 = ArgInt(args, 1), x2 = ArgInt(args, 2), y2 = ArgInt(args, 3);
  interval_x1 = x1 < 0 ? 0 : x1;
  interval_y1 = y1 < 0 ? 0 : y1;
  interval_x2 = x2 < 0 ? console_w : x2;
  interval_y2 = y2 < 0 ? console_h : y2;
  return 0;
}

int script_print_console(Variable* args) {
  const Variable& v = args[0];
  if (!v.text) return 0;
  const size_t bytes = v.literal || v.size <= 0 ? strlen(v.text) : strnlen(v.text, size_t(v.size));
  for (size_t k = 0; k < bytes; ++k) Put((unsigned char)v.text[k]);
  return 0;
}

int script_print_console_char(Variable* args) {
  Put((unsigned char)(ArgInt(args, 0) & 0xff));
  return 0;
}

int script_scroll_console(Variable*) {
  int x1, x2, y1, y2;
  Window(&x1, &x2, &y1, &y2);
  if (x1 >= x2) return 0;
  for (int r = y1; r + 1 < y2; ++r)
    for (int x = x1; x < x2; ++x) Move(Index(x, r), Index(x, r + 1));
  if (y2 - 1 >= y1)
    for (int x = x1; x < x2; ++x) Clear(Index(x, y2 - 1));
  return 0;
}

int script_scroll_console2(Variable*) {
  int x1, x2, y1, y2;
  Window(&x1, &x2, &y1, &y2);
  if (x1 >= x2 || y1 >= y2) return 0;
  for (int r = y2 - 1; r > y1; --r)
    for (int x = x1; x < x2; ++x) Move(Index(x, r), Index(x, r - 1));
  for (int x = x1; x < x2; ++x) Clear(Index(x, y1));
  return 0;
}

int script_scroll_consolex(Variable*) {
  int x1, x2, y1, y2;
  Window(&x1, &x2, &y1, &y2);
  if (y1 >= y2 || x1 >= x2) return 0;
  for (int r = y1; r < y2; ++r) {
    for (int x = x1; x + 1 < x2; ++x) Move(Index(x, r), Index(x + 1, r));
    Clear(Index(x2 - 1, r));
  }
  return 0;
}

int script_scroll_consolex2(Variable*) {
  int x1, x2, y1, y2;
  Window(&x1, &x2, &y1, &y2);
  if (y1 >= y2 || x1 >= x2) return 0;
  for (int r = y1; r < y2; ++r) {
    for (int x = x2 - 1; x > x1; --x) Move(Index(x, r), Index(x - 1, r));
    Clear(Index(x1, r));
  }
  return 0;
}

int script_charfeed_console(Variable* args) {
  const int x = ArgInt(args, 0), y = ArgInt(args, 1);
  return Inside(x, y) ? console_chars[Index(x, y)] : 0;
}

int script_linefeed_console(Variable* args, Program* program) {
  const int ln = ArgInt(args, 0);
  int fail = 0;
  Variable* v = Target(program, args, 1, "linefeed", &fail);
  if (!v) return fail;
  if (ln < 0 || ln >= console_h) return 0;
  const unsigned char* row = console_chars + Index(0, ln);
  int i = 0, j = console_w;
  while (i < j && Blank(row[i])) ++i;
  while (j > i && Blank(row[j - 1])) --j;
  if (i >= j) return 0;
  Write(v, std::string(reinterpret_cast<const char*>(row) + i, size_t(j - i)));
  return 1;
}

int script_gettext_console(Variable* args, Program* program) {
  int fail = 0;
  Variable* v = Target(program, args, 0, "gettext", &fail);
  if (!v) return fail;
  ClampCursor();
  const long long from = Index(console_x, console_y), end = (long long)console_w * console_h;
  long long len = ArgInt(args, 1);
  if (len < 0) len = 0;
  if (len > end - from) len = end - from;
  Write(v, std::string(reinterpret_cast<const char*>(console_chars) + from, size_t(len)));
  return 1;
}

int script_gettextspace_console(Variable* args, Program* program) {
  int fail = 0;
  Variable* v = Target(program, args, 0, "gettextspace", &fail);
  if (!v) return fail;
  ClampCursor();
  const int from = Index(console_x, console_y), end = console_w * console_h;
  int k = from;
  while (k < end && !Blank(console_chars[k])) ++k;
  Write(v, std::string(reinterpret_cast<const char*>(console_chars) + from, size_t(k - from)));
  return 1;
}

int script_getspaceleft_console(Variable*) {
  ClampCursor();
  const unsigned char* row = console_chars + Index(0, console_y);
  int p = console_x;
  while (p > 0 && Blank(row[p])) --p;
  if (p == 0) {
    console_x = Blank(row[0]) ? 1 : 0;
    return console_x;
  }
  for (;;) {
    if (p == 0) {
      console_x = Blank(row[0]) ? 1 : 0;
      break;
    }
    --p;
    if (Blank(row[p])) {
      console_x = p + 1;
      break;
    }
  }
  return console_x;
}

int script_getspaceright_console(Variable*) {
  ClampCursor();
  const unsigned char* row = console_chars + Index(0, console_y);
  int p = console_x;
  while (p < console_w && Blank(row[p])) ++p;
  while (p < console_w && !Blank(row[p])) ++p;
  console_x = p;
  return p;
}

int script_draw_console(Variable* args) {
  if (ScriptRefuseOnScriptThread("drawConsole")) return -1;
  Draw(ArgInt(args, 0), 0, 0, float(RENDERX), float(RENDERY));
  return 0;
}

int script_draw_console_WH(Variable* args) {
  if (ScriptRefuseOnScriptThread("drawConsoleBorder")) return -1;
  const float x1 = float(ArgInt(args, 1)), y1 = float(ArgInt(args, 2));
  Draw(ArgInt(args, 0), x1, y1, float(ArgInt(args, 3)) - x1, float(ArgInt(args, 4)) - y1);
  return 0;
}
