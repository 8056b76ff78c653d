// What the X server shows, for the tests that press the real mouse: wx's
// screen DC may answer from what it drew itself, so pixels are read from the
// root window through GDK.
#pragma once

#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/utils.h>

// Lets the loop deliver what the X server sent and repaint.
inline void Settle(int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 20) {
        wxTheApp->Yield(true);
        wxMilliSleep(20);
    }
    wxTheApp->Yield(true);
}

// The screen rectangle as the X server shows it now.
inline wxImage ScreenImage(const wxRect& area) {
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.x, area.y,
                                                   area.width, area.height);
    wxImage image(area.width, area.height);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    g_object_unref(pixbuf);
    return image;
}
