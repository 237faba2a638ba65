// glTF document scanning: top-level keys, array objects and key values found in
// the raw JSON text, and the tables filled from them.
#include <ctype.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "formats/gltf.h"
#include "foundation/matrix.h"
#include "foundation/quaternion.h"

namespace gltf {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Position just after the string that opens at p (text[p] == '"'), or limit.
int SkipString(const char* text, int p, int limit) {
  for (p++; p < limit; p++) {
    if (text[p] == '\\') {
      p++;
      continue;
    }
    if (text[p] == '"') return p + 1;
  }
  return limit;
}

// Position just after the bracket that closes the one at p, or -1.
int Match(const char* text, int p, int limit, char open, char close) {
  int depth = 0;
  while (p < limit) {
    const char c = text[p];
    if (c == '"') {
      p = SkipString(text, p, limit);
      continue;
    }
    if (c == open) depth++;
    if (c == close && --depth == 0) return p + 1;
    p++;
  }
  return -1;
}

int SkipBlank(const char* text, int p, int limit) {
  while (p < limit && (IsSpace(text[p]) || text[p] == ':')) p++;
  return p;
}

// The number that starts at or after p in [p, limit): at most 127 characters.
bool ScanNumber(const char* text, int* pp, int limit, double* out) {
  int p = *pp;
  while (p < limit && text[p] && !(isdigit((unsigned char)text[p]) || text[p] == '-' || text[p] == '.')) {
    if (text[p] == ']' || text[p] == '}') return false;
    p++;
  }
  if (p >= limit || !text[p]) return false;
  char buf[128];
  int n = 0;
  while (p < limit && n < 127 && text[p] && (isdigit((unsigned char)text[p]) || strchr("-+.eE", text[p]) != nullptr))
    buf[n++] = text[p++];
  buf[n] = 0;
  *pp = p;
  char* stop = nullptr;
  const double v = strtod(buf, &stop);
  if (stop == buf || !isfinite(v)) return false;
  *out = v;
  return true;
}

int ToInt(double v) {
  if (!(v > -2147483648.0 && v < 2147483647.0)) return -1;
  return (int)v;
}

// Numbers of the list after the key: at most max of them.
int GetList(const char* text, int start, int end, const char* key, double* out, int max, int* total) {
  *total = 0;
  int p = FindKey(text, start, end, key);
  if (p < 0) return 0;
  p = SkipBlank(text, p, end);
  if (p >= end || text[p] != '[') return 0;
  const int close = Match(text, p, end, '[', ']');
  if (close < 0) return 0;
  int n = 0;
  p++;
  double v;
  while (p < close - 1 && ScanNumber(text, &p, close - 1, &v)) {
    if (n < max) out[n++] = v;
    (*total)++;
  }
  return n;
}

// [start, end) of the object that follows the key in the range, or false.
bool KeyObject(const char* text, int start, int end, const char* key, int* os, int* oe) {
  int p = FindKey(text, start, end, key);
  if (p < 0) return false;
  p = SkipBlank(text, p, end);
  if (p >= end || text[p] != '{') return false;
  const int close = Match(text, p, end, '{', '}');
  if (close < 0) return false;
  *os = p;
  *oe = close;
  return true;
}

void CopyCut(char* to, size_t size, const std::string& from) {
  const size_t n = from.size() < size - 1 ? from.size() : size - 1;
  memcpy(to, from.data(), n);
  to[n] = 0;
}

std::vector<std::pair<int, int>> TopArray(const Document* doc, const char* key) {
  const int p = TopKey(doc->text, doc->length, key);
  if (p < 0) return {};
  return ArrayObjects(doc->text, p, doc->length);
}

long long GetLong(const char* text, int start, int end, const char* key, long long absent) {
  double v;
  if (!GetNumber(text, start, end, key, &v) || !(v >= -9e18 && v <= 9e18)) return absent;
  return (long long)v;
}

void ParseNode(Document* doc, const char* t, int s, int e) {
  Node n;
  double v[16];
  int total;
  if (FindKey(t, s, e, "\"children\"") >= 0) {
    std::vector<double> list(kMaxChildren);
    const int got = GetList(t, s, e, "\"children\"", list.data(), kMaxChildren, &total);
    if (total >= 1 && total <= kMaxChildren)
      for (int i = 0; i < got; i++) n.children.push_back(ToInt(list[i]));
  }
  if (GetList(t, s, e, "\"translation\"", v, 3, &total) == 3)
    for (int k = 0; k < 3; k++) n.translation[k] = (float)v[k];
  if (GetList(t, s, e, "\"rotation\"", v, 4, &total) == 4) {
    CQuaternion q;
    q.Init((float)v[3], (float)v[0], (float)v[1], (float)v[2]);
    const float len = sqrtf(q.s * q.s + q.x * q.x + q.y * q.y + q.z * q.z);
    if (len > 1e-20f && isfinite(len)) {
      n.rotation[0] = q.s / len, n.rotation[1] = q.x / len, n.rotation[2] = q.y / len, n.rotation[3] = q.z / len;
    }
  }
  if (GetList(t, s, e, "\"scale\"", v, 3, &total) == 3)
    for (int k = 0; k < 3; k++) n.scale[k] = (float)v[k];
  CopyCut(n.name, sizeof n.name, GetStr(t, s, e, "\"name\""));
  if (GetList(t, s, e, "\"matrix\"", v, 16, &total) == 16) {
    CMatrix m;
    for (int k = 0; k < 16; k++) m.m[k] = (float)v[k];
    const CVector tr = m.getTranslation();
    const CVector sc = m.getScaling();
    n.translation[0] = tr.x, n.translation[1] = tr.y, n.translation[2] = tr.z;
    n.scale[0] = sc.x, n.scale[1] = sc.y, n.scale[2] = sc.z;
    if (sc.x > 0 && sc.y > 0 && sc.z > 0) {
      CMatrix r = m.unScale();
      r.m[12] = r.m[13] = r.m[14] = 0;
      CQuaternion q;
      q.From(r);
      q.Normalise();
      n.rotation[0] = q.s, n.rotation[1] = q.x, n.rotation[2] = q.y, n.rotation[3] = q.z;
    }
  }
  if (FindKey(t, s, e, "\"mesh\"") >= 0) {
    n.mesh = GetInt(t, s, e, "\"mesh\"");
    if (FindKey(t, s, e, "\"skin\"") >= 0) n.skin = GetInt(t, s, e, "\"skin\"");
  }
  doc->nodes.push_back(std::move(n));
}

// The root of a skin given without one: its only top joint (no other joint of
// the skin above it), else the nearest node above all top joints, else the
// first top joint; -1 without a joint naming a node.
int SkinRoot(const Document* doc, const std::vector<int>& joints) {
  const int n = (int)doc->nodes.size();
  std::vector<int> parent(n, -1);
  for (int i = 0; i < n; i++)
    for (int c : doc->nodes[i].children)
      if (c >= 0 && c < n && parent[c] < 0 && c != i) parent[c] = i;
  std::vector<char> joint(n, 0);
  for (int j : joints)
    if (j >= 0 && j < n) joint[j] = 1;
  // Ancestors of a node, nearest first (a parent loop ends the walk).
  auto up = [&](int x) {
    std::vector<int> out;
    for (int p = parent[x]; p >= 0 && (int)out.size() < n; p = parent[p]) out.push_back(p);
    return out;
  };
  std::vector<int> tops;
  for (int j : joints) {
    if (j < 0 || j >= n || std::find(tops.begin(), tops.end(), j) != tops.end()) continue;
    bool below = false;
    for (int a : up(j)) below = below || (joint[a] && a != j);
    if (!below) tops.push_back(j);
  }
  if (tops.empty()) return -1;
  if (tops.size() == 1) return tops[0];
  std::vector<int> above(n, 0);  // top joints each node is above
  for (int j : tops)
    for (int a : up(j)) above[a]++;
  for (int a : up(tops[0]))
    if (above[a] == (int)tops.size()) return a;
  return tops[0];
}

// The skins; a file with more than kMaxSkins is read as one without skins.
void ParseSkins(Document* doc, const char* t) {
  std::vector<double> list(kMaxJoints);
  for (const auto& r : TopArray(doc, "\"skins\"")) {
    if ((int)doc->skins.size() >= kMaxSkins) {
      doc->skins.clear();
      doc->oversizedSkin = false;
      return;
    }
    Skin skin;
    int total = 0;
    const int got = GetList(t, r.first, r.second, "\"joints\"", list.data(), kMaxJoints, &total);
    for (int i = 0; i < got; i++) skin.joints.push_back(ToInt(list[i]));
    if (total > kReportedJoints) doc->oversizedSkin = true;
    skin.skeleton = GetInt(t, r.first, r.second, "\"skeleton\"");
    if (skin.skeleton < 0) skin.skeleton = SkinRoot(doc, skin.joints);
    skin.inverseBind = GetInt(t, r.first, r.second, "\"inverseBindMatrices\"");
    doc->skins.push_back(std::move(skin));
  }
}

void ParseAnimations(Document* doc, const char* t) {
  const int key = TopKey(t, doc->length, "\"animations\"");
  if (key < 0) return;
  for (const auto& r : ArrayObjects(t, key, doc->length)) {
    if ((int)doc->animations.size() >= kMaxAnimations) break;
    Animation a;
    a.name = GetStr(t, r.first, r.second, "\"name\"");
    const int c = FindKey(t, r.first, r.second, "\"channels\"");
    if (c >= 0)
      for (const auto& ch : ArrayObjects(t, c, r.second)) {
        int os, oe;
        if (!KeyObject(t, ch.first, ch.second, "\"target\"", &os, &oe)) continue;
        const int node = GetInt(t, os, oe, "\"node\"");
        if (node < 0 || node >= kMaxNodes) continue;
        const std::string path = GetStr(t, os, oe, "\"path\"");
        // Morph weights and unknown paths move no node.
        const int slot = path == "translation" ? 0 : path == "rotation" ? 1 : path == "scale" ? 2 : -1;
        if (slot < 0) continue;
        a.channels.push_back({node, slot, GetInt(t, ch.first, ch.second, "\"sampler\"")});
      }
    const int sm = FindKey(t, r.first, r.second, "\"samplers\"");
    if (sm >= 0)
      for (const auto& sp : ArrayObjects(t, sm, r.second)) {
        if ((int)a.samplers.size() >= kMaxSamplers) break;
        a.samplers.push_back(
            {GetInt(t, sp.first, sp.second, "\"input\""), GetInt(t, sp.first, sp.second, "\"output\"")});
      }
    doc->animations.push_back(std::move(a));
  }
}

}  // namespace

