// The memory and string intrinsics of scripts: the argument list split at
// its top-level commas, string operands read from char strings, structure
// char fields or quoted literals, and every write checked against the size
// of its destination before anything is written.
#include <stdint.h>  // Required for: uintptr_t
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: calloc(), free(), strtod()
#include <string.h>  // Required for: strlen(), strnlen(), memcpy(), memmove(), memset()

#include <atomic>
#include <memory>
#include <string>

#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/refuse.h"
#include "scene/scenehooks.h"

namespace {

enum { kMaxArguments = 16, kLiteral = 255 };

const char* const kNames[18] = {"memset",  "memcpy",    "free",    "alloc",          "strcmp",        "strcpy",
                                "strmatch", "sprintf",  "strlen",  "strncpy",        "strconcat",     "strchar",
                                "strparentheses", "strguillemets", "strapostrophes", "strcrochets", "sscanf",
                                "strcpyofs"};

struct Arguments {
  int count = 0;
  std::string text[kMaxArguments];
};

// Splits "(a,b,...)" at the commas outside parentheses and double quotes;
// false when the list is not closed.
bool Split(const char* list, Arguments* out) {
  if (!list || list[0] != '(') return false;
  std::string piece;
  int depth = 0;
  bool quoted = false;
  for (int i = 1; list[i]; i++) {
    char c = list[i];
    if (quoted) {
      piece += c;
      if (c == '\\' && list[i + 1]) piece += list[++i];
      else if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (IsTCode(c) && list[i + 1]) {
      piece += c;
      c = list[++i];
    } else if (c == '(') {
      depth++;
    } else if (c == ')') {
      if (depth == 0) {
        if (out->count < kMaxArguments) out->text[out->count++] = piece;
        return true;
      }
      depth--;
    } else if (c == ',' && depth == 0) {
      if (out->count < kMaxArguments) out->text[out->count++] = piece;
      piece.clear();
      continue;
    }
    piece += c;
  }
  return false;
}

bool IsVariable(const std::string& a) { return a.size() >= 2 && (a[0] == 'V' || a[0] == 'P' || a[0] == 'G'); }

class Intrinsic {
 public:
  Intrinsic(Fonction* f, int number, const Arguments& a) : f_(f), number_(number), a_(a) {}
  int Run();

 private:
  const std::string& Arg(int k) const {
    static const std::string empty;
    return k < a_.count ? a_.text[k] : empty;
  }
  // Missing arguments count as 0 or the empty string.
  int Int(int k) const {
    const std::string& t = Arg(k);
    return t.empty() ? 0 : f_->IntRecursEvalueSymbolicExpression(t.c_str(), 0, int(t.size()));
  }
  float Float(int k) const {
    const std::string& t = Arg(k);
    return t.empty() ? 0.0f : f_->FloatRecursEvalueSymbolicExpression(t.c_str(), 0, int(t.size()));
  }
  // A char string or structure char field up to its terminator (within its
  // size), else a quoted literal's text, else the empty string: its bytes in
  // place and their count.
  const char* View(int k, size_t* length) const {
    const std::string& t = Arg(k);
    if (IsVariable(t)) {
      int capacity = 0;
      if (const char* p = f_->CharPtr(t.c_str(), &capacity)) {
        *length = strnlen(p, size_t(capacity));
        return p;
      }
    }
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
      *length = std::min<size_t>(t.size() - 2, kLiteral);
      return t.data() + 1;
    }
    *length = 0;
    return "";
  }
  std::string Text(int k) const {
    size_t n = 0;
    const char* p = View(k, &n);
    return std::string(p, n);
  }
  // The bytes of a string variable that may be written, or null.
  char* Destination(int k, int* capacity) const {
    *capacity = 0;
    const std::string& t = Arg(k);
    char* p = IsVariable(t) ? f_->CharPtr(t.c_str(), capacity) : nullptr;
    return p && *capacity > 0 ? p : nullptr;
  }
  // Whether need bytes fit in capacity; raises the overbounds error otherwise.
  bool Fits(long long need, int capacity) const;
  // Writes n bytes and a terminator into the destination argument k (the
  // bytes may be the destination's own).
  void Put(int k, const char* text, size_t n) const {
    int capacity = 0;
    char* d = Destination(k, &capacity);
    if (!d || !Fits((long long)n + 1, capacity)) return;
    memmove(d, text, n);
    d[n] = 0;
  }
  void Put(int k, const std::string& text) const { Put(k, text.data(), text.size()); }
  int Free();
  int Alloc();
  std::string Print();
  void Scan();

  Fonction* f_;
  int number_;
  const Arguments& a_;
};

bool Intrinsic::Fits(long long need, int capacity) const {
  if (need >= 0 && need <= capacity) return true;
  ScriptRefuseOverboundsIn(kNames[number_], f_->name ? f_->name : "", need < 0 ? need : need - 1, capacity - 1);
  return false;
}

// The text between an opening and its closing character (nesting counted,
// double-quoted stretches skipped when quotes is set); empty when there is
// no complete pair.
std::string Enclosed(const std::string& s, char open, char close, bool quotes) {
  size_t start = std::string::npos;
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < s.size(); i++) {
    char c = s[i];
    if (quotes && c == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (c == open) {
      if (depth++ == 0 && start == std::string::npos) start = i + 1;
    } else if (c == close && depth > 0) {
      if (--depth == 0) return s.substr(start, i - start);
    }
  }
  return std::string();
}

std::string Quoted(const std::string& s) {
  size_t open = s.find('"');
  if (open == std::string::npos) return std::string();
  std::string out;
  for (size_t i = open + 1; i < s.size(); i++) {
    char c = s[i];
    if (c == '"') return out;
    char n = i + 1 < s.size() ? s[i + 1] : 0;
    if (c == '\\' && n == 'n') {
      out += "\r\n";
      i++;
    } else if (c == '\\' && n == 't') {
      out += '\t';
      i++;
    } else if (c == '\\' && (n == '"' || n == '\'')) {
      out += c;
      out += n;
      i++;
    } else {
      out += c;
    }
  }
  return std::string();
}

std::string Apostrophes(const std::string& s) {
  size_t open = s.find('\'');
  if (open == std::string::npos) return std::string();
  size_t close = s.find('\'', open + 1);
  return close == std::string::npos ? std::string() : s.substr(open + 1, close - open - 1);
}

// A float conversion's text between "%" and "f": flags, width and precision only.
bool FloatSpec(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && strchr("-+ #0", s[i])) i++;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') i++, digits++;
  if (digits > 3) return false;
  if (i < s.size() && s[i] == '.') {
    i++;
    digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') i++, digits++;
    if (digits > 3) return false;
  }
  return i == s.size();
}

