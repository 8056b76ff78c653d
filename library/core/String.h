// The system's 8-bit (CP932) text type and the text list; every operation
// works on bytes, so a double-byte character counts as two.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

// The blanks that every trimming operation removes: exactly these four.
inline constexpr const char* kBlanks = " \r\n\t";

class String : public std::string {
public:
    using std::string::string;
    String() = default;
    String(const std::string& s) : std::string(s) {}
    String(std::string&& s) : std::string(std::move(s)) {}
    String(std::string_view s) : std::string(s) {}

    String& AssignText(const char* text);
    String& Assign(const String& other); // up to the other's first zero byte
    String& SetInt(int value);
    String& SetDouble(double value);
    String& SetBool(bool value);
    String& Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    String& FormatV(const char* format, va_list args);

    int ToInt() const;
    double ToDouble() const;
    bool ToBool() const { return ToInt() != 0; }

    String& CutAt(const char* text);
    String& TrimLeft();
    String& TrimRight();
};

class StringList : public std::vector<String> {
public:
    using std::vector<String>::vector;

    // Pieces between runs of delimiter characters; empty pieces vanish.
    void Split(std::string_view text, std::string_view delimiters);
    void SplitFields(std::string_view text) { Split(text, ",:;"); }
    String Join(char separator) const;
};

String JoinWithSemicolons(const StringList& list);

// The leading integer of a text as atoi reads it (white space, a sign,
// digits; 0 when it starts otherwise), saturated at the int range.
int LeadingInt(std::string_view text);
// The leading decimal number as atof reads it, always in the C locale.
double LeadingDouble(std::string_view text);
// printf into a String, whatever its length, in the C locale.
String FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
