// The edit-log lines of finished selections: the element lists of the current
// object, their split at the line bound, the single-element lines, and the
// replay of the lines through the command language.
#include <stdio.h>

#include <set>
#include <string>
#include <vector>

#include "editor/state/editlog.h"
#include "editor/selection/recording.h"
#include "editor/textcommands/textcommands.h"
#include "view_fixture.h"

namespace {

using Lines = std::vector<std::string>;

CObject3D* Mesh(int nv, int nf) {
  CObject3D* o = new CObject3D;
  o->Init(nv, nf);
  for (int i = 0; i < nf; ++i) o->Faces[i].Init(0, 0, 0);
  return o;
}

class Recording : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ScriptEditLogReset();
  }
  void TearDown() override {
    ScriptEditLogReset();
    ViewTest::TearDown();
  }

  static Lines Log() {
    Lines lines;
    for (int i = 0; i < nScriptEdit_Log; ++i) lines.push_back(ScriptEdit_Log[i]);
    return lines;
  }

  static void Replay(const Lines& lines) {
    for (const std::string& line : lines) script_command(line.c_str(), &Scene);
  }

  static std::set<int> SelectedFaces(const CObject3D* o) {
    std::set<int> s;
    for (int i = 0; i < o->nFaces; ++i)
      if (o->Faces[i].tag2) s.insert(i);
    return s;
  }

  static std::set<int> TaggedVertices(const CObject3D* o) {
    std::set<int> s;
    for (int i = 0; i < o->nVertices; ++i)
      if (o->Vertices[i].tag) s.insert(i);
    return s;
  }
};

// Marks the elements of the kind on o, and every other element with the marks
// that the kind must not count.
void Mark(CObject3D* o, int kind, const std::vector<int>& marks) {
  const std::set<int> in(marks.begin(), marks.end());
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    const bool m = kind == 0 && in.count(i);
    v.tag = m ? (i % 2 ? -1 : 2) : 0;  // any non-zero tag counts
    v.tag2 = v.flags = m ? 0 : 1;
  }
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    const bool m = kind != 0 && in.count(i);
    f.tag2 = kind == 1 ? m : kind == 2 ? !m : 1;
    f.tag = kind == 2 ? m : kind == 1 ? !m : 1;
  }
}

void MarkEverything(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 1;
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = o->Faces[i].tag2 = 1;
}

