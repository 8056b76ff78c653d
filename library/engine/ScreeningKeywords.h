// The data words of the screening language: the keyword table, the parsing of
// one call such as MA_W(13,-1), and (in CBrand) the value of a call for a brand.
#pragma once

#include "core/String.h"
#include "engine/ExprTokenizer.h"

#include <string_view>
#include <vector>

struct CScreeningKeyword {
    const char* name;
    int id;
};

inline constexpr int kScreeningKeywordCount = 75;
// In id order (id = position), closed by an entry whose name is null.
extern const CScreeningKeyword kScreeningKeywords[kScreeningKeywordCount + 1];

// Time frames of a call: the suffixes "_W" and "_M" pick the derived series.
inline constexpr int kTimeFrameDaily = 0;
inline constexpr int kTimeFrameWeekly = 1;
inline constexpr int kTimeFrameMonthly = 2;

// The id of the keyword named exactly so (case-sensitive); -1 for none.
int LookupScreeningKeyword(std::string_view name);

// Parses one call from the current token (hasToken, kind and text as the
// tokenizer left them): a known keyword name with its optional time-frame
// suffix, then "(" and integer arguments up to ")". On success the current
// token is the ")".
bool ParseKeywordCall(CExprTokenizer& tokenizer, bool& hasToken, int& kind, String& text, int& id,
                      int& timeFrame, std::vector<int>& args);
