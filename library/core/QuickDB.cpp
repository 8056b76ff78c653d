// Reading, writing and extending the price and margin quick files; both share
// one layout and differ only in their records and in how far back they reach.
#include "core/QuickDB.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/BulkAllocator.h"
#include "core/ChartLoader.h"
#include "core/OrderedJobs.h"
#include "core/LittleEndian.h"
#include "core/RecordFile.h"
#include "core/TextUtil.h"
#include "platform/fs.h"

namespace {

constexpr size_t kHeaderSize = 20;
constexpr size_t kCodeSize = 8;
constexpr int kVersion = 1;

struct PriceFile {
    using Series = CChart;
    using Record = CDayRecord;
    static constexpr const char* kMagic = "QDB2";
    static constexpr size_t kRecordSize = kCodeSize + kPriceRecordSize;

    // After its code, a price record is laid out as in the per-brand files.
    static bool Decode(const char* p, Record& bar) { return ReadPriceRecord(p, bar); }
    static void Encode(char* out, const Record& bar) { PackPriceRecord(out, bar); }
    static String Describe(const Record& bar) {
        return FormatNumber(bar.open, false) + " " + FormatNumber(bar.high, false) + " " +
               FormatNumber(bar.low, false) + " " + FormatNumber(bar.close, false) + "  " +
               FormatNumber(bar.volume, false);
    }
};

struct MarginFile {
    using Series = CMargin;
    using Record = CMarginRecord;
    static constexpr const char* kMagic = "QMD2";
    static constexpr size_t kRecordSize = 20;

    static bool Decode(const char* p, Record& entry) {
        if (!entry.date.FromInt(le::GetInt32(p))) return false;
        entry.buy = le::GetFloat(p + 4);
        entry.sell = le::GetFloat(p + 8);
        return true;
    }
    static void Encode(char* out, const Record& entry) {
        const int32_t date = entry.date.ToInt();
        const float values[] = {static_cast<float>(entry.buy), static_cast<float>(entry.sell)};
        static_assert(kCodeSize + sizeof date + sizeof values == kRecordSize);
        std::memcpy(out, &date, sizeof date);
        std::memcpy(out + sizeof date, values, sizeof values);
    }
    static String Describe(const Record& entry) {
        return FormatNumber(entry.buy, false) + " " + FormatNumber(entry.sell, false);
    }
};

struct Header {
    int beginDate = 0;
    int endDate = 0;
    int brandCount = 0;
};

// Header dates: both 0 in a file without records, otherwise two dates of
// four-digit years in order. Anything else is a broken file; a reader that
// believed it would count the business days of thousands of years.
bool HeaderDatesValid(const Header& header) {
    if (header.beginDate == 0 && header.endDate == 0) return true;
    CDate begin;
    CDate end;
    return begin.FromInt(header.beginDate) && end.FromInt(header.endDate) && begin.year <= 9999 &&
           end.year <= 9999 && header.beginDate <= header.endDate;
}

String CodeFromBytes(const char* p) {
    return String(p, strnlen(p, kCodeSize));
}

void PutCode(std::string& out, const String& code) {
    char bytes[kCodeSize] = {};
    std::memcpy(bytes, code.data(), std::min(code.size(), kCodeSize));
    out.append(bytes, kCodeSize);
}

// Appends the series' records [from, to), each after the code: the space is
// made once and the records packed into it, as millions of them are written.
template <typename Kind>
void PutRecords(std::string& out, const String& code, const typename Kind::Series& series,
                size_t from, size_t to) {
    char codeBytes[kCodeSize] = {};
    std::memcpy(codeBytes, code.data(), std::min(code.size(), kCodeSize));
    size_t at = out.size();
    out.resize(at + (to - from) * Kind::kRecordSize);
    for (size_t i = from; i < to; ++i, at += Kind::kRecordSize) {
        std::memcpy(&out[at], codeBytes, kCodeSize);
        Kind::Encode(&out[at + kCodeSize], series[i]);
    }
}

std::string EncodeHeader(const char* magic, const Header& header) {
    std::string out(magic, 4);
    le::PutInt32(out, kVersion);
    le::PutInt32(out, header.beginDate);
    le::PutInt32(out, header.endDate);
    le::PutInt32(out, header.brandCount);
    return out;
}

// An open quick file with its header checked and its size known.
class QuickFile {
public:
    QuickFile(const String& path, const char* mode) : file(platform::fs::Open(path, mode)) {}
    ~QuickFile() {
        if (file) std::fclose(file);
    }
    QuickFile(const QuickFile&) = delete;
    QuickFile& operator=(const QuickFile&) = delete;

