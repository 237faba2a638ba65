// The scene scripts' networking built-ins: a session per script network slot
// with its queue of received messages, named values sent and received as
// 256-byte records, discovery, the web lobby, downloads and waits.
#pragma once

#include <stdint.h>

#include "foundation/list.h"  // Required for: CList

class Program;
class TCP;
struct RecvData;
struct Variable;

enum {
  NET_SCRIPT_SLOTS = 8,
  NET_MESSAGE_BYTES = 256,
  NET_MESSAGE_NAME = 16,
  NET_MESSAGE_VALUE = 232,
  // Messages a slot keeps waiting for the script; later ones are dropped.
  NET_QUEUED_MESSAGES = 65536,
};

// One message as the scripts send it and as a slot's queue keeps it.
struct NetMessage {
  int32_t kind;   // 0 int, 1 float, 2 int array, 3 float array, 4 text, 5 structures, -1 none
  int32_t count;  // 1 for int and float; elements for arrays; bytes for text
  char name[NET_MESSAGE_NAME];
  char value[NET_MESSAGE_VALUE];
};

// A received message, a node of list_pok[slot].
struct pok {
  NetMessage message;
};

extern TCP* snet[NET_SCRIPT_SLOTS];
extern int TAG_SNET[NET_SCRIPT_SLOTS];
extern CList<pok> list_pok[NET_SCRIPT_SLOTS];
// Guards list_pok between the session threads and the script threads.
void LockPok();
void UnlockPok();
extern int protocole_tcp_script;
extern char sNETWORKNAME[64];
extern float accelerator;

// The editor's time step of the current frame for netsynchro; 1 while no
// hook is installed or the step is not a number.
extern float (*NetFrameStepHook)();
// netserver and netconnect give up (-1, slot closed) when the session is not
// complete within this many milliseconds (30 s).
extern int NET_JOIN_TIMEOUT_MS;
// Address each slot's sessions bind their listener and connections to,
// network order: any, unless a test runs players on 127.0.0.x.
extern uint32_t NET_SCRIPT_LOCAL_ADDRESS[NET_SCRIPT_SLOTS];

bool SNET_NewMessageIncoming(RecvData* data, int slot);
void SNET_MigrationDeServeur(int slot);
void TCP_NET_close();
void WAIT_ms(int seconds);

// Session functions.
int script_server(Variable* args, Program* program);
int script_client(Variable* args, Program* program);
int script_protocol(Variable* args, Program* program);
int script_close(Variable* args, Program* program);
int script_netname(Variable* args, Program* program);
int script_snetnb(Variable* args, Program* program);
int script_netok(Variable* args, Program* program);
int script_check(Variable* args, Program* program);
int script_getipstr(Variable* args, Program* program);
int script_send(Variable* args, Program* program);
int script_send_str(Variable* args, Program* program);
int script_sendto(Variable* args, Program* program);
int script_sendto_str(Variable* args, Program* program);
int script_recv(Variable* args, Program* program);
int script_recv_str(Variable* args, Program* program);
int script_wait(Variable* args, Program* program);
int script_synchro(Variable* args, Program* program);
int script_netgetip(Variable* args, Program* program);
int script_netmask(Variable* args, Program* program);

// Discovery.
int script_netbroadcast(Variable* args, Program* program);
int script_netbroadcast_setname(Variable* args, Program* program);
int script_netbroadcastclient(Variable* args, Program* program);
int script_netbroadcastend(Variable* args, Program* program);
int script_netbroadcastclientend(Variable* args, Program* program);
int script_netgetbroadcast(Variable* args, Program* program);
int script_netgetallbroadcast(Variable* args, Program* program);
int script_netgetallbroadcast_names(Variable* args, Program* program);

// Web.
int script_web_register_name_create(Variable* args);
int script_web_register_name(Variable* args);
int script_web_update_list(Variable* args);
int script_web_unregister_name(Variable* args);
int script_web_request(Variable* args);
int script_web_request_basic(Variable* args);
int script_web_public_ip(Variable* args);
int script_download_file(Variable* args, Program* program);

// Other.
int script_join(Variable* args, Program* program);
int script_sleep(Variable* args);

// Shared by the script functions.
class Fonction;
// The program's network slot, or -1 when it is outside 0 to 7.
int NetScriptSlot(Program* program);
// The program's function in execution.
Fonction* NetScriptRunning(Program* program);
// Message kind of a variable's type.
int NetMessageKind(const Variable* v);
// Whether a received record's count fits its 232 value bytes.
bool NetMessageFits(const NetMessage& m);
// Copies text into a text variable, cut to its capacity and terminated.
void NetCopyText(Variable* v, const char* text);
