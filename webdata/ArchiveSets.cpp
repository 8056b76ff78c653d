// Reading and writing the archive record files. A file is read whole and
// walked with bounds checks: a record cut short ends the reading, and no
// field is ever read past the bytes that are there.
#include "webdata/ArchiveSets.h"

#include "core/LittleEndian.h"
#include "platform/fs.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// A float32 version followed by an int32 creation date.
constexpr size_t kHeaderSize = 8;
// Header always writes this version, so saved files carry text codes.
constexpr float kVersion = 2.0f;

// Walks the records after the header; every Read fails, without moving,
// when the field does not fit in what is left.
class RecordReader {
public:
    // Needs data.size() >= kHeaderSize, which OpenArchive checks before any reader is made.
    RecordReader(const std::string& data, bool textCodes)
        : m_p(data.data() + kHeaderSize), m_end(data.data() + data.size()), m_textCodes(textCodes) {
    }

    bool AtEnd() const { return m_p == m_end; }

    bool Text(String& out) {
        // Looks for the terminator only within the bytes left, so text that runs off the end fails
        // and leaves the cursor where it was.
        const void* zero = std::memchr(m_p, 0, static_cast<size_t>(m_end - m_p));
        if (!zero) return false;
        const char* z = static_cast<const char*>(zero);
        out.assign(m_p, z);
        m_p = z + 1;
        return true;
    }
    // Format 1 writes codes as numbers: int32 in brand files, int16 elsewhere.
    bool Code(String& out, bool wideNumber) {
        // In version 2.0 and later a code is zero-terminated text like any other.
        if (m_textCodes) return Text(out);
        int number;
        if (wideNumber) {
            if (!Fits(4)) return false;
            number = le::GetInt32(Take(4));
        } else {
            if (!Fits(2)) return false;
            // Sign-extended from int16, so a field of 1301 gives "1301".
            number = le::Get<int16_t>(Take(2));
        }
        out = FormatText("%d", number);
        return true;
    }
    // Take does no check of its own; every caller tests Fits for the same count first.
    bool Fits(size_t n) const { return static_cast<size_t>(m_end - m_p) >= n; }
    const char* Take(size_t n) {
        const char* p = m_p;
        m_p += n;
        return p;
    }

private:
    const char* m_p;
    const char* m_end;
    bool m_textCodes;
};

// Reads the file and its header; the reader then stands on the first record.
bool OpenArchive(const String& path, std::string& data, bool& textCodes) {
    if (!platform::fs::ReadFile(path, data) || data.size() < kHeaderSize) return false;
    // Written as "not below" so that a NaN version also counts as text codes: 1.0 gives numbers,
    // while 2.0 and NaN give texts.
    textCodes = !(le::GetFloat(data.data()) < kVersion);
    return true;
}

std::string Header(const CDate& today) {
    std::string out;
    le::PutFloat(out, kVersion);
    le::PutInt32(out, today.ToInt());
    return out;
}

void PutText(std::string& out, const String& text) {
    // A code or name holding a zero byte would end early and shift every
    // later field; it is written up to that byte, as a reader would see it.
    out.append(text.c_str());
    out += '\0';
}

bool WriteArchive(const String& path, const std::string& data) {
    return platform::fs::WriteFileAtomic(path, data);
}

// Writes a file of dated records: for each code, each entry dated from
// `first` to `last` as the code, the date and the fields putFields adds.
template <class Set, class PutFields>
bool SaveDated(const String& path, const Set& set, int first, int last, PutFields putFields) {
    // The header carries today's date, so two saves of the same set differ in those four bytes.
    std::string out = Header(CDate::Today());
    for (const auto& [code, series] : set)
        for (const auto& entry : series) {
            const int date = entry.date.ToInt();
            // Both ends are inclusive; the split set passes the whole int range so that none is
            // dropped.
            if (date < first || date > last) continue;
            PutText(out, code);
            le::PutInt32(out, date);
            putFields(out, entry);
        }
    return WriteArchive(path, out);
}

// Consecutive records mostly share a code; the last entry is kept at hand.
template <typename Map>
typename Map::mapped_type& EntryFor(Map& map, const String& code, typename Map::iterator& last) {
    // try_emplace adds an empty value only for a new code and keeps an existing one. When a run of
    // records shares one code, the map is searched only at the first record of the run.
    if (last == map.end() || last->first != code) last = map.try_emplace(code).first;
    return last->second;
}

// Real codes start with a non-zero digit ("1301", "130A", "1001"); a zeroed
// or garbled record does not.
bool NamesABrand(const String& code) {
    // "1301" passes, while "0123", "A1" and the empty code do not.
    return !code.empty() && code[0] >= '1' && code[0] <= '9';
}

} // namespace

