// Script discovery, web, download and wait functions.
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: free()
#include <unistd.h>  // Required for: usleep()

#include "net/netscript.h"
#include "net/udp.h"
#include "net/web.h"
#include "script/execute.h"
#include "script/program.h"

namespace {

const char kLobby[] = "party/party.php";
const char kMarker[] = "VELMORA";

// Whole 16-byte entries of a discovery list that fit the variable.
int CopyList(Variable* args, Program* program, bool names) {
  Fonction* fn = NetScriptRunning(program);
  Variable* v = fn && args[0].text ? fn->QuelleVar(args[0].text) : nullptr;
  if (!v || v->type != VAR_STRING) return -1;
  const int room = v->text && v->size > 0 ? v->size / UDP_ENTRY : 0;
  return BroadcastClient.CopyList(reinterpret_cast<char(*)[UDP_ENTRY]>(v->text), room, names);
}

// A lobby query with the user name of args[0]; -1 without a web host.
int LobbyQuery(const char* format, const char* user, bool parse, const char* str, int sizeline) {
  if (!WEBHOST[0]) return -1;
  char name[WEB_TEXT], query[WEB_TEXT + 128];
  if (!WEBEncodeName(user ? user : "", name, sizeof name)) return -1;
  snprintf(query, sizeof query, format, name);
  if (!WEBQueryRequest(WEBHOST, kLobby, query)) return -1;
  if (!parse) return 0;
  return WEBTreatString(kMarker, str ? str : "", sizeline);
}

}  // namespace

int script_netbroadcast(Variable*, Program*) {
  Broadcasting.Init("INIT");
  return 0;
}

int script_netbroadcast_setname(Variable* args, Program*) {
  snprintf(Broadcasting.ownName, sizeof Broadcasting.ownName, "%s", args[0].text ? args[0].text : "");
  return 0;
}

int script_netbroadcastclient(Variable*, Program*) {
  BroadcastClient.Init("GET");
  return 0;
}

int script_netbroadcastend(Variable*, Program*) {
  Broadcasting.Free();
  return 0;
}

int script_netbroadcastclientend(Variable*, Program*) {
  BroadcastClient.Free();
  return 0;
}

int script_netgetbroadcast(Variable* args, Program*) {
  const char* address = BroadcastClient.Ok();
  if (address) NetCopyText(&args[0], address);
  return 0;
}

int script_netgetallbroadcast(Variable* args, Program* program) {
  return CopyList(args, program, false);
}

int script_netgetallbroadcast_names(Variable* args, Program* program) {
  return CopyList(args, program, true);
}

int script_web_register_name_create(Variable* args) {
  return LobbyQuery("SETIP=1&GETIPS=1&DELIP=0&CREATE=1&NAME=%s", args[0].text, true, args[1].text, args[2].ival);
}

int script_web_register_name(Variable* args) {
  return LobbyQuery("SETIP=1&GETIPS=1&DELIP=0&CREATE=0&NAME=%s", args[0].text, true, args[1].text, args[2].ival);
}

int script_web_update_list(Variable* args) {
  return LobbyQuery("SETIP=0&GETIPS=1&DELIP=0&CREATE=0&NAME=%s", "WWW", true, args[0].text, args[1].ival);
}

int script_web_unregister_name(Variable* args) {
  return LobbyQuery("SETIP=0&GETIPS=0&DELIP=1&CREATE=0&NAME=%s", args[0].text, false, nullptr, 0);
}

int script_web_request(Variable* args) {
  if (!args[0].text || !args[1].text || !args[2].text || !args[3].text) return -1;
  if (!WEBQueryRequest(args[0].text, args[1].text, args[2].text)) return -1;
  return WEBTreatStringOwner(args[3].text, args[4].text ? args[4].text : "", args[5].ival);
}

int script_web_request_basic(Variable* args) {
  if (!args[0].text || !args[1].text || !args[2].text) return -1;
  if (!WEBQueryRequest(args[0].text, args[1].text)) return -1;
  return WEBTreatStringOwner(args[2].text, args[3].text ? args[3].text : "", args[4].ival);
}

int script_web_public_ip(Variable* args) {
  Fonction* fn = function_in_execution;
  Variable* v = fn && args[0].text ? fn->QuelleVar(args[0].text) : nullptr;
  if (!v) return -1;
  if (v->type == VAR_STRING) NetCopyText(v, PublicIP);
  return 0;
}

int script_download_file(Variable* args, Program*) {
  Fonction* fn = function_in_execution;
  Variable* v = fn && args[2].text ? fn->QuelleVar(args[2].text) : nullptr;
  if (!v || v->type != VAR_STRING) return -1;
  if (!args[0].text || !args[1].text) return 0;
  int size = 0;
  unsigned char* data = DownloadFileWEB(args[0].text, args[1].text, &size);
  if (v->owns && v->size > 0) free(v->text);
  v->text = reinterpret_cast<char*>(data);
  // The download ends its bytes with a zero.
  v->size = data ? size + 1 : 0;
  v->owns = 1;
  return size;
}

int script_join(Variable*, Program* program) {
  if (!program) return 1;
  int sum = 0;
  for (int i = 0; i < PARALLEL_SLOTS; i++) sum += program->parallel_running[i].load();
  return sum == 0 ? 1 : 0;
}

int script_sleep(Variable* args) {
  int ms = args[0].ival;
  while (ms > 0) {
    const int step = ms > 500 ? 500 : ms;
    usleep(useconds_t(step) * 1000);
    ms -= step;
  }
  return 0;
}
