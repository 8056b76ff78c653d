// The archive downloader against the local server: which file is asked for
// at which moment, the answers and cursors, failures and clean-up.
#include "../library/ScratchFolder.h"
#include "ArchiveFixture.h"
#include "LocalServer.h"
#include "platform/cancel.h"
#include "platform/folders.h"
#include "webdata/WebArchive.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

const char* const kPath = "/market/archive/v2/";

CDayRecord Bar(int date, double close) {
    CDayRecord bar;
    bar.date = CDate(date);
    bar.open = bar.high = bar.low = bar.close = close;
    bar.volume = 100;
    return bar;
}

// No download or unpacked file of the downloader is left behind.
void ExpectNoTemporaryFiles() {
    const std::string folder = platform::folders::PrivateTempFolder();
    for (const char* name : {"tmpbrand.bin.gz", "tmpbrand.bin", "tmpdivide.bin.gz", "tmpdivide.bin",
                             "tmpprice.bin.gz", "tmpprice.bin", "tmppricelast.bin.gz",
                             "tmppricelast.bin", "tmpmargin.bin.gz", "tmpmargin.bin"})
        EXPECT_FALSE(platform::fs::Exists(folder + name)) << name;
}

// The files the archive's job missed, each with its result.
std::vector<std::string> Misses(const CWebArchive& archive) {
    std::vector<std::string> misses;
    for (const CArchiveMiss& miss : archive.GetMisses())
        misses.push_back(miss.file + " " + std::to_string(miss.result));
    return misses;
}

class WebArchiveTest : public ::testing::Test {
protected:
    WebArchiveTest() : archive(server.HttpHost()) {}

    // Saves the set and serves it gzip-compressed under the archive path.
    template <typename Set> void Publish(const std::string& name, const Set& set) {
        ASSERT_TRUE(set.Save(folder.File(name)));
        server.Serve(kPath + name, GzipFile(folder.File(name)));
    }
    template <typename Set>
    void Publish(const std::string& name, const Set& set, int first, int last) {
        ASSERT_TRUE(set.Save(folder.File(name), CDate(first), CDate(last)));
        server.Serve(kPath + name, GzipFile(folder.File(name)));
    }

    ScratchFolder folder;
    LocalServer server;
    CWebArchive archive;
};

TEST(WebArchiveDates, FileNamesFollowTheClock) {
    struct Case {
        std::tm now;
        int saturday, wednesday, priceDay, lastPriceDay;
    };
    // January 2024: the 6th is a Saturday; Monday the 8th is a holiday, which
    // the rules do not look at.
    const Case cases[] = {
        {LocalTime(2024, 1, 6, 12, 0), 20240106, 20240103, 20240105, 20240105},
        {LocalTime(2024, 1, 12, 15, 39), 20240106, 20240110, 20240111, 20240111},
        {LocalTime(2024, 1, 9, 15, 49), 20240106, 20240103, 20240108, 20240109},
        {LocalTime(2024, 1, 9, 15, 50), 20240106, 20240103, 20240109, 20240109},
        {LocalTime(2024, 1, 9, 15, 39), 20240106, 20240103, 20240108, 20240108},
        {LocalTime(2024, 1, 8, 10, 0), 20240106, 20240103, 20240105, 20240105},
        {LocalTime(2024, 1, 7, 20, 0), 20240106, 20240103, 20240105, 20240105},
        {LocalTime(2024, 1, 10, 9, 0), 20240106, 20240110, 20240109, 20240109},
        {LocalTime(2024, 1, 11, 9, 0), 20240106, 20240110, 20240110, 20240110},
        {LocalTime(2024, 3, 1, 16, 0), 20240224, 20240228, 20240301, 20240301},
    };
    for (const Case& c : cases) {
        const std::string at = std::to_string(c.now.tm_mday) + " " + std::to_string(c.now.tm_hour) +
                               ":" + std::to_string(c.now.tm_min);
        EXPECT_EQ(CWebArchive::LatestSaturday(c.now).ToInt(), c.saturday) << at;
        EXPECT_EQ(CWebArchive::LatestWednesday(c.now).ToInt(), c.wednesday) << at;
        EXPECT_EQ(CWebArchive::PriceDay(c.now).ToInt(), c.priceDay) << at;
        EXPECT_EQ(CWebArchive::LastPriceDay(c.now).ToInt(), c.lastPriceDay) << at;
    }
}

