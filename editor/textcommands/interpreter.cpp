// The keyword command interpreter: one line cleaned, split into words, its
// targets marked changed, then the keyword families in their fixed order and
// the index-driven commands of script_strings.
#include <limits.h>  // Required for: INT_MAX, INT_MIN
#include <math.h>    // Required for: isfinite()
#include <stdlib.h>  // Required for: strtol(), strtof()
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strcmp(), strcspn(), memcpy()

#include <string_view>
#include <unordered_map>
#include <vector>

#include "editor/state/messages.h"  // Required for: EditorInfos()
#include "editor/textcommands/lines.h"
#include "editor/textcommands/textcommands.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"        // Required for: QEL, SCENE_OBJECTS
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "platform/kit/log.h"   // Required for: kit::LogLine()
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

void LineWords::Split(const char* line) {
  const char* src = line ? line : "";
  if (src[strcspn(src, "\t\r\n")]) {
    text_.clear();
    for (const char* c = src; *c; ++c)
      if (*c != '\t' && *c != '\r' && *c != '\n') text_.push_back(*c);
  } else {
    text_.assign(src);
  }
  // The words stay in place: each is ended where the scan ended it (its space,
  // or its 128th character), once the scan is over.
  starts_.clear();
  ends_.clear();
  const char* base = text_.c_str();
  SplitWords(base, [this, base](int, const char* s, int n) {
    starts_.push_back((int)(s - base));
    ends_.push_back((int)(s - base) + (n < LINE_WORD_SIZE ? n : LINE_WORD_SIZE - 1));
  });
  for (int e : ends_) text_[(size_t)e] = 0;
}

int TwoWordIndex(const LineWords& w) {
  char key[2 * LINE_WORD_SIZE];
  const size_t a = strlen(w[0]), b = strlen(w[1]);
  memcpy(key, w[0], a);
  key[a] = ' ';
  memcpy(key + a + 1, w[1], b + 1);
  return script_getIdstr(key);
}

int str_parse_space2(const char* line, char** words) {
  if (!words) return 0;
  return SplitWords(line, [words](int k, const char* s, int n) {
    if (!words[k]) return;
    const int m = n < LINE_WORD_SIZE ? n : LINE_WORD_SIZE - 1;
    memcpy(words[k], s, (size_t)m);
    words[k][m] = 0;
  });
}

bool ReadInt(const char* word, int* v) {
  if (!word) return false;
  const char* p = word;
  if (*p == '+' || *p == '-') ++p;
  if (*p < '0' || *p > '9') return false;
  // Past the int range the reading saturates instead of wrapping.
  const long x = strtol(word, nullptr, 10);
  *v = x > INT_MAX ? INT_MAX : x < INT_MIN ? INT_MIN : (int)x;
  return true;
}

bool ReadFloat(const char* word, float* v) {
  if (!word || !*word) return false;
  char* end = nullptr;
  const float x = strtof(word, &end);
  if (end == word || !isfinite(x)) return false;
  *v = x;
  return true;
}

int ActiveCount(const QEL* scene) {
  if (!scene) return 0;
  const int n = TOGGLE_ADDED ? scene->nbAdded : scene->nbWorld;
  return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n;
}

CObject3D* ActiveObject(QEL* scene, int i) {
  if (!scene || i < 0 || i >= ActiveCount(scene)) return nullptr;
  return TOGGLE_ADDED ? scene->Added[i] : scene->World[i];
}

CObject3D* SelectedObject(QEL* scene) { return scene ? ActiveObject(scene, scene->Focus) : nullptr; }

namespace {

// Every object a command of the line may edit is rebuilt at the next frame,
// whether or not a command runs.
void MarkTargets(QEL* scene) {
  ForEachTarget(scene, [](CObject3D* o, int) { o->Modified = 1; });
}

}  // namespace

