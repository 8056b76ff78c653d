// Where a top-level window opens: saved rectangles checked against the
// screens' work areas, and the move that window managers honour only once
// a window is mapped (they place new windows themselves).
#pragma once

#include "core/Rect.h"

#include <memory>
#include <vector>

class wxRect;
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
// A window being put at its place: a window manager places a new window
// itself, and may answer the first requests with a place or size of its own
// after the window is mapped, so the place is asked for again until it
// holds, a few times at most.
class CWindowPlace {
public:
    // The window stands where it was asked to be, or the window manager has
    // refused that a few times: from now on its place is the user's. Never
    // while the window is maximized.
    bool Settled() const { return m_settled; }
    // Where the window is being put, or was last put.
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    // Whether the window stands at the step that putting it at its place
    // takes on the way (a pixel off), which says nothing of where the user
    // has it: the window manager may answer that step after the window has
    // settled.
    bool IsPlacingStep(const wxRect& rect) const;
    // Another place for the window, asked for as the first one was (a window
    // that grew across its screen's edge); its size stays.
    void MoveTo(int left, int top);
    // The size the window is being put at, or was last put at; -1 where it
    // keeps its own.
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    friend std::shared_ptr<CWindowPlace> PlaceWhenShown(wxTopLevelWindow*, int, int, int, int);
    CWindowPlace(wxTopLevelWindow* window, int left, int top, int width, int height)
        : m_window(window), m_left(left), m_top(top), m_width(width), m_height(height) {}
    void Place();
    void Check();
    // The first time the window manager tells the frame's sizes.
    void FitAfterFrameExtents();

    wxTopLevelWindow* m_window;
    int m_left;
    int m_top;
    int m_width;
    int m_height;
    bool m_shown = false;
    bool m_settled = false;
    bool m_framed = false;
    int m_tries = 6;
};

// The window is placed at the rectangle, and again once it is first shown;
// a width or height of -1 keeps the window's own. Called before the first
// Show, so that GTK makes the window at that size.
std::shared_ptr<CWindowPlace> PlaceWhenShown(wxTopLevelWindow* window, int left, int top, int width,
                                             int height);