int TopKey(const char* text, int length, const char* quotedKey) {
  const int klen = (int)strlen(quotedKey);
  int depth = 0;
  for (int p = 0; p < length;) {
    const char c = text[p];
    if (c == '"') {
      if (depth == 1 && p + klen <= length && memcmp(text + p, quotedKey, klen) == 0) return p + klen;
      p = SkipString(text, p, length);
      continue;
    }
    if (c == '{') depth++;
    if (c == '}') depth--;
    p++;
  }
  return -1;
}

int FindKey(const char* text, int start, int end, const char* quotedKey) {
  const int klen = (int)strlen(quotedKey);
  for (int p = start; p >= 0 && p + klen <= end; p++) {
    if (text[p] != quotedKey[0] || memcmp(text + p, quotedKey, klen) != 0) continue;
    // A key, not a text value that reads the same: a colon follows.
    int q = p + klen;
    while (q < end && IsSpace(text[q])) q++;
    if (q < end && text[q] == ':') return p + klen;
  }
  return -1;
}

bool GetNumber(const char* text, int start, int end, const char* quotedKey, double* out) {
  int p = FindKey(text, start, end, quotedKey);
  if (p < 0) return false;
  p = SkipBlank(text, p, end);
  if (p >= end || !(isdigit((unsigned char)text[p]) || text[p] == '-' || text[p] == '.')) return false;
  return ScanNumber(text, &p, end, out);
}

