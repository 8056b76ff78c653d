// Ordering a ranking's stocks by their figure.
#include "navigation/FilterRankings.h"

#include <algorithm>
#include <cmath>
#include <utility>

void CFilterRankingByFigure::Sort(CBrandList& list) const {
    // Each figure may read series from the pool: compute it once per brand.
    std::vector<std::pair<double, size_t>> keyed;
    keyed.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const double figure = (list[i].*m_figure)();
        keyed.emplace_back(std::isnan(figure) ? 0.0 : figure, i);
    }
    if (m_ascending) {
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    } else {
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
    }
    std::vector<CBrand> sorted;
    sorted.reserve(list.size());
    for (const auto& entry : keyed)
        sorted.push_back(std::move(list[entry.second]));
    std::move(sorted.begin(), sorted.end(), list.begin());
}