std::string Intrinsic::Print() {
  const std::string format = Text(1);
  std::string out;
  int next = 2;
  char number[64];
  for (size_t i = 0; i < format.size();) {
    char c = format[i];
    char t = i + 1 < format.size() ? format[i + 1] : 0;
    if (c == '%' && t) {
      if (t == 'c') {
        int v = Int(next++);
        if (v & 255) out += char(v & 255);
        i += 2;
        continue;
      }
      if (t == 'd' || t == 'l') {
        out += std::to_string(Int(next++));
        i += 2;
        continue;
      }
      if (t == 's') {
        out += Text(next++);
        i += 2;
        continue;
      }
      if (t == 'v') {
        float v[3] = {0, 0, 0};
        const std::string& a = Arg(next++);
        if (IsVariable(a)) f_->VariableFloatsRead(a.c_str(), v, 3);
        snprintf(number, sizeof number, "(%.4f,%.4f,%.4f)", double(v[0]), double(v[1]), double(v[2]));
        out += number;
        i += 2;
        continue;
      }
      size_t f = format.find('f', i + 1);
      if (f != std::string::npos && FloatSpec(format.substr(i + 1, f - i - 1))) {
        std::string conversion = "%" + format.substr(i + 1, f - i - 1) + "f";
        std::string text(32, '\0');
        double v = double(Float(next++));
        int n = snprintf(&text[0], text.size(), conversion.c_str(), v);
        if (n >= int(text.size())) {
          text.assign(size_t(n) + 1, '\0');
          n = snprintf(&text[0], text.size(), conversion.c_str(), v);
        }
        if (n > 0) out.append(text.data(), size_t(n));
        i = f + 1;
        continue;
      }
      // Not a conversion: the sign is text.
      out += c;
      i++;
      continue;
    }
    if (c == '\\' && t) {
      if (t == '"' || t == '\'' || t == '\t') {
        out += t;
        i += 2;
        continue;
      }
      if (t == '\n') {
        out += "\r\n";
        i += 2;
        continue;
      }
    }
    out += c;
    i++;
  }
  return out;
}

