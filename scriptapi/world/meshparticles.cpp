// Particles over meshes and the petalsGenerate walk.
#include "scriptapi/world/meshparticles.h"

#include <math.h>
#include <stdio.h>   // Required for: snprintf()
#include <string.h>

#include "foundation/debuglog.h"
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/script_anim.h"  // Required for: COLOR_PARTICLES
#include "scriptapi/world/camera.h"  // Required for: ScriptFunctionNamed()
#include "scriptapi/world/emitters.h"
#include "scriptapi/world/particles.h"

int GETMAP_PARTICLES = 0;
int NT_PARTICLES = 1022;
Fonction* processs_vertices_function = nullptr;

MeshSamples::MeshSamples(const CObject3D* mesh) {
  if (!mesh || mesh->nVertices <= 0 || !mesh->Vertices) return;
  vertices = mesh->nVertices;
  work = new CVector[vertices];
  if (mesh->nFaces > 0 && mesh->Faces) {
    faces = mesh->nFaces;
    tagged = new unsigned char[faces]();
  }
}

MeshSamples::~MeshSamples() {
  delete[] work;
  delete[] tagged;
}

namespace {

constexpr float kSmallestNormal = 1.17549435e-38f;

CMatrix Placement(const CVector& pos, const CVector& rot) {
  CMatrix m;
  m.Id();
  m.RotationDegre(rot);
  m.Translation(pos);
  return m;
}

void TagAll(MeshSamples& m) {
  if (m.tagged) memset(m.tagged, 1, size_t(m.faces));
}

bool FaceOk(const CFace& f, int vertices) {
  return f.v0 >= 0 && f.v1 >= 0 && f.v2 >= 0 && f.v0 < vertices && f.v1 < vertices && f.v2 < vertices;
}

// The texel colour at (u, v) of the face's slot; false without pixels or for
// coordinates that are not numbers.
bool Texel(int nt, float u, float v, CVector* colour) {
  const QEL* q = ActualScene;
  if (!q || nt < 0 || nt >= SCENE_SLOTS) return false;
  const TextureSlot& t = q->Textures[nt];
  if (!t.Pixels || t.Width <= 0 || t.Height <= 0) return false;
  const double x = (double)u * t.Width, y = (double)v * t.Height;
  if (!(x >= 0 && x < 9e15 && y >= 0 && y < 9e15)) return false;
  const long long i = (long long)x % t.Width, j = (long long)y % t.Height;
  const unsigned char* p = t.Pixels + 4 * (j * t.Width + i);
  *colour = CVector{COLOR_PARTICLES.x * p[0] * 0.003921569f, COLOR_PARTICLES.y * p[1] * 0.003921569f,
                    COLOR_PARTICLES.z * p[2] * 0.003921569f};
  return true;
}

void Emit(particules* s, int mode, const CVector& p, const CVector& c) {
  const int nt = NT_PARTICLES;
  switch (mode) {
    case 0:
    case -1:
    case 1:
      addfire(s, p.x, p.y, p.z, c.x, c.y, c.z, nt);
      break;
    case -2:
    case 2:
      addfiredtblend(s, p.x, p.y, p.z, c.x, c.y, c.z, 1.5f, nt);
      break;
    case -3:
    case 3:
      addfiredt(s, p.x, p.y, p.z, c.x, c.y, c.z, 1.5f, nt);
      break;
    default:
      break;
  }
}

bool Spent(long long* budget) {
  if (*budget > 0) return false;
  Logg("script", "petalsGenerate: stopped after 16777216 particles");
  return true;
}

// A function of the running program (a reference to one that is gone is not).
bool Live(const Fonction* f) {
  Fonction* running = ScriptCallingFunction();
  for (Fonction* g = running ? running->list_head : nullptr; g; g = g->next)
    if (g == f) return true;
  return false;
}

CObject3D* TableObject(CObject3D* const* table, int count, int n) {
  return n >= 0 && n < count && n < SCENE_OBJECTS ? table[n] : nullptr;
}

bool NavigationMesh(const CObject3D* o) { return strncmp(o->Name, "NAV", 3) == 0; }

}  // namespace

