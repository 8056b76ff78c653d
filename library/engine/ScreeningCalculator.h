// CScreeningCalculator: one expression of the screening language (a screening
// condition or a list-column formula), parsed once and valued for any brand.
#pragma once

#include "core/Brand.h"
#include "core/String.h"
#include "core/Variant.h"

#include <memory>

struct COrNode;

class CScreeningCalculator {
public:
    // Parentheses nested deeper than this are a parse error.
    static constexpr int kMaxNesting = 256;

    CScreeningCalculator();
    // The copy parses the text again, so it owns a tree of its own.
    CScreeningCalculator(const CScreeningCalculator& other);
    CScreeningCalculator& operator=(const CScreeningCalculator& other);
    virtual ~CScreeningCalculator();

    // Replaces the expression; true when the whole text parsed. A text that
    // does not parse is kept (GetExpression) but leaves no tree, so it values
    // every brand as null.
    bool SetExpression(const char* text);
    String GetExpression() const { return m_text; }
    // The last SetExpression succeeded.
    bool IsValid() const { return m_tree != nullptr; }

    // Null when there is no valid expression or the data is missing.
    CVariant Evaluate(const CBrand& brand) const;

private:
    String m_text;
    std::unique_ptr<COrNode> m_tree;
};
