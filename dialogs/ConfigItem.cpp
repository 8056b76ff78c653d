// The style settings table and the value rules of its four kinds.
#include "dialogs/ConfigItem.h"

#include "core/FontSetting.h"

#include <iterator>

namespace {

// Standard values are the built-in defaults of the windows that read the
// keys, so loading the standard style keeps the program's first look.
constexpr StyleTableRow kStyleTable[] = {
    {"InitialBrand", "起動時にチャート表示される銘柄", kConfigNumber, 1000, 9999, "1001"},
    {"CR_Chart_Back", "チャートの背景色", kConfigColour, 0, 0, "16777215"},
    {"CR_Chart_Cursor", "チャートのカーソル色", kConfigColour, 0, 0, "0"},
    {"CR_Chart_Char", "チャートの文字色", kConfigColour, 0, 0, "0"},
    {"FO_Chart", "チャートのフォント", kConfigFont, 0, 0, "ＭＳ　Ｐゴシック;100;0;0;0"},
    {"CR_Cursor_Back", "カーソルウィンドウの背景色", kConfigColour, 0, 0, "16777215"},
    {"CR_Cursor_Char", "カーソルウィンドウの文字色", kConfigColour, 0, 0, "0"},
    {"FO_Cursor", "カーソルウィンドウのフォント", kConfigFont, 0, 0, "ＭＳ　Ｐゴシック;100;0;0;0"},
    {"CR_Cursor_Plus", "カーソルウィンドウの正値の文字色", kConfigColour, 0, 0, "255"},
    {"CR_Cursor_Minus", "カーソルウィンドウの負値の文字色", kConfigColour, 0, 0, "16711680"},
    {"CR_Tree_Back", "銘柄ツリーの背景色", kConfigColour, 0, 0, "16777215"},
    {"CR_Tree_Char", "銘柄ツリーの文字色", kConfigColour, 0, 0, "0"},
    {"CR_Tree_Line", "銘柄ツリーの線色", kConfigColour, 0, 0, "8421504"},
    {"FO_Tree", "銘柄ツリーのフォント", kConfigFont, 0, 0, "ＭＳ　Ｐゴシック;100;0;0;0"},
    {"CR_List_Back", "銘柄リストの背景色", kConfigColour, 0, 0, "16777215"},
    {"CR_List_Back2", "銘柄リストの背景色2", kConfigColour, 0, 0, "16777215"},
    {"CR_List_Char", "銘柄リストの文字色", kConfigColour, 0, 0, "0"},
    {"CR_List_Plus", "銘柄リストの正値の文字色", kConfigColour, 0, 0, "255"},
    {"CR_List_Minus", "銘柄リストの負値の文字色", kConfigColour, 0, 0, "16711680"},
    {"FO_List", "銘柄リストのフォント", kConfigFont, 0, 0, "ＭＳ　Ｐゴシック;100;0;0;0"},
    {"FG_List_Grid", "銘柄リストのグリッド描画", kConfigNumber, 0, 1, "0"},
    {"CR_Grid", "グリッドの色", kConfigColour, 0, 0, "13158600"},
    {"CR_Yosen", "陽線の色", kConfigColour, 0, 0, "255"},
    {"CR_YosenBorder", "陽線の境界色", kConfigColour, 0, 0, "0"},
    {"CR_Insen", "陰線の色", kConfigColour, 0, 0, "16711680"},
    {"CR_InsenBorder", "陰線の境界色", kConfigColour, 0, 0, "0"},
    {"CR_CrossBorder", "十字線の境界色", kConfigColour, 0, 0, "0"},
    {"CR_Volume", "出来高の色", kConfigColour, 0, 0, "46080"},
    {"CR_TrendLine", "トレンドラインの色", kConfigColour, 0, 0, "65460"},
    {"CR_MarginBuy", "信用買い残の色", kConfigColour, 0, 0, "46080"},
    {"CR_MarginSell", "信用売り残の色", kConfigColour, 0, 0, "11796480"},
    {"CR_MA_Short", "移動平均(短期)の色", kConfigColour, 0, 0, "11796480"},
    {"CR_MA_Middle", "移動平均(中期)の色", kConfigColour, 0, 0, "180"},
    {"CR_MA_Long", "移動平均(長期)の色", kConfigColour, 0, 0, "46080"},
    {"CR_MA_4", "移動平均(#4)の色", kConfigColour, 0, 0, "46260"},
    {"CR_MA_5", "移動平均(#5)の色", kConfigColour, 0, 0, "11842560"},
    {"WD_MA_Short", "移動平均(短期)の太さ", kConfigNumber, 1, 10, "1"},
    {"WD_MA_Middle", "移動平均(中期)の太さ", kConfigNumber, 1, 10, "1"},
    {"WD_MA_Long", "移動平均(長期)の太さ", kConfigNumber, 1, 10, "1"},
    {"WD_MA_4", "移動平均(#4)の太さ", kConfigNumber, 1, 10, "1"},
    {"WD_MA_5", "移動平均(#5)の太さ", kConfigNumber, 1, 10, "1"},
    {"MA_Day_Short", "日足の移動平均(短期)の計算日数", kConfigNumber, 0, 300, "5"},
    {"MA_Day_Middle", "日足の移動平均(中期)の計算日数", kConfigNumber, 0, 300, "25"},
    {"MA_Day_Long", "日足の移動平均(長期)の計算日数", kConfigNumber, 0, 300, "75"},
    {"MA_Day_4", "日足の移動平均(#4)の計算日数", kConfigNumber, 0, 300, "0"},
    {"MA_Day_5", "日足の移動平均(#5)の計算日数", kConfigNumber, 0, 300, "0"},
    {"MA_Week_Short", "週足の移動平均(短期)の計算週数", kConfigNumber, 0, 300, "13"},
    {"MA_Week_Middle", "週足の移動平均(中期)の計算週数", kConfigNumber, 0, 300, "26"},
    {"MA_Week_Long", "週足の移動平均(長期)の計算週数", kConfigNumber, 0, 300, "0"},
    {"MA_Week_4", "週足の移動平均(#4)の計算週数", kConfigNumber, 0, 300, "0"},
    {"MA_Week_5", "週足の移動平均(#5)の計算週数", kConfigNumber, 0, 300, "0"},
    {"MA_Month_Short", "月足の移動平均(短期)の計算月数", kConfigNumber, 0, 300, "13"},
    {"MA_Month_Middle", "月足の移動平均(中期)の計算月数", kConfigNumber, 0, 300, "26"},
    {"MA_Month_Long", "月足の移動平均(長期)の計算月数", kConfigNumber, 0, 300, "0"},
    {"MA_Month_4", "月足の移動平均(#4)の計算月数", kConfigNumber, 0, 300, "0"},
    {"MA_Month_5", "月足の移動平均(#5)の計算月数", kConfigNumber, 0, 300, "0"},
    {"CR_Kairi", "乖離率の色", kConfigColour, 0, 0, "180"},
    {"Kairi_Day", "乖離率の日足の計算日数", kConfigNumber, 2, 300, "25"},
    {"Kairi_Week", "乖離率の週足の計算週数", kConfigNumber, 2, 300, "13"},
    {"Kairi_Month", "乖離率の月足の計算月数", kConfigNumber, 2, 300, "13"},
    {"CR_MACD", "MACDの色", kConfigColour, 0, 0, "11842560"},
    {"MACD_Day_Short", "MACDの日足(短期)の計算日数", kConfigNumber, 2, 300, "5"},
    {"MACD_Day_Long", "MACDの日足(長期)の計算日数", kConfigNumber, 2, 300, "20"},
    {"MACD_Week_Short", "MACDの週足(短期)の計算週数", kConfigNumber, 2, 300, "5"},
    {"MACD_Week_Long", "MACDの週足(長期)の計算週数", kConfigNumber, 2, 300, "20"},
    {"MACD_Month_Short", "MACDの月足(短期)の計算月数", kConfigNumber, 2, 300, "5"},
    {"MACD_Month_Long", "MACDの月足(長期)の計算月数", kConfigNumber, 2, 300, "20"},
    {"CR_MACDS", "MACDシグナルの色", kConfigColour, 0, 0, "46080"},
    {"MACDS_Day", "MACDシグナルの日足の計算日数", kConfigNumber, 2, 300, "9"},
    {"MACDS_Week", "MACDシグナルの週足の計算週数", kConfigNumber, 2, 300, "9"},
    {"MACDS_Month", "MACDシグナルの月足の計算月数", kConfigNumber, 2, 300, "9"},
    {"CR_RSI", "RSIの色", kConfigColour, 0, 0, "46080"},
    {"RSI_Day", "RSIの日足の計算日数", kConfigNumber, 2, 300, "9"},
    {"RSI_Week", "RSIの週足の計算週数", kConfigNumber, 2, 300, "10"},
    {"RSI_Month", "RSIの月足の計算月数", kConfigNumber, 2, 300, "12"},
    {"CR_RCI_Short", "RCI(短期)の色", kConfigColour, 0, 0, "46080"},
    {"CR_RCI_Long", "RCI(長期)の色", kConfigColour, 0, 0, "46260"},
    {"RCI_Day_Short", "RCIの日足(短期)の計算日数", kConfigNumber, 2, 300, "9"},
    {"RCI_Day_Long", "RCIの日足(長期)の計算日数", kConfigNumber, 2, 300, "13"},
    {"RCI_Week_Short", "RCIの週足(短期)の計算週数", kConfigNumber, 2, 300, "9"},
    {"RCI_Week_Long", "RCIの週足(長期)の計算週数", kConfigNumber, 2, 300, "13"},
    {"RCI_Month_Short", "RCIの月足(短期)の計算月数", kConfigNumber, 2, 300, "9"},
    {"RCI_Month_Long", "RCIの月足(長期)の計算月数", kConfigNumber, 2, 300, "13"},
    {"CR_BB_Sigma1", "ボリンジャーバンド±1σの色", kConfigColour, 0, 0, "16440540"},
    {"CR_BB_Sigma2", "ボリンジャーバンド±2σの色", kConfigColour, 0, 0, "14474490"},
    {"CR_BB_Sigma3", "ボリンジャーバンド±3σの色", kConfigColour, 0, 0, "14482140"},
    {"BB_Day", "ボリンジャーバンド日足の計算日数", kConfigNumber, 2, 300, "5"},
    {"BB_Week", "ボリンジャーバンド週足の計算週数", kConfigNumber, 2, 300, "13"},
    {"BB_Month", "ボリンジャーバンド月足の計算月数", kConfigNumber, 2, 300, "13"},
    {"CR_STC_K", "ストキャスティクス%Kの色", kConfigColour, 0, 0, "46260"},
    {"CR_STC_D", "ストキャスティクス%Dの色", kConfigColour, 0, 0, "11842560"},
    {"CR_STC_SD", "ストキャスティクス%SDの色", kConfigColour, 0, 0, "11796660"},
    {"STC_Day", "ストキャスティクスの日足の計算日数", kConfigNumber, 2, 300, "5"},
    {"STC_Week", "ストキャスティクスの週足の計算週数", kConfigNumber, 2, 300, "5"},
    {"STC_Month", "ストキャスティクスの月足の計算月数", kConfigNumber, 2, 300, "5"},
    {"CR_WR", "ウィリアムズ%Rの色", kConfigColour, 0, 0, "46260"},
    {"WR_Day", "ウィリアムズ%Rの日足の計算日数", kConfigNumber, 2, 300, "5"},
    {"WR_Week", "ウィリアムズ%Rの週足の計算週数", kConfigNumber, 2, 300, "5"},
    {"WR_Month", "ウィリアムズ%Rの月足の計算月数", kConfigNumber, 2, 300, "5"},
    {"CR_VR", "ボリュームレシオの色", kConfigColour, 0, 0, "11796480"},
    {"VR_Day", "ボリュームレシオの日足の計算日数", kConfigNumber, 2, 300, "14"},
    {"VR_Week", "ボリュームレシオの週足の計算週数", kConfigNumber, 2, 300, "14"},
    {"VR_Month", "ボリュームレシオの月足の計算月数", kConfigNumber, 2, 300, "14"},
    {"CR_Psycho", "サイコロジカルラインの色", kConfigColour, 0, 0, "11842560"},
    {"Psycho_Day", "サイコロジカルラインの日足の計算日数", kConfigNumber, 2, 300, "12"},
    {"Psycho_Week", "サイコロジカルラインの週足の計算週数", kConfigNumber, 2, 300, "12"},
    {"Psycho_Month", "サイコロジカルラインの月足の計算月数", kConfigNumber, 2, 300, "12"},
    {"CR_SAR", "パラボリックの色", kConfigColour, 0, 0, "46335"},
    {"CR_DMI_DI_PLUS", "DMI+DIの色", kConfigColour, 0, 0, "46260"},
    {"CR_DMI_DI_MINUS", "DMI-DIの色", kConfigColour, 0, 0, "11842560"},
    {"CR_DMI_ADX", "DMI ADXの色", kConfigColour, 0, 0, "11796660"},
    {"DMI_Day", "DMIの日足の計算日数", kConfigNumber, 2, 300, "14"},
    {"DMI_Week", "DMIの週足の計算週数", kConfigNumber, 2, 300, "14"},
    {"DMI_Month", "DMIの月足の計算月数", kConfigNumber, 2, 300, "14"},
    {"CR_Ichimoku_Kijun", "一目均衡表の基準線の色", kConfigColour, 0, 0, "16384000"},
    {"CR_Ichimoku_Tenkan", "一目均衡表の転換線の色", kConfigColour, 0, 0, "250"},
    {"CR_Ichimoku_Senko", "一目均衡表の先行スパンの色", kConfigColour, 0, 0, "7895160"},
    {"CR_Ichimoku_Chiko", "一目均衡表の遅行スパンの色", kConfigColour, 0, 0, "64250"},
    {"TR_Highlow_Points", "自動トレンドラインの高値安値ポイント数", kConfigNumber, 2, 10, "3"},
    {"TR_Highlow_Ratio", "自動トレンドラインの検出する値動き率", kConfigNumber, 1, 50, "5"},
    {"SITE_URL1", "サイト1のURL", kConfigText, 0, 0, "about:blank"},
    {"SITE_Descr1", "サイト1の名前", kConfigText, 0, 0, "サイト1"},
    {"SITE_URL2", "サイト2のURL", kConfigText, 0, 0, "about:blank"},
    {"SITE_Descr2", "サイト2の名前", kConfigText, 0, 0, "サイト2"},
    {"SITE_URL3", "サイト3のURL", kConfigText, 0, 0, "about:blank"},
    {"SITE_Descr3", "サイト3の名前", kConfigText, 0, 0, "サイト3"},
    {"SITE_URL4", "サイト4のURL", kConfigText, 0, 0, "about:blank"},
    {"SITE_Descr4", "サイト4の名前", kConfigText, 0, 0, "サイト4"},
    {"SITE_URL5", "サイト5のURL", kConfigText, 0, 0, "about:blank"},
    {"SITE_Descr5", "サイト5の名前", kConfigText, 0, 0, "サイト5"},
};

} // namespace