int GetInt(const char* text, int start, int end, const char* quotedKey) {
  double v;
  return GetNumber(text, start, end, quotedKey, &v) ? ToInt(v) : -1;
}

std::string GetStr(const char* text, int start, int end, const char* quotedKey) {
  int p = FindKey(text, start, end, quotedKey);
  if (p < 0) return std::string();
  p = SkipBlank(text, p, end);
  if (p >= end || text[p] != '"') return std::string();
  const int close = SkipString(text, p, end);
  const int last = close - (close > p + 1 && text[close - 1] == '"' ? 1 : 0);
  std::string s;
  for (int i = p + 1; i < last && s.size() < 1023; i++) {
    // \", \\ and \/ stand for their character; other escapes stay as written.
    if (text[i] == '\\' && i + 1 < last && text[i + 1] && strchr("\"\\/", text[i + 1])) i++;
    s += text[i];
  }
  return s;
}

std::vector<std::pair<int, int>> ArrayObjects(const char* text, int pos, int limit) {
  std::vector<std::pair<int, int>> out;
  int p = SkipBlank(text, pos, limit);
  if (p >= limit || text[p] != '[') return out;
  p++;
  for (;;) {
    while (p < limit && (IsSpace(text[p]) || text[p] == ',')) p++;
    if (p >= limit || text[p] != '{') break;
    const int close = Match(text, p, limit, '{', '}');
    if (close < 0) break;
    out.push_back({p, close});
    p = close;
  }
  return out;
}

