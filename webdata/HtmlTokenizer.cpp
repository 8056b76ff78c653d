// The HTML tokenizer's states. Malformed markup never fails: it falls back
// to text, which the readers simply pass over.
#include "webdata/HtmlTokenizer.h"

namespace {

enum State {
    kBetween = 0,
    kAfterLt = 1,
    kText = 2,
    kTagName = 3,
    kAfterBang = 4,
    kInTag = 5,
    kComment = 7,
    kOneHyphen = 8,
    kHyphens = 9,
    kAttrName = 100,
    kAfterAttrName = 101,
    kAfterEquals = 102,
    kQuotedValue = 103,
    kBareValue = 104,
    kDeclaration = 200,
};

// Letters and digits of the C locale: bytes above 127 are neither.
bool IsLetter(int c) {
    // Only ASCII letters count, so "<" followed by a non-ASCII byte starts a text, not a tag.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsLetterOrDigit(int c) {
    return IsLetter(c) || (c >= '0' && c <= '9');
}

} // namespace

CHtmlTokenizer::~CHtmlTokenizer() {
    Detach();
}

bool CHtmlTokenizer::Attach(CBuffer& source) {
    Detach();
    m_source = &source;
    m_cursor = source.OpenRead();
    m_state = kBetween;
    m_pos = 0;
    // Reading straight from memory is used only when the source is a CBufferString and a cursor
    // was opened.
    m_string = m_cursor ? dynamic_cast<CBufferString*>(&source) : nullptr;
    return m_cursor != nullptr;
}

void CHtmlTokenizer::Detach() {
    if (m_cursor) m_source->Close(m_cursor);
    m_cursor = nullptr;
    m_string = nullptr;
    // Cleared so that ReadByte cannot read a page that is no longer attached.
    m_text = nullptr;
}

bool CHtmlTokenizer::Next(TokenKind& kind, String& text) {
    text.clear();
    if (!m_cursor) return false;
    if (m_string) {
        // Taken here rather than at Attach: a write to the page may move it.
        m_text = m_string->View().data();
        m_size = m_string->View().size();
        // Clamped in case the page got shorter since the last call.
        if (m_pos > m_size) m_pos = m_size;
    }
    // Per call: "</a>" sets this at '/', then 'a' names the tag and '>' returns TagClose "a".
    bool closing = false;
    for (;;) {
        int c = ReadByte();
        // At the end, whatever text was gathered for an unfinished token is lost.
        if (c < 0) return false;
        // Line breaks vanish everywhere, even inside texts and values ("a\nb" gives "ab"), and
        // tabs become spaces.
        if (c == '\n' || c == '\r') continue;
        if (c == '\t') c = ' ';
        const char ch = static_cast<char>(c);
        switch (m_state) {
        case kBetween:
            if (c == '<') {
                m_state = kAfterLt;
            } else if (c != ' ') {
                text += ch;
                m_state = kText;
            }
            break;
        case kAfterLt:
            if (c == ' ') break;
            if (c == '!') {
                m_state = kAfterBang;
            } else if (c == '/') {
                closing = true;
            } else {
                text += ch;
                // "<3" gives the text "3"; the '<' itself is not kept.
                m_state = IsLetter(c) ? kTagName : kText;
            }
            break;
        case kText:
            if (c == '<') {
                // The '<' is pushed back so that the next call starts the tag from kBetween.
                Unget();
                m_state = kBetween;
                kind = Text;
                return true;
            }
            text += ch;
            break;
        case kTagName:
            if (IsLetterOrDigit(c)) {
                text += ch;
            } else if (c == '>' || c == ' ') {
                m_state = c == '>' ? kBetween : kInTag;
                kind = closing ? TagClose : TagOpen;
                return true;
            } else {
                text += ch;
                m_state = kText;
            }
            break;
        case kAfterBang:
            // Opening hyphens and spaces are skipped: "<!-- x -->" starts the comment at 'x' and,
            // once trimmed at '>', returns "x".
            if (c == ' ' || c == '-') break;
            text += ch;
            // "<!>" goes on as a text beginning with ">".
            if (c == '>')
                m_state = kText;
            else if (c == 'D' || c == 'd') // a doctype in either case
                m_state = kDeclaration;
            else
                m_state = kComment;
            break;
        case kInTag:
            if (c == ' ') break;
            if (c == '>') {
                m_state = kBetween;
            } else {
                text += ch;
                m_state = kAttrName;
            }
            break;
        case kComment:
            text += ch;
            if (c == '-') m_state = kOneHyphen;
            break;
        case kOneHyphen:
            text += ch;
            m_state = c == '-' ? kHyphens : kComment;
            break;
        case kHyphens:
            if (c == '>') {
                // Removes the closing hyphens and any spaces before them.
                size_t end = text.find_last_not_of("- ");
                text.erase(end == String::npos ? 0 : end + 1);
                m_state = kBetween;
                kind = Comment;
                return true;
            }
            text += ch;
            // One other character after the hyphens returns to the comment, while a third hyphen
            // stays in this state, so "--->" still ends it.
            if (c != '-') m_state = kComment;
            break;
        case kAttrName:
            if (c == ' ' || c == '=' || c == '>') {
                // '>' both ends the name and closes the tag: "<a href>" returns AttrName "href"
                // and nothing more for that tag.
                m_state = c == ' ' ? kAfterAttrName : c == '=' ? kAfterEquals : kBetween;
                kind = AttrName;
                return true;
            }
            text += ch;
            break;
        case kAfterAttrName:
            if (c == ' ') break;
            if (c == '=') {
                m_state = kAfterEquals;
            } else if (c == '>') {
                m_state = kBetween;
            } else {
                text += ch;
                m_state = kAttrName;
            }
            break;
        case kAfterEquals:
            if (c == ' ') break;
            if (c == '"' || c == '\'') {
                m_state = kQuotedValue;
            } else if (c == '>') {
                m_state = kBetween;
            } else {
                text += ch;
                m_state = kBareValue;
            }
            break;
        case kQuotedValue:
            if (c == '"' || c == '\'') {
                // Back among the attributes, waiting for another name or the '>'.
                m_state = kInTag;
                kind = AttrValue;
                return true;
            }
            text += ch;
            break;
        case kBareValue:
            if (c == ' ' || c == '>') {
                m_state = c == ' ' ? kInTag : kBetween;
                kind = AttrValue;
                return true;
            }
            text += ch;
            break;
        case kDeclaration:
            // "<!DOCTYPE html>" returns "DOCTYPE html".
            if (c == '>') {
                m_state = kBetween;
                kind = Declaration;
                return true;
            }
            text += ch;
            break;
        }
    }
}
