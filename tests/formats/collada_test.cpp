// COLLADA reader: geometry, axis and winding, primitive groups and their inputs,
// textures, skins and the bone tree, documents written by assimp, and hostile
// files in a limited child.
#include "formats/collada.h"

#include <gtest/gtest.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "formats/basic3d.h"
#include "limited_child.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

namespace {

// Reads a document and frees the trees the model doesn't own.
struct Dae {
  BASIC3D model;
  explicit Dae(const std::string& text) {
    LOAD_DAE_Bytes((const unsigned char*)text.data(), text.size(), &model);
  }
  ~Dae() {
    for (BASIC3D_Mesh* m = model.meshes.GetFirst(); m; m = model.meshes.GetNext())
      if (m->tree) {
        m->tree->Free();
        m->tree->FreeMatrices();
        delete m->tree;
        m->tree = nullptr;
      }
  }
  BASIC3D_Mesh* Mesh(int key) { return model.meshes.Find(key); }
};

std::string Geometry(const char* id, const char* name, const std::string& sources, const std::string& groups) {
  return std::string("<geometry id=\"") + id + "\" name=\"" + name + "\">\n<mesh>\n" + sources + groups +
         "</mesh>\n</geometry>\n";
}

std::string Source(const char* id, const std::string& values, int stride) {
  return std::string("<source id=\"") + id + "\">\n<float_array id=\"" + id + "-a\" count=\"9\">" + values +
         "</float_array>\n<technique_common>\n<accessor source=\"#" + id + "-a\" count=\"3\" stride=\"" +
         std::to_string(stride) + "\">\n</accessor>\n</technique_common>\n</source>\n";
}

std::string Doc(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<COLLADA version=\"1.4.1\">\n" + body + "</COLLADA>\n";
}

const std::string kPositions = Source("p", "1 2 3 4 5 6 7 8 9 10 11 12", 3);
const char* const kVertexInput = "<input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>\n";

TEST(Collada, AxesWindingAndFirstGroup) {
  const std::string groups = std::string("<triangles count=\"1\" material=\"red\">\n") + kVertexInput +
                             "<p>0 1 2</p>\n</triangles>\n<triangles count=\"1\" material=\"blue\">\n" +
                             kVertexInput + "<p>1 2 3</p>\n</triangles>\n";
  Dae d(Doc("<library_geometries>\n" + Geometry("g", "Box", kPositions, groups) + "</library_geometries>\n"));
  ASSERT_EQ(d.model.meshes.Count(), 1);
  BASIC3D_Mesh* m = d.Mesh(0);
  ASSERT_TRUE(m && m->object);
  const CObject3D* o = m->object;
  ASSERT_EQ(o->nVertices, 4);
  ASSERT_EQ(o->nFaces, 1);
  EXPECT_FLOAT_EQ(o->Vertices[0].Stok.x, 1);
  EXPECT_FLOAT_EQ(o->Vertices[0].Stok.y, -3);
  EXPECT_FLOAT_EQ(o->Vertices[0].Stok.z, 2);
  EXPECT_EQ(o->Faces[0].v0, 0);
  EXPECT_EQ(o->Faces[0].v1, 2);
  EXPECT_EQ(o->Faces[0].v2, 1);
  EXPECT_STREQ(m->name, "Box");
  EXPECT_STREQ(o->Name, "Box");
  EXPECT_EQ(m->meshNumber, 0);
  EXPECT_EQ(m->flags, 1);
  EXPECT_EQ(m->parent, -1);
  // The second group's material is never entered; one placeholder per name used.
  EXPECT_EQ(nb_daeMaterials, 1);
  EXPECT_STREQ(daeMaterials[0], "red");
  ASSERT_EQ(d.model.textures.Count(), 1);
  ASSERT_EQ(d.model.materials.Count(), 1);
  EXPECT_STREQ(d.model.textures.GetFirst()->fileName, "BLENDER");
  EXPECT_EQ(d.model.materials.GetFirst()->texture, 0);
}

TEST(Collada, PolylistAndPolygonsSplitPolygons) {
  // A pentagon takes four corners and gives two triangles; the triangle after it
  // starts at corner 4.
  const std::string polylist = std::string("<polylist count=\"2\">\n") + kVertexInput +
                               "<vcount>5 3</vcount>\n<p>0 1 2 3 0 1 2 3</p>\n</polylist>\n";
  const std::string polygons = std::string("<polygons count=\"3\">\n") + kVertexInput +
                               "<p>0 1 2 3</p>\n<p>0 1 2 3 1</p>\n<p>3 2 1</p>\n</polygons>\n";
  struct Row {
    const char* name;
    std::string group;
    std::vector<int> faces;  // as stored: a, c, b
  } rows[] = {
      {"polylist", polylist, {0, 2, 1, 0, 3, 2, 0, 2, 1}},
      {"polygons", polygons, {0, 2, 1, 0, 3, 2, 3, 1, 2}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Dae d(Doc(Geometry("g", "G", kPositions, r.group)));
    ASSERT_TRUE(d.Mesh(0) && d.Mesh(0)->object);
    const CObject3D* o = d.Mesh(0)->object;
    ASSERT_EQ(o->nFaces * 3, (int)r.faces.size());
    for (int f = 0; f < o->nFaces; f++) {
      EXPECT_EQ(o->Faces[f].v0, r.faces[3 * f]);
      EXPECT_EQ(o->Faces[f].v1, r.faces[3 * f + 1]);
      EXPECT_EQ(o->Faces[f].v2, r.faces[3 * f + 2]);
    }
  }
}

TEST(Collada, InputOrdersAndTextureCoordinates) {
  // Vertex 1 is used with coordinate 0 and then with coordinate 2: the later wins.
  // Coordinate index 9 lies outside the coordinates and gives (0, 0).
  const std::string sources = kPositions + Source("t", "0.1 0.2 0.3 0.4 0.5 0.6", 2) +
                              Source("c", "1 1 1 1 1 1 1 1", 4);
  const char* inputs[] = {
      "<input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>\n"
      "<input semantic=\"NORMAL\" source=\"#n\" offset=\"1\"/>\n"
      "<input semantic=\"TEXCOORD\" source=\"#t\" offset=\"2\" set=\"0\"/>\n",
      "<input offset=\"0\" semantic=\"VERTEX\" source=\"#v\"/>\n"
      "<input offset=\"1\" semantic=\"NORMAL\" source=\"#n\"/>\n"
      "<input offset=\"2\" semantic=\"TEXCOORD\" source=\"#t\" set=\"0\"/>\n",
  };
  for (const char* in : inputs) {
    SCOPED_TRACE(in);
    const std::string group = std::string("<triangles count=\"2\">\n") + in +
                              "<p>0 7 0 1 7 0 2 7 1 1 7 2 3 7 9 2 7 1</p>\n</triangles>\n";
    Dae d(Doc(Geometry("g", "G", sources, group)));
    ASSERT_TRUE(d.Mesh(0) && d.Mesh(0)->object);
    const CObject3D* o = d.Mesh(0)->object;
    ASSERT_EQ(o->nFaces, 2);
    EXPECT_EQ(o->Faces[1].v0, 1);
    EXPECT_EQ(o->Faces[1].v1, 2);
    EXPECT_EQ(o->Faces[1].v2, 3);
    EXPECT_FLOAT_EQ(o->Vertices[0].Map.x, 0.1f);
    EXPECT_FLOAT_EQ(o->Vertices[1].Map.x, 0.5f);
    EXPECT_FLOAT_EQ(o->Vertices[1].Map.y, 0.6f);
    EXPECT_FLOAT_EQ(o->Vertices[2].Map.x, 0.3f);
    EXPECT_FLOAT_EQ(o->Vertices[3].Map.x, 0.0f);
    EXPECT_FLOAT_EQ(o->Vertices[3].Map.y, 0.0f);
  }
}

TEST(Collada, UnsoundGroupsAndIndices) {
  struct Row {
    const char* name;
    std::string group;
    int meshes;
    int faces;
  } rows[] = {
      // No recognised offset: stride 0.
      {"stride0", "<triangles count=\"1\">\n<input semantic=\"VERTEX\" source=\"#v\"/>\n<p>0 1 2</p>\n</triangles>\n",
       0, 0},
      {"novertex",
       "<triangles count=\"1\">\n<input semantic=\"TEXCOORD\" source=\"#t\" offset=\"0\"/>\n<p>0 1 2</p>\n</triangles>\n",
       0, 0},
      // Index 4 lies past the four positions, -1 before them: both triangles dropped.
      {"outside", std::string("<triangles count=\"3\">\n") + kVertexInput + "<p>0 1 4 0 -1 2 0 1 3</p>\n</triangles>\n",
       1, 1},
      // The vertex offset 2 outlives the stride 1 of the last input: corner 2 reads past the list.
      {"offsetPastStride",
       "<triangles count=\"1\">\n<input semantic=\"VERTEX\" offset=\"2\"/>\n"
       "<input semantic=\"TEXCOORD\" offset=\"0\"/>\n<p>0 1 2 3</p>\n</triangles>\n",
       1, 0},
      {"empty", std::string("<triangles count=\"0\">\n") + kVertexInput + "<p></p>\n</triangles>\n", 1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Dae d(Doc(Geometry("g", "G", kPositions, r.group)));
    ASSERT_EQ(d.model.meshes.Count(), r.meshes);
    if (r.meshes) {
      ASSERT_TRUE(d.Mesh(0)->object);
      EXPECT_EQ(d.Mesh(0)->object->nFaces, r.faces);
    }
  }
}

TEST(Collada, ImagesGiveTexturesInsteadOfPlaceholders) {
  // A repeated image id keeps its first path: the parameter adds one texture.
  const std::string images =
      "<library_images>\n<image id=\"img\" name=\"img\">\n<init_from>C:\\maps/wood.png</init_from>\n</image>\n"
      "<image id=\"img\">\n<init_from>again.png</init_from>\n</image>\n"
      "<image id=\"none\">\n</image>\n</library_images>\n"
      "<newparam sid=\"s\">\n<surface type=\"2D\">\n<init_from>img</init_from>\n</surface>\n</newparam>\n"
      "<newparam sid=\"b\">\n<init_from>none</init_from>\n</newparam>\n";
  std::string geos;
  const char* mats[] = {"a", "b", "c"};
  for (int i = 0; i < 3; i++)
    geos += Geometry("g", "G", kPositions,
                     std::string("<triangles material=\"") + mats[i] + "\">\n" + kVertexInput + "<p>0 1 2</p>\n</triangles>\n");
  Dae d(Doc(images + geos));
  EXPECT_EQ(d.model.meshes.Count(), 3);
  EXPECT_EQ(nb_daeMaterials, 3);
  ASSERT_EQ(d.model.textures.Count(), 1);
  ASSERT_EQ(d.model.materials.Count(), 1);
  const BASIC3D_TEXTURE* t = d.model.textures.GetFirst();
  EXPECT_STREQ(t->fileName, "/wood.png");
  EXPECT_EQ(t->id, 0);
  EXPECT_EQ(t->option1, 1);
  EXPECT_EQ(d.model.materials.GetFirst()->texture2, -1);
  EXPECT_EQ(d.Mesh(2)->object->Faces[0].nT, 2);
}

// A mesh of four vertices skinned to joints j0 .. j5 (bones 1 to 6).
std::string SkinDoc(const std::string& skinSource, const char* vcount, const char* v, const std::string& scene) {
  const std::string geo = Geometry("g", "G", Source("p", "0 0 0 1 0 0 0 1 0 1 1 0", 3),
                                   std::string("<triangles count=\"2\">\n") + kVertexInput +
                                       "<p>0 1 2 1 3 2</p>\n</triangles>\n");
  return Doc("<library_geometries>\n" + geo + "</library_geometries>\n<library_controllers>\n<controller id=\"c\">\n" +
             "<skin source=\"" + skinSource + "\">\n<source id=\"j\">\n" +
             "<Name_array id=\"ja\" count=\"6\">j0 j1 j2 j3 j4 j5</Name_array>\n</source>\n" +
             "<source id=\"w\">\n<float_array id=\"wa\" count=\"4\">0 0.4 0.6 0.5</float_array>\n" +
             "<technique_common>\n<accessor source=\"#wa\" count=\"4\" stride=\"1\">\n</accessor>\n" +
             "</technique_common>\n</source>\n<vertex_weights count=\"4\">\n<vcount>" + vcount +
             "</vcount>\n<v>" + v + "</v>\n</vertex_weights>\n</skin>\n</controller>\n</library_controllers>\n" +
             "<library_visual_scenes>\n<visual_scene id=\"s\">\n" + scene + "</visual_scene>\n</library_visual_scenes>\n");
}

TEST(Collada, SkinPicksTheHeaviestJoint) {
  // Vertex 0: (2, 0.4) (5, 0.6) gives j5; vertex 1: equal weights keep the earlier
  // j2; vertex 2: weight 0 keeps the previous; vertex 3: j4. A short vcount stops.
  struct Row {
    const char* vcount;
    const char* v;
    std::vector<int> bones;
  } rows[] = {
      {"2 2 1 1", "2 1 5 2 2 3 5 3 1 0 4 2", {6, 3, 3, 5}},
      {"2", "2 1 5 2 2 3 5 3 1 0 4 2", {6, 0, 0, 0}},
      {"1 1 9 9", "0 0 0 0", {65535, 65535, 65535, 65535}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.vcount);
    Dae d(SkinDoc("#g", r.vcount, r.v, ""));
    ASSERT_EQ(d.model.meshes.Count(), 2);
    const CObject3D* tree = d.Mesh(1)->object;
    ASSERT_TRUE(tree);
    EXPECT_STREQ(d.Mesh(1)->name, "TREE");
    ASSERT_EQ(tree->nVertices, 4);
    ASSERT_EQ(tree->nFaces, 2);
    // The copied faces get their second and third corners exchanged back.
    EXPECT_EQ(tree->Faces[0].v0, 0);
    EXPECT_EQ(tree->Faces[0].v1, 1);
    EXPECT_EQ(tree->Faces[0].v2, 2);
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(BoneIndex(tree->Vertices[i], 0), r.bones[i]) << "vertex " << i;
      if (r.bones[i]) {
        EXPECT_FLOAT_EQ(BoneWeight(tree->Vertices[i], 0), 1.0f);
      }
    }
  }
  EXPECT_EQ(nb_daeNamesBones, 7);
  EXPECT_STREQ(daeNamesBones[0], "ROOTIE");
  EXPECT_STREQ(daeNamesBones[6], "j5");
}

TEST(Collada, SkinOfAnUnknownGeometryIsSkipped) {
  Dae d(SkinDoc("#nothing", "1 1 1 1", "1 1 1 1 1 1 1 1", ""));
  ASSERT_EQ(d.model.meshes.Count(), 2);
  EXPECT_EQ(d.model.meshes.Find(-1), nullptr);
  ASSERT_TRUE(d.Mesh(1)->object);
  EXPECT_EQ(d.Mesh(1)->object->nVertices, 0);
  EXPECT_EQ(BoneIndex(d.Mesh(0)->object->Vertices[0], 0), 0);
}

TEST(Collada, SkeletonPivotsAndRecentre) {
  // Armature is no joint: its translation (10, 0, 0) still moves its joints.
  // extra is under a joint and in no name list: it becomes joint 7.
  const std::string scene =
      "<node id=\"Armature\" name=\"Armature\" type=\"NODE\">\n"
      "<matrix sid=\"t\">1 0 0 10 0 1 0 0 0 0 1 0 0 0 0 1</matrix>\n"
      "<node id=\"j1\" name=\"j1\" sid=\"j1\" type=\"JOINT\">\n"
      "<matrix sid=\"t\">1 0 0 1 0 1 0 2 0 0 1 3 0 0 0 1</matrix>\n"
      "<node id=\"extra\" type=\"JOINT\">\n"
      "<matrix sid=\"t\">1 0 0 0 0 1 0 1 0 0 1 0 0 0 0 1</matrix>\n"
      "</node>\n</node>\n"
      "<node id=\"j2\" name=\"j2\" type=\"JOINT\">\n"
      "<matrix sid=\"t\">1 0 0 -1 0 1 0 0 0 0 1 0 0 0 0 1</matrix>\n"
      "</node>\n</node>\n";
  Dae d(SkinDoc("#g", "1 1 1 1", "1 1 1 1 1 1 1 1", scene));
  CTree* tree = d.Mesh(1)->tree;
  ASSERT_TRUE(tree && tree->Root);
  CNode* root = tree->Root;
  EXPECT_EQ(root->Id, 0);
  ASSERT_EQ(root->NbChilds, 2);
  EXPECT_EQ(nb_daeNamesBones, 8);
  EXPECT_STREQ(daeNamesBones[7], "extra");
  CNode* j1 = root->Childs[0];
  CNode* j2 = root->Childs[1];
  EXPECT_EQ(j1->Id, 2);
  EXPECT_EQ(j2->Id, 3);
  ASSERT_EQ(j1->NbChilds, 1);
  CNode* extra = j1->Childs[0];
  EXPECT_EQ(extra->Id, 7);
  EXPECT_EQ(extra->Prev, j1);
  // Centre of the skinned positions (0.5, 0.5, 0) gives the root (0.5, 0, -0.5);
  // the joints' pivots (11, -3, 2) and (9, 0, 0) average (10, -1.5, 1) and move by
  // the difference (-9.5, 1.5, -1.5).
  const struct {
    CNode* n;
    float x, y, z;
  } want[] = {{root, 0.5f, 0, -0.5f}, {j1, 1.5f, -1.5f, 0.5f}, {j2, -0.5f, 1.5f, -1.5f}, {extra, 1.5f, -1.5f, 1.5f}};
  for (const auto& w : want) {
    SCOPED_TRACE(w.n->Id);
    EXPECT_NEAR(w.n->Pivot.x, w.x, 1e-5);
    EXPECT_NEAR(w.n->Pivot.y, w.y, 1e-5);
    EXPECT_NEAR(w.n->Pivot.z, w.z, 1e-5);
  }
}

TEST(Collada, SceneWithoutSkinsAndRotationFlip) {
  struct Row {
    const char* angle;
    int flip;
  } rows[] = {{"90", 1}, {"-76", 1}, {"45", 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.angle);
    Dae d(Doc(std::string("<library_visual_scenes>\n<visual_scene id=\"s\">\n<node id=\"a\">\n") +
              "<translate>1 2 3</translate>\n<rotate>0 0 1 " + r.angle + "</rotate>\n<node id=\"b\">\n" +
              "</node>\n</node>\n</visual_scene>\n</library_visual_scenes>\n"));
    EXPECT_EQ(dae_flip, r.flip);
    ASSERT_EQ(d.model.meshes.Count(), 1);
    BASIC3D_Mesh* m = d.Mesh(0);
    EXPECT_STREQ(m->name, "TREE");
    ASSERT_TRUE(m->object && m->tree && m->tree->Root);
    EXPECT_EQ(m->object->nVertices, 0);
    // Nothing summed: the centre is 0.
    EXPECT_EQ(m->tree->Root->Pivot.x, 0.0f);
    EXPECT_EQ(m->tree->Root->Pivot.z, 0.0f);
    EXPECT_EQ(m->tree->Root->NbChilds, 0);
  }
}

TEST(Collada, FullTablesKeepTheirFirstEntries) {
  // 130 material names: the first 128 are kept, later groups use position 0.
  std::string geos;
  for (int i = 0; i < 130; i++)
    geos += Geometry("g", "G", kPositions,
                     "<triangles material=\"m" + std::to_string(i) + "\">\n" + kVertexInput + "<p>0 1 2</p>\n</triangles>\n");
  {
    Dae d(Doc(geos));
    EXPECT_EQ(nb_daeMaterials, 128);
    EXPECT_STREQ(daeMaterials[127], "m127");
    EXPECT_EQ(d.Mesh(127)->object->Faces[0].nT, 127);
    EXPECT_EQ(d.Mesh(129)->object->Faces[0].nT, 0);
    EXPECT_EQ(d.model.textures.Count(), 128);
  }
  // 600 joint names: 511 join "ROOTIE". Joint 550 has no bone; joint 300 is named
  // but gets no node.
  std::string names;
  for (int i = 0; i < 600; i++) names += " j" + std::to_string(i);
  const std::string geo = Geometry("g", "G", kPositions,
                                   std::string("<triangles>\n") + kVertexInput + "<p>0 1 2</p>\n</triangles>\n");
  Dae d(Doc(geo + "<skin source=\"#g\">\n<source id=\"j\">\n<Name_array count=\"600\">" + names +
            "</Name_array>\n</source>\n<source id=\"w\">\n<float_array count=\"1\">1</float_array>\n" +
            "<accessor stride=\"1\">\n</source>\n<vertex_weights>\n<vcount>1 1 1 1</vcount>\n" +
            "<v>0 0 550 0 299 0 510 0</v>\n</vertex_weights>\n</skin>\n" +
            "<visual_scene id=\"s\">\n<node id=\"j299\" name=\"j299\">\n" +
            "<matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>\n</node>\n</visual_scene>\n"));
  EXPECT_EQ(nb_daeNamesBones, 512);
  EXPECT_STREQ(daeNamesBones[511], "j510");
  const CObject3D* o = d.Mesh(1)->object;
  ASSERT_EQ(o->nVertices, 4);
  const int want[4] = {1, 65535, 300, 511};
  for (int i = 0; i < 4; i++) EXPECT_EQ(BoneIndex(o->Vertices[i], 0), want[i]) << i;
  ASSERT_TRUE(d.Mesh(1)->tree);
  EXPECT_EQ(d.Mesh(1)->tree->Root->NbChilds, 0);
}

TEST(Collada, DeepNestingIsCapped) {
  std::string nodes;
  for (int i = 0; i < 20000; i++) nodes += "<node id=\"a\">\n<matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>\n";
  Dae d(Doc("<library_visual_scenes>\n<visual_scene id=\"s\">\n" + nodes + "</visual_scene>\n"));
  ASSERT_EQ(d.model.meshes.Count(), 1);
  EXPECT_TRUE(d.Mesh(0)->tree);
}

TEST(Collada, AssimpDocumentsReadWithTheirCounts) {
  // quad.dae: two quads from OBJ (assimp info: 1 mesh, 8 vertices, 4 faces); its
  // visual scene adds the empty "TREE" mesh.
  {
    std::vector<unsigned char> bytes = ReadFixture("formats/collada/quad.dae");
    ASSERT_FALSE(bytes.empty());
    Dae d(std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(d.model.meshes.Count(), 2);
    const CObject3D* o = d.Mesh(0)->object;
    ASSERT_TRUE(o);
    EXPECT_EQ(o->nVertices, 8);
    EXPECT_EQ(o->nFaces, 4);
    EXPECT_STREQ(d.Mesh(0)->name, "defaultobject");
    EXPECT_FLOAT_EQ(o->Vertices[6].Map.x, 1.0f);
    EXPECT_STREQ(d.Mesh(1)->name, "TREE");
    EXPECT_EQ(d.Mesh(1)->object->nVertices, 0);
  }
  // The path entry reads the same file; a missing file adds nothing.
  {
    BASIC3D model;
    EXPECT_EQ(LOAD_DAE(FixturePath("formats/collada/quad.dae").c_str(), &model), 0);
    ASSERT_EQ(model.meshes.Count(), 2);
    CTree* tree = model.meshes.Find(1)->tree;
    tree->Free();
    delete tree;
    BASIC3D none;
    EXPECT_EQ(LOAD_DAE("/nonexistent/x.dae", &none), 0);
    EXPECT_EQ(none.meshes.Count(), 0);
    EXPECT_EQ(none.textures.Count(), 0);
  }
  // skinned.dae: a strip of 6 vertices and 4 faces on joints Hips and Chest (2 bones).
  // The scene's first node is the mesh node; the skeleton after it is read all the
  // same: Hips under the root, Chest under Hips, as assimp and pycollada give them.
  {
    std::vector<unsigned char> bytes = ReadFixture("formats/collada/skinned.dae");
    ASSERT_FALSE(bytes.empty());
    Dae d(std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(d.model.meshes.Count(), 2);
    const CObject3D* o = d.Mesh(1)->object;
    ASSERT_TRUE(o);
    EXPECT_EQ(o->nVertices, 6);
    EXPECT_EQ(o->nFaces, 4);
    EXPECT_EQ(nb_daeNamesBones, 3);
    for (int i = 0; i < 6; i++) EXPECT_EQ(BoneIndex(o->Vertices[i], 0), i < 3 ? 1 : 2) << i;
    ASSERT_TRUE(d.Mesh(1)->tree);
    const CNode* root = d.Mesh(1)->tree->Root;
    ASSERT_EQ(root->NbChilds, 1);
    const CNode* hips = root->Childs[0];
    EXPECT_EQ(hips->Id, 1);
    ASSERT_EQ(hips->NbChilds, 1);
    EXPECT_EQ(hips->Childs[0]->Id, 2);
    EXPECT_EQ(hips->Childs[0]->NbChilds, 0);
  }
}

// The node of the tree under `from` whose id is `id`, or null.
const CNode* DaeFindNode(const CNode* from, int id, int depth = 0) {
  if (!from || depth > 64) return nullptr;
  if (from->Id == id) return from;
  for (int i = 0; i < from->NbChilds; i++)
    if (const CNode* n = DaeFindNode(from->Childs[i], id, depth + 1)) return n;
  return nullptr;
}

int DaeJoint(const std::string& name) {
  for (int i = 0; i < nb_daeNamesBones; i++)
    if (name == daeNamesBones[i]) return i;
  return -1;
}

int DaeCountNodes(const CNode* from, int depth = 0) {
  if (!from || depth > 64) return 0;
  int n = 1;
  for (int i = 0; i < from->NbChilds; i++) n += DaeCountNodes(from->Childs[i], depth + 1);
  return n;
}

TEST(Collada, EveryTopLevelNodeOfTheSceneIsRead) {
  // chain.dae: assimp's COLLADA of a glTF strip skinned to Hips > Spine > Chest,
  // the mesh node first; chain.joints.txt is the joint tree pycollada reads from
  // it, with each joint's world position (make_skinned_chain.py).
  const std::vector<unsigned char> bytes = ReadFixture("formats/collada/chain.dae");
  const std::vector<unsigned char> joints = ReadFixture("formats/collada/chain.joints.txt");
  ASSERT_FALSE(bytes.empty());
  ASSERT_FALSE(joints.empty());
  Dae d(std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(d.model.meshes.Count(), 2);
  BASIC3D_Mesh* tree = d.Mesh(1);
  ASSERT_TRUE(tree->object && tree->tree && tree->tree->Root);
  const CObject3D* o = tree->object;
  ASSERT_EQ(o->nVertices, 9);
  // Each row of the strip follows its own joint: bones 1 to 3.
  for (int i = 0; i < o->nVertices; i++)
    EXPECT_EQ(BoneIndex(o->Vertices[i], 0), 1 + int(o->Vertices[i].Calc.y + 0.5f)) << i;
  const CNode* root = tree->tree->Root;
  std::istringstream in(std::string(joints.begin(), joints.end()));
  int listed = 0;
  for (std::string line; std::getline(in, line);) {
    SCOPED_TRACE(line);
    std::istringstream words(line);
    std::string kind, name, label, parent;
    words >> kind;
    if (kind != "joint") continue;
    float x, y, z;
    words >> name >> label >> parent >> x >> y >> z;
    const int id = DaeJoint(name);
    ASSERT_GT(id, 0);
    const CNode* n = DaeFindNode(root, id);
    ASSERT_TRUE(n) << "the joint is in the tree";
    const int parentId = parent == "-" ? 0 : DaeJoint(parent);
    ASSERT_TRUE(n->Prev);
    EXPECT_EQ(n->Prev->Id, parentId);
    // One joint at the top: no re-centring, the pivot is the world position.
    EXPECT_NEAR(n->Pivot.x, x, 1e-5);
    EXPECT_NEAR(n->Pivot.y, -z, 1e-5);
    EXPECT_NEAR(n->Pivot.z, y, 1e-5);
    listed++;
  }
  EXPECT_EQ(listed, 3);
  EXPECT_EQ(DaeCountNodes(root), listed + 1);
}

TEST(Collada, SceneNodesAfterALeafNodeWithoutMatrix) {
  // A mesh node given by a translation and nothing under it ends at its own
  // closing tag: the joint node after it is read as a node of its own.
  const std::string scene =
      "<node id=\"Mesh\" name=\"Mesh\" type=\"NODE\">\n<translate>1 2 3</translate>\n"
      "<instance_geometry url=\"#g\"/>\n</node>\n"
      "<node id=\"j1\" name=\"j1\" type=\"JOINT\">\n"
      "<matrix>1 0 0 1 0 1 0 2 0 0 1 3 0 0 0 1</matrix>\n"
      "<node id=\"j2\" name=\"j2\" type=\"JOINT\">\n<matrix>1 0 0 0 0 1 0 1 0 0 1 0 0 0 0 1</matrix>\n"
      "</node>\n</node>\n"
      "<node id=\"j3\" name=\"j3\" type=\"JOINT\">\n<matrix>1 0 0 5 0 1 0 0 0 0 1 0 0 0 0 1</matrix>\n"
      "</node>\n";
  Dae d(SkinDoc("#g", "1 1 1 1", "1 1 1 1 1 1 1 1", scene));
  const CTree* tree = d.Mesh(1)->tree;
  ASSERT_TRUE(tree && tree->Root);
  const CNode* root = tree->Root;
  ASSERT_EQ(root->NbChilds, 2);
  EXPECT_EQ(root->Childs[0]->Id, 2);
  EXPECT_EQ(root->Childs[1]->Id, 4);
  ASSERT_EQ(root->Childs[0]->NbChilds, 1);
  EXPECT_EQ(root->Childs[0]->Childs[0]->Id, 3);
  EXPECT_EQ(nb_daeNamesBones, 7) << "no node became a joint of its own";
}

TEST(Collada, PycolladaDocumentReadsWithItsCounts) {
  // geometry.dae and the counts pycollada reports when it loads it back, one
  // "geometry" line and one "last" line per geometry (make_pycollada.py).
  const std::vector<unsigned char> bytes = ReadFixture("formats/collada/geometry.dae");
  const std::vector<unsigned char> counts = ReadFixture("formats/collada/geometry.counts.txt");
  ASSERT_FALSE(bytes.empty());
  ASSERT_FALSE(counts.empty());
  Dae d(std::string(bytes.begin(), bytes.end()));
  std::istringstream in(std::string(counts.begin(), counts.end()));
  int key = 0, geometries = 0, materials = -1;
  for (std::string line; std::getline(in, line);) {
    SCOPED_TRACE(line);
    std::istringstream words(line);
    std::string kind, name, primitive, label;
    words >> kind;
    if (kind == "geometry") {
      int vertices = 0, triangles = 0;
      words >> name >> primitive >> label >> vertices >> label >> triangles;
      // pycollada gives an n-gon n - 2 triangles; the reader takes two from any
      // polygon of four or more corners, the first four.
      if (words >> label && label == "sizes")
        for (int size; words >> size;)
          if (size > 4) triangles -= size - 4;
      key = geometries++;
      ASSERT_TRUE(d.Mesh(key) && d.Mesh(key)->object);
      const CObject3D* o = d.Mesh(key)->object;
      EXPECT_STREQ(d.Mesh(key)->name, name.c_str());
      EXPECT_EQ(o->nVertices, vertices);
      EXPECT_EQ(o->nFaces, triangles);
      for (int f = 0; f < o->nFaces; f++) EXPECT_EQ(o->Faces[f].nT, 0);  // one material name
    } else if (kind == "last") {
      int vertex = -1;
      float x, y, z, u, v;
      words >> vertex >> label >> x >> y >> z >> label >> u >> v;
      const CObject3D* o = d.Mesh(key)->object;
      ASSERT_TRUE(vertex >= 0 && vertex < o->nVertices);
      const CVertex& p = o->Vertices[vertex];
      EXPECT_FLOAT_EQ(p.Stok.x, x);
      EXPECT_FLOAT_EQ(p.Stok.y, -z);
      EXPECT_FLOAT_EQ(p.Stok.z, y);
      EXPECT_FLOAT_EQ(p.Map.x, u);
      EXPECT_FLOAT_EQ(p.Map.y, v);
    } else if (kind == "materials") {
      words >> materials;
    }
  }
  EXPECT_EQ(geometries, 2);
  // No skin: the visual scene adds the empty "TREE" mesh after the geometries.
  ASSERT_EQ(d.model.meshes.Count(), geometries + 1);
  EXPECT_STREQ(d.Mesh(geometries)->name, "TREE");
  // No image: one placeholder texture for the one material.
  EXPECT_EQ(nb_daeMaterials, materials);
  EXPECT_EQ(d.model.textures.Count(), materials);
}

TEST(ColladaHostile, HugeCountsStayWithinLimits) {
  const std::string rows[] = {
      "<COLLADA>\n<mesh>\n<source><float_array count=\"2000000000\">1 2 3</float_array>\n<accessor stride=\"3\">\n"
      "</source>\n<triangles count=\"16777216\"><input semantic=\"VERTEX\" offset=\"0\"/><p>0 0 0</p>\n",
      "<COLLADA>\n<skin source=\"#g\">\n<vertex_weights count=\"99999999\"><vcount>99999999</vcount><v>1",
      "<COLLADA>\n<visual_scene>\n<node id=\"x\">\n<matrix>1</matrix>\n<node id=\"x\">\n<node",
  };
  for (const std::string& row : rows) {
    ASSERT_LT(row.size(), 200u);
    const ChildOutcome out = RunLimited([&row] {
      BASIC3D model;
      LOAD_DAE_Bytes((const unsigned char*)row.data(), row.size(), &model);
      for (BASIC3D_Mesh* m = model.meshes.GetFirst(); m; m = model.meshes.GetNext())
        if (m->tree) m->tree->Free(), delete m->tree, m->tree = nullptr;
      return true;
    });
    printf("%s\n", out.Describe().c_str());
    EXPECT_TRUE(out.Good());
    EXPECT_LE(out.PeakAboveBase(), 64LL << 20);
  }
}

}  // namespace
