// The scene file's skeletal data of world objects: the bone-tree block (trees
// read through the bounded reader), the node-list block and the skin block of
// per-vertex bone numbers and weights.

#include <new>  // Required for: std::nothrow

#include "foundation/datacontainer.h"
#include "modelling/bones/bonetree.h"
#include "scene/sceneio.h"

namespace {

const char* const kTrees = "bone-tree block";
const char* const kNodes = "node-list block";
const char* const kSkin = "skin block";

// Tree record version of each layout of the bone-tree block (1 to 9).
const int kTreeVersion[10] = {0, 0, 1001, 1001, 1002, 1003, 1003, 1004, 1005, 1006};

int WorldCount(const QEL* q) { return q->nbWorld < 0 ? 0 : q->nbWorld > SCENE_OBJECTS ? (int)SCENE_OBJECTS : q->nbWorld; }

// The world object an entry names (index already offset), or null after
// failing the reader.
CObject3D* Named(QEL* q, SceneReader* in, int index, int base, const char* what) {
  long long i = (long long)index + base;
  if (index < 0 || i >= WorldCount(q) || !q->World[i]) {
    in->Fail(what, "names no world object");
    return nullptr;
  }
  return q->World[i];
}

// The scene reader as a tree byte source.
bool SourceRead(void* ctx, void* dst, long long n) { return static_cast<SceneReader*>(ctx)->Read(dst, n, kTrees); }
long long SourceLeft(void* ctx) { return static_cast<SceneReader*>(ctx)->Left(); }

// The output buffer as a tree byte sink.
bool SinkWrite(void* ctx, const void* src, long long n) {
  SceneOutput* out = static_cast<SceneOutput*>(ctx);
  out->Put(src, (size_t)n);
  return !out->failed;
}

// The tree a save stores for world object i: its own tree when that differs
// from the one it shows.
CTree* TreeToSave(const QEL* q, int i) {
  CTree* own = q->WorldTreesSaved[i];
  return own && own != q->WorldTrees[i] ? own : q->WorldTrees[i];
}

bool HasSkin(const QEL* q, int i) { return q->World[i] && (q->WorldNodesCount[i] > 0 || q->WorldTrees[i]); }

// Fields 2 and 3 of a skin record; a shown duplicate tree in the older layouts
// stores every vertex on bone 0 alone.
void StoreSkinBody(CDataContainer* c, const QEL* q, int i, bool older) {
  const CObject3D* o = q->World[i];
  const int n = o->nVertices > 0 && o->Vertices ? o->nVertices : 0;
  const bool neutral = older && q->WorldNodesCount[i] == 0 && q->WorldTreesSaved[i] &&
                       q->WorldTreesSaved[i] != q->WorldTrees[i];
  c->storeInt(n);
  for (int v = 0; v < n; ++v) {
    unsigned short bones[4] = {0, 0, 0, 0};
    float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    if (!neutral) {
      const CVertex& x = o->Vertices[v];
      GetBoneIndices(x, bones);
      weights[0] = x.Diffuse.r, weights[1] = x.Diffuse.g, weights[2] = x.Diffuse.b, weights[3] = x.Diffuse.a;
    }
    for (int k = 0; k < 4; ++k) c->storeInt(bones[k]);
    for (int k = 0; k < 4; ++k) c->storeFloat(weights[k]);
  }
}

// Fields 2 and 3 of a skin record from r into world object o.
bool ReadSkinBody(SceneReader* in, CDataReader* r, CObject3D* o, bool quarter) {
  const int stored = r->readInt();
  if (r->overrun) {
    in->Fail(kSkin, "runs past the end of its chunk");
    return false;
  }
  const int n = o->Vertices ? o->nVertices : 0;
  if (stored != n) {
    in->Fail(kSkin, "has a record whose vertex count differs from its object's");
    return false;
  }
  if ((long long)n * 32 > (long long)r->getSize() - r->cursor) {
    in->Fail(kSkin, "has a record larger than its chunk");
    return false;
  }
  for (int v = 0; v < n; ++v) {
    CVertex& x = o->Vertices[v];
    unsigned short bones[4];
    for (int k = 0; k < 4; ++k) {
      const unsigned b = (unsigned)r->readInt() & 0xFF;  // higher bits are dropped
      bones[k] = (unsigned short)(quarter ? b >> 2 : b);
    }
    SetBoneIndices(x, bones);
    x.Diffuse.r = r->readFloat();
    x.Diffuse.g = r->readFloat();
    x.Diffuse.b = r->readFloat();
    x.Diffuse.a = r->readFloat();
  }
  return true;
}

}  // namespace