// Returns a span over the file-local static table, in table order, so the view stays valid for the
// whole run and callers cannot change the rows.
std::span<const StyleTableRow> GetStyleTable() {
    return kStyleTable;
}

// Takes the fields as given, with no check that minimum is at most maximum; colour, font and text
// rows pass 0 and 0, which only IsInRange's kind test keeps from being read as a range.
CConfigItem::CConfigItem(std::string_view key, std::string_view label, int kind, int minimum,
                         int maximum)
    : key(key), label(label), kind(kind), minimum(minimum), maximum(maximum) {}

// A new key lands at the end of the list; a repeated key overwrites the whole item where it
// already stands, so the list never holds two items with one key.
void CConfigItemList::Add(std::string_view key, std::string_view label, int kind, int minimum,
                          int maximum) {
    // FindOrAdd supplies the slot (appending a blank item when needed), then the freshly built
    // item replaces it; the key written by FindOrAdd is overwritten with the same key.
    FindOrAdd(key) = CConfigItem(key, label, kind, minimum, maximum);
}

// Linear scan that returns the first item whose key matches exactly. The returned reference points
// into the vector, so any later append to this list (including another FindOrAdd of a new key) can
// leave it dangling.
CConfigItem& CConfigItemList::FindOrAdd(std::string_view key) {
    for (CConfigItem& item : *this)
        if (item.key == key) return item;
    // A blank item keeps the default kind (number) and the range 0 to 0, so until its fields are
    // set only the value 0 passes IsInRange.
    CConfigItem& added = emplace_back();
    added.key = String(key);
    return added;
}

