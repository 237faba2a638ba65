// The MAPPER lines: the mapping projections and coordinate transforms of the
// selected objects, the relaxations and the world mappers.
#include "editor/textcommands/lines.h"
#include "editor/textcommands/mappingsteps.h"  // Required for: MappingHalfAndUp()
#include "mesh/object/object3d.h"
#include "modelling/scene/automapping.h"  // Required for: WorldMapper(), WorldMapperSingle(), WorldMapperSingleA()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

enum Ending { ENDS, GOES_ON };

// One MAPPER form: word 1, the word 2 it needs (null: any), what it does to one
// target, or the keyword it waits under when its operation is not in the editor.
struct MapperForm {
  const char* word1;
  const char* word2;
  void (*run)(CObject3D* o);
  const char* waiting;
  Ending ending;
};

// In the order of the tests: a qualified form before its plain one.
const MapperForm kForms[] = {
    {"SPHERICAL", nullptr, [](CObject3D* o) { o->SphericalMapping(); }, nullptr, ENDS},
    {"CYLINDRICAL", nullptr, [](CObject3D* o) { o->CylindricalMapping(); }, nullptr, ENDS},
    {"CYLINDRICALORTHO", nullptr, [](CObject3D* o) { o->CylindricalMappingOrtho(); }, nullptr, ENDS},
    {"CLOSE", "RADIAL", [](CObject3D* o) { o->PlanarMappingCloseRadial(); }, nullptr, ENDS},
    {"PLANAR", "RADIAL", [](CObject3D* o) { o->PlanarMappingRadial(); }, nullptr, ENDS},
    {"CLOSE", nullptr, [](CObject3D* o) { o->PlanarMappingClose(); }, nullptr, GOES_ON},
    {"PLANAR", nullptr, [](CObject3D* o) { o->PlanarMapping(); }, nullptr, GOES_ON},
    {"INVERTX", nullptr, [](CObject3D* o) { o->InvertXMap(); }, nullptr, ENDS},
    {"INVERTY", nullptr, [](CObject3D* o) { o->InvertYMap(); }, nullptr, ENDS},
    {"INVERTLOCALX", nullptr, [](CObject3D* o) { o->InvertXMapL(); }, nullptr, ENDS},
    {"INVERTLOCALY", nullptr, [](CObject3D* o) { o->InvertYMapL(); }, nullptr, ENDS},
    {"ROTATELEFT90", nullptr, [](CObject3D* o) { o->RotateLeftMap(); }, nullptr, ENDS},
    {"ROTATERIGHT90", nullptr, [](CObject3D* o) { o->RotateRightMap(); }, nullptr, ENDS},
    {"ROTATELOCALLEFT90", nullptr, [](CObject3D* o) { o->RotateLeftMapL(); }, nullptr, ENDS},
    {"ROTATELOCALRIGHT90", nullptr, [](CObject3D* o) { o->RotateRightMapL(); }, nullptr, ENDS},
    {"ROTATELOCALLEFT45", nullptr, [](CObject3D* o) { o->RotateMapL(45.0f); }, nullptr, ENDS},
    {"ROTATELOCALRIGHT45", nullptr, [](CObject3D* o) { o->RotateMapL(-45.0f); }, nullptr, ENDS},
    {"XY", nullptr, [](CObject3D* o) { o->MappingBoundsFixed(0); }, nullptr, ENDS},
    {"YZ", nullptr, [](CObject3D* o) { o->MappingBoundsFixed(1); }, nullptr, ENDS},
    {"XZ", nullptr, [](CObject3D* o) { o->MappingBoundsFixed(2); }, nullptr, ENDS},
    {"SCALE2", nullptr, [](CObject3D* o) { o->MappingScale(2.0f, 2.0f); }, nullptr, ENDS},
    {"SCALE4", nullptr, [](CObject3D* o) { o->MappingScale(4.0f, 4.0f); }, nullptr, ENDS},
    {"SCALE8", nullptr, [](CObject3D* o) { o->MappingScale(8.0f, 8.0f); }, nullptr, ENDS},
    {"SCALEDIV2", nullptr, [](CObject3D* o) { o->MappingScale(0.5f, 0.5f); }, nullptr, ENDS},
    {"SCALEYDIV2", nullptr, [](CObject3D* o) { o->MappingScale(1.0f, 0.5f); }, nullptr, ENDS},
    {"SCALEYDIV2ANDHALF", nullptr, MappingHalfAndUp, nullptr, ENDS},
    {"SCALEY2", nullptr, [](CObject3D* o) { o->MappingScale(1.0f, 2.0f); }, nullptr, ENDS},
    {"DORADOVE", "HEAVENLY", nullptr, "MAPPER DORADOVE HEAVENLY", ENDS},
    {"DORADOVE", nullptr, nullptr, "MAPPER DORADOVE", ENDS},
    {"BOUND", "ORTHO", [](CObject3D* o) { o->PlanarMappingBoundOrtho(); }, nullptr, ENDS},
    {"BOUND", nullptr, [](CObject3D* o) { o->PlanarMappingBound(); }, nullptr, ENDS},
};

const MapperForm* FormOf(const LineWords& w) {
  for (const MapperForm& f : kForms)
    if (w.Is(1, f.word1) && (!f.word2 || w.Is(2, f.word2))) return &f;
  return nullptr;
}

bool WorldMapperForm(const LineWords& w) { return w.Is(1, "ALL") || w.Is(1, "THIS") || w.Is(1, "AUTOMATIC"); }

bool MapperLine(const LineWords& w, const QEL*) { return WorldMapperForm(w) || FormOf(w); }

// MAPPER AUTOMATIC, THIS and ALL map the editor's own scene through the world
// mappers; on another scene they do nothing. ALL maps every world object;
// AUTOMATIC and THIS the selected faces of the current object, or of every
// flagged world object with multiple selection (added objects then stay).
int WorldMapperLine(const LineWords& w, QEL* scene) {
  const bool all = w.Is(1, "ALL"), automatic = w.Is(1, "AUTOMATIC");
  const int done = automatic ? 1 : LINE_GOES_ON;
  if (scene != &Scene) return done;
  if (all) {
    WorldMapper(0.5f);
    return LINE_GOES_ON;
  }
  if (TOGGLE_SELECTION != 1) {
    if (ActiveObject(scene, scene->Focus))
      TOGGLE_ADDED ? WorldMapperSingleA(scene->Focus, 0.5f) : WorldMapperSingle(scene->Focus, 0.5f);
    return done;
  }
  if (TOGGLE_ADDED) return done;
  for (int i = 0; i < scene->nbWorld; ++i)
    if (WorldObjectSelected[i] && scene->World[i]) WorldMapperSingle(i, 0.5f);
  return done;
}

int MapperCommand(const LineWords& w, QEL* scene) {
  if (WorldMapperForm(w)) return WorldMapperLine(w, scene);
  const MapperForm* f = FormOf(w);
  if (!f) return LINE_GOES_ON;
  const int targets = ForEachTarget(scene, [f](CObject3D* o, int) {
    if (!f->run || !o->Vertices || !o->Faces) return;  // a sleeping object keeps its arrays packed
    f->run(o);
    o->Modified = 1;
  });
  if (!f->run) return targets ? NotAvailable(f->waiting) : 1;
  if (f->ending == GOES_ON) return targets ? 1 : LINE_GOES_ON;
  return 1;
}

}  // namespace

const CommandRow kMapperRows[] = {
    {"MAPPER", MapperLine, MapperCommand},
    {nullptr, nullptr, nullptr},
};
