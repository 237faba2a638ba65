// Prefix-tree dictionaries of scene scripts: 64 numbered trees giving each
// word an int tag, at most 65,536 nodes in all of them.
#pragma once

struct Variable;

enum { DICTIONARY_COUNT = 64, DICTIONARY_NODES_MAX = 65536 };

// One node: a child per byte value and the tag of the word ending here (-1).
struct Noeud {
  Noeud* child[256];
  int tag;
};

extern Noeud* Arbre[DICTIONARY_COUNT];

// Frees a tree and its nodes without recursion; null is nothing.
void FreeArbre(Noeud* root);
// Frees every dictionary (the tables at start).
void FreeAllDictionaries();
// Nodes held by all the dictionaries.
int DictionaryNodes();

// A dictionary number outside 0 to 63, or a word whose new nodes would pass
// the budget, is refused with the Overbounds message; nothing changes.
int script_str_init_dico(Variable* args);
int script_str_init_dico2(Variable* args);
int script_str_set_dico(Variable* args);
int script_str_get_dico(Variable* args);
int script_str_get_dico2(Variable* args);
int script_str_get_dico3(Variable* args);
