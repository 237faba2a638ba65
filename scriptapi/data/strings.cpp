// Text built-ins of scene scripts. Every text is read within its variable's
// capacity and every result is built apart, then written whole when it fits:
// no shared result buffer, so script threads may call them at once.
#include "scriptapi/data/strings.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/text.h"    // Required for: str_clean, str_parse_char, the pair extractors
#include "foundation/vector.h"  // Required for: SMALLF2
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/rsscript.h"    // Required for: the constant-expression evaluators
#include "scriptapi/builtin.h"

namespace {

const char kScanFormat[] = "Error in scan format variables.";
enum { NOT_FOUND_QUIET = -666, RESULT_TEXT_MAX = 1023, QUOTE_TEXT_MAX = 4095, SCAN_DESTINATIONS = 12 };

bool Blank(char c) { return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Bytes a text record may be read from: its capacity, or the whole text of a
// literal or of a record of no stated size.
size_t ReadableBytes(const Variable& v) {
  if (!v.text) return 0;
  if (v.literal || v.size <= 0) return strlen(v.text) + 1;
  return size_t(v.size);
}

// The text of a record, stopped at its terminator or its capacity.
std::string Text(const Variable& v) {
  if (!v.text) return std::string();
  return std::string(v.text, strnlen(v.text, ReadableBytes(v)));
}

// Bytes that may be written: 0 for a literal or a record without text.
long long Capacity(const Variable& v) { return v.literal || !v.text || v.size <= 0 ? 0 : v.size; }

// Writes text and its terminator at byte at of v; refused (nothing written)
// when the record cannot be written or the text does not fit.
bool Put(Variable& v, long long at, const std::string& text, const char* name) {
  const long long capacity = Capacity(v);
  if (capacity <= 0) {
    ScriptRefuse(name, kScriptPointerInvalid);
    return false;
  }
  const long long end = at + (long long)text.size() + 1;
  if (at < 0 || end > capacity) {
    ScriptRefuseOverbounds(name, at < 0 ? at : end - 1, capacity);
    return false;
  }
  memcpy(v.text + at, text.c_str(), text.size() + 1);
  return true;
}

// Cells first to first + count of size bytes lie within what the record
// holds (readable or writable bytes); refused otherwise.
bool CellsFit(long long bytes, long long first, long long count, long long size, const char* name) {
  if (size <= 0) {
    ScriptRefuseOverbounds(name, size, bytes);
    return false;
  }
  const long long cells = bytes / size;
  if (first < 0 || count < 0 || first + count > cells) {
    ScriptRefuseOverbounds(name, first < 0 ? first : first + count - 1, cells);
    return false;
  }
  return true;
}

// The text of cell k (size bytes from k x size), stopped at its terminator.
std::string Cell(const Variable& table, long long k, long long size) {
  const char* c = table.text + k * size;
  return std::string(c, strnlen(c, size_t(size)));
}

// Writes cell k of a table: size bytes cleared and the text within them; the
// caller checked that the cell lies within the table.
void PutCell(Variable& table, long long k, long long size, const std::string& text) {
  char* c = table.text + k * size;
  memset(c, 0, size_t(size));
  memcpy(c, text.data(), text.size() < size_t(size) ? text.size() : size_t(size));
}

// Writes cells 0 to n - 1 of a table, only when every one fits: its count
// within the table and each text with its terminator within a cell.
bool PutCells(Variable& table, long long size, const std::vector<std::string>& cells, const char* name) {
  if (Capacity(table) <= 0) {
    ScriptRefuse(name, kScriptPointerInvalid);
    return false;
  }
  if (!CellsFit(Capacity(table), 0, (long long)cells.size(), size, name)) return false;
  for (const std::string& c : cells) {
    if ((long long)c.size() + 1 > size) {
      ScriptRefuseOverbounds(name, (long long)c.size(), size);
      return false;
    }
  }
  for (size_t k = 0; k < cells.size(); ++k) PutCell(table, (long long)k, size, cells[k]);
  return true;
}

Fonction* Caller(Program* program) { return program ? ScriptCallingFunction(program) : ScriptCallingFunction(); }

// The calling function's variable named by argument i, of any type.
Variable* Named(Program* program, const Variable* args, int i) {
  Fonction* f = Caller(program);
  const std::string name = Text(args[i]);
  if (!f || name.empty()) return nullptr;
  return f->QuelleVar(name.c_str());
}

bool ErrorPending() { return SCRIPT_RUNTIME_ERROR != nullptr; }

// A named variable that must exist: null with the scan-format message blamed
// on name otherwise, and *fail the result to give: -1, or 0 when an error was
// already pending.
Variable* NamedOrRefuse(Program* program, const Variable* args, int i, const char* name, int* fail) {
  Variable* v = Named(program, args, i);
  if (v) return v;
  *fail = ErrorPending() ? 0 : -1;
  ScriptRefuse(name, kScanFormat);
  return nullptr;
}

// ---- Searching ----

template <class Match>
int FindInArray(Variable* args, Program* program, int type, const char* name, Match match) {
  const Variable* v = Named(program, args, 1);
  const int nb = ArgInt(args, 2);
  if (!v || v->type != type || nb <= 0) return -1;
  const int elements = ScriptVariableElements(v);
  if (nb > elements) {
    ScriptRefuseOverbounds(name, nb, elements);
    return -1;
  }
  for (int k = 0; k < nb; ++k)
    if (match(*v, k)) return k;
  return -1;
}

int NumInTable(const Variable& table, const std::string& text, int size, int nb, const char* name) {
  if (nb <= 0) return -1;
  if (!CellsFit((long long)ReadableBytes(table), 0, nb, size, name)) return -1;
  for (int k = 0; k < nb; ++k)
    if (Cell(table, k, size) == text) return k;
  return -1;
}

int CmpCell(const Variable& table, const std::string& text, int size, int n, const char* name) {
  if (!CellsFit((long long)ReadableBytes(table), n, 1, size, name)) return -1;
  return Cell(table, n, size) == text ? 0 : -1;
}

int CharIn(const Variable& v, int c) {
  const std::string s = Text(v);
  const size_t at = s.find(char(c & 0xff));
  return at == std::string::npos ? -1 : int(at);
}

// ---- Tables ----

// Cells n to n + count - 1 of a table into the destinations, only when all fit.
int GetCells(const Variable& table, Variable* const* dests, int count, int size, int n, const char* name) {
  if (!table.text) return -1;
  if (!CellsFit((long long)ReadableBytes(table), n, count, size, name)) return -1;
  for (int k = 0; k < count; ++k) {
    const long long need = (long long)Cell(table, n + k, size).size() + 1, capacity = Capacity(*dests[k]);
    if (capacity < need) {
      if (capacity <= 0)
        ScriptRefuse(name, kScriptPointerInvalid);
      else
        ScriptRefuseOverbounds(name, need - 1, capacity);
      return -1;
    }
  }
  for (int k = 0; k < count; ++k) Put(*dests[k], 0, Cell(table, n + k, size), name);
  return 0;
}

// The data forms: the table, count destinations, the size and the cell.
int GetCellsOfArgs(Variable* args, int count, const char* name) {
  Variable* dests[4] = {&args[1], &args[2], &args[3], &args[4]};
  return GetCells(args[0], dests, count, ArgInt(args, 1 + count), ArgInt(args, 2 + count), name);
}

int SetCell(Variable& table, const std::string& text, int size, int n, const char* name) {
  if (Capacity(table) <= 0) {
    ScriptRefuse(name, kScriptPointerInvalid);
    return -1;
  }
  if (!CellsFit(Capacity(table), n, 1, size, name)) return -1;
  if ((long long)text.size() + 1 > size) {
    ScriptRefuseOverbounds(name, (long long)text.size(), size);
    return -1;
  }
  PutCell(table, n, size, text);
  return 0;
}

int LastCells(const Variable& table, Variable& dest, int size, int pos, int nb, const char* name) {
  std::string joined;
  if (pos < nb) {
    if (!CellsFit((long long)ReadableBytes(table), pos, (long long)nb - pos, size, name)) return -1;
    for (int k = pos; k < nb; ++k) joined += Cell(table, k, size) + " ";
  }
  return Put(dest, 0, joined, name) ? 0 : -1;
}

// The lines of a text, carriage returns removed, runs of line feeds counting
// as one break; each line cut at the line buffer's 1,023 characters.
std::vector<std::string> Lines(std::string text) {
  std::string plain;
  for (char c : text)
    if (c != '\r') plain += c;
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < plain.size()) {
    size_t end = plain.find('\n', at);
    if (end == std::string::npos) end = plain.size();
    lines.push_back(plain.substr(at, std::min(end - at, size_t(RESULT_TEXT_MAX))));
    at = end;
    while (at < plain.size() && plain[at] == '\n') ++at;
  }
  return lines;
}

// Pieces between the characters c, as str_parse_char cuts them: a piece over
// its 256 characters ends the cutting.
std::vector<std::string> Pieces(std::string text, int c) {
  std::string plain;
  for (char ch : text)
    if (ch != '\r') plain += ch;
  std::vector<std::string> pieces;
  int pos = 0;
  while (const char* piece = str_parse_char(plain.c_str(), &pos, char(c & 0xff))) pieces.push_back(piece);
  return pieces;
}

int FormattedCells(Variable* args, Program* program, bool by_char, const char* name) {
  Variable* table = Named(program, args, 0);
  const Variable* source = Named(program, args, 1);
  if (!table || !source || table->type != VAR_STRING || source->type != VAR_STRING) return 0;
  const std::string text = Text(*source);
  if (text.empty()) return 0;
  const std::vector<std::string> cells = by_char ? Pieces(text, ArgInt(args, 3)) : Lines(text);
  return PutCells(*table, ArgInt(args, 2), cells, name) ? int(cells.size()) : 0;
}

// ---- Extracting ----

// The text a pair extractor left, or none.
int Pair(Variable& dest, const std::string& source, bool square, const char* name) {
  const char* part = square ? str_return_crochets(source.c_str()) : str_return_parentheses(source.c_str());
  const bool found = part == str_sname;
  std::string text = found ? std::string(part) : std::string();
  if (text.size() > RESULT_TEXT_MAX) text.resize(RESULT_TEXT_MAX);
  if (!Put(dest, 0, text, name)) return 0;
  return found ? 1 : 0;
}

int BracketsFrom(const std::string& s, Variable& dest, int ofs, const char* name) {
  if (ofs < 0 || ofs > (int)s.size()) {
    ScriptRefuseOverbounds(name, ofs, (long long)s.size());
    return 0;
  }
  const size_t open = s.find('[', size_t(ofs));
  if (open != std::string::npos) {
    int depth = 1;
    for (size_t k = open + 1; k < s.size(); ++k) {
      if (s[k] == '[') ++depth;
      if (s[k] == ']' && --depth == 0) {
        std::string inside = s.substr(open + 1, k - open - 1);
        if (inside.size() > RESULT_TEXT_MAX) inside.resize(RESULT_TEXT_MAX);
        return Put(dest, 0, inside, name) ? int(k) + 1 : 0;
      }
    }
  }
  Put(dest, 0, "", name);
  return 0;
}

int Quoted(Variable& dest, const std::string& s, const char* name) {
  std::string inside;
  const size_t a = s.find('"');
  const size_t b = a == std::string::npos ? a : s.find('"', a + 1);
  if (b != std::string::npos) inside = s.substr(a + 1, b - a - 1);
  if (inside.size() > QUOTE_TEXT_MAX) inside.resize(QUOTE_TEXT_MAX);
  Put(dest, 0, inside, name);
  return 1;
}

enum SplitMode { SPLIT_PARENTHESES, SPLIT_QUOTES, SPLIT_PLAIN, SPLIT_COMMAS };

// Words from position start: separators skipped, a word taken up to the next
// separator outside quotes (and parentheses); a text ending in separators
// gives a last empty word.
std::vector<std::string> Words(const std::string& s, size_t start, SplitMode mode) {
  auto separator = [mode](char c) { return Blank(c) || (mode == SPLIT_COMMAS && c == ','); };
  std::vector<std::string> words;
  size_t i = start;
  const size_t n = s.size();
  for (;;) {
    while (i < n && separator(s[i])) ++i;
    if (i >= n) {
      words.push_back("");
      return words;
    }
    bool quoted = false;
    int depth = 0;
    size_t j = i;
    for (; j < n; ++j) {
      const char c = s[j];
      if (c == '"' && mode != SPLIT_PLAIN) quoted = !quoted;
      if (mode == SPLIT_PARENTHESES && !quoted) depth += c == '(' ? 1 : c == ')' ? -1 : 0;
      if (!quoted && separator(c) && depth <= 0) break;
    }
    words.push_back(s.substr(i, j - i));
    if (j >= n) return words;
    i = j;
  }
}

// Words written one a cell: each cut at the cell's size, without a
// terminator of its own when it fills the cell.
int Split(const std::string& s, Variable& dest, int size, int ofs, SplitMode mode, const char* name) {
  if (ofs < 0) {
    ScriptRefuseOverbounds(name, ofs, (long long)s.size());
    return 0;
  }
  if ((size_t)ofs >= s.size()) return 0;
  const std::vector<std::string> words = Words(s, size_t(ofs), mode);
  if (Capacity(dest) <= 0) {
    ScriptRefuse(name, kScriptPointerInvalid);
    return 0;
  }
  if (!CellsFit(Capacity(dest), 0, (long long)words.size(), size, name)) return 0;
  for (size_t k = 0; k < words.size(); ++k) PutCell(dest, (long long)k, size, words[k]);
  return int(words.size());
}

int SplitNamed(Variable* args, Program* program, SplitMode mode, const char* name) {
  const bool comma = mode == SPLIT_COMMAS;
  int fail = 0;
  const Variable* source = NamedOrRefuse(program, args, 0, name, &fail);
  Variable* dest = source ? NamedOrRefuse(program, args, comma ? 2 : 1, name, &fail) : nullptr;
  if (!source || !dest) return fail;
  if (source->type != VAR_STRING || dest->type != VAR_STRING) return 0;
  return Split(Text(*source), *dest, ArgInt(args, comma ? 3 : 2), comma ? ArgInt(args, 1) : 0, mode, name);
}

// ---- Words ----

int LeftOfWord(const std::string& s, int pos, const char* name) {
  if (pos < 0 || pos > (int)s.size()) {
    ScriptRefuseOverbounds(name, pos, (long long)s.size());
    return 0;
  }
  auto at = [&s](int p) { return p < (int)s.size() ? s[size_t(p)] : '\0'; };
  int p = pos;
  while (p > 0 && Blank(at(p))) --p;
  if (p == 0) return Blank(at(0)) ? 1 : 0;
  while (p > 0) {
    --p;
    if (Blank(at(p))) return p + 1;
  }
  return 0;
}

int RightOfWord(const std::string& s, int pos, const char* name) {
  const int len = int(s.size());
  if (pos < 0) {
    ScriptRefuseOverbounds(name, pos, len);
    return 0;
  }
  if (pos >= len) return pos;
  int p = pos;
  while (p < len && Blank(s[size_t(p)])) ++p;
  if (p >= len) return len;
  while (p < len && !Blank(s[size_t(p)])) ++p;
  return p;
}

int ReadInt(const std::string& s) {
  int v = 0;
  return sscanf(s.c_str(), "%d", &v) == 1 ? v : 0;
}

float ReadFloat(const std::string& s) {
  float v = 0;
  return sscanf(s.c_str(), "%f", &v) == 1 ? v : 0.0f;
}

// ---- Scanning ----

// The format checked against its destinations and rewritten with widths:
// false when it may not be scanned.
bool CheckedFormat(const std::string& format, const std::vector<Variable*>& dests, std::string* out) {
  size_t used = 0;
  out->clear();
  for (size_t k = 0; k < format.size(); ++k) {
    const char c = format[k];
    *out += c;
    if (c != '%') continue;
    if (k + 1 < format.size() && format[k + 1] == '%') {
      *out += '%';
      ++k;
      continue;
    }
    ++k;
    bool suppressed = false;
    if (k < format.size() && format[k] == '*') {
      suppressed = true;
      *out += '*';
      ++k;
    }
    std::string width;
    while (k < format.size() && format[k] >= '0' && format[k] <= '9') width += format[k++];
    if (k >= format.size()) return false;
    std::string conversion(1, format[k]);
    if (format[k] == '[') {
      size_t end = k + 1;
      if (end < format.size() && format[end] == '^') ++end;
      if (end < format.size() && format[end] == ']') ++end;
      while (end < format.size() && format[end] != ']') ++end;
      if (end >= format.size()) return false;
      conversion = format.substr(k, end - k + 1);
      k = end;
    }
    const char kind = conversion[0];
    int type = 0;
    if (strchr("diuxo", kind)) type = VAR_INT;
    else if (strchr("feg", kind)) type = VAR_FLOAT;
    else if (kind == 's' || kind == 'c' || kind == '[') type = VAR_STRING;
    else return false;  // another conversion or a length modifier
    // A width of 0 is none to sscanf: no limit.
    if (width.size() > 9 || (!width.empty() && std::stoll(width) == 0)) return false;
    if (!suppressed) {
      if (used >= dests.size()) return false;
      const Variable* v = dests[used++];
      if (!v || v->type != type) return false;
      if (type == VAR_STRING) {
        const long long capacity = Capacity(*v);
        if (capacity < 2) return false;
        if (width.empty() && kind != 'c') width = std::to_string(capacity - 1);
        if (!width.empty() && std::stoll(width) > capacity - 1) return false;
      }
    }
    *out += width + conversion;
  }
  return true;
}

// ---- Evaluation ----

// The expression of a record without its blanks, written back into the
// record when it may be written.
std::string Cleaned(Variable& v) {
  std::string s = Text(v);
  std::vector<char> work(s.begin(), s.end());
  work.push_back(0);
  str_clean(work.data());
  std::string cleaned(work.data());
  if (Capacity(v) > 0 && cleaned.size() < size_t(Capacity(v))) memcpy(v.text, cleaned.c_str(), cleaned.size() + 1);
  return cleaned;
}

// ---- Formatting ----

std::string Printed(const char* format, double value, bool integer) {
  char text[512];
  if (integer)
    snprintf(text, sizeof text, format, int(value));
  else
    snprintf(text, sizeof text, format, value);
  return text;
}

int Append(Variable& dest, const std::string& tail, const char* name) {
  if (!dest.text) return 0;
  Put(dest, (long long)Text(dest).size(), tail, name);
  return 0;
}

int AddAt(Variable* args, const char* format, const char* name) {
  const int pos = ArgInt(args, 1);
  const std::string text = Printed(format, ArgInt(args, 2), true);
  return Put(args[0], pos, text, name) ? pos + int(text.size()) : -1;
}

}  // namespace

