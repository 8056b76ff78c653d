// download_bench: one 30 MiB download as a whole process, the database tool's
// HTTP client against the curl command, runs interleaved, medians printed.
//   build/bench/download_bench [URL] [runs]
// Without a URL a local server in this process serves 30 MiB; with one (a
// static server such as nginx on 127.0.0.1) that file is fetched.
#include "../../tests/webdata/LocalServer.h"
#include "core/Buffer.h"
#include "webdata/BufferFile.h"
#include "webdata/HttpClient.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Measured on the development machine (8 cores, nginx on 127.0.0.1, 5 runs
// interleaved): the seconds of the client into memory and of curl -o.
constexpr double kRecordedProgram = 0.064;
constexpr double kRecordedCurl = 0.080;

double NowSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The child's whole life: one Get into memory (as pages arrive) or into a
// file buffer (as archives arrive). Exit 0 when the body came whole.
int Fetch(const char* where, const char* url) {
    CHttpClient client;
    client.retryCount = 1;
    if (std::strcmp(where, "file") == 0) {
        CBufferFile buffer;
        return client.Get(url, buffer) == 0 ? 0 : 1;
    }
    CBufferString buffer;
    return client.Get(url, buffer) == 0 && buffer.View().size() > 0 ? 0 : 1;
}

// Seconds from fork to exit of the program with these arguments; -1 on failure.
double Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const double start = NowSeconds();
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        execv(argv[0], argv.data());
        std::_Exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = NowSeconds() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--fetch") == 0) return Fetch(argv[2], argv[3]);

    std::string url = argc > 1 ? argv[1] : "";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::unique_ptr<LocalServer> server;
    if (url.empty()) {
        server = std::make_unique<LocalServer>();
        std::string body(30 << 20, 'x');
        for (size_t i = 0; i < body.size(); i += 61)
            body[i] = static_cast<char>('a' + i % 26);
        server->Serve("/big", std::move(body));
        url = server->HttpUrl("/big");
    }
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = 0;
    const std::string sink = "/tmp/download_bench_curl.bin";
    const bool haveCurl = access("/usr/bin/curl", X_OK) == 0;

    std::vector<double> memory, file, curl;
    for (int i = 0; i < runs; ++i) {
        memory.push_back(Run({self, "--fetch", "memory", url}));
        file.push_back(Run({self, "--fetch", "file", url}));
        if (haveCurl) curl.push_back(Run({"/usr/bin/curl", "-s", "-o", sink, url}));
    }
    std::remove(sink.c_str());
    for (const auto* set : {&memory, &file, &curl})
        if (std::count(set->begin(), set->end(), -1.0)) {
            std::printf("a download failed\n");
            return 1;
        }
    std::printf("%s, %d runs interleaved, medians:\n", url.c_str(), runs);
    std::printf("  client into memory  %.3f s\n", Median(memory));
    std::printf("  client into a file  %.3f s\n", Median(file));
    if (haveCurl) {
        std::printf("  curl -o file        %.3f s\n", Median(curl));
        std::printf("  ratio memory/curl %.2f, file/curl %.2f\n", Median(memory) / Median(curl),
                    Median(file) / Median(curl));
    }
    std::printf("  recorded: client into memory %.3f s, curl %.3f s\n", kRecordedProgram,
                kRecordedCurl);
    return 0;
}
