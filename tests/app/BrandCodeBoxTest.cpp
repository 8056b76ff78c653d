// The brand-code box: what each typed text lists, shows and charts, which
// code a picked entry stands for, and the box's keys and clicks.
#include "BrandFolder.h"
#include "app/BrandCodeBox.h"
#include "app/BrandCodeLookup.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <optional>

#include <functional>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace {

using platform::ui::FromWx;
using platform::ui::ToWx;

class BrandCodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto [code, name] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"1231", "一二三物産"},
                 {"1301", "極洋"},
                 // Listed codes may end in a capital letter.
                 {"130A", "丸光水産"},
                 {"285A", "北斗電子"},
                 {"1720", "東急建設"},
                 {"720", "七二〇商事"},
                 {"7201", "日産自動車"},
                 {"7203", "トヨタ自動車"},
                 {"7211", "三菱自動車"},
                 {"7267", "本田技研工業"},
             })
            m_data.AddBrand(code, name);
    }

    BrandFolder m_data;
    CMessageBus m_bus;
    BusRecorder m_recorder{m_bus, {"CandleChangeBrand"}};
    const int m_frame = 0; // stands for the main frame as sender
    CBrandCodeLookup m_lookup{&m_frame, m_data.pool, m_bus};
};

struct EditCase {
    const char* typed;
    std::vector<String> entries;
    bool openList;
    const char* charted; // "" when nothing is sent
    const char* shown;   // the edit text afterwards
    bool selectAll;
};

const EditCase kEditCases[] = {
    {"", {}, false, "", "", false},
    {"7", {}, true, "", "7", false},
    // The numbered codes first, then what the code search adds.
    {"72",
     {"7201 日産自動車", "7203 トヨタ自動車", "7211 三菱自動車", "7267 本田技研工業",
      "720 七二〇商事"},
     true,
     "",
     "72",
     false},
    {"720", {"7201 日産自動車", "7203 トヨタ自動車", "720 七二〇商事"}, true, "", "720", false},
    {"7203", {}, false, "7203", "7203 トヨタ自動車", true},
    // Sent all the same; the text stays as typed.
    {"7204", {}, false, "7204", "7204", false},
    // The leading integer is 123.
    {"0123", {"1231 一二三物産"}, true, "", "0123", false},
    {"自動車",
     {"7201 日産自動車", "7203 トヨタ自動車", "7211 三菱自動車"},
     true,
     "",
     "自動車",
     false},
    // One double-byte character is two bytes: enough to search.
    {"ト", {"7203 トヨタ自動車"}, true, "", "ト", false},
    {"A", {}, false, "", "A", false},
    {"12345", {}, false, "", "12345", false},
    {"99999999999", {}, false, "", "99999999999", false},
    // Not all digits: no number rule, only the name search.
    {"72A", {}, false, "", "72A", false},
    // A known code with a letter is complete, as four digits are.
    {"130A", {}, false, "130A", "130A 丸光水産", true},
    {"285A", {}, false, "285A", "285A 北斗電子", true},
    {"1301", {}, false, "1301", "1301 極洋", true},
    // Its digits offer it among the numbered codes.
    {"130", {"1301 極洋", "130A 丸光水産"}, true, "", "130", false},
    {"13", {"1301 極洋", "130A 丸光水産"}, true, "", "13", false},
    {"285", {"285A 北斗電子"}, true, "", "285", false},
    // Unknown, or not a code, it is only searched for among the names.
    {"130B", {}, false, "", "130B", false},
    {"130a", {}, false, "", "130a", false},
    {"1301A", {}, false, "", "1301A", false},
    {"水産", {"130A 丸光水産"}, true, "", "水産", false},
};

TEST_F(BrandCodeTest, EachTypedTextListsShowsAndChartsAsItsRuleSays) {
    for (const EditCase& c : kEditCases) {
        SCOPED_TRACE(c.typed);
        m_recorder.messages.clear();
        const BrandCodeEdit edit = m_lookup.OnEditChange(c.typed);
        EXPECT_EQ(edit.entries, StringList(c.entries.begin(), c.entries.end()));
        EXPECT_EQ(edit.openList, c.openList);
        EXPECT_EQ(edit.editText, c.shown);
        EXPECT_EQ(edit.selectAll, c.selectAll);
        EXPECT_EQ(edit.chartedCode, c.charted);
        std::vector<BusRecorder::Message> expected;
        if (*c.charted) expected.push_back({"CandleChangeBrand", &m_frame, c.charted});
        EXPECT_EQ(m_recorder.messages, expected);
    }
}

