// Scene light values and object links: the daylight direction and colour, the
// two ambient colours, the colour of new lights, and links between added objects.
#include "editor/state/extra_tabs.h"  // Required for: LIGHTCOLOR
#include "editor/textcommands/lines.h"
#include "scene/qel.h"

namespace {

// Words 1 to 3 into three floats; a missing word keeps its value.
void ReadThree(const LineWords& w, float* a, float* b, float* c) {
  ReadFloat(w[1], a);
  ReadFloat(w[2], b);
  ReadFloat(w[3], c);
}

int LightValues(const LineWords& w, QEL* scene) {
  if (w.Is(0, "DAYLIGHTVECTOR")) {
    CVector& v = scene->DayLightVector;
    ReadThree(w, &v.x, &v.y, &v.z);
  } else if (w.Is(0, "DAYLIGHT")) {
    ReadThree(w, &scene->DayLightColor.r, &scene->DayLightColor.g, &scene->DayLightColor.b);
  } else if (w.Is(0, "LIGHTCOLOR")) {
    ReadThree(w, &LIGHTCOLOR.r, &LIGHTCOLOR.g, &LIGHTCOLOR.b);
  } else if (w.Is(0, "AMBIENTINTERIOR")) {
    ReadThree(w, &scene->AmbientSecond.r, &scene->AmbientSecond.g, &scene->AmbientSecond.b);
  } else {
    ReadThree(w, &scene->Ambient.r, &scene->Ambient.g, &scene->Ambient.b);
  }
  return 1;
}

// Two indices of the added table from words 2 and 3; false when one is missing
// or outside the table.
bool LinkedPair(const LineWords& w, const QEL* scene, int* a, int* b) {
  const int n = scene->nbAdded < 0 ? 0 : scene->nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : scene->nbAdded;
  return ReadInt(w[2], a) && ReadInt(w[3], b) && *a >= 0 && *a < n && *b >= 0 && *b < n;
}

int Links(const LineWords& w, QEL* scene) {
  int a = -1, b = -1;
  if (!LinkedPair(w, scene, &a, &b)) return 1;
  if (w.Is(0, "UNLINK")) {
    scene->unlink(a, b);
    return 1;
  }
  CVector offset{0, 0, 0};
  ReadFloat(w[5], &offset.x);
  ReadFloat(w[6], &offset.y);
  ReadFloat(w[7], &offset.z);
  scene->setlink(a, b, offset);
  return 1;
}

}  // namespace

const CommandRow kSceneLightRows[] = {
    {"DAYLIGHTVECTOR", nullptr, LightValues}, {"DAYLIGHT", nullptr, LightValues},
    {"LIGHTCOLOR", nullptr, LightValues},     {"AMBIENTINTERIOR", nullptr, LightValues},
    {"AMBIENT", nullptr, LightValues},        {"UNLINK", nullptr, Links},
    {"LINK", nullptr, Links},                 {nullptr, nullptr, nullptr},
};
