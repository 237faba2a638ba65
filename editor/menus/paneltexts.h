// The live texts of the information, options, bones and help panels, the
// routines that rewrite them every frame and the number forms they print.
#pragma once

enum {
  PANEL_TEXT_SIZE = 512,
  PANEL3_LINES = 22,
  HELP_TEXTS = 14,
  SBOOK_SIZE = 4352,
  SBOOK_LIMIT = 4096,
  SECONDARY_SCENE_TEXT_SIZE = 65536,
  COUNT_TEXT_SIZE = 256,
  TREE_JOINT_OBJECTS = 8192,
};

// "Informations": the rows' texts and the pieces they are made of.
extern char PANEL1_nbwo[PANEL_TEXT_SIZE], PANEL1_nbtex[PANEL_TEXT_SIZE], PANEL1_selected[PANEL_TEXT_SIZE];
extern char PANEL1_posbound[PANEL_TEXT_SIZE], PANEL1_nbfacesselected[PANEL_TEXT_SIZE], PANEL1_obj[PANEL_TEXT_SIZE];
extern char PANEL1_twice[PANEL_TEXT_SIZE], PANEL1_wo[PANEL_TEXT_SIZE], PANEL1_wof[PANEL_TEXT_SIZE];
extern char PANEL1_woadd[PANEL_TEXT_SIZE], PANEL1_woaddf[PANEL_TEXT_SIZE], PANEL1_txt1[PANEL_TEXT_SIZE];
extern char PANEL1_txt2[PANEL_TEXT_SIZE], PANEL1_txt3[PANEL_TEXT_SIZE], PANEL1_txt31[PANEL_TEXT_SIZE];
extern char PANEL1_txtSC[PANEL_TEXT_SIZE], PANEL1_txt55[PANEL_TEXT_SIZE], PANEL1_macro[PANEL_TEXT_SIZE];
extern char PANEL1_txt617[PANEL_TEXT_SIZE], PANEL1_txt5[PANEL_TEXT_SIZE], PANEL1_txt5b[PANEL_TEXT_SIZE];
extern char PANEL1_txt4[PANEL_TEXT_SIZE];
extern char PANEL1_nblm[PANEL_TEXT_SIZE], PANEL1_position[PANEL_TEXT_SIZE], PANEL1_bounds[PANEL_TEXT_SIZE];
extern char PANEL1_inforenderer[PANEL_TEXT_SIZE], PANEL1_sels[PANEL_TEXT_SIZE], PANEL1_txt616[PANEL_TEXT_SIZE];
// The tree key and node the bones update leaves for the next full update.
extern char PANEL1_nodetree[PANEL_TEXT_SIZE];
// "Contextual Informations": the selection report.
extern char sbook[SBOOK_SIZE];
// Calls since the last full update, full updates since the last report, the
// smoothed frame rate and the core count (-1 until read).
extern int compteur_panel1, count_sbook;
extern float FPS_;
extern int nCPU;

// "Options Viewer".
extern char PANEL2_infodecalage[PANEL_TEXT_SIZE], PANEL2_infoacidulae[PANEL_TEXT_SIZE];
extern char str_secondary_scene[SECONDARY_SCENE_TEXT_SIZE];
extern int count_panel2;

// "Keyboard shortcuts": the help text of the editing mode, one line a row.
extern char PANEL3_infos[PANEL3_LINES][PANEL_TEXT_SIZE];

// "Bones Edit" and "Bones and Props".
extern char PANEL4_info[PANEL_TEXT_SIZE], PANEL4_info2[PANEL_TEXT_SIZE], PANEL4_info3[PANEL_TEXT_SIZE];
extern char PANEL4_info4[PANEL_TEXT_SIZE], PANEL4_info5[PANEL_TEXT_SIZE], PANEL4_info5X[PANEL_TEXT_SIZE];
extern char PANEL4_info6[PANEL_TEXT_SIZE], PANEL4_info7[PANEL_TEXT_SIZE], PANEL4_info8[PANEL_TEXT_SIZE];
extern char PANEL4_info9[PANEL_TEXT_SIZE], PANEL4_info10[PANEL_TEXT_SIZE], PANEL4_info11[PANEL_TEXT_SIZE];

// The link tool the bones handlers have armed.
extern int TAG_ACTIVE_CREATELINK, TAG_ACTIVE_DELETELINK, TAG_ACTIVE_OPTIMIZE;
// Node ids of the four limb joints of the current tree, and per world object.
extern int Tree_elbow_L, Tree_elbow_R, Tree_knee_L, Tree_knee_R;
extern int aTree_elbow_L[TREE_JOINT_OBJECTS], aTree_elbow_R[TREE_JOINT_OBJECTS];
extern int aTree_knee_L[TREE_JOINT_OBJECTS], aTree_knee_R[TREE_JOINT_OBJECTS];

// Line `line` (0 to 21) of help text `text` (0 to 13); "" out of range.
const char* HelpTextLine(int text, int line);
// The help text ManagePanel3 shows in the current editing mode.
int HelpTextForMode();

// The joint numbers of the current world object's tree into its table entries.
void StoreTreeNamesAndNums();
// The joint numbers from the current world object's entries and node names.
void UpdateTreeNamesAndNums();

// Counts as the panels print them, each in its own 256-byte buffer.
const char* s1convert(int n);
const char* s2convert(int n);
const char* s3convert(int n);
const char* s4convert(int n);
// A picture's size in bytes at 4 bytes a pixel, and a byte count, in str_size_wh.
extern char str_size_wh[COUNT_TEXT_SIZE];
const char* strsize(int width, int height);
const char* strsize(double bytes);

// The prototypes ("float f(int a,vector v)") of the functions written in the
// script of secondary scene index (-1: the scene script), each ended by a NUL,
// as many whole ones as fit in size bytes; returns their count.
int FunctionsSecondaryScene(int index, char* buffer, int size);
