// CBrowserPane: one of the five browser tabs of the main frame. A panel with
// a web view that follows "CandleChangeBrand" and shows the configured page
// of the charted brand; a hidden pane loads only once it is shown again.
#pragma once

#include "app/BrowserNavigation.h"
#include "core/MessageBus.h"

#include <optional>

#include <wx/panel.h>

class wxWebView;
class wxWebViewEvent;

class CBrowserPane : public wxPanel, public CMessageListener {
public:
    explicit CBrowserPane(int tab = 0) { m_navigation.SetTabNumber(tab); }
    ~CBrowserPane() override;

    // Tab 1 to 5, set before CreatePane.
    void SetTabNumber(int tab) { m_navigation.SetTabNumber(tab); }
    int GetTabNumber() const { return m_navigation.GetTabNumber(); }
    // Creates the panel with its web view as a child of parent and follows
    // the brand from then on. When no web view can be made, or it cannot be
    // kept from saving downloads, the panel stays empty, takes no part in
    // navigation, and the result is false. With `onFirstShow` the web view
    // is made when the pane is first shown (a tab never opened then costs
    // the start-up nothing); a failure then leaves the shown pane empty.
    bool CreatePane(wxWindow* parent, bool onFirstShow = false);

    void Navigate(const String& code);
    void GoBack();
    void GoForward();

    void OnMessage(const String& name, const void* sender, const CVariantMap& params) override;

    // Null when the pane stayed empty.
    wxWebView* GetBrowser() const { return m_browser; }
    const CBrowserNavigation& GetNavigation() const { return m_navigation; }

private:
    bool CreateBrowser();
    void Load(const std::optional<String>& address);
    // Links and scripts of a page may not leave http, https and about:.
    void OnNavigating(wxWebViewEvent& event);

    CBrowserNavigation m_navigation;
    wxWebView* m_browser = nullptr;
    bool m_browserDue = false;
};
