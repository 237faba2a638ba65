// Writes a scene with world objects that carry bone trees, for the program
// tests, through the scene's own saver (the python writers write no world
// objects): world object 0 a character, a cube of side 1 at the origin whose
// tree has bone 0 (the root) and bone 1, both with their pivot at the origin,
// every vertex on bone 0; world object 1 a prop, the box x 2 to 4, y and z -0.5
// to 0.5, with a one-bone tree of its own (what the prop built-ins ask for).
// With "arm", world object 1 is a skinned arm in place of the prop: the column
// x and z -0.5 to 0.5, y 0 to 4, in two segments, on a tree whose root pivots
// at the origin and whose bone 1 pivots at (0, 2, 0); the lower ring on bone 0,
// the middle and the top rings on bone 1. The scene then also holds the file
// arm.fx, a skinning shader writing (0.25, 0.5, 0.75, 1) for createShaderTree.
// With "ragdoll", world object 1 is a standing column in place of the prop:
// x 2.5 to 3.5, z -0.5 to 0.5, y -4 to 0 in two segments, on a chain whose
// bones 0, 1 and 2 pivot at (3, -4, 0), (3, -2, 0) and (3, 0, 0), each ring of
// four corners on the bone at its height.
// The scene script is read from SCRIPT; the camera is the editor's start orbit
// (512 and -320 steps of 4,096 a turn, 20 away) about world object 0.
//   bone_scene_writer PATH SCRIPT [arm | ragdoll]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>

#include "cube_scene.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "scene/qel.h"

namespace {

const char kArmShader[] =
    "[DEFINES]\nMATRIX WORLD;\nMATRIX VIEWPROJ;\nMATRIX PALETTE[4];\nPSCONST col=0.25,0.5,0.75,1.0;\n"
    "[TECHNIQUE]\nModel3\n[PASS0]\n[POSITION]\np = iPos *4 PALETTE[iWIndices.x];\np = p *4 WORLD;\n"
    "oPos = p *4 VIEWPROJ;\n[SHADER]\nOut = col;\n[END]\n";

// A box from lo to hi, every vertex on bone 0 with weight 1.
CObject3D* Box(const CVector& lo, const CVector& hi) {
  CObject3D* o = BoxFromTo(lo, hi);
  const unsigned short bones[4] = {0, 0, 0, 0};
  for (int i = 0; i < o->nVertices; ++i) {
    SetBoneIndices(o->Vertices[i], bones);
    o->Vertices[i].Diffuse.Init(1, 0, 0, 0);
  }
  return o;
}

// A column about x = cx: three rings of four corners at heights y[r], ring r
// on bone bone[r], eight side faces a segment and the two caps.
CObject3D* Column(float cx, const float y[3], const unsigned short bone[3]) {
  CObject3D* o = new CObject3D;
  o->Init(12, 20);
  const float corner[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  for (int r = 0; r < 3; ++r) {
    const unsigned short bones[4] = {bone[r], 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
      CVertex& v = o->Vertices[4 * r + k];
      v.Stok = CVector{cx + corner[k][0], y[r], corner[k][1]};
      v.Calc = v.Stok;
      SetBoneIndices(v, bones);
      v.Diffuse.Init(1, 0, 0, 0);
    }
  }
  int f = 0;
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 4; ++k) {
      const int a = 4 * r + k, b = 4 * r + (k + 1) % 4;
      o->Faces[f++].Init(a, b, b + 4);
      o->Faces[f++].Init(a, b + 4, a + 4);
    }
  o->Faces[f++].Init(0, 2, 1);
  o->Faces[f++].Init(0, 3, 2);
  o->Faces[f++].Init(8, 9, 10);
  o->Faces[f++].Init(8, 10, 11);
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT = 0;
  o->SetFaces();
  o->Coo = CVector{0, 0, 0};
  o->Rot = CVector{0, 0, 0};
  o->CalculateOptimalRadius();
  return o;
}

// The arm: y 0, 2 and 4, the lower ring on bone 0, the others on bone 1.
CObject3D* Arm() {
  const float y[3] = {0, 2, 4};
  const unsigned short bone[3] = {0, 1, 1};
  return Column(0, y, bone);
}

// The ragdoll's column: y -4, -2 and 0 on bones 0, 1 and 2.
CObject3D* Standing() {
  const float y[3] = {-4, -2, 0};
  const unsigned short bone[3] = {0, 1, 2};
  return Column(3, y, bone);
}

// The chain of three bones 0 -> 1 -> 2 pivoting at (3, -4, 0), (3, -2, 0) and (3, 0, 0).
CTree* Chain() {
  CTree* t = new CTree;
  t->Root = new CNode(nullptr, 0);
  t->Root->Pivot = CVector{3, -4, 0};
  CNode* middle = new CNode(t->Root, 1);
  middle->Pivot = CVector{3, -2, 0};
  t->Root->Add(middle);
  CNode* end = new CNode(middle, 2);
  end->Pivot = CVector{3, 0, 0};
  middle->Add(end);
  t->Applied = 1;
  return t;
}

// A tree of `bones` bones, bone 0 the root and the others its children, every
// pivot at the origin, every key at rest.
CTree* Tree(int bones) {
  CTree* t = new CTree;
  t->Root = new CNode(nullptr, 0);
  for (int i = 1; i < bones; ++i) t->Root->Add(new CNode(t->Root, i));
  t->Applied = 1;
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const bool arm = argc == 4 && strcmp(argv[3], "arm") == 0;
  const bool ragdoll = argc == 4 && strcmp(argv[3], "ragdoll") == 0;
  if (argc != 3 && !arm && !ragdoll) {
    fprintf(stderr, "usage: bone_scene_writer PATH SCRIPT [arm | ragdoll]\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (script.empty()) {
    fprintf(stderr, "bone_scene_writer: no script in %s\n", argv[2]);
    return 1;
  }
  QEL* q = NewScriptScene(script);
  q->World[0] = Box(CVector{-0.5f, -0.5f, -0.5f}, CVector{0.5f, 0.5f, 0.5f});
  q->World[1] = arm ? Arm() : ragdoll ? Standing() : Box(CVector{2, -0.5f, -0.5f}, CVector{4, 0.5f, 0.5f});
  q->WorldTrees[0] = Tree(2);
  q->WorldTrees[1] = ragdoll ? Chain() : Tree(arm ? 2 : 1);
  if (arm) {
    q->WorldTrees[1]->Root->Childs[0]->Pivot = CVector{0, 2, 0};
    q->SavingInsideFile("arm.fx", kArmShader, int(strlen(kArmShader)));
  }
  q->nbWorld = 2;
  for (int i = 0; i < 2; ++i) q->WorldVisible[i] = 1;
  if (!q->Save(argv[1], false, 0, false, 0)) {
    fprintf(stderr, "bone_scene_writer: %s\n", q->SaveErrorText);
    return 1;
  }
  return 0;
}
