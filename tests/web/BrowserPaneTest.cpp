// The browser panes in a real web view, under xvfb-run: pages of a local
// server load for the charted brand, hidden panes wait until shown, and pages
// can neither leave http, https and about: nor download files or open windows.
#include "WebFixture.h"
#include "app/BrowserPane.h"
#include "core/MessageBus.h"
#include "core/SettingsDocument.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <wx/frame.h>
#include <wx/webview.h>

namespace {

class BrowserPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.IsRunning());
        ServeBrowserSite(m_server);
        CSettingsDocument::GetInstance() = CSettingsDocument();
        m_frame =
            new wxFrame(nullptr, wxID_ANY, "browser test", wxDefaultPosition, wxSize(800, 600));
        m_frame->Show();
    }

    void TearDown() override {
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        CSettingsDocument::GetInstance() = CSettingsDocument();
    }

    // A pane of the tab, created and then hidden or left shown, that has
    // loaded its first page; the pages it loads later are recorded.
    CBrowserPane* MakePane(int tab, bool shown) {
        auto* pane = new CBrowserPane(tab);
        EXPECT_TRUE(pane->CreatePane(m_frame));
        if (!pane->GetBrowser()) return pane;
        pane->SetSize(m_frame->GetClientSize());
        if (!shown) pane->Hide();
        pane->GetBrowser()->Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent& event) {
            m_loaded.push_back(platform::ui::FromWx(event.GetURL()));
            event.Skip();
        });
        WaitUntil([this] { return !m_loaded.empty(); });
        return pane;
    }

    void SetAddress(int tab, const std::string& pattern) {
        CSettingsDocument::GetInstance()
            .GetSection("CandleChart")
            .Set(FormatText("SITE_URL%d", tab), String(pattern));
    }

    static void ChartBrand(const char* code) {
        CMessageBus::GetInstance().Send("CandleChangeBrand", nullptr, CVariantMap("Brand", code));
    }

    // Runs the action and waits until the pane has loaded the address.
    bool Loads(const std::function<void()>& action, const std::string& address) {
        m_loaded.clear();
        action();
        return WaitUntil([&] { return !m_loaded.empty() && m_loaded.back() == address; });
    }

    // Runs the action and the events after it for a while.
    std::vector<std::string> LoadsAfter(const std::function<void()>& action) {
        m_loaded.clear();
        action();
        Pump(300);
        return m_loaded;
    }

    LocalServer m_server;
    wxFrame* m_frame = nullptr;
    std::vector<std::string> m_loaded;
};

TEST_F(BrowserPaneTest, VisiblePaneLoadsThePageOfEachChartedBrand) {
    SetAddress(1, m_server.HttpUrl("/quote?code=%d"));
    CBrowserPane* pane = MakePane(1, true);
    ASSERT_NE(nullptr, pane->GetBrowser());
    EXPECT_EQ(std::vector<std::string>{"about:blank"}, m_loaded); // nothing before a brand

    EXPECT_TRUE(Loads([] { ChartBrand("7203"); }, m_server.HttpUrl("/quote?code=7203")));
    EXPECT_TRUE(Loads([] { ChartBrand("6758"); }, m_server.HttpUrl("/quote?code=6758")));
    EXPECT_TRUE(LoadsAfter([] { ChartBrand("6758"); }).empty());
    EXPECT_EQ((std::vector<std::string>{"/quote?code=7203", "/quote?code=6758"}),
              m_server.Targets("/quote"));

    EXPECT_TRUE(Loads([pane] { pane->GoBack(); }, m_server.HttpUrl("/quote?code=7203")));
    EXPECT_TRUE(Loads([pane] { pane->GoForward(); }, m_server.HttpUrl("/quote?code=6758")));
}

