// Where a top-level window opens: saved rectangles checked against the
// screens' work areas, and the move that window managers honour only once
// a window is mapped (they place new windows themselves).
#pragma once

#include "core/Rect.h"

#include <vector>

class wxTopLevelWindow;

// True when enough of the rectangle lies on one of the areas to reach its
// caption with the mouse.
bool IsOnAnyScreen(const CRect& rect, const std::vector<CRect>& areas);
// A saved window's rectangle fitted into the work area of the screen it lies
// on most (the nearest one when it lies on none): moved in, and shrunk where
// larger than the area, but never below the least size. A rectangle inside
// an area stays where it is.
CRect FitOntoScreens(const CRect& rect, const std::vector<CRect>& areas, int leastWidth,
                     int leastHeight);
// The rectangle moved into the area, shrunk to it where larger but never
// below the least size.
CRect FitIntoArea(const CRect& rect, const CRect& area, int leastWidth = 0, int leastHeight = 0);

// The rectangle shrunk at its top-left corner to end inside the area, but
// never below the least size; moved into the area where it still does not fit.
CRect ShrinkIntoArea(const CRect& rect, const CRect& area, int leastWidth, int leastHeight);

// The work areas of the connected screens (without panels and docks).
std::vector<CRect> ScreenWorkAreas();
// The window is placed at the rectangle, and again once it is first shown;
// a width or height of -1 keeps the window's own. Called before the first
// Show, so that GTK makes the window at that size.
void PlaceWhenShown(wxTopLevelWindow* window, int left, int top, int width, int height);
