// What a shell command prints, for tests that ask outside tools (pdftotext,
// xprop) about what the program produced.
#pragma once

#include <cstdio>
#include <string>

inline std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        ::pclose(pipe);
    }
    return output;
}