TEST_F(BrowserPaneTest, HiddenPaneLoadsOnlyTheLastBrandOnceShown) {
    SetAddress(2, m_server.HttpUrl("/quote?code=%d"));
    CBrowserPane* pane = MakePane(2, false);
    ASSERT_NE(nullptr, pane->GetBrowser());
    EXPECT_TRUE(LoadsAfter([] {
                    for (const char* code : {"1301", "1332", "7203"})
                        ChartBrand(code);
                }).empty());

    EXPECT_TRUE(Loads([pane] { pane->Show(); }, m_server.HttpUrl("/quote?code=7203")));
    EXPECT_TRUE(LoadsAfter([pane] {
                    pane->Hide();
                    pane->Show();
                }).empty());
    EXPECT_EQ(std::vector<std::string>{"/quote?code=7203"}, m_server.Targets("/quote"));
}

// The main frame's hidden tabs make their web views only when first shown,
// and still follow the brand charted meanwhile.
TEST_F(BrowserPaneTest, PaneMadeOnFirstShowLoadsTheLastBrandThen) {
    SetAddress(4, m_server.HttpUrl("/quote?code=%d"));
    auto* pane = new CBrowserPane(4);
    ASSERT_TRUE(pane->CreatePane(m_frame, true));
    pane->Hide();
    EXPECT_EQ(nullptr, pane->GetBrowser());
    for (const char* code : {"1301", "7203"})
        ChartBrand(code);
    pane->GoBack(); // nothing to go back in yet
    EXPECT_EQ(nullptr, pane->GetBrowser());

    pane->SetSize(m_frame->GetClientSize());
    pane->Show();
    ASSERT_NE(nullptr, pane->GetBrowser());
    EXPECT_EQ(pane->GetClientSize(), pane->GetBrowser()->GetSize());
    EXPECT_TRUE(WaitUntil([&] { return m_server.Targets("/quote").size() == 1; }));
    EXPECT_EQ(std::vector<std::string>{"/quote?code=7203"}, m_server.Targets("/quote"));
}

TEST_F(BrowserPaneTest, RefusesAddressesOutsideHttpHttpsAndAbout) {
    SetAddress(3, m_server.HttpUrl("/quote?code=%d"));
    CBrowserPane* pane = MakePane(3, true);
    ASSERT_NE(nullptr, pane->GetBrowser());
    ASSERT_TRUE(Loads([] { ChartBrand("7203"); }, m_server.HttpUrl("/quote?code=7203")));

    // A link of the page to a data: address goes nowhere.
    EXPECT_TRUE(LoadsAfter([pane] {
                    pane->GetBrowser()->RunScript("document.getElementById('data').click()");
                }).empty());
    EXPECT_EQ(m_server.HttpUrl("/quote?code=7203"),
              platform::ui::FromWx(pane->GetBrowser()->GetCurrentURL()));

    // A configured local file leaves no page of another brand in view.
    SetAddress(3, "file:///etc/hostname?%d");
    EXPECT_TRUE(Loads([] { ChartBrand("6758"); }, "about:blank"));
    EXPECT_EQ("file:///etc/hostname?6758", pane->GetNavigation().GetLastAddress());
}

TEST_F(BrowserPaneTest, PagesNeitherDownloadNorOpenWindows) {
    SetAddress(4, m_server.HttpUrl("/quote?code=%d"));
    CBrowserPane* pane = MakePane(4, true);
    ASSERT_NE(nullptr, pane->GetBrowser());
    ASSERT_TRUE(Loads([] { ChartBrand("7203"); }, m_server.HttpUrl("/quote?code=7203")));
    const size_t windows = wxTopLevelWindows.GetCount();

    pane->GetBrowser()->RunScript("document.getElementById('download').click()");
    EXPECT_TRUE(WaitUntil([&] { return !m_server.Targets("/download").empty(); }));
    pane->GetBrowser()->RunScript("document.getElementById('popup').click()");
    Pump(1000);
    std::error_code ignored;
    EXPECT_TRUE(std::filesystem::is_empty(DownloadFolder(), ignored));
    EXPECT_EQ(windows, wxTopLevelWindows.GetCount());
    EXPECT_TRUE(m_server.Targets("/popup").empty());
}

} // namespace
