// Undo over the scene-editing menus, end to end: every command of the object
// context menu and of the "Miscellaneous" and "Redu Zarir" menus runs on a
// scene of one world cube, and the rows the object menu shows for added
// objects (with Delete) on a scene whose one cube is an added object, each
// after a step that leaves one undo record. Each command's undo must give
// back the file saved before it byte for byte; a command that changed nothing
// must take no record, so that the undo after it takes back the step. The
// table is cut into shards run side by side.
//   undo_table_check scenes DIR
//   undo_table_check drive DIR SHARD SHARDS
//   undo_table_check check DIR SHARD SHARDS
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "cube_scene.h"
#include "editor/menus/mainmenu.h"
#include "editor/menus/objectmenu.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/sceneio.h"

namespace {

const char* const kMenus[] = {"Miscellaneous", "Redu Zarir"};
const int kUndo = 40086;
const int kDelete = 40110;
const int kStep = 40045;  // one step along x: the record the table's undo falls back on

// The two scenes: the cube as a world object, or as an added one with the
// added table current.
enum Fixture { WORLD, ADDED };
const char* const kFixtures[] = {"world", "added"};

// Commands the table leaves out, with the reason.
struct Exception {
  int id;
  const char* reason;
};
const Exception kExceptions[] = {
    {kUndo, "the undo itself"},
    // The re-meshings that take no undo record: the basic Delaunay family's two
    // finest levels and the re-application of the texture.
    {16397, "Remodelize Delaunay(ultra) takes no undo record"},
    {16398, "Remodelize Delaunay(ultra max) takes no undo record"},
    {16480, "Re-Apply Texture on Topology of the Object takes no undo record"},
};

// Commands whose effect comes with the pointer: the drive lines after them.
struct Follow {
  int id;
  const char* lines[2];
};
const Follow kFollows[] = {
    // The free turn: the current object turns with the pointer until a click.
    {292, {"move 600 450", "click 600 450"}},
};

struct Row {
  Fixture fixture;
  int id;
};

// Beside the menus: the replications from the current object ("World Objects"
// menu), whose dialogs drop the newest record when cancelled.
const int kAlso[] = {16343, 16344, 16345, 16346, 16347};

bool Excepted(int id) {
  for (const Exception& e : kExceptions)
    if (e.id == id) return true;
  return false;
}

void AddOnce(std::vector<Row>* rows, Fixture fixture, int id) {
  if (id < 0 || Excepted(id)) return;
  for (const Row& r : *rows)
    if (r.fixture == fixture && r.id == id) return;
  rows->push_back(Row{fixture, id});
}

// The command rows of the object menu (every variant), then those of the two
// menus of the bar and kAlso, each id once, on the world cube; the rows only
// the added variants of the object menu show, and Delete, on the added cube.
std::vector<Row> TableRows() {
  std::vector<Row> rows;
  int count = 0;
  const ObjectMenuRow* menu = ObjectMenuTable(&count);
  for (int i = 0; i < count; i++)
    if (menu[i].row.kind == MENU_COMMAND) AddOnce(&rows, WORLD, menu[i].row.number);
  const MenuRow* bar = MainMenuRows();
  const int n = MainMenuRowCount();
  int depth = 0;
  bool inside = false;
  for (int i = 0; i < n; i++) {
    const MenuRow& r = bar[i];
    if (r.kind == MENU_OPEN) {
      if (depth == 0) {
        inside = false;
        for (const char* m : kMenus) inside = inside || (r.title && !strcmp(r.title, m));
      }
      depth++;
    } else if (r.kind == MENU_CLOSE) {
      depth--;
    } else if (r.kind == MENU_COMMAND && inside) {
      AddOnce(&rows, WORLD, r.number);
    }
  }
  for (int id : kAlso) AddOnce(&rows, WORLD, id);
  for (int i = 0; i < count; i++)
    if (menu[i].row.kind == MENU_COMMAND && (menu[i].types & OBJ_ADDED) && !(menu[i].types & OBJ_WORLD))
      AddOnce(&rows, ADDED, menu[i].row.number);
  AddOnce(&rows, ADDED, kDelete);
  return rows;
}

std::vector<Row> ShardRows(int shard, int shards) {
  std::vector<Row> all = TableRows(), mine;
  for (size_t i = 0; i < all.size(); i++)
    if ((int)(i % (size_t)shards) == shard) mine.push_back(all[i]);
  return mine;
}

std::string Scene(const std::string& dir, Fixture f) { return dir + "/" + kFixtures[f] + ".qel"; }

std::string Save(const std::string& dir, const Row& r, char step) {
  return dir + "/" + kFixtures[r.fixture] + std::to_string(r.id) + "." + step + ".qel";
}

int Scenes(const std::string& dir) {
  const unsigned char white[3] = {255, 255, 255};
  bool saved = true;
  for (Fixture f : {WORLD, ADDED}) {
    QEL* q = new QEL;
    AddPlainCube(q, white);
    if (f == ADDED) {
      q->World[0]->Status = 2;  // as the editor makes added objects
      q->Added[0] = q->World[0];
      q->World[0] = nullptr;
      q->nbWorld = 0;
      q->nbAdded = 1;
      q->ObjectMode = 1;
      q->Focus = 0;
    }
    saved = SaveScene(q, Scene(dir, f).c_str()) && saved;
    FreeScene(q);
  }
  return saved ? 0 : 1;
}

// Per command: a new scene, the cube loaded, the step and a save (A); the
// dialog the command opens is cancelled, or with UNDO_TABLE_ANSWER=ok
// answered by its default button; frames for what it queued, a save (B); the
// undo and a save (C).
int Drive(const std::string& dir, int shard, int shards) {
  const char* answer = getenv("UNDO_TABLE_ANSWER");
  const bool ok = answer && !strcmp(answer, "ok");
  const std::string path = dir + "/undo.drive";
  FILE* f = fopen(path.c_str(), "w");
  if (!f) return 1;
  int frame = 2;
  for (const Row& r : ShardRows(shard, shards)) {
    fprintf(f, "frame %d act 42\n", frame++);
    fprintf(f, "frame %d act 41 %s\n", frame++, Scene(dir, r.fixture).c_str());
    fprintf(f, "frame %d command %d\nframe %d act 46 %s\n", frame, kStep, frame, Save(dir, r, 'a').c_str());
    frame++;
    fprintf(f, "frame %d answer %s\nframe %d command %d\n", frame, ok ? "ok" : "cancel", frame, r.id);
    // The dialog's work runs in the passes after its button.
    frame += ok ? 3 : 1;
    for (const Follow& w : kFollows)
      if (w.id == r.id)
        for (const char* line : w.lines) fprintf(f, "frame %d %s\n", frame++, line);
    frame++;
    fprintf(f, "frame %d act 46 %s\n", frame++, Save(dir, r, 'b').c_str());
    fprintf(f, "frame %d command %d\nframe %d act 46 %s\n", frame, kUndo, frame, Save(dir, r, 'c').c_str());
    frame++;
  }
  fprintf(f, "frame %d close\n", frame + 1);
  return fclose(f) == 0 ? 0 : 1;
}

int failures = 0;

void Fail(const std::string& what) {
  fprintf(stderr, "undo table: %s\n", what.c_str());
  failures++;
}

QEL* LoadScene(const std::string& path) {
  QEL* q = new QEL;
  q->Load(path.c_str());
  if (!q->LoadFailed) return q;
  FreeScene(q);
  return nullptr;
}

// The cube's x in the scene file; 1e30 when it cannot be read.
float CubeX(const std::string& path, Fixture f) {
  QEL* q = LoadScene(path);
  const int n = !q ? 0 : f == WORLD ? q->nbWorld : q->nbAdded;
  CObject3D* cube = n > 0 ? (f == WORLD ? q->World[0] : q->Added[0]) : nullptr;
  const float x = cube ? cube->Coo.x : 1e30f;
  if (q) FreeScene(q);
  return x;
}

// The sections of the file where two saves part, read back and written again
// section by section.
std::string Parting(const std::string& a, const std::string& b) {
  QEL* p = LoadScene(a);
  QEL* q = LoadScene(b);
  std::string where = "unreadable";
  if (p && q) {
    struct Section {
      const char* name;
      void (*write)(QEL*, SceneOutput*);
    };
    const Section sections[] = {
        {"opening", SceneWriteOpening},
        {"settings", SceneWriteSettings},
        {"environment", SceneWriteEnvironment},
        {"world objects", [](QEL* s, SceneOutput* o) { SceneWriteWorldObjects(s, o, 0x4); }},
        {"added objects", [](QEL* s, SceneOutput* o) { SceneWriteAddedObjects(s, o, 0x4); }},
        {"physics shapes", [](QEL* s, SceneOutput* o) { o->Put(s->AddedProps, SCENE_OBJECTS); }},
        {"lights", SceneWriteLights},
        {"bone trees", SceneWriteBoneTrees},
        {"textures", [](QEL* s, SceneOutput* o) { SceneWriteTextures(s, o, 0, 0x4); }},
        {"bump maps", [](QEL* s, SceneOutput* o) { SceneWriteBumpMaps(s, o, 0x4); }},
        {"stored files", [](QEL* s, SceneOutput* o) { SceneWriteStoredFiles(s, o); }},
        {"trailer", SceneWriteTrailer},
    };
    where = "";
    for (const Section& s : sections) {
      SceneOutput x, y;
      s.write(p, &x);
      s.write(q, &y);
      if (x.length != y.length || (x.length && memcmp(x.data, y.data, x.length)))
        where += (where.empty() ? "" : ", ") + std::string(s.name);
    }
    if (where.empty()) where = "the header";
    if (p->nbWorld != q->nbWorld || p->nbAdded != q->nbAdded)
      where += "; world objects " + std::to_string(p->nbWorld) + " and " + std::to_string(q->nbWorld) +
               ", added " + std::to_string(p->nbAdded) + " and " + std::to_string(q->nbAdded);
  }
  if (p) FreeScene(p);
  if (q) FreeScene(q);
  return where;
}

int Check(const std::string& dir, int shard, int shards) {
  const std::vector<Row> rows = ShardRows(shard, shards);
  int changing = 0;
  for (const Row& r : rows) {
    const std::string name = "command " + std::to_string(r.id) + " on the " + kFixtures[r.fixture] + " cube";
    const std::string a = Save(dir, r, 'a'), b = Save(dir, r, 'b'), c = Save(dir, r, 'c');
    std::string x, y, z;
    if (!ReadWholeFile(a, &x) || !ReadWholeFile(b, &y) || !ReadWholeFile(c, &z)) {
      Fail(name + ": a save of its run is missing");
      continue;
    }
    const float moved = CubeX(a, r.fixture);
    if (!(moved != 0.0f && moved < 1e29f)) {
      Fail(name + ": the step before it did not move the cube");
      continue;
    }
    if (x != y) {
      changing++;
      if (z != x) Fail(name + ": its undo does not give back the scene before it (" + Parting(a, c) + ")");
    } else if (z == x) {
      Fail(name + ": changed nothing but took an undo record");
    } else if (CubeX(c, r.fixture) != 0.0f) {
      Fail(name + ": changed nothing, and the undo after it did not take back the step before it (" +
           Parting(a, c) + ")");
    }
  }
  printf("undo table: shard %d of %d, %zu commands, %d changed the scene, %d failures\n", shard + 1, shards,
         rows.size(), changing, failures);
  return failures ? 1 : 0;
}

int Number(const char* s) { return atoi(s); }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && !strcmp(argv[1], "scenes")) return Scenes(argv[2]);
  if (argc == 5 && !strcmp(argv[1], "drive") && Number(argv[4]) > 0)
    return Drive(argv[2], Number(argv[3]), Number(argv[4]));
  if (argc == 5 && !strcmp(argv[1], "check") && Number(argv[4]) > 0)
    return Check(argv[2], Number(argv[3]), Number(argv[4]));
  fprintf(stderr, "usage: undo_table_check scenes DIR | drive DIR SHARD SHARDS | check DIR SHARD SHARDS\n");
  return 2;
}
