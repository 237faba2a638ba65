// Particles: making and adding them, the tests of a particle's path against
// planes, collision-mesh faces and bodies, and the particle phases of the
// step (grid cells, pushes, integration, interaction and collisions).
#include "physics/particles.h"

#include <algorithm>
#include <cmath>
#include <new>  // Required for: std::nothrow

#include "mesh/collision/collisionmesh.h"
#include "mesh/collision/spherepartition.h"
#include "mesh/object/object3d.h"
#include "physics/physic.h"
#include "physics/pool.h"
#include "physics/vectorops.h"

namespace {

bool ValidSlot(int slot) { return slot >= 0 && slot < PHYSIC_SLOTS; }

void AddContact(CContactList& list, const CVector& normal, const CVector& point, int kind, int other) {
  CContact* c = list.Append();
  c->depth = 0;
  c->normal = normal;
  c->point = point;
  c->kind = kind;
  c->other = other;
}

// The smaller root t of |S + tD - C|^2 = r^2; false when there is none (or
// the segment has no length).
bool SphereRoot(const CVector& S, const CVector& E, const CVector& C, float r, float* t) {
  const CVector D = E - S;
  const float a = D.dot(D);
  const float b = 2 * D.dot(S - C);
  const float c = S.dot(S) + C.dot(C) - 2 * S.dot(C) - r * r;
  const float disc = b * b - 4 * a * c;
  if (!(disc >= 0) || !(a > 0)) return false;
  *t = (-b - std::sqrt(disc)) / (2 * a);
  return std::isfinite(*t);
}

// ((P - Vk) x (Vk+1 - Vk)) . n over the corners in order: every value at
// least 0 (strict: above 0).
bool InsideCorners(const CVector& P, const CVector* V, int count, const CVector& n, bool strict) {
  for (int k = 0; k < count; ++k) {
    const CVector& a = V[k];
    const CVector& b = V[k + 1 == count ? 0 : k + 1];
    const float s = PhysicCross(P - a, b - a).dot(n);
    if (strict ? !(s > 0) : !(s >= 0)) return false;
  }
  return true;
}

// The crossing of the plane through V0 of normal n by the segment S-E, for a
// start strictly in front; 0 no start in front, 1 in front but no crossing,
// 2 crossing at P.
int FrontCrossing(const CVector& S, const CVector& E, const CVector& V0, const CVector& n, CVector* P) {
  const float sS = n.dot(S) - n.dot(V0);
  if (!(sS > 0)) return 0;
  const float sE = n.dot(E) - n.dot(V0);
  if (!(sE * sS < 0)) return 1;
  *P = S + (E - S) * (sS / (n.dot(S) - n.dot(E)));
  return 2;
}

// The impulse direction bent by friction f from the relative velocity.
CVector BentDirection(const CVector& n, const CVector& vrel, float vn, float f) {
  CVector t = vrel - n * vn;
  if (PhysicLength(t) > 1) PhysicNormalise(t);
  CVector d = n - t * f;
  PhysicNormalise(d);
  return d;
}

bool Usable(float K) { return K > 0 && std::isfinite(K); }

// Cell coordinate of x in [lo, hi] cut into g cells; -1 when the quotient is
// outside the grid (or not a number).
int CellCoordinate(int g, float x, float lo, float hi) {
  if (!(hi - lo > 0)) return -1;
  const float q = static_cast<float>(g) * (x - lo) / (hi - lo);
  if (!(q >= 0) || !(q < static_cast<float>(g))) return -1;
  return static_cast<int>(q);
}

}  // namespace

// ---------------------------------------------------------------------------
// Making and adding particles

void CPhysic::ParticlesFree() {
  delete[] Particles();
  particles = nullptr;
  nParticles = 0;
  delete particleGrid;
  particleGrid = nullptr;
}

int CPhysic::ParticlesInit(int n) {
  ParticlesFree();
  if (n <= 0 || n > PARTICLES_MAX) return 0;
  CParticle* array = new (std::nothrow) CParticle[static_cast<size_t>(n)];
  if (!array) return 0;
  particles = array;
  nParticles = n;
  return n;
}

bool CPhysic::ParticlesAdd(CVector& pos, CVector& vit, float mass, bool replace) {
  CParticle* ps = Particles();
  if (nParticles <= 0 || !ps) return false;
  if (!(mass > 0) || !std::isfinite(mass)) return false;
  int k = -1;
  for (int i = 0; i < nParticles && k < 0; ++i)
    if (!ps[i].active) k = i;
  if (k < 0) {
    if (!replace) return false;
    float oldest = 0;
    for (int i = 0; i < nParticles; ++i)
      if (ps[i].time > oldest) oldest = ps[i].time, k = i;
    if (k < 0) return false;
  }
  CParticle& p = ps[k];
  p.pos = p.start = p.prev = pos;
  p.vit = p.vitPrev = p.vitStart = vit;
  p.mass = mass;
  p.time = 0;
  p.active = 1;
  p.dt = particleDt;
  return true;
}

