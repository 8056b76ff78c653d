// The stock page reader: the common frame of its operations, brand data,
// the stock list, splits and the result texts.
#include "webdata/WebStock.h"

#include "core/BrandCode.h"
#include "core/PrivateBrand.h"
#include "webdata/PageWalker.h"
#include "webdata/WebText.h"

#include <cstdlib>
#include <string_view>

namespace {

// The company-form rule: "(株)" at the start is dropped, further on it ends
// the name.
String StripCompanyForm(const String& name) {
    // The marker is matched as bytes, so name and marker must share an encoding. For "X(株)Y" the
    // result is "X"; for "(株)X" it is "X"; a name without the marker comes back unchanged.
    static const std::string_view kForm = "(株)";
    size_t at = name.find(kForm);
    if (at == String::npos) return name;
    if (at == 0) return name.substr(kForm.size());
    return name.substr(0, at);
}

// A lending value: "---" none, a ratio above 0 loanable, else margin only.
int LendingFlag(const String& raw) {
    // "---" is compared before any parsing; every other text gives 2 only when its parsed value is
    // above 0, otherwise 1.
    if (raw == "---") return 0;
    return ParseWebNumber(raw) > 0 ? 2 : 1;
}

// The figure from the first digit on; without a digit the field stays.
void ReadFromFirstDigit(const String& raw, double& field) {
    // Whatever precedes the first digit is skipped, so "x 12.3" reads from "12.3". A text with no
    // digit leaves the field as it was, which is 0 after ResetBrand.
    size_t at = raw.find_first_of("0123456789");
    if (at != String::npos) field = ParseWebNumber(std::string_view(raw).substr(at));
}

// A parsed unit of 0 becomes 1, so this step never stores a zero trade unit.
int TradeUnit(const String& raw) {
    int unit = ParseWebInt(raw);
    return unit == 0 ? 1 : unit;
}

// Each parser starts here, so a parse that fails partway, or the second layout tried after the
// first, keeps nothing from an earlier attempt. The category is left alone; NormalizeBrandRecord
// sets it.
void ResetBrand(CBrandRecord& r) {
    r.code.clear();
    r.market.clear();
    r.business.clear();
    r.name.clear();
    r.tradeUnit = 0;
    r.lending = 0;
    r.sharesIssued = r.dividend = r.eps = r.bps = 0;
}

// The code inside "(code/market)" of a list cell, scanned by hand.
bool FindListCode(std::string_view text, String& code) {
    // Each "(" is tried in turn. A candidate is taken only when one or more ASCII letters or
    // digits run up to a "/" and a ")" follows somewhere after. In "Foo (1301/M)" the code is
    // "1301", while "(note)" is skipped because no "/" ends its run.
    for (size_t open = text.find('('); open != std::string_view::npos;
         open = text.find('(', open + 1)) {
        size_t i = open + 1;
        // The unsigned cast keeps isalnum defined for high bytes, and the < 128 test keeps bytes
        // of multibyte characters out of the code.
        while (i < text.size() && std::isalnum(static_cast<unsigned char>(text[i])) &&
               static_cast<unsigned char>(text[i]) < 128)
            ++i;
        // An empty run, the end of the text, or a stop at anything but "/" abandons this candidate
        // and moves on to the next "(".
        if (i == open + 1 || i >= text.size() || text[i] != '/') continue;
        if (text.find(')', i) == std::string_view::npos) continue;
        code = String(text.substr(open + 1, i - open - 1));
        return true;
    }
    return false;
}

} // namespace

// The client gets five tries with a wait of 3000 between them. An empty body counts as a failed
// fetch, which GetErrorText reports as kEmptyBody.
CWebStock::CWebStock() : m_clock(SystemWebClock()) {
    m_client.retryCount = 5;
    m_client.retryWait = 3000;
    m_client.emptyBodyFails = true;
}

int CWebStock::Fetch(const String& url, CBufferString& page) {
    return m_client.Get(url, page);
}

