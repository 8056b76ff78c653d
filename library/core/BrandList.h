// CBrandList: an ordered set of brands (a filter's result, a bookmark), its
// text file of codes, and the market-breadth statistics of the group views.
#pragma once

#include "core/Brand.h"
#include "core/String.h"
#include "core/Variant.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <unordered_set>
#include <vector>

namespace platform::fs {
class AtomicWriter;
}

// Brands in insertion order. Every operation but Parse and direct access to
// the vector leaves no code twice, the first occurrence deciding the place.
class CBrandList : public std::vector<CBrand> {
    using Base = std::vector<CBrand>;

public:
    using Base::vector;

    // Appends the brand unless its code is present. An index of the codes
    // makes that cheap; it is trusted only while nothing has had a chance to
    // change the brands since it was built, and rebuilt (with the list's
    // duplicates removed) otherwise. Both tell whether the list changed, so
    // that a caller writes its file only then.
    bool Add(const String& code);
    bool Append(const CBrandList& other);
    void Remove(const CBrandList& other);
    void RemoveDuplicates();

    // One code per line. A line counts when it starts with more than three of
    // ".0123456789 " (its code is the number at its start) or when it is a
    // code of digits and a capital letter, such as 130A (kept as written).
    // False when the file cannot be read or is no plain file (a FIFO is never
    // waited on); the list is emptied either way.
    bool Load(const String& path);
    // To `path` when the argument is empty; false, path unchanged, on failure.
    bool Save(const String& path = String());
    // Written for a new file at `path` and flushed under the writer's
    // temporary name: held.Commit() puts it there only while nothing stands
    // there. The list's path is not changed.
    bool SaveNew(const String& path, platform::fs::AtomicWriter& held);
    // Codes separated by commas and blanks, kept as written, duplicates too.
    bool Parse(const String& text);
    // Every brand-table code numbered 1 to 9999; unchanged when the table
    // cannot be read.
    void LoadAllStocks();
    // Never replaces another file.
    bool RenameFile(const String& newPath);
    bool DeleteFile();
    void Dump() const;

    // "All", "Up(n)", "Down(n)", "UpdownRatio(n)", "Volume", "Turnover";
    // null for anything else and for counts that could not be made.
    CVariant GetStatistic(const String& text) const;
    // The share of the brands with bars whose last bar is on the newest last
    // date among them; -1 when no brand has a bar.
    double GetLatestDateCoverage() const;
    // Rising and falling (brand, day) pairs over n days ending `offset` bars
    // before the latest (offset <= 0): rising / falling x 100, or 0 when
    // nothing fell. Nothing is counted, and 0 results, when n < 1, offset > 0
    // or the coverage is below 0.95.
    double CountUpDown(int n, int offset, int* rising = nullptr, int* falling = nullptr,
                       int* unchanged = nullptr) const;
    // 0 when the coverage is below 0.95.
    double GetTotalVolume() const;
    double GetTotalTurnover() const;

    String name;
    String path;

    // Direct access to the vector. Whatever can change a brand or the order
    // (mutable element access and iterators, and every modifier) drops the
    // code index; reading through a const list keeps it.
    using Base::at;
    using Base::back;
    using Base::begin;
    using Base::data;
    using Base::end;
    using Base::front;
    using Base::operator[];
    using Base::rbegin;
    using Base::rend;
    reference operator[](size_type i) { return Dropped(Base::operator[](i)); }
    reference at(size_type i) { return Dropped(Base::at(i)); }
    reference front() { return Dropped(Base::front()); }
    reference back() { return Dropped(Base::back()); }
    CBrand* data() { return Dropped(Base::data()); }
    iterator begin() { return Dropped(Base::begin()); }
    iterator end() { return Dropped(Base::end()); }
    reverse_iterator rbegin() { return Dropped(Base::rbegin()); }
    reverse_iterator rend() { return Dropped(Base::rend()); }
    void push_back(const CBrand& brand) {
        InvalidateIndex();
        Base::push_back(brand);
    }
    void push_back(CBrand&& brand) {
        InvalidateIndex();
        Base::push_back(std::move(brand));
    }
    template <typename... Args> reference emplace_back(Args&&... args) {
        return Dropped(Base::emplace_back(std::forward<Args>(args)...));
    }
    template <typename... Args> iterator insert(Args&&... args) {
        return Dropped(Base::insert(std::forward<Args>(args)...));
    }
    iterator insert(const_iterator where, std::initializer_list<CBrand> brands) {
        return Dropped(Base::insert(where, brands));
    }
    template <typename... Args> iterator emplace(Args&&... args) {
        return Dropped(Base::emplace(std::forward<Args>(args)...));
    }
    template <typename... Args> iterator erase(Args&&... args) {
        return Dropped(Base::erase(std::forward<Args>(args)...));
    }
    template <typename... Args> void assign(Args&&... args) {
        InvalidateIndex();
        Base::assign(std::forward<Args>(args)...);
    }
    void assign(std::initializer_list<CBrand> brands) {
        InvalidateIndex();
        Base::assign(brands);
    }
    template <typename... Args> void resize(Args&&... args) {
        InvalidateIndex();
        Base::resize(std::forward<Args>(args)...);
    }
    void pop_back() {
        InvalidateIndex();
        Base::pop_back();
    }
    void clear() noexcept {
        InvalidateIndex();
        Base::clear();
    }
    void swap(CBrandList& other) noexcept {
        other.InvalidateIndex();
        InvalidateIndex();
        Base::swap(other);
    }

private:
    struct UpDownCounts {
        int rising = 0;
        int falling = 0;
        int unchanged = 0;
    };

    // The file's bytes: one code per line, duplicates removed first.
    std::string FileText();
    // False when no count was made.
    bool CountPairs(int n, int offset, UpDownCounts& counts) const;
    bool HasCoverage() const;
    template <typename Figure> double SumLatestBars(Figure figure) const;
    void InvalidateIndex() { indexedSize = kNoIndex; }
    // Passes a result of direct access through, dropping the index on the way.
    template <typename T> T Dropped(T&& result) {
        InvalidateIndex();
        return std::forward<T>(result);
    }

    struct CodeHash {
        size_t operator()(const String& code) const { return std::hash<std::string_view>{}(code); }
    };

    static constexpr size_t kNoIndex = static_cast<size_t>(-1);
    // The codes of the list as of the last Add or RemoveDuplicates, and the
    // list's size then; kNoIndex once direct access may have changed it. The
    // size check also catches changes made through a plain vector reference.
    std::unordered_set<String, CodeHash> codeIndex;
    size_t indexedSize = kNoIndex;
};
