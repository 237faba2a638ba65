// The immediate-mode interface: its items, layout texts, lines and the pass
// that draws them and takes the mouse and the keys.
#include "scriptapi/media/immediate.h"

#include <dirent.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>  // Required for: strcasecmp()
#include <fcntl.h>  // Required for: AT_SYMLINK_NOFOLLOW
#include <sys/stat.h>
#include <unistd.h>  // Required for: close()

#include <algorithm>
#include <string>
#include <vector>

#include "editor/text/editinput.h"   // Required for: xMouse, yMouse, Bouton, TabKeys, KeyDown, LastKeyDown
#include "editor/toolkit/fonte.h"    // Required for: font, fontz
#include "editor/toolkit/toolkit.h"  // Required for: TkQuad(), TkTexture(), CopyCut(), QuickClickLoan
#include "foundation/scriptfiles.h"  // Required for: ScriptFilesOpenFolder(), ScriptFilesReadStream()
#include "render/api.h"
#include "scriptapi/builtin.h"
#include "scriptapi/scriptfiles.h"

ImmediateItem items[IMMEDIATE_ITEMS];
int CLIGNO = 0;

namespace {

const char kName[] = "interface";

bool Zone(int x, int y, int w, int h) { return xMouse >= x && xMouse <= x + w && yMouse >= y && yMouse <= y + h; }

bool Lines(ImmediateItem* it) {
  if (it->lines) return true;
  it->lines = (char**)calloc(IMMEDIATE_LINES, sizeof(char*));
  it->editable = (unsigned char*)calloc(IMMEDIATE_LINES, 1);
  if (it->lines && it->editable) return true;
  free(it->lines);
  free(it->editable);
  it->lines = nullptr;
  it->editable = nullptr;
  return false;
}

// Line n's buffer, made when missing; null when n is outside (refused).
char* LineAt(ImmediateItem* it, int n) {
  if (n < 0 || n >= IMMEDIATE_LINES) {
    ScriptRefuseOverbounds(kName, n, IMMEDIATE_LINES);
    return nullptr;
  }
  if (!Lines(it)) return nullptr;
  if (!it->lines[n]) it->lines[n] = (char*)calloc(IMMEDIATE_LINE, 1);
  return it->lines[n];
}

const char* Existing(const ImmediateItem* it, int n) {
  return it->lines && n >= 0 && n < IMMEDIATE_LINES ? it->lines[n] : nullptr;
}

// The upper-cased extension of a name, after its last dot ("" without one).
std::string Extension(const char* name) {
  const char* dot = strrchr(name, '.');
  std::string e = dot ? dot + 1 : "";
  for (char& c : e) c = (char)toupper((unsigned char)c);
  return e;
}

// Lines of the scene's folder from line first on: folders as "[name]", or the
// files with the extension of pattern.
int FillFolder(ImmediateItem* it, int first, bool folders, const char* pattern) {
  if (first < 0 || first >= IMMEDIATE_LINES) {
    ScriptRefuseOverbounds(kName, first, IMMEDIATE_LINES);
    return -1;
  }
  const std::string ext = Extension(pattern);
  const int fd = ScriptFilesOpenFolder(kName, SCRIPT_FILES_SCENE, "");
  DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
  if (fd >= 0 && !d) close(fd);
  int n = first;
  while (d && n < IMMEDIATE_LINES) {
    dirent* e = readdir(d);
    if (!e) break;
    struct stat st;
    const bool is_folder = fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    char line[IMMEDIATE_LINE];
    if (folders && is_folder)
      snprintf(line, sizeof line, "[%s]", e->d_name);
    else if (!folders && !is_folder && Extension(e->d_name) == ext)
      snprintf(line, sizeof line, "%s", e->d_name);
    else
      continue;
    if (char* l = LineAt(it, n)) CopyCut(l, IMMEDIATE_LINE, line), it->editable[n] = 0, ++n;
  }
  if (d) closedir(d);
  return -1;
}

int LastLine(const ImmediateItem* it) {
  for (int i = IMMEDIATE_LINES - 1; it->lines && i > 0; --i)
    if (it->lines[i]) return i;
  return 0;
}

int Length(const char* line) { return line ? (int)strlen(line) : 0; }

bool Typable(int c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c > 0 && c < 256 && strchr(" +*-&$%<>()][=!?;:,.\"'\\/", c);
}

struct Colour {
  float r, g, b;
};

void Box(float x, float y, float w, float h, Colour c) { TkQuad(x, y, w, h, 0, 0, 1, 1, c.r, c.g, c.b, 1); }

// The keys on a list's selected line.
void Keys(ImmediateItem* it) {
  const int R = it->rows;
  const auto at = [it](int row) -> char* {
    const int i = it->first + row;
    return it->lines && i >= 0 && i < IMMEDIATE_LINES ? it->lines[i] : nullptr;
  };
  if (TabKeys[13]) {
    TabKeys[13] = 0;
    ++it->selected;
    it->state = Length(at(it->selected));
  }
  if (TabKeys[256]) {
    TabKeys[256] = 0;
    if (--it->selected < 0) it->selected = 0;
    if (it->state > Length(at(it->selected))) it->state = Length(at(it->selected));
  }
  if (TabKeys[257]) {
    TabKeys[257] = 0;
    if (++it->selected > R - 1) it->selected = R - 1;
    if (it->state > Length(at(it->selected))) it->state = Length(at(it->selected));
  }
  if (TabKeys[258]) {
    TabKeys[258] = 0;
    if (--it->state < 0) it->state = 0;
  }
  if (TabKeys[259]) {
    TabKeys[259] = 0;
    if (++it->state > Length(at(it->selected))) it->state = Length(at(it->selected));
  }
  char* l = at(it->selected);
  if (TabKeys[296]) {
    TabKeys[296] = 0;
    if (l && it->state > 0 && it->state <= Length(l)) {
      memmove(l + it->state - 1, l + it->state, strlen(l + it->state) + 1);
      --it->state;
    }
  }
  if (KeyDown && it->selected >= 0 && it->selected < R) {
    KeyDown = 0;
    const int n = Length(l);
    if (l && Typable(LastKeyDown) && n < IMMEDIATE_LINE - 1 && it->state >= 0 && it->state <= n) {
      memmove(l + it->state + 1, l + it->state, (size_t)(n - it->state) + 1);
      l[it->state++] = (char)LastKeyDown;
    }
  }
}

// A list row's text, drawn after the list's boxes: the first n characters of line.
struct RowText {
  Fonte* font;
  float x, y;
  const char* line;
  size_t n;
};
// Kept from frame to frame (the pass runs on the main thread only).
std::vector<RowText> texts;

void DrawList(ImmediateItem* it, Colour c, Colour ci, float s, float H) {
  TkTexture(1023);
  TkTexture(it->texture);
  const int R = it->rows, L = LastLine(it), x = it->x, y = it->y, w = it->w, h = it->h;
  if (R < L) {
    Box((float)(x + w + 5), (float)y, (float)h, (float)(R * h), c);
    const int span = R * h - h;
    const int thumb = span > 0 ? (int)((long long)it->first * span / L) : 0;
    Box((float)(x + w + 7), (float)(y + 2 + thumb), (float)(h - 4), (float)(h - 4), ci);
    // One visible row gives no span to scroll along.
    if (Bouton[0] != 0 && span > 0 && Zone(x + w + 5, y, h, R * h)) {
      int first = (int)truncf((float)(yMouse - (y + 2)) * (float)L / (float)span);
      it->first = first < 0 ? 0 : first > L ? L : first;
      Bouton[0] = 0;
    }
  } else {
    it->first = 0;
  }
  bool held = false;
  for (int k = 0; k < R; ++k) {
    const int i = it->first + k;
    const float top = (float)(y + k * h);
    const float ty = top + (float)h / 2 - s * H / 2;
    char* l = i >= 0 && i < IMMEDIATE_LINES && it->lines ? it->lines[i] : nullptr;
    // The text of the row above leaves the font's page bound.
    if (!l) {
      TkTexture(it->texture);
      Box((float)x, top, (float)w, (float)h, c);
      continue;
    }
    held = true;
    if (it->editable[i]) {
      float pen = (float)(x + 2);
      const int n = (int)strlen(l);
      for (int j = 0; j <= n; ++j) {
        if (CLIGNO >= 6 && k == it->selected && j == it->state) font.AffString2(pen, ty, "|", 1, 1, 1, s);
        if (j == n) break;
        const char ch[2] = {l[j], 0};
        const float cw = font.LenString(ch) * s;
        if (pen + cw >= (float)(x + w)) break;
        font.AffString2(pen, ty, ch, 1, 1, 1, s);
        if (Bouton[0] == 1 && xMouse >= (int)pen && xMouse <= (int)(pen + cw) && yMouse >= (int)top &&
            yMouse <= (int)top + h) {
          it->selected = k;
          it->state = j;
          Bouton[0] = 0;
        }
        pen += cw;
      }
      if (Bouton[0] == 1 && xMouse > (int)pen && xMouse <= x + w && yMouse >= (int)top && yMouse <= (int)top + h) {
        it->selected = k;
        it->state = n;
        Bouton[0] = 0;
      }
    } else {
      char shown[IMMEDIATE_LINE];
      CopyCut(shown, sizeof shown, l);
      size_t n = strlen(shown);
      while (n > 0 && font.LenString(shown) * s > (float)w) shown[--n] = 0;
      const bool sel = k == it->selected;
      TkTexture(it->texture);
      Box((float)x, top, (float)w, (float)h, sel ? ci : c);
      texts.push_back({sel ? &fontz : &font, (float)(x + 4), ty, l, n});
      if (Bouton[0] == 1 && Zone(x, (int)top, w, h)) {
        it->selected = k;
        Bouton[0] = 0;
      }
    }
  }
  // The rows' texts after their boxes: the boxes share the item's texture and
  // the texts their fonts' pages, instead of a switch (and a draw) for each.
  for (const RowText& t : texts) {
    char shown[IMMEDIATE_LINE];
    memcpy(shown, t.line, t.n);
    shown[t.n] = 0;
    t.font->AffString2(t.x, t.y, shown, 1, 1, 1, s);
  }
  texts.clear();
  if (held) Keys(it);
}

void Draw() {
  Render.SetParams(1, 0);
  Render.SetParams(6, 1);
  TkTexture(1023);
  const float H = (float)font.bitmapHeight;
  for (ImmediateItem& it : items) {
    if (it.kind < IMM_LIST || it.kind > IMM_BUTTON) continue;
    const Colour c = {(float)it.r / 255, (float)it.g / 255, (float)it.b / 255};
    const Colour ci = {1 - c.r, 1 - c.g, 1 - c.b};
    const float s = H > 2 ? (float)it.h / (H - 2) : 1.0f;
    const int x = it.x, y = it.y, w = it.w, h = it.h;
    const float ty = (float)y + (float)h / 2 - s * H / 2;
    TkTexture(it.texture);
    switch (it.kind) {
      case IMM_CHECK:
        Box((float)x, (float)y, (float)h, (float)h, c);
        if (it.check == 1) Box((float)(x + 2), (float)(y + 2), (float)(h - 4), (float)(h - 4), ci);
        font.AffString2((float)(x + h + 2), ty, it.label, 1, 1, 1, s);
        if (Bouton[0] == 1 && Zone(x + 2, y + 2, h - 4, h - 4)) {
          it.check = it.check == 1 ? 0 : 1;
          Bouton[0] = 0;
        }
        break;
      case IMM_SLIDER:
        Box((float)x, (float)y, (float)w, (float)h, c);
        Box((float)x + 1 + (float)(w - h) * 0.01f * (float)it.slider, (float)(y + 2), (float)(h - 4), (float)(h - 4),
            ci);
        // A knob as wide as the track leaves no way to slide.
        if (Bouton[0] == 1 && w > h && Zone(x, y, w - h, h)) {
          it.slider = (int)truncf(truncf((float)(xMouse - (x + 1))) * 100 / (float)(w - h));
          Bouton[0] = 0;
        }
        break;
      case IMM_BUTTON:
        it.state = Bouton[0] == 1 && Zone(x, y, w, h) ? 1 : 0;
        if (it.state) Bouton[0] = 0;
        Box((float)x, (float)y, (float)w, (float)h, it.state ? ci : c);
        (it.state ? fontz : font).AffString_c2((float)x + (float)w / 2, ty, it.label, 1, 1, 1, s);
        break;
      case IMM_LIST:
        DrawList(&it, c, ci, s, H);
        break;
    }
  }
  Render.SetParams(1, 1);
  Render.SetParams(6, 0);
  Render.Flush();
}

int Operation(Variable* args, ImmediateItem* it, int op) {
  const int value = ArgInt(args, 1);
  switch (op) {
    case IMM_SET:
      it->kind = value;
      ImmediateLayout(it, ArgText(args, 3));
      CopyCut(it->label, sizeof it->label, "Basic");
      return -1;
    case IMM_SETNAME:
      CopyCut(it->label, sizeof it->label, ArgText(args, 3));
      return -1;
    case IMM_LENGTH:
      if (value < 0 || value > IMMEDIATE_LINES) {
        ScriptRefuseOverbounds(kName, value, IMMEDIATE_LINES + 1);
        return -1;
      }
      it->rows = value;
      return -1;
    case IMM_GETSTATE:
      return it->state;
    case IMM_SETTEXT: {
      if (value < 0 || value >= IMMEDIATE_LINES) {
        ScriptRefuseOverbounds(kName, value, IMMEDIATE_LINES);
        return -1;
      }
      char* l = it->lines ? it->lines[value] : nullptr;
      if (l) CopyCut(l, IMMEDIATE_LINE, ArgText(args, 3));
      return -1;
    }
    case IMM_GETINT:
      return it->user;
    case IMM_SETINT:
      it->user = value;
      return -1;
    case IMM_GETCHECK:
      return it->check;
    case IMM_SETCHECK:
      it->check = value;
      return -1;
    case IMM_SETSLIDER:
      it->slider = value;
      return -1;
    case IMM_GETSLIDER:
      return it->slider;
    case IMM_FILL:
      if (char* l = LineAt(it, value)) {
        CopyCut(l, IMMEDIATE_LINE, ArgText(args, 3));
        it->editable[value] = 0;
      }
      return -1;
    case IMM_FILLDIR:
      return FillFolder(it, value, true, "");
    case IMM_FILLFILES:
      return FillFolder(it, value, false, ArgText(args, 3));
    case IMM_FILLTEXT: {
      if (value < 0 || value >= IMMEDIATE_LINES) {
        ScriptRefuseOverbounds(kName, value, IMMEDIATE_LINES);
        return -1;
      }
      const char* name = ArgText(args, 3);
      long long size = 0;
      FILE* f = ScriptFilesReadStream(kName, SCRIPT_FILES_SCENE, name, &size);
      if (!f) f = ScriptFilesReadStream(kName, SCRIPT_FILES_USER, name, &size);
      return f ? ImmediateFillText(it, value, f) : value;
    }
    case IMM_SELECTED:
      return it->first + it->selected;
    case IMM_POSITION:
      return it->first;
    case IMM_TEXTURE:
      it->texture = value;
      return -1;
    case IMM_EDIT:
      if (LineAt(it, value) && Existing(it, value)) it->editable[value] = 1;
      return -1;
    case IMM_FREE:
      ImmediateFree(it);
      it->kind = -1;
      return -1;
    case IMM_GETTEXT: {
      if (value < 0 || value >= IMMEDIATE_LINES) {
        ScriptRefuseOverbounds(kName, value, IMMEDIATE_LINES);
        return -1;
      }
      const char* l = Existing(it, value);
      if (!l) return -1;
      ArgWriteText(args, 3, l, kName);
      return -1;
    }
  }
  return -1;
}

}  // namespace

