// Seeded rigid-body scenes shared by the engine's peer tests, the Bullet
// fixture generator and the peer benchmarks: a rain of spheres, a pile of
// boxes, a resting pyramid and bodies dropped on a height field. Each scene is
// a plain description (read by the Bullet and ODE sides) that BuildOurs turns
// into a CPhysic environment; Meter takes the same measures after every frame
// on whichever side filled the states.
#pragma once

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "foundation/runtime.h"
#include "mesh/object/object3d.h"
#include "physics/physic.h"

namespace physics_scenes {

// Settings of both sides: one frame is 1/60 s in ten equal sub-steps.
constexpr float kGravity = 9.81f;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kIterations = 10;
constexpr float kBodyRestitution = 0.5f, kBodyFriction = 0.3f;
constexpr float kStaticRestitution = 0.3f, kStaticFriction = 0.3f;
constexpr float kRestSpeed = 0.03f;  // linear and angular sleeping thresholds
constexpr int kRestCount = 10;
constexpr int kTerrainDepth = 20;  // depth of the collision mesh's face tree

enum { kSphere = 0, kBox = 1 };

struct Body {
  int shape;
  float radius;   // sphere radius, or the box's bounding radius
  float half[3];  // box half sizes
  float mass;
  float pos[3];
  float quat[4];  // s, x, y, z
  float vel[3];
  float spin[3];
};

// a x + b y + c z + d = 0 with (a, b, c) of length 1, free where positive.
struct Plane {
  float n[3];
  float d;
};

// Vertices (i, j) at x = x0 + i * size / cells, z = z0 + j * size / cells,
// y = heights[j * (cells + 1) + i]; each cell is two triangles split along the
// diagonal from (i, j + 1) to (i + 1, j), their normals toward -y (up).
struct HeightField {
  int cells = 0;
  float size = 0, x0 = 0, z0 = 0;
  std::vector<float> heights;

