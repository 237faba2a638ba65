// Script editor language services: the line rebuild (line table, block comments,
// the function holding the cursor, structure, "#define" and "#class" names,
// sections, declared functions), the word classifier, the built-in name tables,
// completion entries with their tutorial descriptions, and go-to-declaration.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "editor/text/edit.h"
#include "editor/text/edittextfns.h"
#include "editor/text/variant.h"
#include "foundation/globals.h"
#include "foundation/regularfile.h"  // Required for: OpenRegularFile()
#include "script/rsscript.h"
#include "script/translation.h"

char innerfn[32][33];

// The name tables of the colouring as one lookup: a word and the tables that
// hold it, made again after formatText.
enum {
  WORD_DEFINE = 1,    // a "#define" name
  WORD_DEFINE_F = 2,  // a "#define" name with "f" appended
  WORD_CLASS = 4,     // a "#class" name or that name with "f"
  WORD_FUNCTION = 8,  // a function declared in the text
  WORD_API_FUNCTION = 16,
  WORD_API_CONSTANT = 32,
  WORD_STRUCT = 64,
};

struct EditWordIndex {
  std::unordered_map<std::string, unsigned char> words;
  std::unordered_set<std::string> called;  // completion entries of kind 1 or 2
  bool stale = true;                       // the text's tables changed (formatText)
  const TranslationVars* api = nullptr;
  int apiFunctions = -1, apiConstants = -1, variant = -1;
};

const char* const innerfunctions[32] = {
    "float acos(float val)", "float asin(float val)", "float sinp(float ang)", "float cosp(float ang)",
    "float sinq(float ang)", "float cosq(float ang)", "float sin(float ang)", "float cos(float ang)",
    "float sqrt(float val)", "char* alloc(int size)", "char* malloc(int size)", "char* stralloc(int size)",
    "char* newstring(int size)", "void memset(char* ptr,int value,int nb)", "void memcpy(char* dest,char* src,int nb)",
    "void free(char* ptr)", "int strlen(char* s)", "void strcpy(char* dest,char* src)", "int strcmp(char* a,char* b)",
    "int strmatch(char* a,char* m)", "void strconcat(char* dest,char* src,int nb)",
    "void strncpy(char* dest,char* src1,int nb1,char* src2,int nb2)", "void sprintf(char *dest,char *format,...)",
    "void sprint(char *dest,char *format,...)", "void sscan(char *src,char *format,...)",
    "void sscanf(char *src,char *format,...)", "int strchar(char* s,int c)", "void strparentheses(char* dest,char* src)",
    "void strguillemets(char* dest,char* src)", "void strapostrophes(char* dest,char* src)",
    "void strcrochets(char* dest,char* src)", "void strcpyofs(char* dest,char* src,int ofs)",
};

const char* const str_methods[26] = {
    " Init(float x,float y,float z)", " Id()", " Zero()", " Translation(float x,float y,float z)",
    " Rotation(float x,float y,float z)", " RotationDegrees(float x,float y,float z)",
    " MulTranslation(float x,float y,float z)", " MulRotation(float x,float y,float z)",
    " MulRotationDegrees(float x,float y,float z)", " MulScaling(float x,float y,float z)",
    " Scaling(float x,float y,float z)", " DirectionX(float x,float y,float z)", " DirectionY(float x,float y,float z)",
    " DirectionZ(float x,float y,float z)", " Transform(float rx,float ry,float rz,float x,float y,float z)",
    " TransformDegrees(float rx,float ry,float rz,float x,float y,float z)",
    " TransformDirectionX(float x,float y,float z,float dirx,float diry,float dirz)",
    " TransformDirectionY(float x,float y,float z,float dirx,float diry,float dirz)",
    " TransformDirectionZ(float x,float y,float z,float dirx,float diry,float dirz)",
    " Reflection(float a,float b,float c,float d)",
    " Projection(float x,float y,float z,float w,float a,float b,float c,float d)", " Load()", " Peek()", " Poke()",
    " Set()", " Blt()",
};