void Intrinsic::Scan() {
  int capacity = 0;
  const std::string& from = Arg(0);
  const char* p = IsVariable(from) ? f_->CharPtr(from.c_str(), &capacity) : nullptr;
  if (!p) return;
  const std::string source(p, strnlen(p, size_t(capacity)));
  const std::string format = Text(1);
  size_t pos = 0;
  int next = 2;
  auto at = [&](size_t k) -> unsigned char { return k < source.size() ? (unsigned char)source[k] : 0; };
  auto target = [&]() -> const char* {
    const std::string& a = Arg(next++);
    return a.empty() ? nullptr : a.c_str();
  };
  // A float of points and digits, stored when the format's next character is "f".
  auto float_after = [&](size_t* i) {
    if (*i >= format.size() || format[*i] != 'f') return;
    (*i)++;
    std::string digits;
    while ((at(pos) >= '0' && at(pos) <= '9') || at(pos) == '.') digits += char(at(pos++));
    float v = digits.empty() ? 0.0f : float(strtod(digits.c_str(), nullptr));
    if (const char* t = target()) f_->AffectationFloat(t, v);
  };
  for (size_t i = 0; i < format.size();) {
    char c = format[i];
    char t = i + 1 < format.size() ? format[i + 1] : 0;
    if (c != '%') {
      pos++;
      i++;
      continue;
    }
    if (t == 'c') {
      int v = at(pos++);
      if (const char* a = target()) f_->AffectationInt(a, v);
    } else if (t == 'd' || t == 'l') {
      uint32_t v = 0;
      while (at(pos) >= '0' && at(pos) <= '9') v = v * 10u + uint32_t(at(pos++) - '0');
      if (const char* a = target()) f_->AffectationInt(a, int32_t(v));
    } else if (t == 's') {
      std::string word;
      while (at(pos) && at(pos) != '\t' && at(pos) != '\n' && at(pos) != ' ') word += char(at(pos++));
      const std::string& a = Arg(next++);
      int room = 0;
      char* d = IsVariable(a) ? f_->CharPtr(a.c_str(), &room) : nullptr;
      if (d && room > 0 && Fits((long long)word.size() + 1, room)) {
        memcpy(d, word.data(), word.size());
        d[word.size()] = 0;
      }
    } else if (t == 'f') {
      i++;
      float_after(&i);
      continue;
    } else {
      i++;
      continue;
    }
    i += 2;
    float_after(&i);
  }
}

int Intrinsic::Free() {
  const std::string& a = Arg(0);
  if (!IsVariable(a)) return 0;
  int n = (unsigned char)a[1] - 128;
  Variable* v = a[0] == 'V'   ? (f_->vars && n >= 0 && n < f_->nvars ? &f_->vars[n] : nullptr)
                : a[0] == 'G' ? (f_->globals && n >= 0 && n < f_->nglobals ? &f_->globals[n] : nullptr)
                              : (n >= 0 && n < f_->nparams && n < MAX_PARAMETERS ? &f_->params[n] : nullptr);
  // A structure's char field is no block of its own.
  if (!v || v->type != VAR_STRING || !v->text) return 0;
  // A parameter's text belongs to the caller's binding.
  if (a[0] != 'P' && v->owns) free(v->text);
  v->text = nullptr;
  v->size = 0;
  return 0;
}