// ---------------------------------------------------------------------------
// Segment tests

int CPhysic::ParticleCollisionProp(CVector& S, CVector& E, int body, int mode, int slot) {
  if (body < 0 || body >= nObjects || body >= PHYSIC_BODIES || !objects[body]) return 0;
  CPhysicObject& b = *objects[body];
  switch (b.type) {
    case PHYSIC_SPHERE:
      return ParticleCollisionSphere(S, E, body, mode, slot);
    case PHYSIC_POB:
      return ParticleCollisionPob(S, E, body, b.pob, mode, slot);
    case PHYSIC_CYLINDER:
      return ParticleCollisionCylinder(S, E, body, mode, slot);
    case PHYSIC_MESH:
      return ParticleCollisionObject(S, E, body, mode, slot);
    default:
      return 0;
  }
}

int CPhysic::ParticleCollisionSphere(CVector& S, CVector& E, int body, int mode, int slot) {
  if (body < 0 || body >= nObjects || body >= PHYSIC_BODIES || !objects[body] || !ValidSlot(slot)) return 0;
  const CPhysicObject& b = *objects[body];
  const CVector C = b.position;
  float t;
  if (!SphereRoot(S, E, C, b.radius, &t) || t < 0 || t > 1) return 0;
  if (mode == 1) {
    const CVector P = S + (E - S) * t;
    CVector n = P - C;
    PhysicNormalise(n);
    AddContact(contacts[slot], n, P, CONTACT_BODY, body);
  }
  return 1;
}

int CPhysic::ParticleCollisionBall(CVector& S, CVector& E, CVector& C, float r) {
  if (PhysicLength(C - S) < r || PhysicLength(C - E) < r) return 1;
  float t;
  return SphereRoot(S, E, C, r, &t) && t >= 0 && t <= 1 ? 1 : 0;
}

int CPhysic::ParticleCollisionPlane(CVector& S, CVector& E, int plane, int mode, int slot) {
  if (plane < 0 || plane >= nPlanes || plane >= PHYSIC_PLANES || !ValidSlot(slot)) return 0;
  const CPlane& p = planes[plane];
  const CVector n = {p.a, p.b, p.c};
  const float sS = n.dot(S) + p.d, sE = n.dot(E) + p.d;
  if (!(sS * sE < 0)) return 0;
  if (mode == 1) AddContact(contacts[slot], n, S + (E - S) * (sS / (n.dot(S) - n.dot(E))), CONTACT_PLANE, plane);
  return 1;
}

int CPhysic::ParticleCollisionQuad(CVector& S, CVector& E, CVector& c0, CVector& c1, CVector& c2, CVector& c3,
                                   CVector& normal, int kind, int other, int mode, int slot) {
  if (!ValidSlot(slot)) return 0;
  const CVector V[4] = {c0, c1, c2, c3};
  CVector P;
  if (FrontCrossing(S, E, V[0], normal, &P) != 2 || !InsideCorners(P, V, 4, normal, false)) return 0;
  if (mode == 1) AddContact(contacts[slot], normal, P, kind, other);
  return 1;
}

int CPhysic::ParticleCollisionFace(CVector& S, CVector& E, CFace* face, int kind, int other, int mode, int slot) {
  if (!ValidSlot(slot) || !face || !face->v[0] || !face->v[1] || !face->v[2]) return 0;
  const CVector V[3] = {face->v[0]->Calc, face->v[1]->Calc, face->v[2]->Calc};
  const CVector n = face->NormCalc;
  CVector P;
  const int crossing = FrontCrossing(S, E, V[0], n, &P);
  if (crossing == 0) return 0;
  if (crossing == 1 || !InsideCorners(P, V, 3, n, false)) {
    // A particle lying on the face: the foot of its start on the plane. The
    // foot lies sS / |n| from the start; well beyond 0.05 it cannot count.
    const float sS = n.dot(S) - n.dot(V[0]);
    if (sS * sS > 0.0026f * n.dot(n)) return 0;
    const CVector A = S + n * 100, B = S - n * 100;
    const float sA = n.dot(A) - n.dot(V[0]), sB = n.dot(B) - n.dot(V[0]);
    if (!(sA * sB < 0)) return 0;
    P = A + (B - A) * (sA / (sA - sB));
    const CVector gap = P - S;
    if (!(gap.dot(gap) < 0.0025f) || !InsideCorners(P, V, 3, n, true)) return 0;
  }
  if (mode == 1) AddContact(contacts[slot], n, P, kind, other);
  return 1;
}

