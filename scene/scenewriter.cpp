// Scene file writer: QEL::Save fills the header record and writes the file
// through a temporary file renamed over the target, so a failed save keeps the
// old file whole.
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>  // Required for: fstat(), fchmod()
#include <unistd.h>    // Required for: unlink()

#include <vector>

#include "foundation/debuglog.h"     // Required for: Log
#include "foundation/regularfile.h"  // Required for: OpenRegularFile
#include "image/imagedata.h"         // Required for: CFileReplace
#include "scene/anim.h"              // Required for: the key-frame record
#include "scene/sceneio.h"

namespace {

void Progress(QEL* q, float fraction) {
  if (q->saveProgress) q->saveProgress(fraction);
}

// Copies the target into the temporary folder's backup, streamed; a backup that
// cannot be made is logged and the save goes on.
void Backup(QEL* q, const char* path) {
  if (!q->RepertoireQELTemporaire[0]) return;
  long long left = 0;
  FILE* src = OpenRegularFile(path, &left);
  if (!src) return;
  char name[1200];
  snprintf(name, sizeof name, "%s/temporary_backup.qel", q->RepertoireQELTemporaire);
  // The copy is as private as the scene: made new, with the scene's permissions
  // before any byte goes in (an earlier backup's own mode would be kept).
  struct stat st;
  const mode_t mode = fstat(fileno(src), &st) == 0 ? (st.st_mode & 0777) : 0600;
  unlink(name);
  CFileReplace out;
  bool ok = out.Begin(name) && fchmod(fileno(out.File()), mode) == 0;
  char block[65536];
  size_t n;
  while (ok && left > 0 && (n = fread(block, 1, left < (long long)sizeof block ? (size_t)left : sizeof block, src)) > 0) {
    ok = fwrite(block, 1, n, out.File()) == n;
    left -= (long long)n;
  }
  ok = ok && !ferror(src);
  fclose(src);
  if (!ok || !out.Commit()) {
    out.Abort();
    Log("scene save: the backup copy could not be written");
  }
}

void FillHeader(QEL* q, int jpeg2000Form, int options) {
  SceneHeader& h = q->Header;
  bool bank = (options & 0x1) != 0;
  memcpy(h.Magic, "QEL", 4);
  SceneHeaderText(h.Text, options);
  // Sections this writer does not store yet are written absent.
  h.WorldLayout = bank ? 0 : (options & 0x100) ? 2 : 3;
  h.AddedLayout = bank ? 0 : (options & 0x100) ? 1 : 2;
  int nurbs = 0, texts = 0, lods = 0;
  if (!bank) SceneObjectFlags(q, &nurbs, &texts, &lods);
  h.LightsLayout = bank ? 0 : 5;
  h.Reserved272 = bank ? 0 : 1;
  h.TexturesLayout = h.EditLogFlag = h.Reserved284 = h.BumpMapsLayout = 0;
  h.CameraLayout = (short)(3 + (q->MetaVegetation ? 1 : 0));
  h.NurbsFlag = (short)nurbs;
  h.PrecalcLayout = h.LightmapsLayout = 0;
  int trees = 0, nodes = 0, skin = 0;
  if (!bank) SceneBoneFlags(q, &trees, &nodes, &skin);
  h.TreesLayout = trees;
  h.NodesFlag = nodes;
  h.SkinLayout = (short)skin;
  h.LodFlag = (unsigned char)lods;
  h.ReflectionFlag = 1;
  h.Reserved316 = 0;
  h.StorageForm = (options & 0x20) ? 0 : 2;
  h.J2KTextures = (unsigned char)jpeg2000Form;
  h.LightmapTexels = 1;
  h.Displacement = (unsigned char)q->Displacement;
  h.AddedTexts = (unsigned char)texts;
  h.PropsLayout = 3;
  h.VegetalsLayout = 0;
  h.EnvironmentLayout = 3;
  h.Reserved331 = 0;
  h.PackingForm = (options & 0x80) ? 4 : (options & 0x40) ? 3 : 0;
  h.Reserved333 = 0;
  h.Precision = (unsigned char)q->HighPrecision;
  h.CommentFlag = q->Comment[0] ? 1 : 0;
  h.KeysLayout = (options & 0x200) || !q->anim ? 0 : (unsigned char)(8 * (q->anim->allocated ? 1 : 0));
  h.ScriptLayout = q->ScriptTexts[0] && q->ScriptTexts[0][0] ? 5 : 0;
  h.ThumbnailFlag = q->Thumbnail.Data && q->Thumbnail.Size > 0 ? 1 : 0;
  h.RunScripts = q->RunScriptsMask;
  h.EnvMapLayout = 2;
  h.Reserved342 = h.Reserved343 = 0;
  h.WorldKeysFlag = 0;
  for (int i = 0; !bank && i < q->nbWorld && i < SCENE_OBJECTS; ++i)
    if (q->World[i] && q->World[i]->nKeys > 0 && q->World[i]->nVertices > 0) h.WorldKeysFlag = 1;
  h.LightingModesLayout = (options & 0x400) ? 0 : 2;
  h.AddedFlagWords = 1;
  h.RawContainers = (options & 0x1000) ? 1 : 0;
  h.LinksLayout = 2;
  h.RawTextures = (options & 0x800) ? 1 : 0;
  h.GlowSwitch = q->GlowSwitch;
  h.ShadowMethod = (short)q->shadowsMethod;
  h.InsideFilesLayout = q->InsideFiles.Count() > 0 ? 2 : 0;
  h.TextureOptions = (unsigned char)((q->HeightmapOption & 15) * 16 + (q->TextureRawDataOption & 15));
  h.Reserved359 = 0;
  if (!(options & 0x2))
    for (int s = 0; s < SCENE_SLOTS; ++s)
      if (!q->Textures[s].Present) q->Textures[s].AverageColour = 0xFF707070u;
}

// World objects showing a bone tree placed from another object are written at
// the placement recorded with their own tree; their current position and
// rotation come back once the file is written (or the save failed).
class RecordedPlacements {
 public:
  explicit RecordedPlacements(QEL* scene) : q(scene) {
    for (int i = 0; i < SCENE_OBJECTS; ++i) {
      CObject3D* o = q->World[i];
      if (!o || !q->WorldTreesSaved[i] || q->WorldTreesSaved[i] == q->WorldTrees[i]) continue;
      kept.push_back({i, o->Coo, o->Rot});
      o->Coo = q->WorldSavedPosition[i];
      o->Rot = q->WorldSavedRotation[i];
    }
  }
  ~RecordedPlacements() {
    for (const Kept& k : kept)
      if (CObject3D* o = q->World[k.index]) {
        o->Coo = k.position;
        o->Rot = k.rotation;
      }
  }
  RecordedPlacements(const RecordedPlacements&) = delete;
  RecordedPlacements& operator=(const RecordedPlacements&) = delete;

