// Program reader: the top level of a script text, line by line: includes,
// defines and classes, structure types and structure variables, global
// declarations and function headers whose bodies the body reader takes.
#include <stdio.h>     // Required for: fread(), snprintf()
#include <stdlib.h>    // Required for: malloc(), free(), atoi()
#include <string.h>    // Required for: strlen(), strchr(), strstr(), memcpy(), strcmp()

#include <initializer_list>  // Required for: the loop over the entry functions
#include <string>

#include "foundation/globals.h"
#include "foundation/regularfile.h"  // Required for: OpenUnderFolder()
#include "foundation/text.h"
#include "script/definetable.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"
#include "script/wordscan.h"

IncludeLoader methodGetDataInclude = DefaultIncludeLoader;

char* DefaultIncludeLoader(const char* name, int* length) {
  char path[VELMORA_PATH_SIZE];
  if (!name || snprintf(path, sizeof path, "%s", name) >= int(sizeof path)) return nullptr;
  str_parse_slash(path);
  long long n = 0;
  FILE* f = OpenUnderFolder(current_path, path, &n);
  if (!f) return nullptr;
  if (n > MAX_SCRIPT_TEXT) {
    fclose(f);
    return nullptr;
  }
  char* out = static_cast<char*>(malloc(size_t(n) + 3));
  if (!out) {
    fclose(f);
    return nullptr;
  }
  out[0] = '\r';
  out[1] = '\n';
  size_t got = n ? fread(out + 2, 1, size_t(n), f) : 0;
  fclose(f);
  if (got != size_t(n)) {
    free(out);
    return nullptr;
  }
  out[n + 2] = 0;
  bool dq = false, ap = false;
  for (long i = 2; i < n + 2; i++) {
    char c = out[i];
    if (c == '"' && !ap) dq = !dq;
    else if (c == '\'' && !dq) ap = !ap;
    else if (c == '$' && !dq && !ap) out[i] = '"';
  }
  if (length) *length = int(n + 2);
  return out;
}

namespace {

void skip_blanks(const char* s, int* p) {
  while (s[*p] == ' ' || s[*p] == '\t') (*p)++;
}

// What the top level does with a line.
enum LineKind {
  LINE_INCLUDE,
  LINE_DEFINE,
  LINE_CLASS,
  LINE_STRUCTURE,
  LINE_DECLARATION,
  LINE_NOTHING,  // empty, a brace, a semicolon
  LINE_UNKNOWN,  // "definition syntax error..."
  LINE_HEADER,
};

class TopReader {
 public:
  TopReader(Program* p, VirtualTextFile* f) : p(p), f(f), defines(f) {}
  bool Read();

 private:
  Program* p;
  VirtualTextFile* f;
  DefineTable defines;
  char prev[LINE_CAPACITY] = {};