int CPhysic::ParticleCollisionPob(CVector& S, CVector& E, int body, CPOB* box, int mode, int slot) {
  if (body < 0 || body >= nObjects || body >= PHYSIC_BODIES || !objects[body] || !box || !ValidSlot(slot)) return 0;
  const CPhysicObject& b = *objects[body];
  const CVector C = box->centre * b.worldMatrix;
  CVector A[3], h[3];
  for (int k = 0; k < 3; ++k) {
    A[k] = box->axis[k] * b.orientationMatrix;
    h[k] = A[k] * box->extentMax[k];
  }
  static const signed char kSigns[8][3] = {{-1, 1, 1},  {1, 1, 1},  {1, -1, 1},  {-1, -1, 1},
                                           {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
  CVector corner[8];
  for (int k = 0; k < 8; ++k) corner[k] = C + h[0] * kSigns[k][0] + h[1] * kSigns[k][1] + h[2] * kSigns[k][2];
  static const int kFaces[6][4] = {{0, 1, 2, 3}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 0, 4, 5}, {2, 1, 5, 6}, {4, 7, 6, 5}};
  static const signed char kNormals[6][3] = {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}};
  for (int f = 0; f < 6; ++f) {
    CVector n = A[0] * kNormals[f][0] + A[1] * kNormals[f][1] + A[2] * kNormals[f][2];
    if (ParticleCollisionQuad(S, E, corner[kFaces[f][0]], corner[kFaces[f][1]], corner[kFaces[f][2]],
                              corner[kFaces[f][3]], n, CONTACT_BODY, body, mode, slot))
      return 1;
  }
  return 0;
}

int CPhysic::ParticleCollisionCylinder(CVector& S, CVector& E, int body, int mode, int slot) {
  if (body < 0 || body >= nObjects || body >= PHYSIC_BODIES || !objects[body] || !ValidSlot(slot)) return 0;
  const CPhysicObject& b = *objects[body];
  const CVector C = b.position;
  const CVector u = b.cylinderAxis * b.orientationMatrix;
  const float r = b.radius;
  CVector e0, e1;
  e0.Base(u, 0);
  e1.Base(u, 1);
  PhysicNormalise(e0);
  PhysicNormalise(e1);
  const CVector s = S - C, e = E - C;
  const float px = s.dot(e0), py = s.dot(e1);
  const float dx = e.dot(e0) - px, dy = e.dot(e1) - py;
  const float a = dx * dx + dy * dy;
  if (!(a > 0)) return 0;  // along the axis, or no move: no root
  // Segments at least r from the axis line cannot reach the side.
  const float k = std::fmin(std::fmax(-(px * dx + py * dy) / a, 0.0f), 1.0f);
  const float nx = px + k * dx, ny = py + k * dy;
  if (!(nx * nx + ny * ny < r * r)) return 0;
  const float bq = 2 * (px * dx + py * dy);
  const float c = px * px + py * py - r * r;
  const float disc = bq * bq - 4 * a * c;
  if (!(disc >= 0)) return 0;
  const float t = (-bq - std::sqrt(disc)) / (2 * a);
  if (!(t >= 0) || t > 1) return 0;
  const CVector P = S + (E - S) * t;
  CVector n = P - C;
  if (!(PhysicLength(n) < b.length / 2)) return 0;
  if (mode == 1) {
    PhysicNormalise(n);
    AddContact(contacts[slot], n, P, CONTACT_BODY, body);
  }
  return 1;
}

int CPhysic::ParticleCollisionObject(CVector& S, CVector& E, int body, int mode, int slot) {
  if (body < 0 || body >= nObjects || body >= PHYSIC_BODIES || !objects[body] || !ValidSlot(slot)) return 0;
  CPhysicObject& b = *objects[body];
  CVector centre = b.position;
  if (!ParticleCollisionBall(S, E, centre, b.radius)) return 0;
  CObject3D* o = b.mesh;
  if (!o || !o->Faces) return 0;
  const float h = PhysicLength(E - S);
  CSpherePartition* part = b.partition;
  if (part) {
    for (CSpherePartitionCell& cell : part->Cells) cell.Hit[slot] = 0;
    const auto side = [](int n) { return n < 1 ? 1 : n > SPHERE_PARTITION_SIDE ? SPHERE_PARTITION_SIDE : n; };
    const int nx = side(part->nx), ny = side(part->ny), nz = side(part->nz);
    for (int i = 0; i < nx; ++i)
      for (int j = 0; j < ny; ++j)
        for (int k = 0; k < nz; ++k) {
          CSpherePartitionCell& cell = part->Cells[i + SPHERE_PARTITION_SIDE * j + 16 * k];
          cell.Hit[slot] = static_cast<unsigned char>(ParticleCollisionBall(S, E, cell.CenterCalc, cell.Radius));
        }
  }
  const auto marked = [part, slot](const CVertex* v) {
    return v->flags >= 0 && v->flags < SPHERE_PARTITION_CELLS && part->Cells[v->flags].Hit[slot] != 0;
  };
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& face = o->Faces[f];
    if (!face.v[0] || !face.v[1] || !face.v[2]) continue;
    if (part && !marked(face.v[0]) && !marked(face.v[1]) && !marked(face.v[2])) continue;
    if (!(PhysicLength(CollisionCentre(face) - S) < face.coef + h)) continue;
    if (ParticleCollisionFace(S, E, &face, CONTACT_BODY, body, mode, slot)) return 1;
  }
  return 0;
}

