// A cursor over the tokens of one downloaded page, with the steps every
// reader is made of: take the next text, wait for a marker, and a token's
// text converted from the page's UTF-8 into CP932 on demand.
#pragma once

#include "webdata/HtmlTokenizer.h"

#include <initializer_list>
#include <string_view>

// A label of a page and the figure that the text after it holds.
struct CLabelledFigure {
    const char* label;
    double* figure;
};

class CPageWalker {
public:
    using Kind = CHtmlTokenizer::TokenKind;

    // False when the page gives no cursor.
    bool Attach(CBuffer& page);
    // The next token of any kind; false at the end of the page.
    bool Next();
    // The next token of the kind; tokens of other kinds are passed over.
    bool NextOf(Kind kind);
    bool NextText() { return NextOf(CHtmlTokenizer::Text); }
    // Passes over every token until an attribute value equal to the text.
    bool WaitAttrValue(std::string_view value);
    // Passes over every token until a text whose converted form equals the
    // text (or contains it, CP932-wise).
    bool WaitTextEquals(std::string_view converted);
    bool WaitTextContains(std::string_view converted);
    // For each label in turn: waits for a text equal to it (converted) and
    // reads the next text as a number into its figure. False when the page
    // ends first.
    bool ReadLabelledFigures(std::initializer_list<CLabelledFigure> figures);
    // Tag names compare without regard to case unless exact is asked for.
    bool IsTag(Kind kind, std::string_view name, bool exact = false) const;

    Kind GetKind() const { return m_kind; }
    const String& Raw() const { return m_raw; }
    // The token's text in CP932; characters without a CP932 form become '?'.
    const String& Converted();

private:
    CHtmlTokenizer m_tokenizer;
    Kind m_kind = CHtmlTokenizer::Text;
    String m_raw;
    String m_converted;
    bool m_hasConverted = false;
};