bool AddParticles(particules* s, const CObject3D* mesh, const MeshSamples& m, float density, long long* budget) {
  if (!s || !mesh || !m.work || !m.tagged) return true;
  const int mode = GETMAP_PARTICLES;
  for (int f = 0; f < m.faces; ++f) {
    if (!m.tagged[f]) continue;
    const CFace& face = mesh->Faces[f];
    if (!FaceOk(face, m.vertices)) continue;
    const CVector A = m.work[face.v0], B = m.work[face.v1], C = m.work[face.v2];
    const CVector AB = B - A, AC = C - A;
    const float rows = AB.Norme() * density;
    if (!(rows >= 1)) continue;
    const int n = rows > PARTICLES_MAX_ROWS ? PARTICLES_MAX_ROWS : (int)rows;
    const float across = AC.Norme() * density;
    const int mm = across >= 1 ? (across > 1e9f ? 1000000000 : (int)across) : 0;
    const float L = mm > 0 ? 1.0f / (float)mm : 0.0f;  // m = 0: the points along A-B only
    const CVertex& va = mesh->Vertices[face.v0];
    const CVertex& vb = mesh->Vertices[face.v1];
    const CVertex& vc = mesh->Vertices[face.v2];
    for (int j = 0; j < n; ++j) {
      const float t = (float)j / (float)n;
      for (int k = 0; k < n; ++k) {
        if (Spent(budget)) return false;
        const float sk = (float)k * (1 - t) * L;
        const CVector P = A + t * AB + sk * AC;
        CVector colour = COLOR_PARTICLES;
        if (mode >= 1) {
          const float u = va.Map.x + t * (vb.Map.x - va.Map.x) + sk * (vc.Map.x - va.Map.x) + 256;
          const float v = va.Map.y + t * (vb.Map.y - va.Map.y) + sk * (vc.Map.y - va.Map.y) + 256;
          if (!Texel(face.nT, u, v, &colour)) continue;
        }
        Emit(s, mode, P, colour);
        --*budget;
      }
    }
  }
  return true;
}

bool AddParticlesCalc(particules* s, const CObject3D* mesh, float density, long long* budget) {
  MeshSamples m(mesh);
  if (!m.work) return true;
  TagAll(m);
  for (int i = 0; i < m.vertices; ++i) m.work[i] = mesh->Vertices[i].Calc;
  return AddParticles(s, mesh, m, density, budget);
}

bool AddParticlesCooRot(particules* s, const CObject3D* mesh, float density, const CVector& pos, const CVector& rot,
                        long long* budget) {
  MeshSamples m(mesh);
  if (!m.work) return true;
  TagAll(m);
  const CMatrix M = Placement(pos, rot);
  for (int i = 0; i < m.vertices; ++i) m.work[i] = mesh->Vertices[i].Stok * M;
  return AddParticles(s, mesh, m, density, budget);
}

bool AddParticlesMorph(particules* s, const CObject3D* mesh, float density, int key1, int key2, float blend,
                       const CVector& pos, const CVector& rot, long long* budget) {
  if (!mesh || key1 < 0 || key2 < 0 || key1 >= mesh->nKeys || key2 >= mesh->nKeys || mesh->nKeys > MAX_KEYS ||
      !mesh->Keys[key1] || !mesh->Keys[key2])
    return true;
  MeshSamples m(mesh);
  if (!m.work) return true;
  TagAll(m);
  const CMatrix M = Placement(pos, rot);
  for (int i = 0; i < m.vertices; ++i) {
    const CVector& p1 = mesh->Keys[key1][i].Stok;
    const CVector& p2 = mesh->Keys[key2][i].Stok;
    m.work[i] = (p1 + (p2 - p1) * blend) * M;
  }
  return AddParticles(s, mesh, m, density, budget);
}

float Area0(const CFace* f, const MeshSamples& m) {
  if (!f || !m.work || !FaceOk(*f, m.vertices)) return 0;
  const CVector a = m.work[f->v1] - m.work[f->v0], b = m.work[f->v2] - m.work[f->v0];
  const CVector c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  const float l2 = c.Norme2();
  return l2 < kSmallestNormal ? 0.0f : 0.5f * sqrtf(l2);
}

