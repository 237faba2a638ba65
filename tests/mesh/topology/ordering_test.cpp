// Ordering of a mesh along its longest axis: slices, stability, renumbering of
// faces and key frames, the windows returned and the cases left untouched.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>  // Required for: memcmp()

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "mesh/booleans/workers.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/ordering.h"
#include "test_rng.h"

namespace {

using Tri = std::array<int, 3>;

struct Mesh {
  CObject3D* o;
  Mesh(const std::vector<CVector>& p, const std::vector<Tri>& f) : o(new CObject3D) {
    o->Init((int)p.size(), (int)f.size());
    for (size_t i = 0; i < p.size(); ++i) {
      o->Vertices[i].Stok = p[i];
      o->Vertices[i].tag = (int)i;  // original index, to follow the vertex
    }
    for (size_t i = 0; i < f.size(); ++i) {
      o->Faces[i].Init(f[i][0], f[i][1], f[i][2]);
      o->Faces[i].tag = (int)i;
    }
    o->SetFaces();
  }
  ~Mesh() { DeleteObject(o); }
  CObject3D* operator->() { return o; }
};

// n vertices on a line along axis, vertex i at coordinate (i * 7) % n, and faces
// of three neighbours (in index order).
Mesh* Line(int n, int axis, int faces) {
  std::vector<CVector> p(n);
  for (int i = 0; i < n; ++i) {
    float c[3] = {0.01f * (i % 3), 0.02f * (i % 2), 0.0f};
    c[2] = c[axis];
    c[axis] = (float)((i * 7) % n);
    p[i] = {c[0], c[1], c[2]};
  }
  std::vector<Tri> f;
  for (int i = 0; i < faces; ++i) f.push_back({i % n, (i + 1) % n, (i + 2) % n});
  return new Mesh(p, f);
}

TEST(MeshOrdering, SmallOrFlatObjectsAreLeftAlone) {
  struct Row {
    const char* name;
    int vertices, faces;
    bool reordered[2];  // by ReorderY, by ReorderYFaces
  } rows[] = {
      {"255 vertices", 255, 50, {false, false}},
      {"256 vertices", 256, 50, {true, true}},
      {"no faces", 400, 0, {false, false}},
      // One face has one key, but its corners spread along the axis.
      {"one face", 400, 1, {false, true}},
  };
  for (const Row& r : rows) {
    for (int faceWindow = 0; faceWindow < 2; ++faceWindow) {
      Mesh* m = Line(r.vertices, 0, r.faces);
      const int result = faceWindow ? (*m)->ReorderYFaces() : (*m)->ReorderY();
      bool moved = false;
      for (int i = 0; i < r.vertices; ++i) moved |= (*m)->Vertices[i].tag != i;
      EXPECT_EQ(moved, r.reordered[faceWindow]) << r.name << " " << faceWindow;
      if (!r.reordered[faceWindow]) {
        EXPECT_EQ(result, r.vertices) << r.name;
      }
      delete m;
    }
  }
}

TEST(MeshOrdering, FacesCornersAndKeysFollowTheNewOrder) {
  // 300 vertices on 30 levels of y (10 per level, interleaved in the array),
  // random faces, two key frames carrying per-vertex data.
  Rng rng{5};
  std::vector<CVector> p(300);
  for (int i = 0; i < 300; ++i) p[i] = {0.001f * (float)rng.Below(1000), 10.0f * (float)((i * 7) % 30), 0.5f};
  std::vector<Tri> f(500);
  for (Tri& t : f) t = {(int)rng.Below(300), (int)rng.Below(300), (int)rng.Below(300)};
  Mesh m(p, f);
  m->nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    m->Keys[k] = new CShortVertex[300];
    for (int i = 0; i < 300; ++i) m->Keys[k][i].InitStok((float)i, (float)k, 0), m->Keys[k][i].InitNorm(0, 0, (float)i);
  }

  EXPECT_EQ(m->ReorderY(), 10) << "ten vertices share each level";

