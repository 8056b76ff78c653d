// The database tool end to end on a temporary folder: the real table editors
// (over a scripted market facade) driven through the main dialog, its
// progress and display dialogs, file choosers and captured boxes.
#include "TestEditors.h"

#include "dbtool/BrandEditor.h"
#include "dbtool/DivideEditor.h"
#include "dbtool/MarginEditor.h"
#include "dbtool/PriceEditor.h"
#include "dbtool/TableDispDlg.h"
#include "dbtool/TableRowsView.h"
#include "dbtool/WorkerDlg.h"

#include "core/PrivateBrand.h"
#include "core/QuickDB.h"
#include "core/Ranzel3.h"

#include "../../library/ScratchFolder.h"
#include "../FakeMarket.h"
#include "../../webdata/SiteFixture.h"
#include "../../common/SmallDisk.h"
#include "tools/samplegen/SampleData.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/gauge.h>

#include <gtk/gtk.h>

#include <cstdio>

namespace {

using D = CMainDlg;

// The editors as the program makes them, each over its own scripted facade;
// the price editor over a real one when the test gives it.
class RealEditors {
public:
    CMainDlg::EditorSource Source() {
        return [this](CMainDlg::Table table, IEditorHost& host) -> CTableEditor& {
            if (!brand) {
                brand = std::make_unique<CBrandEditor>(host, Market(brandMarket));
                divide = std::make_unique<CDivideEditor>(host, Market(divideMarket));
                price = std::make_unique<CPriceEditor>(
                    host, priceWebMarket ? std::move(priceWebMarket) : Market(priceMarket));
                margin = std::make_unique<CMarginEditor>(host, Market(marginMarket));
                Script();
            }
            return CMainDlg::EditorOf<CTableEditor>(table, *brand, *divide, *price, *margin);
        };
    }

