// csv_bench: the database tool's CSV transfer of daily prices at full
// scale: exporting about 1,000,000 rows from the per-brand price files and
// importing them again (merged into the stored files). Each step runs in a
// fresh child process, so its peak resident memory is its own. A third
// argument keeps a copy of the exported file there, for measuring other
// readers of the same rows (bench/dbtool/csv_peers.sh).
//   build/bench/csv_bench [brands] [years] [kept.csv]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "core/BrandList.h"
#include "core/Ranzel3.h"
#include "dbtool/CsvTransfer.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "tools/samplegen/SampleData.h"

namespace {

double NowSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Answers the CSV family with fixed paths and prints its boxes.
class BenchHost : public IEditorHost {
public:
    std::string csv;
    std::string lastBox;
    int Message(const String& text, const String&, int, bool) override {
        lastBox = platform::text::Cp932ToUtf8(text).value_or("?");
        return platform::ui::kAnswerOk;
    }
    int RunWorker(const String&, CWorker&, int, WorkerDialog, String*) override {
        return platform::ui::kAnswerCancel;
    }
    String ChooseCsvToSave() override { return String(csv); }
    String ChooseCsvToOpen() override { return String(csv); }
    void Display(TableKind, CTableEditor&) override {}
};

// Runs the step in a child process; false when it failed.
template <typename Step> bool InChild(const char* name, Step step) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const bool ok = step();
        std::fflush(stdout);
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    std::printf("  %-8s peak resident %.0f MB, processor %.2f s user, %.2f s system\n", name,
                static_cast<double>(usage.ru_maxrss) / 1024, seconds(usage.ru_utime),
                seconds(usage.ru_stime));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv) {
    SampleDataOptions options;
    options.brands = argc > 1 ? std::atoi(argv[1]) : 1070;
    options.years = argc > 2 ? std::atoi(argv[2]) : 4;
    const std::string root = platform::folders::TempFolder() + "dbtool-bench-" +
                             std::to_string(static_cast<long>(getpid()));
    const std::string data = root + "/data";
    platform::fs::MakeDirectories(root);

    std::printf("csv_bench: %d brands, %d years of daily prices\n", options.brands, options.years);
    if (!InChild("generate", [&] {
            String error;
            const bool ok = WriteSampleDataFolder(data, options, &error);
            if (!ok) std::printf("sample data: %s\n", error.c_str());
            return ok;
        }))
        return 1;

    BenchHost host;
    host.csv = root + "/prices.csv";
    CDownloadPeriod all;
    all.from = CDate(19000101);
    all.to = CDate(29991231);

    bool ok = InChild("export", [&] {
        CRanzel3 db;
        StringList codes;
        if (!db.OpenDatabase(data + "/stock.mdb") || !db.GetListedCodes(codes)) return false;
        db.Disconnect();
        CBrandList brands;
        for (const String& code : codes)
            brands.push_back(CBrand(code));
        const double start = NowSeconds();
        CCsvTransfer::ExportPrices(host, data, all, brands);
        const double seconds = NowSeconds() - start;
        std::printf("CSV export: %s, %.0f MB, %.2f s\n", host.lastBox.c_str(),
                    static_cast<double>(platform::fs::FileSize(host.csv)) / 1e6, seconds);
        return true;
    });

    if (ok) {
        std::string text;
        platform::fs::ReadFile(host.csv, text);
        long rows = -1;
        for (char c : text)
            rows += c == '\n';
        std::printf("rows: %ld\n", rows);
        if (argc > 3 && !platform::fs::WriteFileAtomic(argv[3], text)) return 1;
    }

    ok = ok && InChild("import", [&] {
             const double start = NowSeconds();
             CCsvTransfer::ImportPrices(host, data);
             const double seconds = NowSeconds() - start;
             std::printf("CSV import (merged into the stored files): %s, %.2f s\n",
                         host.lastBox.c_str(), seconds);
             return true;
         });

    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return ok ? 0 : 1;
}