namespace {

bool Glimpse() { return EDIT_VARIANT == EDIT_VARIANT_GLIMPSE; }
int InnerCount() { return Glimpse() ? 31 : 32; }

// The name of a signature: the identifier before its last "(", cut at the first "(".
void SignatureName(const char* sig, char* out, int size) {
  int s = RSScript::rs_str_return_ptr_left_char(sig, '(');
  int n = 0;
  while (sig[s + n] && sig[s + n] != '(' && n < size - 1) ++n;
  memcpy(out, sig + s, (size_t)n);
  out[n] = 0;
}

// Copy of one line (up to its newline), cut at 1,023 characters.
void LineCopy(const char* start, int length, char* out) {
  int n = length < EDIT_LINE_SIZE - 1 ? length : EDIT_LINE_SIZE - 1;
  memcpy(out, start, (size_t)n);
  out[n] = 0;
}

// Cut at the first "#", then at the first "/" when a "/" follows it.
void CleanLine(char* line) {
  char* h = strchr(line, '#');
  if (h) *h = 0;
  char* s = strchr(line, '/');
  if (s && s[1] == '/') *s = 0;
}

// Whether s occurs outside double-quoted parts (anywhere when quotes are ignored).
bool HoldsOutsideQuotes(const char* line, const char* s, bool quotes) {
  if (!quotes) return strstr(line, s) != nullptr;
  return _str_match(line, s) >= 0;
}

bool Holds(const char* line, const char* s) { return strstr(line, s) != nullptr; }

char* Dup(const char* s) {
  size_t n = strlen(s);
  char* d = (char*)malloc(n + 1);
  if (d) memcpy(d, s, n + 1);
  return d;
}

void AddName(NameTable* t, const char* name) {
  int n = (int)strlen(name);
  if (n == 0 || n >= EDIT_NAME_SIZE || t->count >= EDIT_MAX_NAMES) return;
  for (int i = 0; i < t->count; ++i)
    if (!strcmp(t->names[i], name)) return;
  strcpy(t->names[t->count], name);
  t->lengths[t->count++] = (unsigned short)n;
}

bool InTable(const NameTable* t, const char* word) {
  int n = (int)strlen(word);
  for (int i = 0; i < t->count; ++i)
    if (t->lengths[i] == n && !strcmp(t->names[i], word)) return true;
  return false;
}

// Characters of note on a line: the rebuild looks closer only at lines that hold them.
enum {
  LINE_HASH = 1, LINE_POPEN = 2, LINE_PCLOSE = 4, LINE_BOPEN = 8, LINE_BCLOSE = 16, LINE_STAR = 32, LINE_SLASH = 64,
  LINE_S = 128,
};
struct LineFlagTable {
  unsigned char bits[256] = {};
  LineFlagTable() {
    bits[(unsigned char)'#'] = LINE_HASH, bits[(unsigned char)'('] = LINE_POPEN;
    bits[(unsigned char)')'] = LINE_PCLOSE, bits[(unsigned char)'{'] = LINE_BOPEN;
    bits[(unsigned char)'}'] = LINE_BCLOSE, bits[(unsigned char)'*'] = LINE_STAR;
    bits[(unsigned char)'/'] = LINE_SLASH, bits[(unsigned char)'s'] = LINE_S;
  }
};
const LineFlagTable FLAGS;

}  // namespace

void Edit::ConvertInner() {
  memset(innerfn, 0, sizeof innerfn);
  for (int i = 0; i < InnerCount(); ++i) SignatureName(innerfunctions[i], innerfn[i], Glimpse() ? 32 : 33);
}

int Edit::numinnerfn(const char* word) {
  for (int i = 0; i < InnerCount(); ++i)
    if (innerfn[i][0] && !strcmp(innerfn[i], word)) return i;
  return -1;
}

char* Edit::isFUNC(const char* line) {
  char l[EDIT_LINE_SIZE];
  LineCopy(line, (int)strlen(line), l);
  CleanLine(l);
  if (!(_str_match(l, "void ") >= 0 || _str_match(l, "int ") >= 0 || _str_match(l, "float ") >= 0)) return nullptr;
  if (RSScript::rs_str_char_gui(l, '(') < 0) return nullptr;
  strcpy(funcHeader, l);
  return funcHeader;
}

int Edit::isBEGIN(const char* line) {
  char l[EDIT_LINE_SIZE];
  LineCopy(line, (int)strlen(line), l);
  CleanLine(l);
  return strchr(l, '{') != nullptr;
}

int Edit::isEND(const char* line) {
  char l[EDIT_LINE_SIZE];
  LineCopy(line, (int)strlen(line), l);
  CleanLine(l);
  return strchr(l, '}') != nullptr;
}

void Edit::freeDeclarations() {
  if (wordIndex) wordIndex->stale = true;
  for (int i = 0; i < functionNameCount; ++i) {
    free(functionNames[i]);
    free(functionParams[i]);
    functionNames[i] = functionParams[i] = nullptr;
  }
  functionNameCount = 0;
  for (int i = 0; i < sectionCount; ++i) {
    free(sectionLabels[i]);
    sectionLabels[i] = nullptr;
  }
  sectionCount = 0;
}

