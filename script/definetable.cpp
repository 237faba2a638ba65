// DefineTable: definitions of a program read written into the rest of the text
// in one pass. Replacing each name in turn (VirtualTextFile::Replace) costs a
// pass over the rest of the text per definition; here a definition costs the
// length of its value, and the rest of the text is rewritten once, when a line
// that is not a definition comes.
//
// It gives the same text because, on the texts it takes, every replacement acts
// on words alone: a name made of name characters replaced outside double quotes
// by a value with an even number of them, between lines that have an even number
// of them. There every later replacement sees the same words inside and outside
// quotes as the earlier ones, and a word's text after all of them is the first
// definition of that word, its value's words given to the definitions after it.
// The few definitions outside that (other names, an odd value, a method call on a
// "#class" name) are replaced at once, as before.
//
// Whether a definition changes the text, and how long it makes it, comes from a
// count of each name that may be defined (the words of the lines holding "#")
// over the rest of the text, kept up to date as definitions replace them and as
// the reading passes them.
#include "script/definetable.h"

#include <stdint.h>  // Required for: int32_t
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memchr(), memcpy(), memmem(), strlen()

#include <algorithm>  // Required for: std::sort(), std::lower_bound()
#include <deque>
#include <string_view>
#include <vector>

#include "script/virtualtextfile.h"

namespace {

bool Word(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

int Quotes(const char* s, size_t n) {
  int q = 0;
  for (const char* p = s; (p = static_cast<const char*>(memchr(p, '"', n - size_t(p - s)))) != nullptr; p++) q++;
  return q;
}

// Values longer than this are written again at each use rather than kept.
const size_t kMemoMax = 1024;
// A table of at most this many names is looked for name by name.
const size_t kSparseNames = 8;

// Occurrences of a word in the rest of the text, by the parity of the double
// quotes between the counts' origin and it, and by whether a "." follows it.
// A word at the very end of the text is not counted: Replace never takes it.
struct Count {
  int32_t n[2][2] = {};
  bool candidate = false;  // a word of a line holding "#"; its "f" form is counted too
  int32_t levels = -1;     // its list of pending levels, or -1
};

// The counted words in one open-addressed array, their texts end to end.
class WordTable {
 public:
  Count* Find(const char* w, size_t n) {
    if (slots_.empty()) return nullptr;
    const uint32_t h = Hash(w, n);
    for (size_t i = h & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.len == 0) return nullptr;
      if (s.hash == h && s.len == n && memcmp(text_.data() + s.at, w, n) == 0) return &s.count;
    }
  }
  // Finds or adds w; the counts found before may move.
  Count* Add(const char* w, size_t n) {
    if (Count* c = Find(w, n)) return c;
    if (10 * (used_ + 1) > 7 * slots_.size()) Grow();
    const uint32_t h = Hash(w, n);
    size_t i = h & mask_;
    while (slots_[i].len) i = (i + 1) & mask_;
    Slot& s = slots_[i];
    s.hash = h;
    s.at = uint32_t(text_.size());
    s.len = uint32_t(n);
    text_.append(w, n);
    used_++;
    return &s.count;
  }
  void Clear() {
    std::vector<Slot>().swap(slots_);
    std::string().swap(text_);
    used_ = 0;
    mask_ = 0;
  }

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t at = 0, len = 0;  // len 0: empty
    Count count;
  };
  static uint32_t Hash(const char* w, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; i++) h = (h ^ (unsigned char)w[i]) * 1099511628211ull;
    return uint32_t(h ^ (h >> 32));
  }
  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.resize(old.empty() ? 1024 : 2 * old.size());
    mask_ = slots_.size() - 1;
    for (Slot& s : old)
      if (s.len) {
        size_t i = s.hash & mask_;
        while (slots_[i].len) i = (i + 1) & mask_;
        slots_[i] = s;
      }
  }
  std::vector<Slot> slots_;
  std::string text_;
  size_t used_ = 0, mask_ = 0;
};

}  // namespace

struct DefineTable::State {
  VirtualTextFile* f;

  bool built = false;
  WordTable counts;
  int count_pos = 0;    // the counts cover the text from here
  int base_parity = 0;  // quotes between the origin and count_pos
  int rest_parity = 0;  // quotes from count_pos to the end
  long long vsize = 0;  // length of the text with the pending replacements written

  // Pending replacements, in their order; a word is replaced by the first one
  // of its name from a given level on.
  struct Def {
    std::string name, value;
    std::string memo;  // the value after the later levels up to memo_cap
    int memo_cap = -1;
  };
  std::deque<Def> defs;
  std::vector<std::vector<int>> levels;  // of each name defined, by Count::levels
  std::vector<std::string_view> names;   // the names defined, in the order of levels

