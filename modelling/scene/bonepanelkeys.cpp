// The "Bones Edit" key frame commands on the selected world object's tree: the
// state is read here (key, selected bone, ranges, "Frms", keys held), the
// kernels do the work, and their results become the panel's messages.
#include "modelling/scene/bonepanelkeys.h"

#include "foundation/globals.h"  // Required for: command_act
#include "modelling/bones/boneoffsets.h"
#include "modelling/bones/hairchains.h"
#include "modelling/bones/keyedit.h"
#include "modelling/bones/keyranges.h"
#include "modelling/scene/boneeditor.h"
#include "modelling/scene/bonepanelcontext.h"

namespace {

// The "Bones Edit" slider ids of the stretch and the "Bones and Props" field
// of the frame count.
enum { KEYSCMD_START_ITEM = 62, KEYSCMD_END_ITEM = 63, KEYSCMD_FRMS_ITEM = 107 };

// A result's message; none while no world object is selected (a call that
// did not come through the panel's gate).
void KeysCmdShowEdit(int obj, int result) {
  const char* text = KeyEditText(result);
  if (text && obj >= 0) BonePanelMessage(text);
}

void KeysCmdShowRange(int obj, int result) {
  const char* text = KeyRangeMessage(result);
  if (text && obj >= 0) BonePanelMessage(text);
}

// The "Start" and "End" slider values, read at the click.
int KeysCmdStart() { return BoneEditorItem(BONES_EDIT_PANEL, KEYSCMD_START_ITEM); }
int KeysCmdEnd() { return BoneEditorItem(BONES_EDIT_PANEL, KEYSCMD_END_ITEM); }

// Pose and keys, resets, the clipboard, interpolation, backup (codes of the
// key editing rows); false for any other value.
bool KeysCmdEdit(unsigned int code, int obj, CTree* tree, int sel, int K) {
  switch (code) {
    case 7169: KeyGet(tree, K); return true;
    case 7170: KeySet(tree, K); return true;
    case 7171: KeySetAll(tree); return true;
    case 7425: KeyResetPose(tree); return true;
    case 7426: KeyResetNode(tree, sel); return true;
    case 7427: KeyResetAll(tree); return true;
    case 43520: KeyResetNodeAllKeys(tree, sel, K); return true;
    case 12544: KeySetNodeAllKeys(tree, sel, K); return true;
    case 13056: KeyDeleteFrame(tree, K); return true;
    case 7937: CopyRecursNode(tree, sel); return true;
    case 7938: PasteRecurs(tree, sel); return true;
    case 7939: PasteAll(tree, sel, K); return true;
    case 10496: KeyframeInterpolation(tree, K); return true;
    case 10752: InsertKeyframeInterpolation(tree, K); return true;
    case 20737:
      if (CObject3D* o = BonePanelWorldObject(obj)) KeysCmdShowEdit(obj, FixThePoseObject(o, tree));
      return true;
    case 20738:
      if (CObject3D* o = BonePanelWorldObject(obj)) KeysCmdShowEdit(obj, ApplyTransformKey(o, tree, K));
      return true;
    case 37633: KeysCmdShowEdit(obj, ConvertToEulers(tree)); return true;
    case 37634: KeysCmdShowEdit(obj, ConvertToQuaternions(tree)); return true;
    case 12801:
      // A tree that cannot be stored leaves the previous backup in place.
      if (tree) BackupAnimation(tree);
      return true;
    case 12802:
      if (tree) {
        if (const int action = RestoreAnimRequest()) command_act = action;
      }
      return true;
    case 28161:
    case 28162: {
      const int frms = BoneEditorItem(BONES_AND_PROPS_PANEL, KEYSCMD_FRMS_ITEM);
      KeysCmdShowEdit(obj, code == 28161 ? ResetEulersKeys(tree, sel, K, frms)
                                         : ResetTranslateKeys(tree, sel, K, frms));
      return true;
    }
    default: return false;
  }
}

// The selected bone's offsets and grounds; false for any other value.
bool KeysCmdOffsets(unsigned int code, int obj, CTree* tree, int sel, int K) {
  switch (code) {
    case 7681: FixActualNode(tree, sel, K); return true;
    case 7682: AdaptNode(tree, sel, K); return true;
    case 7683: AdaptGround(tree, sel, K); return true;
    case 39681:
    case 39682:
    case 39683: ActualNodeAxis(tree, sel, K, (int)(code - 39681)); return true;
    case 39937:
    case 39938:
    case 39939: TransNodeAxis(tree, sel, K, (int)(code - 39937)); return true;
    case 40193: NodePoseDifferences(tree, sel, K, BoneEditorKey(BONE_KEY_LSHIFT)); return true;
    case 40194:
      DifferencesStartEnd(tree, sel, BoneEditorInt(BoneEditor.startKeyMiniplay),
                          BoneEditorInt(BoneEditor.endKeyMiniplay), BoneEditorKey(BONE_KEY_LSHIFT));
      return true;
    case 32257: FixAndAdaptGround(tree, sel, K); return true;
    case 32258: ApplyGround(tree, sel, K); return true;
    case 32259:
      // The kernel marks the object for rebuilding when it moved it.
      if (CObject3D* o = BonePanelWorldObject(obj)) RecenterTree(o, tree, sel, K);
      return true;
    case 28673: AdaptTranslate(tree, sel, K); return true;
    case 28674: AddTranslate(tree, sel, K); return true;
    case 28675: ResetTranslate(tree, sel, K, BoneEditorKey(BONE_KEY_LCONTROL)); return true;
    default: return false;
  }
}

// The stretch commands and the hair-like chain; false for any other value.
bool KeysCmdRanges(unsigned int code, int obj, CTree* tree, int sel, int K) {
  switch (code) {
    case 15617: KeysCmdShowRange(obj, MiniplayCrop(tree, KeysCmdStart(), KeysCmdEnd(), K)); return true;
    case 15618: KeysCmdShowRange(obj, MiniplayMove(tree, KeysCmdStart(), KeysCmdEnd(), K)); return true;
    case 15619: {
      if (!tree) return true;
      MiniplayXmlRange r{};
      const int result = MiniplaySaveToXml(KeysCmdStart(), KeysCmdEnd(), &r);
      if (result == KEYRANGE_DONE) {
        BoneEditorSet(BoneEditor.startXmlAnim, r.start);
        BoneEditorSet(BoneEditor.endXmlAnim, r.end);
        command_act = r.action;
      }
      KeysCmdShowRange(obj, result);
      return true;
    }
    case 43776:
      MiniplayCopyKeys(tree, BoneEditorInt(BoneEditor.startKeyMiniplay), BoneEditorInt(BoneEditor.endKeyMiniplay), K);
      return true;
    case 29953:
    case 29954:
    case 29955:
      KeysCmdShowRange(obj, MiniplayAnimTimes(tree, KeysCmdStart(), KeysCmdEnd(), K, (int)(code - 29953) + 2));
      return true;
    case 40449:
    case 40450:
      KeysCmdShowRange(obj, MiniplayAnimSymetry(tree, KeysCmdStart(), KeysCmdEnd(), K, code == 40449 ? 0 : 2));
      return true;
    case 38145:
    case 38146:
      KeysCmdShowRange(obj, MiniplayLessAmplitude(tree, KeysCmdStart(), KeysCmdEnd(), K, code == 38145));
      return true;
    case 21505:
    case 21506:
    case 21507:
      KeysCmdShowRange(obj, MiniplayRepeat(tree, sel, KeysCmdStart(), KeysCmdEnd(), K, (int)(code - 21505) + 1, false));
      return true;
    case 21761:
    case 21762:
    case 21763:
      KeysCmdShowRange(obj, MiniplayRepeat(tree, sel, KeysCmdStart(), KeysCmdEnd(), K, (int)(code - 21761) + 1, true));
      return true;
    case 30720:
      // Without a tree, a bone of the selected Id or its parent: nothing.
      if (tree) KeysCmdShowRange(obj, AnimateRecursLikeHairs(tree, sel, KeysCmdStart(), KeysCmdEnd()));
      return true;
    default: return false;
  }
}

}  // namespace

bool BoneKeyCommand(unsigned int code) {
  const int obj = BonePanelObject();
  CTree* tree = BonePanelTree(obj);  // null without an object or a rooted tree
  const int sel = BonePanelPivot();
  const int K = BonePanelKey();
  return KeysCmdEdit(code, obj, tree, sel, K) || KeysCmdOffsets(code, obj, tree, sel, K) ||
         KeysCmdRanges(code, obj, tree, sel, K);
}
