// The dialog bridges of the numbered commands: scene and export browsers, the
// recent files, choice and value dialogs, the settings dialog, the text-entry
// dialog's modes and the dialogs shown with or without a preparation message.
// Each opens its controller's window as bridges.h says; while the controller
// is missing it takes its least form, described with each bridge here.
#pragma once

// 0 while the settings dialog is open; SettingsC sets it non-zero.
extern int exit_settings;
// 1 while the landscape dialog is open; LandC clears it.
extern int LandDialog;

// Scene browsers ("loadqel" sent reset, "saveqel" sent setthumb and showing
// QEL_FILENAME in FileName after reload) and the new-scene dialog ("newqel").
// Least forms: with a path answer (one that fits command_str): command_str
// = the path and command_act = 41 (LoadC: load it), 46 (SaveC: save there) or
// 42 (NewC: a new scene). Closed: command_act and command_str stay.
void LoadC();
void SaveC();
void NewC();
// Recent file k (1 to 10): when its text holds 2 characters or more,
// command_str = the path and command_act = 41, and true; otherwise (an entry
// of 0 or 1 characters, or k out of range) nothing changes, false.
bool RecentFileC(int k);

// The export browsers ("export0" to "export2", the export table applied, an
// empty FileName, the title title_export_window). Least forms: with a path
// answer, command_str = the path and command_act = 47; the export then runs
// in the format export_file_format the command chose. Closed: nothing
// changes.
void Export0C();
void Export1C();
void Export2C();

// Choice and value dialogs (GeneratedC copies PGActif into PGEdit first).
// Least forms: a value answer gives choice_value = the value and
// RETURNOFTHEREVENANT = 1; otherwise choice_value = 0 and RETURNOFTHEREVENANT
// = 2. GeneratedC is the generator parameters, CloudsC the clouds (its OK
// action is what builds obj_generated), ScaleC the value dialog titled with
// choicevalue_str, LenghtC the length.
void GeneratedC();
void CloudsC();
void ScaleC();
void LenghtC();

// The settings dialog (sent set); least form: closes at once,
// exit_settings = 1.
void SettingsC();

// Dialogs shown with their message (the text-entry modes with setParam:, the
// list and others with set or run, the general view reloading its tables
// tableWO and tableADD). Least forms: each records its call, uses up the next
// queued answer, if any, and answers closed.
void ChangeIndexC();
void MetaC();
void ImporterC();
void ImporterBankC();
void CommentC();
void ScriptEditC();
// The same with the text the dialog shows (sent with set:).
void CommentC(const char* text);
void ScriptEditC(const char* text);
void ListMeshesC();
void GeneralViewC();
void SprayC();
void GreenC();
void AboutC();
void InsideQELC();
void UpdateDataC();
void SelectNamesC();
void addSelectNamesC();
void addSelectNamesStrictC();
void addSelectByScriptC();
void addSelectByScriptLessC();
void SelectTextureC();
void addSelectTextureC();
void SetBaseNameC();
void QuickSetOfScriptC();
void addSetNamesC();
void addAddScriptC();
void ScalingXYZC();
void ObjCooRotC();
void DimensionsC();
// Closed as above, each with the flag its waiting caller reads: the shader
// browser sets finish_loadsave = -1; the sculpt dialog (a choice dialog)
// RETURNOFTHEREVENANT = 2 with choice_value = 0; the landscape dialog
// LandDialog = 0; the lighting calculation starts nothing.
void LoadSHADERSC();
void SculptValidateC();
void LandC();
void CalculateC();

// The text-entry dialog's other modes (setParam: with the mode).
void SetNamesC();
void TextureSortC();
void TextureREFC();
void TextureTagC();
void BrokenC();
void NavMeshTextureC();
void SetPivotNameC();

// Dialogs with an argument or a preparation message; least form: closed.
void DynLightParam1C(int n);
void DynLightParam2C(int n);
void SetColorC(int mode);
void DebugTextC(const char* text);
void WalkPosesC();
void Cutting3X3C();
void PlumeC();
void MeshImpC();
void MeshImpSC();
void FlattenC();
// Least forms with the flag's closed value: ReflectC endappreflect = 1,
// TessRoundC TessRoundDialog = 0, ParamsValueDLC ParamsValueDialog = 0,
// TessBumpC TessBumpDialog = 0, OverwriteSaveC overwrite_result = -1.
void ReflectC();
void TessRoundC();
void ParamsValueDLC();
void TessBumpC();
// The overwrite confirmations: overwrite_param = 46 (save the scene) or 47
// (export); closed, nothing follows.
void OverwriteC();
void OverwriteExportC();
void OverwriteSaveC();
// The value dialog of the highlight generator (as ScaleC).
void GenHighlightC();

// Dialogs only shown; least form: closed.
void ShapedC();
void GenerateHazardMorphC();
void PokeVerticeC();
void DumpBump3DC();
void FractalC();
void PopulatedC();
void ScalingMappingC();
void EquationC();
void ProceduralC();
void PMeshesC();
void DisplaceC();
void GridC();
void WarpC();

// The texture modifier's other openings: reloadInfos's selectnull, and the
// modifier without a mode; no caller in the editor.
void TEXModifierReloadInfosC();
void TEXModifierReloadC();