int Intrinsic::Alloc() {
  const std::string& a = Arg(0);
  int size = Int(1);
  if (!IsVariable(a)) return 0;
  int n = (unsigned char)a[1] - 128;
  Variable* v = a[0] == 'V'   ? (f_->vars && n >= 0 && n < f_->nvars ? &f_->vars[n] : nullptr)
                : a[0] == 'G' ? (f_->globals && n >= 0 && n < f_->nglobals ? &f_->globals[n] : nullptr)
                              : (n >= 0 && n < f_->nparams && n < MAX_PARAMETERS ? &f_->params[n] : nullptr);
  if (!v || v->type != VAR_STRING) return 0;
  if (!Fits(size, MAX_ARRAY_ELEMENTS)) return 0;
  // As the string allocation statement: size 0 leaves no block.
  char* block = size > 0 ? static_cast<char*>(calloc(size_t(size) + 1, 1)) : nullptr;
  if (size > 0 && !block) return 0;
  // The block replaced is released, unless it is a parameter's, which
  // belongs to the caller's binding.
  if (a[0] != 'P' && v->owns && v->size > 0) free(v->text);
  v->text = block;
  v->size = size;
  return 0;
}

int Intrinsic::Run() {
  int capacity = 0;
  switch (number_) {
    case 0: {  // memset(ptr, value, nb)
      int value = Int(1), nb = Int(2);
      char* d = Destination(0, &capacity);
      if (d && Fits(nb, capacity)) memset(d, value & 255, size_t(nb));
      return 0;
    }
    case 1: {  // memcpy(dest, src, nb)
      int nb = Int(2);
      char* d = Destination(0, &capacity);
      if (!d || !Fits(nb, capacity)) return 0;
      const std::string& s = Arg(1);
      int room = 0;
      const char* p = IsVariable(s) ? f_->CharPtr(s.c_str(), &room) : nullptr;
      std::string literal;
      if (!p) {
        literal = Text(1);
        p = literal.c_str();
        room = int(literal.size()) + 1;
      }
      if (Fits(nb, room)) memmove(d, p, size_t(nb));
      return 0;
    }
    case 2: return Free();
    case 3: return Alloc();
    case 4: {
      size_t n0 = 0, n1 = 0;
      const char* a = View(0, &n0);
      const char* b = View(1, &n1);
      return n0 == n1 && memcmp(a, b, n0) == 0 ? 0 : 1;
    }
    case 5: {
      size_t n = 0;
      const char* p = View(1, &n);
      Put(0, p, n);
      return 0;
    }
    case 6: {
      std::string s = Text(0), m = Text(1);
      if (s.empty()) return 0;
      return m.empty() || s.find(m) != std::string::npos ? 1 : 0;
    }
    case 7: {
      if (!Destination(0, &capacity)) return 0;
      Put(0, Print());
      return 0;
    }
    case 8: {
      size_t n = 0;
      View(0, &n);
      return int(n);
    }
    case 9: {  // strncpy(dest, src1, nb1, src2, nb2)
      std::string s1 = Text(1);
      int nb1 = Int(2);
      std::string s2 = Text(3);
      int nb2 = Int(4);
      if (!Destination(0, &capacity) || !Fits(nb1, capacity) || !Fits(nb2, capacity)) return 0;
      Put(0, s1.substr(0, size_t(nb1)) + s2.substr(0, size_t(nb2)));
      return 0;
    }
    case 10: {  // strconcat(dest, src, nb)
      std::string s = Text(1);
      int nb = Int(2);
      if (!Destination(0, &capacity) || !Fits(nb, capacity)) return 0;
      Put(0, s.substr(0, size_t(nb)));
      return 0;
    }
    case 11: {
      std::string s = Text(0);
      int c = Int(1) & 255;
      if (c == 0) return -1;
      size_t k = s.find(char(c));
      return k == std::string::npos ? -1 : int(k);
    }
    case 12: Put(0, Enclosed(Text(1), '(', ')', true)); return 0;
    case 13: Put(0, Quoted(Text(1))); return 0;
    case 14: Put(0, Apostrophes(Text(1))); return 0;
    case 15: Put(0, Enclosed(Text(1), '[', ']', false)); return 0;
    case 16: Scan(); return 0;
    case 17: {  // strcpyofs(dest, src, ofs)
      std::string s = Text(1);
      int ofs = Int(2);
      if (ofs < 0 || size_t(ofs) >= s.size()) return 0;
      Put(0, s.substr(size_t(ofs)));
      return 0;
    }
    default: return 0;
  }
}