    std::unique_ptr<CBrandEditor> brand;
    std::unique_ptr<CDivideEditor> divide;
    std::unique_ptr<CPriceEditor> price;
    std::unique_ptr<CMarginEditor> margin;
    FakeMarket* brandMarket = nullptr;
    FakeMarket* divideMarket = nullptr;
    FakeMarket* priceMarket = nullptr;
    FakeMarket* marginMarket = nullptr;
    std::unique_ptr<CWebMarket> priceWebMarket;

private:
    static std::unique_ptr<CWebMarket> Market(FakeMarket*& kept) {
        auto market = std::make_unique<FakeMarket>();
        kept = market.get();
        return market;
    }
    void Script() {
        for (const char* code : {"1301", "7203"}) {
            CBrandRecord record;
            record.code = code;
            record.category = 1;
            record.market = "東証P";
            record.name = std::string("銘柄") + code;
            record.tradeUnit = 100;
            brandMarket->brands[code] = record;
            brandMarket->lastPrices[code] = FakeMarket::Bar(code, 20261130, 1000);
        }
        divideMarket->divides["7203"] = {CDivideRow{"", CDate(20210928), 5}};
        if (!priceMarket) return;
        for (int day : {20261102, 20261104, 20261105, 20261106})
            priceMarket->prices["7203"].push_back(FakeMarket::Bar("7203", day, 2500 + day % 100));
    }
};

std::vector<std::string> Texts(const CapturedBoxes& boxes) {
    std::vector<std::string> texts;
    for (const auto& box : boxes.boxes)
        texts.push_back(box.text);
    return texts;
}

// The quote portal's history page: one row a business day from 2026/12/11
// back to 2026/11/02, each day's prices 700 710 690 705.
std::string NovemberHistoryPage() {
    std::string page = "<table><tr><th>" + Utf8(u8"調整後終値*") + "</th></tr>";
    for (CDate d(20261211); d.ToInt() >= 20261102; d.PrevBusinessDay())
        page += "<tr><td>" + d.Format(0) +
                "</td><td>700</td><td>710</td><td>690</td>"
                "<td>705</td><td>1000</td><td>705</td></tr>";
    return page + "</table>";
}

// 株価テーブル, the typed codes, the archive on or off, 2026/11/02 to 12/14:
// the price download that the next ダウンロード starts.
void ChoosePriceDownload(CMainDlg& dialog, const char* codes, bool archive) {
    Choose(&dialog, D::kIdPriceTable);
    Choose(&dialog, D::kIdTypedCodes);
    static_cast<wxCheckBox*>(dialog.FindWindow(D::kIdArchiveFirst))->SetValue(archive);
    Type(&dialog, D::kIdCodesEdit, codes);
    SetDate(&dialog, D::kIdFrom, 2026, 11, 2);
    SetDate(&dialog, D::kIdTo, 2026, 12, 14);
}

// Presses 開始 in the progress dialog that the next command opens and lets
// it run to its end.
void StartNextJob() {
    wxTheApp->CallAfter([] {
        wxDialog* progress = ShownModal();
        ASSERT_NE(progress, nullptr);
        Click(progress, CWorkerDlg::kIdStart);
        EXPECT_TRUE(PumpUntil([&] { return !progress->IsModal(); }));
    });
}

TEST(EndToEndTest, CreateDownloadShowExportDeleteImport) {
    CapturedBoxes boxes(platform::ui::kAnswerYes);
    ScratchFolder scratch;
    const std::string folder = scratch.File("data folder");
    RealEditors editors;
    CMainDlg dialog(nullptr, folder, 20, editors.Source());
    const std::string csv = scratch.File("brands.csv");
    dialog.SetFileChooser([&](CMainDlg::FileChoice) { return String(csv); });
    long shownRows = -1;
    std::vector<std::string> priceDates;
    std::string secondRowCode;
    RunModal([&] { return dialog.DoModal(); },
             [&] {
                 Click(&dialog, D::kIdNewDatabase);
                 Choose(&dialog, D::kIdTypedCodes);
                 Type(&dialog, D::kIdCodesEdit, "7203, 1301 7203");
                 StartNextJob();
                 Click(&dialog, D::kIdDownload);
                 wxTheApp->CallAfter([&] {
                     wxDialog* display = ShownModal();
                     auto* list =
                         static_cast<wxListCtrl*>(display->FindWindow(CBrandDispDlg::kIdList));
                     shownRows = list->GetItemCount();
                     for (long row = 0; row < shownRows; ++row)
                         if (list->GetItemText(row, 1) == "7203")
                             secondRowCode = platform::ui::FromWx(list->GetItemText(row, 5));
                     Click(display, wxID_OK);
                 });
                 Click(&dialog, D::kIdDisplay);
                 Click(&dialog, D::kIdExportCsv);
                 Click(&dialog, D::kIdDelete);
                 Click(&dialog, D::kIdImportCsv);
                 // Splits of 7203 downloaded under the progress dialog.
                 Choose(&dialog, D::kIdDivideTable);
                 StartNextJob();
                 Click(&dialog, D::kIdDownload);
                 // Prices of 7203 over a period, then shown in the price display.
                 Choose(&dialog, D::kIdPriceTable);
                 Type(&dialog, D::kIdCodesEdit, "7203");
                 SetDate(&dialog, D::kIdFrom, 2026, 11, 1);
                 SetDate(&dialog, D::kIdTo, 2026, 11, 6);
                 StartNextJob();
                 Click(&dialog, D::kIdDownload);
                 wxTheApp->CallAfter([&] {
                     wxDialog* display = ShownModal();
                     Type(display, CTableDispDlg::kIdCode, "7203");
                     Click(display, CTableDispDlg::kIdShow);
                     auto* list =
                         static_cast<wxListCtrl*>(display->FindWindow(CPriceDispDlg::kIdList));
                     for (long row = 0; row < list->GetItemCount(); ++row)
                         priceDates.push_back(platform::ui::FromWx(list->GetItemText(row, 2)));
                     Click(display, wxID_OK);
                 });
                 Click(&dialog, D::kIdDisplay);
                 Click(&dialog, D::kIdExit);
             });
    const std::vector<std::string> expected = {
        "フォルダは存在しません。作成しますか？",
        "DBを新規作成しました",
        "ダウンロードまたは処理を完了しました",
        "エクスポートしました",
        "3個の銘柄データを削除しました", // 7203 is listed twice
        "インポートに成功しました",
        "ダウンロードまたは処理を完了しました",
        "ダウンロードまたは処理を完了しました"};
    EXPECT_EQ(Texts(boxes), expected);
    std::map<int, CPrivateBrandEntry> pseudo;
    CPrivateBrand::GetInstance().GetAll(pseudo);
    EXPECT_EQ(shownRows, static_cast<long>(pseudo.size() + 2));
    EXPECT_EQ(secondRowCode, "銘柄7203");
    CRanzel3 db;
    ASSERT_TRUE(db.OpenDatabase(folder + "/stock.mdb"));
    EXPECT_EQ(db.GetName("1301"), "銘柄1301") << "imported back";
    std::vector<CDivideRow> splits;
    ASSERT_TRUE(db.GetDivides("7203", splits));
    ASSERT_EQ(splits.size(), 1u);
    EXPECT_EQ(splits[0].date.ToInt(), 20210928);
    // 11/3 is a holiday: the stored days are the downloaded ones, no filler.
    EXPECT_EQ(priceDates,
              (std::vector<std::string>{"2026/11/2", "2026/11/4", "2026/11/5", "2026/11/6"}));
}

// A price download whose data folder lies on a full disk: the job stops with
// the write failure in a box under the job's caption, as its other boxes,
// and the progress dialog stays open for 開始.
TEST(EndToEndTest, APriceDownloadOnAFullDiskSaysSoUnderTheJobsCaption) {
    CapturedBoxes boxes;
    ScratchFolder scratch;
    const SmallDisk disk(scratch.File("small"), 4 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    const std::string folder = scratch.File("small/data");
    SampleDataOptions options;
    options.brands = 2;
    options.years = 1;
    ASSERT_TRUE(WriteSampleDataFolder(folder, options));
    StringList codes;
    {
        CRanzel3 db;
        ASSERT_TRUE(db.OpenDatabase(folder + "/stock.mdb"));
        ASSERT_TRUE(db.GetCodesFrom("1300", codes));
    }
    ASSERT_FALSE(codes.empty());
    const std::string code = codes[0];
    ASSERT_TRUE(disk.LeaveFree(0));

    RealEditors editors;
    CMainDlg dialog(nullptr, folder, 20, editors.Source());
    bool stayedOpen = false;
    RunModal([&] { return dialog.DoModal(); },
             [&] {
                 Choose(&dialog, D::kIdPriceTable);
                 Type(&dialog, D::kIdCodesEdit, code);
                 SetDate(&dialog, D::kIdFrom, 2026, 12, 1);
                 SetDate(&dialog, D::kIdTo, 2026, 12, 4);
                 for (int day : {20261201, 20261202, 20261203, 20261204})
                     editors.priceMarket->prices[code].push_back(
                         FakeMarket::Bar(code, day, 1000 + day % 100));
                 wxTheApp->CallAfter([&] {
                     wxDialog* progress = ShownModal();
                     ASSERT_NE(progress, nullptr);
                     Click(progress, CWorkerDlg::kIdStart);
                     EXPECT_TRUE(PumpUntil([&] { return !boxes.boxes.empty(); }));
                     stayedOpen = progress->IsModal();
                     Click(progress, CWorkerDlg::kIdAbort);
                 });
                 Click(&dialog, D::kIdDownload);
                 Click(&dialog, D::kIdExit);
             });
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "DBへの書き込みに失敗したので処理を中断します\n\n銘柄コード" +
                                       code + "で処理を中断しました");
    EXPECT_EQ(boxes.boxes[0].caption, "ダウンロードまたは処理");
    EXPECT_TRUE(stayedOpen);
}

// A history page whose try `heldTry` the server holds until the test lets
// it answer; every try of it answers `page`, or 500 without one.
class HeldPage {
public:
    HeldPage(LocalServer& server, const std::string& path, int heldTry = 2,
             std::string page = std::string()) {
        server.On(path, [this, heldTry, page = std::move(page)](const httplib::Request&,
                                                                httplib::Response& res) {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (++m_tries == heldTry) {
                m_held = true;
                m_gate.wait(lock, [this] { return m_released; });
            }
            if (page.empty())
                res.status = 500;
            else
                res.set_content(page, "text/html; charset=utf-8");
        });
    }
    ~HeldPage() { Release(); }
    bool Held() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held;
    }
    void Release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_gate.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_gate;
    int m_tries = 0;
    bool m_held = false;
    bool m_released = false;
};

