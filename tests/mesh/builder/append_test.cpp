// Appending objects in place: whole, in front, by tag, over the tagged part, and
// single triangles; key-frame arrays that follow the vertices.
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <memory>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace {

// 4 vertices, 2 faces in the plane z = 0 (normal +z).
void UnitQuad(CObject3D& o) { Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 2, 1}, {1, 2, 3}}); }

// 8 vertices, 12 faces.
void Box(Obj& o) {
  o.Cube(2, 2, 2);
  ASSERT_EQ(o.nVertices, 8);
  ASSERT_EQ(o.nFaces, 12);
}

void ExpectShifted(const CFace& f, const CFace& src, int shift) {
  ExpectFace(f, src.v0 + shift, src.v1 + shift, src.v2 + shift);
}

TEST(Append, AddAndAddFirst) {
  Obj box;
  Box(box);
  for (bool first : {false, true}) {
    Obj q;
    UnitQuad(q);
    q.Modified = 0;
    const CFace q0 = q.Faces[0], q1 = q.Faces[1];
    if (first) q.AddFirst(&box);
    else q.Add(&box);
    ASSERT_EQ(q.nVertices, 12) << first;
    ASSERT_EQ(q.nFaces, 14) << first;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(q.Vertices[4 + i].Stok.z, box.Vertices[i].Stok.z) << first;
    // Add: this object's faces, then the box's; AddFirst: the box's in front.
    const int boxAt = first ? 0 : 2, ownAt = first ? 12 : 0;
    for (int f = 0; f < 12; ++f) ExpectShifted(q.Faces[boxAt + f], box.Faces[f], 4);
    ExpectFace(q.Faces[ownAt], q0.v0, q0.v1, q0.v2);
    ExpectFace(q.Faces[ownAt + 1], q1.v0, q1.v1, q1.v2);
    ExpectFacesWellFormed(q, 0);
    // Normals recomputed for the whole new object.
    for (int f = 0; f < q.nFaces; ++f) {
      const CVector w = WindingNormal(q, q.Faces[f]);
      EXPECT_NEAR(q.Faces[f].Norm.dot(w), 1.0f, 1e-5f) << first << " face " << f;
    }
    EXPECT_EQ(q.Modified, 1) << first;
  }
}

TEST(Append, EmptyAndMissingOthers) {
  Obj q;
  UnitQuad(q);
  q.Modified = 0;
  q.Add(nullptr);
  q.AddFirst(nullptr);
  q.AddSelected(nullptr, 0);
  q.AddOnSelected(nullptr, 0);
  EXPECT_EQ(q.Modified, 0);
  EXPECT_EQ(q.nVertices, 4);

  // An empty object still rebuilds the arrays and the normals.
  Obj empty;
  const CVertex* before = q.Vertices;
  q.Faces[0].Norm.Init(0, 0, 0);
  q.Add(&empty);
  EXPECT_EQ(q.nVertices, 4);
  EXPECT_EQ(q.nFaces, 2);
  EXPECT_NE(q.Vertices, before);
  EXPECT_NEAR(q.Faces[0].Norm.z, 1.0f, 1e-5f);
  EXPECT_EQ(q.Modified, 1);
}

TEST(Append, OtherWithCornerOutsideIsRefused) {
  Obj q;
  UnitQuad(q);
  Obj bad;
  UnitQuad(bad);
  bad.Faces[1].v2 = 4;
  q.Modified = 0;
  const CVertex* before = q.Vertices;
  q.Add(&bad);
  q.AddFirst(&bad);
  q.AddOnSelected(&bad, 0);
  EXPECT_EQ(q.nVertices, 4);
  EXPECT_EQ(q.nFaces, 2);
  EXPECT_EQ(q.Vertices, before);
  EXPECT_EQ(q.Modified, 0);
}

TEST(Append, AddSelected) {
  Obj box;
  Box(box);
  box.Faces[5].tag = 3;
  struct Case {
    int tag;
    int vertices, faces;
  } cases[] = {{3, 7, 3}, {9, 4, 2}};
  for (const Case& c : cases) {
    Obj q;
    UnitQuad(q);
    q.Modified = 0;
    q.AddSelected(&box, c.tag);
    EXPECT_EQ(q.nVertices, c.vertices) << c.tag;
    EXPECT_EQ(q.nFaces, c.faces) << c.tag;
    // The tagged face comes over its own three vertices, after the quad's.
    for (int f = 2; f < q.nFaces; ++f) {
      const CFace& t = q.Faces[f];
      for (int v : {t.v0, t.v1, t.v2}) EXPECT_TRUE(v >= 4 && v < 7) << v;
      EXPECT_EQ(t.tag, 3);
    }
    EXPECT_EQ(q.Modified, 1) << c.tag;
  }
}

