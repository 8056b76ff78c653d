// Line breaking by pieces: the text is cut into phrases, and the phrases
// fill each line in turn; a phrase wider than a line is cut where a line may
// break between characters, and a piece still wider where it must be.
#include "platform/text_wrap.h"

#include <cwchar>
#include <vector>

namespace platform::text {
namespace {

bool IsOneOf(const wchar_t* set, wchar_t c) {
    return c != L'\0' && std::wcschr(set, c) != nullptr;
}

// Marks that Japanese never starts a line with, and their ASCII kin: they go
// down with the character before them.
bool NeverStartsLine(wchar_t c) {
    return IsOneOf(L"、。，．）」』】〕〉》ー…・ぁぃぅぇぉっゃゅょァィゥェォッャュョ),.:;!?]}%％",
                   c);
}

bool NeverEndsLine(wchar_t c) {
    return IsOneOf(L"(（「『【〔〈《[{", c);
}

// ASCII letters and digits, and the marks inside words and numbers: a run
// of them is one piece ("149,760/2,330,868", "priceyear-20261228.bin").
bool InWord(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
           IsOneOf(L",./-:_", c);
}

bool IsHiragana(wchar_t c) {
    return c >= L'ぁ' && c <= L'ゖ';
}

// Where a line may break between two characters at all; a space stays at
// the end of its line (and goes when the line breaks there).
bool MayBreakBetweenCharacters(wchar_t a, wchar_t b) {
    if (b == L' ') return false;
    if (a == L' ') return true;
    if (NeverStartsLine(b) || NeverEndsLine(a)) return false;
    return !(InWord(a) && InWord(b));
}

// Japanese is read in phrases, a word with the particles after it
// ("銘柄コード7203の", "株価データを", "ダウンロードしました"): between
// text[i] and the next it breaks after a particle that ends a word and
// comes before one, after a comma or a closing mark and before an opening
// one, never inside a word ("ダウンロードし|ました"). ASCII text breaks
// between words.
bool MayBreakBetweenPhrases(const std::wstring& text, size_t i) {
    const wchar_t a = text[i];
    const wchar_t b = text[i + 1];
    if (!MayBreakBetweenCharacters(a, b)) return false;
    if (a == L' ' || (a < 0x80 && b < 0x80)) return true;
    const bool endsWord = i > 0 && text[i - 1] != L' ';
    return (IsOneOf(L"をにのがはへとでも", a) && endsWord && !IsHiragana(b)) ||
           IsOneOf(L"、。，．）」』】〕〉》)]}!?！？", a) || NeverEndsLine(b);
}

enum class Cut { Phrases, Characters, Anywhere };

// The text cut where a line may break at that level.
std::vector<std::wstring> Pieces(const std::wstring& text, Cut cut) {
    std::vector<std::wstring> pieces;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (i + 1 == text.size() || cut == Cut::Anywhere ||
            (cut == Cut::Phrases ? MayBreakBetweenPhrases(text, i)
                                 : MayBreakBetweenCharacters(text[i], text[i + 1]))) {
            pieces.push_back(text.substr(start, i + 1 - start));
            start = i + 1;
        }
    return pieces;
}

std::wstring WithoutEndSpaces(std::wstring line) {
    while (!line.empty() && line.back() == L' ')
        line.pop_back();
    return line;
}

// Fills lines of at most `width` with pieces in turn.
class LineFiller {
public:
    LineFiller(int width, const std::function<int(const std::wstring&)>& measure)
        : m_width(width), m_measure(measure) {}

    void Add(const std::wstring& piece, Cut cut) {
        if (Fits(m_line + piece)) {
            m_line += piece;
        } else if (Fits(piece) || cut == Cut::Anywhere) {
            if (!m_line.empty()) BreakLine();
            m_line = piece;
        } else {
            // Wider than a line on its own: its smaller pieces go on from
            // where the line is.
            const Cut finer = cut == Cut::Phrases ? Cut::Characters : Cut::Anywhere;
            for (const std::wstring& smaller : Pieces(piece, finer))
                Add(smaller, finer);
        }
    }
    std::wstring Wrapped() const { return m_wrapped + m_line; }

private:
    bool Fits(const std::wstring& line) const {
        return m_measure(WithoutEndSpaces(line)) <= m_width;
    }
    void BreakLine() {
        m_wrapped += WithoutEndSpaces(m_line) + L'\n';
        m_line.clear();
    }

    int m_width;
    const std::function<int(const std::wstring&)>& m_measure;
    std::wstring m_wrapped;
    std::wstring m_line;
};

// One line of the text (no breaks in it) wrapped.
std::wstring WrapLine(const std::wstring& text, int width,
                      const std::function<int(const std::wstring&)>& measure) {
    LineFiller filler(width, measure);
    for (const std::wstring& phrase : Pieces(text, Cut::Phrases))
        filler.Add(phrase, Cut::Phrases);
    return filler.Wrapped();
}

} // namespace

std::wstring WrapText(const std::wstring& text, int width,
                      const std::function<int(const std::wstring& line)>& measure) {
    std::wstring wrapped;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(L'\n', start);
        wrapped += WrapLine(text.substr(start, end - start), width, measure);
        if (end == std::wstring::npos) return wrapped;
        wrapped += L'\n';
        start = end + 1;
    }
}

} // namespace platform::text