TEST_F(WebArchiveTest, BrandsComeFromTheLatestSaturdaysFile) {
    CArchiveBrandSet brands;
    brands["7203"] =
        CBrandRecord{"7203", 1, "東証P", "輸送用機器", "トヨタ自動車", 100, 2, 1, 2, 3, 4};
    brands["1301"] = CBrandRecord{"1301", 1, "東証P", "水産", "極洋", 100, 1, 1, 1, 1, 1};
    Publish("brand-20240106.bin", brands);
    const std::tm friday = LocalTime(2024, 1, 12);

    CBrandRecord record;
    ASSERT_EQ(archive.GetBrand("7203", record, friday), 0);
    EXPECT_EQ(record.code, "7203");
    EXPECT_EQ(record.name, "トヨタ自動車");
    CBrandRecord untouched;
    untouched.name = "as it was";
    EXPECT_EQ(archive.GetBrand("9999", untouched, friday), 1);
    EXPECT_EQ(untouched.name, "as it was");

    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 1u); // the set loaded once answers every later call
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].target, "/market/archive/v2/brand-20240106.bin");
    EXPECT_EQ(log[0].Header("Accept-Encoding"), "gzip, deflat");
    ExpectNoTemporaryFiles();
}

// An archive server that names the file's gzip as the answer's content
// encoding (the request accepts gzip) still gives the file: its bytes are
// kept as they come, then unpacked once.
TEST_F(WebArchiveTest, AFileSentAsContentEncodingGzipIsUnpackedOnce) {
    CArchiveBrandSet brands;
    brands["1301"] = CBrandRecord{"1301", 1, "東証P", "水産", "極洋", 100, 1, 1, 1, 1, 1};
    ASSERT_TRUE(brands.Save(folder.File("brand.bin")));
    const std::string file = GzipFile(folder.File("brand.bin"));
    server.ServeEncoded(std::string(kPath) + "brand-20240106.bin", file, "gzip",
                        "application/octet-stream");
    CBrandRecord record;
    ASSERT_EQ(archive.GetBrand("1301", record, LocalTime(2024, 1, 12)), 0);
    EXPECT_EQ(record.name, "極洋");
    EXPECT_EQ(server.Requests().size(), 1u);
    ExpectNoTemporaryFiles();
}

TEST_F(WebArchiveTest, SplitsComeInDateOrderWithoutCodes) {
    CArchiveDivideSet splits;
    splits["7203"] = CDivide{{CDate(20210928), 5}, {CDate(20040101), 1.5}};
    Publish("divide-20240106.bin", splits);
    std::vector<CDivideRow> rows(3);
    ASSERT_EQ(archive.GetDivide("7203", rows, LocalTime(2024, 1, 6)), 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].date.ToInt(), 20040101);
    EXPECT_EQ(rows[1].ratio, 5);
    EXPECT_EQ(rows[0].code, "");
    EXPECT_EQ(archive.GetDivide("1301", rows, LocalTime(2024, 1, 6)), 1);
    EXPECT_TRUE(rows.empty());
}

