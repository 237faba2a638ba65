// The key exports, the declaration text and the prototype and short-path
// texts, with their bounds.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/menus/panels_anim.h"
#include "editor/state/extra_anim.h"
#include "mesh/object/object3d.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "script/program.h"

namespace {

// n frames of key arrays on Anim, released at the end.
struct Keys {
  explicit Keys(int n) {
    ok = AnimCarveKeys(&Anim, n + 1);
    Anim.allocated = ok;
    Anim.frame = Anim.nbFrames = n;
  }
  ~Keys() {
    AnimReleaseKeys(&Anim);
    Anim.allocated = Anim.frame = Anim.nbFrames = 0;
  }
  bool ok;
};

std::string Export(int kind) {
  char* t = AnimKeyExport(kind);
  std::string s = t ? t : "(null)";
  free(t);
  return s;
}

TEST(AnimExport, CameraOfThreeFramesEndsWithoutComma) {
  Keys keys(2);
  ASSERT_TRUE(keys.ok);
  const CVector cam[3] = {{1.5f, 2, 3}, {0, -1, 0.25f}, {10, 20, 30}};
  const CVector tgt[3] = {{0, 0, 0}, {1, 1, 1}, {-2.5f, 0, 4}};
  const float zoom[3] = {1, 2.5f, -0.125f};
  for (int k = 0; k < 3; k++) {
    Anim.cameraKeys[k] = cam[k];
    Anim.targetKeys[k] = tgt[k];
    Anim.zoomKeys[k] = zoom[k];
  }
  // Python's "%3.5f" of the same numbers.
  EXPECT_EQ(Export(EXPORT_CAMERA),
            "# camera  target  zoom  2+1 frames\n"
            "1.50000,2.00000,3.00000,  0.00000,0.00000,0.00000,  1.00000,\n"
            "0.00000,-1.00000,0.25000,  1.00000,1.00000,1.00000,  2.50000,\n"
            "10.00000,20.00000,30.00000,  -2.50000,0.00000,4.00000,  -0.12500\n");
}

TEST(AnimExport, HugeNumbersAreWrittenWholeBeyond256BytesALine) {
  Keys keys(0);
  ASSERT_TRUE(keys.ok);
  Anim.cameraKeys[0] = Anim.targetKeys[0] = CVector{1e30f, 1e30f, 1e30f};
  Anim.zoomKeys[0] = 1e30f;
  // Python: "%3.5f" % float(numpy.float32(1e30)), 37 characters.
  const std::string big = "1000000015047466219876688855040.00000";
  const std::string line = big + "," + big + "," + big + ",  " + big + "," + big + "," + big + ",  " + big + "\n";
  ASSERT_GT(line.size(), 256u);
  EXPECT_EQ(Export(EXPORT_CAMERA), "# camera  target  zoom  0+1 frames\n" + line);
}

TEST(AnimExport, ObjectTracksNeedASelectedObjectOfTheMode) {
  Keys keys(1);
  ASSERT_TRUE(keys.ok);
  CObject3D o;
  Scene.World[0] = Scene.Added[0] = &o;
  Scene.nbWorld = Scene.nbAdded = 1;
  Scene.Focus = 0;
  TOGGLE_ADDED = 0;
  Anim.positionKeys[0][1] = CVector{4, 5, 6};
  Anim.rotationKeys[0][1] = CVector{10, 20, 30};
  // The angles come back through the rotation matrix.
  const std::string object = Export(EXPORT_OBJECT);
  const char* header = "# rotation degrees  translation  1+1 frames\n";
  ASSERT_EQ(object.compare(0, strlen(header), header), 0) << object;
  const size_t second = object.find('\n', strlen(header)) + 1;
  EXPECT_EQ(object[second - 2], ',');
  float ax, ay, az, x, y, z;
  char end[4] = {};
  ASSERT_EQ(sscanf(object.c_str() + second, "%f,%f,%f,  %f,%f,%f%3c", &ax, &ay, &az, &x, &y, &z, end), 7);
  EXPECT_NEAR(ax, 10, 1e-3);
  EXPECT_NEAR(ay, 20, 1e-3);
  EXPECT_NEAR(az, 30, 1e-3);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(z, 6);
  EXPECT_EQ(end[0], '\n');
  EXPECT_EQ(end[1], 0);
  EXPECT_EQ(Export(EXPORT_QUATERNIONS), "(null)");  // added objects only
  TOGGLE_ADDED = 1;
  for (int k = 0; k < 2; k++) Anim.quaternionKeys[0][k].Init(1, 0, 0, 0);
  Anim.rotationAddedKeys[0][0] = CVector{10, 20, 30};
  EXPECT_EQ(Export(EXPORT_QUATERNIONS),
            "# rotation degrees  quaternion  translation  1+1 frames\n"
            "10.00000,20.00000,30.00000,  1.00000,0.00000,0.00000,0.00000,  0.00000,0.00000,0.00000,\n"
            "0.00000,0.00000,0.00000,  1.00000,0.00000,0.00000,0.00000,  0.00000,0.00000,0.00000\n");
  // An added object's angles are those of the rotation key times the quaternion key.
  const std::string addedObject = Export(EXPORT_OBJECT);
  const size_t first = addedObject.find('\n') + 1;
  ASSERT_EQ(sscanf(addedObject.c_str() + first, "%f,%f,%f,", &ax, &ay, &az), 3);
  EXPECT_NEAR(ax, 10, 1e-3);
  EXPECT_NEAR(ay, 20, 1e-3);
  EXPECT_NEAR(az, 30, 1e-3);
  Scene.Focus = 5;  // outside the list
  EXPECT_EQ(Export(EXPORT_OBJECT), "(null)");
  EXPECT_NE(Export(EXPORT_CAMERA), "(null)");  // the camera needs no object
  TOGGLE_ADDED = 0;
  Scene.Focus = 0;
  Scene.World[0] = Scene.Added[0] = nullptr;
  Scene.nbWorld = Scene.nbAdded = 0;
}

TEST(AnimExport, NothingWithoutKeyArrays) {
  Anim.nbFrames = 3;
  EXPECT_EQ(Export(EXPORT_CAMERA), "(null)");
  Anim.nbFrames = 0;
}

// ---- Declarations ----

struct Global {
  int type;
  std::string name;
};

std::string Declarations(const std::vector<Global>& list, int size) {
  std::vector<Variable> vars(list.size());
  for (size_t i = 0; i < list.size(); i++) {
    vars[i].type = list[i].type;
    vars[i].name = const_cast<char*>(list[i].name.c_str());
  }
  std::vector<char> text(size > 0 ? size : 1, '#');
  const int len = GlobalDeclarations(vars.data(), (int)vars.size(), text.data(), size);
  std::string s(text.data());
  EXPECT_EQ((int)s.size(), len);
  for (Variable& v : vars) v.name = nullptr;
  return s;
}

TEST(GlobalDeclarations, OneLinePerKnownType) {
  EXPECT_EQ(Declarations({{VAR_INT, "a"}, {VAR_FLOAT, "b"}, {VAR_STRING, "c"}, {VAR_INT_ARRAY, "d"},
                          {VAR_FLOAT_ARRAY, "e"}, {VAR_STRUCT, "s"}, {VAR_HASH, "h"}, {5, "x"}},
                         DECLARATIONS_SIZE),
            "int a;\nfloat b;\nchar* c;\nint* d;\nfloat* e;\nstruct s;\n");
}

TEST(GlobalDeclarations, StopAtTheLastWholeLineAndCutLongNames) {
  std::vector<Global> many;
  char name[16];
  for (int i = 0; i < 2000; i++) {
    snprintf(name, sizeof name, "v%04d", i);
    many.push_back({VAR_FLOAT_ARRAY, name});  // "float* v0000;\n": 14 bytes
  }
  const std::string text = Declarations(many, DECLARATIONS_SIZE);
  EXPECT_EQ(text.size(), 14u * (16383 / 14));
  EXPECT_EQ(text.substr(text.size() - 14), "float* v1169;\n");
  EXPECT_EQ(Declarations({{VAR_INT, "abc"}}, 7), "");  // "int abc;\n" needs 10 bytes
  EXPECT_EQ(Declarations({{VAR_INT, "abc"}}, 10), "int abc;\n");
  const std::string longName(5000, 'n');
  EXPECT_EQ(Declarations({{VAR_INT, longName}}, DECLARATIONS_SIZE), "int " + std::string(255, 'n') + ";\n");
}

// ---- Prototypes ----

// A script function: return type, name and (type, sub-type, name) parameters.
struct Function {
  Fonction f;
  std::vector<std::string> names;
  Function(int returns, const char* name, const std::vector<std::pair<std::pair<int, int>, std::string>>& params) {
    names.push_back(name);
    for (const auto& p : params) names.push_back(p.second);
    f.return_type = returns;
    f.name = const_cast<char*>(names[0].c_str());
    f.nparams = (int)params.size();
    for (size_t i = 0; i < params.size(); i++) {
      f.params[i].type = params[i].first.first;
      f.params[i].struct_type = params[i].first.second;
      f.params[i].name = const_cast<char*>(names[i + 1].c_str());
    }
  }
  ~Function() {
    f.name = nullptr;
    for (Variable& v : f.params) v.name = nullptr;
  }
};

struct ProtoCase {
  int returns;
  std::vector<std::pair<std::pair<int, int>, std::string>> params;
  const char* comp;
  const char* full;
};

TEST(Prototypes, CompAndFullComp) {
  const ProtoCase CASES[] = {
      {VAR_FLOAT, {{{VAR_INT, -1}, "a"}, {{VAR_STRUCT, STRUCT_VECTOR}, "v"}}, "float f(int,vector)",
       "float f(int a,vector v)"},
      {0, {}, "void f()", "void f()"},
      {VAR_INT,
       {{{VAR_STRING, -1}, "s"}, {{VAR_STRUCT, STRUCT_MATRIX}, "m"}, {{VAR_STRUCT, STRUCT_PIXEL}, "p"},
        {{VAR_STRUCT, STRUCT_QUATERNION}, "q"}, {{VAR_STRUCT, 9}, "u"}, {{VAR_INT_ARRAY, -1}, "t"}},
       "int f(char*,matrix,pixel,quaternion,...,...)", "int f(char* s,matrix m,pixel p,quaternion q,... u,... t)"},
  };
  for (const ProtoCase& c : CASES) {
    Function fn(c.returns, "f", c.params);
    EXPECT_STREQ(Comp(&fn.f), c.comp);
    EXPECT_EQ(FullComp(&fn.f), strcomp_str);
    EXPECT_STREQ(strcomp_str, c.full);
  }
  EXPECT_STREQ(Comp(nullptr), "");
}

TEST(Prototypes, LongPrototypesAreCutToTheSharedBuffer) {
  const std::string name(3000, 'x');
  Function fn(VAR_INT, name.c_str(), {{{VAR_INT, -1}, "a"}});
  const std::string text = FullComp(&fn.f);
  EXPECT_EQ(text.size(), (size_t)STRCOMP_SIZE - 1);
  EXPECT_EQ(text.substr(0, 5), "int x");
}

// ---- Short paths ----

struct PathCase {
  const char* path;
  const char* expected;
};
const PathCase PATHS[] = {
    {"/home/user/dir/file.qel", "dir/file.qel"},
    {"/home/user/averyveryverylongfolder/file.qel", "file.qel"},
    {"/home/12345678901/file.qel", "12345678901/file.qel"},   // 20 characters
    {"/home/123456789012/file.qel", "file.qel"},              // 21 characters
    {"C:\\scenes\\dir\\file.qel", "dir\\file.qel"},
    {"/file.qel", "/file.qel"},  // no earlier separator
    {"file.qel", "file.qel"},
    {"", ""},
};

TEST(ShortPath, LastFolderAndFileWhenShort) {
  for (const PathCase& c : PATHS) {
    EXPECT_EQ(TRUNK56(c.path), temp_trunc_str56);
    EXPECT_STREQ(temp_trunc_str56, c.expected) << c.path;
  }
  EXPECT_STREQ(TRUNK56(nullptr), "");
  const std::string longPath(5000, 'p');
  EXPECT_EQ(strlen(TRUNK56(longPath.c_str())), (size_t)TRUNC56_SIZE - 1);
}

}  // namespace
