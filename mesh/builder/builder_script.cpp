// The mesh builder script: a small token program that builds a mesh from
// primitives and up to four operand objects (copies), edits, joins and cuts it,
// colours it along an axis and appends the result to the generator.
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "mesh/booleans/boolean.h"
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"

namespace {

const int kTokenMax = 1024;
const int kMaxTessellatedFaces = 2000000;

thread_local char TemporaryString[kTokenMax];

enum Op {
  OP_END = -1,
  OP_UNKNOWN = 0,
  OP_CUBE = 1,
  OP_SPHERE,
  OP_PLANE,
  OP_CYLINDER,
  OP_CENTER,
  OP_INVERSE,
  OP_TESSELATE,
  OP_DUPLICATE,
  OP_ADD,
  OP_BOOLEEN,
  OP_DUPLICATE_SELECTED,
  OP_TAG_NT,
  OP_POS,
  OP_ROT,
  OP_RESET,
  OP_TEXTURE,
  OP_TESSELATE_SELECTED,
  OP_NORMALIZE,
  OP_RADIUS,
  OP_DIFFUSE,
  OP_NEG,
  OP_MUL,
  OP_DIV,
  OP_SUB,
  OP_MOV,
};

enum Register {
  REG_NONE = -1,
  REG_VALUE = 2019,   // A0 to A3
  REG_AXIS = 1111,    // X, Y, Z
  REG_COLOUR = 3001,  // RGB0 to RGB3
  REG_ADD = 5012,
  REG_SUB = 5013,
};

float Float(const char* t, float previous) {
  char* end = nullptr;
  const float v = strtof(t, &end);
  return end == t ? previous : v;
}

// An int token, saturated to the int range; 0 when it holds no number.
int Int(const char* t) {
  errno = 0;
  const long v = strtol(t, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return int(v);
}

void Release(CObject3D*& o) {
  if (o) DeleteObject(o);
  o = nullptr;
}

// Stores a new object in a register, releasing the one it held.
void Store(CObject3D*& slot, CObject3D* o) {
  if (slot == o) return;
  Release(slot);
  slot = o;
}

struct Run {
  CGenerator* target;
  const char* text;
  int length;
  int pos = 0;
  CObject3D* obj[4] = {nullptr, nullptr, nullptr, nullptr};
  CObject3D* result = nullptr;
  float value[4] = {0, 0, 0, 0};
  float colour[4][3] = {};
  CVector axis{0, 0, 0};
  float scratch[2] = {0, 0};
  CGenerator* joiner = nullptr;

  bool AtEnd() const { return pos >= length; }

  // The next token (copied into TemporaryString, at most 1023 characters; the
  // rest of a longer one is skipped).
  const char* Next() { return CGenerator::ParseScript(const_cast<char*>(text), &pos, length); }

  // The object register a word names: OBJ1 to OBJ4 or the result register for
  // any other word; null for the value, colour, axis and mode words.
  CObject3D** Slot(const char* word) {
    const int r = CGenerator::WitchRes(const_cast<char*>(word));
    if (r >= 0 && r <= 3) return &obj[r];
    if (r == REG_NONE) return &result;
    return nullptr;
  }

  float Operand(const char* t, int k) {
    const int r = CGenerator::WitchRes(const_cast<char*>(t));
    if (r == REG_NONE)
      scratch[k] = Float(t, scratch[k]);
    else if (r >= REG_VALUE && r < REG_VALUE + 4)
      scratch[k] = value[r - REG_VALUE];
    return scratch[k];
  }

  void ValueOp(int reg, int op) {
    float& a = value[reg - REG_VALUE];
    switch (op) {
      case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: {
        const float p = Operand(Next(), 0);
        const float q = Operand(Next(), 1);
        a = op == OP_ADD ? p + q : op == OP_SUB ? p - q : op == OP_MUL ? p * q : p / q;
        break;
      }
      case OP_NEG: a = -a; break;
      case OP_MOV: a = Operand(Next(), 0); break;
      case OP_RADIUS: {
        CObject3D** s = Slot(Next());
        if (s && *s) a = (*s)->CalculateRadius();
        break;
      }
      default: break;
    }
  }

  void Join(CObject3D** d, CObject3D** s1, CObject3D** s2) {
    if (!joiner) joiner = NewGenerator(150000, 50000);
    if (!joiner) return;
    joiner->nVertices = joiner->nFaces = 0;
    joiner->SearchStart = -1;
    for (CObject3D** s : {s1, s2})
      if (s && *s) {
        (*s)->Calculate();
        joiner->AddCalc(*s);
      }
    if (d) Store(*d, joiner->pResObjet());
  }

  void Cut(bool unite, CObject3D** s1, CObject3D** s2) {
    if (!s1 || !s2 || s1 == s2 || !*s1 || !*s2) return;
    CObject3D* A = *s1;
    CObject3D* B = *s2;
    const float ra = A->CalculateRadius(), rb = B->CalculateRadius();
    const float m = unite ? -1.0f : 1.0f;
    const float e = ra > rb ? -1.0f : 1.0f;
    CBSPVolumic volume;
    CObject3D* R = Boolean(&volume, A, B, 2, m, e);
    CObject3D* T = Boolean(&volume, B, A, 2, m, -e);
    volume.Free();
    volume.FreeWorking();
    Release(*s1);
    Release(*s2);
    // The step after a boolean that keeps the surface where it is: the
    // plain coplanar merge takes faces within SMALLF2 of one normal as one
    // plane, which moves finely curved parts and opens their seams.
    // Each part goes as soon as its clean-up has welded it.
    if (R) *s1 = OptimizeBooleanPartOf(R);
    if (T) *s2 = OptimizeBooleanPartOf(T);
  }

  void Diffuse(CObject3D* o) {
    const int a = CGenerator::WitchRes(const_cast<char*>(Next()));
    if (a == REG_AXIS) axis = CVector{1, 0, 0};
    if (a == REG_AXIS + 1) axis = CVector{0, 1, 0};
    if (a == REG_AXIS + 2) axis = CVector{0, 0, 1};
    const float lo = Operand(Next(), 0);
    const float hi = Operand(Next(), 1);
    const int c1 = CGenerator::WitchRes(const_cast<char*>(Next())) - REG_COLOUR;
    const int c2 = CGenerator::WitchRes(const_cast<char*>(Next())) - REG_COLOUR;
    if (!o || c1 < 0 || c1 > 3 || c2 < 0 || c2 > 3) return;
    const float* A = colour[c1];
    const float* B = colour[c2];
    for (int i = 0; i < o->nVertices; ++i) {
      CVertex& v = o->Vertices[i];
      const float t = axis.dot(v.Stok);
      float c[3];
      for (int k = 0; k < 3; ++k) {
        if (t < lo || (t <= lo && hi <= lo))
          c[k] = A[k];
        else if (t <= hi)
          c[k] = A[k] + (B[k] - A[k]) * (1.0f / (hi - lo)) * (t - lo);
        else
          c[k] = B[k];
      }
      v.Diffuse.Init(c[0], c[1], c[2]);
    }
  }

  // The object built by a primitive member, or the new object made from the
  // register's one; a tessellation that would pass the face limit is skipped.
  void ObjectOp(CObject3D** d, int op, const char* word) {
    CObject3D* o = d ? *d : nullptr;
    switch (op) {
      case OP_CUBE: {
        const float a = Float(Next(), 0), b = Float(Next(), 0), c = Float(Next(), 0);
        if (!d) break;
        CObject3D* n = new CObject3D;
        n->Cube2(a, b, c);
        Store(*d, n);
        break;
      }
      case OP_SPHERE: {
        const float r = Float(Next(), 0);
        const int n = Int(Next());
        if (!d) break;
        CObject3D* s = new CObject3D;
        s->Sphere(r, n);
        Store(*d, s);
        break;
      }
      case OP_PLANE: {
        const float s = Float(Next(), 0);
        if (!d) break;
        CObject3D* p = new CObject3D;
        p->Plane(s);
        Store(*d, p);
        break;
      }
      case OP_CYLINDER: {
        const float h = Float(Next(), 0), r = Float(Next(), 0);
        const int n = Int(Next());
        if (!d) break;
        CObject3D* c = new CObject3D;
        c->Cylindre(h, r, n);
        Store(*d, c);
        break;
      }
      case OP_CENTER:
        if (o) o->Center();
        break;
      case OP_INVERSE:
        if (o) Store(*d, o->Inverse2());
        break;
      case OP_TESSELATE:
        if (o && (long long)o->nFaces * 4 <= kMaxTessellatedFaces) Store(*d, o->Tesselate2());
        break;
      case OP_TESSELATE_SELECTED: {
        const int t = Int(Next());
        if (o && (long long)o->nFaces * 4 <= kMaxTessellatedFaces) Store(*d, o->TesselateSelected2(t));
        break;
      }
      case OP_NORMALIZE:
        if (o) Store(*d, o->Normalize2());
        break;
      case OP_TEXTURE: {
        const int n = Int(Next());
        if (o) o->FillTexture(n);
        break;
      }
      case OP_RESET:
        for (int f = 0; o && f < o->nFaces; ++f) o->Faces[f].tag = 0;
        break;
      case OP_TAG_NT: {
        const int n = Int(Next());
        for (int f = 0; o && f < o->nFaces; ++f)
          if (o->Faces[f].nT == n) o->Faces[f].tag = 0;
        break;
      }
      case OP_POS: case OP_ROT: {
        const float x = Float(Next(), 0), y = Float(Next(), 0), z = Float(Next(), 0);
        if (o) (op == OP_POS ? o->Coo : o->Rot) = CVector{x, y, z};
        break;
      }
      case OP_DUPLICATE: {
        CObject3D** s = Slot(Next());
        if (d && s && *s)
          if (CObject3D* copy = (*s)->Duplicate2()) Store(*d, copy);
        break;
      }
      case OP_DUPLICATE_SELECTED: {
        CObject3D** s = Slot(Next());
        const int t = Int(Next());
        if (d && s && *s)
          if (CObject3D* copy = (*s)->DuplicateSelected2(t)) Store(*d, copy);
        break;
      }
      case OP_ADD: {
        CObject3D** s1 = Slot(Next());
        CObject3D** s2 = Slot(Next());
        if (d) Join(d, s1, s2);
        break;
      }
      case OP_BOOLEEN: {
        CObject3D** s1 = Slot(Next());
        CObject3D** s2 = Slot(Next());
        Cut(CGenerator::WitchRes(const_cast<char*>(word)) == REG_ADD, s1, s2);
        break;
      }
      case OP_DIFFUSE:
        Diffuse(o);
        break;
      default:
        break;
    }
  }

  void Execute() {
    while (!AtEnd()) {
      char word[kTokenMax];
      strcpy(word, Next());
      const int op0 = CGenerator::WitchOp(word);
      if (op0 == OP_END) break;
      const int r = CGenerator::WitchRes(word);
      if (r >= REG_COLOUR && r < REG_COLOUR + 4) {
        for (int k = 0; k < 3; ++k) colour[r - REG_COLOUR][k] = Float(Next(), colour[r - REG_COLOUR][k]);
        continue;
      }
      const int op = CGenerator::WitchOp(const_cast<char*>(Next()));
      if (r >= REG_VALUE && r < REG_VALUE + 4)
        ValueOp(r, op);
      else
        ObjectOp(op == OP_BOOLEEN ? nullptr : Slot(word), op, word);
    }
    for (CObject3D*& o : obj) Release(o);
    if (result) {
      result->Calculate();
      target->AddCalc(result);
      Release(result);
    }
    if (joiner) DeleteGenerator(joiner);
  }
};

}  // namespace

int CGenerator::WitchOp(char* word) {
  static const char* const kOps[] = {"CUBE", "SPHERE", "PLANE", "CYLINDER", "CENTER", "INVERSE", "TESSELATE",
                                     "DUPLICATE", "ADD", "BOOLEEN", "DUPLICATE_SELECTED", "TAG_NT", "POS", "ROT",
                                     "RESET", "TEXTURE", "TESSELATE_SELECTED", "NORMALIZE", "RADIUS", "DIFFUSE",
                                     "NEG", "MUL", "DIV", "SUB", "MOV"};
  if (!word) return OP_UNKNOWN;
  if (strcmp(word, "END") == 0) return OP_END;
  for (int i = 0; i < int(sizeof kOps / sizeof kOps[0]); ++i)
    if (strcmp(word, kOps[i]) == 0) return i + 1;
  return OP_UNKNOWN;
}

int CGenerator::WitchRes(char* word) {
  static const struct {
    const char* word;
    int code;
  } kRegisters[] = {{"OBJ1", 0},    {"OBJ2", 1},    {"OBJ3", 2},    {"OBJ4", 3},    {"A0", 2019},
                    {"A1", 2020},   {"A2", 2021},   {"A3", 2022},   {"X", 1111},    {"Y", 1112},
                    {"Z", 1113},    {"RGB0", 3001}, {"RGB1", 3002}, {"RGB2", 3003}, {"RGB3", 3004},
                    {"ADD", 5012},  {"SUB", 5013}};
  if (!word) return REG_NONE;
  for (const auto& r : kRegisters)
    if (strcmp(word, r.word) == 0) return r.code;
  return REG_NONE;
}

char* CGenerator::ParseScript(char* text, int* pos) {
  return ParseScript(text, pos, text ? int(strlen(text)) : 0);
}

char* CGenerator::ParseScript(char* text, int* pos, int length) {
  int n = 0;
  int p = *pos;
  while (p < length && text[p] != ' ' && text[p] != '\n') {
    if (n < kTokenMax - 1) TemporaryString[n++] = text[p];
    ++p;
  }
  TemporaryString[n] = 0;
  *pos = p < length ? p + 1 : length;
  return TemporaryString;
}

void CGenerator::ReadScript(char* script, CObject3D* a, CObject3D* b, CObject3D* c, CObject3D* d) {
  if (!script) return;
  Run run{this, script, int(strlen(script))};
  CObject3D* operands[4] = {a, b, c, d};
  for (int k = 0; k < 4; ++k) run.obj[k] = operands[k] ? operands[k]->Duplicate2() : nullptr;
  run.Execute();
}

void CGenerator::ReadScript(char* script) { ReadScript(script, nullptr, nullptr, nullptr, nullptr); }
void CGenerator::ReadScript(char* script, CObject3D* a) { ReadScript(script, a, nullptr, nullptr, nullptr); }
void CGenerator::ReadScript(char* script, CObject3D* a, CObject3D* b) { ReadScript(script, a, b, nullptr, nullptr); }
void CGenerator::ReadScript(char* script, CObject3D* a, CObject3D* b, CObject3D* c) {
  ReadScript(script, a, b, c, nullptr);
}