// A price download of 1301 2334 7203 (archive off) while the quote portal
// holds 2334's history page: the status line names 2334 all the while, not
// 1301's finished text, and when its tries fail the box says which brand
// stopped the job below the job's own text. 7203 is never asked for.
TEST(EndToEndTest, AHeldHistoryPageShowsItsBrandAndTheFailureBoxNamesIt) {
    CapturedBoxes boxes;
    ScratchFolder scratch;
    const std::string folder = scratch.File("data");
    SampleDataOptions options;
    options.brands = 2;
    options.years = 1;
    ASSERT_TRUE(WriteSampleDataFolder(folder, options));
    LocalServer server;
    server.Serve("/quote/1301/history", NovemberHistoryPage(), "text/html; charset=utf-8");
    HeldPage held(server, "/quote/2334/history");

    RealEditors editors;
    auto market = std::make_unique<CWebMarket>();
    market->SetSites(SitesOf(server));
    market->SetClock(FixedClock(20261215, 16));
    market->History().Stock().GetClient().retryWait = 0;
    editors.priceWebMarket = std::move(market);
    CMainDlg dialog(nullptr, folder, 20, editors.Source());
    std::string whileHeld;
    bool stayedOpen = false;
    RunModal([&] { return dialog.DoModal(); },
             [&] {
                 ChoosePriceDownload(dialog, "1301 2334 7203", false);
                 wxTheApp->CallAfter([&] {
                     wxDialog* progress = ShownModal();
                     ASSERT_NE(progress, nullptr);
                     Click(progress, CWorkerDlg::kIdStart);
                     wxWindow* status = progress->FindWindow(CJobDlg::kIdStatus);
                     const auto shown = [&] {
                         wxString text = status->GetLabel();
                         text.Replace("\n", "");
                         return platform::ui::FromWx(text);
                     };
                     const std::string expected =
                         "銘柄コード2334の2026/11/1までの株価データをダウンロードしました";
                     EXPECT_TRUE(PumpUntil([&] { return held.Held(); }));
                     // Ticks go on while the page is held; the line must say 2334.
                     PumpUntil([&] { return shown() == expected; });
                     whileHeld = shown();
                     held.Release();
                     EXPECT_TRUE(PumpUntil([&] { return !boxes.boxes.empty(); }));
                     stayedOpen = progress->IsModal();
                     Click(progress, CWorkerDlg::kIdAbort);
                 });
                 Click(&dialog, D::kIdDownload);
                 Click(&dialog, D::kIdExit);
             });
    EXPECT_EQ(whileHeld, "銘柄コード2334の2026/11/1までの株価データをダウンロードしました");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "ダウンロードに失敗したので処理を中断します。\n\n"
                                   "HTTPサーバーがステータスコード500を返しました\n\n"
                                   "銘柄コード2334で処理を中断しました");
    EXPECT_EQ(boxes.boxes[0].caption, "ダウンロードまたは処理");
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(server.Targets("/quote/7203/").empty());
}