  bool Empty() const { return cells == 0; }
  int Triangles() const { return 2 * cells * cells; }
  float Step() const { return size / float(cells); }
  void Vertex(int i, int j, double out[3]) const {
    out[0] = x0 + i * Step();
    out[1] = heights[size_t(j) * size_t(cells + 1) + size_t(i)];
    out[2] = z0 + j * Step();
  }
  // Corner indices of triangle t (cell t / 2), in the winding the mesh uses.
  void Corners(int t, int c[3]) const {
    const int cell = t / 2, i = cell % cells, j = cell / cells, w = cells + 1;
    const int v00 = j * w + i, v10 = v00 + 1, v01 = v00 + w, v11 = v01 + 1;
    if (t % 2 == 0)
      c[0] = v00, c[1] = v01, c[2] = v10;
    else
      c[0] = v10, c[1] = v01, c[2] = v11;
  }
  // Surface y below (x, z), clamped to the field.
  double SurfaceY(double x, double z) const {
    const double s = Step();
    double u = (x - x0) / s, v = (z - z0) / s;
    u = std::min(std::max(u, 0.0), double(cells) - 1e-9);
    v = std::min(std::max(v, 0.0), double(cells) - 1e-9);
    const int i = int(u), j = int(v);
    const double fu = u - i, fv = v - j;
    const auto h = [&](int a, int b) { return double(heights[size_t(b) * size_t(cells + 1) + size_t(a)]); };
    if (fu + fv <= 1) return h(i, j) + fu * (h(i + 1, j) - h(i, j)) + fv * (h(i, j + 1) - h(i, j));
    return h(i + 1, j + 1) + (1 - fu) * (h(i, j + 1) - h(i + 1, j + 1)) + (1 - fv) * (h(i + 1, j) - h(i + 1, j + 1));
  }
};

struct Scene {
  std::string name;
  std::vector<Body> bodies;
  std::vector<Plane> planes;
  HeightField terrain;
  int frames = 0;
  float floorY = 0;              // height of zero potential energy: the floor or the field's lowest level
  float wallLo = 0, wallHi = 0;  // walls on x and z
};

// A reproducible generator (the same numbers on every compiler).
struct SceneRng {
  uint64_t s;
  explicit SceneRng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next() {
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    return uint32_t(s >> 32);
  }
  float Unit() { return float(Next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
  float Range(float a, float b) { return a + (b - a) * Unit(); }
  // A seeded order of 0 .. n - 1.
  std::vector<int> Order(int n) {
    std::vector<int> o(size_t(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) o[size_t(i)] = i;
    for (int i = n - 1; i > 0; --i) std::swap(o[size_t(i)], o[size_t(Next() % uint32_t(i + 1))]);
    return o;
  }
  // A uniform unit quaternion (s, x, y, z).
  void Rotation(float q[4]) {
    const double u1 = Unit(), u2 = 2 * M_PI * Unit(), u3 = 2 * M_PI * Unit();
    const double a = sqrt(1 - u1), b = sqrt(u1);
    q[0] = float(b * cos(u3)), q[1] = float(a * sin(u2)), q[2] = float(a * cos(u2)), q[3] = float(b * sin(u3));
  }
};

inline Body SphereBody(float x, float y, float z) {
  Body b{};
  b.shape = kSphere;
  b.radius = 0.5f;
  b.mass = 1;
  b.pos[0] = x, b.pos[1] = y, b.pos[2] = z;
  b.quat[0] = 1;
  return b;
}

// A unit box.
inline Body BoxBody(float x, float y, float z) {
  Body b{};
  b.shape = kBox;
  b.half[0] = b.half[1] = b.half[2] = 0.5f;
  b.radius = sqrtf(0.75f);
  b.mass = 1;
  b.pos[0] = x, b.pos[1] = y, b.pos[2] = z;
  b.quat[0] = 1;
  return b;
}

// Four walls at lo and hi on x and z, and a floor at y = floor when asked.
inline void AddWalls(Scene& s, float lo, float hi, bool withFloor, float floor) {
  s.wallLo = lo, s.wallHi = hi;
  if (withFloor) s.planes.push_back(Plane{{0, -1, 0}, floor});
  s.planes.push_back(Plane{{1, 0, 0}, -lo});
  s.planes.push_back(Plane{{-1, 0, 0}, hi});
  s.planes.push_back(Plane{{0, 0, 1}, -lo});
  s.planes.push_back(Plane{{0, 0, -1}, hi});
}

// Rain: spheres of radius 0.5 and mass 1 over a 20 x 20 floor at y = 10, one in
// each of n cells (2 x 4 x 2) drawn from the 10 x 10 x 10 cells of a 20 x 40 x 20
// block, with small seeded horizontal speeds.
inline Scene Rain(int spheres, int frames) {
  Scene s;
  s.name = "rain";
  s.frames = frames;
  s.floorY = 10;
  AddWalls(s, 0, 20, true, s.floorY);
  SceneRng rng(1);
  const std::vector<int> cells = rng.Order(1000);
  for (int k = 0; k < spheres && k < 1000; ++k) {
    const int c = cells[size_t(k)], cx = c % 10, cy = (c / 10) % 10, cz = c / 100;
    Body b = SphereBody(2 * cx + rng.Range(0.55f, 1.45f), s.floorY - 1 - 4 * cy - rng.Range(0, 2),
                        2 * cz + rng.Range(0.55f, 1.45f));
    b.vel[0] = rng.Range(-0.5f, 0.5f);
    b.vel[2] = rng.Range(-0.5f, 0.5f);
    s.bodies.push_back(b);
  }
  return s;
}

// Pile: unit boxes of mass 1 in seeded orientations, one in each of n cells drawn
// from 8 x 8 columns 2.5 apart and enough layers 2.5 apart, dropped on the floor.
inline Scene Pile(int boxes, int frames) {
  Scene s;
  s.name = "pile";
  s.frames = frames;
  s.floorY = 10;
  AddWalls(s, 0, 20, true, s.floorY);
  SceneRng rng(2);
  const int layers = std::max(4, (boxes + 63) / 64);
  const std::vector<int> cells = rng.Order(64 * layers);
  for (int k = 0; k < boxes && k < 64 * layers; ++k) {
    const int c = cells[size_t(k)], cx = c % 8, cz = (c / 8) % 8, cy = c / 64;
    Body b = BoxBody(1.25f + 2.5f * cx + rng.Range(-0.2f, 0.2f), s.floorY - 1.5f - 2.5f * cy,
                     1.25f + 2.5f * cz + rng.Range(-0.2f, 0.2f));
    rng.Rotation(b.quat);
    s.bodies.push_back(b);
  }
  return s;
}

// Pyramid: ten unit boxes in rows of 4, 3, 2 and 1, each row on the gaps of the one
// below (0.02 apart), all resting at the start.
inline Scene Pyramid(int frames) {
  Scene s;
  s.name = "pyramid";
  s.frames = frames;
  s.floorY = 10;
  AddWalls(s, 0, 20, true, s.floorY);
  for (int row = 0; row < 4; ++row)
    for (int k = 0; k < 4 - row; ++k)
      s.bodies.push_back(BoxBody(10 + 1.02f * (k - 0.5f * (3 - row)), s.floorY - 0.5f - row, 10));
  return s;
}

// Terrain: a seeded height field of 2 cells^2 triangles over 40 x 40 (levels between
// y = 6 and 10) inside four walls, under spheres then unit boxes, one per cell of
// a 16 x 16 grid; every tenth body starts 3 above the surface at 90 downward,
// enough to cross the surface within one frame.
inline Scene Terrain(int cells, int spheres, int boxes, int frames) {
  Scene s;
  s.name = "terrain";
  s.frames = frames;
  s.floorY = 10;
  AddWalls(s, 0, 40, false, 0);
  SceneRng rng(3);
  HeightField& t = s.terrain;
  t.cells = cells, t.size = 40;
  float kx[4], kz[4], ph[4], amp[4] = {0.9f, 0.5f, 0.35f, 0.25f};
  for (int w = 0; w < 4; ++w)
    kx[w] = rng.Range(0.1f, 0.6f) * (w + 1), kz[w] = rng.Range(0.1f, 0.6f) * (w + 1), ph[w] = rng.Range(0, 6.283f);
  t.heights.resize(size_t(cells + 1) * size_t(cells + 1));
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      const float x = i * t.Step(), z = j * t.Step();
      float h = 0;
      for (int w = 0; w < 4; ++w) h += amp[w] * sinf(kx[w] * x + kz[w] * z + ph[w]);
      t.heights[size_t(j) * size_t(cells + 1) + size_t(i)] = 8 - h;  // 8 +- 2
    }
  const std::vector<int> slots = rng.Order(256);
  for (int k = 0; k < spheres + boxes && k < 256; ++k) {
    const int c = slots[size_t(k)];
    const float x = 1.25f + 2.5f * (c % 16) + rng.Range(-0.3f, 0.3f);
    const float z = 1.25f + 2.5f * (c / 16) + rng.Range(-0.3f, 0.3f);
    const float ground = float(t.SurfaceY(x, z));
    const bool fast = k % 10 == 0;
    const float y = fast ? ground - 3 : ground - rng.Range(2, 8);
    Body b = k < spheres ? SphereBody(x, y, z) : BoxBody(x, y, z);
    if (b.shape == kBox) rng.Rotation(b.quat);
    if (fast) b.vel[1] = 90;
    s.bodies.push_back(b);
  }
  return s;
}

// ---------------------------------------------------------------------------
// Our engine on a scene: the script API's creation sequence with the play-start
// settings, bodies awake.

struct Ours {
  CPhysic* env = nullptr;
  std::vector<CPhysicObject*> bodies;
  CObject3D* terrain = nullptr;

  Ours() = default;
  Ours(const Ours&) = delete;
  Ours& operator=(const Ours&) = delete;
  ~Ours() {
    if (env) {
      env->Free();
      delete env;
    }
    for (CPhysicObject* b : bodies) delete b;
    if (terrain) {
      terrain->Free();
      delete terrain;
    }
  }
  void Frame() { env->CalculateScene(); }
};

// The height field as an object whose faces look up.
inline CObject3D* TerrainObject(const HeightField& t) {
  const int w = t.cells + 1;
  CObject3D* o = new CObject3D;
  o->Init(w * w, t.Triangles());
  for (int j = 0; j < w; ++j)
    for (int i = 0; i < w; ++i) {
      double v[3];
      t.Vertex(i, j, v);
      o->Vertices[j * w + i].Stok.Init(float(v[0]), float(v[1]), float(v[2]));
    }
  for (int f = 0; f < t.Triangles(); ++f) {
    int c[3];
    t.Corners(f, c);
    o->Faces[f].Init(c[0], c[1], c[2]);
  }
  o->SetFaces();
  o->CalculateNormals(-1);
  o->Coo.Init(0, 0, 0);
  o->Rot.Init(0, 0, 0);
  return o;
}

// threads: 0 runs the step without the worker pool, n > 0 on n workers.
inline void BuildOurs(const Scene& s, Ours& o, int threads = 0) {
  CONSTANT_STATIC_VELOCITY = kRestSpeed;
  CONSTANT_STATIC_TORQUE = kRestSpeed;
  PhysicMultithreadToggle = threads > 0 ? 1 : 0;
  o.env = new CPhysic;
  CPhysic& e = *o.env;
  e.Reset();
  if (!s.terrain.Empty()) {
    o.terrain = TerrainObject(s.terrain);
    e.AddMesh(o.terrain, kStaticRestitution, kStaticFriction, kTerrainDepth);
  }
  e.SetIterations(kIterations);
  e.SetGravity(kGravity);
  e.SetTimeInterval(kFrame);
  e.SetApproximateTimeCollision(false);
  e.setNormalStabilization();
  e.disableScaleTime();
  e.disableEvents();  // the peers keep no event list
  e.setStaticDeterminationMethod(1);
  e.lod = 3;
  if (threads > 0) e.nThreads = threads;
  for (const Plane& p : s.planes) e.AddPlan(p.n[0], p.n[1], p.n[2], p.d, kStaticRestitution, kStaticFriction);
  for (const Body& d : s.bodies) {
    CPhysicObject* b = new CPhysicObject;
    if (d.shape == kSphere) {
      b->IsASphere();
      b->InitRadius(d.radius);
    } else {
      b->IsAPob();
      b->pob = new CPOB{};
      b->pob->InitCube(2 * d.half[0], 2 * d.half[1], 2 * d.half[2]);
      b->InitRadius(d.radius);
    }
    b->SetMass(d.mass);
    b->SetRestitution(kBodyRestitution);
    b->friction = kBodyFriction;
    b->position.Init(d.pos[0], d.pos[1], d.pos[2]);
    b->orientation.Init(d.quat[0], d.quat[1], d.quat[2], d.quat[3]);
    o.bodies.push_back(b);
    e.NewObject(b);
  }
  e.Init();
  for (size_t i = 0; i < o.bodies.size(); ++i) {
    CPhysicObject* b = o.bodies[i];
    const Body& d = s.bodies[i];
    b->velocity.Init(d.vel[0], d.vel[1], d.vel[2]);
    b->angularVelocity.Init(d.spin[0], d.spin[1], d.spin[2]);
    b->resting = 0;
    b->restCount = kRestCount;
  }
}

// ---------------------------------------------------------------------------
// Measures.

struct State {
  double p[3], q[4], v[3], w[3];  // q is s, x, y, z
  bool resting;
};

inline void OursStates(const Ours& o, std::vector<State>& out) {
  out.resize(o.bodies.size());
  for (size_t i = 0; i < o.bodies.size(); ++i) {
    const CPhysicObject& b = *o.bodies[i];
    State& s = out[i];
    s.p[0] = b.position.x, s.p[1] = b.position.y, s.p[2] = b.position.z;
    s.q[0] = b.orientation.s, s.q[1] = b.orientation.x, s.q[2] = b.orientation.y, s.q[3] = b.orientation.z;
    s.v[0] = b.velocity.x, s.v[1] = b.velocity.y, s.v[2] = b.velocity.z;
    s.w[0] = b.angularVelocity.x, s.w[1] = b.angularVelocity.y, s.w[2] = b.angularVelocity.z;
    s.resting = b.resting != 0;
  }
}

// Columns of the rotation of a unit quaternion: R[k] is body axis k in the world.
inline void Axes(const double q[4], double R[3][3]) {
  const double n = sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  const double s = q[0] / n, x = q[1] / n, y = q[2] / n, z = q[3] / n;
  R[0][0] = 1 - 2 * (y * y + z * z), R[0][1] = 2 * (x * y + s * z), R[0][2] = 2 * (x * z - s * y);
  R[1][0] = 2 * (x * y - s * z), R[1][1] = 1 - 2 * (x * x + z * z), R[1][2] = 2 * (y * z + s * x);
  R[2][0] = 2 * (x * z + s * y), R[2][1] = 2 * (y * z - s * x), R[2][2] = 1 - 2 * (x * x + y * y);
}

inline double Dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Kinetic, rotational and potential energy of one body (potential from floorY).
inline double Energy(const Body& d, const State& s, double floorY) {
  double I[3];
  if (d.shape == kSphere) {
    I[0] = I[1] = I[2] = 0.4 * d.mass * d.radius * d.radius;
  } else {
    const double a = 4 * d.half[0] * d.half[0], b = 4 * d.half[1] * d.half[1], c = 4 * d.half[2] * d.half[2];
    I[0] = d.mass * (b + c) / 12, I[1] = d.mass * (a + c) / 12, I[2] = d.mass * (a + b) / 12;
  }
  double R[3][3];
  Axes(s.q, R);
  double rot = 0;
  for (int k = 0; k < 3; ++k) {
    const double wk = Dot3(s.w, R[k]);
    rot += I[k] * wk * wk;
  }
  return 0.5 * d.mass * Dot3(s.v, s.v) + 0.5 * rot + d.mass * kGravity * (floorY - s.p[1]);
}

// Separating-axis depth of two boxes over their 15 axes (0 when apart).
inline double BoxBoxDepth(const Body& da, const State& a, const Body& db, const State& b) {
  double A[3][3], B[3][3];
  Axes(a.q, A);
  Axes(b.q, B);
  const double t[3] = {b.p[0] - a.p[0], b.p[1] - a.p[1], b.p[2] - a.p[2]};
  double axes[15][3];
  int n = 0;
  for (int k = 0; k < 3; ++k) {
    for (int c = 0; c < 3; ++c) axes[n][c] = A[k][c];
    ++n;
    for (int c = 0; c < 3; ++c) axes[n][c] = B[k][c];
    ++n;
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double* x = axes[n];
      x[0] = A[i][1] * B[j][2] - A[i][2] * B[j][1];
      x[1] = A[i][2] * B[j][0] - A[i][0] * B[j][2];
      x[2] = A[i][0] * B[j][1] - A[i][1] * B[j][0];
      const double l = sqrt(Dot3(x, x));
      if (l < 1e-6) continue;  // parallel edges: already covered by the face axes
      x[0] /= l, x[1] /= l, x[2] /= l;
      ++n;
    }
  double depth = 1e30;
  for (int k = 0; k < n; ++k) {
    double ra = 0, rb = 0;
    for (int c = 0; c < 3; ++c) ra += da.half[c] * fabs(Dot3(A[c], axes[k])), rb += db.half[c] * fabs(Dot3(B[c], axes[k]));
    const double o = ra + rb - fabs(Dot3(t, axes[k]));
    if (o <= 0) return 0;
    depth = std::min(depth, o);
  }
  return depth;
}

// Depth of a sphere in a box: r minus the centre's distance to the box, or r
// plus its depth inside.
inline double SphereBoxDepth(const Body& ds, const State& s, const Body& db, const State& b) {
  double B[3][3];
  Axes(b.q, B);
  const double t[3] = {s.p[0] - b.p[0], s.p[1] - b.p[1], s.p[2] - b.p[2]};
  double out2 = 0, inside = 1e30;
  for (int k = 0; k < 3; ++k) {
    const double c = Dot3(t, B[k]), h = db.half[k];
    if (fabs(c) > h) out2 += (fabs(c) - h) * (fabs(c) - h);
    inside = std::min(inside, h - fabs(c));
  }
  const double d = out2 > 0 ? ds.radius - sqrt(out2) : ds.radius + inside;
  return d > 0 ? d : 0;
}

inline double PairDepth(const Body& da, const State& a, const Body& db, const State& b) {
  if (da.shape == kSphere && db.shape == kSphere) {
    const double t[3] = {b.p[0] - a.p[0], b.p[1] - a.p[1], b.p[2] - a.p[2]};
    const double d = da.radius + db.radius - sqrt(Dot3(t, t));
    return d > 0 ? d : 0;
  }
  if (da.shape == kBox && db.shape == kBox) return BoxBoxDepth(da, a, db, b);
  return da.shape == kSphere ? SphereBoxDepth(da, a, db, b) : SphereBoxDepth(db, b, da, a);
}

// World corners of a box.
inline void BoxCorners(const Body& d, const State& s, double out[8][3]) {
  double R[3][3];
  Axes(s.q, R);
  for (int k = 0; k < 8; ++k) {
    const double sx = (k & 1) ? 1 : -1, sy = (k & 2) ? 1 : -1, sz = (k & 4) ? 1 : -1;
    for (int c = 0; c < 3; ++c)
      out[k][c] = s.p[c] + sx * d.half[0] * R[0][c] + sy * d.half[1] * R[1][c] + sz * d.half[2] * R[2][c];
  }
}

// Depth of the body's deepest point behind a plane.
inline double PlaneDepth(const Body& d, const State& s, const Plane& p) {
  const double pn[3] = {p.n[0], p.n[1], p.n[2]};
  double depth;
  if (d.shape == kSphere) {
    depth = d.radius - (Dot3(pn, s.p) + p.d);
  } else {
    double c[8][3];
    BoxCorners(d, s, c);
    depth = 0;
    for (int k = 0; k < 8; ++k) depth = std::max(depth, -(Dot3(pn, c[k]) + p.d));
  }
  return depth > 0 ? depth : 0;
}

// Squared distance from p to the triangle (a, b, c).
inline double PointTriangle2(const double p[3], const double a[3], const double b[3], const double c[3]) {
  double ab[3], ac[3], ap[3], q[3];
  for (int k = 0; k < 3; ++k) ab[k] = b[k] - a[k], ac[k] = c[k] - a[k], ap[k] = p[k] - a[k];
  const double d1 = Dot3(ab, ap), d2 = Dot3(ac, ap);
  const auto dist2 = [&](const double x[3]) {
    double e[3] = {p[0] - x[0], p[1] - x[1], p[2] - x[2]};
    return Dot3(e, e);
  };
  if (d1 <= 0 && d2 <= 0) return dist2(a);
  double bp[3], cp[3];
  for (int k = 0; k < 3; ++k) bp[k] = p[k] - b[k], cp[k] = p[k] - c[k];
  const double d3 = Dot3(ab, bp), d4 = Dot3(ac, bp);
  if (d3 >= 0 && d4 <= d3) return dist2(b);
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) {
    const double v = d1 / (d1 - d3);
    for (int k = 0; k < 3; ++k) q[k] = a[k] + v * ab[k];
    return dist2(q);
  }
  const double d5 = Dot3(ab, cp), d6 = Dot3(ac, cp);
  if (d6 >= 0 && d5 <= d6) return dist2(c);
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) {
    const double w = d2 / (d2 - d6);
    for (int k = 0; k < 3; ++k) q[k] = a[k] + w * ac[k];
    return dist2(q);
  }
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    for (int k = 0; k < 3; ++k) q[k] = b[k] + w * (c[k] - b[k]);
    return dist2(q);
  }
  const double den = 1 / (va + vb + vc), v = vb * den, w = vc * den;
  for (int k = 0; k < 3; ++k) q[k] = a[k] + ab[k] * v + ac[k] * w;
  return dist2(q);
}

