// The five pages of the easy screening sheet as data: each question's
// control, key and choices, the rows the page shows, and how the page's
// answers become its part of the screening expression.
#pragma once

#include "dialogs/ScreeningAnswers.h"

#include <vector>

enum class FieldControl {
    kWordList,    // a drop-down list of words
    kNumberCombo, // an editable list of numbers; a number may be typed
    kPeriodBox,   // an edit box taking digits only; the answer is its text
};

struct ScreeningField {
    int id;
    const char* key;
    FieldControl control;
    ComboValueKind kind;
    ComboItems items;
};

// One piece of a row: the field of that id, or (id 0) a label.
struct RowPiece {
    int id;
    const char* text;
};

struct ScreeningRow {
    const char* label;
    std::vector<RowPiece> pieces;
};

struct ScreeningPageForm {
    int dialogId;
    const char* tabText;
    // In the order the page stores its answers.
    std::vector<ScreeningField> fields;
    std::vector<ScreeningRow> rows;
    String (*buildExpression)(const CScreeningAnswers& answers);
};

// The markets and businesses of the stock database fill the Basic page's
// lists, after "指定なし"; empty texts are left out.
ScreeningPageForm BasicPageForm(const StringList& markets, const StringList& businesses);
ScreeningPageForm EarningPageForm();
ScreeningPageForm TrendPageForm();
ScreeningPageForm Tech1PageForm();
ScreeningPageForm OtherPageForm();

// Each page's part, built from the answers alone.
String BuildBasicExpression(const CScreeningAnswers& answers);
String BuildEarningExpression(const CScreeningAnswers& answers);
String BuildTrendExpression(const CScreeningAnswers& answers);
String BuildTech1Expression(const CScreeningAnswers& answers);
String BuildOtherExpression(const CScreeningAnswers& answers);
// The five parts joined with "AND" in page order; empty when nothing is answered.
String BuildScreeningExpression(const CScreeningAnswers& answers);
