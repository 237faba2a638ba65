// Evaluation of the interchange model at a frame: key translations, the mesh
// hierarchy, skinned vertices; key filling and the model's vertex buffers.
#include <vector>

#include "formats/basic3d.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"

namespace {

CMatrix Identity() {
  CMatrix m;
  m.Id();
  return m;
}

CMatrix TranslationMatrix(const CVector& p) {
  CMatrix m;
  m.Id();
  m.Translation(p);
  return m;
}

// The key translation of a mesh at frame and fraction; false when a key the frame
// names is missing or carries no position.
bool KeyPosition(BASIC3D_Mesh& mesh, int frame, float fraction, CVector* out) {
  const int n = mesh.keys.Count();
  BASIC3D_KEY* a = mesh.keys.Find(frame % n);
  BASIC3D_KEY* b = mesh.keys.Find((frame + 1) % n);
  if (!a || !b || !a->position || !b->position) return false;
  const CVector& p = *a->position;
  const CVector& q = *b->position;
  out->Init((1.0f - fraction) * p.x + fraction * q.x, (1.0f - fraction) * p.y + fraction * q.y,
            (1.0f - fraction) * p.z + fraction * q.z);
  return true;
}

void SkinVertices(BASIC3D& model, CObject3D* o) {
  if (!o->Skin || !o->Vertices) return;
  for (int i = 0; i < o->nVertices; i++) {
    CVertex& v = o->Vertices[i];
    const CSkinVertex& s = o->Skin[i];
    const int c = s.count < SKIN_INFLUENCES ? s.count : SKIN_INFLUENCES;
    CVector pos{0, 0, 0}, nor{0, 0, 0};
    float sum = 0.0f;
    for (int k = 0; k < c; k++) {
      // A bone key that no mesh carries adds nothing, and no mesh.
      BASIC3D_Mesh* bone = model.meshes.Find((int)s.bones[k]);
      if (!bone) continue;
      const float w = s.weights[k];
      const CVector p = s.offsets[k] * bone->animMatrix;
      const CVector n = v.Norm * bone->animRotation;
      pos.x += w * p.x, pos.y += w * p.y, pos.z += w * p.z;
      nor.x += w * n.x, nor.y += w * n.y, nor.z += w * n.z;
      sum += w;
    }
    if (sum == 0.0f) {
      v.Calc = v.Stok;
      v.NormCalc = v.Norm;
      continue;
    }
    v.Calc.Init(pos.x / sum, pos.y / sum, pos.z / sum);
    v.NormCalc.Init(nor.x / sum, nor.y / sum, nor.z / sum);
  }
}

}  // namespace

void BASIC3D::ComputeFrame(int frame, float fraction) {
  for (BASIC3D_Mesh* m = meshes.GetFirst(); m; m = meshes.GetNext()) {
    m->level = 0;
    CVector p;
    if (m->keys.Count() >= 2 && frame >= 1 && KeyPosition(*m, frame, fraction, &p))
      m->keyMatrix = TranslationMatrix(p);
    else
      m->keyMatrix.Id();
    m->keyRotation.Id();
    m->localRotation = QuaternionMatrix(m->rotation);
    m->localMatrix = m->localRotation * TranslationMatrix(m->position);
    m->pivotTranslation = TranslationMatrix(m->position2);
    m->pivotRotation = QuaternionMatrix(m->rotation2);
    m->animMatrix.Id();
    m->animRotation.Id();
  }

  for (int L = 0; L < 64; L++) {
    // Nodes stay put when the map grows, and appended ones are visited too.
    for (CMapElement<int, BASIC3D_Mesh>* e = meshes.First; e; e = e->next) {
      BASIC3D_Mesh* m = &e->value;
      if (m->level != 0) continue;
      if (L == 0) {
        if (m->parent == -1 || m->parent == 0) {
          m->rootMatrix = m->keyMatrix;
          m->animMatrix = m->keyMatrix;
          m->worldMatrix = m->localMatrix;
          m->animRotation = m->keyRotation;
          m->level = 1;
        }
        continue;
      }
      BASIC3D_Mesh* parent = &meshes[m->parent];
      if (parent->level != L) continue;
      m->rootMatrix = parent->rootMatrix;
      const bool pivotRotates = (m->flags & 2) != 0;
      const CMatrix T = pivotRotates ? m->pivotRotation * m->pivotTranslation : m->pivotTranslation;
      const CMatrix A = T.Inverse4x4();
      if (!pivotRotates && m->parent < 0) {
        m->animMatrix = m->keyMatrix;
        m->worldMatrix = m->localMatrix;
        m->animRotation = m->keyRotation;
      } else if (!pivotRotates) {
        m->worldMatrix = m->localMatrix * parent->worldMatrix;
        m->animMatrix = m->worldMatrix * A * m->keyMatrix * T * parent->animMatrix;
      } else {
        m->animMatrix = A * m->keyMatrix * T * parent->animMatrix;
      }
      m->level = L + 1;
    }
  }

  const CMatrix I = Identity();
  for (CMapElement<int, BASIC3D_Mesh>* e = meshes.First; e; e = e->next) {
    BASIC3D_Mesh* m = &e->value;
    if (!m->object) continue;
    if (m->flags & 4) {
      SkinVertices(*this, m->object);
      m->objectMatrix.CFrame(I);
      m->objectRotation.CFrame(I);
    } else if (frame < 1) {
      m->objectMatrix.CFrame(m->worldMatrix);
    } else {
      m->objectMatrix.CFrame(m->animMatrix);
      m->objectRotation.CFrame(m->animRotation);
    }
  }
}

