// The HTML tokenizer on small pages: the token stream of tags, attributes,
// texts, comments and declarations, and the bytes that must not end it.
#include "webdata/HtmlTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Tokens = std::vector<std::pair<int, std::string>>;
using K = CHtmlTokenizer;

// The page is written through a write cursor that is closed before the tokenizer attaches; every
// token is then collected until Next returns false.
Tokens Tokenize(const std::string& page) {
    CBufferString buffer;
    CBufferCursor* w = buffer.OpenWrite();
    buffer.Write(w, page.data(), page.size());
    buffer.Close(w);
    CHtmlTokenizer tokenizer;
    EXPECT_TRUE(tokenizer.Attach(buffer));
    Tokens out;
    CHtmlTokenizer::TokenKind kind;
    String text;
    while (tokenizer.Next(kind, text))
        out.emplace_back(kind, text);
    return out;
}

struct Case {
    const char* name;
    std::string page;
    Tokens expected;
};

// Names like "slash after name is text" show the rule: when a tag cannot be read, its '<' is
// dropped and the rest comes out as text, up to the next tag.
TEST(HtmlTokenizer, TokenStreams) {
    const Case cases[] = {
        {"cell with attribute",
         "<TD class=\"x\">12,345</TD>",
         {{K::TagOpen, "TD"},
          {K::AttrName, "class"},
          {K::AttrValue, "x"},
          {K::Text, "12,345"},
          {K::TagClose, "TD"}}},
        {"closing tag with blank",
         "<tr >a</tr >",
         {{K::TagOpen, "tr"}, {K::Text, "a"}, {K::TagClose, "tr"}}},
        {"slash after name is text", "<br/>abc<p>", {{K::Text, "br/>abc"}, {K::TagOpen, "p"}}},
        {"comment trims hyphens and blanks",
         "<!-- note -->x<b>",
         {{K::Comment, "note"}, {K::Text, "x"}, {K::TagOpen, "b"}}},
        {"doctype either case",
         "<!DOCTYPE html><!doctype html><p>",
         {{K::Declaration, "DOCTYPE html"}, {K::Declaration, "doctype html"}, {K::TagOpen, "p"}}},
        {"line feeds vanish",
         "<p>ab\r\ncd</p>",
         {{K::TagOpen, "p"}, {K::Text, "abcd"}, {K::TagClose, "p"}}},
        {"text after last tag dropped",
         "<p>a</p>tail",
         {{K::TagOpen, "p"}, {K::Text, "a"}, {K::TagClose, "p"}}},
        {"single quotes and mixed quotes",
         "<a x='v' y=\"w'z\">",
         {{K::TagOpen, "a"},
          {K::AttrName, "x"},
          {K::AttrValue, "v"},
          {K::AttrName, "y"},
          {K::AttrValue, "w"},
          {K::AttrName, "z\""}}},
        {"bare values and names without value",
         "<input checked name=q value=1>t<i>",
         {{K::TagOpen, "input"},
          {K::AttrName, "checked"},
          {K::AttrName, "name"},
          {K::AttrValue, "q"},
          {K::AttrName, "value"},
          {K::AttrValue, "1"},
          {K::Text, "t"},
          {K::TagOpen, "i"}}},
        {"leading blanks and tabs dropped",
         "<p> \t x y</p>",
         {{K::TagOpen, "p"}, {K::Text, "x y"}, {K::TagClose, "p"}}},
        {"less-than before a letter starts a tag that falls back to text",
         "<p>a < b</p><i>",
         {{K::TagOpen, "p"}, {K::Text, "a "}, {K::Text, "b</p>"}, {K::TagOpen, "i"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokenize(c.page), c.expected) << c.name;
}

TEST(HtmlTokenizer, HighBytesAreCharactersNotTheEnd) {
    // 0xFF reads as -1 through GetChar; it must neither end the page nor
    // count as a letter of a tag name.
    std::string page = "<p>\xFF\xE3\x81\x82</p><\xFFx>";
    // The "<b>" is added because text after the last tag is never emitted; without it the fallback
    // text "\xFFx>" would not appear. The five tokens are p, the text, /p, the fallback text and
    // b.
    Tokens t = Tokenize(page + "<b>");
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[1], (std::pair<int, std::string>(K::Text, "\xFF\xE3\x81\x82")));
    EXPECT_EQ(t[3], (std::pair<int, std::string>(K::Text, "\xFFx>")));
}

TEST(HtmlTokenizer, AttachStartsAfreshAndFailsWithoutCursor) {
    // These buffers are built straight from text, not through a write cursor as Tokenize does.
    CBufferString a("<p>one</p>");
    CBufferString b("<q>two</q>");
    CHtmlTokenizer tokenizer;
    CHtmlTokenizer::TokenKind kind;
    String text;
    ASSERT_TRUE(tokenizer.Attach(a));
    // These two calls take the TagOpen of p and the text "one", leaving the first page part-way
    // through.
    ASSERT_TRUE(tokenizer.Next(kind, text));
    ASSERT_TRUE(tokenizer.Next(kind, text));
    // Attached mid-tag to a new page: the state starts over.
    ASSERT_TRUE(tokenizer.Attach(b));
    ASSERT_TRUE(tokenizer.Next(kind, text));
    EXPECT_EQ(kind, K::TagOpen);
    EXPECT_EQ(text, "q");
    // After Detach there is no page, so Next returns false rather than carrying on with b.
    tokenizer.Detach();
    EXPECT_FALSE(tokenizer.Next(kind, text));
}

} // namespace
