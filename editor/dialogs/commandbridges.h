// The dialog bridges of the numbered commands: scene and export browsers, the
// recent files, choice and value dialogs, the settings dialog and the dialogs
// whose OK actions are not built yet. Like the other bridges, each records its
// call and answers at once from the dialog answer queue, else closes.
#pragma once

// 0 while the settings dialog is open; SettingsC sets it non-zero.
extern int exit_settings;
// 1 while the landscape dialog is open; LandC clears it.
extern int LandDialog;

// Scene browsers. With a path answer (one that fits command_str): command_str
// = the path and command_act = 41 (LoadC: load it), 46 (SaveC: save there) or
// 42 (NewC: a new scene). Closed: command_act and command_str stay.
void LoadC();
void SaveC();
void NewC();
// Recent file k (1 to 10): when its text holds 2 characters or more,
// command_str = the path and command_act = 41, and true; otherwise (an entry
// of 0 or 1 characters, or k out of range) nothing changes, false.
bool RecentFileC(int k);

// The export browsers: with a path answer, command_str = the path and
// command_act = 47; the export then runs in the format export_file_format the
// command chose. Closed: nothing changes.
void Export0C();
void Export1C();
void Export2C();

// Choice and value dialogs: a value answer gives choice_value = the value and
// RETURNOFTHEREVENANT = 1; otherwise choice_value = 0 and RETURNOFTHEREVENANT
// = 2. GeneratedC is the generator parameters, CloudsC the clouds (its OK
// action is what builds obj_generated), ScaleC the value dialog titled with
// choicevalue_str, LenghtC the length.
void GeneratedC();
void CloudsC();
void ScaleC();
void LenghtC();

// The settings dialog: closes at once, exit_settings = 1.
void SettingsC();

// Dialogs that record their call and close (their OK actions are not built):
// each uses up the next queued answer, if any, and answers closed.
void ChangeIndexC();
void MetaC();
void ImporterC();
void ImporterBankC();
void CommentC();
void ScriptEditC();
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