int CPhysic::ParticleCollisionMesh(CVector& S, CVector& E, int m, CCollisionMesh* mesh, int mode, int slot) {
  if (!mesh || !ValidSlot(slot)) return 0;
  CObject3D* o = mesh->Object;
  if (!o || !o->Faces) return 0;
  const float R = PhysicLength(E - S) + 0.5f;
  if (!IsPobSphere(S, R, mesh->Extent, mesh->M, mesh->Radius)) return 0;
  // A face whose box (centre and half sizes of Actualise) lies farther from
  // the path's box than the 0.05 of a resting particle, with room for
  // rounding, can neither be crossed nor be rested on.
  const float scale = std::fmax(std::fmax(std::fabs(S.x), std::fabs(S.y)), std::fabs(S.z)) +
                      std::fmax(std::fmax(std::fabs(E.x), std::fabs(E.y)), std::fabs(E.z));
  const float g = 0.06f + 1e-4f * (1 + scale);
  const CVector lo = {std::fmin(S.x, E.x) - g, std::fmin(S.y, E.y) - g, std::fmin(S.z, E.z) - g};
  const CVector hi = {std::fmax(S.x, E.x) + g, std::fmax(S.y, E.y) + g, std::fmax(S.z, E.z) + g};
  int hit = 0;
  for (const int f : mesh->Tree.GetFaceIndices(S, R, mesh->M, slot)) {
    if (f < 0 || f >= o->nFaces) continue;
    CFace& face = o->Faces[f];
    // CollisionCentre and CollisionHalfSize, read in place.
    const CVector c = {face.mp0.x, face.mp0.y, face.mp1.x}, h = {face.mp1.y, face.mp2.x, face.mp2.y};
    if (c.x - h.x > hi.x || c.x + h.x < lo.x || c.y - h.y > hi.y || c.y + h.y < lo.y || c.z - h.z > hi.z ||
        c.z + h.z < lo.z)
      continue;
    hit |= ParticleCollisionFace(S, E, &face, CONTACT_FACE, m, mode, slot);
  }
  return hit;
}

// ---------------------------------------------------------------------------
// Step phases

void CPhysic::ParticlesPlaceInGrid() {
  CParticle* ps = Particles();
  if (nParticles <= 0 || !ps) return;
  for (int i = 0; i < nParticles; ++i) ps[i].cellIndex = -1;
  const int gx = gridSize[0], gy = gridSize[1], gz = gridSize[2];
  const auto fits = [](int g) { return g >= 1 && g <= PARTICLE_GRID_MAX; };
  if (particleGrid) particleGrid->Empty();
  if (!fits(gx) || !fits(gy) || !fits(gz)) return;  // no grid, so no interaction
  if (!particleGrid) particleGrid = new CParticleGrid;
  CParticleGrid& grid = *particleGrid;
  grid.size[0] = gx, grid.size[1] = gy, grid.size[2] = gz;

  // The box of the live particles, widened by 4.
  CVector lo = {0, 0, 0}, hi = {0, 0, 0};
  bool first = true;
  for (int i = 0; i < nParticles; ++i) {
    const CParticle& p = ps[i];
    if (!p.active || !p.pos.finite()) continue;
    if (first) lo = hi = p.pos, first = false;
    GrowBox(&lo, &hi, p.pos);
  }
  if (first) return;
  lo -= CVector{4, 4, 4};
  hi += CVector{4, 4, 4};

  struct Entry {
    int cell, index;
  };
  std::vector<Entry> entries;
  for (int i = 0; i < nParticles; ++i) {
    CParticle& p = ps[i];
    if (!p.active || !p.pos.finite()) continue;
    const int cx = CellCoordinate(gx, p.pos.x, lo.x, hi.x);
    const int cy = CellCoordinate(gy, p.pos.y, lo.y, hi.y);
    const int cz = CellCoordinate(gz, p.pos.z, lo.z, hi.z);
    if (cx < 0 || cy < 0 || cz < 0) continue;
    p.cell[0] = cx, p.cell[1] = cy, p.cell[2] = cz;
    p.cellIndex = (cz * gy + cy) * gx + cx;
    entries.push_back(Entry{p.cellIndex, i});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.cell < b.cell || (a.cell == b.cell && a.index < b.index); });
  grid.entries.resize(entries.size());
  grid.place.assign(static_cast<size_t>(nParticles), -1);
  grid.end.assign(static_cast<size_t>(nParticles), -1);
  for (size_t k = 0; k < entries.size();) {
    size_t e = k;
    while (e < entries.size() && entries[e].cell == entries[k].cell) ++e;
    grid.starts.push_back(static_cast<int>(k));
    for (size_t q = k; q < e; ++q) {
      grid.entries[q] = entries[q].index;
      grid.place[static_cast<size_t>(entries[q].index)] = static_cast<int>(q);
      grid.end[static_cast<size_t>(entries[q].index)] = static_cast<int>(e);
    }
    k = e;
  }
}