 private:
  struct Kept {
    int index;
    CVector position, rotation;
  };
  QEL* q;
  std::vector<Kept> kept;
};

}  // namespace

bool QEL::Save(const char* path, bool lightingAndShadows, int jpeg2000Form, bool thirdForm, int options) {
  SaveErrorText[0] = 0;
  if (!path || !path[0]) {
    snprintf(SaveErrorText, sizeof SaveErrorText, "scene not saved: no file name");
    return false;
  }
  options = ScenePackOptions(this, options);  // the 16-bit packed form cannot hold every object
  if (lightingAndShadows) options = ScenePrecalcPackOptions(this, options);
  Backup(this, path);
  RecordedPlacements placements(this);
  FillHeader(this, jpeg2000Form, options);
  const bool bank = (options & 0x1) != 0;
  Header.VegetalsLayout = !bank && nbVegetals > 0 ? 3 : 0;
  Header.PrecalcLayout = !bank && lightingAndShadows ? 3 : 0;
  Header.LightmapsLayout = SceneLightmapVersion(this, thirdForm, options);
  SceneTextureHeader(this, &Header, jpeg2000Form, options);

  SceneOutput out;
  unsigned char header[SCENE_HEADER_SIZE];
  SceneHeaderToBytes(&Header, header);
  out.Put(header, sizeof header);
  SceneWriteOpening(this, &out);
  SceneWriteKeys(this, &out, options);
  SceneWriteSettings(this, &out);
  Progress(this, 0.1f);
  SceneWriteEnvironment(this, &out);
  SceneWriteVegetation(this, &out, options);
  Progress(this, 0.2f);
  SceneWritePrecalc(this, &out, options);
  Progress(this, 0.3f);
  SceneWriteLightmaps(this, &out);
  Progress(this, 0.4f);
  SceneWriteWorldObjects(this, &out, options);
  Progress(this, 0.5f);
  SceneWriteAddedObjects(this, &out, options);
  Progress(this, 0.6f);
  out.Put(AddedProps, SCENE_OBJECTS);  // the physics-shape table, always written
  SceneWriteLights(this, &out);
  SceneWriteBoneTrees(this, &out);
  SceneWriteNodes(this, &out);
  SceneWriteWorldKeys(this, &out, options);
  SceneWriteLodMeshes(this, &out, options);
  SceneWriteSkin(this, &out, options);
  Progress(this, 0.7f);
  SceneWriteTextures(this, &out, jpeg2000Form, options);
  Progress(this, 0.85f);
  SceneWriteBumpMaps(this, &out, options);
  if (!SceneWriteStoredFiles(this, &out)) {
    snprintf(SaveErrorText, sizeof SaveErrorText, "scene not saved: a stored file has no name that can be stored");
    return false;
  }
  SceneWriteTrailer(this, &out);

  // A scene whose load would pass its budget is not written: the old file stays.
  const long long need = SceneSaveForecast(this, Header.PrecalcLayout != 0, options, (long long)out.length);
  const long long budget = SceneLoadBudget((long long)out.length);
  if (!out.failed && need > budget) {
    snprintf(SaveErrorText, sizeof SaveErrorText,
             "scene not saved: loading %s again would take about %lld MiB, more than a load of its %lld MiB may take "
             "(%lld MiB)",
             path, need >> 20, (long long)(out.length >> 20), budget >> 20);
    return false;
  }
  bool ok = !out.failed;
  CFileReplace file;
  ok = ok && file.Begin(path);
  ok = ok && fwrite(out.data, 1, out.length, file.File()) == out.length;
  ok = ok && file.Commit();
  if (!ok) {
    file.Abort();
    snprintf(SaveErrorText, sizeof SaveErrorText, "scene not saved: %s could not be written", path);
    return false;
  }
  Progress(this, 1.0f);
  return true;
}
