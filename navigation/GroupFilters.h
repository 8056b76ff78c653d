// The built-in filters of the tree's market, business and category nodes:
// each keeps the brands whose market text, business text or category number
// equals its own, in source order.
#pragma once

#include "engine/BrandFilter.h"

class CFilterMarket : public CBrandFilter {
public:
    explicit CFilterMarket(const String& market) : m_market(market) {}
    String GetName() const override { return m_market; }
    // Same bytes, same length: "(不明)" of an unknown brand matches no market.
    bool IsMatch(const CBrand& brand) const override { return brand.GetMarket() == m_market; }

private:
    String m_market;
};

class CFilterBusiness : public CBrandFilter {
public:
    explicit CFilterBusiness(const String& business) : m_business(business) {}
    String GetName() const override { return m_business; }
    bool IsMatch(const CBrand& brand) const override { return brand.GetBusiness() == m_business; }

private:
    String m_business;
};

class CFilterCategory : public CBrandFilter {
public:
    explicit CFilterCategory(int category) : m_category(category) {}
    // The category's name, such as "指数" for 3.
    String GetName() const override;
    bool IsMatch(const CBrand& brand) const override { return brand.GetCategory() == m_category; }

private:
    int m_category;
};