TEST_F(WebArchiveTest, PricesArriveOneCalendarYearPerCall) {
    CArchivePriceSet lastYear, thisYear;
    lastYear["7203"] = CChart{Bar(20230614, 1), Bar(20230615, 2), Bar(20231229, 3)};
    thisYear["7203"] = CChart{Bar(20240104, 4), Bar(20240110, 5), Bar(20240111, 6)};
    Publish("price-2023.bin", lastYear, 20230101, 20231231);
    Publish("priceyear-20240111.bin", thisYear, 20240101, 20241231);
    const std::tm now = LocalTime(2024, 1, 12, 10, 0); // before 15:50: Thursday's file

    int cursor = 20230615;
    std::vector<CWebPriceRecord> out;
    bool adjust = true;
    ASSERT_EQ(archive.GetPrices(cursor, 20240110, "7203", out, adjust, now), 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].date.ToInt(), 20230615);
    EXPECT_EQ(out[1].date.ToInt(), 20231229);
    EXPECT_EQ(out[1].code, "7203");
    EXPECT_EQ(out[1].name, "");
    EXPECT_EQ(out[1].adjClose, out[1].close);
    EXPECT_FALSE(adjust);
    EXPECT_EQ(cursor, 20240101);

    ASSERT_EQ(archive.GetPrices(cursor, 20240110, "7203", out, adjust, now), 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].date.ToInt(), 20240110);
    EXPECT_EQ(out[1].close, 5);
    EXPECT_EQ(cursor, 20240111);

    // A brand the file lacks: nothing, and the cursor still moves.
    cursor = 20240101;
    ASSERT_EQ(archive.GetPrices(cursor, 20240105, "9999", out, adjust, now), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(cursor, 20240106);

    EXPECT_EQ(server.Targets(),
              (std::vector<std::string>{"/market/archive/v2/price-2023.bin",
                                        "/market/archive/v2/priceyear-20240111.bin"}));
    ExpectNoTemporaryFiles();
}

TEST_F(WebArchiveTest, LastPricesFiftyCodesPerCall) {
    CArchivePriceSet last;
    StringList codes;
    for (int i = 0; i < 120; ++i) {
        codes.push_back(std::to_string(1300 + i));
        if (i % 3 != 2) last[codes.back()] = CChart{Bar(20240111, 9), Bar(20240112, 10 + i)};
    }
    Publish("pricelast-20240112.bin", last, 20240101, 20241231);
    const std::tm now = LocalTime(2024, 1, 12, 15, 40);
    int index = 0;
    std::vector<CWebPriceRecord> out;
    std::vector<size_t> sizes;
    while (index < 120) {
        ASSERT_EQ(archive.GetLastPrices(index, codes, out, now), 0);
        sizes.push_back(out.size());
    }
    EXPECT_EQ(index, 120);
    // Codes absent from the file are skipped: 2 of every 3 are there.
    EXPECT_EQ(sizes, (std::vector<size_t>{34, 33, 13}));
    EXPECT_EQ(out.back().code, "1418");
    EXPECT_EQ(out.back().date.ToInt(), 20240112);
    EXPECT_EQ(out.back().close, 10 + 118);
    EXPECT_EQ(server.Targets(),
              (std::vector<std::string>{"/market/archive/v2/pricelast-20240112.bin"}));
}

TEST_F(WebArchiveTest, MarginsByWednesdayAndYear) {
    CArchiveMarginSet lastYear, thisYear;
    lastYear["7203"] = CMargin{{CDate(20231222), 1, 2}, {CDate(20231229), 3, 4}};
    thisYear["7203"] = CMargin{{CDate(20240105), 5, 6}};
    Publish("margin-2023.bin", lastYear, 20230101, 20231231);
    Publish("marginyear-20240110.bin", thisYear, 20240101, 20241231);
    const std::tm thursday = LocalTime(2024, 1, 11);
    int cursor = 20231225;
    std::vector<CWebMarginRecord> out;
    ASSERT_EQ(archive.GetMargin(cursor, 20240131, "7203", out, thursday), 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].date.ToInt(), 20231229);
    EXPECT_EQ(out[0].sell, 4);
    EXPECT_EQ(cursor, 20240101);
    ASSERT_EQ(archive.GetMargin(cursor, 20240131, "7203", out, thursday), 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].buy, 5);
    EXPECT_EQ(cursor, 20240201);
}

