// Renaming of the Android player project after an application and an
// organisation: file contents, file names and folder names, walked through
// directory descriptors so that no symbolic link is ever followed.
#pragma once

#include <string>

// The placeholders the player project is written for.
extern const char* const kApkAppPlaceholder;  // "QELPlayerBuild"
extern const char* const kApkOrgPlaceholder;  // "Company"

// Byte substitution: at each position the application placeholder is tried
// first, then the organisation one; matches never overlap and emitted text is
// not scanned again. Zero bytes pass through.
std::string ApkSubstitute(const std::string& in, const std::string& app, const std::string& org);

// Deepest folder level the walk enters below its start.
constexpr int kApkRenameMaxDepth = 64;

// Renames everything below the folder descriptor dirfd: every regular file's
// bytes and name, and folders named exactly like the application placeholder.
// Symbolic links are left alone (neither read, renamed nor entered). A file that
// cannot be read or written is left as it was and the walk goes on. Returns the
// number of failures (unreadable or unwritable entries, folders too deep).
int RenameApkProjectAt(int dirfd, const std::string& app, const std::string& org);
// The same from a folder path; a path that is not an openable folder (or is a
// link) counts as one failure.
int RenameApkProject(const char* folder, const std::string& app, const std::string& org);

// Writes bytes to the file name inside the folder descriptor under a temporary
// name, renamed over the name only once complete. A link at the name is
// replaced, never followed. False on any failure, nothing left behind.
bool WriteFileAt(int dirfd, const char* name, const std::string& bytes);
// Reads a regular file inside the folder descriptor without following a link.
bool ReadFileAt(int dirfd, const char* name, std::string* bytes);
// Opens the folder path below dirfd one component at a time, following no link;
// with create, missing components are made with mode 0700. -1 on failure.
int OpenFolderAt(int dirfd, const std::string& relative, bool create);
