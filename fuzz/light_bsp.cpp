// Fuzzes light shadow BSP trees read from their stored form. The input holds a
// 32-byte head (stream length, flags, light position, day-light direction and
// box size), the stored trees, then points as float triples. Lighted at every
// point must give the walk over every tree before and after indexing (for the
// point light or the day light) and on a copy; every one-tree query runs on
// every tree; saving and loading again must give the same trees and bytes.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "foundation/datacontainer.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"
#include "scene/lighting/lightbsp.h"

namespace {

struct LightBspFuzzHead {
  uint16_t streamLength;
  uint8_t flags;  // 1 index for the point light, 2 for the day light
  uint8_t spare;
  float light[3];
  float direction[3];
  float box;  // half size of the box given to loaded trees for the day light
};
static_assert(sizeof(LightBspFuzzHead) == 32, "head layout");

constexpr size_t LIGHT_BSP_FUZZ_POINTS = 128;

bool WalkLit(const CBSPLightNode* n, const CVector& p) {
  while (n->Type == 255) {
    const CBSPLightNode* next = n->Child[n->a * p.x + n->b * p.y + n->c * p.z + n->d >= -SMALLF ? 0 : 1];
    if (!next) break;
    n = next;
  }
  return n->Type == 1;
}

bool WalkAll(const CBSPLight& b, const CVector& p) {
  for (const CElement<CBSPLightNode*>* e = b.Roots.First; e; e = e->next)
    if (e->data && !WalkLit(e->data, p)) return false;
  return true;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void Preorder(const CBSPLightNode* n, std::vector<const CBSPLightNode*>* out) {
  std::vector<const CBSPLightNode*> stack;
  if (n) stack.push_back(n);
  while (!stack.empty()) {
    const CBSPLightNode* m = stack.back();
    stack.pop_back();
    out->push_back(m);
    if (m->Child[1]) stack.push_back(m->Child[1]);
    if (m->Child[0]) stack.push_back(m->Child[0]);
  }
}

// Same shape, types, side flags and plane bits, node for node in preorder.
bool SameTree(const CBSPLightNode* x, const CBSPLightNode* y) {
  std::vector<const CBSPLightNode*> a, b;
  Preorder(x, &a);
  Preorder(y, &b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const CBSPLightNode* m = a[i];
    const CBSPLightNode* n = b[i];
    if (m->Type != n->Type || m->SidePlane != n->SidePlane || !m->Child[0] != !n->Child[0] ||
        !m->Child[1] != !n->Child[1])
      return false;
    if ((m->Child[0] || m->Child[1]) && memcmp(&m->a, &n->a, 4 * sizeof(float)) != 0) return false;
  }
  return true;
}

std::vector<unsigned char> Saved(CBSPLight* b) {
  CDataContainer data;
  data.setRaw();
  b->SaveBsp(&data);
  const unsigned length = data.getLength();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data.getData());
  return std::vector<unsigned char>(bytes, bytes + length);
}

void Load(CBSPLight* b, const unsigned char* bytes, size_t size) {
  CDataReader reader;
  reader.setRaw();
  if (size) reader.get(bytes, (int)size);
  b->LoadBsp(&reader);
}

float Length2(const CVector& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

void OneTreeQueries(const CBSPLightNode* root, const std::vector<CVector>& pts) {
  for (size_t i = 0; i < pts.size(); ++i) {
    const CVector& p = pts[i];
    const CVector& q = pts[(i + 1) % pts.size()];
    const bool lit = CBSPLight::RootLight(root, p);
    const bool shadow = CBSPLight::RootShadow(root, p);
    Check(!(lit && shadow));
    CBSPLight::RootExtShadowVolume(root, p);
    __RootShadow(root, p, q);
    Check(CBSPLight::RootShadowedFace(root, nullptr));
  }
  if (pts.size() < 4) return;
  // Quads of up to 16 x 16 samples and edges of up to 129 samples.
  const CVector &A = pts[0], &B = pts[1], &C = pts[2], &D = pts[3];
  const CVector ab = B - A, ad = D - A;
  const float prod = Length2(ab) * Length2(ad);
  if (prod <= 1.0f) CBSPLight::RootShadowedQuad(root, A, B, C, D);
  if (Length2(B - A) <= 256.0f) {
    CObject3D o;
    o.Init(2, 0);
    o.Vertices[0].Stok = A;
    o.Vertices[1].Stok = B;
    o.EdgesD = new EdgeListD;
    o.EdgesD->Init(2);
    o.EdgesD->AddEdge0(0, 1, 0);
    CBSPLight::ObjectInShadow(root, &o);
    o.Free();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LightBspFuzzHead h;
  if (size < sizeof h) return 0;
  memcpy(&h, data, sizeof h);
  data += sizeof h;
  size -= sizeof h;
  const size_t streamLength = h.streamLength < size ? h.streamLength : size;
  std::vector<CVector> pts;
  for (size_t at = streamLength; at + 12 <= size && pts.size() < LIGHT_BSP_FUZZ_POINTS; at += 12) {
    float v[3];
    memcpy(v, data + at, 12);
    pts.push_back(CVector{v[0], v[1], v[2]});
  }
  const CVector light{h.light[0], h.light[1], h.light[2]};
  pts.push_back(light);

  CBSPLight a;
  Load(&a, data, streamLength);
  std::vector<char> plain(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    plain[i] = WalkAll(a, pts[i]);
    Check(a.Lighted(pts[i]) == (bool)plain[i]);
  }
  if (h.flags & 1) a.IndexPointLight(light);
  if (h.flags & 2) {
    for (CBSPLightExtent& x : a.Extents) x = CBSPLightExtent{{-h.box, -h.box, -h.box}, {h.box, h.box, h.box}, true};
    a.IndexDayLight(CVector{h.direction[0], h.direction[1], h.direction[2]});
  }
  CBSPLight copy;
  copy.Duplicate(&a);
  for (size_t i = 0; i < pts.size(); ++i) {
    Check(a.Lighted(pts[i]) == (bool)plain[i]);
    Check(copy.Lighted(pts[i]) == (bool)plain[i]);
  }
  for (const CElement<CBSPLightNode*>* e = a.Roots.First; e; e = e->next) OneTreeQueries(e->data, pts);

  const std::vector<unsigned char> first = Saved(&a);
  CBSPLight b;
  Load(&b, first.data(), first.size());
  Check(b.Roots.Count() == a.Roots.Count());
  for (const CElement<CBSPLightNode*>*x = a.Roots.First, *y = b.Roots.First; x && y; x = x->next, y = y->next)
    Check(SameTree(x->data, y->data));
  Check(Saved(&b) == first);
  return 0;
}
