// CSplash: the borderless, topmost window that shows a picture while the
// program opens its data; one colour of the picture can be transparent, so
// that the picture need not be rectangular.
#pragma once

#include "core/String.h"

#include <wx/bitmap.h>

class wxFrame;

class CSplash {
public:
    // Loads the picture; colourKey (0x00BBGGRR) is the transparent colour, 0 none.
    CSplash(const String& path, int colourKey);
    virtual ~CSplash();
    CSplash(const CSplash&) = delete;
    CSplash& operator=(const CSplash&) = delete;

    // Creates the window centred on the work area, replacing one shown
    // before, and paints it at once; null when it cannot be made. Without a
    // picture the window stays hidden.
    wxFrame* Show();
    // Hides and destroys the window; false when there was none.
    bool Close();

    wxFrame* GetWindow() const { return m_window; }
    const wxBitmap& GetBitmap() const { return m_bitmap; }

private:
    wxBitmap m_bitmap;
    int m_colourKey;
    wxFrame* m_window = nullptr;
};
