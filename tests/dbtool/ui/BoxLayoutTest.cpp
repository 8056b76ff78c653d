// The database tool's boxes whose texts grow with the data, at their
// longest, as a user meets them on a 1024x768 screen: the question about
// brands with too little data, and the box that closes a download failed at
// a site's certificate with a long note of archive files.
#include "../../common/BoxLayout.h"
#include "../../common/ScopedEnv.h"

#include "dbtool/DownloadSteps.h"
#include "dbtool/QuickDBCreator2.h"
#include "dbtool/Worker.h"
#include "dbtool/WorkerDlg.h"
#include "webdata/TempFile.h"
#include "webdata/WebMarket.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// An archive that every job of a long period missed: a year's file for each
// year since 1985, none of which could be had, and one the temporary folder
// could not hold.
class MissedArchive : public CArchiveSource {
public:
    int GetBrand(const String&, CBrandRecord&) override { return kMissed; }
    int GetDivide(const String&, std::vector<CDivideRow>&) override { return kMissed; }
    int GetPrices(int&, int, const String&, CWebPriceRecords&, bool&) override { return kMissed; }
    int GetLastPrices(int&, const StringList&, CWebPriceRecords&) override { return kMissed; }
    int GetMargin(int&, int, const String&, CWebMarginRecords&) override { return kMissed; }
    String GetErrorText(int code) const override { return CWebArchive::GetErrorText(code); }
    std::vector<CArchiveMiss> GetMisses() const override {
        std::vector<CArchiveMiss> misses;
        for (int year = 1985; year < 2026; ++year)
            misses.push_back({FormatText("price-%d.bin", year), CHttpClient::kConnectFailed});
        misses.push_back({"priceyear-20261228.bin", CWebArchive::kTempFolderFailed - ENOSPC});
        return misses;
    }

private:
    static constexpr int kMissed = CHttpClient::kConnectFailed;
};

TEST(RanzelBoxLayoutTest, TheLongestTextsShowWhole) {
    if (OnOwnScreen()) ASSERT_TRUE(OnNamedScreen());
    StringList codes;
    for (int i = 0; i < 2000; ++i)
        codes.push_back(FormatText("%d", 90000 + i));
    ExpectBoxShowsWhole(CQuickDBCreator2::ShortBrandQuestion(codes), "クイックDB(信用残)の作成",
                        platform::ui::kButtonsYesNo);

    // A temporary folder far down a long path, named in the note.
    const ScopedEnv folder("TMPDIR", ("/home/user/" + std::string(200, 'x') + "/tmp").c_str());
    CWebMarket market(std::make_unique<MissedArchive>());
    CWorkerProgress progress;
    progress.BeginBrand("99999");
    const int untrusted =
        CWebSites().Named(&CWebSites::secondQuote, CHttpClient::kCertificateFailed);
    progress.SetError(DownloadFailedText(market.GetErrorText(untrusted)));
    progress.SetNote(market.GetArchiveNote());
    ExpectBoxShowsWhole(progress.ClosingText(), CWorkerDlg::kCaption);
}

TEST(RanzelBoxLayoutTest, OnA1024x768Screen) {
    if (OnOwnScreen()) GTEST_SKIP() << "a run of the test above";
    ExpectPassesOnScreen("RanzelBoxLayoutTest.TheLongestTextsShowWhole", "1024x768");
}

} // namespace
