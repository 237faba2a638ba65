// Fuzzes the XML skeleton readers on their memory entries: a new tree from the
// input (then written out and read back), the tree a mesh file links (small
// ones written in that layout and read back to as many bones), and the input's
// tracks into a fixed tree, in the plain and the resampling modes.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "formats/basic3d.h"
#include "formats/skeletons.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

namespace {

void FixedTree(CTree* tree) {
  const char* names[] = {"Hips", "Spine", "head", "L_foot"};
  CNode* bones[4];
  for (int k = 0; k < 4; ++k) {
    bones[k] = new CNode(k ? bones[k == 3 ? 0 : k - 1] : nullptr, k);
    snprintf(bones[k]->Name, sizeof bones[k]->Name, "%s", names[k]);
    bones[k]->SetPivot(0, (float)k, 0);
    if (k) bones[k]->Prev->Add(bones[k]);
  }
  tree->Root = bones[0];
  tree->GrowMatrices(4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  CTree* tree = LOADSKELETON_XML_Memory(data, size);
  if (tree) {
    char path[64];
    snprintf(path, sizeof path, "/tmp/fuzz_xml_skeleton_%d.xml", (int)getpid());
    if (WRITESKELETON_XML(path, tree)) DeleteTree(LOADSKELETON_XML(path));
    unlink(path);
    DeleteTree(tree);
  }
  {
    // Bone slots from the input's first bytes, for the renumbering of dropped bones.
    BASIC3D_Mesh mesh;
    mesh.object = new CObject3D;
    mesh.object->Init(4, 0);
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 4; ++k)
        SetBoneIndex(mesh.object->Vertices[i], k, size > (size_t)(4 * i + k) ? data[4 * i + k] : 0);
    CTree* linked = LOAD_SKELETON_XML_Memory(data, size, &mesh);
    if (linked != mesh.tree) abort();
    static CNode* bones[TREE_MAX_IDS];
    const int count = linked ? linked->Bones(bones) : 0;
    if (linked && count <= 16) {
      char folder[64];
      snprintf(folder, sizeof folder, "/tmp/fuzz_xml_skeleton_%d_", (int)getpid());
      if (WriteSkeleton_XML(folder, "link", &mesh)) {
        BASIC3D_Mesh back;
        CTree* again = LOAD_SKELETON_XML(folder, "link.skeleton", &back);
        if (!again || again->Bones(bones) != count) abort();
        DeleteTree(again);
      }
      unlink((std::string(folder) + "link.skeleton.xml").c_str());
    }
    DeleteTree(linked);
    mesh.tree = nullptr;
  }
  const int modes[] = {0, -8, -24, -3};
  const int mode = size ? modes[data[0] & 3] : 0;
  CTree fixed;
  FixedTree(&fixed);
  START_XML_SKELETION_ANIM = mode;
  LOADSKELETON_XML_ANIMONLY_Memory(data, size, &fixed, size ? data[size - 1] * 4 : 0);
  START_XML_SKELETION_ANIM = 0;
  fixed.Free();
  fixed.FreeMatrices();
  return 0;
}
