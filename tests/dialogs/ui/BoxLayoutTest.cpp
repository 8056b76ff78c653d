// The chart program's boxes whose texts grow with the data, at their
// longest, as a user meets them on a 1024x768 screen: a bookmark of the
// longest name that could not be saved, and the question before a standard
// style of a long file name is loaded.
#include "../../common/BoxLayout.h"
#include "../../library/ScratchFolder.h"

#include "dialogs/ConfigEditor.h"
#include "navigation/BrandTreeItem.h"
#include "navigation/NewNameDlg.h"

#include <gtest/gtest.h>

namespace {

// The settings dialog's questions in the real box.
class BoxPrompts : public IConfigPrompts {
public:
    void Tell(const String& text, const String& caption) override {
        ExpectBoxShowsWhole(text, caption);
    }
    bool AskYesNo(const String& text, const String& caption) override {
        ExpectBoxShowsWhole(text, caption, platform::ui::kButtonsYesNo);
        ++asked;
        return false;
    }
    std::optional<String> AskName(const String&, const String&) override { return std::nullopt; }

    int asked = 0;
};

TEST(TessaroBoxLayoutTest, TheLongestTextsShowWhole) {
    if (OnOwnScreen()) ASSERT_TRUE(OnNamedScreen());
    std::string longest;
    while (longest.size() + 2 <= CNewNameDlg::kMaxNameBytes)
        longest += "名";
    SetTreeFailureReport([](const String& message) { ExpectBoxShowsWhole(message, "Ostrala"); });
    ReportNotSaved("Bookmark", longest);
    SetTreeFailureReport({});

    ScratchFolder profile;
    // A standard style of a long name, which the question names.
    profile.Write("標準" + std::string(180, 'x') + ".qf7", "");
    BoxPrompts prompts;
    CConfigEditor editor(profile.Path(), prompts);
    editor.Open(CVariantMap());
    ASSERT_EQ(editor.GetStandardStyles().size(), 1u);
    editor.LoadStandardStyle(0);
    EXPECT_EQ(prompts.asked, 1);
}

TEST(TessaroBoxLayoutTest, OnA1024x768Screen) {
    if (OnOwnScreen()) GTEST_SKIP() << "a run of the test above";
    ExpectPassesOnScreen("TessaroBoxLayoutTest.TheLongestTextsShowWhole", "1024x768");
}

} // namespace