TEST_F(WebArchiveTest, FailuresLeaveOutputAndCursorAndAreTriedAgainByTheNextJob) {
    const std::tm now = LocalTime(2024, 1, 12, 16, 0);
    int cursor = 20230601;
    std::vector<CWebPriceRecord> out(1);
    bool adjust = true;
    // Not yet published.
    EXPECT_EQ(archive.GetPrices(cursor, 20231231, "7203", out, adjust, now), -404);
    EXPECT_EQ(CWebArchive::GetErrorText(-404), "HTTPサーバーがステータスコード404を返しました");
    EXPECT_EQ(cursor, 20230601);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_TRUE(adjust);
    ExpectNoTemporaryFiles();

    // A body that is no gzip stream.
    server.Serve(std::string(kPath) + "price-2023.bin", "not compressed");
    archive.BeginJob();
    EXPECT_EQ(archive.GetPrices(cursor, 20231231, "7203", out, adjust, now),
              CWebArchive::kUnpackFailed);
    EXPECT_EQ(cursor, 20230601);
    ExpectNoTemporaryFiles();

    // The year was not remembered: once published, it loads.
    CArchivePriceSet prices;
    prices["7203"] = CChart{Bar(20230601, 7)};
    Publish("price-2023.bin", prices, 20230101, 20231231);
    archive.BeginJob();
    ASSERT_EQ(archive.GetPrices(cursor, 20231231, "7203", out, adjust, now), 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].close, 7);
    EXPECT_EQ(server.Requests().size(), 3u);
}

