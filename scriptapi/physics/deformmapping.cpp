#include "scriptapi/physics/deformmapping.h"

#include <vector>

#include "foundation/matrix.h"
#include "mesh/object/physicobject.h"
#include "modelling/bones/bonetree.h"
#include "scene/qel.h"
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/deformables.h"

namespace {

QEL* S() { return ActualScene; }

struct Mapping {
  QEL* q;
  CNode* root;
  int first, end;
  CMatrix Rc;
  CMatrix* out;
  int count;
  std::vector<char> visited;
};

void Map(Mapping& m, CNode* N) {
  if (N->Id < 0 || N->Id >= int(m.visited.size()) || m.visited[size_t(N->Id)]) return;
  m.visited[size_t(N->Id)] = 1;
  const int b = m.first + N->Prop;
  CPhysicObject* body = N->Prop >= 0 && b >= 0 && b < m.end && b < SCENE_OBJECTS ? m.q->AddedBodies[b] : nullptr;
  if (body && N->Id < m.count) {
    CMatrix T;
    T.Id();
    T.Translation(N->Pivot * -1.0f);
    m.out[N->Id] = T * m.Rc * body->ActualMatrix();
  }
  const int slots = N->NbChilds < NODE_MAX_CHILDS ? N->NbChilds : NODE_MAX_CHILDS;
  for (int s = 0; s < slots; ++s)
    if (N->Childs[s] && N->Childs[s] != m.root) Map(m, N->Childs[s]);
}

}  // namespace

void ScriptMapBones(QEL* q, CTree* tree, int first, int end, const CVector& rotation, CMatrix* out, int count) {
  if (!q || !tree || !tree->Root || !out) return;
  Mapping m{q, tree->Root, first, end, CMatrix{}, out, count, std::vector<char>(TREE_MAX_IDS, 0)};
  m.Rc.Id();
  m.Rc.RotationDegre(rotation);
  Map(m, tree->Root);
}

void ScriptMappingWOTree(int wo) {
  QEL* q = S();
  if (!q || wo < 0 || wo >= q->nbWorld || wo >= SCENE_OBJECTS) return;
  CTree* tree = q->WorldTrees[wo];
  if (!tree || !tree->Root || tree->Mapping < 0 || tree->Mapping == DEFORMABLE_DELETED) return;
  const DeformableTable& t = ScriptDeformables(q);
  const int d = t.world[wo];
  if (d < 0 || d >= t.count) return;
  const DeformableEntry& e = t.entries[d];
  ScriptMapBones(q, tree, e.FirstBody, e.EndBody, e.Rotation, tree->Matrices, tree->MatrixCount);
}

int script_mappage_woaddtree(Variable* args) {
  const int wo = ArgInt(args, 0);
  if (!WorldIndexOk(S(), wo, "setDeformableMatrices")) return 0;
  ScriptMappingWOTree(wo);
  return 0;
}

namespace {

void Show(const DeformableEntry& d, int onoff) {
  for (int b = d.FirstBody; b < d.EndBody; ++b)
    if (b >= 0 && b < SCENE_OBJECTS) S()->AddedVisible[b] = (unsigned char)(onoff & 0xFF);
}

}  // namespace

int script_draw_bones_deformable(Variable* args) {
  const int d = ArgInt(args, 0);
  const DeformableTable& t = ScriptDeformables(S());
  if (d < 0 || d >= t.count) {
    ScriptRefuseOverbounds("setDrawBonesDeformable", d, t.count);
    return -1;
  }
  Show(t.entries[d], ArgInt(args, 1));
  return 0;
}

int script_draw_clone_bones_deformable(Variable* args) {
  const int c = ArgInt(args, 0);
  if (!S() || c < 0 || c >= SCENE_CLONES) {
    ScriptRefuseOverbounds("setDrawCloneBonesDeformable", c, SCENE_CLONES);
    return -1;
  }
  const DeformableTable& t = ScriptDeformables(S());
  const int d = S()->Clones[c].Deformable;
  if (d >= 0 && d < t.count) Show(t.entries[d], ArgInt(args, 1));
  return 0;
}

int script_get_tree_bone_nb(Variable* args) {
  const int wo = ArgInt(args, 0);
  if (!WorldIndexOk(S(), wo, "getNbTreeBones")) return 0;
  CTree* tree = S()->WorldTrees[wo];
  return tree ? tree->NbEntries() : 0;
}
