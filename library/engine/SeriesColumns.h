// The fields of a price series that the indicators read, one contiguous array
// each: gathered once, they let many indicators of one series read 8 bytes a
// bar instead of a whole 64-byte bar record each time.
#pragma once

#include <cstddef>
#include <vector>

class CChart;

class CSeriesColumns {
public:
    CSeriesColumns() = default;
    explicit CSeriesColumns(const CChart& series) { Assign(series); }

    // Gathers the series' fields, reusing the arrays' room. The series must
    // outlive the columns and stay unchanged while they are used: the codes
    // without a range form are computed from it bar by bar.
    void Assign(const CChart& series);

    const CChart& Series() const { return *m_series; }
    size_t size() const { return close.size(); }

    std::vector<double> close, high, low, volume;

private:
    const CChart* m_series = nullptr;
};
