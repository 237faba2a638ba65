// The editor program: installs the editor's entry points into the shell, fills
// the hook slots through which lower libraries reach the editor, registers the
// editor's drive-file lines and runs the shell's entry, inside which the whole
// editor runs.
#include <stdio.h>   // Required for: snprintf(), stdout, stderr
#include <stdlib.h>  // Required for: getenv()

#include "editor/commands/dispatcher.h"  // Required for: EditorSendMessage()
#include "editor/core/core.h"
#include "editor/core/interface/settings.h"  // Required for: LoadLEVELEDITConfig(), EditorSaveLEVELEDITConfig()
#include "editor/core/interface/toolbar.h"   // Required for: ResetToolBarAndFunctions()
#include "editor/core/undo/undo.h"           // Required for: ResetUndoAndEditLog()
#include "editor/textcommands/linerun.h"     // Required for: script_command_scene_script()
#include "editor/core/view/camera.h"         // Required for: CameraPlacement(), SetFocus()
#include "editor/viewport/boneframe.h"      // Required for: AltDOFrame()
#include "editor/dialogs/bridges.h"  // Required for: LightParamC()
#include "editor/dialogs/dialogs.h"
#include "editor/dialogs/displacement.h"  // Required for: InstallVegetalGenerator()
#include "editor/frame/deferred.h"  // Required for: RegisterEditorDriveKinds()
#include "editor/frame/framestep.h"
#include "editor/frame/mouse.h"  // Required for: onInteractions()
#include "editor/frame/startup.h"
#include "editor/frame/strip.h"  // Required for: TRenderTexturesRebuild(), InitTRenderTexturesStart(), TextureStripShownSwitch()
#include "editor/menus/menus.h"         // Required for: GetPanelByName()
#include "editor/menus/mainmenu.h"  // Required for: setScriptMainMenu()
#include "editor/menus/viewcontext.h"   // Required for: setContextMenu()
#include "editor/prog/translate.h"  // Required for: Translate
#include "editor/selection/collision.h"      // Required for: PhysicCollisionFastWorld()
#include "editor/selection/deletion.h"      // Required for: DeleteWorldSelected(), DeleteAddedSelected()
#include "editor/selection/objecttables.h"  // Required for: DeleteWorld(), DeleteWorldbyNum() ...
#include "editor/state/editlog.h"       // Required for: ADDSCRIPT()
#include "editor/state/extra_clones.h"  // Required for: BoneKeyShownHook
#include "editor/state/extra_icons.h"  // Required for: the placing tools' slots
#include "editor/state/folders.h"       // Required for: current_path_textures
#include "editor/state/extra_shots.h"   // Required for: TriFlatBatchHook
#include "editor/state/extra_vframe.h"  // Required for: AnimationStepHook
#include "editor/state/extra_vlinks.h"  // Required for: DrawEdgesColourHook
#include "editor/state/hooks_interface.h"
#include "editor/state/hooks_tabs.h"
#include "editor/state/hooks_undo.h"
#include "editor/modelio/modelio.h"  // Required for: InstallModelIOHooks()
#include "editor/state/hooks_viewport.h"
#include "editor/state/interface.h"  // Required for: SIZE_FILEBAR_H
#include "editor/state/messages.h"
#include "editor/tabs/animkeys.h"  // Required for: ANIM_Play(), the key writers
#include "editor/tabs/animplay.h"  // Required for: InstallAnimationHooks()
#include "editor/tabs/grid.h"     // Required for: DrawGrid()
#include "net/web.h"                // Required for: UpdateCheckDue(), NewerVelmoraOnline()
#include "editor/tabs/vertexbuffers.h"  // Required for: EditorProcessCompressTextures()
#include "editor/text/editinput.h"
#include "editor/toolkit/panel.h"       // Required for: WPanel, WItem
#include "editor/toolkit/toolkit.h"
#include "editor/tools/inflate.h"
#include "editor/tools/placingtools.h"
#include "editor/tools/shaping.h"  // Required for: SHAPING, the path's tab record
#include "editor/tools/tools.h"  // Required for: DrawEdgesObj()
#include "editor/viewport/guides.h"        // Required for: GenereCerclesBuild(), UploadVertexBufferPOB()
#include "editor/viewport/heightfilter.h"  // Required for: HeightFilterDrawFlags()
#include "editor/viewport/vegetation.h"    // Required for: DrawVegetauxShadowMapsandLightmapsOf()
#include "platform/duzod/bridge.h"
#include "platform/duzod/input.h"  // Required for: WarpMouse()
#include "platform/duzod/startup.h"
#include "platform/kit/commandline.h"  // Required for: CheckCommandLine()
#include "render/texturestrip.h"
#include "scene/editorhooks.h"
#include "scene/envimages.h"
#include "foundation/hostwindows.h"  // Required for: InitProgressBarC(), SetProgressBarC(), CloseProgressBarC()
#include "foundation/hugepages.h"    // Required for: KeepLargeBlocksInHeap()
#include "mesh/volumes/scene/metaballobjects.h"  // Required for: MetaballUndoHook
#include "modelling/hooks.h"  // Required for: ModellingMessageHook, ModellingWaitHook, ModellingShowBoxHook
#include "net/netscript.h"     // Required for: NetFrameStepHook
#include "script/playmode.h"    // Required for: SCRIPT_PLAY_MODE_OVERRIDE, ScriptModeFromName()
#include "scriptapi/objects/objecthooks.h"  // Required for: SCRIPT_OBJECTS_HOOKS
#include "scriptapi/physics/physicshooks.h"  // Required for: SCRIPT_PHYSICS_HOOKS
#include "scriptapi/physics/physicstab.h"    // Required for: the physics tab part
#include "scriptapi/physics/world2d.h"       // Required for: the 2D physics tab part
#include "scriptapi/script_scenes.h"  // Required for: ClearSecondaryScenes()
#include "foundation/runtime.h"  // Required for: INITBRUSHMANIASCRIPTSHook
#include "editor/prog/paneltable.h"  // Required for: FilledPanelTable()
#include "editor/tabs/vertexbuffers.h"  // Required for: UpdateVertexBufferAdded()
#include "scriptapi/meshes/current.h"  // Required for: RegisterCurrentObjectDrop()
#include "scriptapi/meshes/meshhooks.h"  // Required for: SCRIPT_MESHES_HOOKS
#include "scriptapi/meshes/surfacesscript.h"  // Required for: the iso-surface state's tab part
#include "scriptapi/modelling/brush.h"  // Required for: InitBrushManiaScripts()
#include "scriptapi/modelling/metaballs.h"  // Required for: the metaball set's tab part
#include "scriptapi/modelling/volumes.h"  // Required for: the volumes' tab part
#include "scriptapi/modelling/modellinghooks.h"  // Required for: SCRIPT_MODELLING_HOOKS
#include "scriptapi/objects/rulelines.h"    // Required for: the rule lines' tab part and drop
#include "scriptapi/objects/tags.h"         // Required for: the name look-ups' tab part
#include "editor/tabs/modules.h"            // Required for: TextureFromWindowTexture()
#include "editor/selection/objectselection.h"  // Required for: SetFocusAS()
#include "editor/tabs/camerasetup.h"           // Required for: SetCamera()
#include "editor/tabs/sceneonglet.h"           // Required for: RenderDefaultTextureContainer and its kin
#include "editor/tabs/scriptanim.h"            // Required for: TimeGetPLAY()
#include "editor/viewport/viewport.h"          // Required for: UpdateFrame()
#include "render/api.h"                        // Required for: Render
#include "scriptapi/data/files.h"               // Required for: ScriptInstallFileHooks(), the file table tab part
#include "scriptapi/data/folders.h"             // Required for: ScriptResetFrameTimerHook
#include "scriptapi/data/linkedlists.h"         // Required for: ScriptInstallLinkedListHooks()
#include "scriptapi/script_images.h"           // Required for: ScriptInstallImageHooks()
#include "scriptapi/data/threads.h"            // Required for: InstallScriptThreadHooks()
#include "scriptapi/data/searches.h"           // Required for: ScriptSearchRestartTimerHook
#include "scriptapi/data/objectjobs.h"         // Required for: InstallObjectMethodHooks()
#include "scriptapi/view.h"                    // Required for: SCRIPT_VIEW_HOOKS, the camera's tab part
#include "scriptapi/data/console.h"            // Required for: ConsoleFontHook
#include "scriptapi/data/pathgraph.h"          // Required for: the path graph's tab part
#include "scriptapi/world/fonts.h"             // Required for: CurrentScriptFont()
#include "scriptapi/world/program.h"           // Required for: RegisterBufferLockDrop()
#include "scriptapi/world/clonebanks.h"        // Required for: InstallCloneBankHooks()
#include "scriptapi/world/cloneshaders.h"      // Required for: InstallSceneFunctionRunner()
#include "scriptapi/world/shaderparams.h"      // Required for: ScriptPublicEffectName(), ScriptPublicEffectSetVector()
#include "scriptapi/world/worldhooks.h"        // Required for: SCRIPT_WORLD_HOOKS
#include "scriptapi/data/datahooks.h"         // Required for: SCRIPT_DATA_HOOKS
#include "scriptapi/script_methods.h"          // Required for: ProcessAddedMethods()
#include "editor/tabs/secondary.h"             // Required for: SecondarySceneLoadInEditor()
#include "script/program.h"                    // Required for: Program
#include "script/translation.h"                // Required for: TranslationClass
#include "scriptapi/world/worldtab.h"          // Required for: the world built-ins' tab part
#include "scriptapi/media/controls.h"          // Required for: SCRIPT_MEDIA_HOOKS
#include "scriptapi/media/sound.h"             // Required for: InstallScriptSoundHooks()
#include "scriptapi/media/toolbar.h"           // Required for: the toolbar's tab part
#include "scriptapi/strokes/shapes.h"           // Required for: the recognition's tab part
#include "modelling/scene/tableedits.h"    // Required for: the table removal hooks
#include "modelling/scene/boneeditor.h"    // Required for: BoneEditor
#include "modelling/scene/bonepanelmotion.h"  // Required for: BoneWalkMode
#include "editor/dialogs/poses.h"             // Required for: quadriped, WalkNodesStoredHook
#include "editor/state/extra_objdraw.h"   // Required for: SELECTIONNODE_TEMP
#include "editor/state/extra_overlays.h"  // Required for: TOGGLE_PAINTWEIGHTS
#include "editor/state/extra_vprims.h"    // Required for: SELECTED_TEMP_NODE
#include "editor/state/modes.h"           // Required for: KEYFRAMER_KEYNUM, SELECTED_PIVOT, VEGETAL_SELECTED
#include "scene/lighting/calculate.h"     // Required for: SCENE_CALCULATED
#include "scriptapi/sceneobjects.h"       // Required for: ScriptReleaseObject()
#include "editor/state/banks.h"           // Required for: Bank_Object
#include "editor/state/extra_drawing.h"   // Required for: BANK_OBJ_NUMBER, MEGA_GLOW
#include "editor/toolkit/panel.h"         // Required for: WItem
#include "formats/import.h"               // Required for: ImportErrorHook, VolumeReaderHook
#include "formats/skeletons.h"            // Required for: the bone-tree file readers and writers
#include "mesh/volumes/scene/erl.h"       // Required for: LOAD_ERL(), ERL_REZ
#include "modelling/scene/shots.h"         // Required for: CreateNewTextureProbe()
#include "modelling/scene/texturetools.h"  // Required for: UpdateAddedSuperRendu()
#include "modelling/scene/slotedits.h"     // Required for: ApplyPendingTextureOperation()
#include "modelling/scene/texturetune.h"   // Required for: FinetuneReloadHook
#include "modelling/scene/textureutils.h"  // Required for: TextureUtilsReloadHook
#include "modelling/scene/upscale.h"       // Required for: UpscalePlainHook
#include "modelling/texture/script.h"       // Required for: LoadTextureScriptPixels()
#include "render/imagefiles.h"             // Required for: InstallTextureScriptLoader()
#include "editor/selection/alphacut.h"     // Required for: ReloadTexture11()
#include "scene/probes.h"
#include "editor/selection/spray.h"  // Required for: SprayBeforeSave()
#include "scene/savefront.h"  // Required for: ViewGeometryHook, BeforeSaveHook
#include "scene/savestate.h"
#include "scene/scenehooks.h"  // Required for: SceneQuotedTextHook
#include "script/rsscript.h"   // Required for: RSSQuotedText()
#include "shader/vertexprogram.h"  // Required for: ShaderInstallCompiler()
#include "scriptapi/media/mouse.h"        // Required for: WarpMouseHook
#include "scriptapi/media/pool.h"         // Required for: MediaPoolInstall()
#include "scriptapi/media/video.h"        // Required for: CacheVideoFree()
#include "scriptapi/script_textures.h"   // Required for: PendingTextureOperationHook
#include "editor/menus/paneltexts.h"  // Required for: FunctionsSecondaryScene()
#include "editor/state/extra_texts.h"  // Required for: the panels' status, play-time and program slots
#include "editor/tabs/loadqel.h"       // Required for: str_comment_velmora, SCENE_CALCULATED
#include "editor/tabs/scriptanim.h"    // Required for: TimeGetPLAY(), StartScriptAnim(), StopScriptAnim()
#include "editor/tabs/scriptedit.h"    // Required for: AnimProg, SCRIPT_CHECK, PushTextEditor(), PopTextEditor()
#include "editor/text/variant.h"       // Required for: EDIT_HOOKS
#include "editor/menus/panels_anim.h"     // Required for: ChangePanelScriptOptions()
#include "editor/selection/objectselection.h"  // Required for: InstallObjectRegionHooks()
#include "editor/selection/mapperwindow.h"     // Required for: InstallMapperWindowHooks()
#include "editor/selection/information.h"  // Required for: ModifySelectedWOAttributes(), ModifySelectedWOEnv(), GetSelectedObjectInfos()
#include "editor/state/extra_anim.h"          // Required for: ANIM_PANEL_SLOTS
#include "editor/state/extra_tabs.h"  // Required for: SCENE_CALCULATED
#include "editor/tabs/animtools.h"            // Required for: the key-frame tools, UploadClipboard()
#include "editor/tabs/clipboard.h"            // Required for: PasteCreationPointHook
#include "editor/dialogs/replication.h"       // Required for: ReplicationBaseHook
#include "editor/tabs/sceneonglet.h"          // Required for: ClearDebugBeforeCompile(), ContextFilesbarON()
#include "editor/commands/placement.h"        // Required for: ProcessGenerateParameters(), CreationPoint()

