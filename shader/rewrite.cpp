// Rewriting of shader blocks before compilation: compound assignments become plain
// ones, braces are made explicit, and if/else becomes either #if lines (flow mode) or
// arithmetic that selects between both sides with comparison masks (select mode).
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: strlen(), strchr(), strstr(), strncmp(), memcpy()

#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

enum { STATEMENT = 256, SELECT_BLOCK = 1023 };

// A heap text of at most BLOCK_SIZE - 1 characters; a failed append marks it full.
struct Out {
  char* text = static_cast<char*>(malloc(CVertexProgram::BLOCK_SIZE));
  size_t used = 0;
  bool full = false;
  Out() {
    if (text) text[0] = 0;
  }
  void Add(const char* s, size_t n) {
    if (!text || full) return;
    if (used + n >= CVertexProgram::BLOCK_SIZE) {
      full = true;
      return;
    }
    memcpy(text + used, s, n);
    used += n;
    text[used] = 0;
  }
  void Add(const char* s) { Add(s, strlen(s)); }
  void Addf(const char* format, const char* a, const char* b = "", const char* c = "", const char* d = "") {
    char line[4 * STATEMENT + 64];
    int n = snprintf(line, sizeof line, format, a, b, c, d);
    if (n < 0 || n >= static_cast<int>(sizeof line)) full = true;
    else Add(line, static_cast<size_t>(n));
  }
  // A heap copy of exactly the produced length.
  char* Take() {
    if (!text) return nullptr;
    char* r = static_cast<char*>(malloc(used + 1));
    if (r) memcpy(r, text, used + 1);
    free(text);
    text = nullptr;
    return r;
  }
  ~Out() { free(text); }
};

// A name assigned, or a jump, inside one select-mode if/else block.
struct IfElse {
  char name[STATEMENT + 1];
  char then_text[STATEMENT + 1];
  char else_text[STATEMENT + 1];
  bool has_then, has_else;
  const char* jump;  // "break", "continue", "discard" or null
  int in_then;
};

// Records one statement of a block; 1 when it was recorded or ignored.
int PreCompile(const char* s, CList<IfElse>* map, int in_then) {
  const char* jump = strstr(s, "break") ? "break" : strstr(s, "continue") ? "continue"
                     : strstr(s, "discard") ? "discard" : nullptr;
  char name[STATEMENT + 1];
  const char* value = nullptr;
  if (jump) {
    snprintf(name, sizeof name, "%s%d", jump[0] == 'b' ? "bk" : jump[0] == 'c' ? "co" : "di", map->Count());
  } else {
    const char* eq = strchr(s, '=');
    if (!eq) return 1;
    snprintf(name, sizeof name, "%.*s", static_cast<int>(eq - s), s);
    value = eq + 1;
  }
  IfElse* r = nullptr;
  for (IfElse* e = map->GetFirst(); e; e = map->GetNext())
    if (!strcmp(e->name, name)) r = e;
  if (!r) {
    r = map->InsertLast();
    str_copy(r->name, sizeof r->name, name);
  }
  if (jump) {
    r->jump = jump;
    r->in_then = in_then;
  } else if (in_then) {
    str_copy(r->then_text, sizeof r->then_text, value);
    r->has_then = true;
  } else {
    str_copy(r->else_text, sizeof r->else_text, value);
    r->has_else = true;
  }
  return 1;
}

// Passes the ";"-terminated statements after the first "{" of a block text.
void RecordBlock(const char* block, size_t n, CList<IfElse>* map, int in_then) {
  const char* open = static_cast<const char*>(memchr(block, '{', n));
  if (!open) return;
  const char* p = open + 1;
  const char* end = block + n;
  while (p < end) {
    const char* semi = static_cast<const char*>(memchr(p, ';', static_cast<size_t>(end - p)));
    if (!semi) break;
    char s[STATEMENT + 1];
    snprintf(s, sizeof s, "%.*s", static_cast<int>(semi - p), p);
    PreCompile(s, map, in_then);
    p = semi + 1;
  }
}