// Block comments and the function that holds the cursor, over the line table.
void Edit::localize() {
  currentFunction[0] = 0;
  if (Glimpse()) return;
  int depth = 0;
  char l[EDIT_LINE_SIZE];
  for (int i = 0; i < lineCount; ++i) {
    if (lineInComment[i]) continue;
    const int f = lineFlags[i];
    if (f & (LINE_BOPEN | LINE_BCLOSE)) {
      LineCopy(lineStart[i], lineLength[i], l);
      CleanLine(l);
      if (strchr(l, '{')) ++depth;
      if (strchr(l, '}')) --depth;
    }
    if (depth == 0 && (f & LINE_POPEN) && lineStart[i] - text <= cursorOffset) {
      LineCopy(lineStart[i], lineLength[i], l);
      if (isFUNC(l)) strcpy(currentFunction, funcHeader);
    }
  }
}

void Edit::formatText() {
  const bool glimpse = Glimpse();
  const bool quotes = !glimpse;
  currentFunction[0] = 0;
  structNames->count = 0;
  longestLine = 0;
  lineCount = 0;
  textLength = (int)strlen(text);
  const int cap = lineCapacity() - 1;
  bool inComment = false;
  int longest = 0;
  char l[EDIT_LINE_SIZE];
  for (int pos = 0;;) {
    int len = 0, f = 0;
    for (unsigned char c; (c = (unsigned char)text[pos + len]) && c != '\n'; ++len) f |= FLAGS.bits[c];
    if (lineCount < cap) {
      const int i = lineCount++;
      lineStart[i] = text + pos;
      lineLength[i] = len;
      lineFlags[i] = (unsigned short)f;
      bool lineIn = inComment;
      const bool marks = (f & (LINE_STAR | LINE_SLASH)) == (LINE_STAR | LINE_SLASH);
      if (marks || (f & LINE_S)) LineCopy(text + pos, len, l);
      if (marks) {
        if (HoldsOutsideQuotes(l, "/*", quotes) && !HoldsOutsideQuotes(l, "//*", quotes)) inComment = true;
        if (HoldsOutsideQuotes(l, "*/", quotes)) inComment = false, lineIn = false;
      }
      lineInComment[i] = lineIn;
      const char* st = (f & LINE_S) ? strstr(l, "struct") : nullptr;
      int at = !st ? -1 : quotes ? _str_match(l, "struct") : (int)(st - l) + 6;
      if (at >= 0) {
        char rest[EDIT_LINE_SIZE];
        strcpy(rest, l + at);
        _str_clean(rest);
        AddName(structNames, rest);
      }
      if (len > longest) longest = len;
      if (cursorOffset >= pos && cursorOffset <= pos + len) {
        cursorLine = i;
        cursorColumn = cursorOffset - pos;
      }
    }
    if (!text[pos + len]) break;
    pos += len + 1;
  }
  lineStart[lineCount] = text + textLength;
  lineLength[lineCount] = 0;
  localize();
  longestLine = longest + 16;
  if (cursorLine + extraRows >= firstLine + visibleLines) firstLine = cursorLine + extraRows - visibleLines;
  if (firstLine < 0) firstLine = 0;

  defineList.Free();
  classList.Free();
  freeDeclarations();
  if (!glimpse) {
    static const char* const MARK[3][2] = {{"OPEN()", "[OPEN]"}, {"LOOP()", "[LOOP]"}, {"CLOSE()", "[CLOSE]"}};
    for (int i = 0; i < lineCount; ++i) {
      if ((lineFlags[i] & (LINE_POPEN | LINE_PCLOSE)) != (LINE_POPEN | LINE_PCLOSE)) continue;
      LineCopy(lineStart[i], lineLength[i], l);
      for (const auto& m : MARK)
        if (Holds(l, m[0]) && sectionCount < EDIT_MAX_SECTIONS) {
          sectionLines[sectionCount] = i;
          sectionDepths[sectionCount] = 0;
          sectionLabels[sectionCount++] = Dup(m[1]);
        }
    }
  }
  int depth = 0, braces = 0;
  for (int i = 0; i < lineCount; ++i) {
    if (!(lineFlags[i] & (LINE_HASH | LINE_POPEN | LINE_BOPEN | LINE_BCLOSE))) continue;  // nothing to note
    LineCopy(lineStart[i], lineLength[i], l);
    char code[EDIT_LINE_SIZE];
    strcpy(code, l);
    char* hash = strchr(code, '#');
    if (hash) {
      *hash = 0;
      const char* p;
      if ((p = strstr(l, "#section"))) {
        if (sectionCount < EDIT_MAX_SECTIONS) {
          char label[EDIT_LINE_SIZE + 64];
          if (glimpse) {
            snprintf(label, sizeof label, "%s", p + 8);
          } else {
            int pad = depth < 16 ? 2 * depth : 32;
            memset(label, ' ', (size_t)pad);
            if (depth >= 1) label[pad - 1] = '-';
            snprintf(label + pad, sizeof label - (size_t)pad, "%s", p + 8);
          }
          sectionLines[sectionCount] = i;
          sectionDepths[sectionCount] = glimpse ? 0 : depth;
          sectionLabels[sectionCount++] = Dup(label);
        }
        if (!glimpse) ++depth;
      } else if (!glimpse && Holds(l, "#end")) {
        if (depth > 0) --depth;
      } else if ((p = strstr(l, "#define")) || (!glimpse && (p = strstr(l, "#class")))) {
        bool isDefine = strncmp(p, "#define", 7) == 0;
        p += isDefine ? 7 : 6;
        while (*p == ' ' || *p == '\t') ++p;
        int n = 0;
        while (p[n] && p[n] != ' ' && p[n] != '\t') ++n;
        if (n > 0 && n < 127) {
          DefineName d;
          memcpy(d.name, p, (size_t)n);
          d.name[n] = 0;
          if (glimpse)
            d.nameF[0] = 0;
          else
            snprintf(d.nameF, sizeof d.nameF, "%s", d.name), strcat(d.nameF, "f");
          (isDefine ? defineList : classList).Add(d);
        }
      }
    }
    if (strchr(code, '(') && strchr(code, ')') && braces == 0 && functionNameCount < EDIT_MAX_FUNCTIONS) {
      char name[EDIT_LINE_SIZE];
      SignatureName(code, name, sizeof name);
      functionNames[functionNameCount] = Dup(name);
      if (!glimpse) {
        const char* open = strchr(code, '(');
        int d = 0, k = 0;
        for (; open[k]; ++k) {
          if (open[k] == '(') ++d;
          if (open[k] == ')' && --d == 0) break;
        }
        char* params = Dup(open[k] ? open : "()");
        if (params && open[k]) params[k + 1] = 0;
        functionParams[functionNameCount] = params;
      }
      ++functionNameCount;
    }
    braces += str_nbchar(code, '{') - str_nbchar(code, '}');
  }
}