  for (int i = 0; i < 300; ++i) {
    const CVertex& v = m->Vertices[i];
    const int old = v.tag;
    EXPECT_EQ(v.Stok.y, p[old].y);
    if (i > 0) {
      const CVertex& u = m->Vertices[i - 1];
      ASSERT_LE(u.Stok.y, v.Stok.y) << "sorted along y";
      if (u.Stok.y == v.Stok.y) {
        EXPECT_LT(u.tag, old) << "stable within a slice";
      }
    }
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(m->Keys[k][i].Stok.x, (float)old) << "key " << k << " follows vertex " << i;
      EXPECT_EQ(m->Keys[k][i].Norm.z, (float)old);
    }
  }
  std::vector<bool> seen(500, false);
  for (int i = 0; i < 500; ++i) {
    const CFace& face = m->Faces[i];
    const Tri& was = f[face.tag];
    seen[face.tag] = true;
    const int now[3] = {face.v0, face.v1, face.v2};
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(m->Vertices[now[c]].tag, was[c]) << "face " << face.tag << " corner " << c;
      EXPECT_EQ(face.v[c], m->Vertices + now[c]) << "cached pointer";
    }
    const float key = (p[was[1]].y + p[was[0]].y + p[was[2]].y) * 0.33333334f;
    EXPECT_EQ(face.coef, key) << "face key kept";
    if (i > 0) {
      // Distinct keys differ by at least 3.3, more than a slice (about 0.57).
      const CFace& prev = m->Faces[i - 1];
      ASSERT_LE(prev.coef, face.coef) << "sorted by key";
      if (prev.coef == face.coef) {
        EXPECT_LT(prev.tag, face.tag) << "stable within a slice";
      }
    }
  }
  for (int i = 0; i < 500; ++i) EXPECT_TRUE(seen[i]) << "face " << i << " kept";
}

// A large mesh moves its records in ranges on the running call's workers:
// the same records in the same places as alone, the cached corners pointing
// into the new vertex array. Several meshes reordered as tasks of one pool:
// a thread waiting for its ranges takes another mesh's reordering meanwhile.
TEST(MeshOrdering, LargeMeshesMoveAlikeOnAPool) {
  // Growing sizes: a reordering run inside another needs larger arrays.
  const int meshes = 8;
  auto make = [&](unsigned seed) {
    Rng rng{seed};
    const int nv = 40000 + 5000 * int(seed % 8), nf = nv + 10000;
    std::vector<CVector> p(nv);
    for (CVector& c : p) c = {0.001f * (float)rng.Below(1000), 0.01f * (float)rng.Below(100000), 0.5f};
    std::vector<Tri> f(nf);
    for (Tri& t : f) t = {(int)rng.Below(nv), (int)rng.Below(nv), (int)rng.Below(nv)};
    return std::unique_ptr<Mesh>(new Mesh(p, f));
  };
  std::vector<std::unique_ptr<Mesh>> alone, pooled;
  std::vector<int> slices(meshes, -1), pooledSlices(meshes, -1);
  for (int k = 0; k < meshes; ++k) {
    alone.push_back(make(unsigned(k)));
    pooled.push_back(make(unsigned(k)));
    slices[size_t(k)] = (*alone.back())->ReorderY();
  }
  const int workers = BooleanWorkers();
  SetBooleanWorkers(3);
  {
    CWorkerScope pool(3);
    RunTasks(meshes, 3, [&](int k) { pooledSlices[size_t(k)] = (*pooled[size_t(k)])->ReorderY(); });
  }
  SetBooleanWorkers(workers);
  for (int m = 0; m < meshes; ++m) {
    SCOPED_TRACE(m);
    Mesh &a = *alone[size_t(m)], &b = *pooled[size_t(m)];
    EXPECT_EQ(pooledSlices[size_t(m)], slices[size_t(m)]);
    ASSERT_EQ(memcmp(b->Vertices, a->Vertices, sizeof(CVertex) * size_t(a->nVertices)), 0);
    for (int i = 0; i < a->nFaces; ++i) {
      const CFace &x = a->Faces[i], &y = b->Faces[i];
      ASSERT_EQ(x.tag, y.tag) << i;
      ASSERT_EQ(x.coef, y.coef) << i;
      const int c[3] = {y.v0, y.v1, y.v2}, was[3] = {x.v0, x.v1, x.v2};
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(c[k], was[k]) << i;
        ASSERT_EQ(y.v[k], b->Vertices + c[k]) << i;
      }
    }
  }
}