int CWebStock::GetBrand(String code, CBrandRecord& record) {
    // NoHost gives 0 when a host is set; any other value names the QuotePortalHost setting and is
    // returned before anything is fetched.
    if (const int noHost = m_sites.NoHost(&CWebSites::quotePortal)) return noHost;
    CBufferString page;
    int result =
        Fetch(FormatText("https://%s/quote/%s", m_sites.quotePortal.c_str(), code.c_str()), page);
    // Certificate and password failures become results that name the site's key; every other
    // negative result passes through unchanged.
    if (result < 0) return m_sites.Named(&CWebSites::quotePortal, result);
    // A page of another brand, or a code that is no stock code, is not the
    // page asked for.
    auto readAs = [&](bool (*parser)(CBuffer&, CBrandRecord&)) {
        return parser(page, record) && IsStockCode(record.code) && record.code == code;
    };
    // The main-tab layout is tried first and the price-board layout second. A page that fits
    // neither is unrecognised, and a recognised one still fails when normalisation rejects its
    // market.
    if (!readAs(&ParseBrandMainTab) && !readAs(&ParseBrandPriceBoard)) return kWebPageNotRecognised;
    return NormalizeBrandRecord(record) ? 0 : kWebRejectedMarket;
}

bool CWebStock::ParseBrandMainTab(CBuffer& page, CBrandRecord& record) {
    ResetBrand(record);
    CPageWalker w;
    if (!w.Attach(page)) return false;
    // Every wait only moves forward, so the anchors must appear in this order on the page; a
    // missing anchor fails the whole parse.
    if (!w.WaitAttrValue("stockMainTabName") || !w.NextText()) return false;
    record.market = TrimBlanks(w.Converted());
    if (!w.WaitAttrValue("stocksInfo clearFix") || !w.NextText()) return false;
    // The code is taken from the raw token, while names and the market use the converted text.
    record.code = TrimBlanks(w.Raw());
    if (!w.NextText()) return false;
    record.business = w.Converted();
    // Attribute values are skipped until the detail label; running out of tokens first fails the
    // parse.
    for (;;) {
        if (!w.NextOf(CHtmlTokenizer::AttrValue)) return false;
        if (w.Converted() == "株価詳細") break;
    }
    if (!w.NextText()) return false;
    record.name = StripCompanyForm(w.Converted());
    // Known labels may come in any order. The lending label ends the parse with success, so
    // nothing after it is read, and a page without that label returns false even when other fields
    // were filled.
    while (w.NextText()) {
        String label = w.Converted();
        bool lending = label == "信用買残の売残に対する割合";
        bool known = lending || ContainsSjis(label, "あたりの値段") ||
                     ContainsSjis(label, "銘柄の規模") || ContainsSjis(label, "年間配当金") ||
                     ContainsSjis(label, "純資産倍率") || ContainsSjis(label, "1株利益");
        // Text that is no known label is passed over; a known label takes its value from the very
        // next text token.
        if (!known) continue;
        if (!w.NextText()) return false;
        const String& raw = w.Raw();
        if (ContainsSjis(label, "あたりの値段")) {
            record.tradeUnit = TradeUnit(raw);
        } else if (lending) {
            record.lending = LendingFlag(raw);
            return true;
        } else if (ContainsSjis(label, "銘柄の規模")) {
            record.sharesIssued = ParseWebNumber(raw);
        } else if (ContainsSjis(label, "年間配当金")) {
            record.dividend = ParseWebNumber(raw);
        } else if (ContainsSjis(label, "純資産倍率")) {
            // The price-to-book line carries book value per share.
            ReadFromFirstDigit(raw, record.bps);
        } else {
            ReadFromFirstDigit(raw, record.eps);
        }
    }
    return false;
}