// --- Word classifier --------------------------------------------------------------
// Fills the API name tables from the table given to Init: its constants up to
// the first end entry, then the names of the signatures up to the next one.
// Names of 64 characters or more, and names past 4,096 a table, are left out.
static void FillApiNames(const TranslationVars* table, NameTable* constants, NameTable* functions) {
  constants->count = functions->count = 0;
  auto put = [](NameTable* t, const char* name, int n) {
    if (n <= 0 || n >= EDIT_NAME_SIZE || t->count >= EDIT_MAX_NAMES) return;
    memcpy(t->names[t->count], name, (size_t)n);
    t->names[t->count][n] = 0;
    t->lengths[t->count++] = (unsigned short)n;
  };
  int i = 0;
  for (; table[i].kind != TR_END; ++i)
    if (table[i].text) put(constants, table[i].text, (int)strlen(table[i].text));
  for (++i; table[i].kind != TR_END; ++i) {
    const char* sig = table[i].text;
    if (!sig || !strchr(sig, '(')) continue;
    const int s = RSScript::rs_str_return_ptr_left_char(sig, '(');
    const char* open = strchr(sig + s, '(');
    put(functions, sig + s, open ? (int)(open - (sig + s)) : 0);
  }
}

int Edit::TypeVars(const char* word) {
  if (!word || !word[0]) return 0;
  if (!apiTable) {  // no table yet: the program's hook answers
    int r = EDIT_HOOKS.ScriptApiName(word, (int)strlen(word));
    return r == 1 || r == 2 ? r : 0;
  }
  if (apiFunctionNames->count == 0) FillApiNames(apiTable, apiConstantNames, apiFunctionNames);
  if (InTable(apiFunctionNames, word)) return 2;
  if (InTable(apiConstantNames, word)) return 1;
  return 0;
}

