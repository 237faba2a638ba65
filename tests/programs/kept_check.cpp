// What the editor keeps, end to end: writes the fixture scenes and the drive
// file of kept_e2e.sh, then checks the files the run saved. Play and stop give
// the scene back (with and without key frames); typed lines that are out of
// range are refused with a message and change nothing; two pastes of one copy
// land where the copy was and share its texture slot; a picture that does not
// decode leaves its slot as it was; a failed load leaves the open scene, its
// name (the tab title and the Save dialog's) and the recent files alone, and
// the next save does not touch the damaged file.
//   kept_check fixtures DIR
//   kept_check drive PATH DIR
//   kept_check check LOG DIR
#include <math.h>
#include <sched.h>  // Required for: sched_yield()
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "cube_scene.h"
#include "scene/anim.h"
#include "shot_reader.h"  // Required for: ReadText(), Shot
#include "view_probes.h"  // Required for: Drive

namespace {

const unsigned char kWhite[3] = {255, 255, 255}, kGreen[3] = {40, 200, 60};
// The keyed fixture: the cube walks along x over 52 keys.
const int kKeys = 52;
// The texture slot the pictures are loaded into.
const int kSlot = 6;
// The three typed lines each family refuses.
const char* const kRefused[] = {"SELECTED 7", "ADD SPHERE 3 -4", "ADD CUBE -5 1e30 nan"};

int failures = 0;
void Expect(bool ok, const std::string& what) {
  if (ok) return;
  fprintf(stderr, "kept: %s\n", what.c_str());
  failures++;
}

// ---- Fixtures ----

bool WriteKeyed(const std::string& path) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  const int cube = AddPlainCube(q, kGreen);
  anim_class* a = (anim_class*)calloc(1, sizeof(anim_class));
  if (!a || !AnimCarveKeys(a, kKeys + 1)) {
    free(a);
    FreeScene(q);
    return false;
  }
  a->allocated = 1;
  a->nbFrames = a->frame = kKeys;
  a->speed = 100;
  for (int k = 0; k <= kKeys; k++) a->positionKeys[cube][k].Init(0.5f * k, 0, 0);
  q->anim = a;
  const bool ok = SaveScene(q, path.c_str());
  q->anim = nullptr;
  AnimReleaseKeys(a);
  free(a);
  FreeScene(q);
  return ok;
}

bool WriteFixtures(const std::string& dir) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  AddPlainCube(q, kWhite);
  const bool good = SaveScene(q, (dir + "/good/good.qel").c_str());
  FreeScene(q);
  // Not a scene file: bytes no reader takes for a header record.
  std::string garbage;
  for (int i = 0; i < 4000; i++) garbage += (char)(i * 37 + 11);
  FILE* f = fopen((dir + "/bad/damaged.qel").c_str(), "wb");
  const bool bad = f && fwrite(garbage.data(), 1, garbage.size(), f) == garbage.size();
  if (f) fclose(f);
  return good && bad && WriteKeyed(dir + "/keyed.qel");
}

// ---- Drive ----

bool WriteDrive(const char* path, const std::string& dir) {
  Drive d;
  d.frame = 2;
  auto save = [&](const std::string& name) { d.At("act 46 " + dir + "/" + name + ".qel", 4); };
  auto line = [&](const char* text) {
    d.At("key F8", 6);
    d.Type(text);
    d.At("key F8", 6);
  };
  auto play = [&] {
    d.At("key F3", 8);
    d.At("key F3", 8);
  };
  // Play and stop in a scene without key frames, a cube moved after its creation.
  d.At("command 40069", 4);
  line("MOVETO 5 0 0");
  save("still_before");
  play();
  save("still_after");
  // The same in a scene of 52 keys.
  d.At("act 41 " + dir + "/keyed.qel", 10);
  save("keyed_before");
  play();
  save("keyed_after");
  // Lines out of range, typed.
  save("lines_before");
  d.At("key F8", 6);
  // Each refusal's message window takes the keys until it is answered.
  for (const char* l : kRefused) {
    d.Type(l);
    d.At("press infos doOk", 4);
  }
  d.At("key F8", 6);
  save("lines_after");
  // A cube at (1, 2, 3) copied once and pasted twice.
  d.At("act 42", 10);
  d.At("command 40069", 4);
  line("MOVETO 1 2 3");
  d.Same("key CtrlLeft");
  d.At("key c", 4);
  save("paste_before");
  for (int i = 0; i < 2; i++) {
    d.Same("key CtrlLeft");
    d.At("key v", 4);
  }
  save("paste_after");
  // A picture into slot 6, then a PNG cut short over it.
  for (const char* picture : {"green.png", "cut.png"}) {
    d.At("command 40082", 4);
    d.At("field loadtex Tex " + std::to_string(kSlot));
    d.At("browse loadtex " + dir + "/" + picture, 3);
    d.At("press loadtex doLoad", 6);
    save(std::string("texture_") + (picture[0] == 'g' ? "before" : "after"));
  }
  d.At("press infos doOk", 4);
  // A scene loaded and saved, a damaged file refused, then the Save command,
  // and the scene saved again.
  d.At("act 41 " + dir + "/good/good.qel", 10);
  d.At("act 46 " + dir + "/good/open1.qel", 4);
  // The tab bar shown before and after, the pointer away from it.
  d.At("move 640 600", 2);
  d.At("capture tabs_before", 2);
  d.At("act 41 " + dir + "/bad/damaged.qel", 10);
  d.At("press infos doOk", 4);
  d.At("capture tabs_after", 2);
  d.At("command 40004", 4);
  d.At("tree save_dialog");
  d.At("press saveqel doSave", 6);
  d.At("tree overwrite");
  d.At("press overwrite doOk", 8);
  d.At("act 46 " + dir + "/good/open2.qel", 4);
  d.At("close");
  return d.Write(path);
}