// The first item whose label matches exactly, or nullptr when none does; the pointer has the same
// lifetime limits as a reference from FindOrAdd.
const CConfigItem* CConfigItemList::FindByLabel(std::string_view label) const {
    for (const CConfigItem& item : *this)
        if (item.label == label) return &item;
    return nullptr;
}

// Clearing first makes the list match the table exactly, dropping items added earlier; each row
// then goes through Add, so were a key ever repeated it would keep its first place with the later
// row's fields.
void CConfigItemList::AddTable() {
    clear();
    for (const StyleTableRow& row : kStyleTable)
        Add(row.key, row.label, row.kind, row.minimum, row.maximum);
}

// For example 255 becomes "[COLOR]255". The literal here has to stay equal to kColourPrefix, or
// ParseColourValueText would no longer recognise the text this writes and the list would draw it
// as plain text.
String ColourValueText(int colour) {
    return FormatText("[COLOR]%d", colour);
}

// The prefix test is case-sensitive. "[COLOR]255" yields 255, while a label such as "チャートの背景色"
// yields no value and is drawn as text. Any cell text that starts with the prefix is taken as a
// colour, whatever kind its item has.
std::optional<int> ParseColourValueText(std::string_view text) {
    if (!text.starts_with(kColourPrefix)) return std::nullopt;
    // Only the text after the prefix is read, so "[COLOR]255" hands "255" to LeadingInt.
    return LeadingInt(text.substr(kColourPrefix.size()));
}

