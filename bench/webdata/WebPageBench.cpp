// Speed of the web readers' page work: tokenizing a 1 MB page and parsing a
// 100 KB stock page (history table, brand page) as the sites send them.
#include "webdata/HtmlTokenizer.h"
#include "webdata/WebStock.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Reinterprets the bytes of a u8 literal as char so that UTF-8 text can go into a std::string; the
// argument must be null-terminated, as every string literal is.
std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// Markup of the kind the pages carry around their tables.
std::string Filler(size_t size) {
    // The block is appended whole until out reaches size, so the result can be longer than size by
    // up to one block less a byte; a size of 0 gives an empty string.
    const std::string block =
        Utf8(u8"<div class=\"ad-slot\" data-id='12'><a href=\"/news/1\">株価ニュース"
             u8"</a><!-- tracking --><span>東証プライム 12,345.67 (+1.2%)</span></div>\n");
    std::string out;
    while (out.size() < size)
        out += block;
    return out;
}

std::string HistoryPage(size_t size) {
    std::string page = Utf8(u8"<html><body><table><tr><th>日付</th><th>調整後終値*</th></tr>");
    const std::string row =
        Utf8(u8"<tr><td>2024年1月10日</td><td>2,500</td><td>2,550</td><td>2,480</td>"
             u8"<td>2,530</td><td>1,234,500</td><td>2,530</td></tr>\n");
    // A row is added only while it still fits under size, so the table body stays below size and
    // only the closing tags go past it.
    while (page.size() + row.size() < size)
        page += row;
    return page + "</table></body></html>";
}

std::string BrandPage(size_t size) {
    std::string page = "<html><head><script>var x = 1;</script></head><body>";
    // About 2000 bytes are left for the head and the brand block; size must be at least 2000,
    // because the subtraction is unsigned.
    page += Filler(size - 2000);
    page += Utf8(
        u8"<div class=\"stockMainTabName\"> 東証P </div>"
        u8"<div class=\"stocksInfo clearFix\"><span>7203</span><span>輸送用機器</span></div>"
        u8"<a title=\"株価詳細\">(株)トヨタ自動車</a><dl><dt>100株あたりの値段</dt><dd>100</dd>"
        u8"<dt>銘柄の規模</dt><dd>16,314,987,460株</dd><dt>年間配当金</dt><dd>60.00円</dd>"
        u8"<dt>信用買残の売残に対する割合</dt><dd>3.25</dd></dl></body></html>");
    return page;
}

// One write through a cursor opened and closed around it; each benchmark loads its page once,
// before the timed loop, so loading is not measured.
void Load(CBufferString& buffer, const std::string& text) {
    CBufferCursor* cursor = buffer.OpenWrite();
    buffer.Write(cursor, text.data(), text.size());
    buffer.Close(cursor);
}

} // namespace

static void BM_TokenizePage(benchmark::State& state) {
    CBufferString page;
    const std::string text = Filler(static_cast<size_t>(state.range(0)));
    Load(page, text);
    // Declared outside the loop so that every Next call of every pass reuses the same kind and
    // token.
    CHtmlTokenizer::TokenKind kind;
    String token;
    for (auto _ : state) {
        // A new tokenizer on each pass, attached to the same buffer, so that every pass reads the
        // page from its start.
        CHtmlTokenizer tokenizer;
        tokenizer.Attach(page);
        size_t tokens = 0;
        while (tokenizer.Next(kind, token))
            ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
// The argument comes back as state.range(0): a filler page of at least 1 MB.
BENCHMARK(BM_TokenizePage)->Arg(1 << 20);

static void BM_ParseHistoryPage(benchmark::State& state) {
    CBufferString page;
    const std::string text = HistoryPage(static_cast<size_t>(state.range(0)));
    Load(page, text);
    CWebPriceRecords rows;
    for (auto _ : state) {
        CWebStock::ParseHistory(page, "7203", rows);
        benchmark::DoNotOptimize(rows.data());
    }
    // rows holds the result of the last pass, so the counter shows how many rows one parse of the
    // page produced.
    state.counters["rows"] = static_cast<double>(rows.size());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseHistoryPage)->Arg(100 << 10)->Unit(benchmark::kMicrosecond);

static void BM_ParseBrandPage(benchmark::State& state) {
    CBufferString page;
    const std::string text = BrandPage(static_cast<size_t>(state.range(0)));
    Load(page, text);
    CBrandRecord record;
    for (auto _ : state) {
        bool ok = CWebStock::ParseBrandMainTab(page, record);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseBrandPage)->Arg(100 << 10)->Unit(benchmark::kMicrosecond);