  int start = -1;   // where the first pending replacement begins
  std::string out;  // the lines taken since, as written

  std::string peeked;
  int peek_end = 0, peek_next = 0;

  Count* Find(const char* w, size_t n) { return counts.Find(w, n); }
  Count* Add(const char* w, size_t n) { return counts.Add(w, n); }
  void ClearLevels() {
    for (std::string_view n : names) Find(n.data(), n.size())->levels = -1;
    levels.clear();
    names.clear();
  }

  void Build(int from, const char* name, const char* value);
  void Candidates(const char* w, int n);
  void Advance(int to);
  void Subtract(const char* s, int n, bool at_end);
  int First(std::string_view w, int from, int cap);
  void Expand(const char* s, int n, int from, bool outer_at_end, char before, std::string* o);
  void ExpandSparse(const char* s, int n, char before, std::string* o);
};

// The words of w[0, n) become candidates, with their "f" forms.
void DefineTable::State::Candidates(const char* w, int n) {
  std::string wf;
  for (int k = 0; k < n;) {
    if (!Word(w[k])) {
      k++;
      continue;
    }
    int e = k;
    while (e < n && Word(w[e])) e++;
    Add(w + k, size_t(e - k))->candidate = true;
    wf.assign(w + k, size_t(e - k));
    wf += 'f';
    Add(wf.data(), wf.size());
    k = e;
  }
}

// Counts the candidates' occurrences from `from` to the end of the text: the
// words of the definition being made and of the lines after it that hold "#".
void DefineTable::State::Build(int from, const char* name, const char* value) {
  counts.Clear();
  const char* t = f->text;
  const int size = f->size;
  Candidates(name, int(strlen(name)));
  Candidates(value, int(strlen(value)));
  for (int i = from; i < size;) {
    const char* h = static_cast<const char*>(memchr(t + i, '#', size_t(size - i)));
    if (!h) break;
    int a = int(h - t), b = a;
    while (a > i && t[a - 1] != '\r') a--;
    const char* cr = static_cast<const char*>(memchr(t + b, '\r', size_t(size - b)));
    b = cr ? int(cr - t) : size;
    Candidates(t + a, b - a);
    i = b + 1;
  }
  int parity = 0, i = from;
  // A word going on from before `from` belongs to the text before it.
  if (i > 0) while (i < size && Word(t[i - 1]) && Word(t[i])) i++;
  while (i < size) {
    char c = t[i];
    if (c == '"') {
      parity ^= 1;
      i++;
    } else if (Word(c)) {
      int e = i;
      while (e < size && Word(t[e])) e++;
      if (e < size)
        if (Count* k = Find(t + i, size_t(e - i))) k->n[parity][t[e] == '.']++;
      i = e;
    } else {
      i++;
    }
  }
  count_pos = from;
  base_parity = 0;
  rest_parity = parity;
  vsize = size;
  built = true;
}

// Takes the text from count_pos to `to`, which the reading has passed, out of
// the counts.
void DefineTable::State::Advance(int to) {
  const char* t = f->text;
  const int size = f->size;
  int i = count_pos, parity = base_parity, quotes = 0;
  if (i > 0) while (i < to && Word(t[i - 1]) && Word(t[i])) i++;
  while (i < to) {
    char c = t[i];
    if (c == '"') {
      parity ^= 1;
      quotes ^= 1;
      i++;
    } else if (Word(c)) {
      int e = i;
      while (e < size && Word(t[e])) e++;
      if (e < size)
        if (Count* k = Find(t + i, size_t(e - i))) k->n[parity][t[e] == '.']--;
      i = e;
    } else {
      i++;
    }
  }
  base_parity = parity;
  rest_parity ^= quotes;
  count_pos = to;
}

// Takes a line as written (s, n) out of the counts; at_end: it ends the text.
void DefineTable::State::Subtract(const char* s, int n, bool at_end) {
  int parity = base_parity, quotes = 0;
  for (int i = 0; i < n;) {
    char c = s[i];
    if (c == '"') {
      parity ^= 1;
      quotes ^= 1;
      i++;
    } else if (Word(c)) {
      int e = i;
      while (e < n && Word(s[e])) e++;
      // A line ends at a carriage return: its last word is followed by one.
      if (e < n || !at_end)
        if (Count* k = Find(s + i, size_t(e - i))) k->n[parity][e < n && s[e] == '.']--;
      i = e;
    } else {
      i++;
    }
  }
  base_parity = parity;
  rest_parity ^= quotes;
}

