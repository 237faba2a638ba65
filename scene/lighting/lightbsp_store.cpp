// Stored form of light shadow BSP trees: preorder numbering, writing into a
// block container and reading back with checks on every child index.
#include "foundation/datacontainer.h"
#include "scene/lighting/lightbsp.h"

#include <vector>

namespace {

const unsigned NO_CHILD = 0xFFFF;
const unsigned MAX_STORED_NODES = 65535;
const unsigned MAX_LOADED_NODES = 30000;

// The nodes below n in preorder (node, front tree, back tree), on an explicit
// stack so that deep trees do not nest calls per level.
void Preorder(CBSPLightNode* n, std::vector<CBSPLightNode*>* out) {
  std::vector<CBSPLightNode*> stack;
  if (n) stack.push_back(n);
  while (!stack.empty()) {
    CBSPLightNode* node = stack.back();
    stack.pop_back();
    out->push_back(node);
    if (node->Child[1]) stack.push_back(node->Child[1]);
    if (node->Child[0]) stack.push_back(node->Child[0]);
  }
}

unsigned Remaining(const CDataReader* data) {
  if (!data->bytes || data->byteCount <= 0 || data->cursor >= (unsigned)data->byteCount) return 0;
  return (unsigned)data->byteCount - data->cursor;
}

struct StoredNode {
  unsigned char type;
  unsigned char side;
  unsigned front;
  unsigned back;
  float plane[4];
};

// One node record; false (nothing read) when the stream does not hold it all.
bool ReadNode(CDataReader* data, StoredNode* r) {
  if (Remaining(data) < 6) return false;
  unsigned start = data->cursor;
  r->type = (unsigned char)data->readChar();
  r->side = (unsigned char)data->readChar();
  r->front = (unsigned)data->readWord();
  r->back = (unsigned)data->readWord();
  if (r->front != NO_CHILD || r->back != NO_CHILD) {
    if (Remaining(data) < 16) {
      data->cursor = start;
      return false;
    }
    for (float& f : r->plane) f = data->readFloat();
  } else {
    r->plane[0] = r->plane[1] = r->plane[2] = r->plane[3] = 0.0f;
  }
  return true;
}

}  // namespace

void CBSPLight::NodeIndice(CBSPLightNode* n) {
  std::vector<CBSPLightNode*> order;
  Preorder(n, &order);
  for (CBSPLightNode* node : order) {
    node->Index = (short)(unsigned short)(NodeCount & 0xFFFF);
    ++NodeCount;
  }
}

void CBSPLight::getNode(CBSPLightNode* n, int i, CBSPLightNode** result) {
  std::vector<CBSPLightNode*> order;
  Preorder(n, &order);
  for (CBSPLightNode* node : order) {
    if ((int)(unsigned short)node->Index == i) {
      *result = node;
      return;
    }
  }
}

void CBSPLight::SaveBsp(CDataContainer* data) {
  if (!data) return;
  data->storeWord((unsigned short)(Roots.Count() & 0xFFFF));
  std::vector<CBSPLightNode*> order;
  for (CElement<CBSPLightNode*>* e = Roots.First; e; e = e->next) {
    order.clear();
    Preorder(e->data, &order);
    NodeCount = 0;
    if (order.size() > MAX_STORED_NODES) {
      // Its indexes would not fit the 16-bit fields: stored as an empty tree.
      data->storeWord((unsigned short)0);
      continue;
    }
    NodeIndice(e->data);
    data->storeWord((unsigned short)NodeCount);
    // The preorder list is already in index order; no search per node.
    for (CBSPLightNode* n : order) {
      data->storeChar((char)n->Type);
      data->storeChar((char)n->SidePlane);
      data->storeWord((unsigned short)(n->Child[0] ? (unsigned short)n->Child[0]->Index : NO_CHILD));
      data->storeWord((unsigned short)(n->Child[1] ? (unsigned short)n->Child[1]->Index : NO_CHILD));
      if (n->Child[0] || n->Child[1]) data->store(n->a, n->b, n->c, n->d);
    }
  }
}

bool CBSPLight::LoadBsp(CDataReader* data) {
  if (!data || Remaining(data) < 2) return false;
  // Loaded trees have no known box; the index no longer covers the set.
  QueryIndex.reset();
  const bool inStep = Extents.size() == (size_t)Roots.Count();
  int trees = data->readWord();
  bool whole = true;
  std::vector<StoredNode> records;
  std::vector<unsigned char> named;
  for (int t = 0; t < trees; ++t) {
    if (Remaining(data) < 2) return false;
    unsigned m = (unsigned)data->readWord();
    if (m == 0) continue;
    // Every record takes at least six bytes: no table larger than the stream.
    if ((unsigned long long)m * 6 > Remaining(data)) {
      data->cursor = (unsigned)data->byteCount;
      return false;
    }
    bool kept = m <= MAX_LOADED_NODES;
    if (kept) {
      records.resize(m);
      named.assign(m, 0);
    }
    for (unsigned i = 0; i < m; ++i) {
      StoredNode r;
      if (!ReadNode(data, &r)) {
        data->cursor = (unsigned)data->byteCount;
        return false;
      }
      if (!kept) continue;
      // Children come after their parent in preorder and have one parent
      // each, so the records can only form one tree rooted at node 0.
      for (unsigned c : {r.front, r.back}) {
        if (c == NO_CHILD) continue;
        if (c >= m || c <= i || named[c]) {
          kept = false;
          break;
        }
        named[c] = 1;
      }
      if (kept) records[i] = r;
    }
    if (kept) {
      for (unsigned i = 1; i < m; ++i)
        if (!named[i]) kept = false;
    }
    if (!kept) {
      whole = false;
      continue;
    }
    std::vector<CBSPLightNode*> nodes(m);
    for (unsigned i = 0; i < m; ++i) nodes[i] = new CBSPLightNode();
    for (unsigned i = 0; i < m; ++i) {
      const StoredNode& r = records[i];
      CBSPLightNode* n = nodes[i];
      n->Type = r.type;
      n->SidePlane = r.side;
      n->Index = (short)i;
      n->a = r.plane[0], n->b = r.plane[1], n->c = r.plane[2], n->d = r.plane[3];
      n->Child[0] = r.front == NO_CHILD ? nullptr : nodes[r.front];
      n->Child[1] = r.back == NO_CHILD ? nullptr : nodes[r.back];
    }
    Roots.Add(nodes[0]);
    if (inStep) Extents.push_back(CBSPLightExtent{{0, 0, 0}, {0, 0, 0}, false});
  }
  return whole;
}
