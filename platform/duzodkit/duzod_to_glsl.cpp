// Duzod library text to GLSL 3.30 core. The library is read as tokens: its
// top-level shapes are the constant structures, constant values, typedef'd
// structures, the class forms (struct VertexShaderN / PixelShaderN) and the entry
// functions. Each entry function becomes one shader: its parameters become globals
// (uniform blocks, samplers; a vertex structure's members are attributes, the stage
// input's members varyings), its body main's, each return writing the stage's outputs,
// and a class it builds is flattened into globals bound to what the entry passed it.
#include "platform/duzodkit/duzod_to_glsl.h"

#include <ctype.h>   // Required for: isdigit()
#include <stdint.h>  // Required for: uint32_t
#include <stdlib.h>  // Required for: strtol()
#include <string.h>  // Required for: strlen(), strcmp()

#include <deque>          // Required for: std::deque
#include <iterator>       // Required for: std::make_move_iterator
#include <map>            // Required for: std::map
#include <set>            // Required for: std::set
#include <unordered_map>  // Required for: std::unordered_map
#include <unordered_set>  // Required for: std::unordered_set
#include <string>  // Required for: std::string
#include <string_view>  // Required for: std::string_view
#include <utility>  // Required for: std::move
#include <vector>  // Required for: std::vector

namespace duzod {

namespace {

// ---------------------------------------------------------------------------
// Tokens

enum TokKind { TokIdent, TokNumber, TokPunct, TokDirective };

// A token's text views the library text or a string kept for the translation.
struct Tok {
  TokKind kind;
  std::string_view text;
  int line;    // library line, from 1
  bool space;  // whitespace before it on its line
};

using Toks = std::vector<Tok>;

// The texts of generated tokens, kept until the translation ends.
class Strings {
 public:
  std::string_view Keep(std::string s) {
    kept_.push_back(std::move(s));
    return kept_.back();
  }