int DefineTable::State::First(std::string_view w, int from, int cap) {
  const Count* c = Find(w.data(), w.size());
  if (!c || c->levels < 0) return -1;
  const std::vector<int>& l = levels[size_t(c->levels)];
  auto at = std::lower_bound(l.begin(), l.end(), from);
  return at != l.end() && *at <= cap ? *at : -1;
}

// Appends s[0, n) as the pending levels from `from` on leave it. outer_at_end:
// s ends the text, so its last word is not replaced; before: the character
// ahead of s (a word going on from it is not replaced).
void DefineTable::State::Expand(const char* s, int n, int from, bool outer_at_end, char before, std::string* o) {
  struct Frame {
    const char* s;
    int n, i, from, level;
    bool str;
    size_t start;
  };
  const int cap = int(defs.size()) - 1;
  std::vector<Frame> stack;
  stack.push_back({s, n, 0, from, -1, false, o->size()});
  if (Word(before))
    while (stack[0].i < n && Word(s[stack[0].i])) o->push_back(s[stack[0].i++]);
  while (!stack.empty()) {
    Frame& fr = stack.back();
    if (fr.i >= fr.n) {
      if (fr.level >= 0) {
        Def& d = defs[size_t(fr.level)];
        size_t len = o->size() - fr.start;
        if (len <= kMemoMax) {
          d.memo.assign(o->data() + fr.start, len);
          d.memo_cap = cap;
        } else {
          d.memo.clear();
          d.memo_cap = -1;
        }
      }
      stack.pop_back();
      continue;
    }
    char c = fr.s[fr.i];
    if (!Word(c)) {
      int e = fr.i;
      while (e < fr.n && !Word(fr.s[e])) {
        if (fr.s[e] == '"') fr.str = !fr.str;
        e++;
      }
      o->append(fr.s + fr.i, size_t(e - fr.i));
      fr.i = e;
      continue;
    }
    int e = fr.i;
    while (e < fr.n && Word(fr.s[e])) e++;
    std::string_view w(fr.s + fr.i, size_t(e - fr.i));
    fr.i = e;
    int j = -1;
    if (!fr.str && !(fr.level < 0 && outer_at_end && e == fr.n)) j = First(w, fr.from, cap);
    if (j < 0) {
      o->append(w.data(), w.size());
      continue;
    }
    Def& d = defs[size_t(j)];
    if (d.memo_cap == cap) {
      o->append(d.memo);
    } else if (d.memo_cap >= 0) {
      // The kept text of the value, through the levels added since.
      stack.push_back({d.memo.data(), int(d.memo.size()), 0, d.memo_cap + 1, j, false, o->size()});
    } else {
      stack.push_back({d.value.data(), int(d.value.size()), 0, j + 1, j, false, o->size()});
    }
  }
}

// Expand for the rest of the text (it ends the text) when the table has few
// names: each name is looked for on its own, and the text between the
// replaced words is copied.
void DefineTable::State::ExpandSparse(const char* s, int n, char before, std::string* o) {
  std::vector<std::pair<int, int>> hits;  // position, length
  for (const std::string_view name : names) {
    for (const char* p = s; p < s + n;) {
      const char* at = static_cast<const char*>(memmem(p, size_t(s + n - p), name.data(), name.size()));
      if (!at) break;
      int i = int(at - s), e = i + int(name.size());
      char prev = i > 0 ? s[i - 1] : before;
      if (!Word(prev) && e < n && !Word(s[e])) hits.push_back({i, int(name.size())});
      p = at + 1;
    }
  }
  std::sort(hits.begin(), hits.end());
  int copied = 0, counted = 0, parity = 0;
  for (const auto& h : hits) {
    parity ^= Quotes(s + counted, size_t(h.first - counted)) & 1;
    counted = h.first;
    if (parity) continue;
    o->append(s + copied, size_t(h.first - copied));
    Expand(s + h.first, h.second, 0, false, 0, o);
    copied = h.first + h.second;
  }
  o->append(s + copied, size_t(n - copied));
}

DefineTable::DefineTable(VirtualTextFile* f) : s(new State) { s->f = f; }

DefineTable::~DefineTable() { delete s; }

bool DefineTable::Pending() const { return !s->defs.empty(); }

