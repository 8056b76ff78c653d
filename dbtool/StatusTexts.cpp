// The jobs' status lines.
#include "StatusTexts.h"

String DownloadingText(const String& code) {
    return FormatText("銘柄コード%sのデータをダウンロードしています", code.c_str());
}

// Same sentence pattern as MarginsReachedText below except for the data named; both print the day
// with Format(0).
String PricesReachedText(const String& code, const CDate& day) {
    return FormatText("銘柄コード%sの%sまでの株価データをダウンロードしました", code.c_str(),
                      day.Format(0).c_str());
}

String MarginsReachedText(const String& code, const CDate& day) {
    return FormatText("銘柄コード%sの%sまでの信用残データをダウンロードしました", code.c_str(),
                      day.Format(0).c_str());
}

// `count` is printed as an ordinal ("the count-th"), so callers pass the number of brands done so
// far, not a total.
String LatestPricesAddedText(int count) {
    return FormatText("%d個めの株価データをデータベースに追加しました", count);
}

String BrandAddedText(const String& code) {
    return FormatText("銘柄コード%sの銘柄データをデータベースに追加しました", code.c_str());
}

String DividesWrittenText(int count) {
    return FormatText("%d個めの銘柄の分割データをDBに書き込みました", count);
}

String PricesDeletedText(const String& code) {
    return FormatText("銘柄コード%sのデータを削除しました", code.c_str());
}

// Unlike the other lines, this one has blanks around the code, as the builder's error texts for
// quick-file loads do.
String BrandLoadedText(const String& code) {
    return FormatText("銘柄コード %s のデータをロードしました", code.c_str());
}

// Builds every status line once, in the header's order, from the same code, day and count; a new
// status function belongs in this list too.
StringList StatusTextsFor(const String& code, const CDate& day, int count) {
    return {DownloadingText(code),         PricesReachedText(code, day),
            MarginsReachedText(code, day), LatestPricesAddedText(count),
            BrandAddedText(code),          DividesWrittenText(count),
            PricesDeletedText(code),       BrandLoadedText(code)};
}
