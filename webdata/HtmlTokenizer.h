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
    // end from a 0xFF byte, so the end is asked first.
    int ReadByte() {
        if (m_source->IsEnd(m_cursor)) return -1;
        return m_source->GetChar(m_cursor) & 0xFF;
    }

    CBuffer* m_source = nullptr;
    CBufferCursor* m_cursor = nullptr;
    int m_state = 0;
};