// The ';' ending the statement at p, with its length in *n; null at the end of the
// block, or with syntax_error set for a statement over STATEMENT characters.
const char* NextStatement(CVertexProgram* program, const char* p, size_t* n) {
  const char* semi = strchr(p, ';');
  if (!semi) return nullptr;
  *n = static_cast<size_t>(semi - p);
  if (*n <= STATEMENT) return semi;
  program->fail_too_long(p, *n);
  return nullptr;
}

}  // namespace

char* CVertexProgram::str_parse_addsub(const char* block) {
  Out out;
  const char* p = block;
  for (;;) {
    size_t n = 0;
    const char* semi = NextStatement(this, p, &n);
    if (!semi) break;
    char s[STATEMENT + 1];
    memcpy(s, p, n);
    s[n] = 0;
    p = semi + 1;
    if (!strstr(s, "+=") && !strstr(s, "-=") && !strstr(s, "*=") && !strstr(s, "/=")) {
      out.Add(s);
      out.Add(";");
      continue;
    }
    const char* rest = s;
    const char* ifp = strstr(s, "if(");
    if (ifp) {
      // The head ends at the ")" closing the if's own "(": a function head may come first.
      const char* open = ifp + 2;
      int close = str_close_paren(s, static_cast<int>(open - s));
      if (close < 0) {
        condition_error = 1;
      } else {
        size_t h = static_cast<size_t>(close) + 1;
        if (s[h] == '{') ++h;
        out.Add(s, h);
        rest = s + h;
      }
    }
    static const char* const prefixes[] = {"}else{", "}else", "else{", "else"};
    for (const char* pre : prefixes) {
      size_t k = strlen(pre);
      if (!strncmp(rest, pre, k)) {
        out.Add(pre, k);
        rest += k;
        break;
      }
    }
    const char* ops[] = {"*=", "/=", "+=", "-="};
    const char* op = nullptr;
    for (const char* o : ops)
      if (strstr(rest, o)) {
        op = o;
        break;
      }
    const char* cut = op ? strchr(rest, op[0]) : nullptr;
    if (!cut) {
      out.Add(rest);
      out.Add(";");
      continue;
    }
    // Braces ahead of the assigned name stay as they are: a function's head and opening
    // brace, or the closing brace of a block just ended.
    const char* brace = nullptr;
    for (const char* c = rest; c < cut; ++c)
      if (*c == '{' || *c == '}') brace = c;
    if (brace) {
      out.Add(rest, static_cast<size_t>(brace - rest) + 1);
      rest = brace + 1;
    }
    char left[STATEMENT + 1];
    snprintf(left, sizeof left, "%.*s", static_cast<int>(cut - rest), rest);
    const char* right = cut[1] ? cut + 2 : cut + 1;
    if (op[0] == '*') out.Addf(strpbrk(right, "+-*/") ? "%s=%s*(%s);" : "%s=%s*%s;", left, left, right);
    else out.Addf(op[0] == '/' ? "%s=%s/%s;" : op[0] == '+' ? "%s=%s+%s;" : "%s=%s-%s;", left, left, right);
  }
  if (out.full) fail("block too long");
  return out.Take();
}

