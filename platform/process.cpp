// posix_spawn and waitpid behind CP932 argument vectors.
#include "platform/process.h"

#include "platform/fs.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::process {
namespace {

int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

int Start(const std::vector<std::string>& args) {
    if (args.empty() || args[0].empty() || args[0][0] != '/' || !fs::IsExecutableFile(args[0]))
        return -1;
    std::vector<std::string> native;
    native.reserve(args.size());
    for (const std::string& arg : args) {
        // An argument without a UTF-8 form would reach the child changed.
        std::string utf8 = fs::NativePath(arg);
        if (utf8.empty() && !arg.empty()) return -1;
        native.push_back(std::move(utf8));
    }
    std::vector<char*> argv;
    for (std::string& arg : native)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child inherits the standard streams only.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    // glibc reports a failed exec as the result of posix_spawn itself.
    const int result = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? static_cast<int>(pid) : -1;
}

bool Poll(int pid, int& exitCode) {
    int status = 0;
    pid_t r;
    do
        r = ::waitpid(pid, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == 0) return false;
    exitCode = r == pid ? ExitCodeOf(status) : -1;
    return true;
}

int Wait(int pid) {
    int status = 0;
    pid_t r;
    do
        r = ::waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    return r == pid ? ExitCodeOf(status) : -1;
}

} // namespace platform::process