  bool Lines();
  void CutComments(char* line) const;
  LineKind Kind(const char* line) const;
  bool TakeDeferred();
  void Include(const char* line);
  void Define(const char* line, const char* keyword, const char* message);
  bool Structure(char* line);
  bool Header(char* line);
};

void TopReader::Include(const char* line) {
  char* name = p->rs_str_return_guillemet(line);
  char file_name[LINE_CAPACITY];
  ScriptCopyText(file_name, sizeof file_name, name ? name : "");
  int after_line = f->position, after_lines = f->lines;
  int length = 0;
  char* text = nullptr;
  if (name && p->includes_read < MAX_INCLUDES) text = methodGetDataInclude(file_name, &length);
  if (!text) {
    AddDebug("Error include file", file_name);
    return;
  }
  p->includes_read++;
  f->position = f->mark;
  f->lines = f->mark_lines;
  int done = int64_t(f->size) + length > MAX_SCRIPT_TEXT ? -1 : f->Replace(line, text, 1);
  free(text);
  defines.Forget();
  if (done != 1) {
    // Nothing was replaced: the include line is not read again.
    if (done < 0) AddDebug("Error include file", file_name);
    f->position = after_line;
    f->lines = after_lines;
  }
}

void TopReader::Define(const char* line, const char* keyword, const char* message) {
  const char* at = strstr(line, keyword);
  int pos = int(at - line) + int(strlen(keyword));
  int start = pos;
  skip_blanks(line, &pos);
  if (pos == start) AddDebug(message, "");
  int name_end = pos;
  while (line[name_end] && line[name_end] != ' ' && line[name_end] != '\t') name_end++;
  if (!line[name_end]) AddDebug(message, "");
  char name[LINE_CAPACITY];
  snprintf(name, sizeof name, "%.*s", name_end - pos, line + pos);
  int value_start = name_end;
  skip_blanks(line, &value_start);
  if (!name[0]) return;
  int plain = p->viewer_reader;
  int done = p->replace_each_define ? f->Replace(name, line + value_start, plain)
                                    : defines.Define(name, line + value_start, plain);
  if (done < 0) AddDebug(message, "");
}

bool TopReader::Structure(char* line) {
  if (ScriptOutsideQuotes(line, ';') < 0) {
    RSScript::rs_str_clean(line);
    const char* type_name = strlen(line) > 6 ? line + 6 : "";
    if (p->nstructs >= MAX_STRUCTURES) {
      // The body is read into a record of its own and dropped.
      AddDebug2("too many structures...", line);
      UDStructure* spare = new UDStructure();
      spare->ReadStructureFromFile(type_name, f, p);
      spare->Free();
      delete spare;
      return true;
    }
    UDStructure& s = p->structs[p->nstructs];
    if (s.ReadStructureFromFile(type_name, f, p)) p->nstructs++;
    else s.Free();
    return true;
  }
  int semi = RSScript::rs_str_char(line, ';');
  line[semi + 1] = 0;
  int start = RSScript::rs_str_return_ptr_left_char_nostar(line, ';');
  char var[LINE_CAPACITY];
  snprintf(var, sizeof var, "%.*s", semi - start, line + start);
  int count = 1, count2 = 0;
  if (strchr(var, '[')) {
    char* first = p->rs_str_return_crochets(var);
    char first_text[LINE_CAPACITY];
    ScriptCopyText(first_text, sizeof first_text, first ? first : "");
    count = validdefarray(first_text) ? atoi(first_text) : 0;
    char* second = p->rs_str_return_crochets_dim2(var);
    if (second) {
      count2 = validdefarray(second) ? atoi(second) : 0;
    } else if (validdefarray(first_text) && strpbrk(first_text, "+-*/")) {
      count = RSScript::evalueexpressionsimple(first_text, 0, int(strlen(first_text)));
    }
    if (count < 1 || (second && count2 < 1)) {
      AddDebug2("error defining struct array...", line);
      return false;
    }
    *strchr(var, '[') = 0;
  }
  RSScript::rs_str_clean(var);
  if (p->FindGlobal(var) >= 0) {
    AddDebug("redefinition of global variable", var);
    return false;
  }
  char head[LINE_CAPACITY];
  snprintf(head, sizeof head, "%.*s", start, line);
  int end = int(strlen(head));
  while (end > 0 && (head[end - 1] == ' ' || head[end - 1] == '\t')) end--;
  head[end] = ';';
  head[end + 1] = 0;
  int tstart = RSScript::rs_str_return_ptr_left_char(head, ';');
  char type_name[LINE_CAPACITY];
  snprintf(type_name, sizeof type_name, "%.*s", end - tstart, head + tstart);
  if (count2 != 0) p->NewStruct1(var, type_name, count, count2);
  else p->NewStruct(var, type_name, count);
  return true;
}

bool TopReader::Header(char* line) {
  int start = RSScript::rs_str_return_ptr_left_char(line, '(');
  if (start == 0) {
    AddDebug("error definition function...", line);
    return true;
  }
  char header[LINE_CAPACITY];
  snprintf(header, sizeof header, "%.*s", start, line);
  bool is_parallel = ScriptHasWord(header, "parallel");
  bool is_float = ScriptHasWord(header, "float");
  bool is_int = ScriptHasWord(header, "int");
  bool is_void = ScriptHasWord(header, "void");
  if (!is_parallel && !is_float && !is_int && !is_void) {
    AddDebug("error definition function...", line);
    return true;
  }
  int return_type = is_float ? 2 : is_int ? 1 : 0;
  int returns_value = (is_int || is_float) && !is_parallel ? 1 : 0;
  const char* open_paren = strchr(line + start, '(');
  char name[LINE_CAPACITY];
  snprintf(name, sizeof name, "%.*s", int(open_paren - (line + start)), line + start);

  Fonction* fn = nullptr;
  bool entry = false;
  char params_text[LINE_CAPACITY];
  params_text[0] = 0;
  const char* params = nullptr;
  for (Fonction** slot : {&p->loop, &p->open, &p->close}) {
    const char* entry_name = slot == &p->loop ? "LOOP" : slot == &p->open ? "OPEN" : "CLOSE";
    if (strcmp(name, entry_name) != 0) continue;
    if (*slot) {
      (*slot)->Release();
      delete *slot;
    }
    fn = *slot = new Fonction();
    fn->InitName(entry_name);
    entry = true;
  }
  if (!entry) {
    char* inside = p->rs_str_parentheses_return_str3(line);
    if (inside) {
      ScriptCopyText(params_text, sizeof params_text, inside);
      params = params_text;
    } else {
      AddDebug2("error function definition...", line);
    }
    RSScript::rs_str_clean2(line);
    start = RSScript::rs_str_return_ptr_left_char(line, '(');
    open_paren = strchr(line + start, '(');
    if (!open_paren) open_paren = line + start;
    snprintf(name, sizeof name, "%.*s", int(open_paren - (line + start)), line + start);
    int count = 0;
    for (Fonction* g = p->functions; g; g = g->next) count++;
    if (count >= MAX_FUNCTIONS) {
      AddDebug2("too many functions...", line);
      return false;
    }
    fn = p->CreateFAnnexes(name, returns_value);
    p->nfunctions++;
    if (is_parallel) {
      if (params && params[0]) AddDebug2("parallels can not have parameters...", line);
      fn->parallel = 1;
    }
  }
  fn->returns_value = returns_value;
  fn->return_type = return_type;
  fn->CloneRSS(p);
  fn->structs = p->structs;
  fn->nstructs = &p->nstructs;
  fn->globals = p->globals;
  fn->nglobals = p->nglobals;
  fn->program = p;
  if (!fn->ReadFonctionFromFile(f, params)) return false;
  SetFnDebug("main code");
  return true;
}

// The cuts of a line: a number sign outside quotes ends it unless the line is a
// directive, and so does a double slash at its first slash.
void TopReader::CutComments(char* line) const {
  bool directive = ScriptHasWord(line, "#define") ||
                   (!p->viewer_reader && (ScriptHasWord(line, "#class") || ScriptHasWord(line, "#include")));
  if (!directive) {
    int h = ScriptOutsideQuotes(line, '#');
    if (h >= 0) line[h] = 0;
  }
  int sl = ScriptOutsideQuotes(line, '/');
  if (sl >= 0 && line[sl + 1] == '/') line[sl] = 0;
}

LineKind TopReader::Kind(const char* line) const {
  if (!p->viewer_reader && ScriptHasWord(line, "#include")) return LINE_INCLUDE;
  if (ScriptHasWord(line, "#define")) return LINE_DEFINE;
  if (!p->viewer_reader && ScriptHasWord(line, "#class")) return LINE_CLASS;
  if (ScriptHasWord(line, "struct") && !strchr(line, '(') && !strchr(line, ')')) return LINE_STRUCTURE;
  if (ScriptOutsideQuotes(line, '(') >= 0) return LINE_HEADER;
  if (Definition(line)) return LINE_DECLARATION;
  if (ScriptHasWord(line, "struct") || RSScript::rs_str_text_void(line) || RSScript::rs_str_is_end(line) ||
      RSScript::rs_str_is_begin(line) || strcmp(line, ";") == 0)
    return LINE_NOTHING;
  return LINE_UNKNOWN;
}

// With definitions not yet written into the text, a definition or an empty
// line is read as they leave it, and the text stays as it is. False for any
// other line: the definitions must be written before it is read.
bool TopReader::TakeDeferred() {
  const std::string* whole = defines.Peek();
  if (!whole) return false;
  char line[LINE_CAPACITY];
  ScriptCopyText(line, sizeof line, whole->c_str());
  CutComments(line);
  if (line[0] && RSScript::BadUseFunction(line)) return false;
  LineKind kind = Kind(line);
  if (kind != LINE_DEFINE && kind != LINE_CLASS && (kind != LINE_NOTHING || RSScript::rs_str_is_end(line)))
    return false;
  f->mark = f->position;
  f->mark_lines = f->lines;
  defines.Take();
  ScriptCopyText(prev, sizeof prev, line);
  position_in_script_debug = f->lines - 1;
  if (kind == LINE_DEFINE) Define(line, "#define", "error in define");
  else if (kind == LINE_CLASS) Define(line, "#class", "error in class define");
  return true;
}

bool TopReader::Read() {
  p->nfunctions = 0;
  p->includes_read = 0;
  p->InitTabStrings();
  if (!p->scratch_ops) {
    // Storage only: a record is made when an operation first reaches it
    // (AddOperation2), so a short script touches few of the 4096.
    p->scratch_ops = static_cast<OperationScaned*>(::operator new[](sizeof(OperationScaned) * MAX_OPERATIONS));
    p->scratch_high = 0;
  }
  SetFnDebug("main code");
  char line[LINE_CAPACITY];
  while (f->position < f->size) {
    line[0] = 0;
    f->GetS(line, sizeof line);
    if (RSScript::rs_str_is_begin(line)) {
      ScriptCopyText(prev, sizeof prev, line);
      break;
    }
  }
  bool whole = Lines();
  // The text holds every definition, as it does when each is written at once.
  defines.Flush();
  if (!whole) return false;
  delete[] p->scratch_ops;
  p->scratch_ops = nullptr;
  return list_debug_strings.Count() == 0;
}

// The lines after the opening brace; false when a fault ends the read.
bool TopReader::Lines() {
  char line[LINE_CAPACITY];
  while (f->position < f->size && !RSScript::rs_str_is_end(prev)) {
    if (defines.Pending()) {
      if (TakeDeferred()) continue;
      defines.Flush();
    }
    f->mark = f->position;
    f->mark_lines = f->lines;
    line[0] = 0;
    f->GetS(line, sizeof line);
    CutComments(line);
    ScriptCopyText(prev, sizeof prev, line);
    position_in_script_debug = f->lines - 1;
    if (line[0]) {
      int bad = RSScript::BadUseFunction(line);
      if (bad) {
        const char* m = RSScript::BadUseMessage(bad);
        if (m) AddDebug(m, "");
        return false;
      }
    }
    switch (Kind(line)) {
      case LINE_INCLUDE: Include(line); break;
      case LINE_DEFINE: Define(line, "#define", "error in define"); break;
      case LINE_CLASS: Define(line, "#class", "error in class define"); break;
      case LINE_STRUCTURE:
        if (!Structure(line)) return false;
        break;
      case LINE_DECLARATION:
        if (strstr(line, "sizeof")) {
          AddDebug2("you can not use 'sizeof' here...", line);
        } else {
          rs_program_get_def(f, p);
          prev[0] = 0;
        }
        break;
      case LINE_NOTHING: break;
      case LINE_UNKNOWN: AddDebug2("definition syntax error...", line); break;
      case LINE_HEADER:
        if (!Header(line)) return false;
        break;
    }
  }
  return true;
}

}  // namespace

bool Program::ReadProgramFromFile(VirtualTextFile* file) {
  if (!file || file->kind != VTF_MEMORY) return list_debug_strings.Count() == 0;
  TopReader reader(this, file);
  return reader.Read();
}
