// PLY meshes: fixtures written by python struct and by assimp read with their
// positions, fan-split polygons and texture corners; malformed headers and
// bodies are refused with the model untouched; the writer's files read back
// here and in assimp; small files claiming huge counts stay within budget.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_output.h"
#include "fixture.h"
#include "formats/basic3d.h"
#include "formats/ply.h"
#include "limited_child.h"
#include "mesh/object/object3d.h"
#include "temp_dir.h"

namespace {

using ply_Bytes = std::vector<unsigned char>;

// The object of mesh 0, or null.
const CObject3D* ply_Object(BASIC3D& model) {
  if (model.meshes.Count() != 1) return nullptr;
  return model.GetMeshByKey(0)->object;
}

int ply_Read(const ply_Bytes& b, BASIC3D* model, const char* name = "dir/model.ply") {
  return LOAD_PLY_Memory(b.data(), b.size(), name, model);
}

ply_Bytes ply_Text(const std::string& s) { return ply_Bytes(s.begin(), s.end()); }

void ply_Append(ply_Bytes* b, const void* p, size_t n) {
  const unsigned char* c = (const unsigned char*)p;
  b->insert(b->end(), c, c + n);
}

// A file of the given header lines (between "ply" and "end_header") and body.
ply_Bytes ply_File(const std::string& lines, const ply_Bytes& body, const char* eol = "\n") {
  std::string h = std::string("ply") + eol + "format binary_little_endian 1.0" + eol;
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    h += lines.substr(start, end - start) + eol;
    start = end + 1;
  }
  h += std::string("end_header") + eol;
  ply_Bytes b = ply_Text(h);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// Float triples followed by one triangle (0, 1, 2) as uchar + three ints.
ply_Bytes ply_TriangleBody(int vertices = 3) {
  ply_Bytes b;
  for (int i = 0; i < vertices; ++i) {
    const float p[3] = {(float)i, (float)(i * 2), (float)(i * 3)};
    ply_Append(&b, p, sizeof p);
  }
  b.push_back(3);
  const int32_t f[3] = {0, 1, 2};
  ply_Append(&b, f, sizeof f);
  return b;
}

const char ply_kTriangle[] =
    "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 1\nproperty list uchar int vertex_indices";

void ply_ExpectVertex(const CObject3D* o, int i, float x, float y, float z) {
  EXPECT_FLOAT_EQ(o->Vertices[i].Stok.x, x) << "vertex " << i;
  EXPECT_FLOAT_EQ(o->Vertices[i].Stok.y, y) << "vertex " << i;
  EXPECT_FLOAT_EQ(o->Vertices[i].Stok.z, z) << "vertex " << i;
}

void ply_ExpectFace(const CObject3D* o, int f, int a, int b, int c) {
  EXPECT_EQ(o->Faces[f].v0, a) << "face " << f;
  EXPECT_EQ(o->Faces[f].v1, b) << "face " << f;
  EXPECT_EQ(o->Faces[f].v2, c) << "face " << f;
}

TEST(Ply, EveryPropertyTypeIsMeasuredAndUnknownElementsAreSkipped) {
  // Positions as doubles and a float between char, short, ushort, uint and uchar
  // properties, after an unknown element; faces with a short prefix and ushort indices.
  BASIC3D model;
  ASSERT_EQ(ply_Read(ReadFixture("formats/ply/typed.ply"), &model), 0);
  const CObject3D* o = ply_Object(model);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->nVertices, 4);
  ASSERT_EQ(o->nFaces, 2);
  ply_ExpectVertex(o, 0, 0, 0, 0);
  ply_ExpectVertex(o, 1, 1, 0, 0);
  ply_ExpectVertex(o, 2, 1, 2, 0);
  ply_ExpectVertex(o, 3, 0, 2, 3);
  // Triangles (0, 1, 2) and (0, 2, 3) turned over.
  ply_ExpectFace(o, 0, 0, 2, 1);
  ply_ExpectFace(o, 1, 0, 3, 2);
  EXPECT_STREQ(model.GetMeshByKey(0)->name, "Object PLY");

