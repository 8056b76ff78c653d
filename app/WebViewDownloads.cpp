// The download guard of the browser panes. WebKit's headers are not part of
// the build, so its few functions are found in the process, where wx's web
// view has loaded the library already.
#include "app/WebViewDownloads.h"

#include <dlfcn.h>

#include <set>

#include <wx/webview.h>

namespace {

using GetContextFunction = void* (*)(void* webView);
using ConnectFunction = unsigned long (*)(void* instance, const char* signal, void (*handler)(),
                                          void* data, void (*destroy)(void*, void*), int flags);
using CancelFunction = void (*)(void* download);

CancelFunction g_cancelDownload = nullptr;

void OnDownloadStarted(void* /*context*/, void* download, void* /*data*/) {
    g_cancelDownload(download);
}

template <typename Function> Function Find(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

} // namespace

bool RefuseDownloads(wxWebView& view) {
    const auto getContext = Find<GetContextFunction>("webkit_web_view_get_context");
    const auto connect = Find<ConnectFunction>("g_signal_connect_data");
    g_cancelDownload = Find<CancelFunction>("webkit_download_cancel");
    void* webView = view.GetNativeBackend();
    if (!getContext || !connect || !g_cancelDownload || !webView) return false;
    void* context = getContext(webView);
    if (!context) return false;
    // The panes share one context; one handler on it is enough.
    static std::set<void*> guarded;
    if (guarded.count(context)) return true;
    if (connect(context, "download-started", reinterpret_cast<void (*)()>(&OnDownloadStarted),
                nullptr, nullptr, 0) == 0)
        return false;
    guarded.insert(context);
    return true;
}
