// The steps the price and margin downloads share: safe codes, the period
// walk with its progress, the failure texts.
#include "DownloadSteps.h"

#include <algorithm>
#include <climits>

#include "core/BrandCode.h"

StringList FileSafeCodes(const CBrandList& brands) {
    StringList codes;
    codes.reserve(brands.size());
    for (const CBrand& brand : brands)
        if (IsSafeFileCode(brand.Code())) codes.push_back(brand.Code());
    return codes;
}

String WriteFailedText() {
    return "DBへの書き込みに失敗したので処理を中断します";
}

String ReadFailedText(const String& code) {
    return FormatText("銘柄コード%sのDBの読み出しに失敗したので処理を中断します", code.c_str());
}

String DownloadFailedText(const String& facadeText) {
    return "ダウンロードに失敗したので処理を中断します。\n\n" + facadeText;
}

CPeriodWalk::CPeriodWalk(CWorkerProgress& progress, const CDownloadPeriod& period, int brands)
    : m_progress(progress), m_period(period),
      m_days(std::max(0, period.to.DiffDays(period.from) + 1)) {
    const long long total = static_cast<long long>(m_days) * std::max(0, brands);
    m_progress.total = static_cast<int>(std::min<long long>(total, INT_MAX));
}

int CPeriodWalk::WalkBrand(const String& code, StatusText statusText, const Fetch& fetch) {
    const int last = m_period.to.ToInt();
    int cursor = m_period.from.ToInt();
    // Until its first answer the line names this brand, not the last one's end.
    m_progress.BeginBrand(code, statusText(code, m_period.from.MinusDays(1)));
    while (cursor <= last) {
        if (m_progress.IsCancelled()) return kCancelled;
        const int before = cursor;
        const int result = fetch(cursor, last);
        if (result < 0) return result;

        // A cursor that is no date (or far past the period) counts the
        // brand's whole share.
        CDate reached;
        const bool isDate = reached.FromInt(cursor);
        const int passed = isDate ? std::clamp(reached.DiffDays(m_period.from), 0, m_days) : m_days;
        const long long current = static_cast<long long>(m_base) + passed;
        m_progress.current = static_cast<int>(std::min<long long>(current, m_progress.total));
        const CDate shown = isDate ? reached.MinusDays(1) : m_period.to;
        m_progress.SetStatus(statusText(code, shown));
        if (cursor <= before) break;
    }
    return kDone;
}
