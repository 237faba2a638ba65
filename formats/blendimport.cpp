// Blender import: the reader's mesh records become welded objects in a Y-up
// frame, with one texture and material per material of the file and a bone tree
// for the skinned mesh.
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc()
#include <string.h>  // Required for: memcpy(), strlen()

#include <string>
#include <vector>

#include "formats/basic3d.h"
#include "formats/blend.h"
#include "formats/importmedia.h"  // Required for: NameKeptMedia()
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/weld/weld.h"

namespace {

char* CopyText(const char* s) {
  const size_t n = strlen(s) + 1;
  char* t = (char*)malloc(n);
  if (t) memcpy(t, s, n);
  return t;
}

void ClearFaceTags(CObject3D* o) {
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = 0, o->Faces[f].tag2 = 0;
}

// The weld, twice; the unwelded object stays when a pass gives nothing.
CObject3D* Weld(CObject3D* o) {
  for (int pass = 0; pass < 2; ++pass) {
    CObject3D* w = ConvertLinear(o);
    if (!w) return o;
    DeleteObject(o);
    o = w;
    ClearFaceTags(o);
  }
  return o;
}

CObject3D* MakeObject(const BLENDMesh& m) {
  CObject3D* o = new CObject3D;
  o->Init(m.vertexCount, m.faceCount);
  CMatrix W = m.world;
  W.RotationDegre(90, 0, 0);
  for (int i = 0; i < m.vertexCount; ++i) {
    CVertex& v = o->Vertices[i];
    v.Stok = m.positions[i] * W;
    v.Map.x = m.uvs[i].x;
    v.Map.y = m.uvs[i].y;
    const BLENDSkin& s = m.skin[i];
    const unsigned short slots[4] = {(unsigned short)(s.groups[0] & 0xFFFF), (unsigned short)(s.groups[1] & 0xFFFF), 0,
                                     0};
    SetBoneIndices(v, slots);
    v.SetDiffuse(s.weights[0], s.weights[1], 0, 0);
  }
  for (int j = 0; j < m.faceCount; ++j) {
    const BLENDFace& t = m.faces[j];
    CFace& f = o->Faces[j];
    if (m.armature)
      f.Init(t.a, t.b, t.c);
    else
      f.Init(t.a, t.c, t.b);
    f.nT = (short)(t.texture & 0xFFFF);
    f.mp0 = o->Vertices[f.v0].Map;
    f.mp1 = o->Vertices[f.v1].Map;
    f.mp2 = o->Vertices[f.v2].Map;
  }
  o->SetFaces();
  o->CalculateNormals(-1);
  ClearFaceTags(o);
  return o;
}

// Marks every node reached from n; a node is reached once.
void Reach(CNode* n, std::vector<char>& seen, int count) {
  if (!n || n->Id < 0 || n->Id >= count || seen[n->Id]) return;
  seen[n->Id] = 1;
  for (int c = 0; c < n->NbChilds; ++c) Reach(n->Childs[c], seen, count);
}

CTree* MakeTree(const BLENDArmature& a) {
  const int n = a.boneCount;
  CTree* tree = new CTree;
  tree->Root = nullptr;
  tree->ResetFlags();
  std::vector<CNode*> nodes(n);
  for (int b = 0; b < n; ++b) nodes[b] = new CNode(nullptr, b);
  for (int b = 0; b < n; ++b) {
    const int p = a.bones[b].parent;
    if (p >= 0 && p < n && p != b) nodes[b]->Prev = nodes[p]->Add(nodes[b]) ? nodes[p] : nullptr;
    if (b == a.rootIndex) tree->Root = nodes[b];
  }
  CMatrix R;
  R.Id();
  R.RotationDegre(-90, 0, 0);
  for (int b = 0; b < n; ++b) {
    const CVector p = a.bones[b].pivot * R;
    nodes[b]->SetPivot(p.x, p.y, p.z);
  }
  // Bones the root does not reach are not part of the tree.
  std::vector<char> seen(n, 0);
  Reach(tree->Root, seen, n);
  for (int b = 0; b < n; ++b)
    if (!seen[b]) delete nodes[b];
  tree->GrowMatrices(n);
  return tree;
}

int Load(BASIC3D* model) {
  BLENDER& r = blend;
  for (int i = 0; i < r.materialCount; ++i) {
    BASIC3D_TEXTURE tex;
    tex.Init();
    tex.id = i;
    tex.fileName = CopyText(i < (int)r.textureNames.size() ? r.textureNames[i].c_str() : "");
    if (i < (int)r.keptPictures.size() && !r.keptPictures[i].empty()) {
      NameKeptMedia(&tex, r.keptPictures[i]);
      r.keptPictures[i].clear();  // the record owns the copy now
    }
    tex.alpha = 0;
    tex.option1 = tex.option2 = 1;
    tex.uvParams[0] = tex.uvParams[1] = 0;
    tex.uvParams[2] = tex.uvParams[3] = 1;
    tex.uvMatrix.Id();
    model->textures.Add(tex);
    BASIC3D_MATERIAL mat = {};
    mat.id = i;
    mat.texture = i;
    mat.texture2 = -1;
    mat.materialValue = -1;
    for (int k = 0; k < 3; ++k) mat.ambient[k] = 0, mat.diffuse[k] = 1, mat.specular[k] = 1;
    model->materials.Add(mat);
  }

  std::vector<CMatrix> locals(r.meshCount);
  for (int i = 0; i < r.meshCount; ++i) {
    const BLENDMesh& m = r.meshRecords[i];
    CMatrix& l = locals[i];
    if (m.parent >= 0)
      l = m.parentInverse;
    else
      l.Id();
    l.RotationDegre(-m.rotation.x, -m.rotation.y, -m.rotation.z);
    l.Scaling(m.scale);
    l.Translation(m.location);
  }
  for (int i = 0; i < r.meshCount; ++i)
    if (r.meshRecords[i].parent < 0) {
      r.meshRecords[i].world = locals[i];
      recursBlend(i, locals.data());
    }

  int key = 0;
  for (int i = 0; i < r.meshCount; ++i) {
    const BLENDMesh& m = r.meshRecords[i];
    // A bone tree holds at most 192 nodes: such a skinned mesh is not imported.
    if (m.armature && m.armature->boneCount > BLEND_TREE_BONES) continue;
    CObject3D* o = MakeObject(m);
    if (o->nFaces <= BLEND_WELD_FACES) o = Weld(o);
    char name[96];
    if (m.armature)
      snprintf(name, sizeof name, "TREE (%d/%d)", m.sourceVertexCount, m.faceCount);
    else
      snprintf(name, sizeof name, "OBJ%d (%d/%d)", i, m.sourceVertexCount, m.faceCount);
    CMatrix id;
    id.Id();
    BASIC3D_Mesh* mesh = ADD2BASIC3D(model, key, name, o, id);
    if (mesh && m.armature) mesh->tree = MakeTree(*m.armature);
    DeleteObject(o);
    ++key;
  }
  return 0;
}

}  // namespace

void recursBlend(int parentIndex, CMatrix* locals) {
  BLENDER& r = blend;
  if (!locals || parentIndex < 0 || parentIndex >= r.meshCount) return;
  for (int j = 0; j < r.meshCount; ++j) {
    if (j == parentIndex || r.meshRecords[j].parent != parentIndex) continue;
    r.meshRecords[j].world = locals[j] * r.meshRecords[parentIndex].world;
    recursBlend(j, locals);
  }
}

int BLENDER_Load(const char* path, BASIC3D* model) {
  if (!model) return 1;
  blend.keepPictures = true;
  const int result = blend.Read(path) ? Load(model) : 1;
  blend.Free();
  return result;
}

int BLENDER_LoadMemory(const void* data, size_t size, BASIC3D* model, bool keepPictures) {
  if (!model) return 1;
  blend.keepPictures = keepPictures;
  const int result = blend.ReadMemory((const unsigned char*)data, size, "") ? Load(model) : 1;
  blend.Free();
  blend.keepPictures = true;
  return result;
}