int TextIntrinsic(Fonction* caller, int number, const char* args) {
  return caller ? caller->DoXFunction(number, args) : 0;
}

// The scene's drawing runs script functions (before and after the scene, the
// clones' shader functions) through this.
void RunSceneFunction(void* function) { static_cast<Fonction*>(function)->intExecute(nullptr, nullptr); }

}  // namespace

namespace {

// A call site's argument list split once: the lists met last on this
// thread, each beside the text it was split from (compared at every call).
struct SplitList {
  std::string text;
  Arguments a;
  bool ok = false;
  int busy = 0;
};
enum { kSplitLists = 32 };
// On the heap: a thread's static storage comes out of its stack.
thread_local std::unique_ptr<SplitList[]> split_lists;

}  // namespace

namespace {

// An operand of a text-reading intrinsic as its text names it: a quoted
// literal's bytes, or the table and number of a variable read at each call.
struct TextOperand {
  char letter = 0;  // 'V', 'G' or 'P'; 0 for a literal
  int number = 0;
  const char* literal = "";
  size_t length = 0;
};

}  // namespace

struct IntrinsicArgs {
  Arguments a;
  TextOperand text[2];
  bool plain = false;  // the first two arguments are literals or plain variables
};

IntrinsicArgs* ScriptSplitIntrinsicArgs(const char* list) {
  std::unique_ptr<IntrinsicArgs> split(new IntrinsicArgs);
  if (!Split(list, &split->a)) return nullptr;
  split->plain = split->a.count <= 2;
  for (int k = 0; k < split->a.count && k < 2; k++) {
    const std::string& t = split->a.text[k];
    TextOperand& o = split->text[k];
    if (t.size() == 2 && IsVariable(t)) {
      o.letter = t[0];
      o.number = (unsigned char)t[1] - 128;
    } else if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
      o.literal = t.data() + 1;
      o.length = std::min<size_t>(t.size() - 2, kLiteral);
    } else {
      split->plain = false;
    }
  }
  return split.release();
}

void ScriptFreeIntrinsicArgs(IntrinsicArgs* args) { delete args; }

namespace {

// The bytes an operand holds now, as Intrinsic::View reads them; false for
// a variable that is not a char string (the general path reads it).
bool ReadText(Fonction* fn, const TextOperand& o, const char** p, size_t* n) {
  if (!o.letter) {
    *p = o.literal;
    *n = o.length;
    return true;
  }
  Variable* v = fn->NamedVariable(o.letter, o.number);
  if (!v || v->type != VAR_STRING) return false;
  if (!v->text) {
    *p = "";
    *n = 0;
    return true;
  }
  *p = v->text;
  *n = strnlen(v->text, v->size > 0 ? size_t(v->size) : strlen(v->text) + 1);
  return true;
}

}  // namespace

bool ScriptIntrinsicOnlyReads(Fonction* fn, const OpNode* node) {
  if (!fn || !node || node->kind != NODE_INTRINSIC || !node->intrinsicArgs) return false;
  const Arguments& a = node->intrinsicArgs->a;
  if (!((node->index == 8 && a.count == 1) || (node->index == 4 && a.count == 2))) return false;
  for (int k = 0; k < a.count; k++) {
    const std::string& t = a.text[k];
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') continue;
    if (t.size() != 2 || !IsVariable(t)) return false;
    Variable* v = fn->NamedVariable(t[0], (unsigned char)t[1] - 128);
    if (!v || v->type != VAR_STRING) return false;
  }
  return true;
}