void ImmediateLayout(ImmediateItem* it, const char* text) {
  int colons = 0;
  for (const char* p = text ? text : ""; *p; ++p) colons += *p == ':' ? 1 : 0;
  long long v[7] = {0, 0, 128, 16, 180, 180, 180};
  if (colons == 1) sscanf(text, "%lld:%lld", &v[0], &v[1]);
  if (colons == 3) sscanf(text, "%lld:%lld:%lld:%lld", &v[0], &v[1], &v[2], &v[3]);
  if (colons == 6)
    sscanf(text, "%lld:%lld:%lld:%lld:%lld:%lld:%lld", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
  // Bounded, so that the pass's sums and row products stay within an int.
  int c[7];
  for (int k = 0; k < 7; ++k)
    c[k] = (int)std::max<long long>(-IMMEDIATE_COORD, std::min<long long>(v[k], IMMEDIATE_COORD));
  it->x = c[0], it->y = c[1], it->w = c[2], it->h = c[3], it->r = c[4], it->g = c[5], it->b = c[6];
}

int ImmediateFillText(ImmediateItem* it, int first, FILE* f) {
  int n = first;
  char line[IMMEDIATE_LINE];
  while (n >= 0 && n < IMMEDIATE_LINES && fgets(line, sizeof line, f)) {
    char* l = LineAt(it, n);
    if (!l) break;
    memcpy(l, line, IMMEDIATE_LINE);
    l[IMMEDIATE_LINE - 1] = 0;
    it->editable[n] = 0;
    ++n;
  }
  fclose(f);
  return n;
}

void ImmediateFree(ImmediateItem* it) {
  for (int i = 0; it->lines && i < IMMEDIATE_LINES; ++i) free(it->lines[i]);
  free(it->lines);
  free(it->editable);
  it->lines = nullptr;
  it->editable = nullptr;
}

int script_interface(Variable* args) {
  CLIGNO = CLIGNO >= 9 ? 0 : CLIGNO + 1;
  const int op = ArgInt(args, 2);
  if (op == IMM_DRAW) {
    if (ScriptRefuseOnScriptThread(kName)) return -1;
    const QuickClickLoan click;
    Draw();
    return -1;
  }
  const int n = ArgInt(args, 0);
  if (n < 0 || n >= IMMEDIATE_ITEMS) {
    ScriptRefuseOverbounds(kName, n, IMMEDIATE_ITEMS);
    return -1;
  }
  const int result = Operation(args, &items[n], op);
  Render.Flush();
  return result;
}