  // One texture named after the file and one white material on it.
  ASSERT_EQ(model.textures.Count(), 1);
  ASSERT_EQ(model.materials.Count(), 1);
  const BASIC3D_TEXTURE* t = model.GetTexture(0);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->fileName, "dir/model_0.jpg");
  EXPECT_EQ(t->alpha, 0);
  EXPECT_EQ(t->option1, 1);
  EXPECT_EQ(t->option2, 1);
  EXPECT_FLOAT_EQ(t->uvParams[2], 1.0f);
  const BASIC3D_MATERIAL* m = model.GetMaterial(0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->texture, 0);
  EXPECT_EQ(m->texture2, -1);
  EXPECT_FLOAT_EQ(m->ambient[0], 0.0f);
  EXPECT_FLOAT_EQ(m->diffuse[1], 1.0f);
  EXPECT_FLOAT_EQ(m->specular[2], 1.0f);
}

TEST(Ply, PolygonsSplitIntoFansAndShortRecordsAreSkippedByTheirCount) {
  // A pentagon, a two-corner record and a triangle, each with its texture polygon.
  BASIC3D model;
  ASSERT_EQ(ply_Read(ReadFixture("formats/ply/polygons.ply"), &model), 0);
  const CObject3D* o = ply_Object(model);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->nVertices, 6);
  ASSERT_EQ(o->nFaces, 4);
  ply_ExpectFace(o, 0, 0, 2, 1);
  ply_ExpectFace(o, 1, 0, 3, 2);
  ply_ExpectFace(o, 2, 0, 4, 3);
  ply_ExpectFace(o, 3, 2, 3, 5);
  // Corners get (u, 1 - v) of texture vertices t0, t2, t1.
  const float uv[6][2] = {{0.0f, 0.0f}, {0.25f, 0.0f}, {0.5f, 0.25f}, {0.75f, 0.5f}, {1.0f, 1.0f}, {0.5f, 0.5f}};
  for (int f = 0; f < 4; ++f) {
    const CFace& face = o->Faces[f];
    const int corners[3] = {face.v0, face.v1, face.v2};
    const CVector2 mp[3] = {face.mp0, face.mp1, face.mp2};
    for (int c = 0; c < 3; ++c) {
      EXPECT_FLOAT_EQ(mp[c].x, uv[corners[c]][0]) << "face " << f << " corner " << c;
      EXPECT_FLOAT_EQ(mp[c].y, 1.0f - uv[corners[c]][1]) << "face " << f << " corner " << c;
    }
  }
}

TEST(Ply, AssimpBinaryCubeReadsAsItsTriangles) {
  // assimp's own reading of the file, committed beside it, gives the answer.
  const ply_Bytes info = ReadFixture("formats/ply/cube_assimp.info.txt");
  const std::string text(info.begin(), info.end());
  const size_t at = text.find("\nFaces:");
  ASSERT_NE(at, std::string::npos);
  const long faces = strtol(text.c_str() + at + 7, nullptr, 10);
  ASSERT_EQ(faces, 12);

  BASIC3D model;
  ASSERT_EQ(LOAD_PLY((std::string(VELMORA_FIXTURES) + "/formats/ply/cube_assimp.ply").c_str(), &model), 0);
  const CObject3D* o = ply_Object(model);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->nFaces, faces);
  EXPECT_EQ(o->nVertices, 24);
  for (int i = 0; i < o->nVertices; ++i) {
    EXPECT_FLOAT_EQ(fabsf(o->Vertices[i].Stok.x), 1.0f);
    EXPECT_FLOAT_EQ(fabsf(o->Vertices[i].Stok.z), 1.0f);
  }
}

