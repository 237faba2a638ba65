// Fuzzes the sphere-tree file reader: the input is a "BALLSv1" file. A tree it
// accepts must name only earlier nodes as children, each with one parent; it is
// walked against a sphere, a cylinder, a box, a plane, a face and a second copy
// of itself at three depth limits, its spheres are built into a fresh
// hierarchy, and a copy written back must read to the same nodes. A refused
// file changes nothing.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness_limits.h"
#include "mesh/object/object3d.h"
#include "physics/physic.h"

namespace {

void TreeFileCheckShape(const CSphereTree& t) {
  if (t.count < 1 || !t.nodes) abort();
  std::vector<unsigned char> parented(static_cast<size_t>(t.count), 0);
  for (int i = 0; i < t.count; ++i)
    for (short c : t.nodes[i].children) {
      if (c < -1 || c >= i) abort();
      if (c >= 0 && parented[static_cast<size_t>(c)]++) abort();
    }
}

bool TreeFileSame(float a, float b) { return a == b || (isnan(a) && isnan(b)); }

// A floor triangle through the origin, facing up (-y).
struct TreeFileFloor : CObject3D {
  TreeFileFloor() {
    Init(3, 1);
    Vertices[0].Stok = {-100, 0, -100};
    Vertices[1].Stok = {0, 0, 100};
    Vertices[2].Stok = {100, 0, -100};
    Faces[0].Init(0, 1, 2);
    Faces[0].Norm = {0, -1, 0};
    SetFaces();
    CalculateSphereFaceOnCoef1();
  }
};

void TreeFileWalks(CPhysic& env, int nodes, CPOB* box, CFace* face) {
  const int root = nodes - 1;
  for (int lod : {0, 3, 127}) {
    env.lod = lod;
    for (int slot : {0, PHYSIC_SLOTS - 1}) {
      for (int mode : {0, 1}) {
        CContactList& list = env.contacts[slot];
        list.Empty();
        for (int node : {root, nodes / 2}) {
          env.IsSphereTree1CollidingSphere2(0, 2, node, mode, slot);
          env.IsSphere1CollidingSphereTree2(2, 0, node, mode, slot);
          env.IsSphereTree1CollidingCylinder2(0, 3, node, mode, slot);
          env.IsCylinder1CollidingSphereTree2(3, 0, node, mode, slot);
          env.IsPobClosing1CollidingSphereTree2(4, 0, box, node, mode, slot);
          env.IsSphereTreeCollidingPlane(0, node, 0, mode, slot);
          env.IsSphereTreeCollidingFace(0, node, face, mode, slot);
          if (nodes <= 1000) env.IsSphereTree1CollidingSphereTree2(0, 1, node, root, mode, slot, 0);
        }
        if (mode == 0 && list.Count() != 0) abort();
        for (const CContact& c : list) {
          if (c.kind < CONTACT_PLANE || c.kind > CONTACT_FACE) abort();
          if (c.kind == CONTACT_BODY && (c.other < 0 || c.other > 4)) abort();
          const float n2 = c.normal.dot(c.normal);
          if (n2 > 1.001f) abort();
        }
        list.Empty();
      }
    }
  }
}

// The file's spheres as fresh leaves, built into a hierarchy: every leaf with a
// radius is reached once from the root.
void TreeFileRebuild(const CSphereTree& t) {
  if (t.count > 2000) return;
  CSphereTree leaves{t.count, static_cast<CSphereNode*>(malloc(sizeof(CSphereNode) * t.count)), 0};
  if (!leaves.nodes) return;
  for (int i = 0; i < t.count; ++i) {
    leaves.nodes[i] = t.nodes[i];
    leaves.nodes[i].children[0] = leaves.nodes[i].children[1] = leaves.nodes[i].children[2] = -1;
    leaves.nodes[i].level = 0;
  }
  if (leaves.Recurs(0, 1) <= 0) abort();
  TreeFileCheckShape(leaves);
  std::vector<int> seen(static_cast<size_t>(leaves.count), 0);
  std::vector<int> todo{leaves.count - 1};
  while (!todo.empty()) {
    const int k = todo.back();
    todo.pop_back();
    ++seen[static_cast<size_t>(k)];
    for (short c : leaves.nodes[k].children)
      if (c >= 0) todo.push_back(c);
  }
  // Sums of values beyond 1e18 may overflow and a sphere without a place is
  // left out, which takes its parents with it: the check needs moderate values.
  bool moderate = true;
  for (int i = 0; i < t.count; ++i) {
    const CSphereNode& n = leaves.nodes[i];
    if (!(n.radius > 0)) continue;
    moderate = moderate && n.radius < 1e18f;
    for (float c : n.centre) moderate = moderate && fabsf(c) < 1e18f;
  }
  for (int i = 0; i < t.count; ++i) {
    const int s = seen[static_cast<size_t>(i)];
    if (s > 1 || (moderate && leaves.nodes[i].radius > 0 && s != 1)) abort();
  }
  leaves.Free();
}

void TreeFilePlace(CPhysic& env, CPhysicObject& b, CVector p) {
  b.position = p;
  b.worldMatrix = b.ActualMatrix();
  b.orientationMatrix = b.ActualOrientationMatrix();
  if (env.NewObject(&b) < 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string name = "/tmp/fuzz_sphere_tree_file_" + std::to_string((long)getpid()) + ".balls";
  static const std::string copy = "/tmp/fuzz_sphere_tree_file_" + std::to_string((long)getpid()) + "_copy.balls";
  static CPhysic* env = [] {
    CPhysic* e = new CPhysic;
    e->AddPlan(0, -1, 0, 0, 0.3f, 0.3f);
    return e;
  }();
  static TreeFileFloor* floor = new TreeFileFloor;
  if (!WriteFile(name.c_str(), data, size)) return 0;
  CPhysicObject bodies[5];
  bodies[0].IsASphereTree();
  CSphereTree& tree = *bodies[0].sphereTree;
  if (!tree.Load(name.c_str(), 1.0f)) {
    if (tree.count != 0 || tree.nodes) abort();
    unlink(name.c_str());
    return 0;
  }
  TreeFileCheckShape(tree);
  bodies[1].IsASphereTree();
  if (!bodies[1].sphereTree->Load(name.c_str(), 0.5f) || bodies[1].sphereTree->count != tree.count) abort();
  unlink(name.c_str());

  const CSphereNode& root = tree.nodes[tree.count - 1];
  CVector at{root.centre[0], root.centre[1], root.centre[2]};
  if (!at.finite()) at.Init(0, 0, 0);
  const float r = isfinite(root.radius) && root.radius > 0 ? root.radius : 1.0f;
  // The trees placed with their root at the origin, where the other shapes,
  // the plane and the face meet.
  env->nObjects = 0;
  TreeFilePlace(*env, bodies[0], -at);
  TreeFilePlace(*env, bodies[1], CVector{0.5f, 0.25f, 0} - at);
  bodies[2].IsASphere();
  bodies[2].radius = r;
  TreeFilePlace(*env, bodies[2], {0, 0, 0});
  bodies[3].InitCylinder(r, 2 * r, {0, 1, 0});
  bodies[3].IsACylinder();
  bodies[3].radius = r;
  bodies[3].length = 2 * r;
  TreeFilePlace(*env, bodies[3], {0, 0, 0});
  bodies[4].IsAPob();
  CPOB box{};
  box.InitCube(2 * r, r, 2 * r);
  bodies[4].pob = nullptr;  // the box is the harness's, not the body's
  bodies[4].radius = 2 * r;
  TreeFilePlace(*env, bodies[4], {0, 0, 0});
  TreeFileWalks(*env, tree.count, &box, &floor->Faces[0]);
  env->nObjects = 0;

  TreeFileRebuild(tree);

  if (!tree.Save(copy.c_str())) abort();
  CSphereTree back{0, nullptr, 0};
  if (!back.Load(copy.c_str(), 1.0f) || back.count != tree.count || back.levels != tree.levels) abort();
  unlink(copy.c_str());
  for (int i = 0; i < tree.count; ++i) {
    const CSphereNode& a = tree.nodes[i];
    const CSphereNode& b = back.nodes[i];
    for (int k = 0; k < 3; ++k)
      if (!TreeFileSame(a.centre[k], b.centre[k]) || a.children[k] != b.children[k]) abort();
    if (!TreeFileSame(a.radius, b.radius) || a.level != b.level) abort();
  }
  back.Free();
  return 0;
}