void SceneBoneFlags(const QEL* q, int* trees, int* nodes, int* skin) {
  *trees = *nodes = 0;
  for (int i = 0; i < WorldCount(q); ++i) {
    if (!q->World[i]) continue;
    if (q->WorldTrees[i]) *trees = 9;
    if (q->WorldNodesCount[i] > 0) *nodes = 1;
  }
  *skin = *trees == 9 || *nodes == 1 ? 2 : 0;
}

void SceneWriteBoneTrees(QEL* q, SceneOutput* out) {
  if (q->Header.TreesLayout == 0) return;
  for (int i = 0; i < WorldCount(q); ++i) {
    if (!q->World[i] || !q->WorldTrees[i]) continue;
    CTree* t = TreeToSave(q, i);
    const size_t mark = out->length;
    bool ok = t->ValidQel() != 0;
    if (ok) {
      out->PutInt(i);
      out->PutInt(q->World[i]->Factor);
      out->PutInt(q->World[i]->BonesTexture);
      CTreeSink sink{out, SinkWrite};
      ok = t->Save(&sink) == 1;
    }
    if (!ok) {
      // The entry is left out whole; the editor tells the user once.
      if (!out->failed) out->length = mark;
      q->TreeSaveError = 1;
    }
  }
  out->PutInt(-1);
}

void SceneReadBoneTrees(QEL* q, SceneReader* in, int base) {
  const int layout = q->Header.TreesLayout;
  if (layout < 1 || layout > 9) return;  // no block, or one of no known layout
  CTreeSource source{in, SourceRead, SourceLeft};
  for (;;) {
    int index = 0;
    if (!in->ReadInt(&index, kTrees) || index == -1) return;
    CObject3D* o = Named(q, in, index, base, kTrees);
    if (!o) return;
    const int i = index + base;
    if (q->WorldTrees[i] || q->WorldTreesSaved[i]) {
      in->Fail(kTrees, "names a world object twice");
      return;
    }
    if (layout >= 6) {
      int factor = 0, texture = 0;
      if (!in->ReadInt(&factor, kTrees) || !in->ReadInt(&texture, kTrees)) return;
      o->Factor = factor;
      o->BonesTexture = texture;
    }
    CTree* t = new (std::nothrow) CTree;
    if (!t) {
      in->Fail(kTrees, "does not fit in memory");
      return;
    }
    t->ResetFlags();
    q->WorldTrees[i] = t;
    if (t->Load(&source, kTreeVersion[layout]) < 0) {
      if (!in->Failed()) in->Fail(kTrees, "holds a damaged bone tree");
      return;
    }
  }
}

void SceneWriteNodes(QEL* q, SceneOutput* out) {
  if (q->Header.NodesFlag == 0) return;
  const int count = WorldCount(q);
  for (int i = 0; i < count; ++i) {
    int n = q->WorldNodesCount[i];
    if (!q->World[i] || n <= 0) continue;
    if (n > SCENE_NODES) n = SCENE_NODES;
    CNode** nodes = q->WorldNodes[i];
    out->PutInt(i);
    out->PutShort((short)n);
    out->PutShort(i + 1 < count ? q->WorldNodesCount[i + 1] : (short)0);
    for (int j = 0; j < n; ++j) {
      const CNode* node = nodes[j];
      CVector pivot{0, 0, 0};
      if (node) pivot = node->Pivot;
      out->Put(&pivot, 12);
      // Children by slot number; a child held in no slot cannot be stored.
      int numbers[NODE_MAX_CHILDS];
      int found = 0;
      for (int k = 0; node && k < node->NbChilds && k < NODE_CHILD_SLOTS && found < NODE_MAX_CHILDS; ++k)
        for (int s = 0; s < n; ++s)
          if (nodes[s] && nodes[s] == node->Childs[k]) {
            numbers[found++] = s;
            break;
          }
      out->PutInt(found);
      out->Put(numbers, 4 * (size_t)found);
    }
  }
  out->PutInt(-1);
}

