// The link pass that ends every load, on files that made it cost hours: world
// objects of one face over long lines of vertices, loaded in a child process under
// a memory and a time limit; and the face limit under which vertices decide a link.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "limited_child.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/sceneio.h"
#include "temp_dir.h"

namespace {

constexpr long long kMiB = 1 << 20;

// One face over n vertices 0.2 apart along x, at height y.
CObject3D* Line(int n, float y) {
  CObject3D* o = new CObject3D;
  o->Init(n, 1);
  for (int i = 0; i < n; ++i) o->Vertices[i].Stok.Init(0.2f * i, y, 0);
  o->Faces[0].Init(0, 1, 2);
  return o;
}

void Drop(QEL* q) {
  SceneDropObjects(q, 0, 0);
  delete q;
}

// Two such lines 0.15 apart (no vertex pair within 0.1), written by our writer;
// with `touching`, the second line's last vertex comes within 0.09 of the first.
bool WriteLines(const std::string& path, int n, bool touching) {
  QEL* q = new QEL;
  q->World[0] = Line(n, 0);
  q->World[1] = Line(n, 0.15f);
  if (touching) q->World[1]->Vertices[n - 1].Stok.y = 0.09f;
  q->nbWorld = 2;
  const bool ok = q->Save(path.c_str(), false, 0, false, 0);
  Drop(q);
  return ok;
}

struct Row {
  const char* name;
  int vertices;  // of each line
  bool touching;
};

const Row kRows[] = {
    {"LinesApartLoadUnlinked", 131072, false},
    {"LinesTouchingAtTheirEndsLoadLinked", 131072, true},
    {"ShortLinesApartLoadUnlinked", 512, false},
};

// What the load may hold above the process's size: a fixed part, and per vertex
// its record in the scene, the file's share and the link pass's grid (and the
// sanitizer's shadow of them).
long long Budget(const Row& row) {
#if defined(VELMORA_CHILD_TSAN)
  const long long perVertex = 1024;
#else
  const long long perVertex = 512;
#endif
  return 64 * kMiB + 2 * row.vertices * perVertex;
}

bool LoadsAsWritten(const std::string& path, const Row& row) {
  QEL* q = new QEL;
  q->Load(path.c_str(), 0x400);
  bool ok = q->LoadFailed == 0 && q->nbWorld == 2 && q->World[0] && q->World[1] &&
            q->World[0]->nVertices == row.vertices && q->World[1]->nVertices == row.vertices;
  if (!ok) fprintf(stderr, "  row failed: load: %s\n", q->LoadErrorText);
  const bool linked = ok && q->worldAdjacencyCount[0] == 1 && q->worldAdjacency[0][0] == 1 &&
                      q->worldAdjacencyCount[1] == 1 && q->worldAdjacency[1][0] == 0;
  const bool unlinked = ok && q->worldAdjacencyCount[0] == 0 && q->worldAdjacencyCount[1] == 0;
  if (ok && !(row.touching ? linked : unlinked)) {
    fprintf(stderr, "  row failed: links %d and %d\n", q->worldAdjacencyCount[0], q->worldAdjacencyCount[1]);
    ok = false;
  }
  Drop(q);
  return ok;
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class HostileLinks : public ::testing::TestWithParam<Row> {};

TEST_P(HostileLinks, LoadsWithinLimits) {
  const Row& row = GetParam();
  TempDir dir;
  const std::string path = dir.File("lines.qel");
  ASSERT_TRUE(WriteLines(path, row.vertices, row.touching));
  const ChildOutcome out = RunLimited([&] { return LoadsAsWritten(path, row); });
  printf("%s (%d vertices a line): %s\n", row.name, row.vertices, out.Describe().c_str());
  EXPECT_TRUE(out.Good()) << row.name;
  EXPECT_LE(out.PeakAboveBase(), Budget(row)) << row.name << ": over its budget of " << Budget(row) / kMiB << " MiB";
}

INSTANTIATE_TEST_SUITE_P(Table, HostileLinks, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Strips of `faces` triangles (faces + 2 vertices), the second 0.05 above the
// first: under the face limit the shared positions link them, at 512 faces only
// a box holding the other's centre would.
TEST(LinkFaceLimit, VerticesLinkObjectsOfUpTo511Faces) {
  auto strip = [](int faces, float z) {
    CObject3D* o = new CObject3D;
    o->Init(faces + 2, faces);
    for (int i = 0; i < faces + 2; ++i) o->Vertices[i].Stok.Init(0.3f * (i / 2), i % 2 ? 0.3f : 0.0f, z);
    for (int f = 0; f < faces; ++f) o->Faces[f].Init(f, f + 1, f + 2);
    o->Calculate();
    return o;
  };
  for (int faces : {511, 512}) {
    QEL* q = new QEL;
    q->World[0] = strip(faces, 0);
    q->World[1] = strip(faces, 0.05f);
    q->nbWorld = 2;
    q->CalcLinks();
    const int want = faces <= 511 ? 1 : 0;
    EXPECT_EQ(q->worldAdjacencyCount[0], want) << faces;
    EXPECT_EQ(q->worldAdjacencyCount[1], want) << faces;
    Drop(q);
  }
}

}  // namespace
