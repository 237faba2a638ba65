// The text form of FBX: token and line helpers, the section readers that fill
// the document (FBX) and the interchange model, the take and key readers, and
// the line loop that hands each section to its reader.
#pragma once

#include <stddef.h>  // Required for: size_t
#include <stdio.h>   // Required for: FILE

#include "foundation/list.h"
#include "foundation/matrix.h"
#include "foundation/vector.h"

class BASIC3D;
struct ANM;
struct FBXModel;

enum {
  FBX_LINE = 1025,   // a line buffer: 1024 characters and the end
  FBX_TOKEN = 1025,  // a word or token buffer; longer words are cut
  FBX_MAX_NUMBERS = 16777216,  // numbers kept from one array
  FBX_MAX_CORNERS = 4096,      // corners of one polygon; longer ones are skipped
  FBX_UV_SLOTS = 32,           // distinct texture coordinates at one control point
};

// Memory that the mesh objects of an image may take: this much a byte of the
// image plus a base; the meshes past it are dropped with a log line.
constexpr long long FBX_MESH_BYTES_PER_BYTE = 64;
constexpr long long FBX_MESH_BYTES_BASE = 8ll << 20;

// Set by the number readers on an array written with '*' (the 2013 layout);
// cleared when a mesh section begins.
extern unsigned char version2013;
// Result buffer of the quoted-text helpers.
extern char fbx_str_sname[FBX_LINE];

// The text of a model's id (the text before the first comma of its opening
// line) is kept right after the first FBX_NAME characters of its name.
char* FBXIdText(FBXModel& model);

// A whitespace-delimited word (cut at FBX_TOKEN - 1 characters, the delimiter
// left unread): false at end of file with no word.
bool FBXReadWord(FILE* f, char* word);
// A line of at most 1024 characters: false at end of file.
bool FBXReadLine(FILE* f, char* line);

// Token readers: 1 when the token read is a number (it holds a digit, '-' or
// '.'; int_get: a digit or '-'), else 0. End of file ends the token.
int float_get(FILE* f, char* token);
int int_get(FILE* f, char* token);
int float_get_AZ(FILE* f, char* token);

// The three numbers after the third-last comma of a line; (0, 0, 0) with fewer commas.
CVector FBXExtractVector(const char* line);
// 16 numbers into m->m[0..15]: 1 after the sixteenth, 0 at the first token that
// is not a number (the elements read so far stay).
int FBXReadMatrix(FILE* f, CMatrix* m);

// In place: removes tabs, line breaks, spaces and '"' and cuts at the first ','.
void str_cleancnx(char* text);
// The same, keeping the spaces.
void str_cleancnx_cl(char* text);
// The position just after the first place in str where text begins, or -1.
int str_cmp_match_ofs(const char* str, const char* text);
// The text between the first pair of double quotes, in fbx_str_sname; null without a pair.
char* str_return_guillemet(const char* text);
// The text between the next pair of double quotes of the current line, in
// fbx_str_sname; empty when the line ends first.
char* getfilename(FILE* f);

// Section readers: each is called with the file just after the section's
// opening line and with that line.
void FBXReadMesh(BASIC3D* model, FILE* f, const char* line);
void FBXReadLimb(BASIC3D* model, FILE* f, const char* line);
void FBXReadTexture(BASIC3D* model, FILE* f, const char* line);
int FBXReadCluster(BASIC3D* model, FILE* f, const char* line);
void FBXReadConnections(BASIC3D* model, FILE* f, const char* line);
void FBXReadPose(BASIC3D* model, FILE* f, const char* line);

// Takes: the take table of the model and the key lists of the limb models.
void FBXReadTakes(BASIC3D* model, FILE* f, const char* line);
void FBXReadTake(BASIC3D* model, FILE* f, const char* line);
void FBXReadModelTake(BASIC3D* model, FILE* f, const char* name);
void FBXReadModelTakeChannel(BASIC3D* model, FILE* f, FBXModel* m, int kind);
void FBXReadModelTakeChannelKeys(BASIC3D* model, FILE* f, FBXModel* m, CList<ANM>* keys, float* value,
                                 const char* text);
void FBXReadVoidModelTakeChannelKeys(FILE* f);
void LOGANM(CList<ANM>* keys);

// The line loop of a text file: sections "Objects:", "Relations:" and the
// readers above, into FBX (which must be set) and the model. Sets *sawCluster
// when a cluster was read.
void FBXReadTextSections(BASIC3D* model, FILE* f, bool* sawCluster);
// The same over a memory image (read through fmemopen), with the mesh objects
// held to the image's size: false when the image cannot be opened.
bool FBXReadTextMemory(BASIC3D* model, const void* data, size_t size, bool* sawCluster);
