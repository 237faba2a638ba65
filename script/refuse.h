// Refusals of the built-in script functions: the shared messages, the first
// error of a run kept, the Overbounds message formatted per thread, and the
// index checks against a scene's object tables.
#pragma once

class QEL;

extern const char kScriptWorldOverpassed[];    // "Number of -World Objects- is overpassed."
extern const char kScriptAddedOverpassed[];    // "Number of -Additionnals- is overpassed."
extern const char kScriptNotInitialized[];     // "Parameters not initialized."
extern const char kScriptNotShader[];          // "Error not a shader."
extern const char kScriptShaderNotLoaded[];    // "Error shader not loaded."
extern const char kScriptNotBonesTree[];       // "Error not a bones tree."
extern const char kScriptNotReferenced[];      // "Function not referenced."
extern const char kScriptUnreferencedVar[];    // "Pointer to unreferenced variable."
extern const char kScriptPointerInvalid[];     // "Pointer is invalid."
extern const char kScriptNotOnThread[];        // "Not allowed on a script thread."

// Sets the pending message and the name it is blamed on, only when no error
// is pending: the first error of a run wins.
void ScriptRefuse(const char* name, const char* message);

// "Overbounds (name in running) index of [0..count]", with running the
// function being executed. Formatted into a per-thread buffer only when no
// error is pending, so a pending message is never rewritten.
void ScriptRefuseOverbounds(const char* name, long long index, long long count);
// The same with the running function's name given.
void ScriptRefuseOverboundsIn(const char* name, const char* running, long long index, long long count);

// True on a script thread: the thread starter marks its thread. Built-ins that
// draw, load, upload or switch the acting scene refuse there.
bool ScriptOnScriptThread();
void ScriptMarkScriptThread(bool on);
// On a script thread: "Not allowed on a script thread." under name (the first error
// kept), one "[script]" log line, and true; false elsewhere.
bool ScriptRefuseOnScriptThread(const char* name);

// 0 <= n < the scene's world (added) count; otherwise the table's message under
// name and false. A null scene refuses every index.
bool WorldIndexOk(const QEL* scene, int n, const char* name);
bool AddedIndexOk(const QEL* scene, int n, const char* name);