// Uses the same face name and size 100 as the table's standard font rows; the exact text produced
// is whatever CFontSetting::ToString writes.
String DefaultFontText() {
    return CFontSetting("ＭＳ　Ｐゴシック", 100, false, false, 0).ToString();
}

// Each kind gets a value its own display and check accept. A number gets its minimum, so a filled
// number always passes IsInRange (InitialBrand fills 1000, WD_MA_Short fills 1). A colour gets 0,
// a font gets the default font text, and text and any unknown kind get "None".
CVariant FillValue(const CConfigItem& item) {
    switch (item.kind) {
    case kConfigNumber:
        // Stored as a double; EditText and IsInRange read it back with ToInt, so 1000.0 shows and
        // checks as 1000.
        return CVariant(static_cast<double>(item.minimum));
    case kConfigColour:
        return CVariant(0);
    case kConfigFont:
        return CVariant(DefaultFontText());
    default:
        return CVariant("None");
    }
}

// Colours become "[COLOR]n" so the list draws a swatch; fonts are parsed from their stored text
// and shown in display form; numbers and text show CVariant's own text form.
String ValueText(const CConfigItem& item, const CVariant& value) {
    switch (item.kind) {
    case kConfigColour:
        return ColourValueText(value.ToInt());
    case kConfigFont:
        // The stored font text is parsed on every call; the value itself is left unchanged, only
        // its shown text differs.
        return CFontSetting(value.ToString()).GetDisplayText();
    default:
        return value.ToString();
    }
}