void Parse(Document* doc, const char* text, int length, const char* folder) {
  *doc = Document();
  doc->text = text;
  doc->length = length;
  doc->folder = folder ? folder : "";
  const char* t = text;

  for (const auto& r : TopArray(doc, "\"accessors\"")) {
    if ((int)doc->accessors.size() >= kMaxAccessors) break;
    Accessor a;
    a.bufferView = GetInt(t, r.first, r.second, "\"bufferView\"");
    a.componentType = GetInt(t, r.first, r.second, "\"componentType\"");
    a.count = GetInt(t, r.first, r.second, "\"count\"");
    CopyCut(a.type, sizeof a.type, GetStr(t, r.first, r.second, "\"type\""));
    a.byteOffset = GetLong(t, r.first, r.second, "\"byteOffset\"", 0);
    if (a.byteOffset < 0) a.byteOffset = -1;  // unreadable: the accessor has no data
    doc->accessors.push_back(a);
  }
  for (const auto& r : TopArray(doc, "\"bufferViews\"")) {
    if ((int)doc->bufferViews.size() >= kMaxBufferViews) break;
    BufferView b;
    b.buffer = (int)GetLong(t, r.first, r.second, "\"buffer\"", -1);
    b.byteLength = GetLong(t, r.first, r.second, "\"byteLength\"", -1);
    b.byteOffset = GetLong(t, r.first, r.second, "\"byteOffset\"", 0);
    if (b.byteOffset < 0) b.byteOffset = 0;
    // 0: tightly packed.
    b.byteStride = GetLong(t, r.first, r.second, "\"byteStride\"", 0);
    b.target = GetLong(t, r.first, r.second, "\"target\"", -1);
    CopyCut(b.name, sizeof b.name, GetStr(t, r.first, r.second, "\"name\""));
    doc->bufferViews.push_back(b);
  }
  {
    const auto buffers = TopArray(doc, "\"buffers\"");
    if (!buffers.empty()) {
      doc->binLength = GetLong(t, buffers[0].first, buffers[0].second, "\"byteLength\"", -1);
      doc->binUri = GetStr(t, buffers[0].first, buffers[0].second, "\"uri\"");
    }
  }
  {
    int mesh = 0;
    for (const auto& m : TopArray(doc, "\"meshes\"")) {
      const int k = FindKey(t, m.first, m.second, "\"primitives\"");
      if (k >= 0) {
        for (const auto& r : ArrayObjects(t, k, m.second - 1)) {
          if ((int)doc->primitives.size() >= kMaxPrimitives) break;
          Primitive p;
          p.normal = GetInt(t, r.first, r.second, "\"NORMAL\"");
          p.tangent = GetInt(t, r.first, r.second, "\"TANGENT\"");
          p.position = GetInt(t, r.first, r.second, "\"POSITION\"");
          p.texcoord0 = GetInt(t, r.first, r.second, "\"TEXCOORD_0\"");
          p.texcoord1 = GetInt(t, r.first, r.second, "\"TEXCOORD_1\"");
          p.indices = GetInt(t, r.first, r.second, "\"indices\"");
          p.material = GetInt(t, r.first, r.second, "\"material\"");
          p.joints0 = GetInt(t, r.first, r.second, "\"JOINTS_0\"");
          p.weights0 = GetInt(t, r.first, r.second, "\"WEIGHTS_0\"");
          p.mesh = mesh;
          doc->primitives.push_back(p);
        }
      }
      mesh++;
    }
    doc->nMeshes = mesh;
  }
  for (const auto& r : TopArray(doc, "\"images\"")) {
    if ((int)doc->images.size() >= kMaxImages) break;
    Image im;
    const std::string uri = GetStr(t, r.first, r.second, "\"uri\"");
    im.path = doc->folder.empty() ? uri : doc->folder + "/" + uri;
    doc->images.push_back(im);
  }
  const auto materials = TopArray(doc, "\"materials\"");
  for (const auto& r : materials) {
    if ((int)doc->materialImage.size() >= kMaxMaterials) break;
    int os, oe, image = -1;
    if (KeyObject(t, r.first, r.second, "\"baseColorTexture\"", &os, &oe) ||
        KeyObject(t, r.first, r.second, "\"diffuseTexture\"", &os, &oe)) {
      image = GetInt(t, os, oe, "\"index\"");
      if (image < 0 || image >= (int)doc->images.size()) image = -1;
    } else if (FindKey(t, r.first, r.second, "\"baseColorTexture\"") < 0 &&
               FindKey(t, r.first, r.second, "\"diffuseTexture\"") < 0) {
      if (doc->whiteImage < 0 && (int)doc->images.size() < kMaxImages) {
        Image white;
        white.path = doc->folder.empty() ? "diffuse.png" : doc->folder + "/diffuse.png";
        doc->whiteImage = (int)doc->images.size();
        doc->images.push_back(white);
      }
      image = doc->whiteImage;
    }
    if (image >= 0 && doc->images[image].id < 0) doc->images[image].id = doc->textureCounter;
    if (image >= 0) doc->textureCounter++;
    doc->materialImage.push_back(image);
  }
  if (materials.empty() && (int)doc->images.size() < kMaxImages) {
    // One white material for a document without any.
    Image white;
    white.path = doc->folder.empty() ? "diffuse.png" : doc->folder + "/diffuse.png";
    white.id = doc->textureCounter++;
    doc->whiteImage = (int)doc->images.size();
    doc->images.push_back(white);
    doc->materialImage.push_back(doc->whiteImage);
  }
  for (const auto& r : TopArray(doc, "\"nodes\"")) {
    if ((int)doc->nodes.size() >= kMaxNodes) {
      doc->nodeOverflow = true;
      break;
    }
    ParseNode(doc, t, r.first, r.second);
  }
  {
    const int a = TopKey(t, length, "\"asset\"");
    if (a >= 0) {
      const int p = SkipBlank(t, a, length);
      const int close = p < length && t[p] == '{' ? Match(t, p, length, '{', '}') : -1;
      if (close > 0) doc->title = GetStr(t, p, close, "\"title\"");
    }
  }
  ParseSkins(doc, t);
  ParseAnimations(doc, t);
  // Animations without a skin skeleton move the nodes themselves: every node
  // is a joint of one skin rooted at node 0.
  const int skeleton = doc->skins.empty() ? -1 : doc->skins.back().skeleton;
  if (skeleton < 0 && TopKey(t, length, "\"animations\"") >= 0) {
    doc->sceneMode = true;
    for (Node& n : doc->nodes) n.skin = 0;
    Skin all;
    all.skeleton = 0;
    for (int i = 0; i < (int)doc->nodes.size() && i < kMaxJoints; i++) all.joints.push_back(i);
    doc->skins.assign(1, all);
  }
}

}  // namespace gltf