// A year file that cannot be had is asked for once in a job: every later call
// of the job for that year, of any brand and window, fails the same way at
// once, and the job knows which files it missed and why. The next job asks
// again for a file that failed to download or unpack; one that downloaded
// and unpacked but cannot be read is not asked for again.
TEST_F(WebArchiveTest, AYearThatCannotBeHadIsAskedForOncePerJob) {
    CArchivePriceSet prices;
    prices["1301"] = CChart{Bar(20240401, 1)};
    prices["7203"] = CChart{Bar(20240401, 2)};
    ASSERT_TRUE(prices.Save(folder.File("price.bin"), CDate(20240101), CDate(20241231)));
    CArchiveMarginSet margins;
    margins["1301"] = CMargin{{CDate(20240405), 1, 2}};
    margins["7203"] = CMargin{{CDate(20240405), 3, 4}};
    ASSERT_TRUE(margins.Save(folder.File("margin.bin"), CDate(20240101), CDate(20241231)));
    const std::string price = folder.Read("price.bin");
    const std::string margin = folder.Read("margin.bin");
    const std::tm july = LocalTime(2024, 7, 10, 16, 0); // a Wednesday
    const std::string priceFile = std::string(kPath) + "priceyear-20240710.bin";
    const std::string marginFile = std::string(kPath) + "marginyear-20240710.bin";
    struct Case {
        const char* what;
        std::string price, margin; // the served bodies
        int result;
        size_t requests; // in one job: the client's tries
        bool again;      // asked for again by the next job
    };
    const Case cases[] = {
        {"header alone in July", Gzip(price.substr(0, 8)), Gzip(margin.substr(0, 8)),
         CWebArchive::kFileAccess, 1, false},
        {"cut inside the last record", Gzip(price.substr(0, price.size() - 1)),
         Gzip(margin.substr(0, margin.size() - 1)), CWebArchive::kFileAccess, 1, false},
        {"damaged header", Gzip("abc"), Gzip("abc"), CWebArchive::kFileAccess, 1, false},
        {"not gzip", "not compressed", "not compressed", CWebArchive::kUnpackFailed, 1, true},
        {"past the cap", GzipZeros(CWebArchive::kMaxPriceYearBytes + 1),
         GzipZeros(CWebArchive::kMaxMarginYearBytes + 1), CWebArchive::kUnpackFailed, 1, true},
        {"server error", "", "", -500, 5, true},
        {"empty", "", "", CWebArchive::kEmptyFile, 5, true},
        // The connection closed before the announced length: half of each.
        {"cut in transfer", Gzip(price), Gzip(margin), CHttpClient::kSendFailed, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWebArchive fresh(server.HttpHost());
        for (const auto& [path, body] :
             {std::pair{priceFile, c.price}, std::pair{marginFile, c.margin}}) {
            if (c.result == CHttpClient::kSendFailed) {
                server.Cut(path, body.substr(0, body.size() / 2), body.size(),
                           "application/octet-stream");
                continue;
            }
            server.On(path, [&c, body = body](const httplib::Request&, httplib::Response& res) {
                if (c.result == -500)
                    res.status = 500;
                else
                    res.set_content(body, "application/octet-stream");
            });
        }
        server.ClearLog();
        for (int job = 0; job < 2; ++job) {
            fresh.BeginJob();
            for (const char* code : {"1301", "7203", "9984"}) {
                for (int month = 4; month <= 7; ++month) {
                    const int from = 20240001 + month * 100;
                    int cursor = from;
                    std::vector<CWebPriceRecord> bars(1);
                    bool adjust = true;
                    EXPECT_EQ(fresh.GetPrices(cursor, from + 27, code, bars, adjust, july),
                              c.result);
                    EXPECT_EQ(cursor, from);
                    EXPECT_EQ(bars.size(), 1u);
                    std::vector<CWebMarginRecord> weeks(1);
                    EXPECT_EQ(fresh.GetMargin(cursor, from + 27, code, weeks, july), c.result);
                    EXPECT_EQ(cursor, from);
                    EXPECT_EQ(weeks.size(), 1u);
                }
            }
            const size_t asked = c.requests * (c.again ? job + 1 : 1);
            EXPECT_EQ(server.Targets(priceFile).size(), asked) << "job " << job + 1;
            EXPECT_EQ(server.Targets(marginFile).size(), asked) << "job " << job + 1;
            // Each job knows what it missed, a file met in an earlier job too.
            EXPECT_EQ(Misses(fresh), (std::vector<std::string>{
                                         "priceyear-20240710.bin " + std::to_string(c.result),
                                         "marginyear-20240710.bin " + std::to_string(c.result)}));
        }
        ExpectNoTemporaryFiles();
    }

    // The whole files are read by a downloader that has not met a broken one.
    server.Serve(priceFile, Gzip(price));
    server.Serve(marginFile, Gzip(margin));
    int cursor = 20240401;
    std::vector<CWebPriceRecord> bars;
    bool adjust = true;
    ASSERT_EQ(archive.GetPrices(cursor, 20240430, "7203", bars, adjust, july), 0);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].close, 2);
    cursor = 20240401;
    std::vector<CWebMarginRecord> weeks;
    ASSERT_EQ(archive.GetMargin(cursor, 20240430, "7203", weeks, july), 0);
    ASSERT_EQ(weeks.size(), 1u);
    EXPECT_EQ(weeks[0].sell, 4);
    EXPECT_TRUE(Misses(archive).empty());
}