// Makes the braces of if and else explicit.
static char* str_extend_c(const char* text, CVertexProgram* vp) {
  Out out;
  bool pending = false;
  size_t n = strlen(text);
  for (size_t i = 0; i < n;) {
    const char* t = text + i;
    if (!strncmp(t, "if(", 3)) {
      int close = str_close_paren(t, 2);
      size_t h = close < 0 ? n - i : static_cast<size_t>(close) + 1;
      if (h > STATEMENT || h > n - i) {
        out.Add("i", 1);
        ++i;
        continue;
      }
      out.Add(t, h);
      out.Add("{", 1);
      i += h;
      if (text[i] == '{') ++i;
      else pending = true;
    } else if (*t == ';') {
      out.Add(";", 1);
      if (pending) out.Add("}", 1);
      pending = false;
      ++i;
    } else if (!strncmp(t, "}else{", 6)) {
      out.Add(t, 6);
      i += 6;
    } else if (!strncmp(t, "}else", 5)) {
      out.Add("}else{");
      pending = true;
      i += 5;
    } else if (!strncmp(t, "else{", 5)) {
      if (pending) out.Add("}", 1);
      out.Add("else{");
      pending = false;
      i += 5;
    } else if (!strncmp(t, "else", 4)) {
      if (pending) out.Add("}", 1);
      out.Add("else{");
      pending = true;
      i += 4;
    } else {
      out.Add(t, 1);
      ++i;
    }
  }
  if (out.full) vp->fail("block too long");
  return out.Take();
}

