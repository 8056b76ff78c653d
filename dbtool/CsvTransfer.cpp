// CSV import and export of the four tables. Exports build their rows first,
// then ask for the file and write it atomically. Imports check the whole
// file first, then write row by row (database, committed in batches; the
// rows before a failure stay) or brand by brand (per-brand files).
#include "CsvTransfer.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "ChartSaverFile.h"
#include "CsvExportFile.h"
#include "CsvImportFile.h"
#include "dbtool/DatedSeries.h"
#include "core/OrderedJobs.h"
#include "MarginSaverFile.h"
#include "core/Chart.h"
#include "core/ChartLoader.h"
#include "core/CsvTable.h"
#include "core/Margin.h"
#include "core/Ranzel3.h"
#include "platform/fs.h"

namespace {

using platform::ui::kButtonsOk;
using Row = CCsvTable::Row;
using Headers = CCsvImportFile::Headers;
using Cells = CCsvImportFile::Cells;

const char* const kBrandHeaders[] = {"コード", "分類",         "市場", "業種", "名称", "単元数",
                                     "貸借",   "発行済株式数", "配当", "EPS",  "BPS"};
const char* const kDivideHeaders[] = {"コード", "日付", "分割比"};
const char* const kPriceHeaders[] = {"コード", "日付", "始値", "高値", "安値", "終値", "出来高"};
const char* const kMarginHeaders[] = {"コード", "日付", "買い残", "売り残"};

const char kImported[] = "インポートに成功しました";

void Say(IEditorHost& host, const String& text, const String& caption) {
    host.Message(text, caption, kButtonsOk, false);
}

// The stock database of the brand and split members; false after saying so.
bool OpenDatabase(IEditorHost& host, const String& path, CRanzel3& db) {
    if (db.OpenDatabase(path)) return true;
    Say(host, "データベースへの接続ができませんでした", "");
    return false;
}

// One export. Its rows are built first; Finish then asks for the file, so a
// brand that stops the export never makes the user choose one.
class CsvExport {
public:
    CsvExport(IEditorHost& host, Headers headers) : m_host(host) {
        Row header(headers.begin(), headers.end());
        Add(header);
    }

    void Add(const Row& row) { m_rows.Add(row); }

    // Asks for the file and writes the rows; nothing when the user cancels.
    void Finish() {
        const String path = m_host.ChooseCsvToSave();
        if (path.empty()) return;
        Say(m_host, m_rows.Write(path) ? "エクスポートしました" : "エクスポートできませんでした",
            "エクスポート");
    }

private:
    IEditorHost& m_host;
    CCsvExportFile m_rows;
};

CVariant DateCell(const CDate& date) {
    return CVariant(date.Format(0));
}

// What the price and margin files share: the path rule, whole-file loads
// and saves left held in a writer for the caller to put in place.
template <class SeriesType, class EntryType, class Loader, auto PathOf> struct BrandFiles {
    using Series = SeriesType;
    using Entry = EntryType;

    static bool Path(const String& folder, const String& code, String& path) {
        return PathOf(folder, code, path);
    }
    static bool Load(const String& folder, const String& code, Series& series) {
        return series.Load(std::make_unique<Loader>(folder, code, 0));
    }
    template <class Saver>
    static bool SaveHeld(std::unique_ptr<Saver> saver, Series& series,
                         platform::fs::AtomicWriter& writer) {
        saver->HoldIn(writer);
        return series.Save(std::move(saver));
    }
};

// The per-brand price files as the CSV family reads and writes them.
struct PriceFiles : BrandFiles<CChart, CDayRecord, CChartLoaderFile, PriceFilePath> {
    static constexpr const char* kCaption = "株価データのインポート";
    static constexpr const char* kFolder = "/daily";
    static constexpr Headers kHeaders = kPriceHeaders;

    static bool Save(const String& folder, const String& code, Series& series,
                     platform::fs::AtomicWriter& writer) {
        return SaveHeld(std::make_unique<CChartSaverFile>(folder, code, false), series, writer);
    }
    static void Read(const Cells& cells, Entry& bar) {
        bar.open = cells.Number(2);
        bar.high = cells.Number(3);
        bar.low = cells.Number(4);
        bar.close = cells.Number(5);
        bar.volume = cells.Number(6);
        bar.rawClose = bar.close;
    }
    static void Cells(const Entry& bar, Row& row) {
        row[2] = CVariant(bar.open);
        row[3] = CVariant(bar.high);
        row[4] = CVariant(bar.low);
        row[5] = CVariant(bar.close);
        row[6] = CVariant(bar.volume);
    }
};

// The per-brand margin files.
struct MarginFiles : BrandFiles<CMargin, CMarginRecord, CMarginLoaderFile, MarginFilePath> {
    static constexpr const char* kCaption = "信用残データのインポート";
    static constexpr const char* kFolder = "/margin";
    static constexpr Headers kHeaders = kMarginHeaders;