int DefineTable::Define(const char* name, const char* value, int plain) {
  VirtualTextFile* f = s->f;
  if (f->kind != VTF_MEMORY || !f->text || f->position > f->size) return 0;
  if (!s->built || f->position < s->count_pos) s->Build(f->position, name, value);
  else if (!Pending()) s->Advance(f->position);
  if (s->rest_parity) return 0;
  const size_t nl = strlen(name), vl = strlen(value);
  if (nl == 0) return 1;
  bool ident = true;
  for (size_t i = 0; i < nl && ident; i++) ident = Word(name[i]);
  Count* cn = ident ? s->Find(name, nl) : nullptr;
  if (!cn || !cn->candidate || (Quotes(value, vl) & 1)) {
    // Replaced at once, as before.
    Flush();
    int done = f->Replace(name, value, plain);
    Forget();
    return done;
  }
  const int q = s->base_parity;
  if (!plain) {
    std::string nf = std::string(name) + "f";
    Count* cf = s->Find(nf.data(), nf.size());
    if (cn->n[q][1] > 0 || (cf && cf->n[q][1] > 0)) {
      // A method call on the name: Replace rewrites it reaching over words.
      Flush();
      int done = f->Replace(name, value, plain);
      Forget();
      return done;
    }
  }
  const long long undotted = cn->n[q][0], dotted = plain ? cn->n[q][1] : 0;
  const long long occurrences = undotted + dotted;
  if (occurrences == 0) return 1;
  const long long size = s->vsize + occurrences * ((long long)vl - (long long)nl);
  if (size > VTF_MAX_TEXT) return -1;
  // The occurrences become the value's words; its last word is followed by
  // what followed the name.
  cn->n[q][0] = 0;
  if (plain) cn->n[q][1] = 0;
  int inside = 0;
  for (size_t i = 0; i < vl;) {
    if (value[i] == '"') {
      inside ^= 1;
      i++;
      continue;
    }
    if (!Word(value[i])) {
      i++;
      continue;
    }
    size_t e = i;
    while (e < vl && Word(value[e])) e++;
    if (Count* k = s->Find(value + i, e - i)) {
      if (e == vl) {
        k->n[q ^ inside][0] += int32_t(undotted);
        k->n[q ^ inside][1] += int32_t(dotted);
      } else {
        k->n[q ^ inside][value[e] == '.'] += int32_t(occurrences);
      }
    }
    i = e;
  }
  s->vsize = size;
  if (!Pending()) {
    s->start = f->position;
    s->out.clear();
  }
  s->defs.push_back(State::Def());
  State::Def& d = s->defs.back();
  d.name = name;
  d.value = value;
  if (cn->levels < 0) {
    cn->levels = int32_t(s->levels.size());
    s->levels.emplace_back();
    s->names.push_back(std::string_view(d.name));
  }
  s->levels[size_t(cn->levels)].push_back(int(s->defs.size()) - 1);
  return 1;
}

const std::string* DefineTable::Peek() {
  VirtualTextFile* f = s->f;
  const char* t = f->text;
  const int at = f->position, size = f->size;
  const char* cr = static_cast<const char*>(memchr(t + at, '\r', size_t(size - at)));
  const int end = cr ? int(cr - t) : size;
  if (Quotes(t + at, size_t(end - at)) & 1) return nullptr;
  s->peeked.clear();
  s->Expand(t + at, end - at, 0, end == size, at > 0 ? t[at - 1] : 0, &s->peeked);
  int next = end;
  if (next < size) next++;
  while (next < size && t[next] == '\n') next++;
  s->peek_end = end;
  s->peek_next = next;
  return &s->peeked;
}

void DefineTable::Take() {
  VirtualTextFile* f = s->f;
  s->Subtract(s->peeked.data(), int(s->peeked.size()), s->peek_end == f->size);
  s->out += s->peeked;
  s->out.append(f->text + s->peek_end, size_t(s->peek_next - s->peek_end));
  f->position = s->peek_next;
  f->lines++;
  s->count_pos = s->peek_next;
}

void DefineTable::Flush() {
  if (!Pending()) return;
  VirtualTextFile* f = s->f;
  const char* t = f->text;
  const int from = f->position, size = f->size;
  std::string text;
  text.reserve(size_t(s->vsize) + 2);
  text.append(t, size_t(s->start));
  text += s->out;
  const int position = int(text.size());
  const char before = from > 0 ? t[from - 1] : 0;
  if (s->names.size() <= kSparseNames) s->ExpandSparse(t + from, size - from, before, &text);
  else s->Expand(t + from, size - from, 0, true, before, &text);
  char* written = static_cast<char*>(malloc(text.size() + 2));
  if (written) {
    memcpy(written, text.data(), text.size());
    written[text.size()] = '\n';
    written[text.size() + 1] = 0;
    free(f->text);
    f->text = written;
    f->size = int(text.size());
    f->position = position;
    s->count_pos = position;
    s->vsize = f->size;
  } else {
    // No room for the written text: the counts no longer tell the text.
    s->built = false;
  }
  s->ClearLevels();
  s->defs.clear();
  s->out.clear();
  s->start = -1;
}

void DefineTable::Forget() {
  s->built = false;
  s->counts.Clear();
}
