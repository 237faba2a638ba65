// What the screenshot checkers share: the drive file they write, the editor's
// orbit camera as a pinhole (where a world point lands in the view), and the
// pixel tests and probe report they print.
#pragma once

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

// A drive file's text, one step a line: At writes the step at the current pass
// and moves on `wait` passes, Same writes it at the current pass.
struct Drive {
  std::string text;
  int frame = 1;
  void At(const std::string& step, int wait = 1) {
    text += "frame " + std::to_string(frame) + " " + step + "\n";
    frame += wait;
  }
  void Same(const std::string& step) { text += "frame " + std::to_string(frame) + " " + step + "\n"; }
  // The command line takes one key a pass.
  void Type(const char* line) {
    for (const char* c = line; *c; c++) At(*c == ' ' ? "key Space" : std::string("key ") + (char)tolower(*c));
    At("key Return", 3);
  }
  bool Write(const char* path) const {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    return fclose(f) == 0 && ok;
  }
};

struct V3 {
  float x, y, z;
};
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline V3 Unit(V3 a) { return a * (1 / sqrtf(Dot(a, a))); }

// The orbit camera round the origin: its two angles in the editor's units
// (4,096 a turn), its distance, and the view it draws into. The focal length is
// 0.4 of the view's width.
struct OrbitCamera {
  int xdep, ydep;
  float zoom;
  int viewW, viewH;
};

// The eye, looking at the origin with the world's up (y points down): screen
// right, screen down and forward.
struct Eye {
  V3 at, right, down, forward;
};
inline Eye TheEye(const OrbitCamera& c) {
  const float unit = 0.0015339808f;
  const float a = c.xdep * unit, b = c.ydep * unit;
  Eye e;
  e.at = V3{sinf(a) * cosf(b), sinf(b), cosf(a) * cosf(b)} * c.zoom;
  e.forward = Unit(V3{0, 0, 0} - e.at);
  const V3 up = {0, -1, 0};
  const V3 u = Unit(up - e.forward * Dot(up, e.forward));
  e.down = u * -1;
  e.right = Cross(e.forward, u);
  return e;
}

struct ViewPoint {
  float x, y, depth;
};
inline ViewPoint ProjectOn(const OrbitCamera& c, V3 p) {
  const Eye e = TheEye(c);
  const V3 d = p - e.at;
  const float z = Dot(d, e.forward);
  const float focal = 0.4f * c.viewW;
  return {c.viewW * 0.5f + focal * Dot(d, e.right) / z, c.viewH * 0.5f + focal * Dot(d, e.down) / z, z};
}

inline std::string Rgb(const unsigned char* p) {
  return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
}
inline float Distance(const unsigned char* p, const unsigned char* q) {
  float s = 0;
  for (int k = 0; k < 3; k++) s += (float)(p[k] - q[k]) * (p[k] - q[k]);
  return sqrtf(s);
}
inline bool Near(const unsigned char* p, const unsigned char* q, int tolerance) {
  for (int k = 0; k < 3; k++)
    if (abs(p[k] - q[k]) > tolerance) return false;
  return true;
}
// Channel c stands out of the others by more than margin.
inline bool Dominant(const unsigned char* p, int c, int margin) {
  for (int k = 0; k < 3; k++)
    if (k != c && p[c] < p[k] + margin) return false;
  return true;
}

// The probes of one check, printed in order; the check fails when one failed.
struct Probes {
  struct Entry {
    std::string name, detail;
    bool ok;
  };
  std::vector<Entry> entries;
  void Report(const std::string& name, bool ok, const std::string& detail) { entries.push_back({name, detail, ok}); }
  int Print() const {
    int failures = 0;
    for (const Entry& p : entries) {
      printf("probe %s %s: %s\n", p.name.c_str(), p.ok ? "passes" : "fails", p.detail.c_str());
      if (!p.ok) failures++;
    }
    return failures ? 1 : 0;
  }
};