TEST_F(Recording, SelectionOfTheCurrentObjectAsOneLine) {
  // A keyword must leave room for a blank and a ten-digit index.
  const std::string longest(SELECT_LINE_MAX - 11, 'K'), tooLong(SELECT_LINE_MAX - 10, 'K');
  struct Row {
    const char* name;
    int added, focus, kind;
    const char* keyword;
    std::vector<int> marks;
    Lines lines;
  } rows[] = {
      {"empty vertex selection", 0, 0, 0, "TAG", {}, {"TAG"}},
      {"tagged vertices", 0, 0, 0, "TAG", {1, 3, 5}, {"TAG 1 3 5"}},
      {"selected faces", 0, 0, 1, "TAG", {0, 5, 12}, {"TAG 0 5 12"}},
      {"tagged faces removed", 0, 0, 2, "UNTAG", {2, 13}, {"UNTAG 2 13"}},
      {"no face selected", 0, 0, 1, "TAG", {}, {"TAG"}},
      {"added object", 1, 0, 1, "TAG", {4, 7}, {"TAG 4 7"}},
      {"empty world slot", 0, 1, 1, "TAG", {4}, {}},
      {"focus past the world table", 0, 2, 0, "TAG", {1}, {}},
      {"focus past the added table", 1, 1, 1, "TAG", {4}, {}},
      {"no current object", 0, -1, 0, "TAG", {1}, {}},
      {"unknown kind", 0, 0, 3, "TAG", {1}, {}},
      {"no keyword", 0, 0, 1, nullptr, {1}, {}},
      {"longest keyword", 0, 0, 1, longest.c_str(), {1}, {longest + " 1"}},
      {"keyword leaving no room for an index", 0, 0, 1, tooLong.c_str(), {1}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EmptyEditorScene();
    ScriptEditLogReset();
    CObject3D* world = Mesh(6, 14);
    CObject3D* added = Mesh(6, 14);
    AddWorld(world);
    Scene.World[Scene.nbWorld++] = nullptr;
    AddAdded(added);
    MarkEverything(r.added ? world : added);  // the other table must not be read
    Mark(r.added ? added : world, r.kind, r.marks);
    TOGGLE_ADDED = r.added;
    Scene.Focus = r.focus;
    SaveCommandSelect(r.kind, r.keyword);
    EXPECT_EQ(Log(), r.lines);
  }
}

// The indices read back from lines that each start with the keyword; every
// line within the bound, and none that could have taken the next index.
std::vector<int> ReadLines(const Lines& lines, const std::string& keyword) {
  std::vector<int> got;
  for (size_t l = 0; l < lines.size(); ++l) {
    const std::string& s = lines[l];
    EXPECT_LE(s.size(), (size_t)SELECT_LINE_MAX) << "line " << l;
    EXPECT_EQ(s.compare(0, keyword.size() + 1, keyword + " "), 0) << "line " << l;
    std::vector<int> numbers;
    for (size_t p = keyword.size(); p < s.size(); ++p) {
      EXPECT_EQ(s[p], ' ');
      size_t end = s.find(' ', p + 1);
      if (end == std::string::npos) end = s.size();
      numbers.push_back(std::stoi(s.substr(p + 1, end - p - 1)));
      p = end - 1;
    }
    if (l + 1 < lines.size()) {
      const std::string& t = lines[l + 1];
      const size_t end = t.find(' ', keyword.size() + 1);
      const size_t digits = (end == std::string::npos ? t.size() : end) - keyword.size() - 1;
      EXPECT_GT(s.size() + 1 + digits, (size_t)SELECT_LINE_MAX) << "line " << l << " ended early";
    }
    got.insert(got.end(), numbers.begin(), numbers.end());
  }
  return got;
}

TEST_F(Recording, LongSelectionSplitsAtTheLineBound) {
  struct Row {
    const char* name;
    int kind;
    const char* keyword;
    int first, count, step;
    size_t lines, firstLength;
    const char* firstEnd;
  } rows[] = {
      // "TAG" + 9 x 2 + 90 x 3 + 900 x 4 + 860 x 5 characters: exactly the bound.
      {"faces from 1 fill the first line exactly", 1, "TAG", 1, 2999, 1, 2, 8191, " 1859"},
      {"every vertex", 0, "TAG", 0, 5000, 1, 3, 8188, " 1858"},
      {"removed faces", 2, "UNTAG", 0, 3000, 1, 2, 8190, " 1858"},
      {"every other face", 1, "TAG", 0, 3000, 2, 2, 8188, " 3494"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EmptyEditorScene();
    ScriptEditLogReset();
    CObject3D* o = Mesh(6000, 6000);
    AddWorld(o);
    Scene.Focus = 0;
    std::vector<int> marks;
    for (int i = r.first, k = 0; k < r.count; i += r.step, ++k) marks.push_back(i);
    Mark(o, r.kind, marks);
    SaveCommandSelect(r.kind, r.keyword);
    const Lines lines = Log();
    ASSERT_EQ(lines.size(), r.lines);
    EXPECT_EQ(lines[0].size(), r.firstLength);
    EXPECT_EQ(lines[0].substr(lines[0].size() - strlen(r.firstEnd)), r.firstEnd);
    EXPECT_EQ(ReadLines(lines, r.keyword), marks);
  }
}

TEST_F(Recording, SingleLines) {
  struct Row {
    const char* name;
    void (*write)();
    Lines lines;
  } rows[] = {
      {"face selection reset", [] { SaveCommandTagsReset(); }, {"TAGS RESET"}},
      {"face selected by a click", [] { SaveCommandFace(12, true); }, {"TAG 12"}},
      {"face cleared by a click", [] { SaveCommandFace(12, false); }, {"UNTAG 12"}},
      {"no face clicked", [] { SaveCommandFace(-1, true); }, {}},
      {"element of a face", [] { SaveCommandTagClose(4); }, {"TAGCLOSE 4"}},
      {"element of no face", [] { SaveCommandTagClose(-1); }, {}},
      {"another light", [] { EXPECT_TRUE(SaveCommandSelectLight(-1, 3)); }, {"SELECTLIGHT 3"}},
      {"light 0 after light 3", [] { EXPECT_TRUE(SaveCommandSelectLight(3, 0)); }, {"SELECTLIGHT 0"}},
      {"the selected light again", [] { EXPECT_FALSE(SaveCommandSelectLight(3, 3)); }, {}},
      {"another object", [] { EXPECT_TRUE(SaveCommandSelected(0, 2)); }, {"SELECTED 2"}},
      {"the same object", [] { EXPECT_FALSE(SaveCommandSelected(2, 2)); }, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ScriptEditLogReset();
    r.write();
    EXPECT_EQ(Log(), r.lines);
  }
}

// A run of face selections replayed from its lines on the object with another
// selection gives the same faces.
TEST_F(Recording, FaceLinesReplayToTheSameSelection) {
  CObject3D* o = Mesh(3, 4000);
  AddWorld(o);
  // A region selects every third face and every face from 2500 on: split lines.
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag2 = (i % 3 == 0 || i >= 2500) ? 1 : 0;
  SaveCommandTagsReset();
  SaveCommandSelect(1, "TAG");
  // A removal shape over faces 3000 to 3099.
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = i >= 3000 && i < 3100;
  for (int i = 3000; i < 3100; ++i) o->Faces[i].tag2 = 0;
  SaveCommandSelect(2, "UNTAG");
  // Clicks: one face added, one face cleared.
  o->Faces[7].tag2 = 1;
  SaveCommandFace(7, true);
  o->Faces[9].tag2 = 0;
  SaveCommandFace(9, false);
  const std::set<int> want = SelectedFaces(o);
  const Lines lines = Log();
  ASSERT_GT(lines.size(), 4u);

  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag2 = (i % 2) ? 1 : 0, o->Faces[i].tag = 1;
  Scene.FacesMode = 1;
  Replay(lines);
  EXPECT_EQ(SelectedFaces(o), want);
}

// Vertex, light and object lines replayed from an empty selection.
TEST_F(Recording, VertexLightAndObjectLinesReplay) {
  CObject3D* a = Mesh(5000, 1);
  CObject3D* b = Mesh(10, 1);
  AddWorld(a), AddWorld(b);
  for (int i = 0; i < a->nVertices; ++i) a->Vertices[i].tag = (i % 2 == 0 || i > 2000) ? 1 : 0;
  SaveCommandSelect(0, "TAG");
  SaveCommandSelectLight(-1, 2);
  SaveCommandSelectLight(2, 2);
  SaveCommandSelected(0, 1);
  const std::set<int> want = TaggedVertices(a);
  const Lines lines = Log();
  // Split vertex lines, one light line (the second selection of it writes none), one object line.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 3].compare(0, 4, "TAG "), 0);
  EXPECT_EQ(lines[lines.size() - 2], "SELECTLIGHT 2");
  EXPECT_EQ(lines.back(), "SELECTED 1");

  for (int i = 0; i < a->nVertices; ++i) a->Vertices[i].tag = 0;
  Scene.VertexTagsMode = 1;
  SelectedLight = -1;
  Scene.Focus = 0;
  Replay(lines);
  EXPECT_EQ(TaggedVertices(a), want);
  EXPECT_EQ(SelectedLight, 2);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_TRUE(TaggedVertices(b).empty());
}

}  // namespace