// ---- Searching ----

int script_int_in(Variable* args, Program* program) {
  const int value = ArgInt(args, 0);
  return FindInArray(args, program, VAR_INT_ARRAY, "inIntArray",
                     [value](const Variable& v, int k) { return v.idata[k] == value; });
}

int script_float_in(Variable* args, Program* program) {
  const float value = ArgFloat(args, 0);
  return FindInArray(args, program, VAR_FLOAT_ARRAY, "inFloatArray",
                     [value](const Variable& v, int k) { return v.fdata[k] == value; });
}

int script_float_approx_in(Variable* args, Program* program) {
  const float value = ArgFloat(args, 0);
  return FindInArray(args, program, VAR_FLOAT_ARRAY, "inFloatApproxArray",
                     [value](const Variable& v, int k) { return fabsf(v.fdata[k] - value) < SMALLF2; });
}

int script_get_num_str_array(Variable* args, Program* program) {
  const Variable* table = Named(program, args, 0);
  const Variable* text = Named(program, args, 1);
  if (!table || !text) return NOT_FOUND_QUIET;
  if (table->type != VAR_STRING || text->type != VAR_STRING) return -1;
  return NumInTable(*table, Text(*text), ArgInt(args, 2), ArgInt(args, 3), "strGetNum");
}