template <class Value>
template <class ReadBody>
bool CArchiveSet<Value>::LoadRecords(const String& path, bool wideCode, ReadBody readBody) {
    // Cleared before the file is opened, so a failed open leaves an empty set and every flag
    // false.
    this->clear();
    m_whole = false;
    m_headerOnly = false;
    m_validCount = 0;
    std::string data;
    bool textCodes;
    if (!OpenArchive(path, data, textCodes)) return false;
    RecordReader r(data, textCodes);
    // True only when the file ends right after its eight header bytes.
    m_headerOnly = r.AtEnd();
    // Starting at end() makes the first EntryFor search the map.
    auto last = this->end();
    String code;
    // A record that names no brand is read past but not kept: no one asks
    // for it, and a file of zeros would otherwise fill memory with it.
    Value passedOver;
    while (!r.AtEnd()) {
        // A code cut off by the end stops the read; m_whole then stays false.
        if (!r.Code(code, wideCode)) break;
        const bool named = NamesABrand(code);
        // The entry callback hands out the set's value for a brand code, or a fresh scratch value
        // that is then thrown away.
        const Body body = readBody(r, code, [&]() -> Value& {
            if (named) return EntryFor(*this, code, last);
            passedOver = Value();
            return passedOver;
        });
        // Cut means the body ran past the end, and any bytes after that point cannot be trusted to
        // line up with a record.
        if (body == Body::Cut) break;
        // An undated record is still stored, but only a dated record that names a brand counts as
        // valid.
        if (body == Body::Read && named) ++m_validCount;
    }
    // Whole only when the loop stopped exactly at the last byte.
    m_whole = r.AtEnd();
    // A cut file still returns true; callers judge it by IsWhole and GetValidCount.
    return true;
}

bool CArchiveBrandSet::Load(const String& path) {
    // Format 1 brand files store codes as int32, the others as int16.
    return LoadRecords(path, true, [](RecordReader& r, const String& code, auto entry) {
        CBrandRecord b;
        // Every length is checked before entry() is called, so a cut record never reaches the set.
        if (!r.Fits(4)) return Body::Cut;
        b.category = le::GetInt32(r.Take(4));
        // Two int32 fields and four doubles: 8 + 32 bytes.
        if (!r.Text(b.market) || !r.Text(b.business) || !r.Text(b.name) || !r.Fits(8 + 32))
            return Body::Cut;
        b.tradeUnit = le::GetInt32(r.Take(4));
        b.lending = le::GetInt32(r.Take(4));
        b.sharesIssued = le::GetDouble(r.Take(8));
        b.dividend = le::GetDouble(r.Take(8));
        b.eps = le::GetDouble(r.Take(8));
        b.bps = le::GetDouble(r.Take(8));
        b.code = code;
        // Assigning the whole record makes a later record of the same code replace the earlier
        // one.
        entry() = std::move(b);
        return Body::Read;
    });
}

bool CArchiveBrandSet::Save(const String& path) const {
    // Every brand is written; no date filter applies here.
    std::string out = Header(CDate::Today());
    for (const auto& [code, b] : *this) {
        PutText(out, code);
        le::PutInt32(out, b.category);
        PutText(out, b.market);
        PutText(out, b.business);
        PutText(out, b.name);
        le::PutInt32(out, b.tradeUnit);
        le::PutInt32(out, b.lending);
        le::PutDouble(out, b.sharesIssued);
        le::PutDouble(out, b.dividend);
        le::PutDouble(out, b.eps);
        le::PutDouble(out, b.bps);
    }
    return WriteArchive(path, out);
}

void CArchiveBrandSet::Print(bool summaryOnly, FILE* out) const {
    for (const auto& [code, b] : *this) {
        std::fprintf(out, "[%s:%d:%s:%s:%s]\n", code.c_str(), b.category, b.name.c_str(),
                     b.market.c_str(), b.business.c_str());
        if (summaryOnly) continue;
        std::fprintf(out, " 貸借=%d\n 単元=%d\n 配当=%f\n 発行済=%f\n EPS=%f\n BPS=%f\n", b.lending,
                     b.tradeUnit, b.dividend, b.sharesIssued, b.eps, b.bps);
    }
    std::fprintf(out, "銘柄数=%d\n", GetCount());
}

bool CArchiveDivideSet::Load(const String& path) {
    const bool opened = LoadRecords(path, false, [](RecordReader& r, const String&, auto entry) {
        if (!r.Fits(8)) return Body::Cut;
        CDivideRecord d;
        d.date = CDate(le::GetInt32(r.Take(4)));
        d.ratio = le::GetFloat(r.Take(4));
        entry().push_back(d);
        // A split with an empty date is kept, but it does not count as valid.
        return Dated(d.date);
    });
    // Sorted after loading because the records can come in any order.
    for (auto& [c, divide] : *this)
        divide.SortByDate();
    return opened;
}

