// Token steps shared by the page readers.
#include "webdata/PageWalker.h"

#include "core/TextUtil.h"
#include "webdata/WebText.h"

#include <strings.h>

bool CPageWalker::Attach(CBuffer& page) {
    // The cached conversion is cleared with the token, so Converted never answers with text from
    // an earlier page.
    m_raw.clear();
    m_hasConverted = false;
    return m_tokenizer.Attach(page);
}

bool CPageWalker::Next() {
    // Each step marks the conversion stale, and Converted redoes it only when it is asked for.
    m_hasConverted = false;
    return m_tokenizer.Next(m_kind, m_raw);
}

bool CPageWalker::NextOf(Kind kind) {
    while (Next())
        if (m_kind == kind) return true;
    return false;
}

bool CPageWalker::WaitAttrValue(std::string_view value) {
    // Attribute values compare as the page's raw bytes, while the text waits compare the CP932
    // form.
    while (NextOf(CHtmlTokenizer::AttrValue))
        if (m_raw == value) return true;
    return false;
}

bool CPageWalker::WaitTextEquals(std::string_view converted) {
    while (NextText())
        if (Converted() == converted) return true;
    return false;
}

bool CPageWalker::WaitTextContains(std::string_view converted) {
    while (NextText())
        if (ContainsSjis(Converted(), converted)) return true;
    return false;
}

bool CPageWalker::IsTag(Kind kind, std::string_view name, bool exact) const {
    // The lengths must match, so "td" never matches "tdx"; the compare without case then covers
    // the whole name.
    if (m_kind != kind || m_raw.size() != name.size()) return false;
    if (exact) return m_raw == name;
    return strncasecmp(m_raw.data(), name.data(), name.size()) == 0;
}

const String& CPageWalker::Converted() {
    if (!m_hasConverted) {
        // ASCII is the same in both encodings; most tokens are figures.
        bool ascii = true;
        // Any byte of 0x80 or more sends the token through Utf8ToAnsi, while pure ASCII is copied
        // as it is.
        for (char c : m_raw)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        m_converted = ascii ? m_raw : Utf8ToAnsi(m_raw);
        m_hasConverted = true;
    }
    return m_converted;
}

bool CPageWalker::ReadLabelledFigures(std::initializer_list<CLabelledFigure> figures) {
    for (const CLabelledFigure& f : figures) {
        // Each figure is read from the next text token after its label, with tags passed over; a
        // page that ends early leaves the later figures untouched.
        if (!WaitTextEquals(f.label) || !NextText()) return false;
        *f.figure = ParseWebNumber(Converted());
    }
    return true;
}
