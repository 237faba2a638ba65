#include "publish/android_scripts.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

extern char** environ;

int RunApkScript(const char* folder, const char* script, void (*pump)()) {
  static char sh[] = "sh", getArg[] = "./get.sh", setArg[] = "./set.sh";
  char* getArgv[] = {sh, getArg, nullptr};
  char* setArgv[] = {sh, setArg, nullptr};
  char** argv = nullptr;
  if (script && !std::strcmp(script, "get.sh")) argv = getArgv;
  if (script && !std::strcmp(script, "set.sh")) argv = setArgv;
  if (!argv || !folder || !*folder) return -1;
  const std::string log = std::string(folder) + "/build.log";

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  bool ok = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
            posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW,
                                             0644) == 0 &&
            posix_spawn_file_actions_adddup2(&actions, 1, 2) == 0 &&
            posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
            posix_spawn_file_actions_addchdir_np(&actions, folder) == 0;
  pid_t pid = -1;
  if (ok) ok = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!ok) return -1;

  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return -1;
    if (pump) pump();
    usleep(1000);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}