// Characters that are never coloured, type and control words (glimpse knows
// neither "quaternion", "sizeof" nor "abs"; null ends its lists).
static const unsigned char PLAIN[] = {233, 232, 231, 224, 249, 226, 234, 251, 238, 244, 228, 235, 252, 239, 246, 63, 241};
static const char* const TYPES[2][12] = {
    {"void", "parallel", "int", "float", "char", "string", "vector", "pixel", "quaternion", "matrix", "auto", nullptr},
    {"void", "parallel", "int", "float", "char", "string", "vector", "pixel", "matrix", "auto", nullptr, nullptr}};
static const char* const CONTROL[2][10] = {
    {"for", "while", "switch", "sizeof", "break", "if", "else", "return", "struct", nullptr},
    {"for", "while", "switch", "break", "if", "else", "return", "struct", nullptr, nullptr}};

int Edit::def(const char* line, int position) {
  if (!line || position < 0 || position >= strlen2(line)) return 0;
  const unsigned char c = (unsigned char)line[position];
  for (unsigned char p : PLAIN)
    if (c == p) return 0;
  if (InTable(structNames, wordstrstrc(line, position))) return 1;
  const char* w = wordstr(line, position);
  const int g = Glimpse() ? 1 : 0;
  if (w[0]) {
    for (const char* const* t = TYPES[g]; *t; ++t)
      if (!strcmp(w, *t)) return 1;
    for (const char* const* t = CONTROL[g]; *t; ++t)
      if (!strcmp(w, *t)) return 2;
    if ((!g && !strcmp(w, "abs")) || numinnerfn(w) >= 0) return 11;
  }
  if (c >= 'a' && c <= 'z' && !strcmp(wordstr00(line, position), "case")) return 2;
  if (strchr("!%&*+-/<=>|", c)) return 5;
  if (c == '"' || c == '\'') return 9;
  if (c == '$') return 12;
  if (strchr("(),.;[]{}", c)) return 3;
  char word[1024];
  strcpy(word, wordstr3(line, position));
  const bool point = definewithpointaftername != 0;
  if (word[0]) {
    int api = TypeVars(word);
    if (api == 2) return 11;
    if (api == 1) return 10;
    for (CElement<DefineName>* e = defineList.First; e; e = e->next) {
      if (!strcmp(word, e->data.name)) return EDIT_VARIANT == EDIT_VARIANT_GLIMPSE ? 6 : point ? 12 : 6;
      if (e->data.nameF[0] && !strcmp(word, e->data.nameF) && point) return 12;
    }
    for (CElement<DefineName>* e = classList.First; e; e = e->next)
      if (!strcmp(word, e->data.name) || !strcmp(word, e->data.nameF)) return 12;
    for (int i = 0; i < functionNameCount; ++i)
      if (functionNames[i] && !strcmp(word, functionNames[i])) return 11;
  }
  if (c >= '0' && c <= '9') {
    int i = position - 1;
    while (i >= 0 && line[i] >= '0' && line[i] <= '9') --i;
    if (i < 0) return 4;
    unsigned char b = (unsigned char)line[i];
    if (b < '0') return 4;
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) return 0;
    return 4;
  }
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
    // The method word: letters and digits in the editor, letters alone in glimpse.
    const char* m = g ? wordstr(line, position) : wordstrmethod(line, position);
    if (m)
      for (const char* sig : str_methods) {
        char name[64];
        SignatureName(sig, name, sizeof name);
        if (!strcmp(m, name)) return 11;
      }
  }
  return 0;
}

// --- Colouring a line in one pass -----------------------------------------------
// def answers for one character and looks at the whole line and every name table
// to do it; a frame asks for every character of the rows it draws. colourLine
// gives the same classes for a whole line: each word is looked up once, in one
// map of the names of all the tables.
void Edit::dropWordIndex() {
  delete wordIndex;
  wordIndex = nullptr;
}