void CPhysic::ParticlesApplyPush(float inv) {
  CParticle* ps = Particles();
  if (nParticles <= 0 || !ps) return;
  for (int i = 0; i < nParticles; ++i) {
    CParticle& p = ps[i];
    if (!p.active) continue;
    // The push adds to the force the last iteration left (gravity), as the
    // bodies' applied forces do; a one-time push is then used up.
    if (p.wind == 0) {
      p.force += p.push * inv;
      p.push.Init(0, 0, 0);
    } else {
      p.force += p.push * inv;
    }
  }
}

void CPhysic::ParticlesEndStep() {
  if (particleGrid) particleGrid->Empty();
}

namespace {

// Whether the environment's static answers apply (planes with a response of
// at least 0, meshes with a response above 0) and with which restitution and
// friction.
bool StaticSurface(const CPhysic& env, const CContact& c, float* e, float* f) {
  if (c.kind == CONTACT_PLANE) {
    if (c.other < 0 || c.other >= env.nPlanes || c.other >= PHYSIC_PLANES) return false;
    *e = env.planeResponse[c.other], *f = env.planeFriction[c.other];
    return true;
  }
  if (c.other < 0 || c.other >= env.nMeshes || c.other >= PHYSIC_MESHES) return false;
  *e = env.meshes[c.other].Response, *f = env.meshes[c.other].Friction;
  return true;
}

}  // namespace

void CPhysic::ParticlesIterate() {
  CParticle* ps = Particles();
  if (nParticles <= 0 || !ps) return;
  contacts[0].Empty();

  // Integration, then the interaction of the particles of one cell, relaxed
  // a few times. A cell's particles read and write only each other's
  // records, so that each cell runs all its rounds on its own.
  const float R = interactionRadius;
  particleRelax = R > 0 && std::isfinite(R) && interactionCount > 0;
  const CParticleGrid* grid = particleGrid;
  particleCells = particleRelax && grid && grid->place.size() == static_cast<size_t>(nParticles);
  ParticleChunks(0);
  if (particleRelax) {
    if (particleCells) {
      const std::vector<int>& runs = grid->starts;
      if (pool) {
        pool->Clear(PHYSIC_JOB_CELLS);
        for (const int first : runs) pool->Post(PHYSIC_JOB_CELLS, first);
        pool->Run(PHYSIC_JOB_CELLS, &CPhysic::ParticleCell, 2);  // a cell is worth a wake
      } else {
        for (const int first : runs) ParticleCell(first, 0);
      }
    }
    // The interaction must not push a particle through a plane or a mesh.
    ParticleChunks(1);
  }

  // Collisions with planes, meshes and bodies. The bodies are looked up by x
  // (none moves in this phase); those in a path's reach are tested in table
  // order, as a loop over all of them would test them.
  const int nb = std::min(nObjects, static_cast<int>(PHYSIC_BODIES));
  particleBodiesX.clear();
  particleBodyReach = 0;
  for (int k = 0; k < nb; ++k) {
    const CPhysicObject* b = objects[k];
    if (!b || !b->position.finite() || !std::isfinite(b->radius)) continue;
    particleBodiesX.push_back(BodyAlongX{b->position.x, k});
    particleBodyReach = std::fmax(particleBodyReach, b->radius * 1.001f + 1e-3f);
  }
  std::sort(particleBodiesX.begin(), particleBodiesX.end(), [](const BodyAlongX& a, const BodyAlongX& b) {
    return a.x < b.x || (a.x == b.x && a.index < b.index);
  });
  ParticleChunks(2);
  // A particle that met a body answers here, in particle order: its answer
  // reads the velocities of the bodies that the particles before it pushed.
  const int chunks = (nParticles + PARTICLE_CHUNK - 1) / PARTICLE_CHUNK;
  for (int c = 0; c < chunks; ++c) {
    const std::vector<CContact>& kept = particleChunkContacts[static_cast<size_t>(c)];
    if (kept.empty()) continue;
    const int from = c * PARTICLE_CHUNK, to = std::min(nParticles, from + PARTICLE_CHUNK);
    for (int i = from; i < to; ++i) {
      const ParticleStatics& found = particleStatics[static_cast<size_t>(i)];
      if (!found.later) continue;
      const CContact* list = kept.data() + found.first;
      for (int k = 0; k < found.count; ++k) {
        if (list[k].kind != CONTACT_BODY) continue;
        CPhysicObject* b = objects[list[k].other];
        b->resting = 0;
        b->restCount = staticCount;
      }
      ParticleAnswer(ps[i], list, list + found.count);
    }
  }
}

