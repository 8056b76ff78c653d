// Window rectangles and their text form "left;top;right;bottom", in which the
// settings keep window placements.
#pragma once

#include "core/String.h"

#include <string_view>

class CVariant;

struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const CRect&) const = default;
};

String RectToString(const CRect& rect);
// A text value holding RectToString of the rectangle.
CVariant RectToVariant(const CRect& rect);
// Sets left, top, right and bottom from the fields of the text (split at any
// of ",:;"); fields the text lacks keep their values.
void ParseRect(CRect& rect, std::string_view text);
// ParseRect on a rectangle of zeros.
CRect RectFromString(std::string_view text);
