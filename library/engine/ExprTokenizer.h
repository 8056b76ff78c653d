// Cuts screening expressions and column formulas into tokens, and reads short
// call texts such as "UpdownRatio(25)" that name a statistic and its arguments.
#pragma once

#include "core/Buffer.h"
#include "core/String.h"

#include <vector>

class CExprTokenizer {
public:
    // Token kinds.
    static constexpr int kOperator = 0;   // punctuation, comparisons, AND, OR
    static constexpr int kIdentifier = 1; // ASCII letter, then letters, digits, '_'
    static constexpr int kNumber = 2;     // digits and '.', optional exponent
    static constexpr int kString = 3;     // between double quotes, quotes dropped

    CExprTokenizer() = default;
    CExprTokenizer(const CExprTokenizer&) = delete;
    CExprTokenizer& operator=(const CExprTokenizer&) = delete;
    // The source must outlive an open cursor.
    virtual ~CExprTokenizer();

    // Opens a new read cursor at the start of the source (closing the old
    // one) and clears the error; false when the source gives no cursor.
    bool Attach(CBuffer* source);
    void Detach();

    // False at the end of the input and at a malformed token; HasError tells
    // the two apart. After a malformed token the stream is over until the
    // next Attach.
    bool NextToken(int& kind, String& text);
    // The input held a malformed token: an unclosed string or comparison, an
    // exponent without digits, a character that starts no token, or bytes
    // that are not CP932.
    bool HasError() const { return m_error; }

private:
    int ReadChar();
    bool Fail();

    CBuffer* m_source = nullptr;
    CBufferCursor* m_cursor = nullptr;
    bool m_error = false;
};

// Reads "(" and integer arguments up to ")" from the tokens that follow a
// call's name: "-" negates the next number, a number counts by its leading
// digits (saturated), a trailing "," or a lone "-" is allowed. args is emptied
// first. hasToken, kind and text are the current token; on success it is the
// closing ")". Shared by every reader of keyword calls.
bool ParseCallArguments(CExprTokenizer& tokenizer, bool& hasToken, int& kind, String& text,
                        std::vector<int>& args);

// NAME(n, n, ...): true when the name and a closed argument list were read;
// whatever follows the ")" is ignored.
bool ParseCallText(const char* text, String& name, std::vector<int>& args);
// ParseCallText; on success first (when given) receives the first argument
// if there is one and is left alone otherwise.
bool ParseCallSpec(const char* text, String& name, int* first);