bool CArchiveDivideSet::Save(const String& path) const {
    return SaveDated(path, *this, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                     [](std::string& out, const CDivideRecord& d) {
                         // Narrowed to float32, the width that Load reads back.
                         le::PutFloat(out, static_cast<float>(d.ratio));
                     });
}

void CArchiveDivideSet::Print(bool summaryOnly, FILE* out) const {
    for (const auto& [code, divide] : *this) {
        std::fprintf(out, "[%s] Num=%d\n", code.c_str(), static_cast<int>(divide.size()));
        if (summaryOnly) continue;
        for (const CDivideRecord& d : divide)
            std::fprintf(out, " [%d]%f\n", d.date.ToInt(), d.ratio);
    }
    std::fprintf(out, "銘柄数=%d\n", GetCount());
}

bool CArchiveMarginSet::Load(const String& path) {
    return LoadRecords(path, false, [](RecordReader& r, const String&, auto entry) {
        // An int32 date and two doubles.
        if (!r.Fits(4 + 16)) return Body::Cut;
        CMarginRecord m;
        m.date = CDate(le::GetInt32(r.Take(4)));
        m.buy = le::GetDouble(r.Take(8));
        m.sell = le::GetDouble(r.Take(8));
        entry().push_back(m);
        return Dated(m.date);
    });
}

bool CArchiveMarginSet::Save(const String& path, const CDate& first, const CDate& last) const {
    return SaveDated(path, *this, first.ToInt(), last.ToInt(),
                     [](std::string& out, const CMarginRecord& m) {
                         le::PutDouble(out, m.buy);
                         le::PutDouble(out, m.sell);
                     });
}

void CArchiveMarginSet::Print(bool summaryOnly, FILE* out) const {
    for (const auto& [code, margin] : *this) {
        std::fprintf(out, "[%s] %d-%d Num=%d\n", code.c_str(), margin.GetFirstDate().ToInt(),
                     margin.GetLastDate().ToInt(), static_cast<int>(margin.size()));
        if (summaryOnly) continue;
        for (const CMarginRecord& m : margin)
            std::fprintf(out, " [%d] %f, %f\n", m.date.ToInt(), m.buy, m.sell);
    }
    std::fprintf(out, "銘柄数=%d\n", GetCount());
}

bool CArchivePriceSet::Load(const String& path) {
    return LoadRecords(path, false, [](RecordReader& r, const String&, auto entry) {
        // An int32 date and five floats, taken as one 24-byte block and read by offset.
        if (!r.Fits(4 + 20)) return Body::Cut;
        const char* p = r.Take(24);
        CDayRecord bar;
        bar.date = CDate(le::GetInt32(p));
        bar.open = le::GetFloat(p + 4);
        bar.high = le::GetFloat(p + 8);
        bar.low = le::GetFloat(p + 12);
        bar.close = le::GetFloat(p + 16);
        bar.volume = le::GetFloat(p + 20);
        entry().push_back(bar);
        return Dated(bar.date);
    });
}

bool CArchivePriceSet::LoadInto(const String& path, std::map<String, CChart>& charts) {
    CArchivePriceSet set;
    // Loading into a local set leaves the caller's map untouched when the file cannot be read.
    if (!set.Load(path)) return false;
    for (auto& [code, chart] : set)
        charts[code].Merge(chart);
    return true;
}

bool CArchivePriceSet::Save(const String& path, const CDate& first, const CDate& last) const {
    return SaveDated(path, *this, first.ToInt(), last.ToInt(),
                     [](std::string& out, const CDayRecord& bar) {
                         // Written in the order Load reads them: open, high, low, close, volume.
                         for (double v : {bar.open, bar.high, bar.low, bar.close, bar.volume})
                             le::PutFloat(out, static_cast<float>(v));
                     });
}

void CArchivePriceSet::Print(bool summaryOnly, FILE* out) const {
    for (const auto& [code, chart] : *this) {
        if (summaryOnly) {
            std::fprintf(out, "[%s] %d-%d Num=%d\n", code.c_str(), chart.GetFirstDate().ToInt(),
                         chart.GetLastDate().ToInt(), static_cast<int>(chart.size()));
            continue;
        }
        std::fprintf(out, "[%s]\n", code.c_str());
        for (const CDayRecord& b : chart)
            std::fprintf(out, " [%d]%f,%f,%f,%f (%f)\n", b.date.ToInt(), b.open, b.high, b.low,
                         b.close, b.volume);
    }
    std::fprintf(out, "銘柄数=%d\n", GetCount());
}
