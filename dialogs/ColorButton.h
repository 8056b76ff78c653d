// CColorButton: a push button that paints its own face, a filled sample with
// a centred text in a chosen colour and font; the settings dialog's colour
// swatch and font sample. GTK buttons cannot be drawn by their owner.
#pragma once

#include "core/String.h"

#include <wx/control.h>
#include <wx/font.h>

class CColorButton : public wxControl {
public:
    CColorButton(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);

    // The owner sets these, then calls Redraw.
    int textColour = 0;        // 0x00BBGGRR
    int fillColour = 0xFFFFFF; // 0x00BBGGRR
    String text;
    wxFont font; // the window's font when not set

    void Redraw();
    bool IsPressed() const { return m_pressed; }
    // The face: fill, raised or (pressed) sunken edge, focus frame 4 pixels
    // inside, and the text centred, 1 pixel up, or 1 pixel right when pressed.
    void DrawFace(wxDC& dc, const wxRect& rect, bool pressed, bool focused) const;

private:
    void OnPaint();
    void OnLeftDown();
    void OnLeftUp(const wxPoint& point);
    void Click();

    bool m_pressed = false;
};
