// Keyword-group reader: groups found word by word, their lines read up to the
// closing brace, key values parsed by the type of their table entry.
#include "script/keywordgroups.h"

#include <stdio.h>   // Required for: sscanf()
#include <stdlib.h>  // Required for: atoi(), malloc(), free()
#include <string.h>  // Required for: strlen(), strstr(), strchr(), strncmp(), memcpy()

#include <algorithm>  // Required for: std::stable_sort()
#include <vector>

#include "script/virtualtextfile.h"

char* list_chaine_readscript[READSCRIPT_TEXTS];
int nlist_chaine_readscript = 0;

namespace {

const int LINE = 512;

// First c outside quotes and apostrophes; backslash-quote stepped over.
bool holds(const char* s, char c) {
  bool str = false, lit = false;
  for (int i = 0; s[i]; i++) {
    if (s[i] == '\\' && s[i + 1] == '"') {
      i++;
      continue;
    }
    if (s[i] == '"' && !lit) str = !str;
    else if (s[i] == '\'' && !str) lit = !lit;
    else if (!str && !lit && s[i] == c) return true;
  }
  return false;
}

void cut_comment(char* s) {
  char* h = strchr(s, '#');
  if (h) *h = 0;
}

void squeeze(const char* s, char* out) {
  int w = 0;
  for (; *s; s++)
    if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') out[w++] = *s;
  out[w] = 0;
}

int limit(const els& e) { return e.n_values > 0 ? e.n_values : 1; }

void store_value(const els& e, const char* line, int n) {
  if (n < 0 || n >= limit(e)) return;
  char packed[LINE];
  squeeze(line, packed);
  const char* eq = strchr(packed, '=');
  if (!eq) return;
  const char* value = eq + 1;
  switch (e.type) {
    case ELS_TEXT: {
      const char* a = strchr(line, '"');
      const char* b = a ? strchr(a + 1, '"') : nullptr;
      if (!b || !e.text_values || nlist_chaine_readscript >= READSCRIPT_TEXTS) return;
      size_t len = size_t(b - a - 1);
      char* t = static_cast<char*>(malloc(len + 1));
      if (!t) return;
      memcpy(t, a + 1, len);
      t[len] = 0;
      e.text_values[n] = t;
      list_chaine_readscript[nlist_chaine_readscript++] = t;
      return;
    }
    case ELS_INT:
      if (e.int_values) sscanf(value, "%d", &e.int_values[n]);
      return;
    case ELS_AREA: {
      float v[4];
      if (e.area_values && sscanf(value, "(%f,%f),(%f,%f)", &v[0], &v[1], &v[2], &v[3]) == 4) {
        ElsArea& a = e.area_values[n];
        a.x1 = v[0];
        a.y1 = v[1];
        a.x2 = v[2];
        a.y2 = v[3];
        a.given = 1;
      }
      return;
    }
    case ELS_VEC4: {
      float v[4];
      if (e.vec4_values && sscanf(value, "(%f,%f,%f,%f)", &v[0], &v[1], &v[2], &v[3]) == 4)
        e.vec4_values[n] = ElsVec4{v[0], v[1], v[2], v[3]};
      return;
    }
    case ELS_AREA4: {
      float v[4];
      if (e.area_values && sscanf(value, "(%f,%f,%f,%f)", &v[0], &v[1], &v[2], &v[3]) == 4)
        memcpy(e.area_values[n].values, v, sizeof v);
      return;
    }
    case ELS_INT_LIST: {
      if (!e.int_values || !strchr(value, ',')) return;
      int* row = e.int_values + n * LONGUEUR_DE_LISTE_MAX;
      int k = 0;
      for (const char* p = value; *p && k < LONGUEUR_DE_LISTE_MAX - 1;) {
        row[k++] = atoi(p);
        const char* comma = strchr(p, ',');
        if (!comma) break;
        p = comma + 1;
      }
      row[k] = -1;
      return;
    }
    default: return;
  }
}

// Lines up to one holding an opening brace.
void to_brace(VirtualTextFile* f) {
  char line[LINE];
  while (f->position < f->size) {
    line[0] = 0;
    f->GetS(line, LINE);
    if (holds(line, '{')) return;
  }
}

// Index of the end entry of the table.
int table_end(const els* t) {
  int i = 0;
  while (t[i].type != ELS_END) i++;
  return i;
}

void by_length(std::vector<int>& v, const els* t) {
  std::stable_sort(v.begin(), v.end(),
                   [t](int a, int b) { return strlen(t[a].keyword) > strlen(t[b].keyword); });
}

}  // namespace