// A number shows only its integer, so a stored 25.0 edits as "25". All other kinds, not only text,
// pass through ToString unchanged.
String EditText(const CConfigItem& item, const CVariant& value) {
    return item.kind == kConfigNumber ? FormatText("%d", value.ToInt()) : value.ToString();
}

// Bounds are inclusive: for WD_MA_Short (1 to 10), 0 fails while 1 and 10 pass. Non-number kinds
// pass at once, because their rows carry 0 and 0 as a range that would reject every value but 0.
bool IsInRange(const CConfigItem& item, const CVariant& value) {
    if (item.kind != kConfigNumber) return true;
    // The check uses the integer as read by ToInt, the same value EditText shows.
    const int number = value.ToInt();
    return item.minimum <= number && number <= item.maximum;
}

// The label and both bounds go into the prompt; for WD_MA_Short the message names that label and
// the range 1～10. The format has no meaning for non-number items, whose range is 0 to 0.
String RangeMessage(const CConfigItem& item) {
    return FormatText("「%s」の値の範囲は%d～%dでなければなりません。再入力してください。",
                      item.label.c_str(), item.minimum, item.maximum);
}

// Every standard value is stored as a text variant, numbers and colours included (InitialBrand
// becomes the text "1001"), so readers of the map must convert. Keys go in table order.
CVariantMap MakeStandardStyle() {
    CVariantMap style;
    for (const StyleTableRow& row : kStyleTable)
        style.Set(row.key, CVariant(row.standard));
    return style;
}
