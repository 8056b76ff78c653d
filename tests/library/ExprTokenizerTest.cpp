// The expression tokenizer: token streams, malformed input, cursor handling,
// and the call texts that name statistics.
#include "engine/ExprTokenizer.h"

#include <gtest/gtest.h>
#include <climits>

namespace {

// Every token as "kind:text", separated by " ; ", then " !" when the stream
// ended at a malformed token.
std::string Tokenize(const char* input) {
    CBufferString buffer(input);
    CExprTokenizer tokenizer;
    EXPECT_TRUE(tokenizer.Attach(&buffer));
    std::string out;
    int kind = -1;
    String text;
    for (int guard = 0; guard < 100 && tokenizer.NextToken(kind, text); ++guard) {
        if (!out.empty()) out += " ; ";
        out += std::to_string(kind) + ":" + text;
    }
    if (tokenizer.HasError()) out += " !";
    return out;
}

// Counts cursors, and can refuse to give one.
class ProbeBuffer : public CBufferString {
public:
    using CBufferString::CBufferString;
    CBufferCursor* OpenRead() override {
        if (!giveCursors) return nullptr;
        ++open;
        return CBufferString::OpenRead();
    }
    void Close(CBufferCursor* cursor) override {
        --open;
        CBufferString::Close(cursor);
    }
    bool giveCursors = true;
    int open = 0;
};

} // namespace

