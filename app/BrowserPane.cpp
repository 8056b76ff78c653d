// The browser pane's window: its web view, the brand it follows and the
// navigations it refuses.
#include "app/BrowserPane.h"

#include "app/WebViewDownloads.h"
#include "core/SettingsDocument.h"
#include "platform/ui.h"

#include <wx/sizer.h>
#include <wx/webview.h>

namespace {

// Looked up at each use, so that a settings document loaded anew is seen:
// the chart section's keys over those of the current style, which the
// settings dialog writes.
CVariantMap ChartSection() {
    // Keys are copied from the style first, then the chart section's are set over them. If both
    // hold SITE_URL1, the chart section's value wins.
    CSettingsDocument& settings = CSettingsDocument::GetInstance();
    CVariantMap keys = settings.GetSection("CurrentStyle");
    for (const auto& [key, value] : settings.GetSection(
             settings.GetSection("Config").Get("ChartSection", "CandleChart").ToString()))
        keys.Set(key, value);
    return keys;
}

} // namespace

CBrowserPane::~CBrowserPane() {
    // Without this the bus would go on calling a destroyed pane.
    CMessageBus::GetInstance().Unsubscribe(this);
}

bool CBrowserPane::CreatePane(wxWindow* parent, bool onFirstShow) {
    if (!Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                wxBORDER_SUNKEN | wxCLIP_CHILDREN, "Browser"))
        return false;
    SetSizer(new wxBoxSizer(wxVERTICAL));
    // On an eager failure the result is false before anything is subscribed, so the empty panel
    // ignores brand changes.
    if (!onFirstShow && !CreateBrowser()) return false;
    m_browserDue = onFirstShow;
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        if (event.IsShown() && m_browserDue) {
            // Cleared before the attempt, so a failed creation is never retried on later shows.
            m_browserDue = false;
            CreateBrowser();
        }
        // Every show loads the navigation left pending while the pane was hidden; Show gives
        // nothing when none is pending.
        if (event.IsShown() && m_browser) Load(m_navigation.Show(ChartSection()));
        event.Skip();
    });
    // With onFirstShow the pane subscribes even if its browser later fails. Brands are still
    // recorded then, but Load loads nothing.
    CMessageBus::GetInstance().Subscribe(this, "CandleChangeBrand");
    return true;
}

bool CBrowserPane::CreateBrowser() {
    wxWebView* browser = wxWebView::New(this, wxID_ANY);
    if (!browser) return false;
    if (!RefuseDownloads(*browser)) {
        // A view that cannot refuse downloads is destroyed, and m_browser stays null.
        browser->Destroy();
        return false;
    }
    m_browser = browser;
    m_browser->Bind(wxEVT_WEBVIEW_NAVIGATING, &CBrowserPane::OnNavigating, this);
    GetSizer()->Add(m_browser, 1, wxEXPAND);
    Layout();
    return true;
}

void CBrowserPane::Navigate(const String& code) {
    // Without a browser the navigation state is left untouched.
    if (m_browser) Load(m_navigation.Navigate(code, ChartSection()));
}

void CBrowserPane::GoBack() {
    if (m_browser) m_browser->GoBack();
}

void CBrowserPane::GoForward() {
    if (m_browser) m_browser->GoForward();
}

void CBrowserPane::OnMessage(const String& name, const void*, const CVariantMap& params) {
    if (name != "CandleChangeBrand") return;
    const String code = params.Get("Brand", 0).ToString();
    // A visible pane loads now; a hidden one only records the brand for its next show.
    Load(m_navigation.ChangeBrand(code, IsShown(), ChartSection()));
}

void CBrowserPane::Load(const std::optional<String>& address) {
    // No value means there is nothing to load.
    if (address && m_browser) m_browser->LoadURL(platform::ui::ToWx(*address));
}

void CBrowserPane::OnNavigating(wxWebViewEvent& event) {
    // Checks every navigation, including link clicks and script redirects, against the same
    // schemes the built addresses must use.
    if (!IsLoadableAddress(platform::ui::FromWx(event.GetURL()))) event.Veto();
}