void CPhysic::ParticleAnswer(CParticle& p, const CContact* begin, const CContact* end) {
  const float dt = subStep;
  const float smallf = ctx.smallf;
  const int nb = std::min(nObjects, static_cast<int>(PHYSIC_BODIES));
  const float f = p.dt * dt;
  const bool respond = f > 0 && std::isfinite(f);
  for (const CContact* at = begin; at != end; ++at) {
    const CContact& c = *at;
    const CVector n = c.normal;
    const float along = p.move.dot(n);
    if (along < 0) p.move -= n * along;
    if (!respond) continue;
    if (c.kind == CONTACT_BODY) {
      if (c.other < 0 || c.other >= nb || !objects[c.other]) continue;
      CPhysicObject& b = *objects[c.other];
      const CVector r = c.point - b.position;
      const CVector vrel = p.vit - (b.velocity + PhysicCross(b.angularVelocity, r));
      const float vn = vrel.dot(n);
      if (!(vn < -smallf)) continue;
      const CVector d = BentDirection(n, vrel, vn, b.friction);
      const float nd = n.dot(d);
      // An immovable body (no inverse mass) only stops the particle.
      const bool movable = b.inverseMass > 0 && std::isfinite(b.inverseMass);
      if (!(p.mass > 0)) continue;
      float K = nd / p.mass;
      if (movable) {
        const float turn = n.dot(PhysicCross(PhysicTurn(PhysicCross(r, d), b.worldInverseInertia), r));
        K += nd * b.inverseMass + (std::isfinite(turn) ? turn : 0);
      }
      if (!Usable(K)) continue;
      const float j = (-1 - b.restitution) * vn / K;
      const CVector F = d * (j / f);
      p.force += F;
      if (!movable) continue;
      // The body's share acts at once: its force would be reset before the
      // next integration.
      const CVector dv = F * (-b.inverseMass * dt);
      const CVector dw = PhysicTurn(PhysicCross(r, F), b.worldInverseInertia) * -dt;
      if (dv.finite() && dw.finite()) {
        b.velocity += dv;
        b.angularVelocity += dw;
      }
      continue;
    }
    float e, fr;
    if (!StaticSurface(*this, c, &e, &fr)) continue;
    const float vn = p.vit.dot(n);
    if (vn < -smallf) {
      const CVector d = BentDirection(n, p.vit, vn, fr);
      const float K = n.dot(d) * f;
      if (!Usable(K)) continue;
      p.force += d * (vn * p.mass * (-1 - e) / K);
    } else if (vn < 0) {
      p.force.Init(0, 0, 0);
    }
  }
  p.pos = p.start + p.move;
}

