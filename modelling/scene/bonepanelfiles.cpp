// The skeleton and animation file commands: the transfers handed to the
// editor's deferred runner (its action, the animation-only switch and the key
// range) and the scratch skeleton "temp_tree.xml" in the user data folder.
#include "modelling/scene/bonepanelfiles.h"

#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strnlen()

#include "foundation/globals.h"  // Required for: command_act, ExecutablePath
#include "mesh/object/object3d.h"
#include "modelling/scene/boneeditor.h"
#include "modelling/scene/bonepanelcontext.h"
#include "scene/qel.h"

namespace {

enum {
  FILES_SAVE_XML = 13569,
  FILES_LOAD_XML = 13570,
  FILES_LOAD_ANIM_XML = 13571,
  FILES_MODIFY_ANIMATION = 15104,
  FILES_SAVE_TREE = 20993,
  FILES_LOAD_TREE = 20994,
  FILES_LOAD_ANIM = 20995,
  FILES_SAVE_DATAANIM = 30977,
  FILES_LOAD_DATAANIM = 30978,
  FILES_LOAD_DATAANIM_FIT = 30979,
  FILES_LOAD_FIT_8 = 39425,
  FILES_LOAD_FIT_16 = 39426,
  FILES_LOAD_FIT_24 = 39427,
  FILES_SAVE_MINIPLAY_DATAANIM = 41729,
  FILES_SAVE_MINIPLAY_XML = 41730,
  FILES_LOAD_XML_8 = 41985,
  FILES_LOAD_XML_16 = 41986,
  FILES_LOAD_XML_24 = 41987,
};

enum { FILES_START_ITEM = 62, FILES_END_ITEM = 63 };

// One deferred transfer: the runner's action, the animation-only switch (-1
// left as it is) and the key range (range false: the "Start" and "End" values).
struct FilesTransfer {
  unsigned int code;
  int act, animOnly, start;
  bool whole;
};

const FilesTransfer kFilesTransfers[] = {
    {FILES_SAVE_XML, 8, -1, 0, true},
    {FILES_LOAD_XML, 9, 0, 0, true},
    {FILES_LOAD_ANIM_XML, 9, 1, 0, true},
    {FILES_SAVE_DATAANIM, 50, -1, 0, true},
    {FILES_LOAD_DATAANIM, 51, 0, 0, true},
    {FILES_LOAD_DATAANIM_FIT, 51, 1, 0, true},
    {FILES_SAVE_MINIPLAY_DATAANIM, 50, -1, 0, false},
    {FILES_SAVE_MINIPLAY_XML, 8, -1, 0, false},
    {FILES_LOAD_FIT_8, 51, 1, -8, true},
    {FILES_LOAD_FIT_16, 51, 1, -16, true},
    {FILES_LOAD_FIT_24, 51, 1, -24, true},
    {FILES_LOAD_XML_8, 9, 1, -8, true},
    {FILES_LOAD_XML_16, 9, 1, -16, true},
    {FILES_LOAD_XML_24, 9, 1, -24, true},
};

void FilesDefer(const FilesTransfer& t) {
  BoneEditorReleaseMouse();
  command_act = t.act;
  if (t.animOnly >= 0) BoneEditorSet(BoneEditor.loadTreeOnlyAnim, t.animOnly);
  if (t.whole) {
    BoneEditorSet(BoneEditor.startXmlAnim, t.start);
    BoneEditorSet(BoneEditor.endXmlAnim, 1024);
  } else {
    BoneEditorSet(BoneEditor.startXmlAnim, BoneEditorItem(BONES_EDIT_PANEL, FILES_START_ITEM));
    BoneEditorSet(BoneEditor.endXmlAnim, BoneEditorItem(BONES_EDIT_PANEL, FILES_END_ITEM));
  }
}

// "%s/temp_tree.xml" in the user data folder; false when it does not fit.
bool FilesScratchPath(char* out, size_t size) {
  const int n = snprintf(out, size, "%.*s/temp_tree.xml", (int)strnlen(ExecutablePath, VELMORA_PATH_SIZE),
                         ExecutablePath);
  return n >= 0 && (size_t)n < size;
}

// The object is drawn skinned from its tree again.
void FilesTreeApplied(int i, CTree* tree) {
  Scene.ReleaseBonesBuffers(i);
  tree->Applied = 1;
  BonePanelRebuild(i);
}

void FilesScratch(unsigned int code) {
  const int i = BonePanelObject();
  if (i < 0) return;
  char path[VELMORA_PATH_SIZE + 32];
  if (!FilesScratchPath(path, sizeof path)) return;
  CTree* tree = BonePanelTree(i);
  if (code == FILES_SAVE_TREE) {
    if (tree && BoneEditor.writeSkeletonXml) BoneEditor.writeSkeletonXml(path, tree);
  } else if (code == FILES_LOAD_TREE) {
    // Read first: a missing or damaged file leaves the present tree in place.
    CTree* read = BoneEditor.loadSkeletonXml ? BoneEditor.loadSkeletonXml(path) : nullptr;
    if (!read) return;
    if (!read->Root) {
      DeleteTree(read);
      return;
    }
    if (CTree* old = Scene.WorldTrees[i]) DeleteTree(old);
    Scene.WorldTrees[i] = read;
    FilesTreeApplied(i, read);
  } else if (code == FILES_LOAD_ANIM) {
    if (!tree) return;
    if (BoneEditor.loadSkeletonXmlAnimOnly) BoneEditor.loadSkeletonXmlAnimOnly(path, tree, BonePanelKey());
    FilesTreeApplied(i, tree);
  }
}

}  // namespace

bool BoneFileCommand(unsigned int code) {
  for (const FilesTransfer& t : kFilesTransfers)
    if (t.code == code) {
      FilesDefer(t);
      return true;
    }
  switch (code) {
    case FILES_MODIFY_ANIMATION:
      // The animation invert dialog works on the tree.
      if (BonePanelTree(BonePanelObject())) {
        BoneEditorReleaseMouse();
        command_act = 48;
      }
      return true;
    case FILES_SAVE_TREE:
    case FILES_LOAD_TREE:
    case FILES_LOAD_ANIM:
      FilesScratch(code);
      return true;
    default:
      return false;
  }
}