namespace {

const kit::ProgramUsage kUsage = {
    "editor",
    "velmora-editor",
    VELMORA_VERSION,
    "[FILE]...",
    "Velmora's editor of interactive 3D worlds: objects, lights and their calculation, textures,\n"
    "scripts and play, in a window on an X11 or Wayland display. Each FILE (a scene .qel, or a file\n"
    "the editor imports) opens once the window is up.\n",
    "  VELMORA_EDITOR_DRIVE=FILE    a drive file: input, captures and the close, by frame (unattended runs)\n"
    "  VELMORA_EDITOR_CAPTURES=DIR  where its captures go (default: artifacts/editor beside the program's folder)\n"
    "  VELMORA_EDITOR_LOG=FILE      keeps what the editor shows (messages, tooltips, titles, captures) in FILE\n"
    "  VELMORA_EDITOR_STEPS=1       every frame lasts a 60th of a second (the same frames each run)\n"
    "  VELMORA_GPU=record           draws on the recording device instead of OpenGL\n"
    "  XDG_DATA_HOME, HOME          where the user data folder goes (DATA below)\n"
    "  TMPDIR                       where the private temporary folder goes (default /tmp)\n"
    "  GTK_THEME                    a theme name ending in :dark gives the dark look\n"
    "  SDL_VIDEODRIVER              the display driver (x11, wayland)\n",
    "  PREFIX/share/velmora/            the interface file, pictures and data folders, found from the program's\n"
    "                                   folder PREFIX/bin\n"
    "  DATA/RQT/Velmora/                the user data folder (DATA: $XDG_DATA_HOME, else ~/.local/share), where the\n"
    "                                   start-up copies the data folders (Banks, Brushes, Edit, Fonts, Modules ...)\n"
    "  DATA/RQT/Velmora/3d_velmora.cfg  the settings: window, folders, recent files\n"
    "  DATA/RQT/Velmora/web.cfg         the update check's webhost and webdeadline lines\n"
    "  DATA/RQT/Velmora/temporary/      the private swap folder\n",
};

// The "Bones Edit" panel shows the current bone key in its "Key" slider (id 32).
void ShowBoneKey(int key) {
  if (WItem* it = GetPanelItem(GetPanelByName("Bones Edit"), 32)) it->value = key;
}

void InstallHooks() {
  // Effects compile through the shader compiler's Duzod target.
  ShaderInstallCompiler();
  InstallShellClipboard();
  shellHooks.init = GAMES_PROGRAMME_PRINCIPAL_INIT;
  shellHooks.play = GAMES_PROGRAMME_PRINCIPAL_PLAY;
  shellHooks.kill = GAMES_PROGRAMME_PRINCIPAL_KILL;
  shellHooks.loadConfig = LoadLEVELEDITConfig;
  shellHooks.saveConfig = SaveLEVELEDITConfig;
  shellHooks.updateDue = UpdateCheckDue;
  shellHooks.newVersion = NewerVelmoraOnline;
  // netsynchro's frame step: 1 when it is not a number.
  NetFrameStepHook = [] { return LEVELEDIT_TIME_DT == LEVELEDIT_TIME_DT ? LEVELEDIT_TIME_DT : 1.0f; };
  shellHooks.copyDirectory = [](const char* from, const char* to, const char* name) {
    CopyDirectoryIfChanged(from, to, name);
  };
  shellHooks.envLoadTexture = [](int size, int glowSize) {
    ENVLoadTexture2(size, glowSize, &ptr_enviro, &ptr_enviro_glow);
  };
  ViewFocusCHook = ShellViewFocus;
  ConsoleFontHook = CurrentScriptFont;
  InitProgressBarCHook = BridgeInitProgressBarC;
  SetProgressBarCHook = BridgeSetProgressBarC;
  CloseProgressBarCHook = BridgeCloseProgressBarC;
  CreateDialogCHook = CreateDialogC;
  POK_INFOHook = EditorInfos;
  // The import dispatcher's errors go to the information window; voxel
  // volumes are read by the volume library.
  ImportErrorHook = InitInfosC;
  VolumeReaderHook = [](const char* path, int* resolution) {
    CObject3D* volume = LOAD_ERL(path);
    *resolution = ERL_REZ;
    return volume;
  };
  SendMessageHook = EditorSendMessage;
  WalkNodesStoredHook = StoreTreeNamesAndNums;
  EditLogLineHook = [](const char* line) { ADDSCRIPT(line); };
  ModellingMessageHook = POK_INFO;
  ModellingWaitHook = POK_WAIT;
  ModellingShowBoxHook = UploadVertexBufferPOB;
  ModellingProgressHook = [](const char* title, float value, int state) {
    static char shown[128];
    if (state == 0) {
      snprintf(shown, sizeof shown, "%s", title);
      InitProgressBarC();
      SetProgressBarC(shown, 0);
    } else if (state == 1) {
      SetProgressBarC(shown, value);
    } else {
      CloseProgressBarC();
    }
  };
  BoneEditor.selectedTempNode = &SELECTED_TEMP_NODE;
  BoneEditor.selectionNodeTemp = &SELECTIONNODE_TEMP;
  BoneEditor.createLink = &TAG_ACTIVE_CREATELINK;
  BoneEditor.deleteLink = &TAG_ACTIVE_DELETELINK;
  BoneEditor.optimize = &TAG_ACTIVE_OPTIMIZE;
  BoneEditor.paintWeights = &TOGGLE_PAINTWEIGHTS;
  BoneEditor.doNotAffectTempNode = &DONOTAFFECTTEMPNODE;
  BoneEditor.keyNum = &KEYFRAMER_KEYNUM;
  BoneEditor.tabKeys = TabKeys;
  BoneEditor.tabKeysCount = EDIT_KEYS;
  BoneEditor.mouseButtons = Bouton;
  BoneEditor.mouseX = &xMouse;
  BoneEditor.mouseY = &yMouse;
  BoneEditor.addedMode = &TOGGLE_ADDED;
  BoneEditor.selectedPivot = &SELECTED_PIVOT;
  BoneEditor.prevSelectedPivot = &PREV_SELECTED_PIVOT;
  BoneEditor.actSpace = &ACT_SPACE;
  BoneEditor.miniplay = &MINIPLAY;
  BoneEditor.startKeyMiniplay = &START_KEY_MINIPLAY;
  BoneEditor.endKeyMiniplay = &END_KEY_MINIPLAY;
  BoneEditor.tMiniplay = &T_MINIPLAY;
  BoneEditor.bankObject = Bank_Object;
  BoneEditor.bankSlots = BANK_SLOTS;
  BoneEditor.bankObjNumber = &BANK_OBJ_NUMBER;
  BoneEditor.replicate = &ReplicateAdded;
  BoneEditor.itemValue = [](const char* panel, int id) {
    const WItem* it = GetPanelItem(GetPanelByName(panel), id);
    return it ? it->value : 0;
  };
  BoneEditor.setItemValue = [](const char* panel, int id, int value) {
    if (WItem* it = GetPanelItem(GetPanelByName(panel), id)) it->value = value;
  };
  BoneEditor.backupUndo = backup_undo;
  BoneEditor.loadSkeletonXml = LOADSKELETON_XML;
  BoneEditor.loadSkeletonXmlAnimOnly = LOADSKELETON_XML_ANIMONLY;
  BoneEditor.loadDataAnimAnimOnly = LOADSKELETON_DATAANIM_ANIMONLY;
  BoneEditor.writeSkeletonXml = WRITESKELETON_XML;
  BoneEditor.writeDataAnim = WRITESKELETON_DATAANIM;
  BoneEditor.loadTreeOnlyAnim = &LoadTreeOnlyAnim;
  BoneEditor.startXmlAnim = &START_XML_SKELETION_ANIM;
  BoneEditor.endXmlAnim = &END_XML_SKELETION_ANIM;
  BoneWalkMode = &quadriped;
  TableDeleteWorldbyNumHook = DeleteWorldbyNum;
  TableDeleteAddedbyNumHook = DeleteAddedbyNum;
  TableDeleteWorldSelectedHook = DeleteWorldSelected;
  TableDeleteAddedSelectedHook = DeleteAddedSelected;
  TableDeleteWorldHook = DeleteWorld;
  TableDeleteAddedHook = DeleteAdded;
  SetNameFileHook = EditorSetNameFile;
  SaveLEVELEDITConfigHook = [] { EditorSaveLEVELEDITConfig(); };
  AddRecentFilesHook = EditorAddRecentFiles;
  ResetEditorForNewSceneHook = ResetUndoAndEditLog;
  ProbeKeyHeldHook = [](int key) { return key >= 0 && key < EDIT_KEYS ? TabKeys[key] : 0; };
  UpscalePlainHook = [] { return TabKeys[KEY_LEFT_SHIFT] != 0; };
  ProbeViewHeightHook = [] { return RENDERY; };
  CreateNewTextureProbeHook = CreateNewTextureProbe;
  SceneQuotedTextHook = RSSQuotedText;
  InstallSceneFunctionRunner();
  InstallCloneBankHooks();
  ProcessCompressTexturesHook = EditorProcessCompressTextures;
  UpdateAddedSuperRenduHook = UpdateAddedSuperRendu;
  PendingTextureOperationHook = ApplyPendingTextureOperation;
  MediaPoolInstall();
  CacheVideoFreeHook = CacheVideoFree;
  FinetuneReloadHook = ReloadTexture11;
  TextureUtilsReloadHook = ReloadTexture11;
  InstallTextureScriptLoader(LoadTextureScriptPixels);
  ViewGeometryHook = [](int* viewWidth, int* barHeight) {
    *viewWidth = RENDERX;
    *barHeight = SIZE_FILEBAR_H;
  };
  WarpMouseHook = WarpMouse;
  BeforeSaveHook = SprayBeforeSave;

  // The view, the undo step and the texture strip.
  DrawGridHook = DrawGrid;
  AltDOFrameHook = AltDOFrame;
  CameraFocusHook = [] {
    CameraPlacement();
    SetFocus();
  };
  TabContainersOnHook = ContextFilesbarON;
  TabContainersOffHook = ContextFilesbarOFF;
  InstallObjectRegionHooks();
  // The mapping window's area for the view.
  InstallMapperWindowHooks();
  BoneKeyShownHook = ShowBoneKey;
  AnimationStepHook = ANIM_Play;
  Tag2SetDownDrawArtefactHook = HeightFilterDrawFlags;
  GenereCerclesHook = GenereCerclesBuild;
  DrawEdgesColourHook = [](CObject3D* o, float r, float g, float b) { DrawEdgesObj(o, r, g, b, 0); };
  LightParamCHook = LightParamC;
  InstallUndoHooks();
  // Whole-scene scaling makes the trees again at their new size.
  InstallVegetalGenerator();
  // Each metaball made from objects is one undo step.
  MetaballUndoHook = backup_undo;
  SetEnablingStateToolBarHook = SetEnablingStateToolBar;
  InitTRenderTexturesHook = TRenderTexturesRebuild;
  TextureStripShownHook = TextureStripShownSwitch;
  InitTRenderTexturesStartHook = [] { InitTRenderTexturesStart(); };
  DrawVegetauxShadowMapsandLightmapsHook = DrawVegetauxShadowMapsandLightmapsOf;
  // The scene calculation reports through the calculation window.
  SetProgressBar1Hook = SetProgressBar1C;
  SetProgressBar2Hook = SetProgressBar2C;
  SetProgressBar3Hook = SetProgressBar3C;
  SetResultInfosHook = SetResultInfosC;

  // The scene tabs: the script table, the default script, the rest state after
  // a load, the mouse pass and the panel items.
  TranslateTableHook = []() -> const TranslationVars* { return Translate; };
  // The object built-ins: the texture window's selection, the rule lines'
  // object dropped with it, and the play compile mode a drive-file run asks for.
  SCRIPT_OBJECTS_HOOKS.TextureWindowSlot = TextureFromWindowTexture;
  SCRIPT_OBJECTS_HOOKS.CopySelected = CopySelected;
  RegisterRuleLinesDrop();
  // The physics built-ins: the navigation proxies the play start found, and the
  // prop bodies of added objects that any family releases.
  SCRIPT_PHYSICS_HOOKS.AddedNavigation = [](int n) { return n >= 0 && n < 8192 ? navMeshAdded[n] : -1; };
  SCRIPT_PHYSICS_HOOKS.MoveAgainstWorld = PhysicCollisionFastWorld;
  RegisterPhysicsDrop();
  // The world built-ins: the editor's orbit eye and focus under the play view,
  // the play clock, the wait cursor, the editor's view drawn once, and the
  // current tab's containers put back.
  SCRIPT_VIEW_HOOKS.OrbitEye = SetCamera;
  SCRIPT_VIEW_HOOKS.FocusObject = SetFocusAS;
  SCRIPT_WORLD_HOOKS.TimeGetPlay = TimeGetPLAY;
  SCRIPT_WORLD_HOOKS.Wait = POK_WAIT;
  SCRIPT_WORLD_HOOKS.EndWait = POK_ENDWAIT;
  SCRIPT_WORLD_HOOKS.UpdateView = [] { UpdateFrame(false); };
  SCRIPT_WORLD_HOOKS.ShowPlayParameters = ShowPlayParameters;
  SCRIPT_WORLD_HOOKS.ShowBoneKey = ShowBoneKey;
  InstallAnimationHooks();
  RegisterBufferLockDrop();
  SCRIPT_WORLD_HOOKS.DefaultContainers = [] {
    Render.SetTextureContainer(RenderDefaultTextureContainer);
    Render.SetLightmapContainer(RenderDefaultLightmapContainer);
    Render.lightmaps = RenderDefaultLightmaps;
  };
  // The scene and data built-ins: open tabs lent as secondary scenes, the
  // deferred textures of every scene, and the table and mode slot scripts compile in.
  SCRIPT_DATA_HOOKS.LoadInEditor = SecondarySceneLoadInEditor;
  SCRIPT_DATA_HOOKS.AttachProgram = UpdateScriptPtrSecondarySceneLoadInEditor;
  SCRIPT_DATA_HOOKS.DeferringProcessing = DeferringProcessing;
  SCRIPT_DATA_HOOKS.Table = TranslateTable;
  SCRIPT_DATA_HOOKS.Classes = []() -> const TranslationClass* { return ClassPlayRender; };
  SCRIPT_DATA_HOOKS.PlayActual = ANIM_PlayActual;
  SCRIPT_DATA_HOOKS.MainProgram = [] { return AnimProg; };
  // The command lines scene scripts collect, and what their scene clean empties of the editor.
  SCRIPT_DATA_HOOKS.RunCommandLine = [](const char* line, QEL* scene) { script_command_scene_script(line, scene); };
  SCRIPT_DATA_HOOKS.ResetGenerationParameters = [] { PGActif.style = PGActif.application = 0; };
  SCRIPT_DATA_HOOKS.EmptyUndoAndEditLog = ResetUndoAndEditLog;
  SCRIPT_DATA_HOOKS.ResetEditorPicks = [] {
    SCENE_CALCULATED = 0;
    lastWO = lastsWO = -1;
    VEGETAL_SELECTED = -1;
  };
  SCRIPT_DATA_HOOKS.FreeReplicateObject = [] {
    ScriptReleaseObject(&Scene, -1, -1, ReplicateAdded);
    ReplicateAdded = nullptr;
  };
  // Play's per-frame methods run on the acting scene; its start and stop reset the main scene's.
  ProcessAddedMethodsHook = [] { ProcessAddedMethods(ActualScene ? ActualScene : &Scene); };
  ResetNbTexsSceneHook = [] { ResetNbTexsScene(&Scene); };
  SCRIPT_DATA_HOOKS.CompileMode = [] {
    return int(AnimProg ? AnimProg->compile_mode : ScriptPlayCompileMode(SCRIPT_PROG_USE_BYTECODE));
  };
  SCRIPT_WORLD_HOOKS.ResetBrush = InitBrushManiaScripts;
  SCRIPT_WORLD_HOOKS.ResetGlow = [] { MEGA_GLOW = MEGA_GLOW_FOCUS = -1; };
  // The modelling built-ins: where generated objects go, the shaping path and
  // the window of a refused script's messages.
  SCRIPT_MODELLING_HOOKS.GenerateParameters = ProcessGenerateParameters;
  SCRIPT_MODELLING_HOOKS.ShapingPath = []() { return &SHAPING; };
  SCRIPT_MODELLING_HOOKS.ErrorInScript = [](const char* text) {
    snprintf(str_Attention, sizeof str_Attention, "%s", text);
    POK_ERRORINSCRIPT();
  };
  // Side-panel scripts call the scene scripts' mesh built-ins; the meshes reach
  // the banks and the frame's buffer refresh.
  PanelTableHook = FilledPanelTable;
  SCRIPT_MESHES_HOOKS.BankSlot = [](int k) -> CObject3D** { return k < 4 ? &Bank_Object[k] : &ReplicateAdded; };
  SCRIPT_MESHES_HOOKS.UpdateAddedBuffer = UpdateVertexBufferAdded;
  RegisterCurrentObjectDrop();
  // The brush starts afresh with every played script.
  INITBRUSHMANIASCRIPTSHook = InitBrushManiaScripts;
  // The script image slots are cleared at play start and freed at its stop.
  ScriptInstallImageHooks();
  InstallScriptThreadHooks();
  InstallObjectMethodHooks();
  ScriptSearchRestartTimerHook = [] {
    TimeInit();
    LEVELEDIT_TIME_DT = 1.0f;
  };
  ScriptInstallFileHooks();
  ScriptResetFrameTimerHook = TimeInit;
  ScriptInstallLinkedListHooks();
  if (const char* mode = getenv("VELMORA_SCRIPT_MODE")) SCRIPT_PLAY_MODE_OVERRIDE = ScriptModeFromName(mode);
  ResetScriptAnimationHook = ResetScriptAnimation;
  ResetToolBarAndFunctionsHook = ResetToolBarAndFunctions;
  onInteractionsHook = onInteractions;
  SetPanelItemHook = SetPanelItem;
  ReleasePanelItemButtonsHook = ReleasePanelItemButtons;

  // The view's flat triangles go to the ground grid's batch.
  TriFlatBatchHook = [] { return triflatvb; };

  // The placing tools under the mouse, run by the view's placing pass.
  AddSegmentHook = AddSegment;
  AddPetOnFaceHook = AddPetOnFace;
  DrawSillyReplicateHook = DrawSillyReplicate;
  DrawImpostorHook = DrawImpostor;
  DrawImpostorQuadHook = DrawImpostorQuad;
  DrawInflateHook = DrawInflate;
  PoseAddedDrawHook = PoseAddedDraw;

  // A right click in the view shows the context menu of the chosen type (or
  // the scene module's) at the pointer, until it closes.
  ViewContextMenuHook = setContextMenu;
  // The panels' live texts: the status line, the play clock, the scene script
  // and its functions for the completion list.
  PanelStatusLineHook = [] { return (const char*)str_comment_velmora; };
  PanelPlayTimeHook = TimeGetPLAY;
  PanelSceneProgramHook = [] { return AnimProg; };
  EDIT_HOOKS.FunctionsSecondaryScene = FunctionsSecondaryScene;
  // The text editor and the options panel free the secondary scenes not in use.
  EDIT_HOOKS.ClearSecondaryScenes = ClearSecondaryScenes;
  // A compile empties the run-time errors every tab keeps.
  EDIT_HOOKS.ClearDebugBeforeCompile = ClearDebugBeforeCompile;
  // The public values panel names the script effects and tunes their parameters.
  EDIT_HOOKS.PublicEffectName = ScriptPublicEffectName;
  EDIT_HOOKS.PublicEffectSetVector = ScriptPublicEffectSetVector;

  // The animation, script-option and attribute panels reach the key-frame
  // tools, the script slots and the attribute edits.
  AnimPanelSlots& anim = ANIM_PANEL_SLOTS;
  anim.GetKey = ANIM_GetKey;
  anim.SetNbFrames = ANIM_SetNbFrames;
  anim.Start = ANIM_Start;
  anim.Interpol = ANIM_Interpol;
  anim.InterpolCamera = ANIM_InterpolCamera;
  anim.InterpolKeyMorph = ANIM_InterpolKeyMorph;
  anim.ResetObject = ANIM_ResetObject;
  anim.ResetCamera = ANIM_ResetCamera;
  anim.ResetObjectStart = ANIM_ResetObjectStart;
  anim.SetKey = ANIM_SetKey;
  anim.SetKeyKey = ANIM_SetKeyKey;
  anim.SetMorphKey = ANIM_SetMorphKey;
  anim.SetCameraKey = ANIM_SetCameraKey;
  anim.SetTargetKey = ANIM_SetTargetKey;
  anim.ResetThisKey = ANIM_ResetThisKey;
  anim.ResetAll = ANIM_ResetAll;
  anim.Shape = ANIM_Shape;
  anim.ToShape = ANIM_ToShape;
  anim.ShapeOr = ANIM_ShapeOr;
  anim.ShapeCamera = ANIM_ShapeCamera;
  anim.ShapeTarget = ANIM_ShapeTarget;
  anim.SmoothAllLoop = ANIM_SmoothAllLoop;
  anim.SmoothAll = ANIM_SmoothAll;
  anim.LinearAll = ANIM_LinearAll;
  anim.Repeat = ANIM_Repeat;
  anim.StartScriptAnim = StartScriptAnim;
  anim.StopScriptAnim = [] { StopScriptAnim(); };
  anim.UploadClipboard = UploadClipboard;
  anim.PushTextEditor = PushTextEditor;
  anim.PopTextEditor = PopTextEditor;
  anim.ModifySelectedWOAttributes = ModifySelectedWOAttributes;
  anim.ModifySelectedWOEnv = ModifySelectedWOEnv;
  anim.scriptCheck = &SCRIPT_CHECK;
  anim.animProg = &AnimProg;
  anim.animProgCompiled = &init_anim_prog;
  anim.scriptInfos = SCRIPT_INFOS_MISC;
  anim.sceneCalculated = &SCENE_CALCULATED;
  anim.worldSeen = &anbwo;
  anim.addedSeen = &anbwoadd;
  EDIT_HOOKS.ChangePanelScriptOptions = ChangePanelScriptOptions;
  // The attribute dialogs show the selection's information text.
  AttributesInfosHook = GetSelectedObjectInfos;
  // The dialogs' model import and image loading.
  InstallModelIOHooks();

  // The main menu bar, built at the window's opening and at every refresh.
  SetScriptMainMenuHook = setScriptMainMenu;

  // The key tools shape keys along the modelling tools' path.
  AnimShapingPath = &SHAPING;
  // Each scene tab keeps its own path.
  AddSceneOngletPart({ShapingTabBytes(), SaveShapingTab, LoadShapingTab});
  // And its rule-line state of the scripts.
  AddSceneOngletPart({RuleLinesTabBytes(), SaveRuleLinesTab, LoadRuleLinesTab});
  AddSceneOngletPart({TagsTabBytes(), SaveTagsTab, LoadTagsTab});
  // And the play camera's state with the world built-ins' own.
  AddSceneOngletPart({ViewTabBytes(), SaveViewTab, LoadViewTab});
  AddSceneOngletPart({ScriptFilesTabBytes(), SaveScriptFilesTab, LoadScriptFilesTab, ReleaseScriptFilesTab});
  AddSceneOngletPart({WorldTabBytes(), SaveWorldTab, LoadWorldTab});
  AddSceneOngletPart({MediaTabBytes(), SaveMediaTab, LoadMediaTab});
  // And the recognition state of their strokes.
  AddSceneOngletPart({RecgTabBytes(), SaveRecgTab, LoadRecgTab});
  AddSceneOngletPart({PlaybackTabBytes(), SavePlaybackTab, LoadPlaybackTab, ReleasePlaybackTab});
  // The script file controls open the texture browsers' folder.
  SCRIPT_MEDIA_HOOKS.TexturesFolder = [](char* out, int size) {
    snprintf(out, (size_t)size, "%s", current_path_textures);
  };
  SCRIPT_MEDIA_HOOKS.HidePanels = [] { SIZE_RIGHT_WINDOW = 0; };
  // The sound and music built-ins' owner tabs, and the play's sound passes.
  SCRIPT_MEDIA_HOOKS.CurrentTab = [] { return NUM_SCN_ONGLETS; };
  SCRIPT_MEDIA_HOOKS.ActiveTab = [] { return NUM_SCN_ONGLETS_ACTIVE; };
  InstallScriptSoundHooks();
  AddSceneOngletPart({SoundTabBytes(), SaveSoundTab, LoadSoundTab, ReleaseSoundTab});
  // The scripts' path graph with its save slots.
  AddSceneOngletPart({AstarTabBytes(), SaveAstarTab, LoadAstarTab});
  // The brush and environment sphere of the scripts, and their current object.
  AddSceneOngletPart({BrushTabBytes(), SaveBrushTab, LoadBrushTab});
  AddSceneOngletPart({CurrentObjectTabBytes(), SaveCurrentObjectTab, LoadCurrentObjectTab});
  // Their volumes, metaball set and iso-surface state, which own their grids and meshes.
  AddSceneOngletPart({VolumesTabBytes(), SaveVolumesTab, LoadVolumesTab, ReleaseVolumesTab});
  AddSceneOngletPart({MetaballsTabBytes(), SaveMetaballsTab, LoadMetaballsTab, ReleaseMetaballsTab});
  AddSceneOngletPart({SurfacesTabBytes(), SaveSurfacesTab, LoadSurfacesTab, ReleaseSurfacesTab});
  // Their script threads (a closed tab's are stopped and joined) and searches.
  AddSceneOngletPart(
      {ScriptThreadsTabBytes(), SaveScriptThreadsTab, LoadScriptThreadsTab, ReleaseScriptThreadsTab});
  AddSceneOngletPart(
      {ScriptSearchesTabBytes(), SaveScriptSearchesTab, LoadScriptSearchesTab, ReleaseScriptSearchesTab});
  // And the physics settings of their scripts.
  AddSceneOngletPart({PhysicsTabBytes(), SavePhysicsTab, LoadPhysicsTab});
  // And their 2D worlds, current 2D body and base frame.
  AddSceneOngletPart({Physics2DTabBytes(), SavePhysics2DTab, LoadPhysics2DTab, ReleasePhysics2DTab});
  // Pastes land where they were copied, moved by the creation point.
  PasteCreationPointHook = CreationPoint;
  // So do the copies of the replications.
  ReplicationBaseHook = ProcessGenerateParameters;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = kit::CheckCommandLine(argc, argv, kUsage, stdout, stderr);
  if (status >= 0) return status;
  KeepLargeBlocksInHeap();
  InstallHooks();
  // Before the shell reads the drive file, which parses the lines at once.
  RegisterEditorDriveKinds();
  RegisterDialogControllers();
  return VelmoraMain(argc, argv);
}
