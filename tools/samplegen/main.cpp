// sample_data_gen: writes a synthetic data folder for trying the programs
// without a download. Usage: sample_data_gen folder [brands] [years] [seed]
#include "tools/samplegen/SampleData.h"

#include "platform/fs.h"
#include "platform/text.h"

#include <cstdio>
#include <string_view>

namespace {

// A whole decimal number from 0 to 999999999, nothing else.
bool ParseCount(std::string_view text, int& value) {
    // Nine digits at most keeps the value below 10^9, so it always fits in an int, and LeadingInt
    // only ever sees digits.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = LeadingInt(text);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    SampleDataOptions options;
    // The seed is parsed through an int because ParseCount fills an int; every nine-digit value
    // also fits in unsigned, so the cast back below keeps it.
    int seed = static_cast<int>(options.seed);
    // The folder plus up to three numbers; any number not given keeps its SampleDataOptions
    // default, and range checks are left to WriteSampleDataFolder.
    bool ok = argc >= 2 && argc <= 5;
    if (ok && argc > 2) ok = ParseCount(argv[2], options.brands);
    if (ok && argc > 3) ok = ParseCount(argv[3], options.years);
    if (ok && argc > 4) ok = ParseCount(argv[4], seed);
    if (!ok) {
        std::fprintf(stderr,
                     "usage: sample_data_gen folder [brands (default %d)] [years (default "
                     "%d)] [seed (default %u)]\n",
                     options.brands, options.years, options.seed);
        // Exit codes: 2 for bad arguments, 1 for a failed write, 0 on success.
        return 2;
    }
    options.seed = static_cast<unsigned>(seed);
    const String folder = platform::fs::FromNativePath(argv[1]);
    if (folder.empty()) {
        std::fprintf(stderr, "sample_data_gen: the folder name has no Shift-JIS form\n");
        return 2;
    }
    String error;
    if (!WriteSampleDataFolder(folder, options, &error)) {
        std::fprintf(stderr, "sample_data_gen: %s\n",
                     platform::text::Cp932ToUtf8Lossy(error).c_str());
        return 1;
    }
    return 0;
}