static EditWordIndex* Words(Edit* ed) {
  if (!ed->wordIndex) ed->wordIndex = new EditWordIndex;
  EditWordIndex* x = ed->wordIndex;
  if (ed->apiTable && ed->apiFunctionNames->count == 0)
    FillApiNames(ed->apiTable, ed->apiConstantNames, ed->apiFunctionNames);
  const int apiFunctions = ed->apiTable ? ed->apiFunctionNames->count : -1;
  const int apiConstants = ed->apiTable ? ed->apiConstantNames->count : -1;
  if (!x->stale && x->api == ed->apiTable && x->apiFunctions == apiFunctions && x->apiConstants == apiConstants &&
      x->variant == EDIT_VARIANT)
    return x;
  x->words.clear();
  auto put = [x](const char* name, unsigned char bit) {
    if (name && name[0]) x->words[name] |= bit;
  };
  for (CElement<DefineName>* e = ed->defineList.First; e; e = e->next) {
    put(e->data.name, WORD_DEFINE);
    put(e->data.nameF, WORD_DEFINE_F);
  }
  for (CElement<DefineName>* e = ed->classList.First; e; e = e->next) {
    put(e->data.name, WORD_CLASS);
    put(e->data.nameF, WORD_CLASS);
  }
  for (int i = 0; i < ed->functionNameCount; ++i) put(ed->functionNames[i], WORD_FUNCTION);
  for (int i = 0; i < ed->structNames->count; ++i) put(ed->structNames->names[i], WORD_STRUCT);
  if (ed->apiTable) {
    for (int i = 0; i < apiFunctions; ++i) put(ed->apiFunctionNames->names[i], WORD_API_FUNCTION);
    for (int i = 0; i < apiConstants; ++i) put(ed->apiConstantNames->names[i], WORD_API_CONSTANT);
  }
  x->stale = false;
  x->api = ed->apiTable;
  x->apiFunctions = apiFunctions;
  x->apiConstants = apiConstants;
  x->variant = EDIT_VARIANT;
  return x;
}

void Edit::beginColouring() {
  EditWordIndex* x = Words(this);
  x->called.clear();
  for (CElement<CompletionEntry>* e = functionList.First; e; e = e->next)
    if (e->data.kind == 1 || e->data.kind == 2) x->called.insert(e->data.name);
}

namespace {

bool Letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool Lower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool Digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool Ident(unsigned char c) { return Letter(c) || Digit(c) || c == '_'; }

// The run of characters accepted by `in` from s, and its word as the word
// extractors give it (cut at their buffer's size).
template <class In>
int RunEnd(const char* l, int s, int len, In in) {
  int e = s;
  while (e < len && in((unsigned char)l[e])) ++e;
  return e;
}
std::string WordAt(const char* l, int s, int e) {
  const int n = e - s < (int)sizeof s_keyword - 1 ? e - s : (int)sizeof s_keyword - 1;
  return std::string(l + s, (size_t)n);
}

bool In(const char* const* list, const std::string& w) {
  for (; *list; ++list)
    if (w == *list) return true;
  return false;
}

bool MethodName(const std::string& w) {
  static std::unordered_set<std::string> names = [] {
    std::unordered_set<std::string> n;
    for (const char* sig : str_methods) {
      char name[64];
      SignatureName(sig, name, sizeof name);
      n.insert(name);
    }
    return n;
  }();
  return names.count(w) != 0;
}

}  // namespace