// The brand, split and last-price files of a job likewise: one that cannot
// be had is asked for once (the client's tries) however many brands the job
// asks about, and again by the next job. A download that the job's cancel
// cut short is no failure of the file: nothing is kept of it.
TEST_F(WebArchiveTest, BrandSplitAndLastPriceFilesThatCannotBeHadAreAskedForOncePerJob) {
    const std::tm now = LocalTime(2024, 1, 12, 16, 0);
    const std::string files[] = {"brand-20240106.bin", "divide-20240106.bin",
                                 "pricelast-20240112.bin"};
    std::atomic<bool> cancel{false};
    bool cancelAtRequest = false;
    for (const std::string& file : files)
        server.On(kPath + file, [&](const httplib::Request&, httplib::Response& res) {
            if (cancelAtRequest) cancel = true;
            res.status = 500;
        });
    const StringList codes{"1301", "7203", "9984"};
    auto askEveryBrand = [&] {
        for (int n = 0; n < 3; ++n) {
            CBrandRecord record;
            EXPECT_EQ(archive.GetBrand(codes[n], record, now), -500);
            std::vector<CDivideRow> rows;
            EXPECT_EQ(archive.GetDivide(codes[n], rows, now), -500);
            int index = n;
            std::vector<CWebPriceRecord> out;
            EXPECT_EQ(archive.GetLastPrices(index, codes, out, now), -500);
            EXPECT_EQ(index, n);
        }
    };
    for (int job = 1; job <= 2; ++job) {
        SCOPED_TRACE(job);
        archive.BeginJob();
        askEveryBrand();
        EXPECT_EQ(Misses(archive), (std::vector<std::string>{files[0] + " -500", files[1] + " -500",
                                                             files[2] + " -500"}));
        for (const std::string& file : files)
            EXPECT_EQ(server.Targets(kPath + file).size(), size_t(5 * job)) << file;
    }

    // The cancel comes with the first request: one try, nothing kept, and
    // the next call of the job asks again.
    server.ClearLog();
    archive.BeginJob();
    {
        const platform::cancel::Scope scope(cancel);
        cancelAtRequest = true;
        CBrandRecord record;
        EXPECT_LT(archive.GetBrand("7203", record, now), 0);
    }
    EXPECT_TRUE(Misses(archive).empty());
    cancelAtRequest = false;
    askEveryBrand();
    EXPECT_EQ(server.Targets(kPath + files[0]).size(), 1u + 5u);
    EXPECT_EQ(Misses(archive).size(), 3u);
}

TEST_F(WebArchiveTest, ServerErrorsAreRetriedFiveTimesAndEmptyFilesFetchedAgainByTheNextJob) {
    int calls = 0;
    server.On(std::string(kPath) + "brand-20240106.bin",
              [&](const httplib::Request&, httplib::Response& res) {
                  ++calls;
                  res.status = 503;
              });
    CBrandRecord record;
    const std::tm now = LocalTime(2024, 1, 6);
    EXPECT_EQ(archive.GetBrand("7203", record, now), -503);
    EXPECT_EQ(calls, 1); // 503 is not among the retried results
    server.On(std::string(kPath) + "brand-20240106.bin",
              [&](const httplib::Request&, httplib::Response& res) {
                  ++calls;
                  res.status = 500;
              });
    calls = 0;
    archive.BeginJob();
    EXPECT_EQ(archive.GetBrand("7203", record, now), -500);
    EXPECT_EQ(calls, 5);

    // An empty brand file is no answer (the pages are asked); the job does
    // not ask for it again, the next job does.
    server.Serve(std::string(kPath) + "brand-20240106.bin",
                 Gzip(std::string("\0\0\0\x40\0\0\0\0", 8)));
    server.ClearLog();
    archive.BeginJob();
    EXPECT_EQ(archive.GetBrand("7203", record, now), CWebArchive::kFileAccess);
    EXPECT_EQ(archive.GetBrand("7203", record, now), CWebArchive::kFileAccess);
    EXPECT_EQ(server.Requests().size(), 1u);
    archive.BeginJob();
    EXPECT_EQ(archive.GetBrand("7203", record, now), CWebArchive::kFileAccess);
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST(WebArchiveText, ErrorTexts) {
    const std::pair<int, const char*> cases[] = {
        {-500, "HTTPサーバーがステータスコード500を返しました"},
        {-1, "HTTPサーバーがステータスコード1を返しました"},
        {-20000, "圧縮ファイルの解凍に失敗しました。"},
        {-20001, "ファイルアクセスに失敗しました。"},
        {-20002, "アーカイブがありません。"},
        {-20003, "該当の時系列データがありません。"},
        {-20005, "ダウンロードしたファイルが空でした。"},
        {-1002, "不明なエラーが発生しました。"},
        {-600, "不明なエラーが発生しました。"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(CWebArchive::GetErrorText(code), text) << code;
}

} // namespace
