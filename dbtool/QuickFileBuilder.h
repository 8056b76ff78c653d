// The steps the price and margin quick-file builders share: the load job over
// the per-brand files, the question about brands with too little data, and
// the call of the quick-file writer. A kind supplies what differs.
#pragma once

#include <map>
#include <vector>

#include "EditorHost.h"
#include "Worker.h"
#include "core/BrandList.h"
#include "core/Date.h"
#include "core/String.h"

// The text of a series that misses a business day: its code and the first
// day missing.
String FragmentedSeriesText(const String& code, const CDate& missing);

// Kind, for prices (CChart) or margin balances (CMargin):
//   Series, kFolder, kFileName, kCreateTitle, kAddTitle, kCreateRecords;
//   int Load(folder, code, count, Series&): the loader's result;
//   bool FilePath(folder, code, String& path): the per-brand file's path;
//   bool ReadHeader(path, CDate& end, std::set<String>& codes);
//   int Create(path, map); int Append(path, map);
//   String AddModeGapText(code, missing day).
template <class Kind> class CQuickFileBuilder : public CWorker {
public:
    using Series = typename Kind::Series;

    // Loads the brands' files as a job, then asks and writes a new file.
    void RunCreate(const CBrandList& brands);
    // Loads the days since the file's end for the brands in it, then asks
    // and extends the file.
    void RunAdd();
    // Mode 0 loads for a new file, mode 1 for extending it.
    void Run(CWorkerProgress* progress, int mode) override;

    // The records add mode reads per brand: 5 plus the business-day steps
    // from the quick file's end date until today is reached.
    static int AddModeRecordCount(CDate end, const CDate& today);
    // "銘柄コード 1301 1332...の銘柄が..." listing at most 21 codes.
    static String ShortBrandQuestion(const StringList& codes);

protected:
    // tolerance: how many brands may miss a business day before a load
    // fails; 0 ends it at the first gap.
    CQuickFileBuilder(IEditorHost& host, const String& dataFolder, int tolerance)
        : m_host(host), m_dataFolder(dataFolder), m_tolerance(tolerance) {}
    ~CQuickFileBuilder() = default;

private:
    void LoadForCreate(CWorkerProgress& progress);
    void LoadForAdd(CWorkerProgress& progress);
    // What reading one brand's file found.
    struct BrandRead {
        // The first place of the code in the list, where it is read.
        size_t origin = 0;
        Series* series = nullptr;
        bool unreadable = false;
        bool gap = false;
        CDate missing;
    };
    // The brands' tails into their series, then in order the gap rule and
    // the latest end date; false, with the error text set, when the job
    // must end.
    bool LoadBrands(const std::vector<String>& codes, bool addMode, CWorkerProgress& progress);
    // One brand's tail into its series; safe on several threads at once.
    void ReadBrand(const String& code, BrandRead& brand) const;
    // The last `record count` entries of the brand's file, one per date; the
    // loader's result.
    int LoadTail(const String& code, Series& series) const;
    void CollectShortBrands();
    // Asks before the short brands are left out; false when the user refuses.
    bool DropShortBrands(const String& caption);
    void WriteCreate();
    void WriteAdd();
    String Folder() const { return m_dataFolder + "/" + Kind::kFolder; }
    String QuickFilePath() const { return Folder() + "/" + Kind::kFileName; }

    IEditorHost& m_host;
    String m_dataFolder;
    int m_tolerance;
    CBrandList m_brands;
    StringList m_shortBrands;
    std::map<String, Series> m_series;
    int m_recordCount = 0;
    CDate m_latestEnd;
};