void Edit::colourLine(const char* line, unsigned char* classes, unsigned char* called) {
  const int len = strlen2(line);
  if (len <= 0) return;
  EditWordIndex* x = Words(this);
  const bool glimpse = Glimpse();
  const int g = glimpse ? 1 : 0;
  bool sizeofLine = false;
  for (int i = 0; i + 6 <= len && !sizeofLine; ++i) sizeofLine = strncmp(line + i, "sizeof", 6) == 0;
  auto flags = [x](const std::string& w) {
    auto it = x->words.find(w);
    return it == x->words.end() ? 0 : it->second;
  };
  // What each kind of run around the character gives, worked out at the run's
  // first character: letters, letters and digits, name characters, digits, and
  // the small letters (with "(") that "case" is looked for in.
  int letterEnd = -1, letterStruct = 0, letterWord = 0, letterMethod = 0;
  int alnumEnd = -1, alnumMethod = 0;
  int identEnd = -1, identClass = 0, identCalled = 0;
  int digitEnd = -1, digitClass = 4;
  int lowerStart = -1, caseEnd = -1;
  for (int i = 0; i < len; ++i) {
    const unsigned char c = (unsigned char)line[i];
    if (Letter(c) && i >= letterEnd) {
      letterEnd = RunEnd(line, i, len, Letter);
      const std::string w = WordAt(line, i, letterEnd);
      letterStruct = (structure(line, i) || sizeofLine || i == 0) && (flags(w) & WORD_STRUCT);
      letterWord = In(TYPES[g], w) ? 1 : In(CONTROL[g], w) ? 2 : (!g && w == "abs") || numinnerfn(w.c_str()) >= 0 ? 11 : 0;
      letterMethod = glimpse && MethodName(w);
    }
    if ((Letter(c) || Digit(c)) && i >= alnumEnd) {
      alnumEnd = RunEnd(line, i, len, [](unsigned char k) { return Letter(k) || Digit(k); });
      alnumMethod = !glimpse && MethodName(WordAt(line, i, alnumEnd));
    }
    if (Ident(c) && i >= identEnd) {
      identEnd = RunEnd(line, i, len, Ident);
      const std::string w = WordAt(line, i, identEnd);
      const bool point = line[identEnd] == '.';
      const int f = flags(w);
      int api = 0;
      if (apiTable) {
        api = f & WORD_API_FUNCTION ? 2 : f & WORD_API_CONSTANT ? 1 : 0;
      } else {
        const int r = EDIT_HOOKS.ScriptApiName(w.c_str(), (int)w.size());
        api = r == 1 || r == 2 ? r : 0;
      }
      identClass = api == 2 ? 11 : api == 1 ? 10 : f & WORD_DEFINE ? (glimpse ? 6 : point ? 12 : 6)
                 : (f & WORD_DEFINE_F) && point ? 12 : f & WORD_CLASS ? 12 : f & WORD_FUNCTION ? 11 : 0;
      identCalled = x->called.count(w) != 0;
    }
    if (Digit(c) && i >= digitEnd) {
      digitEnd = RunEnd(line, i, len, Digit);
      const unsigned char b = i > 0 ? (unsigned char)line[i - 1] : 0;
      digitClass = i == 0 || b < '0' ? 4 : Letter(b) ? 0 : 4;
    }
    if (Lower(c) && (i == 0 || !Lower((unsigned char)line[i - 1]))) lowerStart = i;
    if ((Lower(c) || c == '(') && i >= caseEnd) caseEnd = RunEnd(line, i, len, [](unsigned char k) { return Lower(k) || k == '('; });
    called[i] = (Letter(c) || Digit(c)) && identCalled;

    int cls = 0;
    bool plain = false;
    for (unsigned char p : PLAIN) plain = plain || c == p;
    if (plain) cls = 0;
    else if (Letter(c) && letterStruct) cls = 1;
    else if (Letter(c) && letterWord) cls = letterWord;
    else if (Lower(c) && caseEnd - lowerStart == 4 && !strncmp(line + lowerStart, "case", 4)) cls = 2;
    else if (strchr("!%&*+-/<=>|", c)) cls = 5;
    else if (c == '"' || c == '\'') cls = 9;
    else if (c == '$') cls = 12;
    else if (strchr("(),.;[]{}", c)) cls = 3;
    else if (Ident(c) && identClass) cls = identClass;
    else if (Digit(c)) cls = digitClass;
    else if (Letter(c) && (glimpse ? letterMethod : alnumMethod)) cls = 11;
    classes[i] = (unsigned char)cls;
  }
}

// --- Completion -----------------------------------------------------------------
void Edit::Seer() {
  functionList.Free();
  builtinCount = 0;
  const int count = 26 + InnerCount();
  CompletionEntry** e = (CompletionEntry**)calloc((size_t)count, sizeof(CompletionEntry*));
  if (!e) return;
  int n = 0;
  for (const char* sig : str_methods) {
    CompletionEntry* c = (CompletionEntry*)calloc(1, sizeof(CompletionEntry));
    if (!c) continue;
    SignatureName(sig, c->name, sizeof c->name);
    snprintf(c->signature, sizeof c->signature, "%s", sig);
    e[n++] = c;
  }
  for (int i = 0; i < InnerCount(); ++i) {
    CompletionEntry* c = (CompletionEntry*)calloc(1, sizeof(CompletionEntry));
    if (!c) continue;
    memcpy(c->name, innerfn[i], strnlen(innerfn[i], sizeof innerfn[i] - 1));
    memcpy(c->signature, innerfunctions[i], strlen(innerfunctions[i]));  // signatures are short
    memcpy(c->description, innerfunctions[i], strlen(innerfunctions[i]));
    e[n++] = c;
  }
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (iss1lesss2(e[j]->name, e[i]->name)) {
        CompletionEntry* t = e[i];
        e[i] = e[j];
        e[j] = t;
      }
  char path[2048];
  snprintf(path, sizeof path, "%s/Tutorials/tutorial9.html", ExecutablePath);
  if (FILE* f = OpenRegularFile(path)) {
    char line[1024];
    CompletionEntry* target = nullptr;
    while (fgets(line, sizeof line, f)) {
      RSScript::rs_str_clean2(line);
      if (!strcmp(line, "</HTML>")) break;
      if (isafunction(line)) {
        char name[1024];
        SignatureName(line, name, sizeof name);
        target = nullptr;
        for (int i = 0; i < n && !target; ++i)
          if (!strcmp(e[i]->name, name)) target = e[i];
        continue;
      }
      int b = seek_beginI(line);
      if (target && strlen(line) > 3 && b >= 0) {
        const char* from = line + b + 3;
        int end = seek_endI(from);
        int len = end >= 0 ? end : (int)strlen(from);
        if (len > (int)sizeof target->description - 1) len = (int)sizeof target->description - 1;
        memcpy(target->description, from, (size_t)len);
        target->description[len] = 0;
        target = nullptr;
      }
    }
    fclose(f);
  }
  for (int i = 0; i < n; ++i) {
    functionList.Add(*e[i]);
    free(e[i]);
  }
  free(e);
  builtinCount = n;
}