    bool IsOpen() const { return file != nullptr; }
    FILE* Get() const { return file; }
    off_t Size() const { return size; }

    // Reads the header; false when it is short, of another kind or broken.
    bool ReadHeader(const char* magic, Header& header) {
        if (fseeko(file, 0, SEEK_END) != 0 || (size = ftello(file)) < 0 ||
            fseeko(file, 0, SEEK_SET) != 0)
            return false;
        char bytes[kHeaderSize];
        if (std::fread(bytes, 1, kHeaderSize, file) != kHeaderSize) return false;
        if (std::memcmp(bytes, magic, 4) != 0 || le::GetInt32(bytes + 4) != kVersion) return false;
        header.beginDate = le::GetInt32(bytes + 8);
        header.endDate = le::GetInt32(bytes + 12);
        header.brandCount = le::GetInt32(bytes + 16);
        return header.brandCount >= 0 && HeaderDatesValid(header);
    }

    // The brand table must be there whole; its size is checked against the
    // file's before anything is read, so a wild count allocates nothing.
    bool TableFits(const Header& header) const {
        return static_cast<int64_t>(kHeaderSize) +
                   int64_t{header.brandCount} * static_cast<int64_t>(kCodeSize) <=
               static_cast<int64_t>(size);
    }

    bool ReadTable(const Header& header, std::set<String>& codes) {
        if (!TableFits(header)) return false;
        std::string table(size_t(header.brandCount) * kCodeSize, '\0');
        if (std::fread(table.data(), 1, table.size(), file) != table.size()) return false;
        codes.clear();
        for (size_t i = 0; i < table.size(); i += kCodeSize)
            codes.insert(CodeFromBytes(&table[i]));
        return true;
    }

private:
    FILE* file;
    off_t size = 0;
};

template <typename Kind>
bool ReadHeaderOf(const String& path, CDate* beginDate, CDate* endDate, std::set<String>* codes) {
    QuickFile file(path, "rb");
    Header header;
    if (!file.IsOpen() || !file.ReadHeader(Kind::kMagic, header)) return false;
    if (codes && !file.ReadTable(header, *codes)) return false;
    if (beginDate) *beginDate = CDate(header.beginDate);
    if (endDate) *endDate = CDate(header.endDate);
    return true;
}

// Records of one file in view: a block read at a time, each from the offset
// asked for, so a thread can walk its share of the file alone.
class RecordWindow {
public:
    RecordWindow(FILE* file, size_t recordSize, size_t records)
        : file(file), recordSize(recordSize),
          capacity(std::min<size_t>(records, kBlockRecords) * recordSize),
          buffer(new char[capacity]) {}