TEST(ExprTokenizer, TokenStreams) {
    struct Case {
        const char* input;
        const char* tokens;
    };
    const Case cases[] = {
        {"PER()>=10", "1:PER ; 0:( ; 0:) ; 0:>= ; 2:10"},
        {"a<b", "1:a ; 0:< ; 1:b"},
        {"<>", "0:< ; 0:>"},
        {"1==2!=3<=4", "2:1 ; 0:== ; 2:2 ; 0:!= ; 2:3 ; 0:<= ; 2:4"},
        {"(1+2)*3/4-5,6",
         "0:( ; 2:1 ; 0:+ ; 2:2 ; 0:) ; 0:* ; 2:3 ; 0:/ ; 2:4 ; 0:- ; 2:5 ; 0:, ; 2:6"},
        {"1.2.3", "2:1.2.3"},
        {"1e5 1E+5 2e-3 7E12)", "2:1e5 ; 2:1E+5 ; 2:2e-3 ; 2:7E12 ; 0:)"},
        {"AND OR", "0:AND ; 0:OR"},
        {"and Or ANDY OR_ A_1b", "1:and ; 1:Or ; 1:ANDY ; 1:OR_ ; 1:A_1b"},
        {"MA_GC_W(5,25)", "1:MA_GC_W ; 0:( ; 2:5 ; 0:, ; 2:25 ; 0:)"},
        {"PER()<15", "1:PER ; 0:( ; 0:) ; 0:< ; 2:15"},
        // Complete tokens at the very end are returned, so "1 AND" cannot
        // pass for "1".
        {"PER() < X", "1:PER ; 0:( ; 0:) ; 0:< ; 1:X"},
        {"1 AND", "2:1 ; 0:AND"},
        {"1 <", "2:1 ; 0:<"},
        {"\"東証1部\"", "3:東証1部"},
        {"\"\"", "3:"},
        {"\"a b+(\" 1", "3:a b+( ; 2:1"},
        // The trail byte of ア is 0x41 ('A') and stays inside the string.
        {"\"ア\"", "3:ア"},
        {"\"\xB1\"", "3:\xB1"}, // half-width katakana
        // Line breaks and tabs separate tokens like blanks.
        {"1\r\n+\t2", "2:1 ; 0:+ ; 2:2"},
        {"", ""},
        {" \t\r\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tokenize(c.input), c.tokens) << c.input;
}

TEST(ExprTokenizer, MalformedInputIsAnError) {
    struct Case {
        const char* input;
        const char* tokens;
    };
    const Case cases[] = {
        {"=>", " !"},
        {"= ", " !"},
        {"1 !x", "2:1 !"},
        {"1 =", "2:1 !"},
        {"1e)", " !"},
        {"1e", " !"},
        {"1e+", " !"},
        {"1e-)", " !"},
        {"1 \"abc", "2:1 !"},
        // Characters that start no token.
        {".5", " !"},
        {"_X", " !"},
        {"1 # 2", "2:1 !"},
        {"1;", "2:1 !"},
        {"\x01", " !"},
        // Double-byte text outside quotes; its ASCII trail byte is never read
        // as a letter.
        {"1東2", "2:1 !"},
        {"ア", " !"},
        // Bytes that are not CP932; 0xFF must not pass for the end.
        {"1 \xFF", "2:1 !"},
        {"\"\x80\"", " !"},
        {"\"\xA0\"", " !"},
        {"\"\xFD\"", " !"},
        {"\"\xFF\"", " !"},
        {"\"\x81\"", " !"}, // a lead byte may not pair with the closing quote
        {"\"\x81", " !"},   // nor with the end
        {"\"\x81\x20\"", " !"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tokenize(c.input), c.tokens) << c.input;
}

TEST(ExprTokenizer, ErrorEndsTheStreamUntilTheNextAttach) {
    CBufferString buffer("1 # 2");
    CBufferString single("7");
    CExprTokenizer tokenizer; // after its sources, which must outlive its cursor
    int kind;
    String text;
    ASSERT_TRUE(tokenizer.Attach(&buffer));
    ASSERT_TRUE(tokenizer.NextToken(kind, text));
    EXPECT_FALSE(tokenizer.NextToken(kind, text));
    EXPECT_TRUE(tokenizer.HasError());
    EXPECT_FALSE(tokenizer.NextToken(kind, text)); // the "2" stays unread

    // A fresh attach starts over at the beginning with a clear error.
    ASSERT_TRUE(tokenizer.Attach(&buffer));
    EXPECT_FALSE(tokenizer.HasError());
    ASSERT_TRUE(tokenizer.NextToken(kind, text));
    EXPECT_EQ(text, "1");

    // The end repeats without an error.
    ASSERT_TRUE(tokenizer.Attach(&single));
    ASSERT_TRUE(tokenizer.NextToken(kind, text));
    EXPECT_FALSE(tokenizer.NextToken(kind, text));
    EXPECT_FALSE(tokenizer.NextToken(kind, text));
    EXPECT_FALSE(tokenizer.HasError());
}

TEST(ExprTokenizer, CursorsAreClosedAndMissingSourcesFail) {
    ProbeBuffer buffer("A B");
    int kind;
    String text;
    {
        CExprTokenizer tokenizer;
        EXPECT_FALSE(tokenizer.NextToken(kind, text)); // never attached
        ASSERT_TRUE(tokenizer.Attach(&buffer));
        ASSERT_TRUE(tokenizer.Attach(&buffer)); // closes the first cursor
        EXPECT_EQ(buffer.open, 1);
        tokenizer.Detach();
        EXPECT_EQ(buffer.open, 0);
        EXPECT_FALSE(tokenizer.NextToken(kind, text));
        ASSERT_TRUE(tokenizer.Attach(&buffer));
    }
    EXPECT_EQ(buffer.open, 0); // closed by the destructor

    CExprTokenizer tokenizer;
    EXPECT_FALSE(tokenizer.Attach(nullptr));
    EXPECT_FALSE(tokenizer.NextToken(kind, text));
    buffer.giveCursors = false;
    EXPECT_FALSE(tokenizer.Attach(&buffer));
    EXPECT_FALSE(tokenizer.NextToken(kind, text));
}

TEST(ParseCallText, NamesAndArguments) {
    struct Case {
        const char* text;
        bool ok;
        const char* name;
        std::vector<int> args;
    };
    const Case cases[] = {
        {"UpdownRatio(25)", true, "UpdownRatio", {25}},
        {"MA(5,-3)", true, "MA", {5, -3}},
        {" MA ( 5 , - 3 ) ", true, "MA", {5, -3}},
        {"F()", true, "F", {}},
        {"F(1,)", true, "F", {1}},
        {"F(-)", true, "F", {}},
        {"F(2.5,1e3)", true, "F", {2, 1}},
        {"F(99999999999,-99999999999)", true, "F", {INT_MAX, -INT_MAX}},
        {"F(1) junk # \"", true, "F", {1}}, // nothing after ")" is read
        {"F(1 2)", false, "", {}},
        {"F", false, "", {}},
        {"(1)", false, "", {}},
        {"F(1", false, "", {}},
        {"F(,1)", false, "", {}},
        {"F(1 # 2)", false, "", {}},
        {"F(\")\")", false, "", {}}, // a quoted ")" does not close the call
        {"F(\"1\")", false, "", {}},
        {"AND(1)", false, "", {}},
        {"", false, "", {}},
    };
    for (const auto& c : cases) {
        String name("stale");
        std::vector<int> args{99};
        EXPECT_EQ(ParseCallText(c.text, name, args), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(name, c.name) << c.text;
            EXPECT_EQ(args, c.args) << c.text;
        }
    }
    String name;
    std::vector<int> args;
    EXPECT_FALSE(ParseCallText(nullptr, name, args));
}

TEST(ParseCallSpec, FirstArgumentOnlyWhenPresent) {
    String name;
    int first = 7;
    EXPECT_TRUE(ParseCallSpec("MA(5,25)", name, &first));
    EXPECT_EQ(name, "MA");
    EXPECT_EQ(first, 5);

    first = 7;
    EXPECT_TRUE(ParseCallSpec("F()", name, &first));
    EXPECT_EQ(first, 7);
    EXPECT_FALSE(ParseCallSpec("F(3", name, &first));
    EXPECT_EQ(first, 7);
    EXPECT_TRUE(ParseCallSpec("Volume(3)", name, nullptr));
    EXPECT_EQ(name, "Volume");
}

// Keyword readers go on from the ")" through the same tokenizer, and learn
// from hasToken whether the tokens ran out.
TEST(ParseCallArguments, LeavesTheStreamAtTheClosingParenthesis) {
    CBufferString buffer("MA(5)+1");
    CBufferString cut("MA(5,");
    CExprTokenizer tokenizer;
    ASSERT_TRUE(tokenizer.Attach(&buffer));
    int kind;
    String text;
    ASSERT_TRUE(tokenizer.NextToken(kind, text));
    bool hasToken = true;
    std::vector<int> args;
    ASSERT_TRUE(ParseCallArguments(tokenizer, hasToken, kind, text, args));
    EXPECT_TRUE(hasToken);
    EXPECT_EQ(text, ")");
    EXPECT_EQ(args, std::vector<int>{5});
    ASSERT_TRUE(tokenizer.NextToken(kind, text));
    EXPECT_EQ(text, "+");

    ASSERT_TRUE(tokenizer.Attach(&cut));
    ASSERT_TRUE(tokenizer.NextToken(kind, text));
    EXPECT_FALSE(ParseCallArguments(tokenizer, hasToken, kind, text, args));
    EXPECT_FALSE(hasToken);
}