TEST(Ply, HeadersLongLinesAndRecordsThatFit) {
  // 300- and 600-byte header lines and a 1,608-byte vertex record read like any other.
  std::string wide = "element vertex 3\n";
  for (int i = 0; i < 400; ++i)
    wide += i == 200 ? "property float x\n" : "property float pad" + std::to_string(i) + "\n";
  wide += "property float y\nproperty float z\nelement face 1\nproperty list uchar int vertex_indices";
  ply_Bytes wideBody;
  for (int v = 0; v < 3; ++v)
    for (int i = 0; i < 402; ++i) {
      const float value = i == 200 ? (float)(v + 1) : i == 400 ? 7.0f : i == 401 ? 8.0f : -99.0f;
      ply_Append(&wideBody, &value, 4);
    }
  wideBody.push_back(3);
  const int32_t f[3] = {0, 1, 2};
  ply_Append(&wideBody, f, sizeof f);

  const struct {
    const char* name;
    ply_Bytes file;
    float x1;
  } cases[] = {
      {"long lines",
       ply_File("comment " + std::string(600, 'c') + "\nelement " + std::string(300, 'e') + " 0\nproperty float " +
                    std::string(300, 'p') + "\n" + ply_kTriangle,
                ply_TriangleBody()),
       1},
      {"carriage returns", ply_File(ply_kTriangle, ply_TriangleBody(), "\r\n"), 1},
      {"wide record", ply_File(wide, wideBody), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BASIC3D model;
    ASSERT_EQ(ply_Read(c.file, &model), 0);
    const CObject3D* o = ply_Object(model);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->nFaces, 1);
    EXPECT_FLOAT_EQ(o->Vertices[1].Stok.x, c.x1);
    ply_ExpectFace(o, 0, 0, 2, 1);
  }
}

TEST(Ply, InvalidFilesAreRefusedAndAddNothing) {
  const ply_Bytes body = ply_TriangleBody();
  ply_Bytes cut = ply_File(ply_kTriangle, body);
  cut.resize(cut.size() - 1);
  ply_Bytes badIndex = body;
  badIndex[badIndex.size() - 4] = 3;  // the last index names a fourth vertex
  ply_Bytes negative = body;
  negative[negative.size() - 1] = 0xFF;  // an int index read as unsigned: far out
  ply_Bytes bigEndianFile =
      ply_Text(std::string("ply\nformat binary_big_endian 1.0\n") + ply_kTriangle + "\nend_header\n");
  bigEndianFile.insert(bigEndianFile.end(), body.begin(), body.end());

  const struct {
    const char* name;
    ply_Bytes file;
  } cases[] = {
      {"ascii fixture", ReadFixture("formats/ply/ascii.ply")},
      {"big endian", bigEndianFile},
      {"no magic", ply_Text("pl\nformat binary_little_endian 1.0\nelement vertex 0\nend_header\n")},
      {"no end_header", ply_Text(std::string("ply\nformat binary_little_endian 1.0\n") + ply_kTriangle + "\n")},
      {"no format", ply_Text(std::string("ply\n") + ply_kTriangle + "\nend_header\n")},
      {"body cut short", cut},
      {"vertex count beyond the body", ply_File("element vertex 100000\nproperty float x\nproperty float y\n"
                                                "property float z\nelement face 1\n"
                                                "property list uchar int vertex_indices",
                                                body)},
      {"face count beyond the body",
       ply_File("element vertex 3\nproperty float x\nproperty float y\nproperty float z\nelement face 2000000000\n"
                "property list uchar int vertex_indices",
                body)},
      {"index out of range", ply_File(ply_kTriangle, badIndex)},
      {"negative index", ply_File(ply_kTriangle, negative)},
      {"point cloud without points", ply_File("element vertex 0\nproperty float x\nproperty float y\n"
                                              "property float z",
                                              ply_Bytes())},
      {"point cloud cut short", ply_File("element vertex 3\nproperty float x\nproperty float y\nproperty float z",
                                         ply_Bytes(body.begin(), body.begin() + 35))},
      {"no x", ply_File("element vertex 3\nproperty float a\nproperty float y\nproperty float z\n"
                        "element face 1\nproperty list uchar int vertex_indices",
                        body)},
      {"unknown type", ply_File("element vertex 3\nproperty float x\nproperty float y\nproperty half z\n"
                                "element face 1\nproperty list uchar int vertex_indices",
                                body)},
      {"float indices", ply_File("element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                                 "element face 1\nproperty list uchar float vertex_indices",
                                 body)},
      {"property before element", ply_File(std::string("property float w\n") + ply_kTriangle, body)},
      {"negative count", ply_File("element vertex -3\nproperty float x\nproperty float y\nproperty float z", body)},
      {"empty", ply_Bytes()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BASIC3D model;
    EXPECT_EQ(ply_Read(c.file, &model), 1);
    EXPECT_EQ(model.meshes.Count(), 0);
    EXPECT_EQ(model.materials.Count(), 0);
    EXPECT_EQ(model.textures.Count(), 0);
  }
  BASIC3D model;
  EXPECT_EQ(LOAD_PLY("/nonexistent/velmora/missing.ply", &model), 1);
  EXPECT_EQ(model.meshes.Count(), 0);
}

// Four vertices with texture coordinates and two faces.
CObject3D* ply_Quad(int status) {
  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  const float p[4][3] = {{0, 0, 0}, {1, 2, 3}, {4, -5, 6}, {-7, 8, 9}};
  for (int i = 0; i < 4; ++i) {
    o->Vertices[i].Stok = CVector{p[i][0], p[i][1], p[i][2]};
    o->Vertices[i].Map.x = 0.125f * (float)i;
    o->Vertices[i].Map.y = 0.25f * (float)i;
  }
  o->Faces[0].Init(0, 1, 2);
  o->Faces[1].Init(0, 2, 3);
  o->Status = status;
  return o;
}

TEST(Ply, ExportReadsBackTurnedAndMirrored) {
  TempDir dir;
  const struct {
    int mode, status;
    bool same;  // read back in the stored corner order
  } cases[] = {{1, 0, true}, {-1, 0, true}, {-1, 1, true}, {1, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " status " << c.status);
    CObject3D* src = ply_Quad(c.status);
    const std::string path = dir.File("quad.ply");
    ASSERT_EQ(ExportPLY(path.c_str(), src, c.mode), PLY_EXPORT_OK);
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\ncomment Velmora\n"), std::string::npos);
    BASIC3D model;
    ASSERT_EQ(LOAD_PLY(path.c_str(), &model), 0);
    const CObject3D* o = ply_Object(model);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->nVertices, 4);
    ASSERT_EQ(o->nFaces, 2);
    for (int i = 0; i < 4; ++i)
      ply_ExpectVertex(o, i, src->Vertices[i].Stok.x, -src->Vertices[i].Stok.y, -src->Vertices[i].Stok.z);
    for (int f = 0; f < 2; ++f) {
      const CFace& s = src->Faces[f];
      if (c.same)
        ply_ExpectFace(o, f, s.v0, s.v1, s.v2);
      else
        ply_ExpectFace(o, f, s.v0, s.v2, s.v1);
      // Texture coordinates come back with v flipped.
      EXPECT_FLOAT_EQ(o->Faces[f].mp0.x, src->Vertices[o->Faces[f].v0].Map.x);
      EXPECT_FLOAT_EQ(o->Faces[f].mp1.y, 1.0f - src->Vertices[o->Faces[f].v1].Map.y);
    }
    DeleteObject(src);
  }
}