// An archive file of `size` bytes that the server sends as the test lets it:
// its head at once (its length announced, or chunked without one), then the
// bytes up to each count the test releases.
class GatedFile {
public:
    GatedFile(LocalServer& server, const std::string& path, size_t size, bool announced)
        : m_size(size) {
        server.On(path, [this, announced](const httplib::Request&, httplib::Response& res) {
            if (announced)
                res.set_content_provider(m_size, "application/octet-stream",
                                         [this](size_t offset, size_t, httplib::DataSink& sink) {
                                             return Send(offset, sink);
                                         });
            else
                res.set_chunked_content_provider("application/octet-stream",
                                                 [this](size_t offset, httplib::DataSink& sink) {
                                                     if (offset < m_size) return Send(offset, sink);
                                                     sink.done();
                                                     return true;
                                                 });
        });
    }
    ~GatedFile() { Release(m_size); }
    void Release(size_t upTo) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = upTo;
        m_gate.notify_all();
    }

private:
    bool Send(size_t offset, httplib::DataSink& sink) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_gate.wait(lock, [&] { return m_released > offset; });
        const std::string piece(m_released - offset, 'x');
        lock.unlock();
        return sink.write(piece.data(), piece.size());
    }

    const size_t m_size;
    std::mutex m_mutex;
    std::condition_variable m_gate;
    size_t m_released = 0;
};

