// What the browser-pane tests share: the local site they visit (on the web
// data tests' server, which records what is asked of it), and waiting for the
// web view while the wx events go on.
#pragma once

#include "../webdata/LocalServer.h"

#include <functional>
#include <string>

#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

// The folder WebKit would save downloads in (set up by the test entry).
std::string DownloadFolder();

// Runs the wx events until done() holds or the time is up; the result is done().
inline bool WaitUntil(const std::function<bool()>& done, int milliseconds = 10000) {
    const wxStopWatch clock;
    while (clock.Time() < milliseconds) {
        wxTheApp->Yield(true);
        if (done()) return true;
        wxMilliSleep(10);
    }
    return done();
}

// Runs the wx events for a while, to see that something does not happen.
inline void Pump(int milliseconds) {
    WaitUntil([] { return false; }, milliseconds);
}

// Answers "/download" with an attachment and every other path with a page
// that links to a pop-up window, a data: address and the download. Each
// connection is closed after its answer: the browser keeps idle ones open,
// which would hold the server's stop for its keep-alive time.
inline void ServeBrowserSite(LocalServer& server) {
    server.On("/download", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Connection", "close");
        res.set_header("Content-Disposition", "attachment; filename=\"quotes.bin\"");
        res.set_content("not for the disk", "application/octet-stream");
    });
    server.OnOther([](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Connection", "close");
        res.set_content("<html><head><title>" + req.target +
                            "</title></head><body>"
                            "<a id='popup' href='/popup' target='_blank'>popup</a> "
                            "<a id='data' href='data:text/html,local'>data</a> "
                            "<a id='download' href='/download'>download</a></body></html>",
                        "text/html");
    });
}