TEST(Ply, ExportRefusalsLeaveNoFile) {
  TempDir dir;
  CObject3D* src = ply_Quad(0);
  const std::string path = dir.File("points.ply");
  EXPECT_EQ(ExportPLY(path.c_str(), nullptr, 0), PLY_EXPORT_FAILED);
  EXPECT_EQ(ExportPLY(dir.File("missing/points.ply").c_str(), src, 0), PLY_EXPORT_FAILED);
  EXPECT_EQ(ExportPLY(path.c_str(), nullptr, 1), PLY_EXPORT_FAILED);
  EXPECT_EQ(ExportPLY(dir.File("missing/quad.ply").c_str(), src, 1), PLY_EXPORT_FAILED);
  EXPECT_TRUE(dir.Files().empty());
  DeleteObject(src);
}

TEST(Ply, ExportReadsInAssimpWithEqualCounts) {
  ASSERT_TRUE(CommandOutput("command -v assimp").find("assimp") != std::string::npos)
      << "assimp is needed to read the file back: apt-get install assimp-utils";
  TempDir dir;
  CObject3D* src = ply_Quad(0);
  const std::string path = dir.File("quad.ply");
  ASSERT_EQ(ExportPLY(path.c_str(), src, 1), PLY_EXPORT_OK);
  const std::string info = CommandOutput("assimp info '" + path + "' 2>&1");
  auto count = [&info](const char* label) {
    const size_t at = info.find(std::string("\n") + label + ":");
    return at == std::string::npos ? -1L : strtol(info.c_str() + at + strlen(label) + 2, nullptr, 10);
  };
  EXPECT_EQ(count("Meshes"), 1) << info;
  EXPECT_EQ(count("Vertices"), src->nVertices) << info;
  EXPECT_EQ(count("Faces"), src->nFaces) << info;
  DeleteObject(src);
}