int script_get_num_str_array_ptr(Variable* args) {
  if (!args[0].text) return -1;
  return NumInTable(args[0], Text(args[1]), ArgInt(args, 2), ArgInt(args, 3), "getNum");
}

int script_get_cmp_str_array(Variable* args, Program* program) {
  const Variable* table = Named(program, args, 0);
  if (!table) return NOT_FOUND_QUIET;
  if (table->type != VAR_STRING) return -1;
  return CmpCell(*table, Text(args[1]), ArgInt(args, 2), ArgInt(args, 3), "strCmpString");
}

int script_get_cmp_str_array_ptr(Variable* args) {
  if (!args[0].text) return -1;
  return CmpCell(args[0], Text(args[1]), ArgInt(args, 2), ArgInt(args, 3), "cmpString");
}

int script_strchar_str(Variable* args, Program* program) {
  const Variable* v = Named(program, args, 0);
  if (!v) return NOT_FOUND_QUIET;
  return v->type == VAR_STRING ? CharIn(*v, ArgInt(args, 1)) : -1;
}

int script_strchar_str_ptr(Variable* args) { return CharIn(args[0], ArgInt(args, 1)); }
int script_strchar(Variable* args) { return CharIn(args[0], ArgInt(args, 1)); }

int script_nextline(Variable* args) {
  const Variable& code = args[0];
  const long long line = ArgInt(args, 1), size = ArgInt(args, 2), below = ArgInt(args, 3);
  if (!code.text || line + 1 >= below) return -1;
  if (!CellsFit((long long)ReadableBytes(code), 0, below, size, "nextcodeline")) return -1;
  for (long long k = line < -1 ? 0 : line + 1; k < below; ++k)
    if (code.text[k * size]) return int(k);
  return -1;
}

