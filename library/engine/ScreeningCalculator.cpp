// The screening language's grammar, its parse tree and the evaluation of the
// tree for one brand; keyword calls are valued by CBrand::GetKeywordValue.
#include "engine/ScreeningCalculator.h"

#include "core/Buffer.h"
#include "engine/ExprTokenizer.h"
#include "engine/ScreeningKeywords.h"

#include <vector>

// Chains are kept as lists: OR and AND are associative, and sums and products
// run left to right (10 - 3 - 2 is 5).
struct CFactorNode {
    CVariant constant;            // a number or string literal
    std::unique_ptr<COrNode> sub; // a parenthesised expression
    int keyword = -1;             // a keyword call, with its time frame and arguments
    int timeFrame = kTimeFrameDaily;
    std::vector<int> args;
};

struct CProductNode {
    std::vector<CFactorNode> factors;
    std::vector<bool> divides; // entry i - 1 joins factor i: "/" when set, else "*"
};

struct CSumNode {
    std::vector<CProductNode> terms;
    std::vector<bool> subtracts; // entry i - 1 joins term i: "-" when set, else "+"
};

enum class CompareOp { kNone, kEqual, kNotEqual, kGreaterEqual, kLessEqual, kGreater, kLess };

struct CCompareNode {
    CompareOp op = CompareOp::kNone;
    CSumNode left;
    CSumNode right;
};

struct CAndNode {
    std::vector<CCompareNode> operands;
};

struct COrNode {
    std::vector<CAndNode> operands;
};

namespace {

struct CompareText {
    const char* text;
    CompareOp op;
};

const CompareText kCompareOps[] = {
    {"==", CompareOp::kEqual},     {"!=", CompareOp::kNotEqual}, {">=", CompareOp::kGreaterEqual},
    {"<=", CompareOp::kLessEqual}, {">", CompareOp::kGreater},   {"<", CompareOp::kLess},
};

// Recursive descent over the token stream. Only operator tokens act as
// operators: a string literal is always an operand, whatever its text.
class Parser {
public:
    explicit Parser(CExprTokenizer& tokenizer) : m_tokenizer(tokenizer) {}

    // The whole text must be one expression made of well-formed tokens.
    bool Parse(COrNode& tree) {
        Advance();
        return ParseOr(tree) && !m_hasToken && !m_tokenizer.HasError();
    }

private:
    void Advance() { m_hasToken = m_tokenizer.NextToken(m_kind, m_text); }

    bool At(const char* op) const {
        return m_hasToken && m_kind == CExprTokenizer::kOperator && m_text == op;
    }

    bool ParseOr(COrNode& node) {
        for (;;) {
            if (!ParseAnd(node.operands.emplace_back())) return false;
            if (!At("OR")) return true;
            Advance();
        }
    }

    bool ParseAnd(CAndNode& node) {
        for (;;) {
            if (!ParseCompare(node.operands.emplace_back())) return false;
            if (!At("AND")) return true;
            Advance();
        }
    }

    bool ParseCompare(CCompareNode& node) {
        if (!ParseSum(node.left)) return false;
        for (const CompareText& c : kCompareOps) {
            if (!At(c.text)) continue;
            node.op = c.op;
            Advance();
            return ParseSum(node.right);
        }
        return true;
    }

    bool ParseSum(CSumNode& node) {
        for (;;) {
            if (!ParseProduct(node.terms.emplace_back())) return false;
            const bool minus = At("-");
            if (!minus && !At("+")) return true;
            node.subtracts.push_back(minus);
            Advance();
        }
    }

    bool ParseProduct(CProductNode& node) {
        for (;;) {
            if (!ParseFactor(node.factors.emplace_back())) return false;
            const bool divide = At("/");
            if (!divide && !At("*")) return true;
            node.divides.push_back(divide);
            Advance();
        }
    }

    bool ParseFactor(CFactorNode& node) {
        if (!m_hasToken) return false;
        if (m_kind == CExprTokenizer::kNumber) {
            node.constant = CVariant(LeadingDouble(m_text));
        } else if (At("-")) {
            // A unary minus belongs to a number literal only.
            Advance();
            if (!m_hasToken || m_kind != CExprTokenizer::kNumber) return false;
            node.constant = CVariant(-LeadingDouble(m_text));
        } else if (m_kind == CExprTokenizer::kString) {
            node.constant.SetText(m_text);
        } else if (m_kind == CExprTokenizer::kIdentifier) {
            if (!ParseKeywordCall(m_tokenizer, m_hasToken, m_kind, m_text, node.keyword,
                                  node.timeFrame, node.args))
                return false;
        } else if (At("(")) {
            // Bounded, so that no input can exhaust the stack here or when
            // the tree is valued or freed.
            if (m_depth == CScreeningCalculator::kMaxNesting) return false;
            ++m_depth;
            Advance();
            node.sub = std::make_unique<COrNode>();
            if (!ParseOr(*node.sub) || !At(")")) return false;
            --m_depth;
        } else {
            return false;
        }
        Advance();
        return true;
    }

