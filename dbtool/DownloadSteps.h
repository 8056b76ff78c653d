// What the price and margin downloads share: the codes that may name files,
// the walk of a date cursor over the period for one brand with its progress,
// and the job's failure texts.
#pragma once

#include <functional>

#include "Worker.h"
#include "core/BrandList.h"
#include "core/String.h"

// The list's codes that pass the file-name rule, in order; any other code
// could name a file outside the data folder, so it is never asked for.
StringList FileSafeCodes(const CBrandList& brands);

// "DBへの書き込みに失敗したので処理を中断します"
String WriteFailedText();
// A brand file that is there but cannot be read: its merge would lose history.
String ReadFailedText(const String& code);
// "ダウンロードに失敗したので処理を中断します。\n\n" and the facade's text.
String DownloadFailedText(const String& facadeText);

// Counts a period download: total = calendar days of the period x brands;
// each brand's steps are the days its cursor has passed, never beyond the
// brand's share, so current never exceeds total.
class CPeriodWalk {
public:
    enum Result { kDone = 0, kCancelled = 1 }; // or the fetch's negative result

    // fetch(cursor yyyymmdd in and out, last yyyymmdd): the facade's result.
    using Fetch = std::function<int(int& cursor, int lastDate)>;
    using StatusText = String (*)(const String& code, const CDate& day);

    CPeriodWalk(CWorkerProgress& progress, const CDownloadPeriod& period, int brands);

    // Fetches from the first date until the cursor passes the last one,
    // testing the cancel flag before every call. statusText gives the line
    // for the code and the day before the cursor, shown from the brand's
    // first request (CWorkerProgress::BeginBrand). A call that succeeds
    // without moving the cursor on ends the brand, so a facade that stalls
    // cannot hold the job forever.
    int WalkBrand(const String& code, StatusText statusText, const Fetch& fetch);
    void NextBrand() { m_base += m_days; }

private:
    CWorkerProgress& m_progress;
    CDownloadPeriod m_period;
    int m_days;
    int m_base = 0;
};