namespace {

// A clone of an added object with a generation function and a vertex
// function: the vertices the function keeps (a non-zero result) tag the
// faces around them.
bool ProcessedClone(particules* s, const CObject3D* mesh, const Clone& c, float density, long long* budget) {
  MeshSamples m(mesh);
  if (!m.work || !m.tagged) return true;
  Fonction* f = processs_vertices_function;
  const CMatrix M = Placement(c.Position, c.Rotation);
  int* keep = new int[m.vertices];
  for (int k = 0; k < m.vertices; ++k) {
    m.work[k] = mesh->Vertices[k].Stok;
    CVector computed = mesh->Vertices[k].Stok * M;
    keep[k] = 0;
    if (f->nparams >= 3 && f->params[1].type == VAR_STRUCT && f->params[2].type == VAR_STRUCT) {
      Variable saved[3];
      memcpy(static_cast<void*>(saved), static_cast<const void*>(f->params), sizeof saved);
      f->params[0].ival = k;
      f->params[0].fval = (float)k;
      CVector* at[2] = {&m.work[k], &computed};
      for (int i = 1; i < 3; ++i) {
        Variable& p = f->params[i];
        p.idata = reinterpret_cast<int32_t*>(at[i - 1]);
        p.fdata = &at[i - 1]->x;
        p.size = int32_t(sizeof(CVector));
        p.init_len = 1;
        p.owns = 0;
        p.literal = 0;
      }
      keep[k] = f->intExecute(nullptr, nullptr);
      memcpy(static_cast<void*>(f->params), static_cast<const void*>(saved), sizeof saved);
    }
  }
  for (int i = 0; i < m.faces; ++i) {
    const CFace& face = mesh->Faces[i];
    m.tagged[i] = FaceOk(face, m.vertices) && (keep[face.v0] || keep[face.v1] || keep[face.v2]);
  }
  delete[] keep;
  for (int i = 0; i < m.vertices; ++i) m.work[i] = m.work[i] * M;
  return AddParticles(s, mesh, m, density, budget);
}

}  // namespace

void GenerateParticles(particules* s, float density) {
  QEL* q = ActualScene;
  if (!s || !q) return;
  long long budget = PARTICLES_MAX_ADDS;
  for (int n = 0; n < q->nbWorld && n < SCENE_OBJECTS; ++n) {
    const CObject3D* o = q->World[n];
    if (!o || !q->WorldVisible[n] || NavigationMesh(o)) continue;
    if (!AddParticlesCalc(s, o, density, &budget)) return;
  }
  for (int n = 0; n < q->nbAdded && n < SCENE_OBJECTS; ++n) {
    const CObject3D* o = q->Added[n];
    if (!o || !q->AddedVisible[n] || NavigationMesh(o)) continue;
    bool going = true;
    if (o->Impostor == -1) {
      going = AddParticlesCalc(s, o, density, &budget);
    } else if (const CObject3D* shown = TableObject(q->Added, q->nbAdded, o->Impostor)) {
      going = AddParticlesCooRot(s, shown, density, o->Coo, o->Rot, &budget);
    }
    if (!going) return;
  }
  for (int n = 0; n < SCENE_CLONES; ++n) {
    const Clone& c = q->Clones[n];
    if (c.Source < 0) continue;
    bool going = true;
    if (c.CloneKind == 1 || c.CloneKind == 3) {
      const CObject3D* o = c.CloneKind == 1 ? TableObject(q->World, q->nbWorld, c.Source)
                                            : TableObject(q->Added, q->nbAdded, c.Source);
      if (o && o->nKeys > 0)
        going = AddParticlesMorph(s, o, density, c.Key1, c.Key2, c.Interpolation, c.Position, c.Rotation, &budget);
    } else if (c.CloneKind == 2) {
      const CObject3D* o = TableObject(q->Added, q->nbAdded, c.Source);
      if (!o) continue;
      Fonction* g = c.GenerateFunction;
      if (g && !Live(g)) continue;
      if (g) {
        if (g->nparams >= 1) {
          const int saved = g->params[0].ival;
          const float savedf = g->params[0].fval;
          g->params[0].ival = n;
          g->params[0].fval = (float)n;
          const int r = g->intExecute(nullptr, nullptr);
          g->params[0].ival = saved;
          g->params[0].fval = savedf;
          if (r == 0) continue;
        } else if (g->intExecute(nullptr, nullptr) == 0) {
          continue;
        }
      }
      if (g && processs_vertices_function && Live(processs_vertices_function))
        going = ProcessedClone(s, o, c, density, &budget);
      else
        going = AddParticlesCooRot(s, o, density, c.Position, c.Rotation, &budget);
    }
    if (!going) return;
  }
}

int script_generate_particles(Variable* args) {
  particules* s = ParticlesSlot(ArgInt(args, 0), "petalsGenerate");
  if (!s) return -1;
  ResetParticules(s);
  COLOR_PARTICLES = CVector{ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3)};
  GETMAP_PARTICLES = ArgInt(args, 5);
  NT_PARTICLES = ArgInt(args, 6);
  GenerateParticles(s, ArgFloat(args, 4));
  return 0;
}

int script_set_func_vertices_fbx(Variable* args) {
  const char* name = ArgText(args, 0);
  processs_vertices_function = strcmp(name, "NULL") == 0 ? nullptr : ScriptFunctionNamed(ScriptCallingFunction(), name);
  return 0;
}