TEST(MeshOrdering, AxisOfLargestExtent) {
  struct Row {
    const char* name;
    CVector scale;
    int axis;
  } rows[] = {
      {"x longest", {3, 1, 1}, 0},
      {"y longest", {1, 3, 1}, 1},
      {"z longest", {1, 1, 3}, 2},
      {"cube goes along x", {1, 1, 1}, 0},
      {"y and z tie: y", {1, 2, 2}, 1},
  };
  for (const Row& r : rows) {
    // Points of a scrambled 7 x 7 x 7 lattice.
    std::vector<CVector> p;
    for (int i = 0; i < 343; ++i) {
      const int j = (i * 100) % 343;
      p.push_back({(float)(j % 7) * r.scale.x, (float)(j / 7 % 7) * r.scale.y, (float)(j / 49) * r.scale.z});
    }
    std::vector<Tri> f;
    for (int i = 0; i + 2 < 343; i += 3) f.push_back({i, i + 1, i + 2});
    Mesh m(p, f);
    EXPECT_EQ(m->ReorderY(), 49) << r.name;
    for (int i = 1; i < 343; ++i) {
      const float a[3] = {m->Vertices[i - 1].Stok.x, m->Vertices[i - 1].Stok.y, m->Vertices[i - 1].Stok.z};
      const float b[3] = {m->Vertices[i].Stok.x, m->Vertices[i].Stok.y, m->Vertices[i].Stok.z};
      ASSERT_LE(a[r.axis], b[r.axis]) << r.name << " at " << i;
    }
  }
}

TEST(MeshOrdering, FaceWindowFromSlicesAndEdgeSpread) {
  // 100 faces along x, ten apart, each with its own three vertices at one x:
  // every slice holds 1 face and 3 corners. Edges 0.01 and about 5.2: F = 5.
  std::vector<CVector> p;
  std::vector<Tri> f;
  for (int i = 0; i < 100; ++i) {
    const float x = 10.0f * (float)((i * 37) % 100);
    p.push_back({x, 0, 0});
    p.push_back({x, 0.01f, 0});
    p.push_back({x, 0, 5.2f});
    f.push_back({3 * i, 3 * i + 1, 3 * i + 2});
  }
  Mesh a(p, f);
  EXPECT_EQ(a->ReorderYFaces(), 15);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(a->Vertices[i].coef, a->Vertices[i].Stok.x) << "vertex key";
  for (int i = 1; i < 100; ++i) EXPECT_LT(a->Faces[i - 1].coef, a->Faces[i].coef);
  Mesh b(p, f);
  EXPECT_EQ(b->ReorderY(), 3) << "the same mesh by vertex slices";

  // Edges of one length: F = 0 becomes 1.
  for (CVector& q : p) q.z = q.z > 0 ? 0.01f : q.z;
  Mesh c(p, f);
  EXPECT_EQ(c->ReorderYFaces(), 3);
}

TEST(MeshOrdering, HostileInputIsRefusedWithoutDamage) {
  struct Row {
    const char* name;
    Tri bad;
    bool nan;  // vertex 10 gets a NaN coordinate on the sort axis
    bool reordered;
  } rows[] = {
      {"corner past the vertex array", {0, 1, 300}, false, false},
      {"negative corner", {-1, 1, 2}, false, false},
      {"not-a-number position goes to the middle slice", {0, 1, 2}, true, true},
  };
  for (const Row& r : rows) {
    Mesh* m = Line(300, 1, 40);
    (*m)->Faces[5].Init(r.bad[0], r.bad[1], r.bad[2]);
    if (r.nan) (*m)->Vertices[10].Stok.y = NAN;
    const int result = (*m)->ReorderY();
    bool moved = false;
    for (int i = 0; i < 300; ++i) moved |= (*m)->Vertices[i].tag != i;
    EXPECT_EQ(moved, r.reordered) << r.name;
    if (!r.reordered) {
      EXPECT_EQ(result, 300) << r.name;
    }
    for (int i = 0; i < (*m)->nFaces && r.reordered; ++i) {
      const CFace& face = (*m)->Faces[i];
      EXPECT_TRUE(face.v0 >= 0 && face.v0 < 300 && face.v1 >= 0 && face.v1 < 300 && face.v2 >= 0 && face.v2 < 300);
    }
    delete m;
  }
}

// The faces with their corner pointers made relative to the vertex array.
std::vector<CFace> Relative(const CObject3D* o) {
  std::vector<CFace> f(o->Faces, o->Faces + o->nFaces);
  for (CFace& x : f)
    for (CVertex*& c : x.v) c = reinterpret_cast<CVertex*>(c - o->Vertices);
  return f;
}

