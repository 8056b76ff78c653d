// Text forms of rectangles; the defaults in the settings are written with
// commas and read back with any of the field separators.
#include "core/Rect.h"

#include "core/Variant.h"

String RectToString(const CRect& rect) {
    return FormatText("%d;%d;%d;%d", rect.left, rect.top, rect.right, rect.bottom);
}

CVariant RectToVariant(const CRect& rect) {
    return CVariant(RectToString(rect));
}

void ParseRect(CRect& rect, std::string_view text) {
    StringList fields;
    fields.SplitFields(text);
    int* parts[] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
    for (size_t i = 0; i < fields.size() && i < 4; ++i)
        *parts[i] = fields[i].ToInt();
}

CRect RectFromString(std::string_view text) {
    CRect rect;
    ParseRect(rect, text);
    return rect;
}