void BASIC3D_Mesh::SetKeys() {
  if (keys.Count() == 0) return;
  // Rotations.
  {
    std::vector<int> frames;
    for (CMapElement<int, BASIC3D_KEY>* e = keys.First; e; e = e->next)
      if (e->value.rotation) frames.push_back(e->key);
    for (size_t i = 0; i + 1 < frames.size(); i++) {
      const int a = frames[i], b = frames[i + 1];
      if (b <= a) continue;
      const CQuaternion qa = *keys.Find(a)->rotation;
      const CQuaternion qb = *keys.Find(b)->rotation;
      for (long long j = (long long)a + 1; j < b; j++) {
        const float t = (float)(j - a) / (float)((long long)b - a);
        CQuaternion* q = new CQuaternion;
        q->Init(qa.s + (qb.s - qa.s) * t, qa.x + (qb.x - qa.x) * t, qa.y + (qb.y - qa.y) * t,
                qa.z + (qb.z - qa.z) * t);
        if (q->Norme() > 0.0f) q->Normalise();
        BASIC3D_KEY& k = keys[(int)j];
        delete k.rotation;
        k.rotation = q;
      }
    }
  }
  // Positions.
  {
    std::vector<int> frames;
    for (CMapElement<int, BASIC3D_KEY>* e = keys.First; e; e = e->next)
      if (e->value.position) frames.push_back(e->key);
    for (size_t i = 0; i + 1 < frames.size(); i++) {
      const int a = frames[i], b = frames[i + 1];
      if (b <= a) continue;
      const CVector pa = *keys.Find(a)->position;
      const CVector pb = *keys.Find(b)->position;
      for (long long j = (long long)a + 1; j < b; j++) {
        const float t = (float)(j - a) / (float)((long long)b - a);
        CVector* p = new CVector;
        p->Init(pa.x + (pb.x - pa.x) * t, pa.y + (pb.y - pa.y) * t, pa.z + (pb.z - pa.z) * t);
        BASIC3D_KEY& k = keys[(int)j];
        delete k.position;
        k.position = p;
      }
    }
  }
}

void BASIC3D::SetKeyframer() {
  for (CMapElement<int, BASIC3D_Mesh>* e = meshes.First; e; e = e->next) e->value.SetKeys();
}

void BASIC3D::CalculateVertexBuffers(unsigned int options) {
  ComputeFrame(-1, 0.0f);
  C3DAPIBASE* r = render ? render : &Render;
  for (CMapElement<int, BASIC3D_Mesh>* e = meshes.First; e; e = e->next) {
    BASIC3D_Mesh* m = &e->value;
    if (!m->object) continue;
    ReleaseVertexBuffer(m->buffer);
    m->buffer = r->CreateMultiGroupFrom(m->object, options | 8192u | (m->secondTexture ? 2048u : 0u));
  }
}

void BASIC3D::UpdateVertexBuffers() {
  for (CMapElement<int, BASIC3D_Mesh>* e = meshes.First; e; e = e->next) {
    BASIC3D_Mesh* m = &e->value;
    CObject3D* o = m->object;
    CVertexBuffer* vb = m->buffer;
    if (!(m->flags & 4) || !o || !o->Vertices || !vb) continue;
    vb->LockVertices();
    for (int i = 0; i < vb->vertex_count; i++) {
      const int src = vb->source_vertex ? vb->source_vertex[i] : i;
      if (src >= 0 && src < o->nVertices) vb->SetVertex(i, o->Vertices[src].Calc);
    }
    vb->UnlockVertices();
  }
}

void BASIC3D::FreeVertexBuffers() {
  for (CMapElement<int, BASIC3D_Mesh>* e = meshes.First; e; e = e->next) ReleaseVertexBuffer(e->value.buffer);
}