// Depth of the body in the height field: a sphere by its distance to the
// nearby triangles, a box by its deepest corner under the surface (vertically).
inline double TerrainDepth(const Body& d, const State& s, const HeightField& t) {
  if (d.shape == kBox) {
    double c[8][3];
    BoxCorners(d, s, c);
    double depth = 0;
    for (int k = 0; k < 8; ++k) depth = std::max(depth, c[k][1] - t.SurfaceY(c[k][0], c[k][2]));
    return depth;
  }
  const bool under = s.p[1] > t.SurfaceY(s.p[0], s.p[2]);
  const double st = t.Step();
  const int i0 = std::max(0, int(floor((s.p[0] - d.radius - t.x0) / st)));
  const int i1 = std::min(t.cells - 1, int(floor((s.p[0] + d.radius - t.x0) / st)));
  const int j0 = std::max(0, int(floor((s.p[2] - d.radius - t.z0) / st)));
  const int j1 = std::min(t.cells - 1, int(floor((s.p[2] + d.radius - t.z0) / st)));
  double best = 1e30;
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i)
      for (int h = 0; h < 2; ++h) {
        int c[3];
        t.Corners(2 * (j * t.cells + i) + h, c);
        double v[3][3];
        for (int k = 0; k < 3; ++k) t.Vertex(c[k] % (t.cells + 1), c[k] / (t.cells + 1), v[k]);
        best = std::min(best, PointTriangle2(s.p, v[0], v[1], v[2]));
      }
  if (best > 1e29) return under ? d.radius : 0;
  const double dist = sqrt(best);
  const double depth = under ? d.radius + dist : d.radius - dist;
  return depth > 0 ? depth : 0;
}