    static bool Save(const String& folder, const String& code, Series& series,
                     platform::fs::AtomicWriter& writer) {
        return SaveHeld(std::make_unique<CMarginSaverFile>(folder, code), series, writer);
    }
    static void Read(const Cells& cells, Entry& entry) {
        entry.buy = cells.Number(2);
        entry.sell = cells.Number(3);
    }
    static void Cells(const Entry& entry, Row& row) {
        row[2] = CVariant(entry.buy);
        row[3] = CVariant(entry.sell);
    }
};

template <class Files>
void ExportSeries(IEditorHost& host, const String& dataFolder, const CDownloadPeriod& period,
                  const CBrandList& brands) {
    CsvExport out(host, Files::kHeaders);
    const String folder = dataFolder + Files::kFolder;
    const int from = period.from.ToInt();
    const int to = period.to.ToInt();
    Row row(Files::kHeaders.size());
    typename Files::Series series;
    for (const CBrand& brand : brands) {
        // A brand whose file cannot be read adds no rows.
        if (!Files::Load(folder, brand.Code(), series) || series.empty()) continue;
        row[0] = CVariant(brand.Code());
        const size_t first = period.latestDayOnly ? series.size() - 1 : 0;
        for (size_t i = first; i < series.size(); ++i) {
            const auto& entry = series[i];
            const int date = entry.date.ToInt();
            if (!period.latestDayOnly && (date < from || date > to)) continue;
            row[1] = DateCell(entry.date);
            Files::Cells(entry, row);
            out.Add(row);
        }
    }
    out.Finish();
}

// The brand's stored series for a merge: empty when the file is missing;
// false when the code cannot name a file or the file exists but cannot be
// read, so no history is replaced by the new entries alone.
template <class Files>
bool LoadForMerge(const String& folder, const String& code, typename Files::Series& series) {
    String path;
    if (!Files::Path(folder, code, path)) return false;
    if (!platform::fs::Exists(path)) {
        series.clear();
        return true;
    }
    return Files::Load(folder, code, series);
}

// Rows of brands whose rows are mixed with others' are gathered in one read
// of their lines, at most this many at once unless one brand has more: the
// memory of an import follows its largest brand, not its file.
constexpr size_t kRowsAtOnce = 1 << 18;
// Brand files written but not yet put in place, each an open temporary file.
constexpr size_t kFilesAhead = 32;

// One brand's part of an import: its rows, read by the job itself when they
// lie together in the file, and its file written beside the others'.
template <class Files> struct ImportJob {
    std::string_view code;
    const CCsvImportFile::CodeRows* rows = nullptr;
    typename Files::Series entries;
    platform::fs::AtomicWriter file;
    enum class Result { Written, Unreadable, NotWritten } result = Result::Written;
};

// Adds the row to the entries; false when its date does not read, which the
// check made sure of: the file changed since.
template <class Files>
bool AddEntry(const CCsvImportFile::Cells& cells, typename Files::Series& entries) {
    typename Files::Entry entry;
    if (!cells.Date(1, entry.date)) return false;
    Files::Read(cells, entry);
    entries.push_back(entry);
    return true;
}

// Gathers the rows of the run's brands whose rows are mixed with others'.
template <class Files>
typename ImportJob<Files>::Result GatherMixed(const CCsvImportFile& file,
                                              std::span<ImportJob<Files>> run) {
    std::map<std::string_view, ImportJob<Files>*, std::less<>> mixed;
    int64_t first = INT64_MAX;
    int64_t end = 0;
    for (ImportJob<Files>& job : run) {
        if (job.rows->alone) continue;
        mixed[job.code] = &job;
        first = std::min(first, job.rows->first);
        end = std::max(end, job.rows->end);
    }
    if (mixed.empty()) return ImportJob<Files>::Result::Written;
    auto current = mixed.end();
    bool dated = true;
    if (!file.ReadRows(first, end,
                       [&](const CCsvImportFile::Cells& cells) {
                           const std::string_view code = cells.View(0);
                           if (current == mixed.end() || current->first != code)
                               current = mixed.find(code);
                           if (current == mixed.end()) return true;
                           return (dated = AddEntry<Files>(cells, current->second->entries));
                       }) ||
        !dated)
        return ImportJob<Files>::Result::Unreadable;
    // A row whose code changed goes to another brand or to none: the counts
    // of the check tell.
    for (const auto& [code, job] : mixed)
        if (job->entries.size() != job->rows->rows) return ImportJob<Files>::Result::Unreadable;
    return ImportJob<Files>::Result::Written;
}

// Reads (when its rows lie together), merges and writes one brand's file,
// leaving it held for the caller to put in place.
template <class Files>
void RunImportJob(const CCsvImportFile& file, const String& folder, ImportJob<Files>& job) {
    using Result = typename ImportJob<Files>::Result;
    if (job.rows->alone) {
        // Every line of the range was this brand's row when the file was
        // checked; a line of another code, or another count, is a changed file.
        bool same = true;
        job.entries.reserve(job.rows->rows);
        if (!file.ReadRows(job.rows->first, job.rows->end,
                           [&](const CCsvImportFile::Cells& cells) {
                               return (same = cells.View(0) == job.code &&
                                              AddEntry<Files>(cells, job.entries));
                           }) ||
            !same || job.entries.size() != job.rows->rows) {
            job.result = Result::Unreadable;
            return;
        }
    }
    typename Files::Series stored;
    const String code(job.code);
    bool written = LoadForMerge<Files>(folder, code, stored);
    if (written) {
        // A day listed twice keeps its last row.
        MergeByDate(stored, std::move(job.entries));
        written = Files::Save(folder, code, stored, job.file);
    }
    typename Files::Series().swap(job.entries); // gives the memory back
    if (!written) job.result = Result::NotWritten;
}

// Merges the file's entries into the per-brand files in code-text order. The
// files are merged and written on a few threads and put in place in code
// order, so a failure leaves exactly the files before it. Files written ahead
// take room of their own: a file that cannot be written beside them is
// written again alone, and from there the import goes one file at a time; only
// a file that cannot be written alone stops it. Every file held ahead is gone
// before the closing message. The folder is synced once for all the files
// put in place, not once a file, before the closing message: a disk's error
// then names the first of them.
template <class Files> void ImportSeries(IEditorHost& host, const String& dataFolder) {
    using Result = typename ImportJob<Files>::Result;
    CCsvImportFile file(host, Files::kCaption, Files::kHeaders);
    if (!file.Open(true)) return;
    const String folder = dataFolder + Files::kFolder;
    const auto& codes = file.Codes();
    size_t ahead = kFilesAhead;
    Result failure = Result::Written;
    std::string_view failedCode;
    platform::fs::UnsyncedFolders unsynced;
    std::string_view firstPut;
    for (auto next = codes.begin(); next != codes.end() && failure == Result::Written;) {
        // A run of brands whose mixed rows fit in memory together.
        const auto runStart = next;
        size_t count = 0;
        size_t mixedRows = 0;
        auto runEnd = next;
        do {
            if (!runEnd->second.alone) mixedRows += runEnd->second.rows;
            ++runEnd;
            ++count;
        } while (runEnd != codes.end() &&
                 (runEnd->second.alone || mixedRows + runEnd->second.rows <= kRowsAtOnce));
        std::vector<ImportJob<Files>> jobs(count);
        for (ImportJob<Files>& job : jobs) {
            job.code = next->first;
            job.rows = &next->second;
            ++next;
        }

        failure = GatherMixed<Files>(file, std::span(jobs));
        size_t failedAt = jobs.size();
        if (failure == Result::Written) {
            RunInOrder(
                jobs.size(), ahead, [&](size_t i) { RunImportJob(file, folder, jobs[i]); },
                [&](size_t i) {
                    ImportJob<Files>& job = jobs[i];
                    if (job.result == Result::Written && job.file.IsOpen()) {
                        if (!job.file.Commit(&unsynced))
                            job.result = Result::NotWritten;
                        else if (firstPut.empty())
                            firstPut = job.code;
                    }
                    if (job.result != Result::Written) failedAt = i;
                    return failedAt == jobs.size();
                });
            if (failedAt < jobs.size()) {
                failure = jobs[failedAt].result;
                failedCode = jobs[failedAt].code;
            }
        }
        if (failure == Result::NotWritten && ahead > 1) {
            next = std::next(runStart, static_cast<std::ptrdiff_t>(failedAt));
            ahead = 1;
            failure = Result::Written;
        }
    }
    if (!unsynced.Sync() && failure == Result::Written) {
        failure = Result::NotWritten;
        failedCode = firstPut;
    }
    if (failure == Result::Unreadable)
        file.SayUnreadable();
    else if (failure == Result::NotWritten)
        Say(host, CCsvImportFile::NotWritten(failedCode), Files::kCaption);
    else
        Say(host, kImported, Files::kCaption);
}

// Imports every row of a chosen file into a table of the stock database;
// `put` writes one row and names its code for the message of a failure.
template <class Put>
void ImportDatabaseRows(IEditorHost& host, const String& databasePath, const String& caption,
                        Headers headers, Put put) {
    CCsvImportFile file(host, caption, headers);
    if (!file.Open(false)) return;
    CRanzel3 db;
    if (!OpenDatabase(host, databasePath, db)) return;
    CDBBatch batch(db);
    String code;
    bool written = true;
    bool any = false;
    if (!file.ReadRows(0, -1, [&](const CCsvImportFile::Cells& cells) {
            written = put(db, cells, code) && batch.Add();
            any = true;
            return written;
        })) {
        file.SayUnreadable();
        return;
    }
    if (!written || (any && !batch.Finish())) {
        Say(host, CCsvImportFile::NotWritten(code), caption);
        return;
    }
    Say(host, kImported, caption);
}

} // namespace

