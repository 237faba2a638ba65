// Structure types: reading a braced field list, flattening nested structure
// fields into "outer.inner" entries, the entry queries, and finding the
// structure element that a loop block writes through its index.
#include <stdio.h>   // Required for: snprintf(), sscanf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: strlen(), strchr(), memcpy()

#include "script/numeric.h"  // Required for: all_digits()
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"
#include "script/wordscan.h"

namespace {

char* copy_range(const char* s, int n) {
  char* t = static_cast<char*>(malloc(size_t(n) + 1));
  if (!t) return nullptr;
  memcpy(t, s, size_t(n));
  t[n] = 0;
  return t;
}

// Cuts the comments of a line: at its first number sign, and at its first
// slash when a second one follows.
void cut_comments(char* line) {
  int h = ScriptOutsideQuotes(line, '#', 0);
  if (h >= 0) line[h] = 0;
  int s = ScriptOutsideQuotes(line, '/', 0);
  if (s >= 0 && line[s + 1] == '/') line[s] = 0;
}

void remove_blanks(char* s) {
  int w = 0;
  for (int i = 0; s[i]; i++)
    if (s[i] != ' ' && s[i] != '\t') s[w++] = s[i];
  s[w] = 0;
}

struct Reader {
  UDStructure* st;
  const char* line;
  bool fail(const char* message) {
    AddDebug2(message, line);
    return false;
  }
  // Room for one more entry.
  bool room() {
    if (st->nfields >= MAX_STRUCT_ENTRIES)
      return fail("structures are limited to 256 fields and derivates...");
    return true;
  }
  bool add(char* field, int type, int count) {
    if (!field) return fail("field syntax error...");
    if (!room()) {
      free(field);
      return false;
    }
    if (!st->NewData(field, type, count)) {
      free(field);
      return fail("structures are limited to 256 fields and derivates...");
    }
    return true;
  }
  bool add_header(char* field, int index, int count) {
    if (!field) return fail("field syntax error...");
    if (!room()) {
      free(field);
      return false;
    }
    if (!st->NewDataStruct(field, index, count)) {
      free(field);
      return fail("structures are limited to 256 fields and derivates...");
    }
    return true;
  }
};

// The names of "type a,b;" lines: the last blank-free word before the
// semicolon, split at commas. Calls each(name) for each. 0 when all were
// taken, 1 for an empty name, 2 when each refused one (it has reported).
template <class Each>
int each_name(const char* line, int semi, Each each) {
  char buf[LINE_CAPACITY + 1];
  snprintf(buf, sizeof buf, "%.*s;", semi, line);
  int start = RSScript::rs_str_return_ptr_left_char(buf, ';');
  char word[LINE_CAPACITY];
  snprintf(word, sizeof word, "%.*s", semi - start, line + start);
  char* p = word;
  for (;;) {
    char* comma = strchr(p, ',');
    if (comma) *comma = 0;
    remove_blanks(p);
    if (!*p) return 1;
    if (!each(p)) return 2;
    if (!comma) return 0;
    p = comma + 1;
  }
}

}  // namespace

