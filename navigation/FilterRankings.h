// The ten rankings of the tree: every stock of the source ordered by one
// figure of CBrand, highest first (lowest first for PER and PBR).
#pragma once

#include "engine/BrandFilter.h"

// Sorts by a figure computed once per brand; the sort is stable and a NaN
// figure counts as 0, so equal figures keep the source order.
class CFilterRankingByFigure : public CFilterRanking {
public:
    void Sort(CBrandList& list) const override;

protected:
    using Figure = double (CBrand::*)() const;
    CFilterRankingByFigure(Figure figure, bool ascending)
        : m_figure(figure), m_ascending(ascending) {}

private:
    Figure m_figure;
    bool m_ascending;
};

class CFilterRankingIncrease : public CFilterRankingByFigure {
public:
    CFilterRankingIncrease() : CFilterRankingByFigure(&CBrand::GetChangeRate, false) {}
    String GetRankingName() const override { return "前日比"; }
};

class CFilterRankingVolume : public CFilterRankingByFigure {
public:
    CFilterRankingVolume() : CFilterRankingByFigure(&CBrand::GetVolume, false) {}
    String GetRankingName() const override { return "出来高"; }
};

class CFilterRankingValue : public CFilterRankingByFigure {
public:
    CFilterRankingValue() : CFilterRankingByFigure(&CBrand::GetTradeValue, false) {}
    String GetRankingName() const override { return "売買代金"; }
};

class CFilterRankingCap : public CFilterRankingByFigure {
public:
    CFilterRankingCap() : CFilterRankingByFigure(&CBrand::GetMarketCap, false) {}
    String GetRankingName() const override { return "時価総額"; }
};

class CFilterRankingPER : public CFilterRankingByFigure {
public:
    CFilterRankingPER() : CFilterRankingByFigure(&CBrand::GetPER, true) {}
    String GetRankingName() const override { return "PER"; }
};

class CFilterRankingPBR : public CFilterRankingByFigure {
public:
    CFilterRankingPBR() : CFilterRankingByFigure(&CBrand::GetPBR, true) {}
    String GetRankingName() const override { return "PBR"; }
};

class CFilterRankingEPS : public CFilterRankingByFigure {
public:
    CFilterRankingEPS() : CFilterRankingByFigure(&CBrand::GetEPS, false) {}
    String GetRankingName() const override { return "EPS"; }
};

class CFilterRankingBPS : public CFilterRankingByFigure {
public:
    CFilterRankingBPS() : CFilterRankingByFigure(&CBrand::GetBPS, false) {}
    String GetRankingName() const override { return "BPS"; }
};

class CFilterRankingDividend : public CFilterRankingByFigure {
public:
    CFilterRankingDividend() : CFilterRankingByFigure(&CBrand::GetDividend, false) {}
    String GetRankingName() const override { return "配当"; }
};

class CFilterRankingYield : public CFilterRankingByFigure {
public:
    CFilterRankingYield() : CFilterRankingByFigure(&CBrand::GetYield, false) {}
    String GetRankingName() const override { return "配当利回り"; }
};