namespace {

// A tree's intrinsic node runs the list it split when it was built; a host
// that installed a text hook of its own still gets every call through it.
int NodeIntrinsic(Fonction* caller, const OpNode* node) {
  if (ScriptTextIntrinsic != TextIntrinsic || !node->intrinsicArgs)
    return ScriptTextIntrinsic(caller, node->index, node->text ? node->text : "()");
  const int number = node->index;
  if (!caller || number < 0 || number > 17) return 0;
  const IntrinsicArgs& args = *node->intrinsicArgs;
  // strlen and strcmp of literals and char strings: the bytes read directly.
  if (args.plain && (number == 8 || number == 4)) {
    const char* a = "";
    const char* b = "";
    size_t na = 0, nb = 0;
    if (number == 8 && args.a.count == 1 && ReadText(caller, args.text[0], &a, &na)) return int(na);
    if (number == 4 && ReadText(caller, args.text[0], &a, &na) &&
        (args.a.count < 2 || ReadText(caller, args.text[1], &b, &nb)))
      return na == nb && memcmp(a, b, na) == 0 ? 0 : 1;
  }
  return Intrinsic(caller, number, args.a).Run();
}

}  // namespace

bool ScriptTextReadInPlace(Fonction* fn, const OpNode* node, ScriptTextRead* read) {
  if (ScriptNodeIntrinsic != NodeIntrinsic || !ScriptIntrinsicOnlyReads(fn, node) || !node->intrinsicArgs->plain)
    return false;
  const IntrinsicArgs& args = *node->intrinsicArgs;
  const TextOperand& a = args.text[0];
  const TextOperand& b = args.text[1];
  if (node->index == 8) {
    read->var = a.letter ? fn->NamedVariable(a.letter, a.number) : nullptr;
    read->literal = nullptr;
    read->length = 0;
    return read->var != nullptr;
  }
  // One variable and one literal.
  if (!a.letter == !b.letter) return false;
  const TextOperand& v = a.letter ? a : b;
  const TextOperand& l = a.letter ? b : a;
  read->var = fn->NamedVariable(v.letter, v.number);
  read->literal = l.literal;
  read->length = int(l.length);
  return read->var != nullptr;
}

TextIntrinsicHook ScriptLibraryTextHook() { return ScriptNodeIntrinsic == NodeIntrinsic ? TextIntrinsic : nullptr; }

int Fonction::DoXFunction(int number, const char* args) {
  if (number < 0 || number > 17 || !args) return 0;
  if (!split_lists) split_lists.reset(new SplitList[kSplitLists]);
  SplitList& c = split_lists[(uintptr_t(args) >> 4) % kSplitLists];
  // A list in use further up (an argument calling back into the script)
  // is left alone.
  if (c.busy) {
    Arguments a;
    if (!Split(args, &a)) return 0;
    return Intrinsic(this, number, a).Run();
  }
  if (c.text.empty() || strcmp(c.text.c_str(), args) != 0) {
    c.text = args;
    c.a = Arguments();
    c.ok = Split(args, &c.a);
  }
  if (!c.ok) return 0;
  c.busy++;
  const int r = Intrinsic(this, number, c.a).Run();
  c.busy--;
  return r;
}

void ScriptInstallLibraryHooks() {
  // Once: a host or test that sets its own hook afterwards keeps it.
  static std::atomic<bool> installed{false};
  if (installed.load(std::memory_order_relaxed) || installed.exchange(true)) return;
  ScriptTextIntrinsic = TextIntrinsic;
  ScriptNodeIntrinsic = NodeIntrinsic;
  SceneRunFunctionHook = RunSceneFunction;
  ScriptInstallTextureHooks();
  ScriptInstallParallelHooks();
}