// Appending a tagged part (of the object itself or of another) leaves every
// record as the part made by DuplicateSelected2 and then added would, bit for
// bit (the corner pointers compared as indices), the source's vertex tags
// marking the part's vertices. Without normals, the records match once the
// normals are made afresh.
TEST(Append, AppendedPartMatchesThePartAdded) {
  auto Fill = [](CObject3D& a, int shift) {
    for (int i = 0; i < a.nVertices; ++i) {
      CVertex& v = a.Vertices[i];
      v.Map.Init(0.01f * i, 0.02f * i);
      v.Diffuse.Init(0.5f, 0.25f, (float)((i + shift) % 3), 1);
      v.tag = i % 5;
      v.tag2 = i % 2;
      v.coef = 3.5f;
    }
    for (int f = 0; f < a.nFaces; ++f) {
      CFace& F = a.Faces[f];
      F.tag = (f + shift) % 3 == 0 ? 1 : 0;
      F.tag2 = f % 4;
      F.nT = f % 6;
      F.nL = f;
      F.mp0.Init(0.1f, 0.2f);
    }
    a.Faces[3].v1 = a.nVertices + 2;  // tagged but outside: left out
    a.SetFaces();
  };
  auto Same = [](CObject3D* a, CObject3D* b) {
    ASSERT_EQ(a->nVertices, b->nVertices);
    ASSERT_EQ(a->nFaces, b->nFaces);
    for (int i = 0; i < a->nVertices; ++i)
      ASSERT_EQ(memcmp(&a->Vertices[i], &b->Vertices[i], sizeof(CVertex)), 0) << "vertex " << i;
    for (int f = 0; f < a->nFaces; ++f) {
      CFace x = a->Faces[f], y = b->Faces[f];
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(x.v[k] ? x.v[k] - a->Vertices : -1, y.v[k] ? y.v[k] - b->Vertices : -1) << "face " << f;
        x.v[k] = y.v[k] = nullptr;
      }
      ASSERT_EQ(memcmp(&x, &y, sizeof(CFace)), 0) << "face " << f;
    }
  };
  struct Case {
    const char* name;
    int tag;
    bool itself, normals;
  } cases[] = {
      {"itself, tag 1", 1, true, true},      {"itself, tag 7", 7, true, true},
      {"another, tag 1", 1, false, true},    {"another, tag 7", 7, false, true},
      {"another, no normals", 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj a;
    a.Sphere(1, 12);
    Fill(a, 0);
    Obj other;
    other.Sphere(2, 8);
    Fill(other, 1);
    Obj& src = c.itself ? a : other;
    using Held = std::unique_ptr<CObject3D, void (*)(CObject3D*)>;
    Held b(a.Duplicate2(), [](CObject3D* o) { DeleteObject(o); });
    Held srcCopy(src.Duplicate2(), [](CObject3D* o) { DeleteObject(o); });
    CObject3D* from = c.itself ? b.get() : srcCopy.get();
    CObject3D* part = from->DuplicateSelected2(c.tag);
    if (part) {
      b->Add(part);
      DeleteObject(part);
    }
    std::vector<int> faces;
    for (int f = 0; f < src.nFaces; ++f)
      if (src.Faces[f].tag == c.tag && FaceCornersValid(src, src.Faces[f])) faces.push_back(f);
    a.Modified = 0;
    if (c.itself && c.normals) {
      a.AddSelected(&a, c.tag);
      EXPECT_EQ(a.Modified, 1);
    } else {
      EXPECT_TRUE(AppendFacesOf(&a, &src, faces.data(), (int)faces.size(), c.normals));
    }
    if (!c.normals) {
      a.CalculateNormals(-1);
      b->CalculateNormals(-1);
    }
    Same(&a, b.get());
    if (!c.itself) {
      for (int i = 0; i < src.nVertices; ++i) EXPECT_EQ(src.Vertices[i].tag, srcCopy->Vertices[i].tag) << i;
    }
  }
}