constexpr long long ply_kMiB = 1 << 20;

TEST(PlyHostile, SmallFilesClaimingHugeCountsStayWithinBudget) {
  // Three char vertices and one triangle of uchar indices, under various claims.
  auto file = [](const char* vertices, const char* faces, const char* list, ply_Bytes body) {
    return ply_File(std::string("element vertex ") + vertices +
                        "\nproperty char x\nproperty char y\nproperty char z\n" + "element face " + faces +
                        "\nproperty list " + list + " vertex_indices",
                    body);
  };
  const ply_Bytes body = {0, 0, 0, 1, 0, 0, 0, 1, 0, 3, 0, 1, 2};
  ply_Bytes manyCorners = body;
  manyCorners[9] = 0xFF;  // 255 corners claimed, three given
  ply_Bytes wideCount = body;
  wideCount[9] = 0xFF;
  wideCount.insert(wideCount.begin() + 10, {0xFF, 0xFF, 0xFF});  // a uint count of 2^32 - 1
  const struct {
    const char* name;
    ply_Bytes file;
  } rows[] = {
      {"counts", file("2147483647", "2147483647", "uchar uchar", body)},
      {"face count", file("3", "2147483647", "uchar uchar", body)},
      {"polygon corners", file("3", "1", "uchar uchar", manyCorners)},
      {"uint polygon corners", file("3", "1", "uint uchar", wideCount)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_LT(row.file.size(), 200u);
    const ChildOutcome out = RunLimited([&row] {
      BASIC3D model;
      return LOAD_PLY_Memory(row.file.data(), row.file.size(), "huge.ply", &model) == 1 && model.meshes.Count() == 0;
    });
    printf("%s: %s\n", row.name, out.Describe().c_str());
    EXPECT_TRUE(out.Good()) << row.name;
    EXPECT_LE(out.PeakAboveBase(), 64 * ply_kMiB) << row.name;
  }
}

}  // namespace

// --- Point clouds ------------------------------------------------------------------

// Checks with PIL that every vertex's colour is the texel of the PNG at (u, 1 - v):
// the reader flips v after the bake. Prints "ok <count>" or the first mismatch.
const char ply_kTexels[] = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
w, h = im.size
n = 0
for line in open(sys.argv[2]):
  u, v, r, g, b = line.split()
  x, y = int(float(u) * w), int((1 - float(v)) * h)
  if im.getpixel((min(x, w - 1), min(y, h - 1))) != (int(r), int(g), int(b)):
    print('texel', x, y, im.getpixel((x, y)), 'vertex', r, g, b)
    sys.exit()
  n += 1
print('ok', n)
)";

std::string ply_CheckTexels(TempDir& dir, const CObject3D* o, const std::string& png) {
  std::ofstream script(dir.File("texels.py")), list(dir.File("texels.txt"));
  script << ply_kTexels;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVertex& v = o->Vertices[i];
    list << v.Map.x << " " << v.Map.y << " " << (int)(v.Diffuse.r * 255 + 0.5f) << " "
         << (int)(v.Diffuse.g * 255 + 0.5f) << " " << (int)(v.Diffuse.b * 255 + 0.5f) << "\n";
  }
  script.close();
  list.close();
  return CommandOutput("/usr/bin/python3 '" + dir.File("texels.py") + "' '" + png + "' '" + dir.File("texels.txt") +
                       "' 2>&1");
}