// The bar as GTK shows it: its fraction, and its pixels (which move while
// it pulses).
double BarFraction(wxWindow* bar) {
    return gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar->GetHandle()));
}
std::string BarPixels(wxWindow* bar) {
    GtkWidget* widget = bar->GetHandle();
    GtkAllocation at;
    gtk_widget_get_allocation(widget, &at);
    GdkPixbuf* shot =
        gdk_pixbuf_get_from_window(gtk_widget_get_window(widget), at.x, at.y, at.width, at.height);
    if (!shot) return std::string();
    const std::string pixels(reinterpret_cast<const char*>(gdk_pixbuf_read_pixels(shot)),
                             gdk_pixbuf_get_byte_length(shot));
    g_object_unref(shot);
    return pixels;
}

// Seconds in a remaining time's text ("07分16秒", "01時間02分"); -1 for any
// other text.
long ShownSeconds(const std::string& text) {
    unsigned a = 0, b = 0;
    if (std::sscanf(text.c_str(), "%u分%u秒", &a, &b) == 2) return a * 60 + b;
    if (std::sscanf(text.c_str(), "%u時間%u分", &a, &b) == 2) return a * 3600 + b * 60;
    return -1;
}

// A price download of 1301 with the archive on, while the year's archive
// file (100,000 bytes) comes as the test lets it. With its length announced
// the bar shows the share that has come, and the remaining time is blank
// until the first bytes, then the time the rest needs at the rate so far.
// Without a length the bar pulses and the remaining time stays blank. After
// the file the remaining time is blank until the job's steps tell it. The
// file is no archive, so the pages answer for it and the job completes.
TEST(EndToEndTest, AnArrivingArchiveFileMovesTheBarAndTheRemainingTime) {
    constexpr size_t kSize = 100000;
    const std::string file = "priceyear-20261215.bin";
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "length announced" : "no length");
        CapturedBoxes boxes;
        ScratchFolder scratch;
        const std::string folder = scratch.File("data");
        SampleDataOptions options;
        options.brands = 1;
        options.years = 1;
        ASSERT_TRUE(WriteSampleDataFolder(folder, options));
        LocalServer server;
        HeldPage history(server, "/quote/1301/history", 1, NovemberHistoryPage());
        GatedFile archive(server, "/market/archive/v2/" + file, kSize, announced);

        RealEditors editors;
        editors.priceWebMarket = ArchiveMarket(server, 20261215);
        CMainDlg dialog(nullptr, folder, 20, editors.Source());
        RunModal([&] { return dialog.DoModal(); },
                 [&] {
                     ChoosePriceDownload(dialog, "1301", true);
                     wxTheApp->CallAfter([&] {
                         wxDialog* progress = ShownModal();
                         ASSERT_NE(progress, nullptr);
                         const wxStopWatch sinceStart;
                         Click(progress, CWorkerDlg::kIdStart);
                         wxWindow* status = progress->FindWindow(CJobDlg::kIdStatus);
                         wxWindow* bar = progress->FindWindow(CJobDlg::kIdBar);
                         wxWindow* remaining = progress->FindWindow(CWorkerDlg::kIdRemaining);
                         const auto shown = [](wxWindow* label) {
                             wxString text = label->GetLabel();
                             text.Replace("\n", "");
                             return platform::ui::FromWx(text);
                         };
                         // The line says `received`; a tick shows all three from one look.
                         const auto showsCount = [&](uint64_t received) {
                             const std::string text =
                                 CWebArchive::ReceivingText(file, received, announced ? kSize : 0);
                             return PumpUntil([&] { return shown(status) == text; });
                         };
                         for (const uint64_t received : {0, 25000, 99999}) {
                             SCOPED_TRACE(received);
                             archive.Release(received);
                             ASSERT_TRUE(showsCount(received));
                             if (!announced || received == 0) {
                                 EXPECT_EQ(shown(remaining), "") << "nothing to tell the time by";
                             } else {
                                 // The tick that shows the count came at least one
                                 // tick after the one that showed the file begun.
                                 const double rest = double(kSize - received) / double(received);
                                 const long seconds = ShownSeconds(shown(remaining));
                                 EXPECT_GE(seconds, long(0.5 * rest)) << shown(remaining);
                                 EXPECT_LE(seconds, long(sinceStart.Time() / 1000.0 * rest) + 1)
                                     << shown(remaining);
                             }
                             if (announced) {
                                 EXPECT_NEAR(BarFraction(bar), received * 100 / kSize / 100.0,
                                             1e-9);
                                 EXPECT_EQ(static_cast<wxGauge*>(bar)->GetValue(),
                                           int(received * 100 / kSize));
                             } else {
                                 const std::string before = BarPixels(bar);
                                 EXPECT_TRUE(PumpUntil([&] { return BarPixels(bar) != before; }))
                                     << "the bar does not pulse";
                             }
                         }
                         // The file has come; its time says nothing of the job's
                         // steps after it, the first of which the page server holds.
                         archive.Release(kSize);
                         EXPECT_TRUE(PumpUntil([&] { return history.Held(); }));
                         EXPECT_TRUE(PumpUntil([&] {
                             return shown(status).find("アーカイブファイル") == std::string::npos;
                         }));
                         EXPECT_EQ(shown(remaining), "");
                         history.Release();
                         EXPECT_TRUE(PumpUntil([&] { return !boxes.boxes.empty(); }, 30000));
                     });
                     Click(&dialog, D::kIdDownload);
                     Click(&dialog, D::kIdExit);
                 });
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text.rfind("ダウンロードまたは処理を完了しました", 0), 0u)
            << boxes.boxes[0].text;
    }
}

