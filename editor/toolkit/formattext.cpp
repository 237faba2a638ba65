// The toolkit's text: the label queue of the menus, the screen-mapped quad, and
// word-wrapped text with its tooltip form (a dark box kept inside the screen).
#include <string.h>  // Required for: memcpy(), strlen()

#include "editor/toolkit/toolkit.h"
#include "render/api.h"

int bwGraphicalInterface::AffString(float x, float y, const char* text, float r, float g, float b) {
  if (queued_count < 0 || queued_count >= QUEUED_STRINGS) return -1;
  QueuedString& q = queued_strings[queued_count++];
  q.x = x, q.y = y, q.r = r, q.g = g, q.b = b;
  CopyCut(q.text, sizeof q.text, text ? text : "");
  return 0;
}

void bwGraphicalInterface::PollArrayStr() {
  for (int i = 0; i < queued_count && i < QUEUED_STRINGS; ++i) {
    const QueuedString& q = queued_strings[i];
    main_font.AffString2(q.x, q.y, q.text, q.r, q.g, q.b, text_scale);
  }
  queued_count = 0;
}

void bwGraphicalInterface::Quad(float x, float y, float w, float h, float, float, float, float, float r, float g,
                                float b, float a) {
  if ((int)x < bounds[0]) bounds[0] = (int)x;
  if ((int)y < bounds[1]) bounds[1] = (int)y;
  if ((int)(x + w) > bounds[2]) bounds[2] = (int)(x + w);
  if ((int)(y + h) > bounds[3]) bounds[3] = (int)(y + h);
  const float W = screen_width > 0 ? (float)screen_width : 1.0f;
  const float H = screen_height > 0 ? (float)screen_height : 1.0f;
  TkQuad(x, y, w, h, x / W, y / H, (x + w) / W, (y + h) / H, r, g, b, a);
}

namespace {

// One wrapping run over a text without carriage returns; lines are handed to
// Emit as (start, end, top, whether they end in a line feed).
struct Wrapper {
  bwGraphicalInterface* gi;
  const char* buf;
  int len;
  float x, y, max_w, max_h, size, k;
  bool limit;  // stop below y + max_h
  bool draw;
  float rightmost;
  float last_top;
  bool rest;

  float Advance(char c) const {
    Fonte& f = gi->main_font;
    if (c == ' ') return f.espace * k;
    if (c == '\t') return f.espace * 7.2f * size;
    const char one[2] = {c, 0};
    return f.LenString(one) * k;
  }
  float Width(int s, int e) const {
    float w = 0;
    for (int i = s; i < e; ++i) w += Advance(buf[i]);
    return w;
  }
  void Pieces(int s, int e, float t) {  // character by character
    float p = x;
    for (int i = s; i < e; ++i) {
      const char c = buf[i];
      if (c == ' ' || c == '\t') {
        p += Advance(c);
      } else {
        Fonte& f = gi->main_font;
        p += f.AffCaractere1(p, t, c, 1, 1, 1, k) + f.espacement * k;
      }
    }
  }
  void Line(int s, int e, float t, bool feed) {
    float w;
    if (feed) {
      char line[FORMAT_TEXT_MAX + 1];
      memcpy(line, buf + s, (size_t)(e - s));
      line[e - s] = 0;
      w = gi->main_font.LenStrings(line, k);
      if (draw) gi->main_font.AffString2(x, t, line, 1, 1, 1, k);
    } else {
      w = Width(s, e);
      if (draw) Pieces(s, e, t);
    }
    if (x + w > rightmost) rightmost = x + w;
    last_top = t;
  }
  // The break: the last space or tab after the line start and before `from`;
  // with none, the line ends at `from` itself.
  int Separator(int s, int from) const {
    for (int j = from - 1; j > s; --j)
      if (buf[j] == ' ' || buf[j] == '\t') return j;
    return -1;
  }
  void Run() {
    const float ch = (float)gi->main_font.bitmapHeight;
    int s = 0;
    float p = x, t = y;
    rightmost = x;
    last_top = y;
    rest = false;
    for (int i = 0; i < len; ++i) {
      if (limit && t > y + max_h) return;
      const char c = buf[i];
      if (c == '\n') {
        Line(s, i, t, true);
        t += ch * k;
        p = x;
        s = i + 1;
      } else if (c == ' ' || c == '\t') {
        p += Advance(c);
        if (p - x > max_w) {
          int sep = Separator(s, i);
          if (sep < 0) sep = i;  // one word wider than the box: it stays whole
          Line(s, sep, t, false);
          p -= Width(s, sep + 1);
          t += ch * k;
          s = sep + 1;
        }
      } else {
        p += Advance(c);
      }
    }
    if (p - x > max_w && s < len) {
      const int sep = Separator(s, len);
      if (sep >= 0) {
        if (limit && t > y + max_h) return;
        Line(s, sep, t, false);
        t += ch * k;
        s = sep + 1;
      }
    }
    if (limit && t > y + max_h) return;
    if (s < len) {
      Line(s, len, t, false);
      rest = true;
    } else {
      last_top = t;
    }
  }
};

// The text without carriage returns, cut at 4095 characters.
int Prepare(const char* text, char* out) {
  int n = 0;
  for (const char* p = text ? text : ""; *p && n < FORMAT_TEXT_MAX; ++p)
    if (*p != '\r') out[n++] = *p;
  out[n] = 0;
  return n;
}

}  // namespace

void bwGraphicalInterface::AffStringFormat(float x, float y, const char* text, float max_w, float max_h,
                                           float size) {
  char buf[FORMAT_TEXT_MAX + 1];
  const int len = Prepare(text, buf);
  Wrapper w = {this, buf, len, x, y, max_w, max_h, size, 0.9f * size, true, true, 0, 0, false};
  w.Run();
}

void bwGraphicalInterface::AffStringFormatTooltip(float x, float y, const char* text, float max_w, float size) {
  char buf[FORMAT_TEXT_MAX + 1];
  const int len = Prepare(text, buf);
  const float k = 0.9f * size;
  Wrapper m = {this, buf, len, x, y, max_w, 0, size, k, false, false, 0, 0, false};
  m.Run();
  const float bottom = m.rest ? m.last_top + (float)main_font.bitmapHeight * k : m.last_top;
  const int R = (int)(m.rightmost + 5), B = (int)(bottom + 5);
  const int W = screen_width, H = screen_height;
  float tx = x, ty = y;
  if (R > W - 5) tx -= (float)(R - (W - 5) + 5);
  if (B > H - 5) ty -= (float)(B - (H - 5) + 5);
  const float left = tx - 5, top = ty - 5;
  const float right = (float)(R < W - 5 ? R : W - 5), low = (float)(B < H - 5 ? B : H - 5);
  C3DAPIBASE* api = ToolkitApi();
  api->SetParams(6, 1);
  api->SetParams(1, 0);
  TkTexture(1023);
  TkQuad(left, top, right - left, low - top, 0, 0, 1, 1, 0, 0, 0, 0.5f);
  Wrapper d = {this, buf, len, tx, ty, max_w, 0, size, k, false, true, 0, 0, false};
  d.Run();
  api->SetParams(6, 0);
  api->SetParams(1, 1);
}
