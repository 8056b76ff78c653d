// Keeps the browser panes from saving files: WebKitGTK writes an attachment,
// or the target of a download link, into the user's folders by itself.
#pragma once

class wxWebView;

// Cancels every download that the view's web context starts. False when
// that cannot be arranged; the view must then not be used for pages.
bool RefuseDownloads(wxWebView& view);