// Clouds written by python (tests/fixtures/formats/ply/make_clouds.py).
TEST(PlyCloud, AColouredCloudIsRemeshedWithItsTextureBesideTheFile) {
  TempDir dir;
  const std::string path = dir.File("model.ply");
  std::ofstream(path, std::ios::binary) << std::string((const char*)ReadFixture("formats/ply/sphere_rgb.ply").data(),
                                                       ReadFixture("formats/ply/sphere_rgb.ply").size());
  BASIC3D model;
  ASSERT_EQ(LOAD_PLY(path.c_str(), &model), 0);
  const CObject3D* o = ply_Object(model);
  ASSERT_NE(o, nullptr);
  EXPECT_STREQ(model.GetMeshByKey(0)->name, "Object PLY Point Cloud");
  EXPECT_GT(o->nFaces, 1000);
  std::vector<std::string> files = dir.Files();
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"model.ply", "model_rgb.png"}));
  ASSERT_EQ(model.textures.Count(), 1);
  ASSERT_EQ(model.materials.Count(), 1);
  EXPECT_EQ(std::string(model.GetTexture(0)->fileName), dir.File("model_rgb.png"));
  EXPECT_EQ(model.GetMaterial(0)->texture, 0);
  // Red where x < 100, blue elsewhere (cells across x = 100 take their first point's).
  int red = 0, blue = 0;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVertex& v = o->Vertices[i];
    const float x = v.Stok.x - 100;
    if (fabsf(x) < 0.2f) continue;
    EXPECT_FLOAT_EQ(v.Diffuse.r, x < 0 ? 1 : 0) << i;
    EXPECT_FLOAT_EQ(v.Diffuse.b, x < 0 ? 0 : 1) << i;
    red += x < 0;
    blue += x > 0;
  }
  EXPECT_GT(red, 100);
  EXPECT_GT(blue, 100);
  const std::string check = ply_CheckTexels(dir, o, dir.File("model_rgb.png"));
  EXPECT_EQ(check.compare(0, 3, "ok "), 0) << check;
}

// The face winding follows the normals read: double ones win over float ones.
TEST(PlyCloud, DoubleNormalsWinAndMissingOnesAreEstimated) {
  auto faceZ = [](const char* fixture) {
    BASIC3D model;
    const std::vector<unsigned char> b = ReadFixture(std::string("formats/ply/") + fixture);
    EXPECT_EQ(LOAD_PLY_Memory(b.data(), b.size(), nullptr, &model), 0);
    const CObject3D* o = ply_Object(model);
    if (!o || o->nFaces < 1) return 0.0f;
    EXPECT_EQ(model.textures.Count(), 0);  // no colours, no texture
    int above = 0;  // the share of faces turned toward +z
    for (int f = 0; f < o->nFaces; ++f) above += o->Faces[f].Norm.z > 0;
    return (float)above / o->nFaces;
  };
  const float up = faceZ("plane_float.ply"), down = faceZ("plane_double.ply"), both = faceZ("plane_both.ply");
  EXPECT_GT(fabsf(up - 0.5f), 0.45f);
  EXPECT_NEAR(down, 1 - up, 0.05);
  EXPECT_EQ(both, down);
  // Without normals they are estimated: the sphere still grows a surface.
  BASIC3D model;
  const std::vector<unsigned char> b = ReadFixture("formats/ply/far_sphere.ply");
  ASSERT_EQ(LOAD_PLY_Memory(b.data(), b.size(), "dir/plain.ply", &model), 0);
  ASSERT_NE(ply_Object(model), nullptr);
  EXPECT_GT(ply_Object(model)->nFaces, 500);
  EXPECT_EQ(model.textures.Count(), 0);
}

// "uchar red" without green or blue reads white; a texture that cannot be
// written leaves the import as it was, its entry naming the file.
TEST(PlyCloud, RedAloneReadsWhiteAndAnUnwritableTextureIsStillNamed) {
  TempDir dir;
  const std::vector<unsigned char> b = ReadFixture("formats/ply/sphere_red.ply");
  BASIC3D model;
  ASSERT_EQ(LOAD_PLY_Memory(b.data(), b.size(), dir.File("red.ply").c_str(), &model), 0);
  const CObject3D* o = ply_Object(model);
  ASSERT_NE(o, nullptr);
  ASSERT_GT(o->nVertices, 0);
  for (int i = 0; i < o->nVertices; ++i) {
    EXPECT_EQ(o->Vertices[i].Diffuse.r, 1);
    EXPECT_EQ(o->Vertices[i].Diffuse.g, 1);
  }
  EXPECT_EQ(ply_CheckTexels(dir, o, dir.File("red_rgb.png")).compare(0, 3, "ok "), 0);

  BASIC3D lost;
  ASSERT_EQ(LOAD_PLY_Memory(b.data(), b.size(), "/nonexistent/velmora/red.ply", &lost), 0);
  ASSERT_EQ(lost.textures.Count(), 1);
  EXPECT_STREQ(lost.GetTexture(0)->fileName, "/nonexistent/velmora/red_rgb.png");
}