 private:
  std::deque<std::string> kept_;  // elements never move
};

thread_local Strings* kept = nullptr;

std::string_view Keep(std::string s) { return kept->Keep(std::move(s)); }
std::string_view Keep(std::string_view s) { return kept->Keep(std::string(s)); }

template <class T>
using NameMap = std::unordered_map<std::string_view, T>;
using NameSet = std::unordered_set<std::string_view>;

// Messages and names built from token texts.
std::string operator+(std::string a, std::string_view b) { return a.append(b); }
std::string operator+(const char* a, std::string_view b) { return std::string(a).append(b); }

struct Failure {
  int line;
  std::string what;
};

// Character classes, looked up once a character.
enum : unsigned char { CharDigit = 1, CharLetter = 2, CharSpace = 4 };  // letters include '_'
struct CharClasses {
  unsigned char of[256];
  constexpr CharClasses() : of() {
    for (int c = '0'; c <= '9'; ++c) of[c] = CharDigit;
    for (int c = 'a'; c <= 'z'; ++c) of[c] = CharLetter;
    for (int c = 'A'; c <= 'Z'; ++c) of[c] = CharLetter;
    of[(unsigned char)'_'] = CharLetter;
    for (char c : {' ', '\t', '\r', '\v', '\f', '\n'}) of[(unsigned char)c] = CharSpace;
  }
};
constexpr CharClasses kChars;
inline bool IsDigit(char c) { return kChars.of[(unsigned char)c] & CharDigit; }
inline bool IsIdentStart(char c) { return kChars.of[(unsigned char)c] & CharLetter; }
inline bool IsIdentChar(char c) { return kChars.of[(unsigned char)c] & (CharLetter | CharDigit); }
inline bool IsSpace(char c) { return kChars.of[(unsigned char)c] & CharSpace; }

// Splits the text into tokens; comments go, a line starting with '#' is one
// directive token.
bool Tokenize(std::string_view s, Toks* out, Failure* fail) {
  int line = 1;
  bool lineStart = true, space = false;
  size_t i = 0;
  const size_t n = s.size();
  out->reserve(out->size() + n / 4);
  while (i < n) {
    const char c = s[i];
    if (c == '\n') {
      ++line;
      ++i;
      lineStart = true;
      space = false;
      continue;
    }
    if (IsSpace(c)) {
      space = true;
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      while (i < n && s[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      const int start = line;
      i += 2;
      while (i + 1 < n && !(s[i] == '*' && s[i + 1] == '/')) {
        if (s[i] == '\n') ++line;
        ++i;
      }
      if (i + 1 >= n) {
        *fail = {start, "unterminated comment"};
        return false;
      }
      i += 2;
      space = true;
      continue;
    }
    if (c == '#' && lineStart) {
      size_t end = i;
      while (end < n && s[end] != '\n') ++end;
      std::string_view text = s.substr(i, end - i);
      while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
      out->push_back({TokDirective, text, line, space});
      i = end;
      continue;
    }
    lineStart = false;
    if (IsIdentStart(c)) {
      size_t end = i;
      while (end < n && IsIdentChar(s[end])) ++end;
      out->push_back({TokIdent, s.substr(i, end - i), line, space});
      i = end;
    } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(s[i + 1]))) {
      size_t end = i;
      while (end < n) {
        const char d = s[end];
        if (IsIdentChar(d) || d == '.') {
          ++end;
        } else if ((d == '+' || d == '-') && (s[end - 1] == 'e' || s[end - 1] == 'E') &&
                   !(s[i] == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X'))) {
          ++end;
        } else {
          break;
        }
      }
      out->push_back({TokNumber, s.substr(i, end - i), line, space});
      i = end;
    } else {
      // Two-character operators: :: << >> <= >= == != && || ++ -- += -= *= /= %= &= |= ^= ->
      size_t length = 1;
      const char d = i + 1 < n ? s[i + 1] : '\0';
      switch (c) {
        case ':': length = d == ':' ? 2 : 1; break;
        case '<': case '>': case '&': case '|': case '+': length = d == c || d == '=' ? 2 : 1; break;
        case '-': length = d == '-' || d == '=' || d == '>' ? 2 : 1; break;
        case '=': case '!': case '*': case '/': case '%': case '^': length = d == '=' ? 2 : 1; break;
        default: break;
      }
      if ((unsigned char)c < 32 || (unsigned char)c >= 127 || c == '"' || c == '\'' || c == '\\' || c == '$' ||
          c == '@' || c == '`') {
        *fail = {line, std::string("unexpected character '") + ((unsigned char)c >= 32 && (unsigned char)c < 127 ? std::string(1, c) : "?") + "'"};
        return false;
      }
      out->push_back({TokPunct, s.substr(i, length), line, space});
      i += length;
    }
    space = false;
  }
  return true;
}

inline bool IsText(const Tok& t, const char* text, size_t n) {
  if (t.text.size() != n || t.kind == TokDirective) return false;
  for (size_t i = 0; i < n; ++i)
    if (t.text[i] != text[i]) return false;
  return true;
}
inline bool IsText(const Tok& t, const char* text) { return IsText(t, text, strlen(text)); }
// A token that is the literal text (not a directive).
template <size_t N>
inline bool Is(const Tok& t, const char (&text)[N]) {
  return IsText(t, text, N - 1);
}

// Whether a directive's text holds the name as a whole word.
bool NamesWord(std::string_view text, std::string_view name) {
  if (name.empty()) return false;
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const size_t after = at + name.size();
    if ((at == 0 || !IsIdentChar(text[at - 1])) && (after >= text.size() || !IsIdentChar(text[after]))) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// What the library declares

struct Member {
  std::string type;  // Duzod type name ("float4", "float4x4", "packed_float3" ...)
  std::string name;
  unsigned count = 0;  // array length, 0 for one
  std::string attribute;  // "position", "color", "depth" or empty
  int line = 0;
};

struct StructDecl {
  std::string name;
  std::vector<Member> members;
  int line = 0;
};

struct ConstantDecl {
  std::string name;
  Toks values;  // the value tokens, commas included
  int line = 0;
};

// A struct with reference members, a constructor and methods.
struct ClassDecl {
  std::string name;
  int line = 0;
  Toks body;  // tokens between its braces
};

enum ParamKind { ParamVertices, ParamBlock, ParamSampler, ParamTexture, ParamVertexId, ParamStageIn };

struct Param {
  ParamKind kind;
  std::string type;  // structure name for vertices, blocks and the stage input
  std::string name;
  unsigned index = 0;  // buffer, sampler or texture index
  int line = 0;
};

struct EntryDecl {
  GlslStage stage;
  std::string returns;
  std::string name;
  int line = 0;
  std::vector<Param> params;
  Toks body;
};

struct LibraryText {
  std::vector<StructDecl> blocks;     // constants_t, constants_ps
  std::vector<StructDecl> typedefs;   // VS_INPUT*, VS_OUTPUTn, PS_OUTPUT ...
  std::vector<ConstantDecl> constants;
  std::vector<ClassDecl> classes;
  std::vector<EntryDecl> entries;
  std::vector<Tok> directives;  // top-level preprocessor lines other than #include

  const StructDecl* Block(std::string_view name) const {
    for (const StructDecl& s : blocks)
      if (s.name == name) return &s;
    return nullptr;
  }
  const StructDecl* Typedef(std::string_view name) const {
    for (const StructDecl& s : typedefs)
      if (s.name == name) return &s;
    return nullptr;
  }
  const ClassDecl* Class(std::string_view name) const {
    for (const ClassDecl& c : classes)
      if (c.name == name) return &c;
    return nullptr;
  }
};

// ---------------------------------------------------------------------------
// Parsing the library's shapes

// GL's uniform blocks hold 64 KiB at most.
const unsigned kMaxBlockBytes = 65536;

class Parser {
 public:
  // Takes the entry bodies' tokens out of t.
  Parser(Toks& t, Failure* fail) : t_(t), fail_(fail) {}

  bool Parse(LibraryText* lib) {
    while (i_ < t_.size()) {
      const Tok& k = t_[i_];
      if (k.kind == TokDirective) {
        if (k.text.compare(0, 8, "#include") != 0) lib->directives.push_back(k);
        ++i_;
      } else if (Is(k, "using")) {
        // using namespace X;
        if (!Expect("using") || !ExpectIdent("namespace") || !Ident(nullptr) || !Expect(";")) return false;
      } else if (Is(k, ";")) {
        ++i_;
      } else if (Is(k, "struct")) {
        if (!ParseStruct(lib)) return false;
      } else if (Is(k, "typedef")) {
        if (!ParseTypedef(lib)) return false;
      } else if (Is(k, "constant")) {
        if (!ParseConstant(lib)) return false;
      } else if (Is(k, "vertex") || Is(k, "fragment")) {
        if (!ParseEntry(lib)) return false;
      } else {
        return Fail(k.line, "unknown shape at '" + k.text + "'");
      }
    }
    return true;
  }

 private:
  bool Fail(int line, const std::string& what) {
    *fail_ = {line, what};
    return false;
  }
  int Line() const { return i_ < t_.size() ? t_[i_].line : (t_.empty() ? 1 : t_.back().line); }
  bool At(const char* text) const { return i_ < t_.size() && IsText(t_[i_], text); }
  bool Expect(const char* text) {
    if (!At(text)) {
      return Fail(Line(), std::string("expected '") + text + "'" +
                              (i_ < t_.size() ? " before '" + t_[i_].text + "'" : " at the end of the text"));
    }
    ++i_;
    return true;
  }
  bool ExpectIdent(const char* text) { return Expect(text); }
  bool Ident(std::string* out) {
    if (i_ >= t_.size() || t_[i_].kind != TokIdent) return Fail(Line(), "expected a name");
    if (out) *out = t_[i_].text;
    ++i_;
    return true;
  }
  bool Number(unsigned* out) {
    if (i_ >= t_.size() || t_[i_].kind != TokNumber) return Fail(Line(), "expected a number");
    char* end = nullptr;
    const std::string text(t_[i_].text);
    const long v = strtol(text.c_str(), &end, 0);
    if (*end || v < 0 || v > 65535) return Fail(Line(), "number out of range: " + t_[i_].text);
    *out = (unsigned)v;
    ++i_;
    return true;
  }
  // Index just past the bracket that closes the one at i.
  bool Matching(size_t i, size_t* close) {
    const std::string_view open = t_[i].text;
    const char o = open[0], c = o == '{' ? '}' : o == '(' ? ')' : ']';
    int depth = 0;
    for (size_t k = i; k < t_.size(); ++k) {
      if (t_[k].kind != TokPunct || t_[k].text.size() != 1) continue;
      if (t_[k].text[0] == o) ++depth;
      if (t_[k].text[0] == c && --depth == 0) {
        *close = k;
        return true;
      }
    }
    return Fail(t_[i].line, "'" + std::string(open) + "' is never closed");
  }
  // [[ name ]] or [[ name(args) ]]: the name and its number (when any).
  bool Attribute(std::string* name, unsigned* number) {
    if (!Expect("[") || !Expect("[") || !Ident(name)) return false;
    if (At("(")) {
      ++i_;
      if (i_ < t_.size() && t_[i_].kind == TokNumber) {
        if (!Number(number)) return false;
      } else if (!Ident(nullptr)) {
        return false;
      }
      if (!Expect(")")) return false;
    }
    return Expect("]") && Expect("]");
  }
  // A type: simd::float4, packed_float3, texture2d<float>, unsigned int ...
  bool Type(std::string* out) {
    if (At("simd")) {
      ++i_;
      if (!Expect("::")) return false;
    }
    if (At("unsigned")) {
      ++i_;
      if (At("int")) ++i_;
      *out = "uint";
      return true;
    }
    if (!Ident(out)) return false;
    if (*out == "texture2d") {
      if (!Expect("<") || !Ident(nullptr) || !Expect(">")) return false;
    }
    return true;
  }
  bool Members(StructDecl* s) {
    if (!Expect("{")) return false;
    while (!At("}")) {
      if (i_ >= t_.size()) return Fail(s->line, "structure " + s->name + " is never closed");
      Member m;
      m.line = Line();
      if (!Type(&m.type) || !Ident(&m.name)) return false;
      if (At("[") && i_ + 1 < t_.size() && !Is(t_[i_ + 1], "[")) {
        ++i_;
        if (!Number(&m.count) || !Expect("]")) return false;
        if (m.count == 0) return Fail(m.line, "array " + m.name + " of length 0");
      }
      if (At("[")) {
        unsigned number = 0;
        if (!Attribute(&m.attribute, &number)) return false;
      }
      if (!Expect(";")) return false;
      s->members.push_back(m);
    }
    ++i_;
    return true;
  }
  bool ParseStruct(LibraryText* lib) {
    const int line = Line();
    ++i_;
    std::string name;
    if (!Ident(&name)) return false;
    if (name == "constants_t" || name == "constants_ps") {
      if (lib->Block(name)) return Fail(line, name + " is declared twice");
      StructDecl s;
      s.name = name;
      s.line = line;
      if (!Members(&s) || !Expect(";")) return false;
      unsigned bytes = 0;
      for (const Member& m : s.members) {
        if (m.type != "float4" && m.type != "float4x4")
          return Fail(m.line, "member " + m.name + " of " + name + " is neither float4 nor float4x4");
        // GL's uniform blocks hold 64 KiB at most.
        bytes += (m.type == "float4x4" ? 64u : 16u) * (m.count ? m.count : 1u);
        if (bytes > kMaxBlockBytes)
          return Fail(m.line, name + " passes " + std::to_string(kMaxBlockBytes) + " bytes at " + m.name);
      }
      lib->blocks.push_back(s);
      return true;
    }
    // A class form: kept as tokens, read when an entry function builds it.
    if (!At("{")) return Fail(Line(), "expected '{' after struct " + name);
    size_t close = 0;
    if (!Matching(i_, &close)) return false;
    if (lib->Class(name)) return Fail(line, "struct " + name + " is declared twice");
    ClassDecl c;
    c.name = name;
    c.line = line;
    c.body.assign(t_.begin() + i_ + 1, t_.begin() + close);
    i_ = close + 1;
    if (!Expect(";")) return false;
    lib->classes.push_back(c);
    return true;
  }
  bool ParseTypedef(LibraryText* lib) {
    const int line = Line();
    ++i_;
    if (!Expect("struct")) return false;
    StructDecl s;
    s.line = line;
    s.name = "?";
    if (!Members(&s) || !Ident(&s.name) || !Expect(";")) return false;
    if (lib->Typedef(s.name) || lib->Block(s.name) || lib->Class(s.name))
      return Fail(line, "structure " + s.name + " is declared twice");
    lib->typedefs.push_back(s);
    return true;
  }
  bool ParseConstant(LibraryText* lib) {
    ConstantDecl c;
    c.line = Line();
    ++i_;
    std::string type;
    if (!Type(&type)) return false;
    if (type != "float4") return Fail(c.line, "constant of type " + type);
    if (!Ident(&c.name) || !Expect("=") || !Expect("{")) return false;
    int components = 0;
    while (!At("}")) {
      if (i_ >= t_.size()) return Fail(c.line, "constant " + c.name + " is never closed");
      const Tok& k = t_[i_];
      if (Is(k, ";") || Is(k, "{")) return Fail(k.line, "constant " + c.name + " is not closed");
      if (Is(k, ",")) ++components;
      c.values.push_back(k);
      ++i_;
    }
    ++i_;
    if (!Expect(";")) return false;
    if (c.values.empty() || components > 3) return Fail(c.line, "constant " + c.name + " needs one to four values");
    lib->constants.push_back(c);
    return true;
  }
  bool ParseParam(size_t begin, size_t end, Param* p) {
    const size_t keep = i_;
    i_ = begin;
    p->line = Line();
    bool ok = ParamShape(p) && (i_ == end || Fail(Line(), "unexpected '" + t_[i_].text + "' in a parameter"));
    i_ = keep;
    return ok;
  }
  bool ParamShape(Param* p) {
    std::string name, attribute;
    unsigned number = 0;
    if (At("const")) {
      // const device VS_INPUT *name[[buffer(k)]]
      ++i_;
      if (!Expect("device") || !Ident(&p->type) || !Expect("*") || !Ident(&p->name)) return false;
      if (!Attribute(&attribute, &number)) return false;
      if (attribute != "buffer") return Fail(p->line, "vertices not in a buffer");
      p->kind = ParamVertices;
      p->index = number;
      return true;
    }
    if (At("constant")) {
      ++i_;
      if (!Ident(&p->type) || !Expect("&") || !Ident(&p->name) || !Attribute(&attribute, &number)) return false;
      if (attribute != "buffer") return Fail(p->line, "constants not in a buffer");
      p->kind = ParamBlock;
      p->index = number;
      return true;
    }
    std::string type;
    if (!Type(&type) || !Ident(&p->name) || !Attribute(&attribute, &number)) return false;
    p->type = type;
    p->index = number;
    if (type == "sampler" && attribute == "sampler") {
      p->kind = ParamSampler;
    } else if (type == "texture2d" && attribute == "texture") {
      p->kind = ParamTexture;
    } else if (type == "uint" && attribute == "vertex_id") {
      p->kind = ParamVertexId;
    } else if (attribute == "stage_in") {
      p->kind = ParamStageIn;
    } else {
      return Fail(p->line, "unknown parameter " + p->name + " [[" + attribute + "]]");
    }
    return true;
  }
  bool ParseEntry(LibraryText* lib) {
    EntryDecl e;
    e.line = Line();
    e.stage = At("vertex") ? GlslStageVertex : GlslStageFragment;
    ++i_;
    if (!Ident(&e.returns) || !Ident(&e.name) || !At("(")) return Fail(Line(), "expected an entry function");
    size_t close = 0;
    if (!Matching(i_, &close)) return false;
    size_t start = i_ + 1;
    int depth = 0;
    for (size_t k = start; k <= close; ++k) {
      const Tok& t = t_[k];
      if (t.kind == TokPunct && (Is(t, "(") || Is(t, "["))) ++depth;
      if (t.kind == TokPunct && (Is(t, ")") || Is(t, "]"))) --depth;
      if (k == close || (depth == 0 && Is(t, ","))) {
        if (k > start) {
          Param p;
          if (!ParseParam(start, k, &p)) return false;
          e.params.push_back(p);
        }
        start = k + 1;
      }
    }
    i_ = close + 1;
    // Directives between the parameters and the body belong to the body.
    Toks before;
    while (i_ < t_.size() && t_[i_].kind == TokDirective) before.push_back(t_[i_++]);
    if (!At("{")) return Fail(Line(), "expected the body of " + e.name);
    if (!Matching(i_, &close)) return false;
    e.body = before;
    e.body.insert(e.body.end(), std::make_move_iterator(t_.begin() + (long)i_ + 1),
                  std::make_move_iterator(t_.begin() + (long)close));
    i_ = close + 1;
    for (const EntryDecl& other : lib->entries)
      if (other.name == e.name) return Fail(e.line, "entry function " + e.name + " is declared twice");
    lib->entries.push_back(std::move(e));
    return true;
  }

  Toks& t_;
  Failure* fail_;
  size_t i_ = 0;
};

// ---------------------------------------------------------------------------
// Sizes

unsigned PackedSize(const std::string& type, unsigned* components) {
  static const struct {
    const char* name;
    unsigned components;
  } kTypes[] = {{"packed_float2", 2}, {"packed_float3", 3}, {"packed_float4", 4}, {"float", 1},
                {"float2", 2},        {"float3", 3},        {"float4", 4}};
  for (const auto& k : kTypes)
    if (type == k.name) {
      *components = k.components;
      return 4 * k.components;
    }
  return 0;
}

// ---------------------------------------------------------------------------
// Rewriting statements

const char* GlslType(std::string_view name) {
  static const NameMap<const char*> kTypes = {
      {"float2", "vec2"},   {"float3", "vec3"},   {"float4", "vec4"},   {"half", "float"},
      {"half2", "vec2"},    {"half3", "vec3"},    {"half4", "vec4"},    {"float2x2", "mat2"},
      {"float3x3", "mat3"}, {"float4x4", "mat4"}, {"int2", "ivec2"},    {"int3", "ivec3"},
      {"int4", "ivec4"},    {"uint2", "uvec2"},   {"uint3", "uvec3"},   {"uint4", "uvec4"},
      {"bool2", "bvec2"},   {"bool3", "bvec3"},   {"bool4", "bvec4"},   {"packed_float2", "vec2"},
      {"packed_float3", "vec3"}, {"packed_float4", "vec4"}, {"texture2d", "sampler2D"}};
  auto it = kTypes.find(name);
  return it == kTypes.end() ? nullptr : it->second;
}

// Names GLSL keeps for itself that a Duzod text may use freely.
bool GlslReserved(std::string_view name) {
  static const NameSet kWords = {
      "in",        "out",        "inout",     "uniform",   "varying",   "attribute", "layout",   "centroid",
      "flat",      "smooth",     "noperspective", "input", "output",    "filter",    "sample",   "texture",
      "sampler2D", "sampler1D",  "sampler3D", "samplerCube", "vec2",    "vec3",      "vec4",     "mat2",
      "mat3",      "mat4",       "ivec2",     "ivec3",     "ivec4",     "uvec2",     "uvec3",    "uvec4",
      "bvec2",     "bvec3",      "bvec4",     "lowp",      "mediump",   "highp",     "precision", "invariant",
      "subroutine", "patch",     "common",    "partition", "active",    "superp",    "buffer",   "shared",
      "coherent",  "volatile",   "restrict",  "readonly",  "writeonly", "resource",  "atomic_uint", "noinline",
      "public",    "static",     "extern",    "external",  "interface", "long",      "short",    "double",
      "fixed",     "unsigned",   "dvec2",     "dvec3",     "dvec4",     "fvec2",     "fvec3",    "fvec4",
      "hvec2",     "hvec3",      "hvec4",     "sizeof",    "cast",      "namespace", "using",    "goto",
      "inline",    "class",      "union",     "enum",      "typedef",   "template",  "this",     "packed",
      "asm",       "main",       "discard",   "lerp",      "saturate",  "fmod",      "atan2",    "frac",
      "rsqrt",     "mix",        "fract",     "inversesqrt", "textureLod", "duzod"};
  return kWords.count(name) != 0 || name.compare(0, 3, "gl_") == 0 || name.find("__") != std::string_view::npos;
}

// Names a Duzod text may give its own variables and functions that GLSL keeps as
// keywords (or, for texture, as the sampling function the rewrites call).
const char* const kKeywordOnly[] = {
      "in",        "out",       "inout",      "uniform",   "varying",  "attribute", "layout",    "centroid",
      "flat",      "smooth",    "noperspective", "input", "output",   "filter",    "sample",    "texture",
      "precision", "lowp",      "mediump",    "highp",     "invariant", "subroutine", "patch",   "common",
      "partition", "active",    "superp",     "buffer",    "shared",   "coherent",  "volatile",  "restrict",
      "readonly",  "writeonly", "resource",   "noinline",  "public",   "extern",    "external",  "interface",
      "long",      "short",     "double",     "fixed",     "sizeof",   "cast",      "goto",      "union",
      "enum",      "typedef",   "template",   "this",      "packed",   "asm",       "class",     "namespace",
      "using",     "inline",    "static",     "vec2",      "vec3",     "vec4",      "mat2",      "mat3",
      "mat4",      "ivec2",     "ivec3",      "ivec4",     "uvec2",    "uvec3",     "uvec4",     "bvec2",
      "bvec3",     "bvec4",     "sampler2D",  "textureLod", "inversesqrt", "discard"};

// Helper functions a rewritten text may call; emitted when used.
enum Helper { HelperSaturate = 1, HelperFmod = 2, HelperAtan2 = 4 };

// saturate and atan2 read each argument once: macros, less for GL than functions.
const char* kHelperText[] = {
    "#define saturate(x) clamp((x), 0.0, 1.0)\n",
    "float fmod(float x, float y) { return x - y * trunc(x / y); }\n"
    "vec2 fmod(vec2 x, vec2 y) { return x - y * trunc(x / y); }\n"
    "vec3 fmod(vec3 x, vec3 y) { return x - y * trunc(x / y); }\n"
    "vec4 fmod(vec4 x, vec4 y) { return x - y * trunc(x / y); }\n",
    "#define atan2(y, x) atan((y), (x))\n",
};

// Words the rewriter acts on (WordOther), GLSL's keywords (WordKeyword); any other
// identifier goes through the aliases.
enum Word { WordNone, WordOther, WordKeyword };

Word LookupWord(std::string_view w) {
  struct Words {
    NameMap<Word> words;
    uint32_t lengths[128] = {};  // by first character, bit n: a word of n characters (31: more)
    void Add(const char* k, Word word) {
      words[k] = word;
      const size_t n = strlen(k);
      lengths[(unsigned char)k[0] & 127] |= 1u << (n < 31 ? n : 31);
    }
  };
  static const Words kWords = [] {
    Words w;
    for (const char* k : kKeywordOnly) w.Add(k, WordKeyword);
    for (const char* k : {"discard_fragment", "as_type", "thread", "device", "constant", "unsigned", "simd",
                          "rsqrt", "lerp", "frac", "saturate", "fmod", "atan2", "float2", "float3", "float4", "half",
                          "half2", "half3", "half4", "float2x2", "float3x3", "float4x4", "int2", "int3", "int4",
                          "uint2", "uint3", "uint4", "bool2", "bool3", "bool4", "packed_float2", "packed_float3",
                          "packed_float4", "texture2d"})
      w.Add(k, WordOther);
    return w;
  }();
  // Most names fail the first character and length already.
  if (w.empty() || (unsigned char)w[0] >= 128) return WordNone;
  if (!(kWords.lengths[(unsigned char)w[0]] >> (w.size() < 31 ? w.size() : 31) & 1)) return WordNone;
  auto it = kWords.words.find(w);
  return it == kWords.words.end() ? WordNone : it->second;
}

bool GlslKeywordOnly(std::string_view name) { return LookupWord(name) == WordKeyword; }

// What one shader binds, filled while its text is rewritten.
struct Scope {
  GlslStage stage;
  // Identifier replacements: member and parameter aliases, reserved names.
  // Keys view the token texts or kept strings.
  NameMap<Toks> alias;
  std::map<std::string, unsigned, std::less<>> samplers;  // sampler name -> Duzod sampler index
  std::map<std::string, GlslTexture*, std::less<>> textures;  // GLSL sampler2D name -> reflection
  std::map<std::string, std::string, std::less<>> methods;    // class instance or method renames
  std::set<std::string, std::less<>> instances;               // class instances of the entry body
  // An alias to set: its key kept for the translation.
  Toks& Alias(std::string_view name) {
    auto a = alias.find(name);
    return a != alias.end() ? a->second : alias[Keep(name)];
  }
  unsigned helpers = 0;
  // The vertex structures by parameter name (their members are attributes), and the
  // fragment stage's input (its members are varyings, [[position]] gl_FragCoord).
  NameMap<std::pair<unsigned, const StructDecl*>> vertexInputs;
  std::string stageIn;
  const StructDecl* stageInDecl = nullptr;
};

// A token of a literal text, or of a text kept for the translation.
Tok Make(const char* literal, int line, TokKind kind = TokIdent, bool space = true) {
  return Tok{kind, literal, line, space};
}
Tok Make(std::string_view text, int line, TokKind kind = TokIdent, bool space = true) {
  return Tok{kind, Keep(text), line, space};
}
Tok Make(std::string text, int line, TokKind kind = TokIdent, bool space = true) {
  return Tok{kind, Keep(std::move(text)), line, space};
}

// Attributes read as they stand, less for GL to fold: TYPE(NAME) for an attribute
// NAME of that very type becomes NAME, and a three-component attribute read only as
// vec4(NAME, 1.0) is declared a vec4 (GL fills w with 1) and read as NAME. Gives the
// names to declare as vec4.
std::vector<std::string> ReadAttributesPlain(const std::vector<GlslAttribute>& attributes, Toks* t) {
  static const char* kVec[] = {"", "float", "vec2", "vec3", "vec4"};
  Toks& x = *t;
  // Each read: its token and its attribute.
  std::vector<std::pair<size_t, size_t>> reads;
  auto scan = [&]() {
    reads.clear();
    for (size_t i = 0; i < x.size(); ++i) {
      const std::string_view w = x[i].text;
      if (x[i].kind != TokIdent || w.size() < 8 || w[0] != 'd' || w.compare(0, 7, "duzod_a") != 0) continue;
      for (size_t n = 0; n < attributes.size(); ++n)
        if (attributes[n].name == w) {
          if (attributes[n].components >= 1 && attributes[n].components <= 4) reads.emplace_back(i, n);
          break;
        }
    }
  };
  // The tokens around a read at i from i - before to i + after go but the name.
  std::vector<char> gone;
  auto drop = [&](size_t i, size_t before, size_t after) {
    if (gone.empty()) gone.assign(x.size(), 0);
    x[i].space = x[i - before].space;
    for (size_t k = i - before; k <= i + after; ++k) gone[k] = k != i;
  };
  auto compact = [&]() {
    if (gone.empty()) return;
    size_t o = 0;
    for (size_t i = 0; i < x.size(); ++i)
      if (!gone[i]) {
        if (o != i) x[o] = std::move(x[i]);
        ++o;
      }
    x.resize(o);
    gone.clear();
  };
  auto opens = [&x](size_t i, const char* type) {  // TYPE ( at i, not a member
    return x[i].kind == TokIdent && x[i].text == type && Is(x[i + 1], "(") && !(i > 0 && Is(x[i - 1], "."));
  };
  // TYPE ( NAME )
  scan();
  for (const auto& r : reads) {
    const size_t i = r.first;
    if (i >= 2 && i + 1 < x.size() && Is(x[i + 1], ")") && opens(i - 2, kVec[attributes[r.second].components]))
      drop(i, 2, 1);
  }
  compact();
  // vec4 ( NAME , 1.0 ) for a three-component attribute never read otherwise
  auto widened = [&x, &opens](size_t i) {
    if (i < 2 || i + 3 >= x.size() || !opens(i - 2, "vec4") || !Is(x[i + 1], ",") || !Is(x[i + 3], ")")) return false;
    const Tok& one = x[i + 2];
    return one.kind == TokNumber && (one.text == "1.0" || one.text == "1.0f" || one.text == "1." || one.text == "1.f");
  };
  scan();
  std::vector<char> wide(attributes.size(), 0);
  for (const auto& r : reads) wide[r.second] = 1;
  for (const auto& r : reads)
    if (attributes[r.second].components != 3 || !widened(r.first)) wide[r.second] = 0;
  std::vector<std::string> vec4s;
  for (size_t n = 0; n < attributes.size(); ++n)
    if (wide[n]) vec4s.push_back(attributes[n].name);
  for (const auto& r : reads)
    if (wide[r.second]) drop(r.first, 2, 3);
  compact();
  return vec4s;
}

class Rewriter {
 public:
  // entry: the entry function's own body, where class instances are called.
  Rewriter(Scope* scope, Failure* fail, bool entry = false) : s_(scope), fail_(fail), entry_(entry) {}

  // Rewrites t[begin, end) into out.
  bool Run(const Toks& t, size_t begin, size_t end, Toks* out) {
    std::vector<int> lodAt;  // paren depths at which a textureLod call closes
    // float4( around a sample call, a float4 already: the wrapper goes when it holds
    // the call alone.
    struct Wrap {
      int depth;     // of the wrapper's parenthesis
      size_t at;     // its type token in out
      size_t after;  // out's size once the call closed
    };
    std::vector<Wrap> wraps;
    int depth = 0;
    for (size_t i = begin; i < end; ++i) {
      const Tok& k = t[i];
      if (k.kind == TokDirective) {
        Tok d = k;
        std::string text;
        if (!Directive(k, &text)) return false;
        if (!text.empty()) {
          d.text = Keep(std::move(text));
          out->push_back(d);
        }
        continue;
      }
      if (k.kind == TokPunct) {
        if (Is(k, "(")) ++depth;
        if (Is(k, ")")) {
          if (!wraps.empty() && wraps.back().depth == depth) {
            const Wrap w = wraps.back();
            wraps.pop_back();
            if (out->size() == w.after) {
              (*out)[w.at + 2].space = (*out)[w.at].space;
              out->erase(out->begin() + (long)w.at, out->begin() + (long)w.at + 2);
              --depth;
              continue;
            }
          }
          if (!lodAt.empty() && lodAt.back() == depth) {
            lodAt.pop_back();
            out->push_back(Make(",", k.line, TokPunct, false));
            out->push_back(Make("0.0", k.line, TokNumber));
          }
          if (!wraps.empty() && wraps.back().depth + 1 == depth && wraps.back().after == 0)
            wraps.back().after = out->size() + 1;
          --depth;
        }
        if (Is(k, "::") && !out->empty() && Is(out->back(), "simd")) {
          out->pop_back();
          continue;
        }
        if (Is(k, "[") && i + 1 < end && Is(t[i + 1], "[")) return Fail(k.line, "attribute inside a function");
        out->push_back(k);
        continue;
      }
      if (k.kind == TokNumber) {
        out->push_back(k);
        continue;
      }
      const std::string_view w = k.text;
      // X.sample(s, uv): texture(X, uv) with s0, textureLod(X, uv, 0.0) with s1.
      if (i + 4 < end && t[i + 1].text.size() == 1 && Is(t[i + 1], ".") && Is(t[i + 2], "sample") && Is(t[i + 3], "(") &&
          t[i + 4].kind == TokIdent && i + 5 < end && Is(t[i + 5], ",")) {
        Toks texture;
        Resolve(k, &texture);
        Toks sampler;
        Resolve(t[i + 4], &sampler);
        if (texture.size() != 1 || !s_->textures.count(texture[0].text))
          return Fail(k.line, "'" + w + "' is not a texture of this function");
        if (sampler.size() != 1 || !s_->samplers.count(sampler[0].text))
          return Fail(k.line, "'" + t[i + 4].text + "' is not a sampler of this function");
        const unsigned index = s_->samplers.find(sampler[0].text)->second;
        GlslTexture* tex = s_->textures.find(texture[0].text)->second;
        if (index == 0) tex->sampler0 = true;
        else tex->sampler1 = true;
        const size_t n = out->size();
        if (n >= 2 && Is((*out)[n - 1], "(") && Is((*out)[n - 2], "vec4") && (*out)[n - 2].kind == TokIdent)
          wraps.push_back({depth, n - 2, 0});
        out->push_back(Make(index == 0 ? "texture" : "textureLod", k.line, TokIdent, k.space));
        out->push_back(Make("(", k.line, TokPunct, false));
        out->push_back(texture[0]);
        out->push_back(Make(",", k.line, TokPunct, false));
        ++depth;
        if (index != 0) lodAt.push_back(depth);
        i += 5;
        continue;
      }
      const Word word = LookupWord(w);
      if (word != WordOther) {
        // instance.method( -> method(
        if (entry_ && !s_->instances.empty() && s_->instances.count(w) && i + 2 < end && Is(t[i + 1], ".") &&
            t[i + 2].kind == TokIdent) {
          auto m = s_->methods.find(t[i + 2].text);
          out->push_back(Make(m != s_->methods.end() ? m->second : t[i + 2].text, k.line, TokIdent, k.space));
          i += 2;
          continue;
        }
        // A member after '.' is never an alias.
        if (i > begin && Is(t[i - 1], ".")) {
          out->push_back(k);
          continue;
        }
        // Most names are neither aliases nor inputs.
        if (!s_->alias.count(w) && !s_->vertexInputs.count(w) && w != s_->stageIn) {
          out->push_back(k);
          if (word == WordKeyword) out->back().text = Keep("duzod_" + w);
          continue;
        }
        Toks r;
        Resolve(k, &r);
        size_t used = 0;
        int input = InputMember(r, t, i + 1, end, out, &used);
        if (input < 0) return false;
        if (input > 0) {
          i += used;
          continue;
        }
        for (Tok& x : r)
          if (x.kind == TokIdent && GlslKeywordOnly(x.text)) x.text = Keep("duzod_" + x.text);
        out->insert(out->end(), r.begin(), r.end());
        continue;
      }
      if (w == "discard_fragment" && i + 2 < end && Is(t[i + 1], "(") && Is(t[i + 2], ")")) {
        out->push_back(Make("discard", k.line, TokIdent, k.space));
        i += 2;
        continue;
      }
      if (w == "as_type") {
        if (!(i + 3 < end && Is(t[i + 1], "<") && t[i + 2].kind == TokIdent && Is(t[i + 3], ">")))
          return Fail(k.line, "as_type without its type");
        const std::string_view to = t[i + 2].text;
        const char* f = to.compare(0, 5, "float") == 0 ? "uintBitsToFloat"
                        : to.compare(0, 4, "uint") == 0 ? "floatBitsToUint"
                        : to.compare(0, 3, "int") == 0  ? "floatBitsToInt"
                                                        : nullptr;
        if (!f) return Fail(k.line, "as_type to " + to);
        out->push_back(Make(f, k.line, TokIdent, k.space));
        i += 3;
        continue;
      }
      if (w == "thread" || w == "device" || w == "constant") continue;
      if (w == "unsigned" && i + 1 < end && Is(t[i + 1], "int")) {
        out->push_back(Make("uint", k.line, TokIdent, k.space));
        ++i;
        continue;
      }
      if (w == "simd" && i + 1 < end && Is(t[i + 1], "::")) {
        ++i;
        continue;
      }
      if (const char* g = GlslType(w)) {
        if (w == "texture2d") return Fail(k.line, "texture declared inside a function");
        out->push_back(Make(g, k.line, TokIdent, k.space));
        continue;
      }
      if (w == "rsqrt") {
        out->push_back(Make("inversesqrt", k.line, TokIdent, k.space));
        continue;
      }
      if (w == "lerp") {
        out->push_back(Make("mix", k.line, TokIdent, k.space));
        continue;
      }
      if (w == "frac") {
        out->push_back(Make("fract", k.line, TokIdent, k.space));
        continue;
      }
      if (w == "saturate") s_->helpers |= HelperSaturate;
      if (w == "fmod") s_->helpers |= HelperFmod;
      if (w == "atan2") s_->helpers |= HelperAtan2;
      if (w == "saturate" || w == "fmod" || w == "atan2") {
        out->push_back(k);
        continue;
      }
      if (w == "unsigned") {
        out->push_back(Make("uint", k.line, TokIdent, k.space));
        continue;
      }
      return Fail(k.line, "unknown use of '" + w + "'");
    }
    if (!lodAt.empty()) return Fail(end > begin ? t[end - 1].line : 0, "a sample call is never closed");
    return true;
  }

  // A member of a stage input: r is an identifier resolved, t[at, end) what follows.
  // 1 with the attribute or varying in out and used tokens of t taken, 0 when r is no
  // input, -1 (failed) when an input is used whole.
  int InputMember(const Toks& r, const Toks& t, size_t at, size_t end, Toks* out, size_t* used) {
    if (r.empty() || r[0].kind != TokIdent) return 0;
    const Tok& k = r[0];
    size_t i = at;
    const StructDecl* decl = nullptr;
    std::string prefix;
    const Member* position = nullptr;
    auto v = s_->vertexInputs.find(k.text);
    if (v != s_->vertexInputs.end()) {
      decl = v->second.second;
      prefix = "duzod_a" + std::to_string(v->second.first) + "_";
      if (r.size() == 1) {
        // P[index].member: the index is the vertex's own.
        if (!(i < end && Is(t[i], "["))) {
          Fail(k.line, "vertex structure " + k.text + " used whole");
          return -1;
        }
        int depth = 0;
        for (; i < end; ++i) {
          if (Is(t[i], "[")) ++depth;
          if (Is(t[i], "]") && --depth == 0) break;
        }
        ++i;
      } else if (!(r.size() == 4 && Is(r[1], "[") && Is(r[3], "]"))) {
        Fail(k.line, "vertex structure " + k.text + " used whole");
        return -1;
      }
    } else if (r.size() == 1 && !s_->stageIn.empty() && k.text == s_->stageIn) {
      decl = s_->stageInDecl;
      prefix = "duzod_v_";
    } else {
      return 0;
    }
    if (!(i + 1 < end && Is(t[i], ".") && t[i + 1].kind == TokIdent)) {
      Fail(k.line, "input " + k.text + " used whole");
      return -1;
    }
    const std::string_view member = t[i + 1].text;
    for (const Member& m : decl->members)
      if (m.name == member) position = &m;
    if (!position) {
      Fail(k.line, decl->name + " has no member " + member);
      return -1;
    }
    out->push_back(Make(position->attribute == "position" ? std::string("gl_FragCoord") : prefix + member, k.line,
                        TokIdent, k.space));
    *used = i + 2 - at;
    return 1;
  }

  // An identifier through the aliases (at most a few hops).
  void Resolve(const Tok& k, Toks* out) {
    if (k.kind != TokIdent || !s_->alias.count(k.text)) {
      out->push_back(k);
      return;
    }
    Expand(k, out->size(), 0, out);
  }
  // c's alias, its own aliases expanded in turn (at most a few hops), appended to out
  // from start.
  void Expand(const Tok& c, size_t start, int hops, Toks* out) {
    // A member after '.' is never an alias.
    auto a = c.kind == TokIdent && hops < 8 && (out->size() == start || !Is(out->back(), "."))
                 ? s_->alias.find(c.text)
                 : s_->alias.end();
    if (a == s_->alias.end()) {
      out->push_back(c);
      return;
    }
    const Toks& to = a->second;  // stays: expanding adds no alias
    for (size_t j = 0; j < to.size(); ++j) {
      Tok r = to[j];
      r.line = c.line;
      r.space = j == 0 ? c.space : r.space;
      Expand(r, start, hops + 1, out);
    }
  }

  // A preprocessor line: #define's replacement text is rewritten like code.
  bool Directive(const Tok& k, std::string* out) {
    const std::string_view d = k.text;
    if (d.compare(0, 7, "#define") != 0 && d.compare(0, 6, "#undef") != 0)
      return Fail(k.line, "unknown directive " + d.substr(0, d.find(' ')));
    Toks tokens;
    Failure f;
    if (!Tokenize(d.substr(1), &tokens, &f)) return Fail(k.line, f.what);
    if (tokens.size() < 2 || tokens[1].kind != TokIdent) return Fail(k.line, "malformed " + d);
    for (Tok& t : tokens) t.line = k.line;
    // #define NAME(args) body: the name and its parameter list stay as written.
    size_t keep = 2;
    if (tokens.size() > 2 && Is(tokens[2], "(") && !tokens[2].space) {
      while (keep < tokens.size() && !Is(tokens[keep], ")")) ++keep;
      ++keep;
    }
    if (GlslReserved(tokens[1].text) || GlslType(tokens[1].text)) return Fail(k.line, "macro named " + tokens[1].text);
    // #define NAME P[index] of a vertex structure: NAME stands for the vertex.
    if (keep == 2 && tokens.size() >= 6 && s_->vertexInputs.count(tokens[2].text) && Is(tokens[3], "[") &&
        Is(tokens.back(), "]")) {
      s_->Alias(tokens[1].text) = Toks{tokens[2], tokens[3], tokens[4], tokens.back()};
      out->clear();
      return true;
    }
    // The macro's own name may be an alias (a member's); it keeps its name.
    Toks rewritten(tokens.begin(), tokens.begin() + (long)std::min(keep, tokens.size()));
    if (keep < tokens.size()) {
      Toks body_out;
      if (!Run(tokens, keep, tokens.size(), &body_out)) return false;
      rewritten.insert(rewritten.end(), body_out.begin(), body_out.end());
    }
    *out = "#" + Join(rewritten);
    return true;
  }

  static std::string Join(const Toks& t) {
    std::string s;
    for (size_t i = 0; i < t.size(); ++i) {
      if (i > 0 && (t[i].space || (IsWord(t[i - 1]) && IsWord(t[i])))) s += ' ';
      s += t[i].text;
    }
    return s;
  }
  static bool IsWord(const Tok& t) { return t.kind == TokIdent || t.kind == TokNumber; }

 private:
  bool Fail(int line, const std::string& what) {
    *fail_ = {line, what};
    return false;
  }
  Scope* s_;
  Failure* fail_;
  bool entry_;
};

// ---------------------------------------------------------------------------
// Implicit conversions: Duzod turns a scalar assigned to a vector into that vector;
// GLSL wants it said. An assignment (or an initialised declaration) whose left side is
// a float vector gets its right side wrapped in the vector's constructor, which leaves
// a vector as it is and spreads a scalar.

class Types {
 public:
  using Type = std::string_view;  // a GLSL type name, empty when unknown
  static constexpr const char* kVectors[] = {"", "float", "vec2", "vec3", "vec4"};  // by size
  using Structs = std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>;
  explicit Types(const Structs& structs) : structs_(structs) {}

  void Run(Toks* t) {
    Toks out;
    out.reserve(t->size() + 16);
    size_t start = 0;  // first token of the statement being read
    std::vector<int> wrapAt;  // paren depth at which a wrapped right side ends (always 0)
    int depth = 0;
    bool wrapping = false, assigned = false;
    for (size_t i = 0; i < t->size(); ++i) {
      // Tokens move to out once read; what is read ahead is still in t.
      Tok& k = (*t)[i];
      if (k.kind == TokDirective) {
        Macro(k.text);
        out.push_back(std::move(k));
        continue;
      }
      if (Is(k, "(") || Is(k, "[")) ++depth;
      if (Is(k, ")") || Is(k, "]")) --depth;
      if (depth == 0 && (Is(k, ";") || Is(k, "{") || Is(k, "}"))) {
        if (wrapping) {
          out.push_back(Make(")", k.line, TokPunct, false));
          wrapping = false;
        }
        assigned = false;
        out.push_back(std::move(k));
        start = out.size();
        continue;
      }
      // A control header: the statement starts after its parentheses.
      if (out.size() == start && k.kind == TokIdent && (Is(k, "if") || Is(k, "for") || Is(k, "while"))) {
        size_t close = i + 1;
        int d = 0;
        for (; close < t->size(); ++close) {
          if (Is((*t)[close], "(")) ++d;
          if (Is((*t)[close], ")") && --d == 0) break;
        }
        // Declarations inside a for header still count.
        for (size_t j = i; j < close && j < t->size(); ++j) {
          Declare(*t, j);
          out.push_back(std::move((*t)[j]));
        }
        if (close < t->size()) out.push_back(std::move((*t)[close]));
        i = close;
        start = out.size();
        assigned = false;
        continue;
      }
      if (out.size() == start && k.kind == TokIdent && Is(k, "else")) {
        out.push_back(std::move(k));
        start = out.size();
        assigned = false;
        continue;
      }
      Declare(*t, i);
      if (depth == 0 && Is(k, "=") && !wrapping && !assigned) {
        assigned = true;  // a chained assignment keeps the first's reading
        const Type type = LeftType(out, start);
        const int line = k.line;
        out.push_back(std::move(k));
        // The right side up to the statement's end: no wrap when it has the type already.
        size_t end = i + 1;
        for (int d = 0; end < t->size(); ++end) {
          const Tok& x = (*t)[end];
          if (x.kind == TokDirective) break;
          if (Is(x, "(") || Is(x, "[")) ++d;
          if (Is(x, ")") || Is(x, "]")) --d;
          if (d == 0 && (Is(x, ";") || Is(x, "{") || Is(x, "}"))) break;
        }
        if (IsFloatVector(type) && ExprType(*t, i + 1, end) != type) {
          out.push_back(Tok{TokIdent, kVectors[type[3] - '0'], line, true});  // a literal: outlives the pass
          out.push_back(Make("(", line, TokPunct, false));
          wrapping = true;
        }
        continue;
      }
      out.push_back(std::move(k));
    }
    if (wrapping) out.push_back(Make(")", out.back().line, TokPunct, false));
    t->swap(out);
  }

 private:
  static bool IsFloatVector(Type t) { return t == "vec2" || t == "vec3" || t == "vec4"; }
  std::string_view Resolve(std::string_view type) const {
    auto m = macros_.find(type);
    return m == macros_.end() ? type : std::string_view(m->second);
  }
  bool IsType(std::string_view name) const {
    const std::string_view t = Resolve(name);
    static const NameSet kTypes = {"float", "int",   "uint",  "bool",  "vec2",  "vec3",  "vec4",
                                                 "ivec2", "ivec3", "ivec4", "uvec2", "uvec3", "uvec4", "bvec2",
                                                 "bvec3", "bvec4", "mat2",  "mat3",  "mat4"};
    return kTypes.count(t) || structs_.count(t);
  }
  // #define NAME TYPE: a type's other name.
  void Macro(std::string_view d) {
    Toks k;
    Failure f;
    if (!Tokenize(d.substr(1), &k, &f) || k.size() < 3 || !Is(k[0], "define") || k[1].kind != TokIdent ||
        (k.size() > 2 && Is(k[2], "(") && !k[2].space))
      return;
    if (k.size() == 3 && k[2].kind == TokIdent && IsType(k[2].text)) {
      macros_[k[1].text] = Resolve(k[2].text);
      return;
    }
    // #define NAME a.b: NAME has the member's type.
    const Type type = ChainType(k, 2, k.size());
    if (!type.empty()) vars_[k[1].text] = type;
  }

 public:
  // A global's type (blocks, attributes, varyings).
  // type views a string that outlives the pass.
  void Global(std::string_view name, Type type) { vars_[Keep(name)] = type; }

 private:
  // TYPE NAME followed by ';', '=', ',', ')' or '[': NAME has that type from here on.
  void Declare(const Toks& t, size_t i) {
    if (i + 2 >= t.size() || t[i].kind != TokIdent || t[i + 1].kind != TokIdent) return;
    const Tok& next = t[i + 2];
    if ((Is(next, ";") || Is(next, "=") || Is(next, ",") || Is(next, ")") || Is(next, "[")) && IsType(t[i].text))
      vars_[t[i + 1].text] = Resolve(t[i].text);
  }
  // The type of the left side out[start, end): a declaration's type, a variable, a
  // structure member or a swizzle.
  Type LeftType(const Toks& out, size_t start) const {
    const size_t n = out.size() - start;
    if (n == 0) return "";
    if (n >= 2 && out[start].kind == TokIdent && out[start + 1].kind == TokIdent && IsType(out[start].text)) {
      return n == 2 ? Resolve(out[start].text) : "";
    }
    return ChainType(out, start, out.size());
  }

  // name, name.member, name[i], name.xyz ... over t[b, e); empty when unknown.
  Type ChainType(const Toks& t, size_t b, size_t e) const {
    if (b >= e || t[b].kind != TokIdent) return "";
    auto v = vars_.find(t[b].text);
    if (v == vars_.end()) return "";
    return Suffix(v->second, t, b + 1, e);
  }

  // The type after the indices, members and swizzles of t[b, e).
  Type Suffix(Type type, const Toks& t, size_t b, size_t e) const {
    for (size_t i = b; i < e; ++i) {
      const Tok& k = t[i];
      if (Is(k, "[")) {
        int d = 0;
        for (; i < e; ++i) {
          if (Is(t[i], "[")) ++d;
          if (Is(t[i], "]") && --d == 0) break;
        }
        if (i >= e) return "";
        if (type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0) type.remove_suffix(2);
        else if (type == "mat2" || type == "mat3" || type == "mat4") type = kVectors[type[3] - '0'];
        else if (type.compare(0, 3, "mat") == 0) type = Keep("vec" + type.substr(3));
        else if (IsFloatVector(type)) type = "float";
        else return "";
        continue;
      }
      if (!Is(k, ".") || i + 1 >= e || t[i + 1].kind != TokIdent) return "";
      const std::string_view m = t[++i].text;
      auto s = structs_.find(type);
      if (s != structs_.end()) {
        auto member = s->second.find(m);
        if (member == s->second.end()) return "";
        type = member->second;
        continue;
      }
      if (!IsFloatVector(type) && type != "float") return "";
      if (m.size() > 4 || m.find_first_not_of("xyzwrgba") != std::string::npos) return "";
      type = kVectors[m.size()];
    }
    return type;
  }

  // The type of an expression t[b, e) made of + - * / over operands whose types are
  // known; empty for anything else (comparisons, selections, unknown calls).
  Type ExprType(const Toks& t, size_t b, size_t e, int depth = 0) const {
    if (b >= e || depth > 16) return "";
    Type type;
    char op = 0;
    size_t start = b;
    int d = 0;
    for (size_t i = b; i <= e; ++i) {
      const bool last = i == e;
      if (!last) {
        const Tok& k = t[i];
        if (Is(k, "(") || Is(k, "[")) ++d;
        if (Is(k, ")") || Is(k, "]")) --d;
        if (d < 0) return "";
        if (d > 0 || k.kind != TokPunct) continue;
        // Comparisons, selections, assignments, lists and bit operations end the reading.
        const std::string_view p = k.text;
        if (p.size() == 2) {
          if (p == "<=" || p == ">=" || p == "==" || p == "!=" || p == "&&" || p == "||" || p == "<<" || p == ">>")
            return "";
          continue;
        }
        if (p.size() != 1) continue;
        const char c = p[0];
        if (c == '?' || c == ':' || c == '<' || c == '>' || c == '=' || c == ',' || c == '%' || c == '&' ||
            c == '|' || c == '^')
          return "";
        if (!(c == '+' || c == '-' || c == '*' || c == '/')) continue;
        if (i == start) continue;  // a sign
      }
      const Type operand = OperandType(t, start, i, depth);
      if (operand.empty()) return "";
      type = op ? Combine(type, op, operand) : operand;
      if (type.empty()) return "";
      if (!last) op = t[i].text[0];
      start = i + 1;
    }
    return type;
  }

  static Type Combine(Type a, char op, Type b) {
    if (a == b) return a;
    if (a == "float") return b.compare(0, 3, "vec") == 0 || b.compare(0, 3, "mat") == 0 ? b : "";
    if (b == "float") return a.compare(0, 3, "vec") == 0 || a.compare(0, 3, "mat") == 0 ? a : "";
    if (op == '*' && a.compare(0, 3, "mat") == 0 && b.compare(0, 3, "vec") == 0 && a[3] == b[3]) return b;
    if (op == '*' && b.compare(0, 3, "mat") == 0 && a.compare(0, 3, "vec") == 0 && a[3] == b[3]) return a;
    return "";
  }

  Type OperandType(const Toks& t, size_t b, size_t e, int depth) const {
    while (b < e && (Is(t[b], "-") || Is(t[b], "+"))) ++b;
    if (b >= e) return "";
    const Tok& k = t[b];
    if (k.kind == TokNumber) {
      if (b + 1 != e) return "";
      return k.text.find_first_of(".eE") != std::string::npos || k.text.back() == 'f' ? "float" : "";
    }
    // (expression) with what follows it.
    if (Is(k, "(")) {
      size_t close = Close(t, b, e);
      if (close >= e) return "";
      const Type inner = ExprType(t, b + 1, close, depth + 1);
      return inner.empty() ? "" : Suffix(inner, t, close + 1, e);
    }
    if (k.kind != TokIdent) return "";
    if (b + 1 < e && Is(t[b + 1], "(")) {
      size_t close = Close(t, b + 1, e);
      if (close >= e) return "";
      Type type;
      const std::string_view f = k.text;
      if (IsType(f)) {
        type = Resolve(f);
      } else if (f == "dot" || f == "length" || f == "distance") {
        type = "float";
      } else if (f == "texture" || f == "textureLod") {
        type = "vec4";
      } else if (f == "cross") {
        type = "vec3";
      } else {
        static const NameSet kSame = {
            "normalize", "abs", "max", "min", "clamp", "floor", "ceil", "fract", "sign", "sqrt", "inversesqrt",
            "exp", "exp2", "log", "log2", "sin", "cos", "tan", "mix", "pow", "reflect", "saturate", "fmod"};
        if (!kSame.count(f)) return "";
        // The first argument's type.
        size_t comma = b + 2;
        int d = 0;
        for (; comma < close; ++comma) {
          if (Is(t[comma], "(") || Is(t[comma], "[")) ++d;
          if (Is(t[comma], ")") || Is(t[comma], "]")) --d;
          if (d == 0 && Is(t[comma], ",")) break;
        }
        type = ExprType(t, b + 2, comma, depth + 1);
        if (type.empty()) return "";
      }
      return Suffix(type, t, close + 1, e);
    }
    return ChainType(t, b, e);
  }

  static size_t Close(const Toks& t, size_t open, size_t e) {
    int d = 0;
    for (size_t i = open; i < e; ++i) {
      if (Is(t[i], "(")) ++d;
      if (Is(t[i], ")") && --d == 0) return i;
    }
    return e;
  }

  const Structs& structs_;
  // Keys view token texts or kept strings.
  // Types view literals, token texts and the structures' member types.
  NameMap<Type> macros_;
  NameMap<Type> vars_;
};

// ---------------------------------------------------------------------------
// Writing one shader

class Writer {
 public:
  void Line(std::string_view text, int source = 0) {
    out_ += text;
    out_ += '\n';
    lines_.push_back(source);
  }
  // Tokens, a new output line wherever the library's line changes.
  void Tokens(const Toks& t, std::string_view indent = "") {
    int current = -1;  // the library line of the output line open, -1 for none
    out_.reserve(out_.size() + 6 * t.size());
    for (size_t i = 0; i < t.size(); ++i) {
      const Tok& k = t[i];
      if (k.kind == TokDirective) {
        if (current >= 0) Line("", current);
        Line(k.text, k.line);
        current = -1;
        continue;
      }
      if (k.line != current) {
        if (current >= 0) Line("", current);
        current = k.line;
        out_ += indent;
      } else if (k.space || (i > 0 && Rewriter::IsWord(t[i - 1]) && Rewriter::IsWord(k))) {
        out_ += ' ';
      }
      out_ += k.text;
    }
    if (current >= 0) Line("", current);
  }
  const std::string& text() const { return out_; }
  std::string Take() { return std::move(out_); }
  const std::vector<int>& lines() const { return lines_; }

 private:
  std::string out_;
  std::vector<int> lines_;
};

std::string MemberGlsl(const Member& m) {
  const char* t = GlslType(m.type);
  std::string s = std::string(t ? t : m.type.c_str()) + " " + m.name;
  if (m.count) s += "[" + std::to_string(m.count) + "]";
  return s + ";";
}

// Names the text gives its own things, so the generated globals do not clash.
bool Clashes(const std::string& name) { return name.compare(0, 6, "duzod_") == 0; }

struct ClassParts {
  std::vector<std::string> members;           // in declaration order
  std::map<std::string, bool> referenceMember;  // bound by the constructor
  std::map<std::string, bool> reference;        // declared with '&'

  std::vector<std::string> ctorParams;        // constructor parameter names in order
  std::map<std::string, Toks> init;           // member -> initialiser tokens (a constructor parameter)
  Toks ctorBody;
  Toks rest;  // everything else: variable members, directives and methods, in order
  std::vector<std::string> methods;
};

class Translator {
 public:
  Translator(const LibraryText& lib, Failure* fail) : lib_(lib), fail_(fail) {}

  // Takes e's body.
  bool Entry(EntryDecl& e, GlslFunction* f) {
    f->name = e.name;
    f->stage = e.stage;
    f->line = e.line;
    scope_ = Scope();
    scope_.stage = e.stage;
    if (Clashes(e.name) || GlslReserved(e.name)) return Fail(e.line, "entry function named " + e.name);

    // Parameters: globals with their bindings.
    Writer globals;
    std::string vertexId, vertexIdSource;
    int vertexIdLine = 0;
    const StructDecl* stageIn = nullptr;
    unsigned location = 0;
    for (const Param& p : e.params) {
      const std::string name = GlobalName(p.name);
      switch (p.kind) {
        case ParamVertices: {
          if (e.stage != GlslStageVertex) return Fail(p.line, "vertices in a fragment function");
          const StructDecl* s = lib_.Typedef(p.type);
          if (!s) return Fail(p.line, "unknown vertex structure " + p.type);
          if (p.index > 1) return Fail(p.line, "vertices in buffer " + std::to_string(p.index));
          for (const GlslVertexSource& v : f->sources)
            if (v.buffer == p.index) return Fail(p.line, "two vertex structures in buffer " + std::to_string(p.index));
          GlslVertexSource src;
          src.buffer = p.index;
          for (size_t m = 0; m < s->members.size(); ++m) {
            const Member& mem = s->members[m];
            unsigned components = 0;
            const unsigned size = PackedSize(mem.type, &components);
            if (!size || mem.count) return Fail(mem.line, "vertex member " + mem.name + " of type " + mem.type);
            GlslAttribute a;
            a.name = "duzod_a" + std::to_string(p.index) + "_" + mem.name;
            a.location = location++;
            a.buffer = p.index;
            a.offset = src.stride;
            a.components = components;
            src.stride += size;
            f->attributes.push_back(a);
            static const char* kVec[] = {"", "float", "vec2", "vec3", "vec4"};
            globals.Line("layout(location = " + std::to_string(a.location) + ") in " + kVec[components] + " " + a.name +
                         ";");
          }
          f->sources.push_back(src);
          scope_.vertexInputs[Keep(name)] = {p.index, s};
          break;
        }
        case ParamBlock: {
          const StructDecl* s = lib_.Block(p.type);
          if (!s) return Fail(p.line, "unknown constant structure " + p.type);
          if ((p.type == "constants_t") != (e.stage == GlslStageVertex))
            return Fail(p.line, p.type + " in a " + (e.stage == GlslStageVertex ? "vertex" : "fragment") + " function");
          for (const GlslUniformBlock& b : f->blocks)
            if (b.name == p.type) return Fail(p.line, p.type + " passed twice");
          if (p.index >= MaxBufferBindings) return Fail(p.line, "constants in buffer " + std::to_string(p.index));
          GlslUniformBlock b;
          b.name = p.type;
          b.bufferIndex = p.index;
          for (const Member& m : s->members) {
            GlslBlockMember bm;
            bm.name = m.name;
            bm.matrix = m.type == "float4x4";
            bm.count = m.count;
            bm.offset = b.size;
            bm.size = (bm.matrix ? 64u : 16u) * (m.count ? m.count : 1u);
            b.size += bm.size;
            b.members.push_back(bm);
          }
          // A vertex stage's constants small enough for any GL 3.3 default block are a
          // uniform structure there, set member by member; the rest are std140 blocks.
          b.defaultBlock = e.stage == GlslStageVertex && b.size <= GlslDefaultBlockBytes;
          if (!s->members.empty() && b.defaultBlock) {
            globals.Line("struct " + p.type, s->line);
            globals.Line("{");
            for (const Member& m : s->members) globals.Line("  " + MemberGlsl(m), m.line);
            globals.Line("};");
            globals.Line("uniform " + p.type + " " + name + ";", p.line);
            for (GlslBlockMember& bm : b.members) bm.uniform = name + "." + bm.name;
          } else if (!s->members.empty()) {
            globals.Line("layout(std140) uniform " + p.type, s->line);
            globals.Line("{");
            for (const Member& m : s->members) globals.Line("  " + MemberGlsl(m), m.line);
            globals.Line("} " + name + ";", p.line);
          }
          // An empty structure has no GL block and nothing to bind.
          if (!s->members.empty()) f->blocks.push_back(b);
          break;
        }
        case ParamSampler:
          if (p.index > 1) return Fail(p.line, "sampler " + std::to_string(p.index));
          scope_.samplers[p.name] = p.index;
          break;
        case ParamTexture: {
          if (p.index >= MaxTextureBindings) return Fail(p.line, "texture index " + std::to_string(p.index));
          for (const GlslTexture& t : f->textures)
            if (t.index == p.index) return Fail(p.line, "two textures at index " + std::to_string(p.index));
          GlslTexture t;
          t.index = p.index;
          t.unit = e.stage == GlslStageVertex ? GlslVertexTextureUnitBase + p.index : p.index;
          t.name = e.stage == GlslStageVertex ? "duzod_vt_" + p.name : name;
          f->textures.push_back(t);
          if (t.name != p.name) scope_.Alias(p.name) = {Make(t.name, p.line)};
          globals.Line("uniform sampler2D " + t.name + ";", p.line);
          break;
        }
        case ParamVertexId:
          if (e.stage != GlslStageVertex) return Fail(p.line, "vertex_id in a fragment function");
          vertexId = name;  // declared when the text uses it
          vertexIdSource = p.name;
          vertexIdLine = p.line;
          break;
        case ParamStageIn: {
          if (stageIn) return Fail(p.line, "two stage inputs");
          if (e.stage != GlslStageFragment) return Fail(p.line, "stage_in in a vertex function");
          stageIn = lib_.Typedef(p.type);
          if (!stageIn) return Fail(p.line, "unknown stage input " + p.type);
          scope_.stageIn = name;
          scope_.stageInDecl = stageIn;
          break;
        }
      }
    }
    // Texture pointers stay valid: the vector is complete.
    for (GlslTexture& t : f->textures) scope_.textures[t.name] = &t;

    // The output structure.
    const StructDecl* output = nullptr;
    if (e.stage == GlslStageVertex) {
      output = lib_.Typedef(e.returns);
      if (!output) return Fail(e.line, "unknown vertex output " + e.returns);
      bool position = false;
      for (const Member& m : output->members) {
        if (m.attribute == "position") position = true;
        if (m.type != "float4" || m.count) return Fail(m.line, "output member " + m.name + " is not a float4");
      }
      if (!position) return Fail(output->line, e.returns + " has no [[position]] member");
    } else {
      if (!stageIn) return Fail(e.line, "fragment function without a stage input");
      for (const Member& m : stageIn->members)
        if (m.type != "float4" || m.count) return Fail(m.line, "input member " + m.name + " is not a float4");
      if (e.returns != "float4") {
        output = lib_.Typedef(e.returns);
        if (!output) return Fail(e.line, "unknown fragment output " + e.returns);
        bool colour = false;
        for (const Member& m : output->members) {
          if (m.attribute == "color" && m.type == "float4" && !m.count) colour = true;
          else if (m.attribute == "depth" && m.type == "float" && !m.count) f->writesDepth = true;
          else return Fail(m.line, "output member " + m.name + " is neither a colour nor the depth");
        }
        if (!colour) return Fail(output->line, e.returns + " has no colour");
      }
    }

    // The body: class instances first, their members bound to what the entry passed.
    Toks body;
    std::vector<const ClassDecl*> used;
    std::vector<ClassParts> parts;
    if (!Body(e, &body, &used, &parts)) return false;
    Toks mainBody;
    if (!MainBody(e, output, body, &mainBody)) return false;
    std::vector<std::string> vec4s;
    if (!f->attributes.empty()) vec4s = ReadAttributesPlain(f->attributes, &mainBody);
    Toks().swap(body);

    Writer w;
    w.Line("#version 330 core");
    for (const Tok& d : lib_.directives) {
      std::string text;
      Rewriter r(&scope_, fail_);
      if (!r.Directive(d, &text)) return false;
      w.Line(text, d.line);
    }
    for (const ConstantDecl& c : lib_.constants) {
      Toks values;
      Rewriter r(&scope_, fail_);
      if (!r.Run(c.values, 0, c.values.size(), &values)) return false;
      int commas = 0;
      for (const Tok& v : values) commas += Is(v, ",");
      std::string text = "const vec4 " + GlobalName(c.name) + " = vec4(" + Rewriter::Join(values);
      for (int k = commas; k < 3; ++k) text += ", 0.0";
      w.Line(text + ");", c.line);
    }
    // The structures this stage names (written in the library's order), and whether
    // it names the vertex id.
    std::vector<const std::string*> wanted;
    for (const StructDecl& s : lib_.typedefs) wanted.push_back(&s.name);
    wanted.push_back(&vertexId);
    wanted.push_back(&vertexIdSource);
    std::vector<char> named(wanted.size(), 0);
    auto mark = [&](std::string_view word) {
      for (size_t n = 0; n < wanted.size(); ++n)
        if (!named[n] && wanted[n]->size() == word.size() && *wanted[n] == word) named[n] = 1;
    };
    auto collect = [&](const Toks& toks) {
      for (const Tok& k : toks) {
        if (k.kind == TokIdent) mark(k.text);
        if (k.kind != TokDirective) continue;
        for (size_t n = 0; n < wanted.size(); ++n)
          if (!named[n] && NamesWord(k.text, *wanted[n])) named[n] = 1;
      }
    };
    collect(mainBody);
    collect(lib_.directives);
    for (const ClassParts& p : parts) {
      collect(p.rest);
      collect(p.ctorBody);
    }
    for (size_t n = 0; n < lib_.typedefs.size(); ++n)
      if (named[n])
        for (const Member& m : lib_.typedefs[n].members) mark(m.type);
    for (size_t n = 0; n < lib_.typedefs.size(); ++n) {
      const StructDecl& s = lib_.typedefs[n];
      bool vertexInput = false;
      for (const Member& m : s.members) vertexInput |= m.type.compare(0, 7, "packed_") == 0;
      if (vertexInput) continue;  // its members are attributes
      if (!named[n]) continue;
      w.Line("struct " + s.name, s.line);
      w.Line("{");
      for (const Member& m : s.members) w.Line("  " + MemberGlsl(m), m.line);
      w.Line("};");
    }
    if (e.stage == GlslStageFragment) {
      w.Line("layout(location = 0) out vec4 duzod_Out;");
      for (const Member& m : stageIn->members)
        if (m.attribute != "position") w.Line("in vec4 duzod_v_" + m.name + ";", m.line);
    } else {
      for (const Member& m : output->members)
        if (m.attribute != "position") w.Line("out vec4 duzod_v_" + m.name + ";", m.line);
    }
    Toks declared = ToToks(globals);
    for (const std::string& name : vec4s)
      for (Tok& k : declared)
        if (k.text.size() > name.size() && k.text.compare(k.text.size() - name.size() - 1, name.size(), name) == 0 &&
            k.text.back() == ';') {
          const size_t at = k.text.rfind(" in vec3 ");
          if (at != std::string_view::npos && at + 9 + name.size() + 1 == k.text.size()) {
            std::string wide(k.text);
            wide[at + 7] = '4';
            k.text = Keep(std::move(wide));
          }
        }
    w.Tokens(declared);
    if (!vertexId.empty() && (named[named.size() - 2] || named[named.size() - 1]))
      w.Line("const uint " + vertexId + " = 0u;", vertexIdLine);
    for (int h = 0; h < 3; ++h)
      if (scope_.helpers & (1u << h)) {
        std::string text = kHelperText[h];
        size_t start = 0;
        while (start < text.size()) {
          size_t end = text.find('\n', start);
          w.Line(text.substr(start, end - start));
          start = end + 1;
        }
      }
    // Flattened classes.
    for (size_t c = 0; c < used.size(); ++c) {
      w.Line("// " + used[c]->name, used[c]->line);
      w.Tokens(parts[c].rest);
      if (!parts[c].ctorBody.empty()) {
        w.Line("void duzod_init_" + used[c]->name + "()");
        w.Line("{");
        w.Tokens(parts[c].ctorBody, "  ");
        w.Line("}");
      }
    }
    if (e.stage == GlslStageFragment) {
      // The entry's body runs first (its returns end it), then the alpha test.
      const std::string test(GlslAlphaTestUniform);
      w.Line("uniform vec2 " + test + ";");
      w.Line("void duzod_main()", e.line);
      w.Line("{");
      w.Tokens(mainBody, "  ");
      w.Line("}");
      w.Line("void main()");
      w.Line("{");
      w.Line("  duzod_main();");
      w.Line("  if (" + test + ".x != 0.0 && duzod_Out.a < " + test + ".y) discard;");
      w.Line("}");
    } else {
      w.Line("void main()", e.line);
      w.Line("{");
      w.Tokens(mainBody, "  ");
      w.Line("}");
    }
    f->text = w.Take();
    f->sourceLines = w.lines();
    return true;
  }

 private:
  bool Fail(int line, const std::string& what) {
    *fail_ = {line, what};
    return false;
  }

  // The entry body as main's: each return writes the stage's outputs (a vertex stage's
  // position flipped in y, z from [0, 1] to [-1, 1]). A local structure that the body
  // only uses member by member (and returns, when it is the output) becomes one
  // variable a member: less for GL to take apart. The output's vec4 members are the
  // stage's outputs themselves (the varyings, gl_Position, the colour), so returning
  // it only flips the position in place.
  bool MainBody(const EntryDecl& e, const StructDecl* output, Toks& body, Toks* out) {
    struct Split {
      std::string name;
      const StructDecl* type;
      size_t declared;  // index of its type token
      std::string prefix;
    };
    std::vector<Split> split;  // a few at most
    auto find = [&split](std::string_view name) {
      auto s = split.begin();
      while (s != split.end() && (s->name.size() != name.size() || s->name != name)) ++s;
      return s;
    };
    std::vector<int> typeUses(lib_.typedefs.size(), 0);
    auto typeIndex = [this](const Tok& k) {
      if (k.kind == TokIdent)
        for (size_t s = 0; s < lib_.typedefs.size(); ++s)
          if (lib_.typedefs[s].name == k.text) return (int)s;
      return -1;
    };
    for (size_t i = 0; i < body.size(); ++i) {
      const int type = typeIndex(body[i]);
      if (type >= 0) ++typeUses[(size_t)type];
    }
    for (size_t i = 0; i + 2 < body.size(); ++i) {
      const Tok& k = body[i];
      if (k.kind != TokIdent || body[i + 1].kind != TokIdent || !Is(body[i + 2], ";")) continue;
      // A statement of its own (not a for header's).
      if (i > 0 && !(Is(body[i - 1], ";") || Is(body[i - 1], "{") || Is(body[i - 1], "}") ||
                     body[i - 1].kind == TokDirective))
        continue;
      const int index = typeIndex(k);
      if (index < 0 || typeUses[(size_t)index] != 1 || find(body[i + 1].text) != split.end()) continue;
      const StructDecl* type = &lib_.typedefs[(size_t)index];
      bool packed = false;
      for (const Member& m : type->members) packed |= m.type.compare(0, 7, "packed_") == 0;
      if (!packed)
        split.push_back({std::string(body[i + 1].text), type, i, "duzod_s" + std::to_string(split.size()) + "_"});
    }
    auto member = [](const StructDecl* type, const Tok& name) {
      for (const Member& m : type->members)
        if (name.kind == TokIdent && m.name == name.text) return true;
      return false;
    };
    // The stage output an output member stands for, empty when it stays a local.
    int colours = 0;
    if (output)
      for (const Member& m : output->members) colours += m.attribute == "color";
    auto direct = [&](const Member& m) -> std::string {
      const char* g = GlslType(m.type);
      if (m.count || !g || strcmp(g, "vec4") != 0) return std::string();
      if (e.stage == GlslStageVertex) return m.attribute == "position" ? "gl_Position" : "duzod_v_" + m.name;
      return m.attribute == "color" && colours == 1 ? "duzod_Out" : std::string();
    };
    std::string colourOf, colourMember;  // the split member that is the colour output
    auto rename = [&](const Split& sp, std::string_view name) {
      if (sp.name == colourOf && name == colourMember) return std::string("duzod_Out");
      if (sp.type == output)
        for (const Member& m : output->members)
          if (m.name == name) {
            std::string d = direct(m);
            if (!d.empty()) return d;
            break;
          }
      return sp.prefix + name;
    };
    for (size_t i = 0; i < body.size() && !split.empty(); ++i) {
      const Tok& k = body[i];
      if (k.kind == TokDirective) {
        // A macro could name one: keep it whole.
        for (auto s = split.begin(); s != split.end();) s = NamesWord(k.text, s->name) ? split.erase(s) : std::next(s);
        continue;
      }
      if (k.kind != TokIdent || (i > 0 && Is(body[i - 1], "."))) continue;
      auto s = find(k.text);
      if (s == split.end() || i == s->declared + 1) continue;
      const bool used = i + 2 < body.size() && Is(body[i + 1], ".") && member(s->type, body[i + 2]);
      const bool returned = s->type == output && i > 0 && Is(body[i - 1], "return") && i + 1 < body.size() &&
                            Is(body[i + 1], ";");
      if (!used && !returned) split.erase(s);
    }
    // A fragment stage whose only return, its last statement, gives one vec4 member of
    // a split local as it stands: that member is the colour output itself.
    if (e.stage == GlslStageFragment && !output && body.size() >= 5 && Is(body.back(), ";")) {
      int returns = 0;
      for (const Tok& k : body) returns += k.kind == TokIdent && Is(k, "return");
      const size_t n = body.size();
      size_t at = n - 5;  // return o . m ;
      if (n >= 8 && Is(body[n - 2], ")") && Is(body[n - 6], "(") &&
          (Is(body[n - 7], "vec4") || Is(body[n - 7], "float4")))
        at = n - 8;  // return float4 ( o . m ) ;
      const Tok& r = body[at];
      const bool alone = at == 0 || body[at - 1].kind == TokDirective || Is(body[at - 1], ";") || Is(body[at - 1], "}");
      const size_t o = at == n - 5 ? at + 1 : at + 3;
      auto s = returns == 1 && alone && r.kind == TokIdent && Is(r, "return") && Is(body[o + 1], ".")
                   ? find(body[o].text)
                   : split.end();
      const Member* m = nullptr;
      if (s != split.end())
        for (const Member& x : s->type->members)
          if (x.name == body[o + 2].text) m = &x;
      const char* g = m ? GlslType(m->type) : nullptr;
      if (m && !m->count && g && strcmp(g, "vec4") == 0) {
        colourOf = s->name;
        colourMember = m->name;
        body.resize(at);
      }
    }
    // Generated text on a library line.
    auto append = [](Toks* to, std::string_view text, int line) {
      Toks toks;
      Failure ignored;
      Tokenize(Keep(text), &toks, &ignored);
      for (Tok& x : toks) {
        x.line = line;
        to->push_back(x);
      }
    };
    // The split locals' declarations and members renamed.
    Toks t;
    if (split.empty()) t.swap(body);
    else t.reserve(body.size() + 8 * split.size());
    for (size_t i = 0; i < body.size(); ++i) {
      Tok& k = body[i];
      auto sp = split.end();
      if (k.kind == TokIdent && i + 1 < body.size() && body[i + 1].kind == TokIdent &&
          (sp = find(body[i + 1].text)) != split.end() && sp->declared == i) {
        std::string text;
        for (const Member& m : sp->type->members) {
          if ((sp->type == output && !direct(m).empty()) || (sp->name == colourOf && m.name == colourMember)) continue;
          const char* g = GlslType(m.type);
          text += std::string(g ? g : m.type.c_str()) + " " + sp->prefix + m.name;
          text += (m.count ? "[" + std::to_string(m.count) + "]" : std::string()) + ";";
        }
        if (!text.empty()) append(&t, text, k.line);
        i += 2;
        continue;
      }
      if (k.kind == TokIdent && (t.empty() || !Is(t.back(), ".")) && i + 2 < body.size() && Is(body[i + 1], ".") &&
          (sp = find(k.text)) != split.end()) {
        k.text = Keep(rename(*sp, body[i + 2].text));
        t.push_back(std::move(k));
        i += 2;
        continue;
      }
      t.push_back(std::move(k));
    }
    Toks().swap(body);
    // What a return of t[begin, end) writes.
    auto writes = [&](size_t begin, size_t end, int line) {
      auto whole = end == begin + 1 && t[begin].kind == TokIdent ? find(t[begin].text) : split.end();
      if (whole == split.end()) {
        append(out, output ? e.returns + " duzod_o =" : "duzod_Out =", line);
        out->insert(out->end(), std::make_move_iterator(t.begin() + (long)begin),
                    std::make_move_iterator(t.begin() + (long)end));
        append(out, ";", line);
      }
      if (!output) return;
      std::string text;
      const std::string from = whole != split.end() ? whole->prefix : "duzod_o.";
      const bool inPlace = whole != split.end() && whole->type == output;
      for (const Member& m : output->members) {
        // Written in place; the position, gl_Position itself, is only flipped.
        if (inPlace && !direct(m).empty() && m.attribute != "position") continue;
        const std::string v = from + m.name;
        // Two component writes: less for GL than a new vector.
        if (m.attribute == "position")
          text += std::string(inPlace ? "" : " gl_Position = " + v + ";") +
                  " gl_Position.y = -gl_Position.y; gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;";
        else if (e.stage == GlslStageVertex) text += " duzod_v_" + m.name + " = " + v + ";";
        else if (m.attribute == "color") text += " duzod_Out = " + v + ";";
        else if (m.attribute == "depth") text += " gl_FragDepth = " + v + ";";
      }
      append(out, text, line);
    };
    out->reserve(t.size() + 64);
    int depth = 0;
    bool statement = true;  // the token starts a statement
    for (size_t i = 0; i < t.size(); ++i) {
      Tok& k = t[i];
      const bool starts = statement;
      statement = k.kind == TokDirective || Is(k, ";") || Is(k, "{") || Is(k, "}");
      if (k.kind == TokDirective) {
        out->push_back(std::move(k));
        continue;
      }
      if (Is(k, "{")) ++depth;
      if (Is(k, "}")) --depth;
      if (k.kind != TokIdent || !Is(k, "return")) {
        out->push_back(std::move(k));
        continue;
      }
      // return value; up to its ';' outside brackets.
      size_t end = i + 1;
      for (int nest = 0; end < t.size(); ++end) {
        if (t[end].kind == TokDirective) return Fail(t[end].line, "directive inside a return");
        if (Is(t[end], "(") || Is(t[end], "[") || Is(t[end], "{")) ++nest;
        if (Is(t[end], ")") || Is(t[end], "]") || Is(t[end], "}")) --nest;
        if (nest == 0 && Is(t[end], ";")) break;
      }
      if (end == t.size()) return Fail(k.line, "return is never closed");
      if (end == i + 1) return Fail(k.line, "return without a value");
      // The last statement needs neither a block nor a return.
      const bool last = end + 1 == t.size() && depth == 0 && starts;
      if (!last) append(out, "{", k.line);
      writes(i + 1, end, k.line);
      if (!last) append(out, "return; }", k.line);
      i = end;
      statement = true;
    }
    return true;
  }

  // A parameter's global name: its own unless GLSL keeps it.
  std::string GlobalName(const std::string& name) {
    if (!GlslReserved(name) && !GlslType(name)) return name;
    const std::string renamed = "duzod_" + name;
    scope_.Alias(name) = {Make(renamed, 0)};
    return renamed;
  }

  static Toks ToToks(const Writer& w) {
    // Globals were written as whole lines: carry them as directives keep their text.
    Toks t;
    const std::string_view text = Keep(w.text());
    size_t start = 0;
    size_t n = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      t.push_back(Tok{TokDirective, text.substr(start, end - start), w.lines()[n++], false});
      start = end + 1;
    }
    return t;
  }

  // Splits a class body into members, constructor and the rest.
  bool SplitClass(const ClassDecl& c, ClassParts* parts) {
    const Toks& t = c.body;
    size_t i = 0;
    auto fail = [&](const std::string& what) { return Fail(i < t.size() ? t[i].line : c.line, what); };
    while (i < t.size()) {
      if (t[i].kind == TokDirective) {
        parts->rest.push_back(t[i++]);
        continue;
      }
      if (Is(t[i], ";")) {
        ++i;
        continue;
      }
      // Constructor: Name(params) : a(b), c(d) { body };
      if (IsText(t[i], c.name.c_str()) && i + 1 < t.size() && Is(t[i + 1], "(")) {
        size_t close = MatchIn(t, i + 1);
        if (close == t.size()) return fail("constructor of " + c.name + " is never closed");
        // Parameter names: the identifier before each top-level comma and the close.
        int depth = 0;
        for (size_t k = i + 2; k <= close; ++k) {
          if (Is(t[k], "(") || Is(t[k], "<")) ++depth;
          if ((Is(t[k], ")") || Is(t[k], ">")) && k != close) --depth;
          if ((k == close || (depth == 0 && Is(t[k], ","))) && k > i + 2) {
            if (t[k - 1].kind != TokIdent) return Fail(t[k].line, "constructor parameter without a name");
            parts->ctorParams.emplace_back(t[k - 1].text);
          }
        }
        i = close + 1;
        if (i < t.size() && Is(t[i], ":")) {
          ++i;
          while (i < t.size() && !Is(t[i], "{")) {
            if (t[i].kind != TokIdent || i + 1 >= t.size() || !Is(t[i + 1], "(")) return fail("unknown initialiser");
            const std::string member(t[i].text);
            size_t end = MatchIn(t, i + 1);
            if (end == t.size()) return fail("initialiser is never closed");
            parts->init[member] = Toks(t.begin() + (long)i + 2, t.begin() + (long)end);
            i = end + 1;
            if (i < t.size() && Is(t[i], ",")) ++i;
          }
        }
        if (i >= t.size() || !Is(t[i], "{")) return fail("constructor of " + c.name + " without a body");
        size_t end = MatchIn(t, i);
        if (end == t.size()) return fail("constructor body is never closed");
        parts->ctorBody.assign(t.begin() + (long)i + 1, t.begin() + (long)end);
        i = end + 1;
        continue;
      }
      // A declaration or a method: up to ';' at depth 0, or a '{ }' after ')'.
      size_t k = i;
      int depth = 0;
      bool method = false;
      for (; k < t.size(); ++k) {
        if (t[k].kind == TokDirective) return Fail(t[k].line, "directive inside a declaration");
        if (Is(t[k], "(")) ++depth;
        if (Is(t[k], ")")) --depth;
        if (depth == 0 && Is(t[k], ";")) break;
        if (depth == 0 && Is(t[k], "{")) {
          method = true;
          break;
        }
      }
      if (k == t.size()) return fail("declaration is never closed");
      if (method) {
        size_t end = MatchIn(t, k);
        if (end == t.size()) return Fail(t[k].line, "method is never closed");
        // The name before '('.
        size_t paren = i;
        while (paren < k && !Is(t[paren], "(")) ++paren;
        if (paren == i || paren == k || t[paren - 1].kind != TokIdent) return fail("unknown shape in " + c.name);
        parts->methods.emplace_back(t[paren - 1].text);
        // Reference parameters become inout.
        Toks header(t.begin() + (long)i, t.begin() + (long)k);
        Toks fixed;
        size_t start = fixed.size();
        for (size_t h = 0; h < header.size(); ++h) {
          const Tok& x = header[h];
          if (Is(x, "(") || Is(x, ",")) {
            fixed.push_back(x);
            start = fixed.size();
            continue;
          }
          if (Is(x, "&")) {
            // Written as it stands: not a name of the text to rewrite.
            fixed.insert(fixed.begin() + (long)start, Make("inout", x.line, TokNumber));
            continue;
          }
          fixed.push_back(x);
        }
        parts->rest.insert(parts->rest.end(), fixed.begin(), fixed.end());
        parts->rest.insert(parts->rest.end(), t.begin() + (long)k, t.begin() + (long)end + 1);
        i = end + 1;
        continue;
      }
      // A member: type name; with '&' a reference bound by the constructor.
      Toks decl(t.begin() + (long)i, t.begin() + (long)k);
      if (decl.empty() || decl.back().kind != TokIdent) return fail("unknown member shape in " + c.name);
      const std::string name(decl.back().text);
      bool reference = false, texture = false, sampler = false;
      for (const Tok& x : decl) {
        reference |= Is(x, "&");
        texture |= Is(x, "texture2d");
        sampler |= Is(x, "sampler");
      }
      parts->members.push_back(name);
      parts->referenceMember[name] = reference || texture || sampler;
      parts->reference[name] = reference;
      if (!reference && !texture && !sampler) {
        parts->rest.insert(parts->rest.end(), t.begin() + (long)i, t.begin() + (long)k + 1);
      }
      i = k + 1;
    }
    return true;
  }

  static size_t MatchIn(const Toks& t, size_t open) {
    const std::string_view o = t[open].text, c = o == "(" ? ")" : o == "{" ? "}" : "]";
    int depth = 0;
    for (size_t k = open; k < t.size(); ++k) {
      if (t[k].kind != TokPunct) continue;
      if (t[k].text == o) ++depth;
      if (t[k].text == c && --depth == 0) return k;
    }
    return t.size();
  }

  // The name a "#define NAME" or "#undef NAME" line gives, else empty.
  static std::string_view DefinedName(std::string_view d) {
    size_t i = 1;
    auto blanks = [&] {
      while (i < d.size() && (d[i] == ' ' || d[i] == '\t')) ++i;
    };
    auto word = [&] {
      const size_t from = i;
      while (i < d.size() && IsIdentChar(d[i])) ++i;
      return d.substr(from, i - from);
    };
    blanks();
    const std::string_view what = word();
    if (what != "define" && what != "undef") return std::string_view();
    blanks();
    return word();
  }

  // The body's leading "#define NAME P.M" lines, P a constant block: NAME becomes an
  // alias of P.M, so GL reads the member with no macro to expand. Not when another
  // line of the body defines or undefines NAME.
  void BlockMacros(const EntryDecl& e, Toks* body) {
    auto block = [&e](std::string_view name) {
      for (const Param& p : e.params)
        if (p.kind == ParamBlock && p.name == name) return true;
      return false;
    };
    size_t n = 0;
    while (n < body->size() && (*body)[n].kind == TokDirective) ++n;
    if (n == 0) return;
    NameMap<int> defined;  // how many lines define or undefine each name
    for (const Tok& d : *body)
      if (d.kind == TokDirective) {
        const std::string_view name = DefinedName(d.text);
        if (!name.empty()) ++defined[name];
      }
    std::vector<char> gone(n, 0);
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
      const Tok& d = (*body)[i];
      Toks k;
      Failure ignored;
      if (!Tokenize(d.text.substr(1), &k, &ignored) || k.size() != 5 || !Is(k[0], "define") ||
          k[1].kind != TokIdent || k[2].kind != TokIdent || !Is(k[3], ".") || k[4].kind != TokIdent ||
          !block(k[2].text))
        continue;
      const std::string_view name = k[1].text;
      if (GlslReserved(name) || GlslType(name) || scope_.alias.count(name) || scope_.vertexInputs.count(name) ||
          name == scope_.stageIn || defined[name] != 1)
        continue;
      for (Tok& x : k) x.line = d.line;
      scope_.Alias(name) = Toks{k[2], k[3], k[4]};
      gone[i] = 1;
      any = true;
    }
    if (!any) return;
    size_t o = 0;
    for (size_t i = 0; i < body->size(); ++i)
      if (i >= n || !gone[i]) (*body)[o++] = (*body)[i];
    body->resize(o);
  }

  // The entry body: class instances bound, the rest rewritten.
  bool Body(EntryDecl& e, Toks* out, std::vector<const ClassDecl*>* used, std::vector<ClassParts>* parts) {
    Toks& t = e.body;  // read ahead only, so each token moves once read
    Toks plain;  // the body without the instance statements
    plain.reserve(t.size());
    for (size_t i = 0; i < t.size();) {
      // TYPE name(args);
      if (t[i].kind == TokIdent && i + 2 < t.size() && t[i + 1].kind == TokIdent && Is(t[i + 2], "(")) {
        const ClassDecl* c = lib_.Class(t[i].text);
        const bool input = !c && lib_.Typedef(t[i].text) != nullptr;
        if (c || input) {
          size_t close = MatchIn(t, i + 2);
          if (close == t.size() || close + 1 >= t.size() || !Is(t[close + 1], ";"))
            return Fail(t[i].line, "unknown construction of " + t[i].text);
          // Arguments split at depth 0.
          std::vector<Toks> args;
          Toks cur;
          int depth = 0;
          for (size_t k = i + 3; k < close; ++k) {
            if (Is(t[k], "(") || Is(t[k], "[")) ++depth;
            if (Is(t[k], ")") || Is(t[k], "]")) --depth;
            if (depth == 0 && Is(t[k], ",")) {
              args.push_back(cur);
              cur.clear();
              continue;
            }
            cur.push_back(t[k]);
          }
          if (!cur.empty()) args.push_back(cur);
          const std::string var(t[i + 1].text);
          if (input) {
            // VS_INPUT vert(vertex_array[vid]): vert stands for the vertex.
            if (args.size() != 1) return Fail(t[i].line, "copy of " + t[i].text + " from " + std::to_string(args.size()) + " values");
            scope_.Alias(var) = args[0];
          } else {
            for (const ClassDecl* u : *used)
              if (u == c) return Fail(t[i].line, c->name + " built twice");
            ClassParts p;
            if (!SplitClass(*c, &p)) return false;
            if (p.ctorParams.size() != args.size())
              return Fail(t[i].line, c->name + " built from " + std::to_string(args.size()) + " values, its constructor takes " +
                                         std::to_string(p.ctorParams.size()));
            std::map<std::string, Toks, std::less<>> param;
            for (size_t a = 0; a < args.size(); ++a) param[p.ctorParams[a]] = args[a];
            for (const auto& m : p.referenceMember) {
              if (!m.second) continue;
              auto init = p.init.find(m.first);
              if (init == p.init.end()) {
                // A reference must be bound; a texture or sampler left unbound is unused.
                if (p.reference[m.first]) return Fail(c->line, "member " + m.first + " of " + c->name + " is never bound");
                continue;
              }
              Toks bound;
              for (const Tok& x : init->second) {
                auto q = x.kind == TokIdent ? param.find(x.text) : param.end();
                if (q == param.end()) bound.push_back(x);
                else bound.insert(bound.end(), q->second.begin(), q->second.end());
              }
              if (bound.size() == 1 && bound[0].text == m.first) continue;
              scope_.Alias(m.first) = bound;
            }
            scope_.instances.insert(var);
            for (const std::string& m : p.methods)
              if (m == "main") scope_.methods[m] = "duzod_" + c->name + "_main";
            scope_.Alias("main") = {Make("duzod_" + c->name + "_main", c->line)};
            used->push_back(c);
            parts->push_back(p);
            if (!parts->back().ctorBody.empty()) {
              plain.push_back(Make("duzod_init_" + c->name, t[i].line));
              plain.push_back(Make("(", t[i].line, TokPunct, false));
              plain.push_back(Make(")", t[i].line, TokPunct, false));
              plain.push_back(Make(";", t[i].line, TokPunct, false));
            }
          }
          i = close + 2;
          continue;
        }
      }
      plain.push_back(std::move(t[i]));
      ++i;
    }
    // Rewrite the classes' parts and the body in the bound scope.
    for (ClassParts& p : *parts) {
      Toks rest, ctor;
      Rewriter r(&scope_, fail_);
      if (!r.Run(p.rest, 0, p.rest.size(), &rest) || !r.Run(p.ctorBody, 0, p.ctorBody.size(), &ctor)) return false;
      p.rest.swap(rest);
      p.ctorBody.swap(ctor);
    }
    BlockMacros(e, &plain);
    Rewriter r(&scope_, fail_, true);
    out->reserve(plain.size() + plain.size() / 4);
    if (!r.Run(plain, 0, plain.size(), out)) return false;
    // Implicit conversions, in text order: classes first, then the body.
    Types::Structs structs;
    for (const StructDecl& s : lib_.typedefs)
      for (const Member& m : s.members) {
        const char* g = GlslType(m.type);
        structs[s.name][m.name] = g ? g : m.type;
      }
    for (const Param& p : e.params) {
      if (p.kind != ParamBlock) continue;
      const StructDecl* b = lib_.Block(p.type);
      if (!b) continue;
      for (const Member& m : b->members)
        structs[p.type][m.name] = std::string(m.type == "float4x4" ? "mat4" : "vec4") + (m.count ? "[]" : "");
    }
    Types types(structs);
    for (const Param& p : e.params) {
      auto a = scope_.alias.find(p.name);
      const std::string_view name =
          a != scope_.alias.end() && a->second.size() == 1 ? a->second[0].text : std::string_view(p.name);
      if (p.kind == ParamBlock) types.Global(name, p.type);
    }
    for (const auto& v : scope_.vertexInputs)
      for (const Member& m : v.second.second->members) {
        const char* g = GlslType(m.type);
        if (g) types.Global("duzod_a" + std::to_string(v.second.first) + "_" + m.name, g);
      }
    if (scope_.stageInDecl) {
      for (const Member& m : scope_.stageInDecl->members) types.Global("duzod_v_" + m.name, "vec4");
      types.Global("gl_FragCoord", "vec4");
    }
    for (const ConstantDecl& c : lib_.constants) types.Global(c.name, "vec4");
    for (ClassParts& p : *parts) {
      types.Run(&p.rest);
      types.Run(&p.ctorBody);
    }
    types.Run(out);
    return true;
  }

  const LibraryText& lib_;
  Failure* fail_;
  Scope scope_;
};

}  // namespace

bool TranslateLibraryEntries(const std::string& source, LibraryEntries* entries, Error* error) {
  GlslLibrary library;
  if (!TranslateLibrary(source, &library, error)) return false;
  for (const GlslFunction& f : library.functions)
    (f.stage == GlslStageVertex ? entries->vertex : entries->fragment).push_back(f.name);
  return true;
}

const GlslFunction* GlslLibrary::find(const std::string& name) const {
  for (const GlslFunction& f : functions)
    if (f.name == name) return &f;
  return nullptr;
}

bool TranslateLibrary(const std::string& source, GlslLibrary* library, Error* error) {
  library->functions.clear();
  // Tokens view the source and these strings until the end.
  Strings strings;
  Strings* const outer = kept;
  kept = &strings;
  struct Restore {
    Strings* outer;
    ~Restore() { kept = outer; }
  } restore{outer};
  Failure fail{0, ""};
  Toks tokens;
  LibraryText lib;
  bool ok = Tokenize(source, &tokens, &fail) && Parser(tokens, &fail).Parse(&lib);
  Toks().swap(tokens);  // the library keeps its own copies
  if (ok) {
    Translator t(lib, &fail);
    for (EntryDecl& e : lib.entries) {
      GlslFunction f;
      if (!t.Entry(e, &f)) {
        ok = false;
        break;
      }
      library->functions.push_back(std::move(f));
    }
  }
  if (!ok) {
    library->functions.clear();
    if (error) error->description = "line " + std::to_string(fail.line > 0 ? fail.line : 1) + ": " + fail.what;
  }
  return ok;
}

std::string GlslCompileError(const GlslFunction& function, const std::string& log) {
  // Logs point at lines as "0:N(" (Mesa) or "0:N:" (the reference compiler).
  int line = function.line;
  for (size_t at = log.find("0:"); at != std::string::npos; at = log.find("0:", at + 2)) {
    if (at > 0 && isdigit((unsigned char)log[at - 1])) continue;
    char* end = nullptr;
    const long n = strtol(log.c_str() + at + 2, &end, 10);
    if (end == log.c_str() + at + 2 || (*end != '(' && *end != ':')) continue;
    if (n >= 1 && (size_t)n <= function.sourceLines.size() && function.sourceLines[(size_t)n - 1] > 0) {
      line = function.sourceLines[(size_t)n - 1];
      break;
    }
  }
  return "line " + std::to_string(line) + ": " + function.name + " does not compile\n" + log;
}

}  // namespace duzod