namespace {

const CommandRow* const kTables[] = {
    kBevelRows,         kKindRows,          kStateRows,         kBakeRows,           kRebuildRows,
    kModellingRows,     kAlterRows,         kMapTextureRows,    kLodRows,            kMarkerRows,
    kPrimitiveRows,     kConversionRows,    kImportRows,        kPlacementRows,      kTransformRows,
    kTessellationRows,  kDetachRows,        kTagRows,           kMapperRows,         kFaceTextureRows,
    kRandomRows,        kCloudRows,         kAlignRows,         kNameSelectionRows,  kTableSelectionRows,
    kWorldRows,         kShapingRows,       kSceneScaleRows,    kSceneLightRows,     kTagGeneratorRows,
    kFaceReflectRows,   kRenderFlagRows,    kSubdivisionRows,
};

bool Matches(const CommandRow& r, const LineWords& w, const QEL* scene) {
  return w.Is(0, r.word) && (!r.test || r.test(w, scene));
}

// The rows of each keyword in walk order, built once.
class RowIndex {
 public:
  RowIndex() {
    for (const CommandRow* t : kTables)
      for (const CommandRow* r = t; r->word; ++r) rows_[r->word].push_back(r);
  }
  const std::vector<const CommandRow*>* Find(const char* word) const {
    const auto it = rows_.find(word);
    return it == rows_.end() ? nullptr : &it->second;
  }

 private:
  std::unordered_map<std::string_view, std::vector<const CommandRow*>> rows_;
};

const RowIndex& Index() {
  static const RowIndex index;
  return index;
}

}  // namespace

std::vector<const CommandRow*> AllRows() {
  std::vector<const CommandRow*> out;
  for (const CommandRow* t : kTables)
    for (const CommandRow* r = t; r->word; ++r) out.push_back(r);
  return out;
}

std::vector<const CommandRow*> MatchingRows(const LineWords& w, const QEL* scene, bool indexed) {
  std::vector<const CommandRow*> out;
  if (indexed) {
    if (const std::vector<const CommandRow*>* rows = Index().Find(w[0]))
      for (const CommandRow* r : *rows)
        if (Matches(*r, w, scene)) out.push_back(r);
    return out;
  }
  for (const CommandRow* t : kTables)
    for (const CommandRow* r = t; r->word; ++r)
      if (Matches(*r, w, scene)) out.push_back(r);
  return out;
}

namespace {
bool refused = false;
}  // namespace

int RefuseLine(const LineWords& w, const char* why) {
  std::string text;
  for (int k = 0; k < w.Count(); ++k) text += (k ? " " : "") + std::string(w[k]);
  text += ": ";
  text += why ? why : "";
  EditorInfos(text.c_str());
  refused = true;
  return 0;
}

bool script_refused() { return refused; }

void MarkLineRefused() { refused = true; }

bool WorldRoom(const QEL* scene) {
  if (scene && scene->nbWorld >= 0 && scene->nbWorld < SCENE_OBJECTS) return true;
  EditorInfos("Number of -World Objects- is overpassed.");
  return false;
}

bool AddedRoom(const QEL* scene) {
  if (scene && scene->nbAdded >= 0 && scene->nbAdded < SCENE_OBJECTS) return true;
  EditorInfos("Number of -Additionnals- is overpassed.");
  return false;
}

bool ActiveRoom(const QEL* scene) { return TOGGLE_ADDED ? AddedRoom(scene) : WorldRoom(scene); }

void ReplaceActive(QEL* scene, int i, CObject3D* made) {
  if (!made || !scene || i < 0 || i >= ActiveCount(scene)) return;
  CObject3D*& slot = TOGGLE_ADDED ? scene->Added[i] : scene->World[i];
  if (slot == made) return;
  DeleteObject(slot);
  slot = made;
  made->Modified = 1;
}

unsigned char script_command(const char* line, QEL* scene) {
  if (!line || !scene) return 0;
  // A replay runs thousands of lines in a row: the outermost call keeps its
  // word buffers for the next line; a call from inside a command gets its own.
  static LineWords shared;
  static int depth = 0;
  LineWords local;
  LineWords& w = depth == 0 ? shared : local;
  if (depth == 0) refused = false;
  struct Depth {
    Depth() { ++depth; }
    ~Depth() { --depth; }
  } inside;
  w.Split(line);
  MarkTargets(scene);

  if (const std::vector<const CommandRow*>* rows = Index().Find(w[0]))
    for (const CommandRow* r : *rows) {
      if (r->test && !r->test(w, scene)) continue;
      const int result = r->run(w, scene);
      if (result != LINE_GOES_ON) return (unsigned char)result;
    }
  return (unsigned char)TailLine(script_getIdstr(w[0]), w, scene);
}