bool CWebStock::ParseBrandPriceBoard(CBuffer& page, CBrandRecord& record) {
    // Values sit in spans of this class, and WaitAttrValue skips any markup between a label and
    // its value.
    static const char* const kValue = "StyledNumber__value__3rXW DataListItem__value__11kV";
    ResetBrand(record);
    CPageWalker w;
    if (!w.Attach(page)) return false;
    // Either of two menu class names marks the market text that follows.
    for (;;) {
        if (!w.NextOf(CHtmlTokenizer::AttrValue)) return false;
        if (w.Raw() == "PriceBoardMenu__toggle__4C2X" || w.Raw() == "PriceBoardMenu__label__3sg2")
            break;
    }
    if (!w.NextText()) return false;
    record.market = TrimBlanks(w.Converted());
    if (!w.WaitAttrValue("PriceBoardMain__name__6uDh") || !w.NextText()) return false;
    record.name = StripCompanyForm(w.Converted());
    if (!w.WaitAttrValue("PriceBoardMain__code__2wso") || !w.NextText()) return false;
    record.code = TrimBlanks(w.Raw());
    if (!w.NextText()) return false;
    record.business = w.Converted();
    while (w.NextText()) {
        String label = w.Converted();
        bool ok = true;
        if (ContainsSjis(label, "単元株数")) {
            ok = w.WaitAttrValue(kValue) && w.NextText();
            if (ok) record.tradeUnit = TradeUnit(w.Raw());
        } else if (ContainsSjis(label, "売買単位")) {
            // These two labels carry their value in the second text token after them, not in a
            // kValue span.
            ok = w.NextText() && w.NextText();
            if (ok) record.tradeUnit = TradeUnit(w.Raw());
        } else if (ContainsSjis(label, "発行済投資口数")) {
            ok = w.NextText() && w.NextText();
            if (ok) {
                record.sharesIssued = ParseWebNumber(w.Raw());
                // The issued-units label also forces the trade unit to 1, overriding any unit read
                // earlier.
                record.tradeUnit = 1;
            }
        } else if (label == "信用倍率") {
            if (!w.WaitAttrValue("StyledNumber__value__3rXW") || !w.NextText()) return false;
            record.lending = LendingFlag(w.Raw());
            return true;
        } else if (ContainsSjis(label, "発行済株式数")) {
            ok = w.WaitAttrValue(kValue) && w.NextText();
            if (ok) record.sharesIssued = ParseWebNumber(w.Raw());
        } else if (ContainsSjis(label, "1株配当")) {
            ok = w.WaitAttrValue(kValue) && w.NextText();
            if (ok) record.dividend = ParseWebNumber(w.Raw());
        } else if (ContainsSjis(label, "EPS")) {
            ok = w.WaitAttrValue(kValue) && w.NextText();
            if (ok) ReadFromFirstDigit(w.Raw(), record.eps);
        } else if (ContainsSjis(label, "BPS")) {
            ok = w.WaitAttrValue(kValue) && w.NextText();
            if (ok) ReadFromFirstDigit(w.Raw(), record.bps);
        }
        // Any value that could not be reached aborts the parse rather than leaving a field at 0.
        if (!ok) return false;
    }
    return false;
}

bool CWebStock::NormalizeBrandRecord(CBrandRecord& record) {
    // The category is chosen from the business text by exact match. For these two kinds the
    // business text is cleared.
    if (record.business == "ETF") {
        record.category = 2;
        record.business.clear();
    } else if (record.business == "REIT") {
        record.category = 6;
        record.business.clear();
    } else {
        record.category = 1;
        // A business text with a digit or any of ":-/" is taken as no industry name and replaced
        // by a fixed label.
        if (record.business.find_first_of("0123456789:-/") != String::npos)
            record.business = "業種なし";
    }
    // This market name is renamed before the rejection check, so the new name is what the list is
    // compared with.
    if (record.market == "自動") record.market = "非上場";
    static const char* const kRejected[] = {"東証1部",  "東証2部", "東証JQS", "東証JQG",
                                            "マザーズ", "JQS",     "名証2部"};
    // Only exact matches are rejected; any other market, an empty one included, is accepted.
    for (const char* market : kRejected)
        if (record.market == market) return false;
    return true;
}