void CCsvTransfer::ExportBrands(IEditorHost& host, const String& databasePath,
                                const CBrandList& brands) {
    CRanzel3 db;
    if (!OpenDatabase(host, databasePath, db)) return;
    CsvExport out(host, kBrandHeaders);
    Row row(std::size(kBrandHeaders));
    for (const CBrand& brand : brands) {
        CBrandRecord r;
        if (!db.GetBrand(brand.Code(), r)) {
            Say(host, FormatText("銘柄コード%sの銘柄はDBにありません", brand.Code().c_str()), "");
            return;
        }
        row = {CVariant(r.code),     CVariant(r.category),     CVariant(r.market),
               CVariant(r.business), CVariant(r.name),         CVariant(r.tradeUnit),
               CVariant(r.lending),  CVariant(r.sharesIssued), CVariant(r.dividend),
               CVariant(r.eps),      CVariant(r.bps)};
        out.Add(row);
    }
    out.Finish();
}

void CCsvTransfer::ImportBrands(IEditorHost& host, const String& databasePath) {
    ImportDatabaseRows(host, databasePath, "銘柄データのインポート", kBrandHeaders,
                       [](CRanzel3& db, const CCsvImportFile::Cells& cells, String& code) {
                           CBrandRecord r;
                           r.code = cells.Text(0);
                           r.category = cells.Int(1);
                           r.market = cells.Text(2);
                           r.business = cells.Text(3);
                           r.name = cells.Text(4);
                           r.tradeUnit = cells.Int(5);
                           r.lending = cells.Int(6);
                           r.sharesIssued = cells.Number(7);
                           r.dividend = cells.Number(8);
                           r.eps = cells.Number(9);
                           r.bps = cells.Number(10);
                           code = r.code;
                           return db.PutBrand(r);
                       });
}

