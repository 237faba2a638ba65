// The MAPPER lines: the mapping projections and coordinate transforms of the
// selected objects, the relaxations and the world mappers.
#include "editor/textcommands/lines.h"
#include "editor/textcommands/mappingsteps.h"  // Required for: MappingHalfAndUp()
#include "mesh/object/object3d.h"
#include "modelling/mapping/relax.h"       // Required for: MappingDoradove(), MappingDoradove2()
#include "modelling/scene/automapping.h"  // Required for: WorldMapper(), WorldMapperSingle(), WorldMapperSingleA()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

enum Ending { ENDS, GOES_ON };

// The face-selection mode of the scene the line runs on.
bool facesMode = false;

// The relaxation of the selected faces in face-selection mode, else of the whole
// object, as the editor's command does for one object.
void Doradove(CObject3D* o) {
  if (TOGGLE_SELECTION != 1 && facesMode)
    MappingDoradovePartial(o);
  else
    MappingDoradove(o);
}

// One MAPPER form: word 1, the word 2 it needs (null: any), what it does to one
// target.
struct MapperForm {
  const char* word1;
  const char* word2;
  void (*run)(CObject3D* o);
  Ending ending;
};

// In the order of the tests: a qualified form before its plain one.
const MapperForm kForms[] = {
    {"SPHERICAL", nullptr, [](CObject3D* o) { o->SphericalMapping(); }, ENDS},
    {"CYLINDRICAL", nullptr, [](CObject3D* o) { o->CylindricalMapping(); }, ENDS},
    {"CYLINDRICALORTHO", nullptr, [](CObject3D* o) { o->CylindricalMappingOrtho(); }, ENDS},
    {"CLOSE", "RADIAL", [](CObject3D* o) { o->PlanarMappingCloseRadial(); }, ENDS},
    {"PLANAR", "RADIAL", [](CObject3D* o) { o->PlanarMappingRadial(); }, ENDS},
    {"CLOSE", nullptr, [](CObject3D* o) { o->PlanarMappingClose(); }, GOES_ON},
    {"PLANAR", nullptr, [](CObject3D* o) { o->PlanarMapping(); }, GOES_ON},
    {"INVERTX", nullptr, [](CObject3D* o) { o->InvertXMap(); }, ENDS},
    {"INVERTY", nullptr, [](CObject3D* o) { o->InvertYMap(); }, ENDS},
    {"INVERTLOCALX", nullptr, [](CObject3D* o) { o->InvertXMapL(); }, ENDS},
    {"INVERTLOCALY", nullptr, [](CObject3D* o) { o->InvertYMapL(); }, ENDS},
    {"ROTATELEFT90", nullptr, [](CObject3D* o) { o->RotateLeftMap(); }, ENDS},
    {"ROTATERIGHT90", nullptr, [](CObject3D* o) { o->RotateRightMap(); }, ENDS},
    {"ROTATELOCALLEFT90", nullptr, [](CObject3D* o) { o->RotateLeftMapL(); }, ENDS},
    {"ROTATELOCALRIGHT90", nullptr, [](CObject3D* o) { o->RotateRightMapL(); }, ENDS},
    {"ROTATELOCALLEFT45", nullptr, [](CObject3D* o) { o->RotateMapL(45.0f); }, ENDS},
    {"ROTATELOCALRIGHT45", nullptr, [](CObject3D* o) { o->RotateMapL(-45.0f); }, ENDS},
    // The plane each word names, as MappingBoundsFixed projects (and as the
    // editor's commands log them): mode 0 on x and z, 1 on y and z, 2 on x and y.
    {"XZ", nullptr, [](CObject3D* o) { o->MappingBoundsFixed(0); }, ENDS},
    {"YZ", nullptr, [](CObject3D* o) { o->MappingBoundsFixed(1); }, ENDS},
    {"XY", nullptr, [](CObject3D* o) { o->MappingBoundsFixed(2); }, ENDS},
    {"SCALE2", nullptr, [](CObject3D* o) { o->MappingScale(2.0f, 2.0f); }, ENDS},
    {"SCALE4", nullptr, [](CObject3D* o) { o->MappingScale(4.0f, 4.0f); }, ENDS},
    {"SCALE8", nullptr, [](CObject3D* o) { o->MappingScale(8.0f, 8.0f); }, ENDS},
    {"SCALEDIV2", nullptr, [](CObject3D* o) { o->MappingScale(0.5f, 0.5f); }, ENDS},
    {"SCALEYDIV2", nullptr, [](CObject3D* o) { o->MappingScale(1.0f, 0.5f); }, ENDS},
    {"SCALEYDIV2ANDHALF", nullptr, MappingHalfAndUp, ENDS},
    {"SCALEY2", nullptr, [](CObject3D* o) { o->MappingScale(1.0f, 2.0f); }, ENDS},
    {"DORADOVE", "HEAVENLY", [](CObject3D* o) { MappingDoradove2(o); }, ENDS},
    {"DORADOVE", nullptr, Doradove, ENDS},
    {"BOUND", "ORTHO", [](CObject3D* o) { o->PlanarMappingBoundOrtho(); }, ENDS},
    {"BOUND", nullptr, [](CObject3D* o) { o->PlanarMappingBound(); }, ENDS},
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
  facesMode = scene->FacesMode != 0;
  const int targets = ForEachTarget(scene, [f](CObject3D* o, int) {
    if (!o->Vertices || !o->Faces) return;  // a sleeping object keeps its arrays packed
    f->run(o);
    o->Modified = 1;
  });
  if (f->ending == GOES_ON) return targets ? 1 : LINE_GOES_ON;
  return 1;
}

}  // namespace

const CommandRow kMapperRows[] = {
    {"MAPPER", MapperLine, MapperCommand},
    {nullptr, nullptr, nullptr},
};
