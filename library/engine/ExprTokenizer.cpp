// The expression tokenizer: a small state machine over the bytes of a
// buffer, strict about malformed input so that a broken formula never parses.
#include "engine/ExprTokenizer.h"

#include "platform/text.h"

namespace {

// -1 lies outside 0..255, the range ReadChar gives for a byte, so no byte can be taken for the
// end.
constexpr int kEnd = -1;

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

bool IsLetter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A byte that stands alone in CP932: ASCII or half-width katakana.
bool IsSingleByte(int c) {
    // For example, 0x41 ('A') and 0xB1 (half-width katakana) stand alone, while 0x81 does not.
    return c < 0x80 || (c >= 0xA1 && c <= 0xDF);
}

bool IsTrailByte(int c) {
    // The second byte of a double-byte character is 0x40..0xFC without 0x7F. A quote (0x22) is
    // never a trail byte, so it cannot close a string in mid-character.
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// The kind is checked too, so a string token whose text is "(" is not taken for the operator.
bool IsOperator(int kind, const String& text, const char* op) {
    return kind == CExprTokenizer::kOperator && text == op;
}

enum class State {
    Start,
    Number,
    Exponent,     // after "E": a sign or a digit must follow
    ExponentSign, // after "E+" or "E-": a digit must follow
    ExponentDigits,
    Identifier,
    String,
    StringTrail, // after the lead byte of a double-byte character
    Compare,
};

int WordKind(const String& text) {
    // The test is case-sensitive: "and" and "Or" are identifiers.
    return text == "AND" || text == "OR" ? CExprTokenizer::kOperator : CExprTokenizer::kIdentifier;
}

} // namespace

CExprTokenizer::~CExprTokenizer() {
    Detach();
}

bool CExprTokenizer::Attach(CBuffer* source) {
    // The old cursor is closed on the source that opened it, before m_source is replaced.
    Detach();
    m_source = source;
    m_error = false;
    if (!m_source) return false;
    m_cursor = m_source->OpenRead();
    return m_cursor != nullptr;
}

void CExprTokenizer::Detach() {
    // m_source stays set, and Close is reached only while a cursor is open.
    if (m_cursor) m_source->Close(m_cursor);
    m_cursor = nullptr;
}

// The next byte as 0 to 255, or kEnd. GetChar alone cannot tell the byte 0xFF
// from the end, and 0xFF must be rejected rather than end the text early.
int CExprTokenizer::ReadChar() {
    if (m_source->IsEnd(m_cursor)) return kEnd;
    return m_source->GetChar(m_cursor) & 0xFF;
}

bool CExprTokenizer::Fail() {
    // The error stays set, and NextToken checks it first, so every later call returns false until
    // Attach.
    m_error = true;
    return false;
}

bool CExprTokenizer::NextToken(int& kind, String& text) {
    // text is empty after every false return.
    text.clear();
    if (!m_cursor || m_error) return false;
    State state = State::Start;
    for (;;) {
        int c = ReadChar();
        if (c == kEnd) {
            // A token that is complete as it stands ends with the input; an
            // unfinished one is an error.
            switch (state) {
            // Nothing left but whitespace is a clean end, with no error.
            case State::Start:
                return false;
            case State::Number:
            case State::ExponentDigits:
                kind = kNumber;
                return true;
            case State::Identifier:
                kind = WordKind(text);
                return true;
            case State::Compare:
                // "<" and ">" alone are comparisons, but "!" and "=" need a following "=". So
                // input ending in "a =" fails.
                if (text == "!" || text == "=") return Fail();
                kind = kOperator;
                return true;
            default:
                return Fail();
            }
        }
        switch (state) {
        case State::Start:
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
            if (c == '!' || c == '<' || c == '=' || c == '>') {
                text += static_cast<char>(c);
                state = State::Compare;
            } else if (c == '"') {
                state = State::String;
            } else if (c == '(' || c == ')' || c == '*' || c == '+' || c == ',' || c == '-' ||
                       c == '/') {
                text += static_cast<char>(c);
                kind = kOperator;
                // These bytes are tokens by themselves, read without lookahead. "-5" gives "-" and
                // then "5", and the caller applies the sign.
                return true;
            } else if (IsDigit(c)) {
                text += static_cast<char>(c);
                state = State::Number;
            } else if (IsLetter(c)) {
                text += static_cast<char>(c);
                state = State::Identifier;
            } else {
                return Fail();
            }
            break;
        case State::Number:
            // Dots are taken in any count and place, so "1.2.3" is a single number token.
            if (IsDigit(c) || c == '.') {
                text += static_cast<char>(c);
            } else if (c == 'E' || c == 'e') {
                text += static_cast<char>(c);
                state = State::Exponent;
            } else {
                // The byte that ended the number is pushed back and starts the next token: "12)"
                // gives "12" and then ")".
                m_source->Unget(m_cursor);
                kind = kNumber;
                return true;
            }
            break;
        case State::Exponent:
        case State::ExponentSign:
            if (IsDigit(c)) {
                state = State::ExponentDigits;
            } else if (state == State::Exponent && (c == '+' || c == '-')) {
                state = State::ExponentSign;
            } else {
                return Fail();
            }
            text += static_cast<char>(c);
            break;
        case State::ExponentDigits:
            if (!IsDigit(c)) {
                m_source->Unget(m_cursor);
                kind = kNumber;
                return true;
            }
            text += static_cast<char>(c);
            break;
        case State::Identifier:
            // For example, "MA_5(" gives the identifier "MA_5", and the "(" is pushed back.
            if (!IsLetter(c) && !IsDigit(c) && c != '_') {
                m_source->Unget(m_cursor);
                kind = WordKind(text);
                return true;
            }
            text += static_cast<char>(c);
            break;
        case State::String:
            if (c == '"') {
                kind = kString;
                return true;
            }
            // A lead byte must be followed by a trail byte, checked in StringTrail.
            if (platform::text::IsLeadByte(static_cast<unsigned char>(c))) {
                state = State::StringTrail;
            } else if (!IsSingleByte(c)) {
                return Fail();
            }
            text += static_cast<char>(c);
            break;
        case State::StringTrail:
            if (!IsTrailByte(c)) return Fail();
            text += static_cast<char>(c);
            state = State::String;
            break;
        case State::Compare:
            if (c == '=') {
                // Only "<=", ">=", "==" and "!=" have two bytes; "<>" reads as "<" and then ">".
                text += '=';
                kind = kOperator;
                return true;
            }
            if (text == "!" || text == "=") return Fail();
            m_source->Unget(m_cursor);
            kind = kOperator;
            return true;
        }
    }
}

bool ParseCallArguments(CExprTokenizer& tokenizer, bool& hasToken, int& kind, String& text,
                        std::vector<int>& args) {
    args.clear();
    // hasToken always reports whether the latest call gave a token, so the caller can tell a
    // missing "(" from the end of input.
    hasToken = tokenizer.NextToken(kind, text);
    if (!hasToken || !IsOperator(kind, text, "(")) return false;
    // Because expectArgument starts true, "()" and "(1,)" read, while "(,1)" and "(1 2)" fail.
    bool expectArgument = true; // false right after a number
    int sign = 1;
    while ((hasToken = tokenizer.NextToken(kind, text))) {
        if (IsOperator(kind, text, ")")) return true;
        if (expectArgument) {
            if (kind == CExprTokenizer::kNumber) {
                // LeadingInt saturates, so a huge number stays in range.
                args.push_back(sign * LeadingInt(text));
                sign = 1;
                expectArgument = false;
            } else if (IsOperator(kind, text, "-")) {
                sign = -1;
            } else {
                return false;
            }
        } else if (IsOperator(kind, text, ",")) {
            expectArgument = true;
        } else {
            return false;
        }
    }
    // The input ended, or a token was malformed, before the ")".
    return false;
}

bool ParseCallText(const char* text, String& name, std::vector<int>& args) {
    name.clear();
    args.clear();
    if (!text) return false;
    // The buffer is declared before the tokenizer, so the tokenizer's destructor closes its cursor
    // while the buffer still exists.
    CBufferString buffer(text);
    CExprTokenizer tokenizer;
    if (!tokenizer.Attach(&buffer)) return false;
    int kind = 0;
    String token;
    // The name must be an identifier, so a text such as "AND(1)" or "5(1)" fails here.
    if (!tokenizer.NextToken(kind, token) || kind != CExprTokenizer::kIdentifier) return false;
    name = token;
    bool hasToken = true;
    return ParseCallArguments(tokenizer, hasToken, kind, token, args);
}

bool ParseCallSpec(const char* text, String& name, int* first) {
    std::vector<int> args;
    if (!ParseCallText(text, name, args)) return false;
    // Only the first argument is passed on: "X(3,4)" gives 3, and "X()" leaves *first unchanged.
    if (first && !args.empty()) *first = args.front();
    return true;
}
