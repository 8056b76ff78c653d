// Archive record files: every kind written by its own Save and read back,
// hand-made format-1 and damaged files, and the debugging dump.
#include "../library/ScratchFolder.h"
#include "core/LittleEndian.h"
#include "webdata/ArchiveSets.h"

#include <gtest/gtest.h>

namespace {

// Builds the 8-byte file head the hand-made files start with: the format number as a little-endian
// float, then a fixed int32. A file shorter than this fails to load, as the four-byte case in
// HeadersDecideWhatLoads shows.
std::string Header(float version) {
    std::string out;
    le::PutFloat(out, version);
    le::PutInt32(out, 20240101);
    return out;
}

// Appends the text with its terminating NUL, the form format-2 files give codes and names; leaving
// the NUL off is how the damaged cases make a text with no end.
void Text(std::string& out, const char* text) {
    out.append(text);
    out += '\0';
}

// Runs a Print into an anonymous temporary file and reads back everything written: ftell after
// printing gives the size, rewind returns to the start, and the string is cut to what fread really
// returned.
std::string Printed(const std::function<void(FILE*)>& print) {
    FILE* f = std::tmpfile();
    print(f);
    std::string text(static_cast<size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    return text;
}

// Derives the other prices from the close so checks can be worked out: close 2510.5 gives open
// 2509.5, high 2512.5 and low 2507.5, with volume always 1000.
CDayRecord Bar(int date, double close) {
    CDayRecord bar;
    bar.date = CDate(date);
    bar.open = close - 1;
    bar.high = close + 2;
    bar.low = close - 3;
    bar.close = close;
    bar.volume = 1000;
    return bar;
}

class ArchiveSetsTest : public ::testing::Test {
protected:
    ScratchFolder folder;
};

TEST_F(ArchiveSetsTest, EachKindRoundTripsThroughItsFile) {
    CArchiveBrandSet brands;
    // The fields go in by position; the Print test shows which of them the dump labels as trade
    // unit, lending, shares issued, EPS and BPS.
    CBrandRecord toyota{"7203", 1,      "東証P", "輸送用機器", "トヨタ自動車", 100,
                        2,      1.6e10, 60,      250.5,        2000.25};
    brands["7203"] = toyota;
    brands["1301"] = CBrandRecord{"1301", 1, "東証P", "水産", "極洋", 100, 1, 1e7, 0, 0, 0};
    ASSERT_TRUE(brands.Save(folder.File("brand.bin")));
    CArchiveBrandSet brandsIn;
    ASSERT_TRUE(brandsIn.Load(folder.File("brand.bin")));
    ASSERT_EQ(brandsIn.GetCount(), 2);
    const CBrandRecord& t = brandsIn["7203"];
    EXPECT_EQ(t.code, "7203");
    EXPECT_EQ(t.name, "トヨタ自動車");
    EXPECT_EQ(t.market, "東証P");
    EXPECT_EQ(t.business, "輸送用機器");
    EXPECT_EQ(t.tradeUnit, 100);
    EXPECT_EQ(t.lending, 2);
    EXPECT_DOUBLE_EQ(t.sharesIssued, 1.6e10);
    EXPECT_DOUBLE_EQ(t.eps, 250.5);
    EXPECT_DOUBLE_EQ(t.bps, 2000.25);

    CArchiveDivideSet splits;
    splits["7203"] = CDivide{{CDate(20210928), 5.0}, {CDate(20040101), 1.5}};
    ASSERT_TRUE(splits.Save(folder.File("divide.bin")));
    CArchiveDivideSet splitsIn;
    ASSERT_TRUE(splitsIn.Load(folder.File("divide.bin")));
    // Saved newest first, yet the loaded list starts with the 2004 split.
    ASSERT_EQ(splitsIn["7203"].size(), 2u);
    // Read back in date order.
    EXPECT_EQ(splitsIn["7203"][0].date.ToInt(), 20040101);
    EXPECT_DOUBLE_EQ(splitsIn["7203"][1].ratio, 5.0);

    CArchiveMarginSet margins;
    margins["7203"] = CMargin{
        {CDate(20231229), 100, 50}, {CDate(20240105), 110.5, 60}, {CDate(20240112), 120, 70}};
    // Save keeps only entries inside the given date range, so with 2024-01-01 to 2024-12-31 the
    // 2023-12-29 entry is dropped and two remain.
    ASSERT_TRUE(margins.Save(folder.File("margin.bin"), CDate(20240101), CDate(20241231)));
    CArchiveMarginSet marginsIn;
    ASSERT_TRUE(marginsIn.Load(folder.File("margin.bin")));
    ASSERT_EQ(marginsIn["7203"].size(), 2u); // the December entry lies outside
    EXPECT_EQ(marginsIn["7203"][0].date.ToInt(), 20240105);
    EXPECT_DOUBLE_EQ(marginsIn["7203"][0].buy, 110.5);

    CArchivePriceSet prices;
    prices["7203"] = CChart{Bar(20240104, 2500), Bar(20240105, 2510.5)};
    prices["9984"] = CChart{Bar(20240104, 7000)};
    // A one-day range keeps only the 2024-01-05 bar for 7203, and 9984 is left out of the file
    // entirely.
    ASSERT_TRUE(prices.Save(folder.File("price.bin"), CDate(20240105), CDate(20240105)));
    CArchivePriceSet pricesIn;
    ASSERT_TRUE(pricesIn.Load(folder.File("price.bin")));
    ASSERT_EQ(pricesIn.GetCount(), 1); // 9984 has no bar in the range
    const CDayRecord& bar = pricesIn["7203"].at(0);
    EXPECT_EQ(bar.date.ToInt(), 20240105);
    EXPECT_DOUBLE_EQ(bar.close, 2510.5);
    EXPECT_DOUBLE_EQ(bar.high, 2512.5);
    EXPECT_DOUBLE_EQ(bar.volume, 1000);
    // The raw close is not written to the file, so it reads back as zero.
    EXPECT_EQ(bar.rawClose, 0);
}

TEST_F(ArchiveSetsTest, HeadersDecideWhatLoads) {
    CArchivePriceSet prices;
    prices["1"] = CChart{Bar(20240104, 1)};
    // Loading a file that holds only a head succeeds and still replaces the earlier contents,
    // leaving no codes.
    folder.Write("empty.bin", Header(2.0f));
    EXPECT_TRUE(prices.Load(folder.File("empty.bin")));
    EXPECT_EQ(prices.GetCount(), 0);

    prices["1"] = CChart{Bar(20240104, 1)};
    // Four bytes are too short for the head, so the load fails; the set is emptied all the same.
    folder.Write("short.bin", std::string("\0\0\0\x40", 4));
    EXPECT_FALSE(prices.Load(folder.File("short.bin")));
    EXPECT_EQ(prices.GetCount(), 0);
    CArchiveBrandSet brands;
    EXPECT_FALSE(brands.Load(folder.File("missing.bin")));
}

TEST_F(ArchiveSetsTest, FormatOneCodesAreNumbers) {
    // The same split written two ways: format 1 stores the code as an int16 and format 2 as
    // NUL-ended text. Both must load under the text key "1301".
    std::string v1 = Header(1.0f);
    le::Put<int16_t>(v1, 1301);
    le::PutInt32(v1, 20200101);
    le::PutFloat(v1, 2.0f);
    std::string v2 = Header(2.0f);
    Text(v2, "1301");
    le::PutInt32(v2, 20200101);
    le::PutFloat(v2, 2.0f);
    folder.Write("v1.bin", v1);
    folder.Write("v2.bin", v2);
    CArchiveDivideSet a, b;
    ASSERT_TRUE(a.Load(folder.File("v1.bin")));
    ASSERT_TRUE(b.Load(folder.File("v2.bin")));
    ASSERT_EQ(a.count("1301"), 1u);
    ASSERT_EQ(b.count("1301"), 1u);
    EXPECT_DOUBLE_EQ(a["1301"][0].ratio, b["1301"][0].ratio);

    // Brand files carry an int32 code in format 1.
    std::string brand = Header(1.5f);
    le::PutInt32(brand, 72030);
    le::PutInt32(brand, 1);
    Text(brand, "M");
    Text(brand, "B");
    Text(brand, "N");
    for (int i = 0; i < 2; ++i)
        le::PutInt32(brand, 100);
    for (int i = 0; i < 4; ++i)
        le::PutDouble(brand, 1.0);
    folder.Write("brand1.bin", brand);
    CArchiveBrandSet brands;
    ASSERT_TRUE(brands.Load(folder.File("brand1.bin")));
    ASSERT_EQ(brands.count("72030"), 1u);
    EXPECT_EQ(brands["72030"].name, "N");

    // Price files carry an int16 code.
    std::string price = Header(1.0f);
    // Format-1 price record: int16 code, int32 date and five floats in the order open, high, low,
    // close, volume, so the fourth float, 4, is the close.
    le::Put<int16_t>(price, 7203);
    le::PutInt32(price, 20240104);
    for (float v : {1.f, 2.f, 3.f, 4.f, 5.f})
        le::PutFloat(price, v);
    folder.Write("price1.bin", price);
    CArchivePriceSet prices;
    ASSERT_TRUE(prices.Load(folder.File("price1.bin")));
    EXPECT_DOUBLE_EQ(prices["7203"].at(0).close, 4.0);
}

TEST_F(ArchiveSetsTest, DamagedTailsKeepTheRecordsBefore) {
    // A split file whose last record lacks its ratio.
    std::string splits = Header(2.0f);
    // Two whole split records (code, date, ratio), then a third that stops after its date.
    for (int date : {20200101, 20210101}) {
        Text(splits, "1301");
        le::PutInt32(splits, date);
        le::PutFloat(splits, 2.0f);
    }
    Text(splits, "1301");
    le::PutInt32(splits, 20220101);
    folder.Write("divide.bin", splits);
    CArchiveDivideSet divide;
    ASSERT_TRUE(divide.Load(folder.File("divide.bin")));
    EXPECT_EQ(divide["1301"].size(), 2u);

    // A brand file ending inside a text, and one whose code has no end.
    CArchiveBrandSet brands;
    brands["1301"] = CBrandRecord{"1301", 1, "M", "B", "N", 1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(brands.Save(folder.File("brand.bin")));
    std::string brand = folder.Read("brand.bin");
    // After the saved record come the code 9999, its NUL, an int32 and a name with no NUL, so the
    // file ends inside a text; "99" alone is a code with no end. Each load keeps only the first
    // brand.
    folder.Write("cut.bin", brand + "9999" + std::string("\0\1\0\0\0M", 6));
    folder.Write("nocode.bin", brand + "99");
    for (const char* name : {"cut.bin", "nocode.bin"}) {
        CArchiveBrandSet in;
        ASSERT_TRUE(in.Load(folder.File(name))) << name;
        EXPECT_EQ(in.GetCount(), 1) << name;
    }

    // A price file cut one byte short of its last bar.
    CArchivePriceSet prices;
    prices["1301"] = CChart{Bar(20240104, 1), Bar(20240105, 2)};
    ASSERT_TRUE(prices.Save(folder.File("price.bin"), CDate(20240101), CDate(20241231)));
    std::string price = folder.Read("price.bin");
    // Dropping the last byte leaves the second bar incomplete. The reload into the same set keeps
    // only the first bar.
    price.pop_back();
    folder.Write("price.bin", price);
    ASSERT_TRUE(prices.Load(folder.File("price.bin")));
    EXPECT_EQ(prices["1301"].size(), 1u);
}

// What the downloader checks before it answers from a file: that it ends
// where a record ends, and that some record names a brand (with a date).
TEST_F(ArchiveSetsTest, WholeFilesAndRecordsThatNameABrand) {
    CArchivePriceSet prices;
    prices["1301"] = CChart{Bar(20240104, 1), Bar(20240105, 2)};
    ASSERT_TRUE(prices.Save(folder.File("price.bin"), CDate(20240101), CDate(20241231)));
    const std::string price = folder.Read("price.bin");
    std::string undated = Header(2.0f);
    Text(undated, "1301");
    le::PutInt32(undated, 0);
    for (int i = 0; i < 5; ++i)
        le::PutFloat(undated, 1.f);
    // Record sizes behind the zero files: format 1 is 2 + 4 + 20 = 26 bytes (int16 code, date,
    // five floats); format 2 with an empty code is 1 + 4 + 20 = 25. Either way, 100 whole records
    // fill the file exactly, so it counts as whole.
    const struct {
        const char* what;
        std::string file;
        bool whole;
        int valid;
        int codes; // zeros are read past, not kept
    } cases[] = {
        {"saved", price, true, 2, 1},
        {"cut in the last bar", price.substr(0, price.size() - 1), false, 1, 1},
        {"cut in the last code", price + "13", false, 2, 1},
        {"header only", Header(2.0f), true, 0, 0},
        {"zeros read as format 1", std::string(8 + 26 * 100, '\0'), true, 0, 0},
        {"zeros read as format 2", Header(2.0f) + std::string(25 * 100, '\0'), true, 0, 0},
        {"a bar without a date", undated, true, 0, 1},
    };
    for (const auto& c : cases) {
        folder.Write("case.bin", c.file);
        CArchivePriceSet in;
        // Each case loads into a fresh set, so counts from one case never carry into the next.
        ASSERT_TRUE(in.Load(folder.File("case.bin"))) << c.what;
        EXPECT_EQ(in.IsWhole(), c.whole) << c.what;
        EXPECT_EQ(in.GetValidCount(), c.valid) << c.what;
        EXPECT_EQ(in.GetCount(), c.codes) << c.what;
    }

    // The brand file's code is checked the same way; its records carry no date.
    CArchiveBrandSet brands;
    brands["1301"] = CBrandRecord{"1301", 1, "M", "B", "N", 1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(brands.Save(folder.File("brand.bin")));
    const std::string brand = folder.Read("brand.bin");
    // Cutting 8 bytes removes the last double of the only record, so that file is not whole and
    // has no valid record. The whole file is loaded first into the same set.
    folder.Write("cut.bin", brand.substr(0, brand.size() - 8));
    ASSERT_TRUE(brands.Load(folder.File("brand.bin")));
    EXPECT_TRUE(brands.IsWhole());
    EXPECT_EQ(brands.GetValidCount(), 1);
    ASSERT_TRUE(brands.Load(folder.File("cut.bin")));
    EXPECT_FALSE(brands.IsWhole());
    EXPECT_EQ(brands.GetValidCount(), 0);
}

TEST_F(ArchiveSetsTest, OrderRules) {
    // A brand listed twice keeps its second record.
    std::string brand = Header(2.0f);
    // Two records with the same code; the later one wins, so the name read back is "new".
    for (const char* name : {"old", "new"}) {
        Text(brand, "1301");
        le::PutInt32(brand, 1);
        Text(brand, "M");
        Text(brand, "B");
        Text(brand, name);
        for (int i = 0; i < 2; ++i)
            le::PutInt32(brand, 1);
        for (int i = 0; i < 4; ++i)
            le::PutDouble(brand, 1.0);
    }
    folder.Write("brand.bin", brand);
    CArchiveBrandSet brands;
    ASSERT_TRUE(brands.Load(folder.File("brand.bin")));
    EXPECT_EQ(brands["1301"].name, "new");

    // Price bars listed out of order stay in file order; codes interleave.
    std::string price = Header(2.0f);
    // The 1301 bars are written with 2024-01-05 before 2024-01-04. Load keeps them in that order
    // rather than sorting, and 7203 between them gets its own series.
    for (auto [code, date] :
         {std::pair{"1301", 20240105}, {"7203", 20240104}, {"1301", 20240104}}) {
        Text(price, code);
        le::PutInt32(price, date);
        for (int i = 0; i < 5; ++i)
            le::PutFloat(price, 1.f);
    }
    folder.Write("price.bin", price);
    CArchivePriceSet prices;
    ASSERT_TRUE(prices.Load(folder.File("price.bin")));
    ASSERT_EQ(prices["1301"].size(), 2u);
    EXPECT_EQ(prices["1301"][0].date.ToInt(), 20240105);
    EXPECT_EQ(prices["7203"].size(), 1u);

    // LoadInto merges by date into the caller's series, sorting them.
    std::map<String, CChart> charts;
    // The file's 1301 bars (01-05, 01-04) join the caller's (01-03, 01-04). The shared date 01-04
    // leaves one bar, with the file's close of 1 in place of 9, so three sorted bars remain. 7203
    // is added as a new series.
    charts["1301"] = CChart{Bar(20240103, 9), Bar(20240104, 9)};
    ASSERT_TRUE(CArchivePriceSet::LoadInto(folder.File("price.bin"), charts));
    ASSERT_EQ(charts["1301"].size(), 3u);
    EXPECT_EQ(charts["1301"][1].date.ToInt(), 20240104);
    EXPECT_DOUBLE_EQ(charts["1301"][1].close, 1.0);
    EXPECT_EQ(charts["7203"].size(), 1u);
}

TEST_F(ArchiveSetsTest, PrintsItsDump) {
    CArchivePriceSet prices;
    prices["7203"] = CChart{Bar(20240104, 10), Bar(20240105, 11)};
    // The true form prints one summary line per code, with its first and last date and bar count.
    // The false form lists each bar as open, high, low, close and volume in brackets. Both end
    // with the brand count line.
    EXPECT_EQ(Printed([&](FILE* f) { prices.Print(true, f); }),
              "[7203] 20240104-20240105 Num=2\n銘柄数=1\n");
    EXPECT_EQ(Printed([&](FILE* f) { prices.Print(false, f); }),
              "[7203]\n [20240104]9.000000,12.000000,7.000000,10.000000 (1000.000000)\n"
              " [20240105]10.000000,13.000000,8.000000,11.000000 (1000.000000)\n銘柄数=1\n");
    CArchiveBrandSet brands;
    brands["1301"] = CBrandRecord{"1301", 1, "M", "B", "N", 100, 2, 3, 4, 5, 6};
    EXPECT_EQ(Printed([&](FILE* f) { brands.Print(false, f); }),
              "[1301:1:N:M:B]\n 貸借=2\n 単元=100\n 配当=4.000000\n 発行済=3.000000\n"
              " EPS=5.000000\n BPS=6.000000\n銘柄数=1\n");
    CArchiveMarginSet margins;
    margins["1301"] = CMargin{{CDate(20240105), 1, 2}};
    EXPECT_EQ(Printed([&](FILE* f) { margins.Print(false, f); }),
              "[1301] 20240105-20240105 Num=1\n [20240105] 1.000000, 2.000000\n銘柄数=1\n");
    CArchiveDivideSet splits;
    splits["1301"] = CDivide{{CDate(20240105), 2}};
    EXPECT_EQ(Printed([&](FILE* f) { splits.Print(false, f); }),
              "[1301] Num=1\n [20240105]2.000000\n銘柄数=1\n");
}

} // namespace