void SceneReadNodes(QEL* q, SceneReader* in, int base) {
  if (q->Header.NodesFlag == 0) return;
  for (;;) {
    int index = 0;
    if (!in->ReadInt(&index, kNodes) || index == -1) return;
    if (!Named(q, in, index, base, kNodes)) return;
    const int i = index + base;
    if (q->WorldNodesCount[i] != 0) {
      in->Fail(kNodes, "names a world object twice");
      return;
    }
    int field = 0;
    if (!in->ReadInt(&field, kNodes)) return;
    const int n = (short)(field & 0xFFFF);
    if (n < 0 || n > SCENE_NODES) {
      in->Fail(kNodes, "has a node count out of range");
      return;
    }
    // Each node takes at least its pivot and its child count.
    if ((long long)n * 16 > in->Left()) {
      in->Fail(kNodes, "runs past the end of the file");
      return;
    }
    CNode** nodes = q->WorldNodes[i];
    for (int j = 0; j < n; ++j) {
      nodes[j] = new (std::nothrow) CNode(nullptr, j);
      if (!nodes[j]) {
        in->Fail(kNodes, "does not fit in memory");
        return;
      }
      q->WorldNodesCount[i] = (short)(j + 1);  // what a failed load frees again
    }
    for (int j = 0; j < n; ++j) {
      float pivot[3];
      int children = 0;
      if (!in->Read(pivot, 12, kNodes) || !in->ReadInt(&children, kNodes)) return;
      nodes[j]->SetPivot(pivot[0], pivot[1], pivot[2]);
      if (children < 0 || children > NODE_MAX_CHILDS) {
        in->Fail(kNodes, "has a node with a child count out of range");
        return;
      }
      for (int k = 0; k < children; ++k) {
        int c = 0;
        if (!in->ReadInt(&c, kNodes)) return;
        if (c < 0 || c >= n) {
          in->Fail(kNodes, "has a child number not below the node count");
          return;
        }
        nodes[j]->Add(nodes[c]);
      }
    }
  }
}

void SceneWriteSkin(QEL* q, SceneOutput* out, int options) {
  if (q->Header.SkinLayout == 0) return;
  CDataContainer c;
  if (options & 0x1000) c.setRaw();
  const bool perRecord = q->Header.WorldLayout > 2;
  for (int i = 0; i < WorldCount(q); ++i) {
    if (!HasSkin(q, i)) continue;
    if (perRecord) {
      out->PutInt(i);
      StoreSkinBody(&c, q, i, false);
      SceneWriteChunk(out, &c, options);
    } else {
      c.storeInt(i);
      StoreSkinBody(&c, q, i, true);
    }
  }
  if (perRecord) {
    out->PutInt(-1);
  } else {
    c.storeInt(-1);
    SceneWriteChunk(out, &c, options);
  }
}

void SceneReadSkin(QEL* q, SceneReader* in, int base) {
  const int layout = q->Header.SkinLayout;
  if (layout == 0) return;
  const bool quarter = layout == 1;
  CDataReader r;
  if (q->Header.RawContainers) r.setRaw();
  if (q->Header.WorldLayout > 2) {
    for (;;) {
      int index = 0;
      if (!in->ReadInt(&index, kSkin) || index == -1) return;
      CObject3D* o = Named(q, in, index, base, kSkin);
      if (!o || !SceneReadChunk(in, &r, kSkin)) return;
      if (!ReadSkinBody(in, &r, o, quarter)) return;
      r.clean();
    }
  }
  if (!SceneReadChunk(in, &r, kSkin)) return;
  for (;;) {
    const int index = r.readInt();
    if (r.overrun) {
      in->Fail(kSkin, "ends without its closing -1");
      return;
    }
    if (index == -1) return;
    CObject3D* o = Named(q, in, index, base, kSkin);
    if (!o || !ReadSkinBody(in, &r, o, quarter)) return;
  }
}

void SceneDropBones(QEL* q, int worldFrom) {
  for (int i = worldFrom < 0 ? 0 : worldFrom; i < SCENE_OBJECTS; ++i) {
    q->ReleaseWorldBones(i);
  }
}