static int ShortestDeclared(Edit* ed, const char* prefix) {
  int best = -1;
  size_t p = strlen(prefix), bestLen = 0;
  for (int i = 0; i < ed->functionNameCount; ++i) {
    const char* name = ed->functionNames[i];
    size_t n = name ? strlen(name) : 0;
    if (n > p && !strncmp(name, prefix, p) && (best < 0 || n < bestLen)) best = i, bestLen = n;
  }
  return best;
}

char* Edit::CompletionFunc(const char* prefix) {
  int i = ShortestDeclared(this, prefix);
  return i < 0 ? nullptr : functionNames[i];
}

char* Edit::CompletionFuncParams(const char* prefix) {
  int i = ShortestDeclared(this, prefix);
  return i < 0 ? nullptr : functionParams[i];
}

char* Edit::ReturnVars(const char*) { return nullptr; }  // the API names come only through TypeVars

char* Edit::ReturnVarsMethods(const char* prefix) {
  size_t p = strlen(prefix);
  for (const char* sig : str_methods)
    if (!strncmp(sig + 1, prefix, p)) {
      snprintf(lookupResult, sizeof lookupResult, "%s", sig + 1);
      return lookupResult;
    }
  return nullptr;
}

int Edit::Okish(const char* word) {
  const bool glimpse = Glimpse();
  for (CElement<CompletionEntry>* e = functionList.First; e; e = e->next)
    if ((glimpse || e->data.kind == 0 || e->data.kind == 1) && !strcmp(e->data.name, word)) return 0;
  const int n = (int)strlen(word);
  if (n == 0) return 0;
  auto occurs = [&](int from, int to) {
    for (int i = from < 1 ? 1 : from; i < to && i + n <= textLength; ++i)
      if (text[i - 1] != '$' && !strncmp(text + i, word, (size_t)n)) return true;
    return false;
  };
  return occurs(cursorOffset > 1 ? cursorOffset : 1, textLength - n) || occurs(1, cursorOffset + n);
}

void Edit::GotoDecl() {
  const bool glimpse = Glimpse();
  const int n = (int)strlen(pickedWord);
  if (n == 0) return;
  if (!glimpse) savePosition();
  auto declaration = [&](int i, bool needParen) {
    if (strncmp(text + i, pickedWord, (size_t)n) != 0) return false;
    if (text[i - 1] == '$') return false;
    if (needParen && text[i + n] != '(') return false;
    if (glimpse) return true;
    int k = i - 1;
    while (k >= 0 && (text[k] == ' ' || text[k] == '\t')) --k;
    auto endsIn = [&](const char* t) {
      int m = (int)strlen(t);
      return k + 1 >= m && !strncmp(text + k + 1 - m, t, (size_t)m);
    };
    return endsIn("float") || endsIn("int") || endsIn("void");
  };
  int found = -1;
  for (int i = cursorOffset > 1 ? cursorOffset : 1; i < textLength - n && found < 0; ++i)
    if (declaration(i, true)) found = i;
  for (int i = 1; found < 0 && i < cursorOffset + n && i + n <= textLength; ++i)
    if (declaration(i, !glimpse)) found = i;
  if (found < 0) return;
  cursorOffset = found;
  formatText();
  firstLine = cursorLine;
  cursorOffset = found + n;
  formatText();
  cursorOffset = (int)(lineStart[cursorLine] - text);
  formatText();
  firstLine = firstLine - 2 < 0 ? 0 : firstLine - 2;
}