TEST_F(BrandCodeTest, APickChartsTheCodeBeforeTheFirstBlank) {
    const struct {
        const char* entry;
        const char* code;
    } cases[] = {
        {"7203 トヨタ自動車", "7203"},
        {"720 七二〇 商事", "720"},
        {"トヨタ 自動車", "トヨタ"},
        {"7203", "7203"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        m_recorder.messages.clear();
        EXPECT_EQ(m_lookup.OnSelChange(c.entry), c.code);
        EXPECT_EQ(m_recorder.messages,
                  (std::vector<BusRecorder::Message>{{"CandleChangeBrand", &m_frame, c.code}}));
    }
}

// The window over the process-wide pool and bus.
class BrandCodeBoxTest : public BrandCodeTest {
protected:
    void SetUp() override {
        BrandCodeTest::SetUp();
        m_onFolder.emplace(m_data.folder.Path());
        m_window = new wxFrame(nullptr, wxID_ANY, "box test");
        m_box = new CBrandCodeBox(m_window, wxID_ANY, &m_frame);
        m_window->Show();
    }
    void TearDown() override {
        m_window->Destroy();
        wxTheApp->ProcessIdle();
        m_onFolder.reset();
    }

    void Type(const char* text) { m_box->SetValue(ToWx(text)); }
    void Press(int key) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.SetEventObject(m_box);
        m_box->GetEventHandler()->ProcessEvent(event);
    }
    String Text() const { return FromWx(m_box->GetValue()); }
    // A complete code: the list closed, the box shows `entry` wholly
    // selected, and the code was charted once.
    void ExpectCharted(const char* code, const char* entry) {
        EXPECT_FALSE(m_box->IsListShown());
        const wxString shown = m_box->GetValue();
        EXPECT_EQ(FromWx(shown), entry);
        long from = -1, to = -1;
        m_box->GetSelection(&from, &to);
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, static_cast<long>(shown.length()));
        EXPECT_EQ(m_global.messages,
                  (std::vector<BusRecorder::Message>{{"CandleChangeBrand", &m_frame, code}}));
    }
    // Runs the main loop until `done` holds or two seconds have passed.
    static void PumpUntil(const std::function<bool()>& done) {
        for (int waited = 0; waited < 2000 && !done(); waited += 5) {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
    }

    std::optional<PoolBinding> m_onFolder;
    BusRecorder m_global{CMessageBus::GetInstance(), {"CandleChangeBrand"}};
    wxFrame* m_window = nullptr;
    CBrandCodeBox* m_box = nullptr;
};

TEST_F(BrandCodeBoxTest, TypingOpensTheListAndKeepsTheTextAndCaret) {
    Type("72");
    EXPECT_TRUE(m_box->IsListShown());
    EXPECT_EQ(m_box->GetEntries().size(), 5u);
    EXPECT_EQ(Text(), "72");
    EXPECT_EQ(m_box->GetInsertionPoint(), 2);
    EXPECT_EQ(m_box->GetHighlight(), wxNOT_FOUND);
    Type("7");
    EXPECT_TRUE(m_box->IsListShown());
    EXPECT_TRUE(m_box->GetEntries().empty());
    Type("A");
    EXPECT_FALSE(m_box->IsListShown());
    EXPECT_TRUE(m_global.messages.empty());
}

TEST_F(BrandCodeBoxTest, AFourDigitCodeShowsTheBrandSelectedAndChartsIt) {
    Type("72");
    Type("7203");
    ExpectCharted("7203", "7203 トヨタ自動車");
}

// Keys pressed through the X server reach the box as GTK delivers them: the
// digits offer the brand, and its letter completes and charts it.
TEST_F(BrandCodeBoxTest, ACodeWithALetterTypedKeyByKeyShowsTheBrandSelectedAndChartsIt) {
    m_window->Raise();
    m_box->SetFocus();
    PumpUntil([this] { return m_box->HasFocus(); });
    ASSERT_TRUE(m_box->HasFocus());
    wxUIActionSimulator keys;
    keys.Text("130");
    PumpUntil([this] { return m_box->GetEntries().size() == 2; });
    EXPECT_TRUE(m_box->IsListShown());
    EXPECT_EQ(m_box->GetEntries(), (StringList{"1301 極洋", "130A 丸光水産"}));
    EXPECT_EQ(Text(), "130");
    keys.Text("A");
    PumpUntil([this] { return !m_global.messages.empty(); });
    ExpectCharted("130A", "130A 丸光水産");
}

TEST_F(BrandCodeBoxTest, ArrowsAndEnterOrAClickPickAnEntry) {
    Type("72");
    Press(WXK_DOWN);
    Press(WXK_DOWN);
    Press(WXK_UP);
    EXPECT_EQ(m_box->GetHighlight(), 0);
    Press(WXK_RETURN);
    EXPECT_FALSE(m_box->IsListShown());
    EXPECT_EQ(Text(), "7201 日産自動車");

    Type("自動車");
    m_box->PickEntry(2);
    EXPECT_EQ(Text(), "7211 三菱自動車");
    EXPECT_EQ(m_global.messages, (std::vector<BusRecorder::Message>{
                                     {"CandleChangeBrand", &m_frame, "7201"},
                                     {"CandleChangeBrand", &m_frame, "7211"},
                                 }));
}

TEST_F(BrandCodeBoxTest, EnterWithoutAHighlightAndEscapeOnlyCloseTheList) {
    Type("72");
    Press(WXK_RETURN);
    EXPECT_FALSE(m_box->IsListShown());
    Type("720");
    Press(WXK_ESCAPE);
    EXPECT_FALSE(m_box->IsListShown());
    EXPECT_EQ(Text(), "720");
    // A closed list comes back with the down arrow.
    Press(WXK_DOWN);
    EXPECT_TRUE(m_box->IsListShown());
    EXPECT_EQ(m_box->GetHighlight(), 0);
    EXPECT_TRUE(m_global.messages.empty());
}

} // namespace