// A list that is not of the source's faces, or a source with key frames,
// leaves both objects as they were.
TEST(Append, AppendFacesOfRefusesWhatItCannotCopy) {
  Obj a, src;
  a.Sphere(1, 6);
  src.Sphere(1, 6);
  const int nv = a.nVertices, nf = a.nFaces;
  const int unordered[2] = {4, 2}, outside[1] = {src.nFaces};
  EXPECT_FALSE(AppendFacesOf(&a, &src, unordered, 2));
  EXPECT_FALSE(AppendFacesOf(&a, &src, outside, 1));
  EXPECT_FALSE(AppendFacesOf(&a, nullptr, unordered, 1));
  src.nKeys = 1;
  src.Keys[0] = new CShortVertex[src.nVertices]();
  const int one[1] = {0};
  EXPECT_FALSE(AppendFacesOf(&a, &src, one, 1));
  EXPECT_EQ(a.nVertices, nv);
  EXPECT_EQ(a.nFaces, nf);
}

TEST(Append, AddOnSelectedNoTagLeavesOther) {
  Obj q;
  UnitQuad(q);
  Obj box;
  Box(box);
  q.AddOnSelected(&box, 5);
  ASSERT_EQ(q.nVertices, 8);
  ASSERT_EQ(q.nFaces, 12);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(q.Vertices[i].Stok.x, box.Vertices[i].Stok.x);
  for (int f = 0; f < 12; ++f) ExpectShifted(q.Faces[f], box.Faces[f], 0);
}

TEST(Append, AddOnSelectedInheritsColourFromDroppedVertices) {
  // Face 0 (vertices 0, 2, 1) is kept; vertex 3 is dropped with face 1.
  struct Case {
    const char* name;
    CVector at;
    bool inherits;
  } cases[] = {
      {"on a dropped vertex", {1, 1, 0}, true},
      {"within tolerance of a dropped vertex", {1.001f, 1, 0}, true},
      {"just beyond tolerance", {1.004f, 1, 0}, false},
      {"on a kept vertex", {1, 0, 0}, false},
  };
  for (const Case& c : cases) {
    Obj q;
    UnitQuad(q);
    q.Faces[0].tag = 1;
    for (int i = 0; i < 4; ++i) {
      q.Vertices[i].Diffuse.Init(0.25f * i, 0, 0);
      q.Vertices[i].Map2.Init(10.0f + i, 0);
    }
    Obj other;
    Build(other, {c.at, {5, 5, 5}, {5, 6, 5}}, {{0, 1, 2}});
    other.Vertices[0].Diffuse.Init(0.9f, 0, 0);
    other.Vertices[0].Map2.Init(-1, 0);
    q.AddOnSelected(&other, 1);
    ASSERT_EQ(q.nVertices, 6) << c.name;
    ASSERT_EQ(q.nFaces, 2) << c.name;
    ExpectFace(q.Faces[0], 0, 2, 1);
    ExpectFace(q.Faces[1], 3, 4, 5);
    const CVertex& w = q.Vertices[3];
    EXPECT_EQ(w.Diffuse.r, c.inherits ? 0.75f : 0.9f) << c.name;
    EXPECT_EQ(w.Map2.x, c.inherits ? 13.0f : -1.0f) << c.name;
  }
}

TEST(Append, AddTri) {
  struct Case {
    int a, b, c;
    bool added;
  } cases[] = {{3, 2, 1, true}, {0, 1, 4, false}, {-1, 1, 2, false}, {0, 1000000, 2, false}};
  for (const Case& c : cases) {
    Obj q;
    UnitQuad(q);
    q.Modified = 0;
    const CFace* before = q.Faces;
    q.AddTri(c.a, c.b, c.c);
    EXPECT_EQ(q.nVertices, 4);
    if (c.added) {
      ASSERT_EQ(q.nFaces, 3);
      ExpectFace(q.Faces[2], c.a, c.b, c.c);
      ExpectFacesWellFormed(q, 0);
      EXPECT_NEAR(q.Faces[2].Norm.z, -1.0f, 1e-5f);
      EXPECT_EQ(q.Modified, 1);
    } else {
      EXPECT_EQ(q.nFaces, 2) << c.b;
      EXPECT_EQ(q.Faces, before) << c.b;
      EXPECT_EQ(q.Modified, 0) << c.b;
    }
  }
}