void CPhysic::ParticleCell(int first, int) {
  CParticle* ps = Particles();
  const CParticleGrid& grid = *particleGrid;
  const std::vector<int>& entries = grid.entries;
  const int last = grid.end[static_cast<size_t>(entries[static_cast<size_t>(first)])];
  const float R = interactionRadius;
  const float mul = interactionMul, top = interactionMax;
  const float band = top * R - mul * R;
  const bool cohesion = mul > 0 && band != 0 && std::isfinite(band);
  const auto target = [](CParticle& p, const CVector& c, float sign, CVector& sum, int& count) {
    CVector b;
    b.Base(p.vit, 0);
    sum += p.pos + (c + CVector{b.z * c.y, 0, b.x * c.y}) * sign;
    count++;
  };
  const auto at = [&](int q) -> CParticle& { return ps[entries[static_cast<size_t>(q)]]; };
  for (int rep = 0; rep < interactionCount; ++rep) {
    for (int q = first; q < last; ++q) {
      CParticle& p = at(q);
      if (!p.active || p.stopped) continue;
      p.sepSum.Init(0, 0, 0), p.cohSum.Init(0, 0, 0);
      p.sepCount = p.cohCount = 0;
    }
    for (int qa = first; qa < last; ++qa) {
      CParticle& a = at(qa);
      if (!a.active || a.stopped || a.cellIndex < 0) continue;
      for (int q = qa + 1; q < last; ++q) {
        CParticle& b = at(q);
        const CVector d = a.pos - b.pos;
        const float L = PhysicLength(d);
        if (L < R) {
          CVector c = d;
          PhysicNormalise(c);
          c *= (R - L) / 2;
          target(a, c, 1, a.sepSum, a.sepCount);
          if (!b.stopped) target(b, c, -1, b.sepSum, b.sepCount);
        } else if (cohesion && (mul * R) * (mul * R) < L * L && L * L < (mul * R * top) * (mul * R * top)) {
          const CVector c = d * ((top * R - L) / 2 / band);
          target(a, c, 1, a.cohSum, a.cohCount);
          if (!b.stopped) target(b, c, -1, b.cohSum, b.cohCount);
        }
      }
    }
    for (int q = first; q < last; ++q) {
      CParticle& p = at(q);
      if (!p.active || p.stopped) continue;
      if (p.sepCount > 0) {
        if (p.force.y > 0) p.force.y = 0;
        p.pos += (p.sepSum / static_cast<float>(p.sepCount) - p.pos) * viscosity[1];
        p.vit *= viscosity[0];
      }
      if (p.cohCount > 0) {
        if (p.force.y > 0) p.force.y = 0;
        p.pos += (p.cohSum / static_cast<float>(p.cohCount) - p.pos) * viscosity[2];
        p.vit *= viscosity[0];
      }
    }
  }
}

namespace {

// The planes and meshes a particle's path meets, into the slot's list, and
// into the share a mesh hit when share is set. True when anything was hit.
bool ParticleStaticsHit(CPhysic& env, CParticle& p, int slot, CPhysic::ImpactShare* share) {
  bool hit = false;
  for (int k = 0; k < env.nPlanes && k < PHYSIC_PLANES; ++k)
    if (env.planeResponse[k] >= 0 && env.ParticleCollisionPlane(p.start, p.pos, k, 1, slot)) hit = true;
  for (int m = 0; m < env.nMeshes && m < PHYSIC_MESHES; ++m) {
    if (!env.meshes[m].Object || !(env.meshes[m].Response > 0)) continue;
    if (!env.ParticleCollisionMesh(p.start, p.pos, m, &env.meshes[m], 1, slot)) continue;
    hit = true;
    if (!share) continue;
    share[m].count++;
    GrowBox(&share[m].min, &share[m].max, (p.start + p.pos) * 0.5f);
  }
  return hit;
}

}  // namespace