void CCsvTransfer::ExportDivides(IEditorHost& host, const String& databasePath,
                                 const CBrandList& brands) {
    CRanzel3 db;
    if (!OpenDatabase(host, databasePath, db)) return;
    CsvExport out(host, kDivideHeaders);
    Row row(std::size(kDivideHeaders));
    std::vector<CDivideRow> divides;
    for (const CBrand& brand : brands) {
        if (!db.GetDivides(brand.Code(), divides)) {
            Say(host,
                FormatText("銘柄コード%sの分割データを読み込みできませんでした",
                           brand.Code().c_str()),
                "");
            return;
        }
        for (const CDivideRow& d : divides) {
            row = {CVariant(d.code), DateCell(d.date), CVariant(d.ratio)};
            out.Add(row);
        }
    }
    out.Finish();
}

void CCsvTransfer::ImportDivides(IEditorHost& host, const String& databasePath) {
    ImportDatabaseRows(host, databasePath, "分割データのインポート", kDivideHeaders,
                       [](CRanzel3& db, const CCsvImportFile::Cells& cells, String& code) {
                           CDivideRow d;
                           d.code = cells.Text(0);
                           d.ratio = cells.Number(2);
                           code = d.code;
                           return cells.Date(1, d.date) && db.PutDivide(d);
                       });
}

void CCsvTransfer::ExportPrices(IEditorHost& host, const String& dataFolder,
                                const CDownloadPeriod& period, const CBrandList& brands) {
    ExportSeries<PriceFiles>(host, dataFolder, period, brands);
}

void CCsvTransfer::ImportPrices(IEditorHost& host, const String& dataFolder) {
    ImportSeries<PriceFiles>(host, dataFolder);
}

void CCsvTransfer::ExportMargins(IEditorHost& host, const String& dataFolder,
                                 const CDownloadPeriod& period, const CBrandList& brands) {
    ExportSeries<MarginFiles>(host, dataFolder, period, brands);
}

void CCsvTransfer::ImportMargins(IEditorHost& host, const String& dataFolder) {
    ImportSeries<MarginFiles>(host, dataFolder);
}