// ---- Characters and copies ----

int script_downchar(Variable* args) {
  const int c = (signed char)(ArgInt(args, 0) & 0xff);
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

int script_upchar(Variable* args) {
  const int c = (signed char)(ArgInt(args, 0) & 0xff);
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

int script_strdupofs(Variable* args) {
  const std::string src = Text(args[1]);
  const int ofs = ArgInt(args, 2);
  if (ofs >= 0 && ofs < (int)src.size()) Put(args[0], 0, src.substr(size_t(ofs)), "strCopyOffset");
  return 0;
}

int script_clean_char(Variable* args, Program* program) {
  int fail = 0;
  Variable* v = NamedOrRefuse(program, args, 0, "strCleanString", &fail);
  if (!v) return fail;
  if (v->type == VAR_STRING) Cleaned(*v);
  return 0;
}

int script_clean_char_ptr(Variable* args) {
  Cleaned(args[0]);
  return 0;
}

// ---- String tables ----

int script_get_str_str_array(Variable* args, Program* program) {
  Variable* table = Named(program, args, 0);
  Variable* dest = Named(program, args, 1);
  if (!table || !dest) return -1;
  if (table->type != VAR_STRING || dest->type != VAR_STRING) return 0;
  Variable* dests[1] = {dest};
  return GetCells(*table, dests, 1, ArgInt(args, 2), ArgInt(args, 3), "strGetString");
}

int script_get_str_str_array_ptr(Variable* args) { return GetCellsOfArgs(args, 1, "getString"); }
int script_get_2str_str_array_ptr(Variable* args) { return GetCellsOfArgs(args, 2, "get2Strings"); }
int script_get_3str_str_array_ptr(Variable* args) { return GetCellsOfArgs(args, 3, "get3Strings"); }
int script_get_4str_str_array_ptr(Variable* args) { return GetCellsOfArgs(args, 4, "get4Strings"); }

int script_set_str_str_array(Variable* args, Program* program) {
  Variable* table = Named(program, args, 0);
  const Variable* text = Named(program, args, 1);
  if (!table || !text) return -1;
  if (table->type != VAR_STRING || text->type != VAR_STRING) return 0;
  return SetCell(*table, Text(*text), ArgInt(args, 2), ArgInt(args, 3), "strSetString");
}

int script_set_str_str_array_ptr(Variable* args) {
  return SetCell(args[0], Text(args[1]), ArgInt(args, 2), ArgInt(args, 3), "setString");
}

int script_get_last_str_array(Variable* args, Program* program) {
  const Variable* table = Named(program, args, 0);
  Variable* dest = Named(program, args, 1);
  if (!table || !dest) return -1;
  if (table->type != VAR_STRING || dest->type != VAR_STRING) return 0;
  return LastCells(*table, *dest, ArgInt(args, 2), ArgInt(args, 3), ArgInt(args, 4), "strLastString");
}

int script_get_last_str_array_ptr(Variable* args) {
  if (!args[0].text) return -1;
  return LastCells(args[0], args[1], ArgInt(args, 2), ArgInt(args, 3), ArgInt(args, 4), "lastString");
}

int script_set_str_str_array_from_formatted(Variable* args, Program* program) {
  return FormattedCells(args, program, false, "strSetFormattedString");
}

int script_set_str_str_array_from_formatted_char(Variable* args, Program* program) {
  return FormattedCells(args, program, true, "strSetFormattedStringChar");
}

// ---- Extracting parts ----

namespace {

// A named source and destination, both char arrays: the call's result, the
// scan-format refusal for a missing one, 0 for another type.
template <class Body>
int NamedPair(Variable* args, Program* program, int dest_index, const char* name, Body body) {
  int fail = 0;
  const Variable* source = NamedOrRefuse(program, args, 0, name, &fail);
  Variable* dest = source ? NamedOrRefuse(program, args, dest_index, name, &fail) : nullptr;
  if (!source || !dest) return fail;
  if (source->type != VAR_STRING || dest->type != VAR_STRING) return 0;
  return body(Text(*source), *dest);
}

}  // namespace

int script_getparentez_char(Variable* args, Program* program) {
  static const char kName[] = "parentheses";
  return NamedPair(args, program, 1, kName,
                   [](const std::string& s, Variable& d) { return Pair(d, s, false, kName); });
}

int script_getparentez_char_ptr(Variable* args) { return Pair(args[1], Text(args[0]), false, "strparentheses"); }

int script_getcrcohets_char(Variable* args, Program* program) {
  static const char kName[] = "brackets";
  return NamedPair(args, program, 1, kName, [](const std::string& s, Variable& d) { return Pair(d, s, true, kName); });
}

int script_getcrcohets_char_ptr(Variable* args) { return Pair(args[1], Text(args[0]), true, "strbrackets"); }

int script_getcrcohets_char_ofs(Variable* args, Program* program) {
  static const char kName[] = "bracketsoffset";
  const int ofs = ArgInt(args, 1);
  return NamedPair(args, program, 2, kName,
                   [ofs](const std::string& s, Variable& d) { return BracketsFrom(s, d, ofs, kName); });
}

int script_getcrcohets_char_ofs_ptr(Variable* args) {
  return BracketsFrom(Text(args[0]), args[2], ArgInt(args, 1), "strbracketsoffset");
}

int script_getguil_char(Variable* args, Program* program) {
  static const char kName[] = "guillemets";
  return NamedPair(args, program, 1, kName, [](const std::string& s, Variable& d) { return Quoted(d, s, kName); });
}

int script_getguil_char_ptr(Variable* args) { return Quoted(args[1], Text(args[0]), "strguillemets"); }

int script_dissociate_char(Variable* args, Program* program) {
  return SplitNamed(args, program, SPLIT_PARENTHESES, "dissociate");
}

int script_dissociate_char_ptr(Variable* args) {
  return Split(Text(args[0]), args[1], ArgInt(args, 2), 0, SPLIT_PARENTHESES, "strdissociate");
}

int script_dissociate_char0(Variable* args, Program* program) {
  return SplitNamed(args, program, SPLIT_QUOTES, "dissociate");
}

int script_dissociate_char2(Variable* args, Program* program) {
  return SplitNamed(args, program, SPLIT_PLAIN, "dissociate");
}

int script_dissociate_char_comma(Variable* args, Program* program) {
  return SplitNamed(args, program, SPLIT_COMMAS, "dissociatecomma");
}

int script_dissociate_char_comma_ptr(Variable* args) {
  return Split(Text(args[0]), args[2], ArgInt(args, 3), ArgInt(args, 1), SPLIT_COMMAS, "strdissociatecomma");
}

// ---- Words, numbers, scanning and expressions ----

int script_getspaceleft_char(Variable* args, Program* program) {
  int fail = 0;
  const Variable* v = NamedOrRefuse(program, args, 0, "leftspacechar", &fail);
  if (!v) return fail;
  return v->type == VAR_STRING ? LeftOfWord(Text(*v), ArgInt(args, 1), "leftspacechar") : 0;
}

int script_getspaceright_char(Variable* args, Program* program) {
  int fail = 0;
  const Variable* v = NamedOrRefuse(program, args, 0, "rightspacechar", &fail);
  if (!v) return fail;
  return v->type == VAR_STRING ? RightOfWord(Text(*v), ArgInt(args, 1), "rightspacechar") : 0;
}

int script_retint_char(Variable* args) {
  int fail = 0;
  const Variable* v = NamedOrRefuse(nullptr, args, 0, "retrieveint", &fail);
  if (!v) return fail;
  return v->type == VAR_STRING ? ReadInt(Text(*v)) : 0;
}

int script_retint_char_ptr(Variable* args) { return ReadInt(Text(args[0])); }

float script_retfloat_char(Variable* args) {
  int fail = 0;
  const Variable* v = NamedOrRefuse(nullptr, args, 0, "retrievefloat", &fail);
  if (!v) return float(fail);
  return v->type == VAR_STRING ? ReadFloat(Text(*v)) : 0.0f;
}

float script_retfloat_char_ptr(Variable* args) { return ReadFloat(Text(args[0])); }

int script_scanf(Variable* args) {
  static const char kName[] = "scan format";
  const std::string format = Text(args[1]);
  if (format.empty()) return 0;
  // The names given after the text and the format.
  std::vector<Variable*> dests;
  Fonction* f = ScriptCallingFunction();
  for (int k = 2; k < MAX_PARAMETERS && args[k].type == VAR_STRING && args[k].text; ++k) {
    const std::string name = Text(args[k]);
    Variable* v = f && !name.empty() ? f->QuelleVar(name.c_str()) : nullptr;
    if (!v) {
      if (ErrorPending()) return 0;
      ScriptRefuse(kName, kScanFormat);
      return -1;
    }
    dests.push_back(v);
  }
  const std::string text = Text(args[0]);
  return ScriptScanInto(text.c_str(), format.c_str(), dests.data(), int(dests.size()));
}

int ScriptScanInto(const char* text, const char* format, Variable* const* dests, int count) {
  if (!text || !format || count < 0 || count > SCAN_DESTINATIONS) return 0;
  const std::vector<Variable*> given(dests, dests + count);
  std::string checked;
  if (!CheckedFormat(format, given, &checked)) return 0;
  void* to[SCAN_DESTINATIONS] = {};
  for (int k = 0; k < count; ++k) {
    Variable* v = given[size_t(k)];
    to[k] = v->type == VAR_INT ? static_cast<void*>(&v->ival)
            : v->type == VAR_FLOAT ? static_cast<void*>(&v->fval) : static_cast<void*>(v->text);
  }
  sscanf(text, checked.c_str(), to[0], to[1], to[2], to[3], to[4], to[5], to[6], to[7], to[8], to[9], to[10],
         to[11]);
  return 0;
}

int script_evalue_str(Variable* args) {
  const std::string e = Cleaned(args[0]);
  return RSScript::evalueexpressionsimple(e.c_str(), 0, int(e.size()));
}

float script_evalue_str2(Variable* args) {
  const std::string e = Cleaned(args[0]);
  // An evaluator of its own taking degrees: the thread's shared one keeps its factor.
  RSScript degrees{RSScript::NoBuffers{}};
  degrees.angle_factor = 0.017453292f;
  return degrees.evalueexpressionsimplefloat(e.c_str(), 0, int(e.size()));
}

int script_evalue_bool_str(Variable* args) {
  const std::string e = Cleaned(args[0]);
  RSScript plain{RSScript::NoBuffers{}};
  return plain.evaluebooleanexpressionsimple(e.c_str(), 0, int(e.size()));
}

int script_evalue_bool_str2(Variable* args) {
  const std::string e = Cleaned(args[0]);
  RSScript plain{RSScript::NoBuffers{}};
  return plain.evaluebooleanexpressionsimplebasic(e.c_str(), 0, int(e.size()));
}

// ---- Copies, comparisons and numbers in text ----

int script_set(Variable* args) {
  if (args[0].text && args[1].text) Put(args[0], 0, Text(args[1]), "strset");
  return 0;
}

int script_add(Variable* args) { return Append(args[0], std::string(1, char(ArgInt(args, 1) & 0xff)), "stradd"); }

int script_str_compare(Variable* args) { return strcmp(Text(args[0]).c_str(), Text(args[1]).c_str()); }

int script_str_ofs_compare(Variable* args) {
  const std::string s = Text(args[0]), cmp = Text(args[2]);
  const int ofs = ArgInt(args, 1);
  if (ofs < 0 || ofs > (int)s.size()) {
    ScriptRefuseOverbounds("strcompareofs", ofs, (long long)s.size());
    return 0;
  }
  return s.compare(size_t(ofs), cmp.size(), cmp) == 0 ? 1 : 0;
}

int script_str_array_compare(Variable* args) {
  static const char kName[] = "strarraycompare";
  const std::string s = Text(args[0]);
  const int ofs = ArgInt(args, 1), nvars = ArgInt(args, 3), len = ArgInt(args, 4);
  if (nvars <= 0 || !args[2].text) return -1;
  if (ofs < 0 || ofs > (int)s.size()) {
    ScriptRefuseOverbounds(kName, ofs, (long long)s.size());
    return -1;
  }
  if (!CellsFit((long long)ReadableBytes(args[2]), 0, nvars, len, kName)) return -1;
  int best = -1;
  size_t best_len = 0;
  for (int i = 0; i < nvars; ++i) {
    const std::string word = Cell(args[2], i, len);
    if (word.size() > best_len && s.compare(size_t(ofs), word.size(), word) == 0) {
      best = i;
      best_len = word.size();
    }
  }
  return best;
}

int script_sprintfdz(Variable* args) {
  Put(args[0], 0, Printed("%d", ArgInt(args, 1), true), "setStrInt");
  return 0;
}

int script_sprintfdz2(Variable* args) {
  Put(args[0], 0, Printed("(%d)", ArgInt(args, 1), true), "setStrEngInt");
  return 0;
}

int script_addsprintfdz(Variable* args) { return AddAt(args, "%d", "addStrInt"); }
int script_addsprintfdz2(Variable* args) { return AddAt(args, "(%d)", "addStrEngInt"); }

int script_sprintffz(Variable* args) {
  Put(args[0], 0, Printed("%5.5f", ArgFloat(args, 1), false), "setStrFloat");
  return 0;
}

int script_sprintffz2(Variable* args) {
  Put(args[0], 0, Printed("(%5.5f)", ArgFloat(args, 1), false), "setStrEngFloat");
  return 0;
}

int script_sprintfd(Variable* args) { return Append(args[0], Printed("%d", ArgInt(args, 1), true), "sprintfd"); }

int script_sprintfs(Variable* args) {
  if (!args[1].text) return 0;
  return Append(args[0], Text(args[1]), "sprintfs");
}

int script_sprintff(Variable* args) { return Append(args[0], Printed("%.3f", ArgFloat(args, 1), false), "sprintff"); }

int script_scan_int(Variable* args) { return ReadInt(Text(args[0])); }
float script_scan_float(Variable* args) { return ReadFloat(Text(args[0])); }