// The point writer, read back with python struct: a triangle is tessellated
// ten times (1,048,576 faces, 1025 x 1026 / 2 vertices); positions (x, -y, -z),
// normals (-nx, ny, nz) of the turned copy, and the colour of the vertex's
// face slot at its mapping (here slot 3 and u = x, v = y: 150, 255 u, 255 v).
const char ply_kReadCloud[] = R"(
import struct, sys
d = open(sys.argv[1], 'rb').read()
end = d.index(b'end_header\n') + 11
head = d[:end].decode().split('\n')
n = int(head[3].split()[2])
want = ['ply', 'format binary_little_endian 1.0', 'comment Velmora', 'element vertex %d' % n,
        'property float x', 'property float y', 'property float z', 'property float nx', 'property float ny',
        'property float nz', 'property uchar red', 'property uchar green', 'property uchar blue', 'element face 0',
        'end_header', '']
if head != want: print('header', head); sys.exit()
if len(d) != end + 27 * n: print('size', len(d), end + 27 * n); sys.exit()
bad = 0
for k in range(n):
  x, y, z, nx, ny, nz, r, g, b = struct.unpack_from('<ffffffBBB', d, end + 27 * k)
  u, v = x, -y
  if z != 0 or not (u >= 0 and v >= 0 and u + v <= 1) or (nx, ny, nz) != (0, 0, float(sys.argv[2])):
    bad += 1
  elif (r, g, b) != (150, int(u * 255), int(v * 255)) and n < 100000:
    bad += 1
  elif n >= 100000 and k % 997 == 0 and (r, g, b) != (150, int(u * 255), int(v * 255)):
    bad += 1
print(n, bad)
)";

int ply_TestColour(int slot, CVector2 m) { return (slot * 50) | ((int)(m.x * 255) << 8) | ((int)(m.y * 255) << 16); }

TEST(PlyCloud, ThePointWriterTessellatesAndColoursEveryVertex) {
  TempDir dir;
  CObject3D* tri = new CObject3D;
  tri->Init(3, 1);
  const float p[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  for (int i = 0; i < 3; ++i) {
    tri->Vertices[i].Stok = CVector{p[i][0], p[i][1], 0};
    tri->Vertices[i].Map = CVector2{p[i][0], p[i][1]};
  }
  tri->Faces[0].Init(0, 1, 2);
  tri->Faces[0].nT = 3;
  tri->SetFaces();
  tri->CalculateNormals(-1);
  const float nz = tri->Vertices[0].Norm.z;
  const std::string path = dir.File("tri.ply");
  ASSERT_EQ(ExportPLY(path.c_str(), tri, 0, ply_TestColour), PLY_EXPORT_OK);
  std::ofstream(dir.File("read.py")) << ply_kReadCloud;
  // The turned copy's normal is -n: written as (-nx, ny, nz) = (0, 0, -nz).
  EXPECT_EQ(CommandOutput("/usr/bin/python3 '" + dir.File("read.py") + "' '" + path + "' " + std::to_string(-nz) +
                          " 2>&1"),
            "525825 0\n");
  DeleteObject(tri);

  // Without faces the tessellation stops at once: the points as they are.
  CObject3D* cloud = new CObject3D;
  cloud->Init(5, 0);
  for (int i = 0; i < 5; ++i) {
    cloud->Vertices[i].Stok = CVector{0.1f * i, 0.1f * i, 0};
    cloud->Vertices[i].Norm = CVector{0, 0, nz};
    cloud->Vertices[i].Map = CVector2{0.1f * i, 0.1f * i};
  }
  ASSERT_EQ(ExportPLY(path.c_str(), cloud, 0, [](int s, CVector2 m) { return s == 0 ? ply_TestColour(3, m) : 0; }),
            PLY_EXPORT_OK);
  EXPECT_EQ(CommandOutput("/usr/bin/python3 '" + dir.File("read.py") + "' '" + path + "' " + std::to_string(-nz) +
                          " 2>&1"),
            "5 0\n");
  DeleteObject(cloud);
}