TEST(MeshOrdering, ReorderedCopyAndOrderInPlaceAreTheCopyReordered) {
  struct Row {
    const char* name;
    int vertices, faces;
    bool bad, key, ordered, flat;  // flat: every vertex at one point
  } rows[] = {
      {"moved", 3000, 4000, false, false, false, false},
      {"small", 255, 100, false, false, false, false},
      {"corner past the vertex array", 3000, 4000, true, false, false, false},
      {"with a key", 3000, 4000, false, true, false, false},
      {"already in order", 3000, 4000, false, false, true, false},
      {"flat", 3000, 4000, false, false, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Rng rng{7};
    std::vector<CVector> p((size_t)r.vertices);
    for (CVector& c : p)
      c = r.flat ? CVector{1.0f, 2.0f, 0.5f}
                 : CVector{0.01f * (float)rng.Below(1000), 0.01f * (float)rng.Below(5000), 0.5f};
    std::vector<Tri> f((size_t)r.faces);
    for (Tri& t : f) t = {(int)rng.Below(r.vertices), (int)rng.Below(r.vertices), (int)rng.Below(r.vertices)};
    Mesh m(p, f);
    if (r.bad) m->Faces[7].v2 = r.vertices;
    if (r.key) {
      m->nKeys = 1;
      m->Keys[0] = new CShortVertex[(size_t)r.vertices]();
      for (int i = 0; i < r.vertices; ++i) m->Keys[0][i].Stok = p[(size_t)i] * 2.0f;
    }
    if (r.ordered) m->ReorderY();
    naming(m->Name, "part");
    m->Coo.Init(1, 2, 3);
    m->Status3 = 5;
    const std::vector<CVertex> vertices(m->Vertices, m->Vertices + r.vertices);
    const std::vector<CFace> faces(m->Faces, m->Faces + r.faces);
    CObject3D* once = Duplicate2ReorderY(m.o);
    CObject3D* twice = m->Duplicate2();
    const int window = twice->ReorderY();
    // Moved within its own arrays: the same records, the same window.
    CObject3D* inPlace = m->Duplicate2();
    const CVertex* own = inPlace->Vertices;
    EXPECT_EQ(ReorderYInPlace(inPlace), window);
    EXPECT_EQ(inPlace->Vertices, own);
    ASSERT_EQ(inPlace->nVertices, twice->nVertices);
    EXPECT_EQ(memcmp(inPlace->Vertices, twice->Vertices, sizeof(CVertex) * (size_t)twice->nVertices), 0);
    const std::vector<CFace> c = Relative(inPlace), d = Relative(twice);
    ASSERT_EQ(c.size(), d.size());
    EXPECT_EQ(memcmp(c.data(), d.data(), sizeof(CFace) * c.size()), 0);
    if (r.key) EXPECT_EQ(memcmp(inPlace->Keys[0], twice->Keys[0], sizeof(CShortVertex) * (size_t)r.vertices), 0);
    DeleteObject(inPlace);
    // The source as it was, bit for bit.
    EXPECT_EQ(memcmp(m->Vertices, vertices.data(), sizeof(CVertex) * vertices.size()), 0);
    EXPECT_EQ(memcmp(m->Faces, faces.data(), sizeof(CFace) * faces.size()), 0);
    ASSERT_EQ(once->nVertices, twice->nVertices);
    ASSERT_EQ(once->nFaces, twice->nFaces);
    EXPECT_EQ(memcmp(once->Vertices, twice->Vertices, sizeof(CVertex) * (size_t)once->nVertices), 0);
    const std::vector<CFace> a = Relative(once), b = Relative(twice);
    EXPECT_EQ(memcmp(a.data(), b.data(), sizeof(CFace) * a.size()), 0);
    ASSERT_EQ(once->nKeys, twice->nKeys);
    EXPECT_STREQ(once->Name, "part");
    EXPECT_EQ(once->Coo.z, 3.0f);
    EXPECT_EQ(once->Status3, 5);
    if (r.key) {
      EXPECT_NE(once->Keys[0], m->Keys[0]);
      EXPECT_EQ(memcmp(once->Keys[0], twice->Keys[0], sizeof(CShortVertex) * (size_t)r.vertices), 0);
    }
    DeleteObject(once);
    DeleteObject(twice);
  }
}

}  // namespace