// クイックDB作成 of the price table: the builder's load job runs under the
// mini progress dialog; the file is written after it closes.
TEST(EndToEndTest, QuickFileBuiltUnderTheMiniDialog) {
    CapturedBoxes boxes;
    ScratchFolder scratch;
    const std::string folder = scratch.File("data");
    SampleDataOptions options;
    options.brands = 6;
    options.years = 2;
    ASSERT_TRUE(WriteSampleDataFolder(folder, options));
    ASSERT_TRUE(platform::fs::Remove(folder + "/daily/quick2.dat"));
    CRanzel3 db;
    ASSERT_TRUE(db.OpenDatabase(folder + "/stock.mdb"));
    StringList codes;
    ASSERT_TRUE(db.GetCodesFrom("1300", codes));
    RealEditors editors;
    CMainDlg dialog(nullptr, folder, 20, editors.Source());
    RunModal([&] { return dialog.DoModal(); },
             [&] {
                 Choose(&dialog, D::kIdPriceTable);
                 Choose(&dialog, D::kIdFromCode);
                 Type(&dialog, D::kIdLowerBound, "1300");
                 Click(&dialog, D::kIdCreateQuickDB);
                 Click(&dialog, D::kIdExit);
             });
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{"クイックDBを作成しました"});
    std::set<String> written;
    ASSERT_TRUE(CQuickDB2::ReadHeader(folder + "/daily/quick2.dat", nullptr, nullptr, &written));
    EXPECT_EQ(written.size(), codes.size());
}

} // namespace