// What a run gives, on either side.
struct Report {
  double energyStart = 0, energyMax = 0, energyEnd = 0;
  double pairMax = 0, pairP99 = 0;      // body against body, last half of the frames
  double staticMax = 0, staticP99 = 0;  // against planes and the height field, last half
  int bodies = 0, restingEnd = 0;
  int restingAtCheck = -1;    // resting bodies after frame 300 (-1: fewer frames)
  double speedAfterCheck = 0;  // largest speed after frame 300
  double drift = 0;            // largest move from the start position
  bool nonFinite = false, leftWalls = false, belowSurface = false;
  std::vector<int> heights;  // bodies by whole units of height above floorY at the end
};

constexpr int kCheckFrame = 300;
constexpr int kHeightBins = 12;

inline double Percentile99(std::vector<float>& v) {
  if (v.empty()) return 0;
  const size_t k = size_t(0.99 * double(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + long(k), v.end());
  return v[k];
}

// Takes the measures after every frame (frame 1 .. frames).
class Meter {
 public:
  explicit Meter(const Scene& s) : s_(s) {
    r_.bodies = int(s.bodies.size());
    for (const Body& b : s.bodies) {
      State st{};
      for (int k = 0; k < 3; ++k) st.p[k] = b.pos[k], st.v[k] = b.vel[k], st.w[k] = b.spin[k];
      for (int k = 0; k < 4; ++k) st.q[k] = b.quat[k];
      r_.energyStart += Energy(b, st, s.floorY);
    }
    r_.energyMax = r_.energyStart;
  }

  void Frame(int frame, const std::vector<State>& st) {
    double e = 0;
    const size_t n = st.size();
    for (size_t i = 0; i < n; ++i) {
      const State& x = st[i];
      for (int k = 0; k < 3; ++k)
        if (!std::isfinite(x.p[k]) || !std::isfinite(x.v[k]) || !std::isfinite(x.w[k])) r_.nonFinite = true;
      if (!(x.p[0] > s_.wallLo && x.p[0] < s_.wallHi && x.p[2] > s_.wallLo && x.p[2] < s_.wallHi)) r_.leftWalls = true;
      if (s_.terrain.Empty() && !(x.p[1] < s_.floorY)) r_.leftWalls = true;
      e += Energy(s_.bodies[i], x, s_.floorY);
      if (frame > kCheckFrame) r_.speedAfterCheck = std::max(r_.speedAfterCheck, sqrt(Dot3(x.v, x.v)));
    }
    if (std::isfinite(e)) r_.energyMax = std::max(r_.energyMax, e);
    r_.energyEnd = e;
    if (frame == kCheckFrame) {
      r_.restingAtCheck = 0;
      for (const State& x : st) r_.restingAtCheck += x.resting;
    }
    if (2 * frame > s_.frames) Depths(st);
    if (frame == s_.frames) End(st);
  }

  const Report& Result() const { return r_; }

 private:
  void Depths(const std::vector<State>& st) {
    const size_t n = st.size();
    for (size_t i = 0; i < n; ++i) {
      const Body& di = s_.bodies[i];
      for (size_t j = i + 1; j < n; ++j) {
        const Body& dj = s_.bodies[j];
        const double reach = di.radius + dj.radius;
        bool near = true;
        for (int k = 0; k < 3 && near; ++k) near = fabs(st[i].p[k] - st[j].p[k]) < reach;
        if (!near) continue;
        const double d = PairDepth(di, st[i], dj, st[j]);
        if (d > 0) Add(pair_, d, r_.pairMax);
      }
      for (const Plane& p : s_.planes) {
        const double d = PlaneDepth(di, st[i], p);
        if (d > 0) Add(static_, d, r_.staticMax);
      }
      if (!s_.terrain.Empty()) {
        const double d = TerrainDepth(di, st[i], s_.terrain);
        if (d > 0) Add(static_, d, r_.staticMax);
      }
    }
  }
  static void Add(std::vector<float>& v, double d, double& mx) {
    v.push_back(float(d));
    mx = std::max(mx, d);
  }
  void End(const std::vector<State>& st) {
    r_.pairP99 = Percentile99(pair_);
    r_.staticP99 = Percentile99(static_);
    r_.heights.assign(kHeightBins, 0);
    for (size_t i = 0; i < st.size(); ++i) {
      const State& x = st[i];
      const Body& b = s_.bodies[i];
      r_.restingEnd += x.resting;
      double m[3] = {x.p[0] - b.pos[0], x.p[1] - b.pos[1], x.p[2] - b.pos[2]};
      r_.drift = std::max(r_.drift, sqrt(Dot3(m, m)));
      if (!s_.terrain.Empty() && x.p[1] > s_.terrain.SurfaceY(x.p[0], x.p[2])) r_.belowSurface = true;
      const int bin = int(floor(s_.floorY - x.p[1]));
      if (bin >= 0) ++r_.heights[size_t(std::min(bin, kHeightBins - 1))];
    }
  }

  const Scene& s_;
  Report r_;
  std::vector<float> pair_, static_;
};

// ---------------------------------------------------------------------------
// The fixture table: "key value" lines, '#' comments.

inline std::string RunKey(const Scene& s) {
  return s.name + "." + std::to_string(s.bodies.size()) + "x" + std::to_string(s.frames) +
         (s.terrain.Empty() ? "" : "t" + std::to_string(s.terrain.Triangles()));
}

inline void WriteReport(FILE* f, const std::string& key, const Report& r) {
  fprintf(f, "%s.energy_start %.9g\n%s.energy_max %.9g\n%s.energy_end %.9g\n", key.c_str(), r.energyStart,
          key.c_str(), r.energyMax, key.c_str(), r.energyEnd);
  fprintf(f, "%s.pair_max %.9g\n%s.pair_p99 %.9g\n%s.static_max %.9g\n%s.static_p99 %.9g\n", key.c_str(), r.pairMax,
          key.c_str(), r.pairP99, key.c_str(), r.staticMax, key.c_str(), r.staticP99);
  fprintf(f, "%s.bodies %d\n%s.resting_end %d\n%s.resting_at_check %d\n", key.c_str(), r.bodies, key.c_str(),
          r.restingEnd, key.c_str(), r.restingAtCheck);
  fprintf(f, "%s.speed_after_check %.9g\n%s.drift %.9g\n", key.c_str(), r.speedAfterCheck, key.c_str(), r.drift);
  fprintf(f, "%s.non_finite %d\n%s.left_walls %d\n%s.below_surface %d\n", key.c_str(), int(r.nonFinite), key.c_str(),
          int(r.leftWalls), key.c_str(), int(r.belowSurface));
  for (size_t b = 0; b < r.heights.size(); ++b) fprintf(f, "%s.height%zu %d\n", key.c_str(), b, r.heights[b]);
}

inline std::map<std::string, double> ParseTable(const std::string& text) {
  std::map<std::string, double> t;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const size_t sp = line.find(' ');
    if (sp == std::string::npos) continue;
    t[line.substr(0, sp)] = strtod(line.c_str() + sp + 1, nullptr);
  }
  return t;
}

// The tests' sizes (the field of 8k triangles), then the benchmarks' (128k): the runs
// the fixtures hold.
inline Scene TestRain() { return Rain(200, 300); }
inline Scene TestPile() { return Pile(64, 600); }
inline Scene TestPyramid() { return Pyramid(1000); }
inline Scene TestTerrain() { return Terrain(64, 200, 50, 300); }
inline std::vector<Scene> TestScenes() { return {TestRain(), TestPile(), TestPyramid(), TestTerrain()}; }
inline std::vector<Scene> FullScenes() {
  return {Rain(1000, 600), Pile(256, 600), Terrain(256, 200, 50, 600)};
}

}  // namespace physics_scenes