void CPhysic::ParticleChunk(int chunk, int slot) {
  CParticle* ps = Particles();
  if (!ps || !ValidSlot(slot) || chunk < 0) return;
  CContactList& list = contacts[slot];
  const int from = chunk * PARTICLE_CHUNK, to = std::min(nParticles, from + PARTICLE_CHUNK);
  if (particlePhase == 0) {
    // Integration; a particle that no cell holds has no neighbour, and its
    // sums stay empty through the interaction's rounds.
    const float dt = subStep;
    for (int i = from; i < to; ++i) {
      CParticle& p = ps[i];
      if (!p.active) continue;
      p.time += dt;
      p.start = p.pos;
      p.vitPrev = p.vitStart = p.vit;
      const float f = p.dt * dt;
      p.pos += p.vit * f;
      // Added particles have a positive mass; one made active by hand without
      // it is moved but not accelerated.
      if (p.mass > 0) p.vit += p.force * f / p.mass;
      p.prev = p.pos;
      p.move = p.pos - p.start;
      // The force is used up: a particle that stops keeps none of it, and one
      // that moves again takes part again.
      p.stopped = p.vit.Norme2() < ctx.staticVelocitySquare ? 1 : 0;
      if (p.stopped) p.vit.Init(0, 0, 0);
      p.force.Init(0, p.gravity ? gravity * p.mass : 0, 0);
      if (!particleRelax || p.stopped) continue;
      if (particleCells && particleGrid->place[static_cast<size_t>(i)] >= 0) continue;
      p.sepSum.Init(0, 0, 0), p.cohSum.Init(0, 0, 0);
      p.sepCount = p.cohCount = 0;
    }
    return;
  }
  if (particlePhase == 1) {
    ImpactShare* share = &impactShares[static_cast<size_t>(chunk) * static_cast<size_t>(impactStride)];
    for (int i = from; i < to; ++i) {
      CParticle& p = ps[i];
      if (!p.active) continue;
      list.Empty();
      if (!ParticleStaticsHit(*this, p, slot, share)) continue;
      CVector motion = p.pos - p.prev;
      for (const CContact& c : list) {
        const float a = motion.dot(c.normal);
        if (a < 0) motion -= c.normal * a;
      }
      p.pos = p.prev + motion;
      p.vit *= viscosity[0];
    }
    list.Empty();
    return;
  }
  // The collisions: the planes and meshes, then the bodies near the path.
  // A particle that met no body answers here; the contacts of one that did
  // are kept for its answer in particle order.
  std::vector<CContact>& kept = particleChunkContacts[static_cast<size_t>(chunk)];
  kept.clear();
  const std::vector<BodyAlongX>& byX = particleBodiesX;
  const float widest = particleBodyReach;
  std::vector<int> near;
  for (int i = from; i < to; ++i) {
    CParticle& p = ps[i];
    ParticleStatics& found = particleStatics[static_cast<size_t>(i)];
    found = ParticleStatics{static_cast<int>(kept.size()), 0, 0};
    // A particle that stopped in this iteration has still moved in it.
    if (!p.active || (p.stopped && p.move.x == 0 && p.move.y == 0 && p.move.z == 0)) continue;
    p.hit = 0;
    list.Empty();
    bool hit = ParticleStaticsHit(*this, p, slot, nullptr);
    bool bodies = false;
    near.clear();
    const float x0 = std::fmin(p.start.x, p.pos.x) - widest, x1 = std::fmax(p.start.x, p.pos.x) + widest;
    if (!(x0 <= x1)) {
      // A path that is not a number: every body, as the plain loop goes.
      for (const BodyAlongX& a : byX) near.push_back(a.index);
    } else {
      auto it = std::lower_bound(byX.begin(), byX.end(), x0, [](const BodyAlongX& a, float x) { return a.x < x; });
      for (; it != byX.end() && it->x <= x1; ++it) near.push_back(it->index);
    }
    std::sort(near.begin(), near.end());
    for (const int k : near) {
      const CPhysicObject* b = objects[k];
      CVector centre = b->position;
      // Bodies whose centre lies clearly farther than their radius from the
      // path's box are passed over before the ball test.
      const float reach = b->radius * 1.001f + 1e-3f;
      if (centre.x < std::fmin(p.start.x, p.pos.x) - reach || centre.x > std::fmax(p.start.x, p.pos.x) + reach ||
          centre.y < std::fmin(p.start.y, p.pos.y) - reach || centre.y > std::fmax(p.start.y, p.pos.y) + reach ||
          centre.z < std::fmin(p.start.z, p.pos.z) - reach || centre.z > std::fmax(p.start.z, p.pos.z) + reach)
        continue;
      if (!ParticleCollisionBall(p.start, p.pos, centre, b->radius)) continue;
      if (!ParticleCollisionProp(p.start, p.pos, k, 1, slot)) continue;
      hit = bodies = true;
    }
    if (!hit) continue;
    p.hit = 1;
    if (bodies) {
      for (const CContact& c : list) kept.push_back(c);
      found.count = static_cast<int>(kept.size()) - found.first;
      found.later = 1;
      continue;
    }
    ParticleAnswer(p, list.begin(), list.end());
  }
  list.Empty();
}

void CPhysic::ParticleChunks(int phase) {
  const int chunks = (nParticles + PARTICLE_CHUNK - 1) / PARTICLE_CHUNK;
  particlePhase = phase;
  impactStride = std::max(1, std::min(nMeshes, static_cast<int>(PHYSIC_MESHES)));
  if (phase == 1) {
    const ImpactShare none = {0, {100000, 100000, 100000}, {-100000, -100000, -100000}};
    impactShares.assign(static_cast<size_t>(chunks) * static_cast<size_t>(impactStride), none);
  } else if (phase == 2) {
    particleStatics.resize(static_cast<size_t>(nParticles));
    particleChunkContacts.resize(static_cast<size_t>(chunks));
  }
  if (pool) {
    pool->Clear(PHYSIC_JOB_PARTICLES);
    for (int c = 0; c < chunks; ++c) pool->Post(PHYSIC_JOB_PARTICLES, c);
    pool->Run(PHYSIC_JOB_PARTICLES, &CPhysic::ParticleChunk, 2);  // a chunk is worth a wake
  } else {
    for (int c = 0; c < chunks; ++c) ParticleChunk(c, 0);
  }
  if (phase != 1) return;
  // The shares in particle order, as one pass would have counted them.
  for (int c = 0; c < chunks; ++c)
    for (int m = 0; m < nMeshes && m < PHYSIC_MESHES; ++m) {
      const size_t at = static_cast<size_t>(c) * static_cast<size_t>(impactStride) + static_cast<size_t>(m);
      const ImpactShare& sh = impactShares[at];
      if (sh.count == 0) continue;
      CMeshImpact& mi = meshImpacts[m];
      mi.count += sh.count;
      mi.hit = 1;
      GrowBox(&mi.min, &mi.max, sh.min);
      GrowBox(&mi.min, &mi.max, sh.max);
    }
}
