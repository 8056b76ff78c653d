// Reading and writing the text form of a font entry.
#include "core/FontSetting.h"

CFontSetting::CFontSetting(std::string_view text) {
    StringList parts;
    parts.SplitFields(text);
    // Each part is read only when it is present, so "Arial;100" sets the face and size and leaves
    // the rest at their defaults.
    if (parts.size() > 0) face = parts[0];
    if (parts.size() > 1) size = LeadingInt(parts[1]);
    // Any non-zero number counts as set, so "2" reads as bold and is written back as "1".
    if (parts.size() > 2) bold = LeadingInt(parts[2]) != 0;
    if (parts.size() > 3) italic = LeadingInt(parts[3]) != 0;
    if (parts.size() > 4) colour = LeadingInt(parts[4]);
}

CFontSetting::CFontSetting(const String& face, int size, bool bold, bool italic, int colour) {
    Set(face, size, bold, italic, colour);
}

void CFontSetting::Set(const String& newFace, int newSize, bool newBold, bool newItalic,
                       int newColour) {
    face = newFace;
    size = newSize;
    bold = newBold;
    italic = newItalic;
    colour = newColour;
}

String CFontSetting::ToString() const {
    // Joined with ";", one of the separators the text constructor splits on, so the text reads
    // back into the same five values.
    return JoinWithSemicolons(StringList{face, FormatText("%d", size), bold ? "1" : "0",
                                         italic ? "1" : "0", FormatText("%d", colour)});
}

String CFontSetting::GetDisplayText() const {
    if (face.empty() || size == 0) return "なし";
    // The size is in tenths and is truncated to whole points, so 105 shows as "face(10)".
    return FormatText("%s(%d)", face.c_str(), size / 10);
}