// ---- Checks ----

void ExpectSameBytes(const std::string& dir, const std::string& a, const std::string& b, const std::string& what) {
  const std::string x = ReadText(dir + "/" + a), y = ReadText(dir + "/" + b);
  size_t at = 0;
  while (at < x.size() && at < y.size() && x[at] == y[at]) at++;
  Expect(!x.empty() && x == y, what + ": " + a + " and " + b + " differ (sizes " + std::to_string(x.size()) +
                                   " and " + std::to_string(y.size()) + ", first at byte " + std::to_string(at) + ")");
}

struct Saved {
  QEL* q = new QEL;
  explicit Saved(const std::string& path) {
    q->Renderer = nullptr;
    q->Load(path.c_str());
    // Pictures stored in the scene decode after the load.
    for (int k = 0; k < 100000 && q->ProcessDeferredTextures(); ++k) sched_yield();
  }
  ~Saved() { FreeScene(q); }
  bool ok() const { return !q->LoadFailed; }
  const CObject3D* World(int i) const { return ok() && i >= 0 && i < q->nbWorld ? q->World[i] : nullptr; }
};

bool At(const CObject3D* o, float x, float y, float z) {
  return o && fabsf(o->Coo.x - x) < 1e-4f && fabsf(o->Coo.y - y) < 1e-4f && fabsf(o->Coo.z - z) < 1e-4f;
}

std::string Where(const CObject3D* o) {
  if (!o) return "missing";
  char t[96];
  snprintf(t, sizeof t, "(%g, %g, %g)", o->Coo.x, o->Coo.y, o->Coo.z);
  return t;
}

int PresentSlots(const QEL* q) {
  int n = 0;
  for (int s = 0; s < SCENE_SLOTS; s++) n += q->Textures[s].Present != 0;
  return n;
}

void CheckPlay(const std::string& dir) {
  ExpectSameBytes(dir, "still_before.qel", "still_after.qel", "play and stop without key frames");
  Saved after(dir + "/still_after.qel");
  Expect(At(after.World(0), 5, 0, 0), "the moved cube is at " + Where(after.World(0)) + " after play and stop");
  ExpectSameBytes(dir, "keyed_before.qel", "keyed_after.qel", "play and stop over 52 keys");
}

void CheckLines(const std::string& dir, const std::string& log) {
  ExpectSameBytes(dir, "lines_before.qel", "lines_after.qel", "the refused lines");
  // The command line types in capitals.
  const char* const messages[] = {"infos SELECTED 7: ", "infos ADD SPHERE 3 -4: ", "infos ADD CUBE -5 1E30 NAN: "};
  for (const char* m : messages) Expect(log.find(m) != std::string::npos, std::string("no message \"") + m + "...\"");
}

