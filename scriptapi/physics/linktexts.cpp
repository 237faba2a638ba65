#include "scriptapi/physics/linktexts.h"

#include <stdio.h>   // Required for: snprintf(), sscanf()
#include <stdlib.h>  // Required for: strtol()
#include <string.h>  // Required for: strstr(), strcmp(), strlen()

#include <string>
#include <vector>

#include "foundation/matrix.h"
#include "foundation/text.h"  // Required for: str_parse_rl(), str_cmp_match()
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "physics/physic.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/environments.h"
#include "scriptapi/physics/jointtable.h"
#include "scriptapi/physics/links.h"

int SKELET_LINK_DEFORM = 0;

namespace {

const char kReader[] = "ProcessLinksInScript";
const float kSlinkSpring = 2.5f;
enum { TAG_TEXT = 128 };

QEL* S() { return ActualScene; }

bool Has(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

// The parenthesised group whose "(" is the first at or after `from`: its
// contents and the place after its ")". False for none or an unclosed one.
bool Group(const std::string& s, size_t from, std::string* inside, size_t* after) {
  const size_t open = s.find('(', from);
  if (open == std::string::npos) return false;
  int depth = 0;
  for (size_t k = open; k < s.size(); ++k) {
    if (s[k] == '(') ++depth;
    if (s[k] == ')' && --depth == 0) {
      *inside = s.substr(open + 1, k - open - 1);
      *after = k + 1;
      return true;
    }
  }
  return false;
}

// The number in the first brackets, or false without brackets or a number.
bool Bracket(const std::string& s, int* m) {
  const size_t open = s.find('[');
  if (open == std::string::npos) return false;
  int depth = 0;
  for (size_t k = open; k < s.size(); ++k) {
    if (s[k] == '[') ++depth;
    if (s[k] == ']' && --depth == 0) return sscanf(s.substr(open + 1, k - open - 1).c_str(), "%d", m) == 1;
  }
  return false;
}

struct Reader {
  QEL* q;
  CPhysic* e;
  int env, owner;
  float friction, K;
  int kind;
  const anim_class* anim;

  CVector RestPos(int n) const {
    return anim ? anim->startPositionAdded[n] : q->Added[n]->Coo;
  }
  CVector RestRot(int n) const {
    return anim ? anim->startRotationAdded[n] : q->Added[n]->Rot;
  }
  CMatrix Turn(int n) const {
    CMatrix r;
    r.Id();
    r.RotationDegre(RestRot(n));
    return r;
  }
  CVector Anchor(int n, const CVector& p) const { return (p - RestPos(n)) * Turn(n).Inverse4x4(); }
};

enum Outcome { GO_ON, STOP_ZERO, STOP_MINUS };

// The point of a line from its group g: 1 found, 0 none (no joint), or a stop.
int Point(const Reader& r, const std::string& line, const std::string& g, int m, CVector* p, Outcome* out) {
  if (Has(line, "XYZ")) return sscanf(g.c_str(), "%f %f %f", &p->x, &p->y, &p->z) == 3 ? 1 : 0;
  if (Has(g, "MIDDLE")) {
    *p = m < 0 ? r.RestPos(r.owner) : (r.RestPos(r.owner) + r.RestPos(m)) * 0.5f;
    return 1;
  }
  if (Has(g, "THIS")) {
    *p = r.RestPos(r.owner);
    return 1;
  }
  CObject3D* o = r.q->Added[r.owner];
  std::vector<int> listed;
  const char* c = g.c_str();
  for (;;) {
    char* end = nullptr;
    const long v = strtol(c, &end, 10);
    if (end == c) break;
    c = end;
    if (v < 0 || v >= o->nVertices) {
      ScriptRefuseOverbounds(kReader, v, o->nVertices);
      *out = STOP_ZERO;
      return 0;
    }
    listed.push_back(int(v));
  }
  if (listed.empty()) return 0;
  for (int k = 0; k < o->nVertices; ++k) o->Vertices[k].tag = 0;
  for (int v : listed) o->Vertices[v].tag = 1;
  CMatrix M = r.Turn(r.owner);
  M.Translation(r.RestPos(r.owner));
  CVector sum{0, 0, 0};
  for (int k = 0; k < o->nVertices; ++k)
    if (o->Vertices[k].tag) sum = sum + o->Vertices[k].Stok * M;
  *p = sum * (1.0f / float(listed.size()));
  return 1;
}

// The axis of a pivot line, turned by object n's rest rotation under REL;
// rest: where the point group is looked for. False without an axis.
bool Axis(const Reader& r, const std::string& line, int n, CVector* axis, size_t* rest) {
  *rest = 0;
  if (Has(line, "DPIVOTX")) {
    *axis = CVector{1, 0, 0};
  } else if (Has(line, "DPIVOTY")) {
    *axis = CVector{0, 1, 0};
  } else if (Has(line, "DPIVOTZ")) {
    *axis = CVector{0, 0, 1};
  } else if (Has(line, "DPIVOT")) {
    std::string g;
    if (!Group(line, 0, &g, rest) || sscanf(g.c_str(), "%f %f %f", &axis->x, &axis->y, &axis->z) != 3) return false;
  } else {
    return false;
  }
  if (Has(line, "REL")) *axis = *axis * r.Turn(n);
  return true;
}

// The props taking part in a joint get the reader's friction and their own group.
void Settle(const Reader& r, int n) {
  CPhysicObject* b = r.q->AddedBodies[n];
  b->jointDamping = r.friction;
  b->jointGroup = n;
  b->jointed = 1;
}

enum Word { SLINK, SPIVOT, SSPRING, DLINK, DPIVOT, DBALL, DSPRING };

// One keyword of a line.
Outcome Keyword(Reader& r, const std::string& line, Word w) {
  const bool d = w >= DLINK;
  int m = -1;
  if (d) {
    if (!Bracket(line, &m)) return GO_ON;
    if (m < 0 || m >= r.q->nbAdded || m >= SCENE_OBJECTS) {
      ScriptRefuse(kReader, kScriptAddedOverpassed);
      return STOP_ZERO;
    }
  }
  if (!r.q->Added[r.owner] || !r.q->AddedBodies[r.owner] || (d && (!r.q->Added[m] || !r.q->AddedBodies[m]))) {
    ScriptRefuse(kReader, kScriptNotInitialized);
    return STOP_MINUS;
  }
  size_t from = 0;
  float k = 1.0f;
  if (w == SSPRING || w == DSPRING) {
    std::string g;
    if (Group(line, 0, &g, &from) && sscanf(g.c_str(), "%f", &k) != 1) k = 1.0f;
  }
  CVector axis{0, 0, 0}, axisM{0, 0, 0};
  if (w == SPIVOT || w == DPIVOT) {
    if (!Axis(r, line, r.owner, &axis, &from)) return GO_ON;
    if (w == DPIVOT) Axis(r, line, m, &axisM, &from);
  }
  std::string g;
  size_t after;
  if (!Group(line, from, &g, &after)) return GO_ON;
  CVector p;
  Outcome out = GO_ON;
  if (!Point(r, line, g, d ? m : -1, &p, &out)) return out;
  const bool window = ACTIVE_SKELET_JOINTS != 0;
  CPhysicObject* A = r.q->AddedBodies[r.owner];
  const CVector a = r.Anchor(r.owner, p);
  CObject3D* linked = r.q->Added[d ? m : r.owner];
  CPhysicJoint* chain = ScriptLinkChain(r.q, r.env, linked, window);
  CPhysicJoint* j = nullptr;
  if (!d) {
    const bool spring = w == SSPRING || (w == SLINK && r.kind == 2 && !window);
    const float stiff = w == SSPRING ? k : kSlinkSpring;
    for (int pass = chain ? 0 : 1; !j && pass < 2; ++pass) {
      CPhysicJoint* c = pass == 0 ? chain : nullptr;
      if (w == SPIVOT)
        j = c ? c->FixePivot(p, A, a, axis) : r.e->AddBasePivotFixed(p, A, a, axis);
      else if (spring)
        j = c ? c->FixeSpring(p, A, a, stiff) : r.e->AddBaseSpringFixed(p, A, a, stiff);
      else
        j = c ? c->Fixe(p, A, a) : r.e->AddBaseJointFixed(p, A, a);
    }
  } else {
    CPhysicObject* B = r.q->AddedBodies[m];
    const CVector b = r.Anchor(m, p);
    const CVector x{1, 0, 0};
    for (int pass = chain ? 0 : 1; !j && pass < 2; ++pass) {
      CPhysicJoint* c = pass == 0 ? chain : nullptr;
      if (w == DPIVOT || (w == DLINK && r.kind == 1)) {
        const CVector u = w == DPIVOT ? axis : x, v = w == DPIVOT ? axisM : x;
        j = c ? c->AddJointPivot(A, B, a, b, u, v) : r.e->AddBaseJointPivot(A, B, a, b, u, v);
      } else if (w == DSPRING || (w == DLINK && r.kind == 2)) {
        const float s = w == DSPRING ? k : r.K;
        j = c ? c->AddJointSpring(A, B, a, b, s) : r.e->AddBaseJointSpring(A, B, a, b, s);
      } else if (w == DBALL) {
        j = c ? c->AddJointBall(A, B, a, b) : r.e->AddBaseJointBall(A, B, a, b);
      } else {
        j = c ? c->AddJoint(A, B, a, b) : r.e->AddBaseJoint(A, B, a, b);
      }
    }
  }
  ScriptLinkMade(r.env, linked, window, chain, j);
  if (j) {
    Settle(r, r.owner);
    if (d) Settle(r, m);
  }
  return GO_ON;
}

const struct {
  const char* text;
  Word word;
} kWords[] = {{"SLINK", SLINK}, {"SPIVOT", SPIVOT}, {"SSPRING", SSPRING}, {"DLINK", DLINK},
              {"DPIVOT", DPIVOT}, {"DBALL", DBALL}, {"DSPRING", DSPRING}};

const anim_class* Record(QEL* q) { return q == &Scene ? &Anim : q->anim; }

}  // namespace

int process_links_in_script(int env, int add, const char* text, float friction, int kind, float K) {
  QEL* q = S();
  if (!q || !text || env < 0 || env >= SCRIPT_ENVIRONMENTS || !q->PhysicEnvironments[env]) return 0;
  Reader r{q, q->PhysicEnvironments[env], env, add, friction, K, kind, Record(q)};
  int pos = 0;
  while (const char* read = str_parse_rl(text, &pos)) {
    const std::string line = read;
    for (const auto& w : kWords) {
      if (!Has(line, w.text)) continue;
      const Outcome o = Keyword(r, line, w.word);
      if (o != GO_ON) return o == STOP_MINUS ? -1 : 0;
    }
  }
  return 0;
}

namespace {

// The checks of the reading built-ins, then the reading of add's text (or text).
int Read(Variable* args, const char* name, float friction, int kind, float K, const char* text, bool own) {
  QEL* q = S();
  const int env = ArgInt(args, 0), add = ArgInt(args, 1);
  if (!AddedIndexOk(q, add, name)) return 0;
  if (!ScriptEnvironmentPresent(env, name)) return -1;
  if (own) text = q->Added[add] ? q->Added[add]->AnimString : nullptr;
  return text ? process_links_in_script(env, add, text, friction, kind, K) : 0;
}

}  // namespace

int script_process_links_activate_skelet(Variable* args) {
  SKELET_LINK_DEFORM = ArgInt(args, 0);
  return 0;
}

int script_process_links_in_script(Variable* args) {
  const int result = Read(args, "setLinksAdded", 0.1f, 0, 1.0f, nullptr, true);
  QEL* q = S();
  const int env = ArgInt(args, 0), add = ArgInt(args, 1);
  if (SKELET_LINK_DEFORM && add >= 0 && add < q->nbAdded && add < SCENE_OBJECTS && q->Added[add])
    for (CPhysicJoint* j = ScriptLinkChain(q, env, q->Added[add], false); j; j = j->next) j->skeleton = 1;
  return result;
}

int script_process_links_in_script_ball(Variable* args) {
  return Read(args, "setLinksBallAdded", 0.1f, 1, 1.0f, nullptr, true);
}

int script_process_links_in_script_spring(Variable* args) {
  return Read(args, "setLinksSpringAdded", 0.1f, 2, ArgFloat(args, 2), nullptr, true);
}

int script_process_links_in_script_f(Variable* args) {
  return Read(args, "setLinksAddedFriction", ArgFloat(args, 2), 0, 1.0f, nullptr, true);
}

int script_process_links_in_string(Variable* args) {
  return Read(args, "setLinksAddedString", ArgFloat(args, 2), 0, 1.0f, ArgText(args, 3), false);
}

int script_test_tag_number(Variable* args) {
  QEL* q = S();
  char t[TAG_TEXT];
  snprintf(t, sizeof t, "%s%d", ArgText(args, 0), ArgInt(args, 1));
  int found = -1;
  const int count = q ? (q->nbAdded < SCENE_OBJECTS ? q->nbAdded : SCENE_OBJECTS) : 0;
  for (int i = 0; i < count; ++i) {
    const CObject3D* o = q->Added[i];
    if (o && strcmp(o->Name, "TAG") == 0 && o->AnimString && strlen(o->AnimString) >= 2 &&
        str_cmp_match(o->AnimString, t))
      found = i;
  }
  return found;
}
