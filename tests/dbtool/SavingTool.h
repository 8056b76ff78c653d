// A stand-in for a tool caught in a save (TOOL_STAND_IN), for the tests of
// what a start of the database tool removes beside it.
#pragma once

#include "../common/ScopedEnv.h"

#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// A tool stand-in caught in its save of `path`, with `data` written.
class SavingTool {
public:
    SavingTool(const std::string& path, const std::string& data) {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::execl(TOOL_STAND_IN, TOOL_STAND_IN, path.c_str(), data.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        m_input = input[1];
        char c;
        while (::read(output[0], &c, 1) == 1 && c != '\n')
            m_folder += c;
        ::close(output[0]);
    }
    ~SavingTool() { Kill(); }
    SavingTool(const SavingTool&) = delete;
    SavingTool& operator=(const SavingTool&) = delete;

    // Its private folder, with a trailing '/'; empty when it failed.
    const std::string& Folder() const { return m_folder; }
    // Lets the save finish; the tool's exit code.
    int Finish() {
        if (::write(m_input, "\n", 1) != 1) return -1;
        return Wait();
    }
    void Kill() {
        if (m_pid > 0) ::kill(m_pid, SIGKILL);
        Wait();
    }

private:
    int Wait() {
        int status = -1;
        if (m_pid > 0) ::waitpid(m_pid, &status, 0);
        m_pid = 0;
        if (m_input >= 0) ::close(m_input);
        m_input = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t m_pid = 0;
    int m_input = -1;
    std::string m_folder;
};