TEST(Append, AddTriV) {
  Obj q;
  UnitQuad(q);
  q.Vertices[3].Map.Init(0.5f, 0.5f);
  CVector a{0, 0, 1}, b{0, 1, 1}, c{1, 0, 1};
  q.AddTriV(a, b, c);
  ASSERT_EQ(q.nVertices, 7);
  ASSERT_EQ(q.nFaces, 3);
  EXPECT_EQ(q.Vertices[3].Map.x, 0.5f);
  const CVector at[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(q.Vertices[4 + i].Stok.y, at[i].y);
    EXPECT_EQ(q.Vertices[4 + i].Map.x, 0.0f);
    EXPECT_EQ(q.Vertices[4 + i].Map.y, 0.0f);
  }
  ExpectFace(q.Faces[2], 4, 5, 6);
  ExpectFacesWellFormed(q, 0);
  EXPECT_EQ(q.Modified, 1);
}

TEST(Append, KeyFramesFollowTheVertices) {
  // Key k moves every vertex by (10 (k + 1), 0, 0); appended vertices take their
  // rest position in every key.
  struct Case {
    const char* name;
    std::function<void(CObject3D&, CObject3D&)> op;
    std::vector<int> from;  // source vertex of every result vertex, -1 appended
  } cases[] = {
      {"Add", [](CObject3D& q, CObject3D& o) { q.Add(&o); }, {0, 1, 2, 3, -1, -1, -1}},
      {"AddFirst", [](CObject3D& q, CObject3D& o) { q.AddFirst(&o); }, {0, 1, 2, 3, -1, -1, -1}},
      {"AddSelected", [](CObject3D& q, CObject3D& o) { q.AddSelected(&o, 0); }, {0, 1, 2, 3, -1, -1, -1}},
      {"AddOnSelected", [](CObject3D& q, CObject3D& o) { q.AddOnSelected(&o, 1); }, {1, 2, 3, -1, -1, -1}},
      {"AddTriV",
       [](CObject3D& q, CObject3D& o) { q.AddTriV(o.Vertices[0].Stok, o.Vertices[1].Stok, o.Vertices[2].Stok); },
       {0, 1, 2, 3, -1, -1, -1}},
      {"AddTri", [](CObject3D& q, CObject3D&) { q.AddTri(0, 1, 3); }, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    Obj q;
    UnitQuad(q);
    q.Faces[1].tag = 1;
    q.nKeys = 2;
    for (int k = 0; k < 2; ++k) {
      q.Keys[k] = new CShortVertex[4]();
      for (int i = 0; i < 4; ++i) q.Keys[k][i].Stok = q.Vertices[i].Stok + CVector{10.0f * (k + 1), 0, 0};
    }
    const std::vector<CVertex> old(q.Vertices, q.Vertices + 4);
    Obj other;
    Build(other, {{0, 0, 5}, {0, 1, 5}, {1, 0, 5}}, {{0, 1, 2}});
    c.op(q, other);
    ASSERT_EQ(q.nVertices, (int)c.from.size()) << c.name;
    ASSERT_EQ(q.nKeys, 2) << c.name;
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < q.nVertices; ++j) {
        const int s = c.from[j];
        const CVector want = s >= 0 ? old[s].Stok + CVector{10.0f * (k + 1), 0, 0} : q.Vertices[j].Stok;
        EXPECT_EQ(q.Keys[k][j].Stok.x, want.x) << c.name << " key " << k << " vertex " << j;
        EXPECT_EQ(q.Keys[k][j].Stok.z, want.z) << c.name << " key " << k << " vertex " << j;
      }
  }
}

}  // namespace

// The coincident-vertex table and the neighbour mark describe the old arrays:
// after an append they must not be read for the new ones.
TEST(Append, GrowingDropsTheCachesOfTheOldArrays) {
  Obj a, b;
  Box(a);
  Box(b);
  a.CreateMCV();
  ASSERT_NE(a.MCV, nullptr);
  a.F012 = 1;
  a.Add(&b);
  EXPECT_EQ(a.MCV, nullptr);
  EXPECT_EQ(a.F012, 0);
  EXPECT_EQ(a.nVertices, 16);
}
