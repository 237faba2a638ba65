// Keyword-group files: named, braced groups and sub-groups of KEY=value lines,
// read into storage that the caller describes with a table of els entries.
#pragma once

enum {
  ELS_END = 0,
  ELS_GROUP = 1,
  ELS_TEXT = 2,
  ELS_INT = 3,
  ELS_GROUP_END = 6,
  ELS_SUBGROUP = 7,
  ELS_SUBGROUP_END = 8,
  ELS_AREA = 9,
  ELS_VEC4 = 10,
  ELS_AREA4 = 11,
  ELS_INT_LIST = 12,
  LONGUEUR_DE_LISTE_MAX = 32,
  READSCRIPT_TEXTS = 1024,
};

struct ElsArea {
  float values[4];         // type 11
  float x1, y1, x2, y2;    // type 9
  int given;               // 1 once a type-9 region was read
};

struct ElsVec4 {
  float x, y, z, w;
};

struct els {
  unsigned char type;
  const char* keyword;
  char** text_values;     // type 2: element n gets a new text
  int* int_values;        // type 3: element n; type 12: row n of 32 ints
  ElsArea* area_values;   // types 9 and 11
  ElsVec4* vec4_values;   // type 10
  // Elements the storage holds; a sub-group element n at or past it is not
  // written. 0 counts as 1 (element 0 only).
  int n_values;
};

extern char* list_chaine_readscript[READSCRIPT_TEXTS];
extern int nlist_chaine_readscript;

// Reads the file (plain or packed) into the storage; an unreadable file leaves
// the storage untouched.
void ReadScript(const els* table, const char* path);
void ReadGroup(struct VirtualTextFile* file, const els* table, int group);
void ReadSousGroup(struct VirtualTextFile* file, const els* table, int subgroup, int n);
// Frees the texts of the last reading.
void FreeScript();