    // The whole record at `offset`; null past the file's end or after a
    // failed read (Failed() tells which).
    const char* At(int64_t offset) {
        if (offset < start || offset + int64_t(recordSize) > start + held) {
            const int64_t got = platform::fs::ReadAt(file, offset, buffer.get(), capacity);
            if (got < 0) failed = true;
            start = offset;
            held = std::max<int64_t>(got, 0);
            if (int64_t(recordSize) > held) return nullptr;
        }
        return buffer.get() + (offset - start);
    }
    bool Failed() const { return failed; }

private:
    // 64 KB for a price file: few reads, and the block stays in the cache.
    static constexpr size_t kBlockRecords = 2048;
    FILE* file;
    size_t recordSize;
    size_t capacity;
    // Uninitialised: every byte used is read first.
    std::unique_ptr<char[]> buffer;
    int64_t start = 0;
    int64_t held = 0;
    bool failed = false;
};

// A run of records of one brand: where it starts, how many, and (once the
// series exist) whose series it fills and which thread fills it.
template <typename Series> struct Run {
    int64_t offset = 0;
    size_t count = 0;
    String code;
    Series* series = nullptr;
    unsigned part = 0;
};

// Threads that share a load: one per 256,000 records, at most four.
unsigned LoadThreads(size_t records) {
    const size_t wanted =
        std::min<size_t>(4, std::max<unsigned>(1, std::thread::hardware_concurrency()));
    return unsigned(std::clamp<size_t>(records / 256'000, 1, wanted));
}

// Runs `work(part)` for every part on threads of their own, the last one here.
template <typename Work> void RunParts(unsigned parts, Work work) {
    std::vector<std::thread> threads;
    for (unsigned part = 0; part + 1 < parts; ++part)
        threads.emplace_back(work, part);
    work(parts - 1);
    for (std::thread& thread : threads)
        thread.join();
}

// Reads every record of the file into the series that `seriesFor` gives for
// its code. A brand's records come in runs (one per brand in a new file, and
// one more for each day appended since), so a first pass finds the runs and
// each brand's record count, and every series is sized once, in file order,
// before any bar is written: no growth, no copies. Large files are read by up
// to four threads side by side; each brand is filled by one of them, its runs
// in file order, so the result is the same as one reader's.
template <typename Kind, typename SeriesFor>
int LoadRecords(const String& path, SeriesFor seriesFor) {
    using Series = typename Kind::Series;
    QuickFile file(path, "rb");
    if (!file.IsOpen()) return -1;
    Header header;
    if (!file.ReadHeader(Kind::kMagic, header)) return -2;
    if (!file.TableFits(header)) return -3;
    const int64_t table = int64_t(kHeaderSize) + int64_t(header.brandCount) * int64_t(kCodeSize);
    // A cut record at the end is dropped.
    const size_t records = size_t(file.Size() - table) / Kind::kRecordSize;
    const unsigned parts = LoadThreads(records);
    auto offsetOf = [&](size_t record) { return table + int64_t(record * Kind::kRecordSize); };

    // Each part finds the runs of its share of the records; a run cut by a
    // share's end continues as a run of the next share.
    std::vector<std::vector<Run<Series>>> found(parts);
    std::atomic<bool> failed = false;
    RunParts(parts, [&](unsigned part) {
        const size_t first = records * part / parts;
        const size_t last = records * (part + 1) / parts;
        RecordWindow window(file.Get(), Kind::kRecordSize, last - first);
        std::vector<Run<Series>>& runs = found[part];
        char code[kCodeSize] = {};
        for (size_t i = first; i < last; ++i) {
            const char* p = window.At(offsetOf(i));
            if (!p) break;
            if (runs.empty() || std::memcmp(code, p, kCodeSize) != 0) {
                std::memcpy(code, p, kCodeSize);
                runs.push_back({offsetOf(i), 0, CodeFromBytes(p)});
            }
            ++runs.back().count;
        }
        if (window.Failed()) failed = true;
    });
    if (failed) return -1;

    std::vector<Run<Series>> runs;
    for (auto& share : found)
        std::move(share.begin(), share.end(), std::back_inserter(runs));
    // Each brand goes to the part where its first record lies, so the parts
    // hold about equal numbers of records.
    struct Target {
        size_t count = 0;
        unsigned part = 0;
        Series* series = nullptr;
    };
    std::map<String, Target> targets;
    size_t before = 0;
    for (const Run<Series>& run : runs) {
        auto [at, added] = targets.try_emplace(run.code);
        if (added)
            at->second.part = unsigned(std::min<size_t>(parts - 1, before * parts / records));
        at->second.count += run.count;
        before += run.count;
    }
    const CBulkLoadScope bulk(records * sizeof(typename Kind::Record));
    for (Run<Series>& run : runs) {
        Target& target = targets.find(run.code)->second;
        if (!target.series) {
            target.series = &seriesFor(run.code);
            if (target.series->empty()) target.series->reserve(target.count);
        }
        run.series = target.series;
        run.part = target.part;
    }

    RunParts(parts, [&](unsigned part) {
        RecordWindow window(file.Get(), Kind::kRecordSize, records / parts + 1);
        for (const Run<Series>& run : runs) {
            if (run.part != part) continue;
            for (size_t i = 0; i < run.count; ++i) {
                const char* p = window.At(run.offset + int64_t(i * Kind::kRecordSize));
                if (!p) break;
                typename Kind::Record record;
                if (Kind::Decode(p + kCodeSize, record)) run.series->push_back(record);
            }
        }
        if (window.Failed()) failed = true;
    });
    return failed ? -1 : 0;
}

template <typename Kind>
int LoadPointers(const String& path,
                 std::map<String, std::unique_ptr<typename Kind::Series>>& map) {
    map.clear();
    return LoadRecords<Kind>(path, [&map](const String& code) -> typename Kind::Series& {
        auto& slot = map[code];
        if (!slot) slot = std::make_unique<typename Kind::Series>();
        return *slot;
    });
}

template <typename Kind>
int LoadObjects(const String& path, std::map<String, typename Kind::Series>& map) {
    map.clear();
    return LoadRecords<Kind>(
        path, [&map](const String& code) -> typename Kind::Series& { return map[code]; });
}

// Writes the whole file: header, brand table of every code, then each
// series' records dated on or after the begin date. `check(code, series)`
// runs for every series, in order, before anything is written, and may stop
// the save with its error. The records are packed in blocks of about a
// megabyte on a few threads and written in order, the blocks packed ahead
// bounded, so a file of tens of megabytes is never held whole in memory.
template <typename Kind, typename Check>
int WriteFile(const String& path, const std::map<String, typename Kind::Series>& map,
              const Header& header, Check check) {
    // The old file stays until the new one is complete.
    platform::fs::AtomicWriter out;
    // A file that cannot be opened still reports a data error first.
    bool ok = out.Open(path);
    // Each series with records to write, from its first on or after the begin date.
    struct Span {
        const String* code;
        const typename Kind::Series* series;
        size_t from;
    };
    std::vector<Span> spans;
    size_t records = 0;
    for (const auto& [code, series] : map) {
        if (const int error = check(code, series)) return error;
        int index = 0;
        if (!series.FindIndex(header.beginDate, index, kFindAtOrAfter)) continue;
        spans.push_back({&code, &series, size_t(index)});
        records += series.size() - size_t(index);
    }
    std::string head = EncodeHeader(Kind::kMagic, header);
    for (const auto& [code, series] : map)
        PutCode(head, code);
    if (!ok || !out.Write(head)) return -102;

    // Block b holds records b * kBlockRecords onwards, its first in the span
    // and at the index found here.
    constexpr size_t kBlockRecords = (1 << 20) / Kind::kRecordSize;
    struct Start {
        size_t span, index;
    };
    std::vector<Start> starts;
    size_t passed = 0;
    for (size_t span = 0; span < spans.size(); ++span) {
        const size_t count = spans[span].series->size() - spans[span].from;
        for (size_t k = (passed + kBlockRecords - 1) / kBlockRecords * kBlockRecords - passed;
             k < count; k += kBlockRecords)
            starts.push_back({span, spans[span].from + k});
        passed += count;
    }
    // Enough blocks ahead to keep every packer busy while one is written.
    constexpr size_t kAhead = 8;
    std::vector<std::string> blocks(starts.size());
    RunInOrder(
        starts.size(), kAhead,
        [&](size_t b) {
            std::string& block = blocks[b];
            size_t left = std::min(kBlockRecords, records - b * kBlockRecords);
            block.reserve(left * Kind::kRecordSize);
            for (size_t span = starts[b].span, i = starts[b].index; left > 0; ++span, i = 0) {
                const Span& s = spans[span];
                const size_t from = std::max(i, s.from);
                const size_t to = std::min(s.series->size(), from + left);
                PutRecords<Kind>(block, *s.code, *s.series, from, to);
                left -= to - from;
            }
        },
        [&](size_t b) {
            ok = out.Write(blocks[b]);
            std::string().swap(blocks[b]);
            return ok;
        });
    return ok && out.Commit() ? 0 : -102;
}

// The date of the series' first record on or after `from`; 0 when none.
template <typename Series> int FirstDateFrom(const Series& series, int from) {
    int index = 0;
    return series.FindIndex(from, index, kFindAtOrAfter) ? series[index].date.ToInt() : 0;
}

// The first business day after the stored end date: the first day an
// append may add.
int FirstNewDay(int endDate) {
    CDate day(endDate);
    if (day.IsEmpty()) return 0;
    day.NextBusinessDay();
    return day.ToInt();
}

// Appends the records built from `map` by saving the old file, its header
// moved on and the records added, as a new file that replaces it: a process
// that dies at any moment leaves the old file or the new one, never records
// past the stored end date for the next append to write again.
template <typename Kind, typename StartsTooLate>
int AppendTo(const String& path, const std::map<String, typename Kind::Series>& map, bool allowGaps,
             StartsTooLate startsTooLate) {
    Header header;
    std::set<String> codes;
    off_t kept = 0;
    {
        // Opened for update: a file that cannot be written cannot be extended.
        QuickFile file(path, "r+b");
        if (!file.IsOpen()) return -1;
        if (!file.ReadHeader(Kind::kMagic, header) || !file.ReadTable(header, codes)) return -1;
        // A record cut short at the end is dropped, so the new ones stay in step.
        const off_t table = off_t(kHeaderSize + size_t(header.brandCount) * kCodeSize);
        kept = table + (file.Size() - table) / off_t(Kind::kRecordSize) * off_t(Kind::kRecordSize);
    }

    CDate end;
    CDate start;
    for (const auto& [code, series] : map) {
        if (!codes.count(code)) continue;
        if (start.IsEmpty()) {
            start = series.GetFirstDate();
            end = series.GetLastDate();
        } else if (series.GetLastDate().ToInt() != end.ToInt()) {
            return -100;
        } else if (series.GetFirstDate().ToInt() > start.ToInt()) {
            start = series.GetFirstDate();
        }
        if (!allowGaps && series.FindGap()) return -101;
    }
    if (start.IsEmpty()) return -120;
    if (end.ToInt() < header.endDate) return -121;
    if (startsTooLate(start, header.endDate)) return -123;

    std::string image;
    if (!platform::fs::ReadFile(path, image) || off_t(image.size()) < kept) return -1;
    image.resize(size_t(kept));
    Header updated = header;
    updated.endDate = end.ToInt();
    image.replace(0, kHeaderSize, EncodeHeader(Kind::kMagic, updated));
    const int from = FirstNewDay(header.endDate);
    for (const auto& [code, series] : map) {
        int index = 0;
        if (!codes.count(code) || !series.FindIndex(from, index, kFindAtOrAfter)) continue;
        PutRecords<Kind>(image, code, series, size_t(index), series.size());
    }
    return platform::fs::WriteFileAtomic(path, image) ? 0 : -1111;
}

template <typename Kind> void DumpFile(const String& path) {
    QuickFile file(path, "rb");
    Header header;
    if (!file.IsOpen() || !file.ReadHeader(Kind::kMagic, header)) return;
    // The table is printed in file order, so it is read again unsorted.
    std::string table;
    if (!file.TableFits(header)) return;
    table.resize(size_t(header.brandCount) * kCodeSize);
    if (std::fread(table.data(), 1, table.size(), file.Get()) != table.size()) return;
    std::printf("Magic=%.4s Version=%d\n", Kind::kMagic, kVersion);
    std::printf("BeginDate=%d\n", header.beginDate);
    std::printf("EndDate=%d\n", header.endDate);
    std::printf("BrandCount=%d\n", header.brandCount);
    std::fputs("Brands=", stdout);
    for (size_t i = 0; i < table.size(); i += kCodeSize)
        std::printf("%s ", CodeFromBytes(&table[i]).c_str());
    std::fputs("\n", stdout);
    ReadRecordBlocks(file.Get(), Kind::kRecordSize, [](const char* p) {
        typename Kind::Record record;
        if (!Kind::Decode(p + kCodeSize, record)) return;
        std::printf("[%s][%s:%s]\n", CodeFromBytes(p).c_str(), record.date.Format(0).c_str(),
                    Kind::Describe(record).c_str());
    });
}

} // namespace

bool CQuickDB2::ReadHeader(const String& path, CDate* beginDate, CDate* endDate,
                           std::set<String>* codes) {
    return ReadHeaderOf<PriceFile>(path, beginDate, endDate, codes);
}

int CQuickDB2::Load(const String& path, std::map<String, std::unique_ptr<CChart>>& charts) {
    return LoadPointers<PriceFile>(path, charts);
}

int CQuickDB2::LoadValues(const String& path, std::map<String, CChart>& charts) {
    return LoadObjects<PriceFile>(path, charts);
}

int CQuickDB2::Create(const String& path, const std::map<String, CChart>& charts, int days,
                      int maxFragmented, String* errorText) {
    if (days < 10) return -1;
    // The common end and the begin date come from the series' ends alone;
    // the gaps, which need every bar, are sought as each series is written.
    CDate end;
    CDate window;
    int begin = 0;
    // The series that set the end (the first, unless its date is empty)
    // are not tested for gaps.
    std::vector<const CChart*> untested;
    // The first series that ends elsewhere: the save stops there.
    const CChart* misfit = nullptr;
    for (const auto& [code, chart] : charts) {
        if (chart.empty()) continue;
        if (end.IsEmpty()) {
            untested.push_back(&chart);
            end = chart.GetLastDate();
            window = end;
            window.AddBusinessDays(-(days - 1));
            begin = FirstDateFrom(chart, window.ToInt());
            continue;
        }
        if (chart.GetLastDate().ToInt() != end.ToInt()) {
            misfit = &chart;
            break;
        }
        if (begin > window.ToInt()) {
            const int from = FirstDateFrom(chart, window.ToInt());
            if (from != 0 && from < begin) begin = from;
        }
    }
    int fragmented = 0;
    const auto check = [&](const String& code, const CChart& chart) {
        if (&chart == misfit) return -100;
        // With no limit the bars need not be walked.
        if (maxFragmented == kAnyGaps) return 0;
        CDate missing;
        if (std::find(untested.begin(), untested.end(), &chart) == untested.end() &&
            chart.FindGap(&missing) && ++fragmented > maxFragmented) {
            if (errorText)
                errorText->Format("fragmented data (%s:%s)", code.c_str(),
                                  missing.Format(2).c_str());
            return -110;
        }
        return 0;
    };
    const Header header{begin, end.ToInt(), static_cast<int>(charts.size())};
    return WriteFile<PriceFile>(path, charts, header, check);
}

int CQuickDB2::Append(const String& path, const std::map<String, CChart>& charts, bool allowGaps) {
    return AppendTo<PriceFile>(path, charts, allowGaps, [](CDate start, int endDate) {
        // Every series must start no later than the first business day
        // after the stored end.
        start.PrevBusinessDay();
        return start.ToInt() > endDate;
    });
}

void CQuickDB2::Dump(const String& path) {
    DumpFile<PriceFile>(path);
}

bool CQuickMarginDB2::ReadHeader(const String& path, CDate* beginDate, CDate* endDate,
                                 std::set<String>* codes) {
    return ReadHeaderOf<MarginFile>(path, beginDate, endDate, codes);
}

int CQuickMarginDB2::Load(const String& path, std::map<String, std::unique_ptr<CMargin>>& margins) {
    return LoadPointers<MarginFile>(path, margins);
}

int CQuickMarginDB2::LoadValues(const String& path, std::map<String, CMargin>& margins) {
    return LoadObjects<MarginFile>(path, margins);
}

int CQuickMarginDB2::Create(const String& path, const std::map<String, CMargin>& margins,
                            int weeks) {
    if (weeks < 10) return -1;
    CDate end;
    int window = 0;
    int begin = 0;
    for (const auto& [code, margin] : margins) {
        if (margin.empty()) continue;
        if (end.IsEmpty()) {
            end = margin.GetLastDate();
            window = end.MinusDays(7 * (weeks - 1)).ToInt();
            begin = FirstDateFrom(margin, window);
            continue;
        }
        // Series that end elsewhere are kept but do not move the begin date.
        if (margin.GetLastDate().ToInt() != end.ToInt() || begin <= window) continue;
        const int first = FirstDateFrom(margin, window);
        if (first != 0 && first < begin) begin = first;
    }
    const Header header{begin, end.ToInt(), static_cast<int>(margins.size())};
    return WriteFile<MarginFile>(path, margins, header,
                                 [](const String&, const CMargin&) { return 0; });
}

int CQuickMarginDB2::Append(const String& path, const std::map<String, CMargin>& margins) {
    return AppendTo<MarginFile>(path, margins, true, [](const CDate& start, int endDate) {
        // The new balances must start within a week after the stored end.
        return start.MinusDays(7).ToInt() > endDate;
    });
}

void CQuickMarginDB2::Dump(const String& path) {
    DumpFile<MarginFile>(path);
}
