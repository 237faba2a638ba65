// An in-memory folder tree for column browser tests: nodes with a name, a
// full path, children and a solid 16 x 16 icon, served through the browser's
// delegate.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/kit/controls.h"

struct TreeNode {
  std::string name, path;
  bool leaf = false;
  unsigned char icon[16 * 16 * 4] = {};
  std::vector<std::unique_ptr<TreeNode>> children;

  // A child named name; its icon is the solid colour rgb (0xRRGGBB).
  TreeNode* Add(const char* childName, bool isLeaf, unsigned rgb = 0x808080) {
    children.emplace_back(new TreeNode);
    TreeNode* c = children.back().get();
    c->name = childName;
    c->path = (path == "/" ? "" : path) + "/" + childName;
    c->leaf = isLeaf;
    for (int i = 0; i < 16 * 16; i++) {
      c->icon[i * 4 + 0] = (unsigned char)(rgb >> 16);
      c->icon[i * 4 + 1] = (unsigned char)(rgb >> 8);
      c->icon[i * 4 + 2] = (unsigned char)rgb;
      c->icon[i * 4 + 3] = 255;
    }
    return c;
  }
};

inline TreeNode* AsNode(void* item) { return static_cast<TreeNode*>(item); }

// Connects a browser to a tree whose root is root.
inline void ServeTree(kit::Browser* b, TreeNode* root) {
  b->context = root;
  b->delegate.rootItem = [](void* context) -> void* { return context; };
  b->delegate.childCount = [](void*, void* item) { return (int)AsNode(item)->children.size(); };
  b->delegate.child = [](void*, void* item, int i) -> void* {
    TreeNode* n = AsNode(item);
    return i >= 0 && i < (int)n->children.size() ? n->children[(size_t)i].get() : nullptr;
  };
  b->delegate.isLeaf = [](void*, void* item) { return AsNode(item)->leaf; };
  b->delegate.name = [](void*, void* item) { return AsNode(item)->name.c_str(); };
  b->delegate.path = [](void*, void* item) { return AsNode(item)->path.c_str(); };
  b->delegate.icon = [](void*, void* item) -> const unsigned char* { return AsNode(item)->icon; };
  b->delegateSet = true;
  b->ReloadColumn(0);
}

// /data with sub/ (holding deep/ with d.qel, and s.qel), a.qel, b.qel, then
// rows r00 to r19 (files), enough to scroll a column.
inline void SampleTree(TreeNode* root) {
  root->path = "/data";
  root->name = "data";
  TreeNode* sub = root->Add("sub", false, 0x2050E0);
  TreeNode* deep = sub->Add("deep", false, 0x2050E0);
  deep->Add("d.qel", true, 0xE02020);
  sub->Add("s.qel", true, 0xE02020);
  root->Add("a.qel", true, 0xE02020);
  root->Add("b.qel", true, 0xE02020);
  for (int i = 0; i < 20; i++) {
    char name[8];
    snprintf(name, sizeof name, "r%02d", i);
    root->Add(name, true);
  }
}
