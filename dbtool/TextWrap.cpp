// Line breaking by pieces: the text is cut where a line may break, and the
// pieces fill each line in turn.
#include "dbtool/TextWrap.h"

#include <cwchar>
#include <vector>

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

// Whether a line may break between a and b; a space stays at the end of its
// line (and goes when the line breaks there).
bool MayBreakBetween(wchar_t a, wchar_t b) {
    if (b == L' ') return false;
    if (a == L' ') return true;
    if (NeverStartsLine(b) || NeverEndsLine(a)) return false;
    return !(InWord(a) && InWord(b));
}

std::wstring WithoutEndSpaces(std::wstring line) {
    while (!line.empty() && line.back() == L' ')
        line.pop_back();
    return line;
}

// One line of the text (no breaks in it) wrapped.
std::wstring WrapLine(const std::wstring& text, int width,
                      const std::function<int(const std::wstring&)>& measure) {
    std::vector<std::wstring> pieces;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (i + 1 == text.size() || MayBreakBetween(text[i], text[i + 1])) {
            pieces.push_back(text.substr(start, i + 1 - start));
            start = i + 1;
        }

    std::wstring wrapped;
    std::wstring line;
    auto fits = [&](const std::wstring& longer) {
        return measure(WithoutEndSpaces(longer)) <= width;
    };
    auto breakLine = [&] {
        wrapped += WithoutEndSpaces(line) + L'\n';
        line.clear();
    };
    for (const std::wstring& piece : pieces) {
        if (fits(line + piece)) {
            line += piece;
            continue;
        }
        if (!line.empty()) breakLine();
        if (fits(piece)) {
            line = piece;
            continue;
        }
        // Wider than a line on its own: cut it where it reaches the edge.
        for (const wchar_t c : piece) {
            if (!line.empty() && c != L' ' && !fits(line + c)) breakLine();
            line += c;
        }
    }
    return wrapped + line;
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
