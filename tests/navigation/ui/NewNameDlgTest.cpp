// The name prompt: what OK, cancel and the close box return, how a long name
// is cut, and the refusal of characters that CP932 cannot hold.
#include "../../common/ModalDriver.h"
#include "navigation/NewNameDlg.h"

#include <gtest/gtest.h>

namespace {

// One typed name and what GetName must return, both as CP932 bytes; name labels the case.
struct NameCase {
    const char* name;
    std::string typed;    // CP932
    std::string expected; // CP932
};

// gtest prints each case by its label rather than by its raw bytes.
void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.name;
}

class NewNameOkTest : public ::testing::TestWithParam<NameCase> {};

// OK ends the loop with 1, and the name comes back as typed apart from the cut at 254 bytes.
TEST_P(NewNameOkTest, ReturnsTheTypedNameOnOk) {
    const NameCase& c = GetParam();
    CNewNameDlg prompt("新規スクリーニングの作成", "新規スクリーニングの名前");
    const int result = RunModal([&] { return prompt.DoModal(nullptr); },
                                [&] {
                                    Type(ShownModal(), CNewNameDlg::kIdName, c.typed);
                                    Click(ShownModal(), wxID_OK);
                                });
    EXPECT_EQ(result, 1);
    // 253 'a' plus the two-byte character makes 255 bytes, over 254, so the character goes. 252 +
    // 2 is 254, so the first 表 stays and the second goes.
    EXPECT_EQ(prompt.GetName(), c.expected);
}

// "表" is 95 5C in CP932: cut at 254 bytes, the character is kept or dropped whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewNameOkTest,
    ::testing::Values(NameCase{"Empty", "", ""}, NameCase{"BlanksKept", "  高配当 ", "  高配当 "},
                      NameCase{"Japanese", "表示", "表示"},
                      NameCase{"CutAt254", std::string(300, 'a'), std::string(254, 'a')},
                      NameCase{"CutBeforeADoubleByteCharacter", std::string(253, 'a') + "表",
                               std::string(253, 'a')},
                      NameCase{"DoubleByteCharacterEndingAt254", std::string(252, 'a') + "表表",
                               std::string(252, 'a') + "表"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(NewNameDlgTest, CancelAndCloseBoxLeaveTheNameEmpty) {
    // Both ways out end with 2 and an empty name, whatever was typed.
    for (bool closeBox : {false, true}) {
        CNewNameDlg prompt("新規設定の作成", "新規設定の名前");
        const int result = RunModal([&] { return prompt.DoModal(nullptr); },
                                    [&] {
                                        Type(ShownModal(), CNewNameDlg::kIdName, "typed");
                                        if (closeBox)
                                            ShownModal()->Close();
                                        else
                                            Click(ShownModal(), wxID_CANCEL);
                                    });
        EXPECT_EQ(result, 2);
        EXPECT_EQ(prompt.GetName(), "");
    }
}

TEST(NewNameDlgTest, ShowsTheCallersCaptionAndLabel) {
    CNewNameDlg prompt("リストビューのコピーの作成", "新規リストビューの名前");
    RunModal(
        [&] { return prompt.DoModal(nullptr); },
        [&] {
            EXPECT_EQ(platform::ui::FromWx(ShownModal()->GetTitle()), "リストビューのコピーの作成");
            bool labelShown = false;
            // The label is searched for among all children rather than at a fixed place.
            for (wxWindow* child : ShownModal()->GetChildren())
                labelShown |= platform::ui::FromWx(child->GetLabel()) == "新規リストビューの名前";
            EXPECT_TRUE(labelShown);
            Click(ShownModal(), wxID_CANCEL);
        });
}

TEST(NewNameDlgTest, RefusesCharactersWithoutACp932Form) {
    CapturedBoxes boxes;
    CNewNameDlg prompt("新規スクリーニングの作成", "新規スクリーニングの名前");
    const int result =
        RunModal([&] { return prompt.DoModal(nullptr); },
                 [&] {
                     // An emoji would otherwise come back as "?".
                     Type(ShownModal(), CNewNameDlg::kIdName, wxString(L"株\U0001F4C8"));
                     // OK with a character CP932 cannot hold keeps the prompt open and shows one
                     // box captioned with the prompt's own title.
                     Click(ShownModal(), wxID_OK);
                     EXPECT_TRUE(ShownModal() != nullptr);
                     ASSERT_EQ(boxes.boxes.size(), 1u);
                     EXPECT_EQ(boxes.boxes[0].caption, "新規スクリーニングの作成");
                     // A name that converts then closes the prompt with 1.
                     Type(ShownModal(), CNewNameDlg::kIdName, "株");
                     Click(ShownModal(), wxID_OK);
                 });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(prompt.GetName(), "株");
}

} // namespace
