// Dialog controls that take typed input: the text control (single or multi-line,
// caret, keys, mouse and scroll bar) and the file control (folder listing by
// extension patterns, editable path line), with the accepted characters and the
// shortening of long names.
#include <dirent.h>    // Required for: opendir(), readdir(), closedir()
#include <math.h>      // Required for: sinf()
#include <stdio.h>     // Required for: snprintf()
#include <stdlib.h>    // Required for: free()
#include <string.h>    // Required for: strlen(), memmove(), strdup(), strchr()
#include <strings.h>   // Required for: strcasecmp()
#include <sys/stat.h>  // Required for: stat()

#include "editor/text/editinput.h"
#include "editor/toolkit/toolkit.h"
#include "render/api.h"

// ---------------------------------------------------------------------------
// Accepted characters

bool iskeyallowed(int c) {
  static const char table[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 :;,.!?$*%^|&+-/\\()[]{}_=<>#\"'$";
  if (c <= 0 || c > 255) return false;
  return strchr(table, c) != nullptr;
}

bool KeyAllowed(int c) { return iskeyallowed(c); }

bool isfilekeyallowed(int c) {
  if (c < 32 || c > 122) return false;
  return strchr("\"#$%&'*,:;<=>@[]^`", c) == nullptr;
}

// ---------------------------------------------------------------------------
// Text control record

// Copies a text without carriage returns, cut at the capacity and at 512 lines.
static void LoadText(char* out, const char* text) {
  int n = 0, lines = 1;
  for (const char* p = text ? text : ""; *p && n < TEXTCTRL_MAX_TEXT; ++p) {
    if (*p == '\r') continue;
    if (*p == '\n' && ++lines > TEXTCTRL_MAX_LINES) break;
    out[n++] = *p;
  }
  out[n] = 0;
}

static void MakeText(bwTextCtrl* t, int id, const char* text, bwPoint pos, bwSize size, int multi) {
  t->kind = DLG_TEXT;
  t->id = id;
  t->pos = pos;
  t->size = size;
  t->multi_line = multi;
  LoadText(t->buffer, text);
  CopyCut(t->text, sizeof t->text, t->buffer);
  t->cursor = (int32_t)strlen(t->buffer);
  t->first_line = 0;
  t->scroll_x = 0;
  t->changed = true;
}

bwTextCtrl::bwTextCtrl(DialogItem* p, int id_, const char* text_, bwPoint pos_, bwSize size_) {
  parent = p;
  MakeText(this, id_, text_, pos_, size_, 0);
}

bwTextCtrl::bwTextCtrl(DialogItem* p, int id_, const char* text_, bwPoint pos_, bwSize size_, int) {
  parent = p;
  MakeText(this, id_, text_, pos_, size_, 1);
}

void bwTextCtrl::SetText(const char* t) {
  LoadText(buffer, t);
  cursor = (int32_t)strlen(buffer);
  changed = true;
}

// ---------------------------------------------------------------------------
// Line table and editing

namespace {

struct Lines {
  int start[TEXTCTRL_MAX_LINES];
  int end[TEXTCTRL_MAX_LINES];
  int count;
  void Build(const char* text) {
    count = 0;
    int s = 0, i = 0;
    for (;; ++i) {
      if (text[i] == '\n' || text[i] == 0) {
        if (count < TEXTCTRL_MAX_LINES) {
          start[count] = s;
          end[count] = i;
          ++count;
        }
        if (text[i] == 0) break;
        s = i + 1;
      }
    }
  }
  int LineOf(int index) const {
    for (int k = 0; k < count; ++k)
      if (index <= end[k]) return k;
    return count - 1;
  }
};

// Inserts one character at *cursor of a buffer of `capacity` characters; false when full.
bool Insert(char* text, int capacity, int* cursor, char c) {
  const int len = (int)strlen(text);
  if (len >= capacity || *cursor < 0 || *cursor > len) return false;
  memmove(text + *cursor + 1, text + *cursor, (size_t)(len - *cursor + 1));
  text[*cursor] = c;
  ++*cursor;
  return true;
}

void Remove(char* text, int at) {
  const int len = (int)strlen(text);
  if (at < 0 || at >= len) return;
  memmove(text + at, text + at + 1, (size_t)(len - at));
}

bool Take(int key) {
  if (!TabKeys[key]) return false;
  TabKeys[key] = 0;
  KeyDown = 0;
  return true;
}

float Advance(const Fonte& f, char c, float size) {
  if (c == ' ') return f.espace * size;
  return f.espacement * size + (float)f.glyphs[f.charMap[(unsigned char)c]].width * size;
}

void RestoreViewport(bwGraphicalInterface* gi) {
  C3DAPIBASE* api = ToolkitApi();
  api->SetParams(9, 20);
  api->SetViewport(0, (int)((float)gi->menubar_shown * (float)gi->main_font.bitmapHeight * gi->line_scale),
                   gi->screen_width, gi->screen_height);
  api->SetParams(6, 1);  // a target change may leave blending off
}

void Clip(float x0, float y0, float x1, float y1) {
  C3DAPIBASE* api = ToolkitApi();
  api->SetParams(9, 20);
  api->SetViewport((int)x0, (int)y0, (int)x1, (int)y1);
  api->SetParams(6, 1);
}

void Bar(float x, float y, float w, float h, float r, float g, float b) {
  TkTexture(1023);
  TkQuad(x, y, w, h, 0, 0, 1, 1, r, g, b, 1);
}

}  // namespace

void bwGraphicalInterface::EditCursor(float x, float y, bwTextCtrl* tc, int show_caret, float size, bool focused) {
  Fonte& f = main_font;
  const float lh = (float)f.bitmapHeight * size;
  const int w = tc->size.w, h = tc->size.h;
  int V = lh > 0 ? (int)((float)h / lh) : 0;
  if (!tc->multi_line || V < 1) V = V < 1 ? 1 : V;
  if (!tc->multi_line) tc->first_line = 0;
  if (tc->first_line < 0) tc->first_line = 0;
  const float S = tc->scroll_x - (float)(w - 16) > 0 ? tc->scroll_x - (float)(w - 16) : 0;
  char* text = tc->buffer;
  int len = (int)strlen(text);
  if (tc->cursor < 0) tc->cursor = 0;
  if (tc->cursor > len) tc->cursor = len;
  Lines lines;
  lines.Build(text);

  if (tc->multi_line) {
    TkTexture(background_texture);
    TkQuad(x + (float)w - 20, y - 2, 16, (float)h, 0, 0, 1, 1, 0, 1, 1, 0.4f);
  }
  Clip(x, y, x + (float)w - 20, y + (float)h);
  bool pressed = focused && !interaction_blocked && Bouton[0] == 1;
  for (int k = tc->first_line; k < tc->first_line + V && k < lines.count; ++k) {
    const float ly = y + (float)(k - tc->first_line) * lh;
    float pen = x - S;
    for (int i = lines.start[k]; i < lines.end[k]; ++i) {
      const char c = text[i];
      const float next = (float)(int)(pen + Advance(f, c, size));
      if (c != ' ') f.AffCaractere1(pen, ly, c, 1, 1, 1, size);
      if (pressed && pen - 2 < (float)xMouse && (float)xMouse < next + 4 && ly < (float)yMouse &&
          (float)yMouse < ly + lh) {
        tc->cursor = i;
        pressed = false;
        ConsumeClick();
      }
      pen = next;
    }
    if (pressed && pen < (float)xMouse && (float)xMouse < x + (float)w - 16 && ly < (float)yMouse &&
        (float)yMouse < ly + lh) {
      tc->cursor = lines.end[k];
      pressed = false;
      ConsumeClick();
    }
  }
  if (focused && show_caret) {
    const int line = lines.LineOf(tc->cursor);
    const float ly = y + (float)(line - tc->first_line) * lh;
    float pen = x;
    for (int i = lines.start[line]; i < tc->cursor; ++i) pen = (float)(int)(pen + Advance(f, text[i], size));
    if (tc->cursor == 0)
      Bar(x - S, y + 0.2f * lh, 1, 0.9f * lh, 0.15f, 0.15f, 0.15f);
    else
      Bar(pen - S, ly + 0.2f * lh, 1, 0.7f * lh, 1, 1, 1);
    tc->scroll_x = pen - x;
  }
  RestoreViewport(this);

  if (tc->multi_line) {
    const int N = lines.count - 1;
    const int M = N - V > 1 ? N - V : 1;
    if (N - V < 0) {
      tc->first_line = 0;
    } else if (!interaction_blocked && Bouton[0] == 1 && x + (float)w - 20 < (float)xMouse &&
               (float)xMouse < x + (float)w - 4 && y - 1 < (float)yMouse && (float)yMouse < y + (float)h + 2) {
      ConsumeClick();
      int step = h / (M + 2);
      if (step < 1) step = 1;
      const int r = (int)(((float)yMouse - y) / (float)step);
      const int most = (N - V > 0 ? N - V : 0) + 1;
      tc->first_line = r < most ? r : most;
    }
    if (N > 0) {
      const int part = (h - 1) / (M + 1);
      const float th = (float)(part + 1);
      float off = (float)(tc->first_line * (h - 1 - 2 * part) / M);
      if (off < 0) off = 0;
      TkTexture(1023);
      TkQuad(x + (float)w - 20, y - 1 + off, 16, th, 0, 0, 1, 1, 0, 0, 0, 0.6f);
    }
  }

  if (!focused) return;
  // Keys, in this order.
  int line = lines.LineOf(tc->cursor);
  if (Take(13)) {
    if (tc->multi_line) {
      if (!interaction_blocked) ConsumeClick();
      if (lines.count < TEXTCTRL_MAX_LINES && Insert(text, TEXTCTRL_MAX_TEXT, &tc->cursor, '\n')) {
        if (line + 1 >= tc->first_line + V) ++tc->first_line;
        tc->changed = true;
      }
    }
  }
  len = (int)strlen(text);
  lines.Build(text);
  line = lines.LineOf(tc->cursor);
  if (Take(256) && tc->multi_line) {
    if (line == 0) {
      tc->cursor = 0;
    } else {
      const int col = tc->cursor - lines.start[line];
      const int plen = lines.end[line - 1] - lines.start[line - 1];
      tc->cursor = lines.start[line - 1] + (col < plen ? col : plen);
      if (line - 1 <= tc->first_line) tc->first_line = line - 2 > 0 ? line - 2 : 0;
    }
    line = lines.LineOf(tc->cursor);
  }
  if (Take(257) && tc->multi_line && tc->cursor < len) {
    if (line < lines.count - 1) {
      const int col = tc->cursor - lines.start[line];
      const int nlen = lines.end[line + 1] - lines.start[line + 1];
      tc->cursor = lines.start[line + 1] + (col < nlen ? col : nlen);
      if (line >= tc->first_line + V - 1) ++tc->first_line;
    } else {
      tc->cursor = len;
    }
    line = lines.LineOf(tc->cursor);
  }
  if (Take(258) && tc->cursor > 0) --tc->cursor;
  if (Take(259) && tc->cursor < len) ++tc->cursor;
  line = lines.LineOf(tc->cursor);
  if (Take(127) && tc->cursor > 0) {
    --tc->cursor;
    Remove(text, tc->cursor);
    if (line < tc->first_line) tc->first_line = line;
    tc->changed = true;
  }
  if (Take(296) && tc->cursor < (int)strlen(text)) {
    Remove(text, tc->cursor);
    tc->changed = true;
  }
  len = (int)strlen(text);
  lines.Build(text);
  line = lines.LineOf(tc->cursor);
  if (Take(299)) tc->cursor = tc->multi_line ? lines.end[line] : len;
  if (Take(297)) tc->cursor = tc->multi_line ? lines.start[line] : 0;
  if (KeyDown) {
    KeyDown = 0;
    const int c = LastKeyDown & 0xFF;
    if (iskeyallowed(c) && Insert(text, TEXTCTRL_MAX_TEXT, &tc->cursor, (char)c)) tc->changed = true;
  }
}

const char* bwGraphicalInterface::getStringCompletion(const char* text, float size, int width) {
  if (!text) text = "";
  Fonte& f = main_font;
  float tail = f.LenString(text);
  if (tail * size <= (float)width) return text;
  const float dots = f.LenString("...");
  const int len = (int)strlen(text);
  const int room = (int)sizeof completion_text - 4;
  for (int i = 0; i < len; ++i) {
    if (len - i <= room && (dots + tail) * size <= (float)width) {
      memcpy(completion_text, "...", 3);
      memcpy(completion_text + 3, text + i, (size_t)(len - i) + 1);
      return completion_text;
    }
    const char one[2] = {text[i], 0};
    tail -= f.LenString(one);
  }
  if (dots * size <= (float)width) return "...";
  // Not even the ellipsis fits: nothing is shown.
  completion_text[0] = 0;
  return completion_text;
}

// ---------------------------------------------------------------------------
// File control record

bwFileCtrl::~bwFileCtrl() { FreeLists(); }

void bwFileCtrl::FreeLists() {
  for (int i = 0; i < folder_count && i < FILECTRL_MAX_ENTRIES; ++i) {
    free(folders[i]);
    folders[i] = nullptr;
  }
  for (int i = 0; i < file_count && i < FILECTRL_MAX_ENTRIES; ++i) {
    free(files[i]);
    files[i] = nullptr;
  }
  folder_count = file_count = 0;
  memset(file_selected, 0, sizeof file_selected);
}

int bwFileCtrl::SetWildcard(const char* all) {
  if (!all) all = "";
  CopyCut(wildcard_text, sizeof wildcard_text, all);
  const char* bar = strchr(wildcard_text, '|');
  wildcard_count = 0;
  if (!bar) {
    CopyCut(text, sizeof text, wildcard_text);
    changed = true;
    return 0;
  }
  const int label = (int)(bar - wildcard_text);
  memcpy(text, wildcard_text, (size_t)label);
  text[label] = 0;
  bool refused = false;
  const char* p = bar + 1;
  while (*p) {
    const char* e = strchr(p, ';');
    const int n = e ? (int)(e - p) : (int)strlen(p);
    if (n > 0) {
      if (n > 7 || wildcard_count >= FILECTRL_MAX_PATTERNS) {
        refused = true;
      } else {
        memcpy(wildcards[wildcard_count], p, (size_t)n);
        wildcards[wildcard_count][n] = 0;
        ++wildcard_count;
      }
    }
    if (!e) break;
    p = e + 1;
  }
  changed = true;
  return refused ? -1 : wildcard_count;
}

namespace {

// Whether an entry of a folder is itself a folder.
bool IsFolder(const char* folder, const struct dirent* e) {
  if (e->d_type == DT_DIR) return true;
  if (e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) return false;
  char path[8200];
  snprintf(path, sizeof path, "%s/%s", folder, e->d_name);
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

const char* Extension(const char* name) {
  const char* dot = strrchr(name, '.');
  return dot ? dot + 1 : name;
}

}  // namespace

int bwFileCtrl::Directory_SearchDir(const char*) {
  DIR* dir = opendir(directory);
  if (!dir) return 0;
  int result = 0;
  if (folder_count < FILECTRL_MAX_ENTRIES) folders[folder_count++] = strdup("..");
  while (struct dirent* e = readdir(dir)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0 || !IsFolder(directory, e)) continue;
    if (folder_count >= FILECTRL_MAX_ENTRIES) {
      result = -1;
      break;
    }
    char* copy = strdup(e->d_name);
    if (!copy) break;
    folders[folder_count++] = copy;
  }
  closedir(dir);
  return result;
}

int bwFileCtrl::Directory_Search(const char* pattern) {
  const char* want = Extension(pattern);
  DIR* dir = opendir(directory);
  if (!dir) return 0;
  int result = 0;
  while (struct dirent* e = readdir(dir)) {
    if (strcasecmp(Extension(e->d_name), want) != 0 || IsFolder(directory, e)) continue;
    if (file_count >= FILECTRL_MAX_ENTRIES) {
      result = -1;
      break;
    }
    char* copy = strdup(e->d_name);
    if (!copy) break;
    files[file_count++] = copy;
  }
  closedir(dir);
  return result;
}

void bwFileCtrl::SetDirectory(const char* path) {
  CopyCut(directory, sizeof directory, clean_directory_string(path ? path : ""));
  first_column = 0;
  FreeLists();
  CopyCut(chosen_path, sizeof chosen_path, directory);
  CopyCut(typed_path, sizeof typed_path, directory);
  cursor = (int32_t)strlen(typed_path);
  // Listed by path: the process's working folder is left alone.
  if (directory[0]) {
    Directory_SearchDir("*");
    for (int i = 0; i < wildcard_count && i < FILECTRL_MAX_PATTERNS; ++i) Directory_Search(wildcards[i]);
  }
  changed = true;
}

// ---------------------------------------------------------------------------
// Path line and the file control's drawing

bwGraphicalInterface::FileCursorResult bwGraphicalInterface::FileCursor(float x, float y, bwFileCtrl* fc,
                                                                        int show_caret, float size) {
  Fonte& f = main_font;
  const float lh = (float)f.bitmapHeight * size;
  const int w = fc->size.w, h = fc->size.h;
  char* text = fc->typed_path;
  int len = (int)strlen(text);
  if (fc->cursor < 0) fc->cursor = 0;
  if (fc->cursor > len) fc->cursor = len;
  const float S = fc->scroll_x - (float)(w - 32) > 0 ? fc->scroll_x - (float)(w - 32) : 0;
  Clip(x, y, x + (float)w - 20, y + (float)h);
  float pen = x - S, caret = x;
  for (int i = 0; i < len; ++i) {
    if (i == fc->cursor) caret = pen + S;
    if (text[i] != ' ') f.AffCaractere1(pen, y, text[i], 1, 1, 1, size);
    pen = (float)(int)(pen + Advance(f, text[i], size));
  }
  if (fc->cursor == len) caret = pen + S;
  if (show_caret) {
    if (fc->cursor == 0)
      Bar(x - S, y + 0.2f * lh, 3, 0.7f * lh, 0.15f, 0.15f, 0.15f);
    else
      Bar(caret - S, y + 0.2f * lh, 1, 0.7f * lh, 1, 1, 1);
    fc->scroll_x = fc->cursor == 0 ? 0 : caret - x;
  }
  RestoreViewport(this);

  if (Take(258) && fc->cursor > 0) --fc->cursor;
  if (Take(259) && fc->cursor < len) ++fc->cursor;
  if (Take(127) && fc->cursor > 0) {
    --fc->cursor;
    Remove(text, fc->cursor);
  }
  if (Take(296)) Remove(text, fc->cursor);
  len = (int)strlen(text);
  if (Take(299)) fc->cursor = len;
  if (Take(297)) fc->cursor = 0;
  if (KeyDown) {
    KeyDown = 0;
    const int c = LastKeyDown & 0xFF;
    if (isfilekeyallowed(c)) Insert(text, (int)sizeof fc->typed_path - 1, &fc->cursor, (char)c);
  }
  CopyCut(fc->chosen_path, sizeof fc->chosen_path, text);
  FileCursorResult r = {0, 0};
  if (Take(13)) {
    struct stat st;
    if (stat(text, &st) == 0) {
      if (S_ISDIR(st.st_mode)) {
        CopyCut(fc->directory, sizeof fc->directory, text);
        r.first = 2;
      } else {
        CopyCut(fc->directory, sizeof fc->directory, text);
        char* cut = nullptr;
        for (char* p = fc->directory; *p; ++p)
          if (*p == '/' || *p == '\\') cut = p;
        if (cut) *cut = 0;
        r.first = 1;
      }
    }
  }
  return r;
}

void FileParentPath(const char* directory, char* out, int size) {
  CopyCut(out, size, directory);
  char* cut = nullptr;
  for (char* p = out[0] ? out + 1 : out; *p; ++p)
    if (*p == '/' || *p == '\\') cut = p;
  if (cut)
    *cut = 0;
  else
    out[0] = 0;
}

FileListing FileControlListing(const bwFileCtrl* fc, float R) {
  FileListing l;
  l.height = (float)fc->size.h - 24 - 2.6667f * R;
  l.column_width = fc->size.w / 2 - 24;
  if (l.column_width < 1) l.column_width = 1;
  l.columns = fc->size.w / l.column_width;
  l.rows = R > 0 ? (int)(l.height / R) : 0;
  return l;
}

// Draws and runs a file control of a dialog; returns its id when a folder was
// opened or a file chosen, else -1.
int DrawFileControl(bwGraphicalInterface* gi, bwDialog* d, bwFileCtrl* fc, int x, int y, bool press_elsewhere) {
  const bool active = !gi->interaction_blocked;
  const float t = d->label_scale, L = gi->line_scale, H = (float)gi->main_font.bitmapHeight;
  const float R = H * L * t, size = L * t;
  const int w = fc->size.w, h = fc->size.h;
  const FileListing listing = FileControlListing(fc, R);
  const float LH = listing.height;
  const float fx = (float)x, fy = (float)y, fw = (float)w;
  const float dw = d->design_size.w > 0 ? (float)d->design_size.w : 1.0f;
  const float dh = d->design_size.h > 0 ? (float)d->design_size.h : 1.0f;

  TkTexture(gi->background_texture);
  TkQuad(fx, fy, fw, LH + 24, 0, 0, fw / dw, (LH + 24) / dh, 0, 1, 1, 0.25f);
  TkQuad(fx + fw - 16, fy, 16, LH + 24, 0, 0, 1, 1, 0, 1, 1, 0.4f);
  TkQuad(fx, fy + LH + 8, fw - 16, 16, 0, 0, 1, 1, 0, 1, 1, 0.4f);
  TkLine(fx, fy, fx + fw, fy, 1, 1, 1);
  TkLine(fx, fy + LH + 24, fx + fw, fy + LH + 24, 1, 1, 1);
  TkLine(fx, fy, fx, fy + LH + 24, 1, 1, 1);
  TkLine(fx + fw, fy, fx + fw, fy + LH + 24, 1, 1, 1);
  const float py = fy + LH + 24 + R / 3, ly = fy + LH + 24 + 1.6667f * R;
  TkTexture(1023);
  TkQuad(fx, py, fw, R, 0, 0, 1, 1, 1, 1, 1, 0.25f);
  TkQuad(fx, ly, fw, R, 0, 0, 1, 1, 1, 1, 1, 0.25f);
  gi->QuadLine(x, (int)py, w, (int)R, 0.75f, 0.75f, 0.75f);
  gi->main_font.AffString2(fx + 4, ly, fc->text, 1, 1, 1, size);

  int result = -1;
  const bool focused = gi->focused_text == fc;
  int typed = 0;
  if (focused && !fc->multi_select) {
    const float pulse = 0.4f + 0.1f * sinf(gi->caret_clock * 0.942477f);
    typed = gi->FileCursor(fx + 4, py, fc, pulse > 0.4f, size).first;
  } else {
    const char* shown = fc->multi_select ? fc->chosen_path : fc->typed_path;
    const float width = gi->main_font.LenString(shown) * size;
    const float shift = width - (fw - 32) > 0 ? width - (fw - 32) : 0;
    Clip(fx, fy, fx + fw - 20, fy + (float)h);
    gi->main_font.AffString2(fx + 4 - shift, py, shown, 1, 1, 1, size);
    RestoreViewport(gi);
  }
  const bool in_path = (float)xMouse > fx && (float)xMouse < fx + fw && (float)yMouse > py && (float)yMouse < py + R;
  if (active && Bouton[0] == 1 && !focused && in_path && !gi->click_taken) {
    gi->click_taken = true;
    gi->SetVoidAction();
    gi->focused_text = fc;
    gi->lift_progress = gi->keyboard_slide = 0;
    if (gi->keyboard_enabled) {
      gi->keyboard_slide_speed = 0.05f;
      gi->keyboard_open = true;
    }
  } else if (active && Bouton[0] == 1 && focused && !in_path) {
    gi->focused_text = nullptr;
    gi->SetVoidAction();
    if (!gi->click_taken && gi->keyboard_enabled) gi->keyboard_slide_speed = -0.05f;
  }
  if (gi->focused_text == fc) gi->lift_target = (float)d->pos.y + 0.6f * (float)d->size.h;
  if (press_elsewhere && focused) {
    typed = 0;
    if (!gi->click_taken && gi->keyboard_enabled) gi->keyboard_slide_speed = -0.05f;
  }

  char chosen[8200];
  chosen[0] = 0;
  int choice = 0;  // 1 a file, 2 a folder
  if (typed == 2) {
    CopyCut(chosen, sizeof chosen, fc->typed_path);
    choice = 2;
  } else if (typed == 1) {
    CopyCut(chosen, sizeof chosen, fc->typed_path);
    choice = 1;
  }

  const int C = listing.column_width, VC = listing.columns, RC = listing.rows;
  const int total = fc->folder_count + fc->file_count;
  if (RC >= 1) {
    for (int n = 0; n < total; ++n) {
      const int c = n / RC, r = n % RC;
      if (c < fc->first_column || c >= fc->first_column + VC) continue;
      const bool folder = n < fc->folder_count;
      const int index = folder ? n : n - fc->folder_count;
      const char* name = folder ? fc->folders[index] : fc->files[index];
      if (!name) continue;
      const float ix = fx + 1 + (float)((c - fc->first_column) * C), iy = fy + (float)r * R;
      const bool hovered = active && (float)xMouse > ix + R && (float)xMouse < ix + R + (float)C &&
                           (float)yMouse > iy && (float)yMouse < iy + R;
      if (!folder && fc->multi_select && fc->file_selected[index]) {
        TkTexture(1023);
        TkQuad(ix, iy, (float)C, R, 0, 0, 1, 1, 1, 0.1f, 0, 0.35f);
      }
      const float g = hovered ? 0 : 1;
      TkTexture(folder ? 969 : bwGraphicalInterface::GetTextureExt(name));
      TkQuad(ix, iy, R, R, 0, 0, 1, 1, 1, g, g, 1);
      gi->main_font.AffString2(ix + R, iy, gi->getStringCompletion(name, size, C - (int)R), 1, g, g, size);
      if (!hovered || Bouton[0] != 1) continue;
      if (gi->double_click) {
        gi->SetVoidAction();
        gi->double_click = false;
        if (folder) {
          if (strcmp(name, "..") == 0) {
            FileParentPath(fc->directory, chosen, sizeof chosen);
          } else {
            snprintf(chosen, sizeof chosen, "%s/%s", fc->directory, name);
          }
          choice = 2;
        } else {
          snprintf(chosen, sizeof chosen, "%s/%s", fc->directory, name);
          choice = 1;
        }
      } else if (!folder && fc->multi_select) {
        fc->file_selected[index] = fc->file_selected[index] ? 0 : 1;
        gi->SetVoidAction();
      }
    }
    const int K = total / RC;
    if (K > 0) {
      TkTexture(1023);
      TkQuad(fx + 1 + (float)fc->first_column * (fw - 17) / (float)K, fy + LH + 8, (fw - 17) / (float)K, 15, 0, 0, 1, 1,
             0, 0, 0, 0.6f);
    }
    if (active && Bouton[0] == 1 && (float)xMouse > fx && (float)xMouse < fx + fw && (float)yMouse > fy + LH + 8 &&
        (float)yMouse < fy + LH + 24) {
      gi->SetVoidAction();
      if (K > 0) {
        int step = w / K;
        if (step < 1) step = 1;
        const int col = (xMouse - x) / step;
        fc->first_column = col < K ? col : K - 1;
      } else {
        fc->first_column = 0;  // the whole listing fits one column
      }
    }
  }

  if (choice == 2) {
    fc->SetDirectory(chosen);
    gi->SetVoidAction();
    result = fc->id;
    gi->chosen_id = 111;
  } else if (choice == 1) {
    CopyCut(fc->chosen_path, sizeof fc->chosen_path, chosen);
    CopyCut(fc->typed_path, sizeof fc->typed_path, chosen);
    fc->cursor = (int32_t)strlen(fc->typed_path);
    gi->SetVoidAction();
    result = fc->id;
    gi->chosen_id = 222;
  }
  return result;
}