void ReadSousGroup(VirtualTextFile* f, const els* t, int sub, int n) {
  std::vector<int> keys;
  int end = table_end(t);
  for (int i = sub + 1; i < end && t[i].type != ELS_SUBGROUP_END; i++) keys.push_back(i);
  to_brace(f);
  char line[LINE], prev[LINE], packed[LINE];
  prev[0] = 0;
  while (f->position < f->size && !holds(prev, '}')) {
    line[0] = 0;
    f->GetS(line, LINE);
    memcpy(prev, line, sizeof prev);
    cut_comment(line);
    squeeze(line, packed);
    for (int k : keys) {
      if (!t[k].keyword || !t[k].keyword[0] || strncmp(packed, t[k].keyword, strlen(t[k].keyword)) != 0) continue;
      if (strchr(line, '=')) store_value(t[k], line, n);
      break;
    }
  }
}

void ReadGroup(VirtualTextFile* f, const els* t, int group) {
  std::vector<int> subs, keys;
  int end = table_end(t);
  for (int i = group + 1; i < end && t[i].type != ELS_GROUP_END; i++) {
    if (t[i].type == ELS_SUBGROUP) {
      subs.push_back(i);
      while (i + 1 < end && t[i + 1].type != ELS_SUBGROUP_END && t[i + 1].type != ELS_GROUP_END) i++;
      if (i + 1 < end && t[i + 1].type == ELS_SUBGROUP_END) i++;
    } else {
      keys.push_back(i);
    }
  }
  by_length(subs, t);
  by_length(keys, t);
  to_brace(f);
  char line[LINE], prev[LINE], packed[LINE];
  prev[0] = 0;
  while (f->position < f->size && !holds(prev, '}')) {
    line[0] = 0;
    f->GetS(line, LINE);
    memcpy(prev, line, sizeof prev);
    cut_comment(line);
    bool taken = false;
    if (!subs.empty() && line[0]) {
      for (int s : subs) {
        if (!t[s].keyword || !strstr(line, t[s].keyword)) continue;
        const char* colon = strchr(line, ':');
        int n = colon ? atoi(colon + 1) : 0;
        ReadSousGroup(f, t, s, n);
        taken = true;
        break;
      }
    }
    if (taken) continue;
    squeeze(line, packed);
    for (int k : keys) {
      if (!t[k].keyword || !t[k].keyword[0] || strncmp(packed, t[k].keyword, strlen(t[k].keyword)) != 0) continue;
      if (strchr(line, '=')) store_value(t[k], line, 0);
      break;
    }
  }
}

void ReadScript(const els* table, const char* path) {
  nlist_chaine_readscript = 0;
  std::vector<int> groups;
  for (int i = 0; table[i].type != ELS_END; i++)
    if (table[i].type == ELS_GROUP && table[i].keyword && table[i].keyword[0]) groups.push_back(i);
  by_length(groups, table);
  VirtualTextFile f;
  if (!f.Open(path, "rb")) return;
  char word[LINE];
  while (f.position < f.size) {
    word[0] = 0;
    f.Scan("%s", word, LINE);
    char* hash = strchr(word, '#');
    if (hash) {
      *hash = 0;
      char rest[LINE];
      f.GetS(rest, LINE);
      continue;
    }
    if (!word[0]) continue;
    for (int g : groups) {
      if (!strstr(word, table[g].keyword)) continue;
      ReadGroup(&f, table, g);
      break;
    }
  }
  f.Free();
}

void FreeScript() {
  for (int i = 0; i < nlist_chaine_readscript; i++) {
    free(list_chaine_readscript[i]);
    list_chaine_readscript[i] = nullptr;
  }
  nlist_chaine_readscript = 0;
}