void CheckPaste(const std::string& dir) {
  Saved before(dir + "/paste_before.qel"), after(dir + "/paste_after.qel");
  Expect(before.ok() && after.ok() && after.q->nbWorld == 3,
         "the two pastes left " + std::to_string(after.ok() ? after.q->nbWorld : -1) + " world objects");
  const CObject3D* cube = after.World(0);
  for (int i = 1; i <= 2; i++) {
    const CObject3D* copy = after.World(i);
    Expect(At(copy, 1, 2, 3), "paste " + std::to_string(i) + " landed at " + Where(copy) + ", not (1, 2, 3)");
    bool shared = cube && copy && cube->nFaces == copy->nFaces;
    for (int f = 0; shared && f < copy->nFaces; f++) shared = copy->Faces[f].nT == cube->Faces[f].nT;
    Expect(shared, "paste " + std::to_string(i) + " does not use the copied cube's texture slot");
  }
  if (before.ok() && after.ok())
    Expect(PresentSlots(after.q) == PresentSlots(before.q),
           "the pastes added " + std::to_string(PresentSlots(after.q) - PresentSlots(before.q)) + " texture slots");
}

void CheckTexture(const std::string& dir, const std::string& log) {
  Saved before(dir + "/texture_before.qel");
  const TextureSlot& t = before.q->Textures[kSlot];
  Expect(before.ok() && t.Present && t.Pixels && t.Pixels[0] == kGreen[0] && t.Pixels[1] == kGreen[1],
         "the green picture is not in slot " + std::to_string(kSlot));
  ExpectSameBytes(dir, "texture_before.qel", "texture_after.qel", "the PNG cut short");
  Expect(log.find("cut.png") != std::string::npos && log.find("infos Texture not loaded") != std::string::npos,
         "no message says why cut.png was not loaded");
}

// The tab bar's title, left of the new-tab box, in the captures before and
// after the failed load: the same pixels, and a title drawn (its grey letters
// on the tab's orange, which holds no blue).
void CheckTabTitle(const std::string& log) {
  Shot before, after;
  if (!before.Read(log, "tabs_before") || !after.Read(log, "tabs_after")) {
    Expect(false, "a capture of the tab bar is missing");
    return;
  }
  const int width = 700, height = 20;
  int letters = 0, changed = 0;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      const unsigned char *a = before.At(x, y), *b = after.At(x, y);
      letters += a[2] > 120;
      changed += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
    }
  Expect(letters >= 50, "no tab title in the tab bar (" + std::to_string(letters) + " letter pixels)");
  Expect(changed == 0, "the tab title changed after the failed load (" + std::to_string(changed) + " pixels)");
}

void CheckFailedLoad(const std::string& dir, const std::string& log) {
  CheckTabTitle(log);
  ExpectSameBytes(dir, "bad/damaged.qel", "damaged_pristine.qel", "the damaged file after the failed load and a save");
  ExpectSameBytes(dir, "good/open1.qel", "good/open2.qel", "the open scene after the failed load");
  Expect(log.find("infos damaged scene file") != std::string::npos, "the failed load showed no message");
  // The name and the folder the Save dialog offers are the open scene's.
  const std::string tree = ReadText(dir + "/captures/save_dialog.txt");
  Expect(tree.find("field FileName \"" + dir + "/good/open1.qel\"") != std::string::npos &&
             tree.find("path FilePath \"" + dir + "/good\"") != std::string::npos,
         "the Save dialog does not offer good/open1.qel:\n" + tree);
  Expect(ReadText(dir + "/captures/overwrite.txt").find("window overwrite") != std::string::npos,
         "the Save did not ask to overwrite good/open1.qel");
  const std::string settings = ReadText(dir + "/home/data/RQT/Velmora/3d_velmora.cfg");
  Expect(settings.find("recent_file_") != std::string::npos && settings.find("damaged.qel") == std::string::npos,
         "the damaged file is among the recent files:\n" + settings);
}

int Check(const char* logPath, const std::string& dir) {
  const std::string log = ReadText(logPath);
  CheckPlay(dir);
  CheckLines(dir, log);
  CheckPaste(dir);
  CheckTexture(dir, log);
  CheckFailedLoad(dir, log);
  if (failures) fprintf(stderr, "kept: %d failures\n", failures);
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && !strcmp(argv[1], "fixtures")) return WriteFixtures(argv[2]) ? 0 : 1;
  if (argc == 4 && !strcmp(argv[1], "drive")) return WriteDrive(argv[2], argv[3]) ? 0 : 1;
  if (argc == 4 && !strcmp(argv[1], "check")) return Check(argv[2], argv[3]);
  fprintf(stderr, "usage: kept_check fixtures DIR | drive PATH DIR | check LOG DIR\n");
  return 2;
}