int CWebStock::GetBrandList(int pageNumber, StringList& codes) {
    if (const int noHost = m_sites.NoHost(&CWebSites::marketSite)) return noHost;
    CBufferString page;
    int result = Fetch(FormatText("https://%s/market_jp/stock_list/price/all/all/%d",
                                  m_sites.marketSite.c_str(), pageNumber),
                       page);
    if (result < 0) return m_sites.Named(&CWebSites::marketSite, result);
    // A result of 0 with an empty list means the page had no table, as happens past the last page.
    return ParseBrandList(page, codes) ? 0 : kWebPageNotRecognised;
}

bool CWebStock::ParseBrandList(CBuffer& page, StringList& codes) {
    codes.clear();
    CPageWalker w;
    if (!w.Attach(page)) return false;
    // Without the header text there is no table, so the result is an empty list and true.
    if (!w.WaitTextEquals("業種")) return true; // past the last page: no table
    while (w.Next()) {
        // Only the table's closing tag ends the walk with success; running out of tokens before it
        // returns false.
        if (w.IsTag(CHtmlTokenizer::TagClose, "TABLE")) return true;
        if (!w.IsTag(CHtmlTokenizer::TagOpen, "TR")) continue;
        // Cells are searched only after the row's first <br>. The first text that holds a
        // "(code/…)" pattern gives the row's only code, and the rest of the row is skipped by the
        // outer loop.
        bool inCells = false;
        while (w.Next()) {
            if (!inCells) {
                inCells = w.IsTag(CHtmlTokenizer::TagOpen, "br");
                continue;
            }
            String code;
            if (w.GetKind() == CHtmlTokenizer::Text && FindListCode(w.Converted(), code)) {
                codes.push_back(code);
                break;
            }
        }
    }
    return false;
}

int CWebStock::GetDivide(String code, std::vector<CDivideRow>& rows) {
    if (const int noHost = m_sites.NoHost(&CWebSites::quoteStocks)) return noHost;
    CBufferString page;
    int result = Fetch(
        FormatText("http://%s/stocks/chart/?code=%s", m_sites.quoteStocks.c_str(), code.c_str()),
        page);
    if (result < 0) return m_sites.Named(&CWebSites::quoteStocks, result);
    return ParseDivide(page, rows) ? 0 : kWebPageNotRecognised;
}

bool CWebStock::ParseDivide(CBuffer& page, std::vector<CDivideRow>& rows) {
    rows.clear();
    CPageWalker w;
    if (!w.Attach(page)) return false;
    // Without the heading the brand has no splits, so the result is empty rows and true.
    if (!w.WaitTextEquals("分割情報")) return true; // no splits
    while (w.Next()) {
        // The first closing TD after the heading ends the list, so every split entry must sit in
        // that one cell.
        if (w.IsTag(CHtmlTokenizer::TagClose, "TD")) return true;
        // An entry is a text longer than 4 bytes that begins with '['. Its ratio is read after the
        // first three bytes.
        if (w.GetKind() != CHtmlTokenizer::Text || w.Raw().size() <= 4 || w.Raw()[0] != '[')
            continue;
        CDivideRow row;
        row.ratio = LeadingDouble(std::string_view(w.Raw()).substr(3));
        // The next text must be at least 8 raw bytes long. Its date is parsed from the converted
        // text minus its first two bytes, and a date that fails to parse fails the page.
        if (!w.NextText() || w.Raw().size() < 8) return false;
        String dateText = w.Converted().size() > 2 ? w.Converted().substr(2) : String();
        if (!row.date.Parse(dateText.c_str())) return false;
        rows.push_back(row);
    }
    return false;
}

