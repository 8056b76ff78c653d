// Load and save speed of CSV tables and settings documents on 10 MB files
// made here, shaped like the brand-list export and a large settings file.
#include "core/CsvTable.h"
#include "core/SettingsDocument.h"

#include "platform/folders.h"
#include "platform/fs.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// 10 << 20 is 10,485,760 bytes. Both generators check the size only before adding a row or
// section, so each file ends a little past this size.
constexpr size_t kFileSize = 10 << 20;

// The generated files live in one folder for the whole run.
class BenchFiles {
public:
    // The folder and both input files exist before any benchmark can ask for a path, because every
    // benchmark reaches the paths through Files().
    BenchFiles() : m_folder(platform::folders::TempFolder() + "tessaro-csvbench") {
        platform::fs::MakeDirectories(m_folder);
        platform::fs::WriteFileAtomic(CsvPath(), MakeCsv());
        platform::fs::WriteFileAtomic(SettingsPath(), MakeSettings());
    }
    // This also removes out.csv, which the save benchmarks leave in the folder, and then removes
    // the emptied folder.
    ~BenchFiles() {
        for (const std::string& name : platform::fs::ListDirectory(m_folder))
            platform::fs::Remove(m_folder + "/" + name);
        platform::fs::Remove(m_folder);
    }
    std::string CsvPath() const { return m_folder + "/brands.csv"; }
    std::string SettingsPath() const { return m_folder + "/settings.ini"; }
    std::string OutPath() const { return m_folder + "/out.csv"; }

private:
    // Brand rows: code, a double-byte name, figures, and now and then a
    // quoted field with a comma and doubled quote marks.
    static std::string MakeCsv() {
        std::string data = "コード,銘柄名,市場,終値,出来高,PER,メモ\r\n";
        // Every tenth row (i = 0, 10, 20…) gets a quoted note. The other rows end with an empty
        // last field, so each row keeps seven fields. Codes repeat, running from 1300 to 9299.
        for (int i = 0; data.size() < kFileSize; ++i) {
            data += std::to_string(1300 + i % 8000) + ",株式会社サンプル" + std::to_string(i) +
                    ",東証プライム," + std::to_string(1000 + i % 977) + ".5," +
                    std::to_string(i * 37 % 1000000) + ",12.34," +
                    (i % 10 == 0 ? "\"注記, \"\"引用\"\" あり\"" : "") + "\r\n";
        }
        return data;
    }

    // Sections of style keys and tables of column specs.
    static std::string MakeSettings() {
        std::string data;
        // Each section holds a bracketed header with 200 key rows, then an angle-bracketed table
        // with 100 column rows.
        for (int s = 0; data.size() < kFileSize; ++s) {
            data += "[Section" + std::to_string(s) + "]\r\n";
            for (int k = 0; k < 200; ++k)
                data += "CR_Key" + std::to_string(k) + "," + std::to_string(k * 65793) + "\r\n";
            data += "\r\n<Columns" + std::to_string(s) + ">\r\n";
            for (int r = 0; r < 100; ++r)
                data += "列" + std::to_string(r) + ",CLOSE(),100,\"%.2f\",1\r\n";
            data += "\r\n";
        }
        return data;
    }

    std::string m_folder;
};

// The object is built on the first call, shared by every benchmark, and destroyed at program exit,
// which removes the folder.
const BenchFiles& Files() {
    static BenchFiles files;
    return files;
}

void CsvLoad(benchmark::State& state) {
    const std::string path = Files().CsvPath();
    CCsvTable table;
    // Each iteration loads the same file into the same table again.
    for (auto _ : state)
        benchmark::DoNotOptimize(table.Load(path));
    state.SetBytesProcessed(state.iterations() * platform::fs::FileSize(path));
    // The row count comes from the last load.
    state.counters["rows"] = static_cast<double>(table.GetRows().size());
}
BENCHMARK(CsvLoad)->Unit(benchmark::kMillisecond);

void CsvParseInMemory(benchmark::State& state) {
    std::string data;
    platform::fs::ReadFile(Files().CsvPath(), data);
    CCsvTable table;
    // The file is read once outside the loop, so this measures parsing without disk reads, for
    // comparison with CsvLoad.
    for (auto _ : state)
        table.Parse(data);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(CsvParseInMemory)->Unit(benchmark::kMillisecond);

void CsvSave(benchmark::State& state) {
    CCsvTable table;
    // Loading happens before timing, so only saves are timed.
    table.Load(Files().CsvPath());
    const std::string out = Files().OutPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(table.Save(out.c_str()));
    // The size is that of the last file written. The settings save benchmark reuses the same
    // output path.
    state.SetBytesProcessed(state.iterations() * platform::fs::FileSize(out));
}
BENCHMARK(CsvSave)->Unit(benchmark::kMillisecond);

void SettingsLoad(benchmark::State& state) {
    const std::string path = Files().SettingsPath();
    CSettingsDocument doc;
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.Load(path));
    state.SetBytesProcessed(state.iterations() * platform::fs::FileSize(path));
    state.counters["sections"] = static_cast<double>(doc.GetSections().size());
}
BENCHMARK(SettingsLoad)->Unit(benchmark::kMillisecond);

void SettingsSave(benchmark::State& state) {
    CSettingsDocument doc;
    // The document is loaded once, and each iteration overwrites out.csv.
    doc.Load(Files().SettingsPath());
    const std::string out = Files().OutPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.Save(out.c_str()));
    state.SetBytesProcessed(state.iterations() * platform::fs::FileSize(out));
}
BENCHMARK(SettingsSave)->Unit(benchmark::kMillisecond);

} // namespace