bool UDStructure::ReadStructureFromFile(const char* type_name, VirtualTextFile* file, Program* owner) {
  program = owner;
  free(name);
  name = copy_range(type_name, int(strlen(type_name)));
  char line[LINE_CAPACITY];
  line[0] = 0;
  while (file->position < file->size) {
    line[0] = 0;
    file->GetS(line, sizeof line);
    if (RSScript::rs_str_is_begin(line)) break;
  }
  line[0] = 0;
  while (file->position < file->size && !RSScript::rs_str_is_end(line)) {
    line[0] = 0;
    file->GetS(line, sizeof line);
    position_in_script_debug = file->lines - 1;
    cut_comments(line);
    Reader r{this, line};

    // Fields of a structure type.
    int types_count = owner ? owner->nstructs : 0;
    for (int t = 0; t < types_count && t < MAX_STRUCTURES; t++) {
      const UDStructure& nested = owner->structs[t];
      if (&nested == this || !nested.name) continue;
      char word[LINE_CAPACITY + 2];
      snprintf(word, sizeof word, "%s ", nested.name);
      if (!ScriptHasWord(line, word)) continue;
      int semi = RSScript::rs_str_char(line, ';');
      if (semi < 0) return r.fail("field syntax error...");
      if (RSScript::rs_str_char(line, '[') >= 0 && RSScript::rs_str_char(line, '[') < semi)
        return r.fail("structure arrays not allowed...");
      int got = each_name(line, semi, [&](const char* n) {
        if (!r.add_header(copy_range(n, int(strlen(n))), t, nested.nfields)) return false;
        for (int k = 0; k < nested.nfields; k++) {
          char full[2 * LINE_CAPACITY];
          snprintf(full, sizeof full, "%s.%s", n, nested.names[k] ? nested.names[k] : "");
          int type = nested.types[k];
          if (type == VAR_INT || type == VAR_FLOAT) {
            if (!r.add(copy_range(full, int(strlen(full))), type, nested.counts[k])) return false;
          } else if (type == VAR_STRING) {
            return r.fail("char Strings can not be subclassed...");
          } else if (type == VAR_INT_ARRAY || type == VAR_FLOAT_ARRAY) {
            return r.fail("arrays can not be subclassed...");
          } else if (type == 128 + STRUCT_VECTOR || type == 128 + STRUCT_MATRIX) {
            if (!r.add_header(copy_range(full, int(strlen(full))), type - 128, owner->structs[type - 128].nfields))
              return false;
          }
        }
        return true;
      });
      if (got == 1) return r.fail("field syntax error...");
      if (got == 2) return false;
    }

    if (ScriptHasWord(line, "char ")) {
      int semi = RSScript::rs_str_char(line, ';');
      if (semi < 0) return r.fail("field syntax error...");
      int bracket = RSScript::rs_str_char(line, '[');
      if (bracket < 0) return r.fail("field syntax error only static chars allowed...");
      char cut_line[LINE_CAPACITY + 1];
      snprintf(cut_line, sizeof cut_line, "%.*s;", semi, line);
      int start = RSScript::rs_str_return_ptr_left_char(cut_line, ';');
      char field[LINE_CAPACITY];
      snprintf(field, sizeof field, "%.*s", semi - start > 0 ? semi - start : 0, line + start);
      char* cut = strchr(field, '[');
      if (cut) *cut = 0;
      remove_blanks(field);
      if (!field[0]) return r.fail("field syntax error...");
      int n = 0;
      if (sscanf(line + bracket + 1, "%d", &n) != 1 || n < 1 || n > MAX_ARRAY_ELEMENTS)
        return r.fail("field syntax error only static chars allowed...");
      n = (n + 3) & ~3;
      if (!r.add(copy_range(field, int(strlen(field))), VAR_STRING, n)) return false;
    }
    for (int pass = 0; pass < 2; pass++) {
      const char* word = pass == 0 ? "float " : "int ";
      int scalar = pass == 0 ? VAR_FLOAT : VAR_INT;
      int array = pass == 0 ? VAR_FLOAT_ARRAY : VAR_INT_ARRAY;
      if (!ScriptHasWord(line, word)) continue;
      int semi = RSScript::rs_str_char(line, ';');
      if (semi < 0) return r.fail("field syntax error...");
      int bracket = RSScript::rs_str_char(line, '[');
      if (bracket < 0) {
        int got = each_name(line, semi, [&](const char* n) { return r.add(copy_range(n, int(strlen(n))), scalar, 1); });
        if (got == 1) return r.fail("field syntax error...");
        if (got == 2) return false;
      } else {
        char cut_line[LINE_CAPACITY + 1];
        snprintf(cut_line, sizeof cut_line, "%.*s;", semi, line);
        int start = RSScript::rs_str_return_ptr_left_char(cut_line, ';');
        char field[LINE_CAPACITY];
        snprintf(field, sizeof field, "%.*s", semi - start > 0 ? semi - start : 0, line + start);
        char* cut = strchr(field, '[');
        if (cut) *cut = 0;
        remove_blanks(field);
        if (!field[0]) return r.fail("field syntax error...");
        int n = 0;
        if (sscanf(line + bracket + 1, "%d", &n) != 1 || n < 1 || n > MAX_ARRAY_ELEMENTS)
          return r.fail("field syntax error...");
        if (!r.add(copy_range(field, int(strlen(field))), array, n)) return false;
      }
    }
  }
  return true;
}

namespace {

// Whether a line (blanks removed) assigns to a field of name[index], with the
// text before the point free of operators, parentheses and semicolons; the
// element text goes to out (capacity bytes).
bool element_assigned(const char* line, const char* index_name, char* out, size_t capacity) {
  const char* dot = strchr(line, '.');
  if (!dot) return false;
  const size_t before = size_t(dot - line);
  if (before < 4 || before >= capacity || line[before - 1] != ']') return false;
  for (size_t i = 0; i < before; i++)
    if (strchr("=;()/+%-&|*", line[i])) return false;
  const char* open = static_cast<const char*>(memchr(line, '[', before));
  if (!open || open == line) return false;
  const size_t index_length = before - 1 - size_t(open + 1 - line);
  if (strlen(index_name) != index_length || strncmp(open + 1, index_name, index_length) != 0) return false;
  // The field, then an assignment operator.
  const char* field = dot + 1;
  const size_t n = strcspn(field, "=+-*/;(");
  if (n == 0) return false;
  const char* op = field + n;
  const bool assigns = (op[0] == '=' && op[1] != '=') || (strchr("+-*/", op[0]) && op[1] == '=') ||
                       (op[0] == '+' && op[1] == '+') || (op[0] == '-' && op[1] == '-');
  if (!assigns) return false;
  memcpy(out, line, before);
  out[before] = 0;
  return true;
}

}  // namespace

char* RSScript::OptimizeStruct(VirtualTextFile* file, const char* index_name) {
  if (!file || !index_name || !index_name[0] || all_digits(index_name) || !work_text[0]) return nullptr;
  const int position = file->position, lines = file->lines;
  char line[LINE_CAPACITY];
  bool opened = false;
  while (file->position < file->size) {
    line[0] = 0;
    file->GetS(line, sizeof line);
    if (rs_str_is_begin(line)) {
      opened = true;
      break;
    }
  }
  // A block closed on its own opening line holds nothing to look at.
  if (opened && !rs_str_is_end(line)) {
    while (file->position < file->size) {
      line[0] = 0;
      file->GetS(line, sizeof line);
      if (rs_str_is_end(line)) break;
      rs_str_clean(line);
      if (element_assigned(line, index_name, work_text[0], RS_WORK)) return work_text[0];
    }
  }
  file->position = position;
  file->lines = lines;
  return nullptr;
}
