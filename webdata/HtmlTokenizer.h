// A one-pass state machine that cuts an HTML page into tags, attributes,
// texts, comments and declarations; the page readers walk its tokens.
#pragma once

#include "core/Buffer.h"
#include "core/String.h"

class CHtmlTokenizer {
public:
    enum TokenKind {
        Declaration = 0,
        TagOpen = 1,
        TagClose = 2,
        AttrName = 3,
        AttrValue = 4,
        Comment = 5,
        Text = 6,
    };

    CHtmlTokenizer() = default;
    CHtmlTokenizer(const CHtmlTokenizer&) = delete;
    CHtmlTokenizer& operator=(const CHtmlTokenizer&) = delete;
    virtual ~CHtmlTokenizer();

    // Starts at the beginning of the source; false when it gives no cursor.
    bool Attach(CBuffer& source);
    void Detach();
    // False at the end of the input; a token cut off by the end is dropped.
    bool Next(TokenKind& kind, String& text);

private:
    // The next byte (0-255), or -1 at the end. GetChar alone cannot tell the
    // end from a 0xFF byte, so the end is asked first. A page in memory is
    // read straight from its text, without two calls per byte.
    int ReadByte() {
        if (m_text) return m_pos < m_size ? static_cast<unsigned char>(m_text[m_pos++]) : -1;
        if (m_source->IsEnd(m_cursor)) return -1;
        return m_source->GetChar(m_cursor) & 0xFF;
    }
    void Unget() {
        if (m_text)
            --m_pos;
        else
            m_source->Unget(m_cursor);
    }

    CBuffer* m_source = nullptr;
    CBufferCursor* m_cursor = nullptr;
    CBufferString* m_string = nullptr; // the source when it is a page in memory
    const char* m_text = nullptr;      // its text, taken afresh by every Next
    size_t m_size = 0;
    size_t m_pos = 0;
    int m_state = 0;
};
