// Prefix-tree dictionaries: words entered with their tags, exact and
// truncated lookups. One lock guards the trees, since script threads may
// call these built-ins too.
#include "scriptapi/data/dictionaries.h"

#include <string.h>

#include <mutex>
#include <string>
#include <vector>

#include "scriptapi/builtin.h"

Noeud* Arbre[DICTIONARY_COUNT];

namespace {

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

int g_nodes = 0;

Noeud* NewNode() {
  Noeud* n = new Noeud;
  memset(n->child, 0, sizeof n->child);
  n->tag = -1;
  ++g_nodes;
  return n;
}

int Count(const Noeud* root) {
  int n = 0;
  std::vector<const Noeud*> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    const Noeud* node = stack.back();
    stack.pop_back();
    ++n;
    for (const Noeud* c : node->child)
      if (c) stack.push_back(c);
  }
  return n;
}

bool TreeOk(int tree, const char* name) {
  if (tree >= 0 && tree < DICTIONARY_COUNT) return true;
  ScriptRefuseOverbounds(name, tree, DICTIONARY_COUNT);
  return false;
}

// The bytes of a text record within its capacity.
std::string Text(const Variable& v) {
  if (!v.text) return std::string();
  const size_t bytes = v.literal || v.size <= 0 ? strlen(v.text) : size_t(v.size);
  return std::string(v.text, strnlen(v.text, bytes));
}

// Nodes a word would add to the tree.
int NewNodes(const Noeud* root, const std::string& word) {
  const Noeud* n = root;
  for (size_t k = 0; k < word.size(); ++k) {
    n = n->child[(unsigned char)word[k]];
    if (!n) return int(word.size() - k);
  }
  return 0;
}

// Enters a word, or refuses it when its nodes would pass the budget.
bool Enter(Noeud* root, const std::string& word, int tag, const char* name) {
  const int added = NewNodes(root, word);
  if (g_nodes + added > DICTIONARY_NODES_MAX) {
    ScriptRefuseOverbounds(name, (long long)g_nodes + added, DICTIONARY_NODES_MAX);
    return false;
  }
  Noeud* n = root;
  for (unsigned char c : word) {
    if (!n->child[c]) n->child[c] = NewNode();
    n = n->child[c];
  }
  n->tag = tag;
  return true;
}

// The node the text ends at, or the last one the tree has for it (truncated).
int Find(int tree, const std::string& text, bool truncated) {
  const Noeud* n = Arbre[tree];
  if (!n) return -1;
  for (unsigned char c : text) {
    const Noeud* next = n->child[c];
    if (!next) return truncated ? n->tag : -1;
    n = next;
  }
  return n->tag;
}

int Lookup(Variable* args, bool with_offset, bool truncated, const char* name) {
  const int tree = ArgInt(args, 0);
  if (!TreeOk(tree, name)) return -1;
  std::string text = Text(args[1]);
  if (with_offset) {
    const int ofs = ArgInt(args, 2);
    if (ofs < 0 || ofs > (int)text.size()) {
      ScriptRefuseOverbounds(name, ofs, (long long)text.size());
      return -1;
    }
    text.erase(0, size_t(ofs));
  }
  std::lock_guard<std::mutex> hold(Lock());
  return Find(tree, text, truncated);
}

}  // namespace

void FreeArbre(Noeud* root) {
  std::vector<Noeud*> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    Noeud* n = stack.back();
    stack.pop_back();
    for (Noeud* c : n->child)
      if (c) stack.push_back(c);
    delete n;
    --g_nodes;
  }
}

void FreeAllDictionaries() {
  std::lock_guard<std::mutex> hold(Lock());
  for (Noeud*& root : Arbre) {
    FreeArbre(root);
    root = nullptr;
  }
}

int DictionaryNodes() {
  std::lock_guard<std::mutex> hold(Lock());
  return g_nodes;
}

int script_str_init_dico(Variable* args) {
  static const char kName[] = "initDico";
  const int tree = ArgInt(args, 0);
  if (!TreeOk(tree, kName)) return -1;
  std::lock_guard<std::mutex> hold(Lock());
  FreeArbre(Arbre[tree]);
  Arbre[tree] = nullptr;
  if (g_nodes + 1 > DICTIONARY_NODES_MAX) {
    ScriptRefuseOverbounds(kName, g_nodes + 1, DICTIONARY_NODES_MAX);
    return -1;
  }
  Arbre[tree] = NewNode();
  return 0;
}

int script_str_init_dico2(Variable* args) {
  static const char kName[] = "initArrayDico";
  const int tree = ArgInt(args, 0), nvars = ArgInt(args, 2), len = ArgInt(args, 3);
  if (!TreeOk(tree, kName)) return -1;
  const Variable& list = args[1];
  std::vector<std::string> words;
  if (nvars > 0) {
    const long long bytes =
        !list.text ? 0 : list.literal || list.size <= 0 ? (long long)strlen(list.text) + 1 : list.size;
    if (len <= 0 || (long long)nvars * len > bytes) {
      ScriptRefuseOverbounds(kName, len <= 0 ? len : (long long)nvars - 1, len <= 0 ? bytes : bytes / len);
      return -1;
    }
    for (int i = 0; i < nvars; ++i) {
      const char* w = list.text + (long long)i * len;
      words.emplace_back(w, strnlen(w, size_t(len)));
    }
  }
  std::lock_guard<std::mutex> hold(Lock());
  // The new tree is built beside the old one, which stays when it does not fit;
  // the budget counts without the old tree.
  const int old_nodes = Count(Arbre[tree]);
  g_nodes -= old_nodes;
  Noeud* root = g_nodes + 1 <= DICTIONARY_NODES_MAX ? NewNode() : nullptr;
  if (!root) ScriptRefuseOverbounds(kName, g_nodes + 1, DICTIONARY_NODES_MAX);
  bool fits = root != nullptr;
  for (size_t i = 0; fits && i < words.size(); ++i) fits = Enter(root, words[i], int(i), kName);
  g_nodes += old_nodes;
  if (!fits) {
    FreeArbre(root);
    return -1;
  }
  FreeArbre(Arbre[tree]);
  Arbre[tree] = root;
  return 0;
}

int script_str_set_dico(Variable* args) {
  static const char kName[] = "setMotDico";
  const int tree = ArgInt(args, 0);
  if (!TreeOk(tree, kName)) return -1;
  const std::string word = Text(args[1]);
  std::lock_guard<std::mutex> hold(Lock());
  if (!Arbre[tree]) return 0;
  return Enter(Arbre[tree], word, ArgInt(args, 2), kName) ? 0 : -1;
}

int script_str_get_dico(Variable* args) { return Lookup(args, false, false, "getMotDico"); }
int script_str_get_dico2(Variable* args) { return Lookup(args, true, false, "getMotDicoOfs"); }
int script_str_get_dico3(Variable* args) { return Lookup(args, true, true, "getTruncMotDicoOfs"); }