String CWebStock::GetErrorText(int code) {
    // Any code from -1 to -599 is shown as an HTTP status, so -404 reads as status 404. This check
    // must stay before the named cases below.
    if (code >= 0) return "成功";
    if (code >= -599) return FormatText("HTTPサーバーがステータスコード%dを返しました", -code);
    if (code == kWebPageNotRecognised)
        return "接続が途中で切断されたか、ダウンロード先サイトのWebページ仕様が変更された可能性があ"
               "ります。";
    // Site results are decoded before address results and before the fixed codes.
    if (CWebSiteFailure site; ReadSiteFailure(code, site)) {
        switch (site.cause) {
        case CWebSiteCause::NoHost:
            return NoHostText(site.key);
        case CWebSiteCause::NotAHost:
            return NotAHostText(site.key);
        case CWebSiteCause::Certificate:
            return CertificateText(site.key);
        case CWebSiteCause::Password:
            return PasswordRefusedText(site.key);
        }
    }
    if (CWebAddressFailure failure; ReadAddressFailure(code, failure)) {
        // A missing quote address has its own message. Every other cause is appended as its own
        // text, so a cause of -404 adds the status-404 message.
        if (failure.cause == kWebNoQuoteAddress)
            return FormatText("この銘柄の現在値ページのアドレスがありません(Ranzel.confの%s%d)。",
                              failure.key, failure.code);
        // The key and the code first; then why, unless it is the page itself.
        String text =
            FormatText("Ranzel.confの%s%dのページから%sを読み取れませんでした。"
                       "アドレスを確認してください。",
                       failure.key, failure.code,
                       failure.key == std::string_view("QuoteURL_") ? "現在値" : "時系列データ");
        // The page-not-recognised cause is left out because the first sentence already says the
        // page could not be read.
        if (failure.cause != kWebPageNotRecognised) text += "\n\n" + GetErrorText(failure.cause);
        return text;
    }
    // The client's own failures and the readers' refusals, each naming its cause.
    switch (code) {
    case CHttpClient::kNoWriteCursor:
        return "ダウンロードしたデータを書き込めませんでした。";
    case CHttpClient::kConnectFailed:
        return "ダウンロード先サイトに接続できませんでした。";
    case CHttpClient::kCannotOpenRequest:
        return "HTTPリクエストを作成できませんでした。";
    case CHttpClient::kSendFailed:
    // A failed send and an empty body share one message.
    case CHttpClient::kEmptyBody:
        return "ダウンロード先サイトが応答しないか、応答の途中で接続が切断されました。";
    case CHttpClient::kStalled:
        return "ダウンロード先サイトが要求を受け付けたまま応答しませんでした。";
    case CHttpClient::kTooSlow:
        return "ダウンロード先サイトが応答をごく少しずつしか送らなかったので、受信を打ち切りました"
               "。";
    case CHttpClient::kBadEncoding:
        return "ダウンロード先サイトの応答が解凍できない形式で圧縮されていました。";
    case CHttpClient::kTooLarge:
        return "ダウンロード先サイトの応答が解凍するとWebページとしては大きすぎたので、受信を打ち切"
               "りました。";
    case CHttpClient::kBadUrl:
        return "ダウンロード先のURLが正しくありません。";
    case CHttpClient::kBadHeader:
        return "HTTPリクエストのヘッダーが正しくありません。";
    case CHttpClient::kNoLocation:
        return "ダウンロード先サイトが転送先を示さずに転送を指示しました。";
    case CHttpClient::kBadLocation:
        return "ダウンロード先サイトの転送先URLが正しくないか、転送が多すぎます。";
    // These arrive when no site key was attached, so the texts name no key.
    case CHttpClient::kCertificateFailed:
        return CertificateText();
    case CHttpClient::kPasswordRefused:
        return PasswordRefusedText();
    case kWebNotPseudoBrand:
        return "この銘柄コードはダウンロード先サイトの対象外です。";
    case kWebAttachFailed:
        return "ダウンロードしたWebページを読み込めませんでした。";
    case kWebRejectedMarket:
        return "ダウンロード先サイトが示した市場区分は取り扱いの対象外です。";
    }
    // Any code not matched above is shown with its number.
    return FormatText("不明なエラー(%d)が発生しました", code);
}