    CExprTokenizer& m_tokenizer;
    bool m_hasToken = false;
    int m_kind = 0;
    String m_text;
    int m_depth = 0;
};

CVariant Value(const COrNode& node, const CBrand& brand);
CVariant Value(const CAndNode& node, const CBrand& brand);

CVariant Value(const CFactorNode& node, const CBrand& brand) {
    if (node.sub) return Value(*node.sub, brand);
    if (node.keyword >= 0) return brand.GetKeywordValue(node.keyword, node.timeFrame, node.args);
    return node.constant;
}

// A lone operand keeps its value (a text stays a text); null anywhere in a
// longer chain makes the chain null.
CVariant Value(const CProductNode& node, const CBrand& brand) {
    CVariant v = Value(node.factors.front(), brand);
    if (node.factors.size() == 1 || v.IsNull()) return v;
    double x = v.ToDouble();
    for (size_t i = 1; i < node.factors.size(); ++i) {
        const CVariant w = Value(node.factors[i], brand);
        if (w.IsNull()) return CVariant();
        x = node.divides[i - 1] ? x / w.ToDouble() : x * w.ToDouble();
    }
    return CVariant(x);
}

CVariant Value(const CSumNode& node, const CBrand& brand) {
    CVariant v = Value(node.terms.front(), brand);
    if (node.terms.size() == 1 || v.IsNull()) return v;
    double x = v.ToDouble();
    for (size_t i = 1; i < node.terms.size(); ++i) {
        const CVariant w = Value(node.terms[i], brand);
        if (w.IsNull()) return CVariant();
        x = node.subtracts[i - 1] ? x - w.ToDouble() : x + w.ToDouble();
    }
    return CVariant(x);
}

CVariant Value(const CCompareNode& node, const CBrand& brand) {
    CVariant v = Value(node.left, brand);
    if (node.op == CompareOp::kNone || v.IsNull()) return v;
    const CVariant w = Value(node.right, brand);
    switch (node.op) {
    case CompareOp::kEqual:
        return v.Equal(w);
    case CompareOp::kNotEqual:
        return v.NotEqual(w);
    case CompareOp::kGreaterEqual:
        return v.GreaterEqual(w);
    case CompareOp::kLessEqual:
        return v.LessEqual(w);
    case CompareOp::kGreater:
        return v.Greater(w);
    default:
        return v.Less(w);
    }
}

// Every operand is valued (left first) until one is null, whatever the
// truth of those before it.
template <typename Node, typename Combine>
CVariant ValueLogical(const std::vector<Node>& operands, const CBrand& brand, Combine combine) {
    CVariant v = Value(operands.front(), brand);
    if (operands.size() == 1 || v.IsNull()) return v;
    bool truth = v.IsTrue();
    for (size_t i = 1; i < operands.size(); ++i) {
        const CVariant w = Value(operands[i], brand);
        if (w.IsNull()) return CVariant();
        truth = combine(truth, w.IsTrue());
    }
    return CVariant(truth ? 1 : 0);
}

CVariant Value(const CAndNode& node, const CBrand& brand) {
    return ValueLogical(node.operands, brand, [](bool a, bool b) { return a && b; });
}

CVariant Value(const COrNode& node, const CBrand& brand) {
    return ValueLogical(node.operands, brand, [](bool a, bool b) { return a || b; });
}

} // namespace

CScreeningCalculator::CScreeningCalculator() = default;

CScreeningCalculator::CScreeningCalculator(const CScreeningCalculator& other)
    : m_text(other.m_text) {
    if (other.IsValid()) SetExpression(m_text.c_str());
}

CScreeningCalculator& CScreeningCalculator::operator=(const CScreeningCalculator& other) {
    if (this == &other) return *this;
    m_tree.reset();
    m_text = other.m_text;
    if (other.IsValid()) SetExpression(m_text.c_str());
    return *this;
}

CScreeningCalculator::~CScreeningCalculator() = default;

bool CScreeningCalculator::SetExpression(const char* text) {
    m_tree.reset();
    m_text.AssignText(text ? text : "");
    CBufferString buffer(m_text.c_str());
    CExprTokenizer tokenizer;
    if (!tokenizer.Attach(&buffer)) return false;
    auto tree = std::make_unique<COrNode>();
    if (!Parser(tokenizer).Parse(*tree)) return false;
    m_tree = std::move(tree);
    return true;
}

CVariant CScreeningCalculator::Evaluate(const CBrand& brand) const {
    return m_tree ? Value(*m_tree, brand) : CVariant();
}