char* CVertexProgram::str_if_else_virg_treatment(const char* block) {
  if (model3 && syntax_error) return nullptr;
  char* normal = str_extend_c(block, this);
  if (!normal) return nullptr;
  Out out;
  if (model3) {
    int open = 0;
    size_t n = strlen(normal);
    for (size_t i = 0; i < n;) {
      const char* t = normal + i;
      if (*t == ';') {
        out.Add("\n", 1);
        ++i;
      } else if (!strncmp(t, "if(", 3)) {
        const char* brace = strchr(t, '{');
        size_t h = brace ? static_cast<size_t>(brace - t) : strlen(t);
        const char* c = t + 2;  // the condition with its parentheses
        size_t cn = h - 2;
        bool compares = memchr(c, '<', cn) || memchr(c, '>', cn) || memchr(c, '=', cn);
        if (!compares || !str_balanced(c, static_cast<int>(cn)) || memchr(c, ';', cn)) {
          condition_error = 1;
          snprintf(statement, sizeof statement, "%.*s", static_cast<int>(h < 255 ? h : 255), t);
          break;
        }
        out.Add("#if", 3);
        out.Add(c, cn);
        out.Add("\n", 1);
        i += h + (brace ? 1 : 0);
        ++open;
      } else if (!strncmp(t, "}else{", 6)) {
        out.Add("#else\n");
        i += 6;
      } else if (*t == '}' && open > 0) {
        out.Add("#endif\n");
        --open;
        ++i;
      } else {
        out.Add(t, 1);
        ++i;
      }
    }
  } else {
    const char* p = normal;
    for (;;) {
      size_t n = 0;
      const char* semi = NextStatement(this, p, &n);
      if (!semi) break;
      const char* ifp = static_cast<const char*>(memmem(p, n, "if(", 3));
      if (!ifp) {
        out.Add(p, n);
        out.Add("\n", 1);
        p = semi + 1;
        continue;
      }
      // A function's head and opening brace ahead of its first statement stay as they
      // are: the block starts at its "if(", not at the function's brace.
      if (ifp > p && ifp[-1] == '{') {
        out.Add(p, static_cast<size_t>(ifp - p));
        p = ifp;
      }
      // One if/else block; nested blocks, long heads and long blocks are refused.
      const char* brace = strchr(p, '{');
      const char* close = strchr(p, '}');
      size_t head = brace ? static_cast<size_t>(brace - p) : strlen(p);
      const char* block_start = p;
      auto refuse = [&](const char* why) {
        snprintf(statement, sizeof statement, "%.*s", static_cast<int>(head < 255 ? head : 255), block_start);
        fail(why);
      };
      if (!brace || !close || close < brace || head > STATEMENT) {
        refuse("condition too long");
        break;
      }
      const char* inner_if = static_cast<const char*>(memmem(brace, static_cast<size_t>(close - brace), "if(", 3));
      const char* inner_brace = static_cast<const char*>(memchr(brace + 1, '{', static_cast<size_t>(close - brace - 1)));
      if (inner_if || inner_brace) {
        refuse("nested if in a block without flow control");
        break;
      }
      if (static_cast<size_t>(close - p) + 1 > SELECT_BLOCK) {
        refuse("block too long");
        break;
      }
      char condition[STATEMENT + 1] = "";
      const char* open = strchr(p, '(');
      if (open && open < brace) {
        int c = str_close_paren(p, static_cast<int>(open - p));
        if (c > 0 && p + c < brace) snprintf(condition, sizeof condition, "%.*s", static_cast<int>(p + c - open - 1), open + 1);
      }
      CList<IfElse> map;
      RecordBlock(p, static_cast<size_t>(close - p) + 1, &map, 1);
      const char* last = close;
      if (!strncmp(close + 1, "else", 4)) {
        const char* else_close = strchr(close + 1, '}');
        if (!else_close) else_close = close + 1 + strlen(close + 1);
        const char* else_if = static_cast<const char*>(memmem(close + 1, static_cast<size_t>(else_close - close - 1), "if(", 3));
        if (else_if || static_cast<size_t>(else_close - close) > SELECT_BLOCK) {
          refuse(else_if ? "nested if in a block without flow control" : "block too long");
          break;
        }
        RecordBlock(close + 1, static_cast<size_t>(else_close - close - 1), &map, 0);
        last = *else_close ? else_close : else_close - 1;
      }
      p = last + 1;
      if (!map.Count()) continue;
      char L[STATEMENT + 1], R[STATEMENT + 1], cmp[3] = "";
      const char* at = strchr(condition, '>');
      if (!at) at = strchr(condition, '<');
      if (!at) {
        condition_error = 1;
        refuse("condition without comparison");
        break;
      }
      cmp[0] = *at;
      cmp[1] = at[1] == '=' ? '=' : 0;
      snprintf(L, sizeof L, "%.*s", static_cast<int>(at - condition), condition);
      str_copy(R, sizeof R, at + (cmp[1] ? 2 : 1));
      bool jumps_only = true;
      for (IfElse* e = map.GetFirst(); e; e = map.GetNext()) jumps_only = jumps_only && e->jump;
      if (!jumps_only) {
        const char* a = cmp[0] == '>' ? L : R;
        const char* b = cmp[0] == '>' ? R : L;
        out.Addf("%s.x=sge(%s,%s)\n", RIF, a, b);
        out.Addf("%s.y=slt(%s,%s)\n", RIF, a, b);
      }
      for (IfElse* e = map.GetFirst(); e; e = map.GetNext()) {
        if (e->jump) {
          const char* what = e->jump[0] == 'd' ? discard_text : e->jump;
          out.Addf("if(%s%s%s)%s;\n", L, cmp, R, what);
          break;
        }
        int dot = str_last_char(e->name, '.');
        size_t k = dot < 0 ? 0 : strlen(e->name + dot + 1);
        char A[16], B[16];
        if (k > 4) {
          refuse("mask too long");
          break;
        }
        if (k == 1) {
          snprintf(A, sizeof A, "%s.z", RIF);
          snprintf(B, sizeof B, "%s.w", RIF);
        } else if (k == 2) {
          snprintf(A, sizeof A, "%s.xy", RIFTMP);
          snprintf(B, sizeof B, "%s.zw", RIFTMP);
        } else if (k == 3) {
          snprintf(A, sizeof A, "%s.xyz", RIFTMP);
          snprintf(B, sizeof B, "%s.xyz", RIFTMP2);
        } else {
          snprintf(A, sizeof A, "%s", RIFTMP);
          snprintf(B, sizeof B, "%s", RIFTMP2);
        }
        out.Addf("%s=(%s)*%s.x\n", A, e->has_then ? e->then_text : e->name, RIF);
        out.Addf("%s=(%s)*%s.y\n", B, e->has_else ? e->else_text : e->name, RIF);
        out.Addf("%s=%s+%s\n", e->name, A, B);
      }
      if (syntax_error) break;
    }
  }
  free(normal);
  if (out.full) fail("block too long");
  return out.Take();
}
