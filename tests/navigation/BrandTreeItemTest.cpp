// Tree items over a scratch profile: what they keep in the settings
// document, their menus, the messages of their commands and the property
// command through a stand-in prompt.
#include "../library/ScratchFolder.h"
#include "core/MessageBus.h"
#include "core/SettingsDocument.h"
#include "navigation/BrandTreeItem.h"
#include "navigation/ColumnSpecManager.h"
#include "navigation/GroupFilters.h"
#include "navigation/UserFilterManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One delivered bus message, copied so its name, sender and parameters can still be checked after
// the send has returned.
struct Message {
    String name;
    const void* sender;
    CVariantMap params;
};

// Subscribes to the names of all ten messages the tree item commands can send and keeps them in
// arrival order. The destructor unsubscribes, so the bus is never left calling a destroyed
// fixture.
class Recorder : public CMessageListener {
public:
    Recorder() {
        for (const char* name :
             {"BrandGroupChanged", "NewScreening", "NewBookmark", "DeleteScreening",
              "RenameScreening", "CopyScreening", "DeleteBookmark", "RenameBookmark",
              "CopyBookmark", "BookmarkAddCurrentBrand"})
            CMessageBus::GetInstance().Subscribe(this, name);
    }
    ~Recorder() override { CMessageBus::GetInstance().Unsubscribe(this); }
    // The message is recorded before the hook runs. A hook that deletes the sender therefore still
    // leaves a complete record.
    void OnMessage(const String& name, const void* sender, const CVariantMap& params) override {
        messages.push_back({name, sender, params});
        if (onMessage) onMessage(name);
    }
    std::vector<Message> messages;
    std::function<void(const String&)> onMessage;
};

// The "BTI" parameter carries an item's address as a 64-bit number, so tests compare it with this
// conversion of the item pointer.
uint64_t Address(const void* item) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(item));
}

class BrandTreeItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp writes three column spec files, one screening that has a name and a condition, and
        // a bookmark holding two codes into the scratch profile. It then loads settings from
        // none.ini, which the fixture never writes. The ASSERTs stop the test before any case runs
        // against managers that failed to load.
        m_profile.Write("0.qf5", "<Columns>\r\n");
        m_profile.Write("wide.qf5", "<Columns>\r\n");
        m_profile.Write("narrow.qf5", "<Columns>\r\n");
        m_profile.Write("s.qf4", "[Config]\r\nName,安い\r\nCondExpr,PER() < 10\r\n");
        m_profile.Write("mark.qf3", "7203\r\n1301\r\n");
        Settings().Load(m_profile.File("none.ini"));
        ASSERT_TRUE(Specs().LoadAll(m_profile.Path()));
        ASSERT_TRUE(Filters().LoadAll(m_profile.Path()));
        // The prompt records every offered choice before it answers, so tests can check what was
        // preselected. With no answer set it returns false, which is a cancel. On OK it copies
        // only filter and spec, so filterChoice and specChoice stay as the item set them.
        SetBTIPropertyPrompt([this](BTIPropertyChoice& choice) {
            asked.push_back(choice);
            if (!answer) return false;
            choice.filter = answer->filter;
            choice.spec = answer->spec;
            return true;
        });
    }
    // The settings document and both managers are singletons, so TearDown removes the prompt,
    // empties the managers and reloads settings. Without this, table rows and BuiltinFilter keys
    // added by one test would still be there in the next.
    void TearDown() override {
        SetBTIPropertyPrompt({});
        Filters().Clear();
        Specs().Clear();
        Settings().Load(m_profile.File("none.ini"));
    }

    static CSettingsDocument& Settings() { return CSettingsDocument::GetInstance(); }
    static CColumnSpecManager& Specs() { return CColumnSpecManager::Instance(); }
    static CUserFilterManager& Filters() { return CUserFilterManager::Instance(); }
    static CCsvTable& Table(const char* name) { return Settings().GetList(name); }
    static CVariantMap& Builtin() { return Settings().GetSection("BuiltinFilter"); }
    // The prompt answers OK with this choice, or cancels when unset.
    void AnswerOk(CBrandFilter* filter, const char* spec) {
        // The fields are in the order filterChoice, filter, specChoice, spec. Only filter and spec
        // matter to the prompt, and a null name gives a null spec, which means OK with no spec
        // chosen.
        answer = BTIPropertyChoice{false, filter, true, spec ? Specs().Find(spec) : nullptr};
    }

    ScratchFolder m_profile;
    Recorder recorder;
    // Every choice offered by the prompt, in call order.
    std::vector<BTIPropertyChoice> asked;
    // Unset means the prompt cancels.
    std::optional<BTIPropertyChoice> answer;
};

TEST_F(BrandTreeItemTest, MenuTextsOfEveryKind) {
    CFilterCategory category(3);
    // Screening rows hold three cells (name, filter, spec) and Bookmark rows hold two (name,
    // spec), so the item constructors find rows of the right width.
    Table("Screening").AddRow(CVariant("s"), 3);
    Table("Bookmark").AddRow(CVariant("b"), 2);
    const std::pair<std::shared_ptr<CBrandTreeItem>, std::vector<String>> cases[] = {
        {std::make_shared<CBrandTreeItem>(), {}},
        {std::make_shared<CBTIGroup>(), {"プロパティ"}},
        {std::make_shared<CBTIMarketBusiness>("Market"), {"プロパティ"}},
        {std::make_shared<CBTIBuiltinItem>(&category, "Index"), {"プロパティ"}},
        {std::make_shared<CBTIScreeningGroup>(), {"プロパティ", "新規作成"}},
        {std::make_shared<CBTIBookmarkGroup>(), {"プロパティ", "新規作成"}},
        {std::make_shared<CBTIScreeningItem>("s"),
         {"プロパティ", "削除", "名前の変更", "コピーの作成"}},
        {std::make_shared<CBTIBookmarkItem>("b"),
         {"プロパティ", "削除", "名前の変更", "コピーの作成", "チャート表示中の銘柄を追加"}},
    };
    for (const auto& [item, texts] : cases) {
        // The vector is seeded with "stale" to show that GetMenuItems replaces its contents
        // instead of appending to them. The base item's menu comes out empty.
        std::vector<String> items{"stale"};
        item->GetMenuItems(items);
        EXPECT_EQ(items, texts);
        // Unknown texts and, without an answer, the property command do nothing.
        item->OnMenuCommand("不明");
        // The trailing space shows that command texts must match exactly. Because asked stays
        // empty, the prompt is never even reached for this text.
        item->OnMenuCommand("プロパティ ");
    }
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_TRUE(asked.empty());
}

// Each item or group command sends exactly one message whose sender is the item itself. Item
// commands carry the item's name under "Name", while the two "new" commands on groups carry no
// parameters.
TEST_F(BrandTreeItemTest, CommandsBecomeMessagesFromTheItem) {
    Table("Screening").AddRow(CVariant("s"), 3);
    Table("Bookmark").AddRow(CVariant("b"), 2);
    CBTIScreeningGroup screenings;
    CBTIBookmarkGroup bookmarks;
    CBTIScreeningItem screening("s");
    CBTIBookmarkItem bookmark("b");
    const struct {
        CBrandTreeItem* item;
        const char* text;
        const char* message;
        const char* name; // null: no parameters
    } cases[] = {
        {&screenings, "新規作成", "NewScreening", nullptr},
        {&bookmarks, "新規作成", "NewBookmark", nullptr},
        {&screening, "削除", "DeleteScreening", "s"},
        {&screening, "名前の変更", "RenameScreening", "s"},
        {&screening, "コピーの作成", "CopyScreening", "s"},
        {&bookmark, "削除", "DeleteBookmark", "b"},
        {&bookmark, "名前の変更", "RenameBookmark", "b"},
        {&bookmark, "コピーの作成", "CopyBookmark", "b"},
        {&bookmark, "チャート表示中の銘柄を追加", "BookmarkAddCurrentBrand", "b"},
    };
    for (const auto& c : cases) {
        // The record is cleared so that each case counts only its own message.
        recorder.messages.clear();
        c.item->OnMenuCommand(c.text);
        ASSERT_EQ(recorder.messages.size(), 1u) << c.text;
        const Message& m = recorder.messages[0];
        EXPECT_EQ(m.name, c.message);
        EXPECT_EQ(m.sender, c.item);
        if (c.name) {
            EXPECT_EQ(m.params.Get("Name").ToString(), c.name);
        } else {
            EXPECT_TRUE(m.params.empty());
        }
    }
}

TEST_F(BrandTreeItemTest, DeleteMayDestroyTheItemDuringTheSend) {
    Table("Bookmark").AddRow(CVariant("b"), 2);
    auto* item = new CBTIBookmarkItem("b");
    // The hook deletes the item while the bus is still delivering its message. The command must
    // not touch the item after the send, and the count shows the single message was still
    // recorded.
    recorder.onMessage = [&](const String& name) {
        if (name == "DeleteBookmark") delete item;
    };
    item->OnMenuCommand("削除");
    EXPECT_EQ(recorder.messages.size(), 1u);
}

TEST_F(BrandTreeItemTest, BuiltinItemKeepsItsSpecUnderItsKey) {
    CFilterCategory index(3);
    CBTIBuiltinItem missing(&index, "Index");
    // With no BuiltinFilter key for "Index", the item reports spec "0" and resolves to the loaded
    // spec of that name.
    EXPECT_EQ(missing.GetColumnSpecName(), "0"); // the default number 0
    EXPECT_EQ(FindItemColumnSpec(&missing), Specs().Find("0"));

    Builtin().Set("ETF", CVariant("wide"));
    CBTIBuiltinItem etf(&index, "ETF");
    EXPECT_EQ(FindItemColumnSpec(&etf), Specs().Find("wide"));
    // SetColumnSpec writes the spec's name into BuiltinFilter under the item's key, here "ETF".
    etf.SetColumnSpec(Specs().Find("narrow"));
    EXPECT_EQ(Builtin().Get("ETF").ToString(), "narrow");
    EXPECT_EQ(etf.GetColumnSpecName(), "narrow");

    // Properties: the filter is shown but not offered; OK sends the change
    // even without a spec, cancel sends nothing.
    AnswerOk(nullptr, "wide");
    // A builtin item shows its category as the filter without offering a filter choice, and it
    // preselects its current spec ("narrow"). OK then stores "wide" and leaves the filter
    // unchanged. It also sends BrandGroupChanged with a null sender and the item's address as
    // "BTI".
    etf.OnMenuCommand("プロパティ");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].filterChoice);
    EXPECT_EQ(asked[0].filter, &index);
    EXPECT_TRUE(asked[0].specChoice);
    EXPECT_EQ(asked[0].spec, Specs().Find("narrow"));
    EXPECT_EQ(Builtin().Get("ETF").ToString(), "wide");
    EXPECT_EQ(etf.GetFilter(), &index);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].name, "BrandGroupChanged");
    EXPECT_EQ(recorder.messages[0].sender, nullptr);
    EXPECT_EQ(recorder.messages[0].params.Get("BTI").ToUInt64(), Address(&etf));

    // OK with no spec keeps "wide" but still sends a second change message. Cancel sends nothing,
    // so the count stays at 2.
    AnswerOk(nullptr, nullptr);
    etf.OnMenuCommand("プロパティ");
    EXPECT_EQ(Builtin().Get("ETF").ToString(), "wide");
    EXPECT_EQ(recorder.messages.size(), 2u);
    answer.reset();
    etf.OnMenuCommand("プロパティ");
    EXPECT_EQ(recorder.messages.size(), 2u);

    // A spec name the manager lacks means no spec.
    Builtin().Set("REIT", CVariant("gone"));
    // A stored name that no loaded spec has resolves to null, not to the default "0".
    const CBTIBuiltinItem reit(&index, "REIT");
    EXPECT_EQ(FindItemColumnSpec(&reit), nullptr);
}

TEST_F(BrandTreeItemTest, ScreeningItemReadsAndWritesItsRow) {
    CCsvTable& table = Table("Screening");
    ASSERT_TRUE(table.AddRow(CVariant("s1"), 3));
    table.SetCell(CVariant("s1"), 1, CVariant("安い"));
    table.SetCell(CVariant("s1"), 2, CVariant("wide"));
    ASSERT_TRUE(table.AddRow(CVariant("s2"), 3));
    // Cell 1 may name a bookmark instead of a screening, and s2 below resolves to the bookmark
    // "mark".
    table.SetCell(CVariant("s2"), 1, CVariant("mark")); // a bookmark

    CBTIScreeningItem first("s1");
    EXPECT_EQ(first.GetFilter(), Filters().FindScreening("安い"));
    EXPECT_EQ(FindItemColumnSpec(&first), Specs().Find("wide"));
    EXPECT_EQ(CBTIScreeningItem("s2").GetFilter(), Filters().FindBookmark("mark"));

    // No row: no filter, and the name "(null)" of no spec.
    CBTIScreeningItem none("s9");
    EXPECT_EQ(none.GetFilter(), nullptr);
    EXPECT_EQ(FindItemColumnSpec(&none), nullptr);
    none.SetFilter(Filters().FindScreening("安い"));
    none.SetColumnSpec(Specs().Find("wide"));
    EXPECT_FALSE(table.HasRow(CVariant("s9")));
    EXPECT_EQ(none.GetColumnSpecName(), "wide");

    // A copy reads the source's row.
    CBTIScreeningItem copy("s1(2)", "s1");
    EXPECT_EQ(copy.GetFilter(), first.GetFilter());
    EXPECT_EQ(copy.GetColumnSpecName(), "wide");

    // Properties offer the filter; the choice goes into the row.
    answer = BTIPropertyChoice{true, Filters().FindBookmark("mark"), true, Specs().Find("0")};
    first.OnMenuCommand("プロパティ");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].filterChoice);
    EXPECT_EQ(asked[0].filter, Filters().FindScreening("安い"));
    EXPECT_EQ(asked[0].spec, Specs().Find("wide"));
    EXPECT_EQ(first.GetFilter(), Filters().FindBookmark("mark"));
    EXPECT_EQ(table.GetCell(CVariant("s1"), 1).ToString(), "mark");
    EXPECT_EQ(table.GetCell(CVariant("s1"), 2).ToString(), "0");
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].params.Get("BTI").ToUInt64(), Address(&first));
    // Nothing chosen: both stay.
    AnswerOk(nullptr, nullptr);
    first.OnMenuCommand("プロパティ");
    EXPECT_EQ(first.GetFilter(), Filters().FindBookmark("mark"));
    EXPECT_EQ(recorder.messages.size(), 2u);

    // Rename moves the row: the new name takes over the old cells and the old row is removed.
    first.Rename("新しい");
    EXPECT_EQ(first.GetName(), "新しい");
    EXPECT_EQ(table.GetCell(CVariant("新しい"), 1).ToString(), "mark");
    EXPECT_FALSE(table.HasRow(CVariant("s1")));
}

TEST_F(BrandTreeItemTest, BookmarkItemFindsOrMakesItsBookmark) {
    CCsvTable& table = Table("Bookmark");
    table.AddRow(CVariant("mark"), 2);
    table.SetCell(CVariant("mark"), 1, CVariant("wide"));
    CBTIBookmarkItem mark("mark");
    EXPECT_EQ(mark.GetFilter(), Filters().FindBookmark("mark"));
    // The bookmark was loaded from mark.qf3, which holds two codes.
    EXPECT_EQ(mark.GetBookmark()->size(), 2u);
    EXPECT_EQ(FindItemColumnSpec(&mark), Specs().Find("wide"));
    mark.SetColumnSpec(Specs().Find("narrow"));
    EXPECT_EQ(table.GetCell(CVariant("mark"), 1).ToString(), "narrow");

    // No bookmark of the name: an empty one with its own file, held by the manager.
    const size_t held = Filters().size();
    CBTIBookmarkItem fresh("新規お気に入り");
    ASSERT_NE(fresh.GetBookmark(), nullptr);
    EXPECT_EQ(Filters().size(), held + 1);
    EXPECT_EQ(Filters().FindBookmark("新規お気に入り"), fresh.GetBookmark());
    EXPECT_EQ(fresh.GetBookmark()->path, m_profile.File("新規お気に入り.qf3"));
    EXPECT_EQ(fresh.GetColumnSpecName(), "(null)");
    fresh.GetBookmark()->Add("9984");
    ASSERT_TRUE(fresh.SaveList());
    EXPECT_EQ(m_profile.Read("新規お気に入り.qf3"), "9984\r\n");
}

TEST_F(BrandTreeItemTest, CopiedBookmarkHasItsOwnListAndFile) {
    CCsvTable& table = Table("Bookmark");
    table.AddRow(CVariant("mark"), 2);
    CBTIBookmarkItem source("mark");
    table.CopyRow(CVariant("mark(2)"), CVariant("mark"));
    CBTIBookmarkItem copy("mark(2)", "mark");

    // The copy gets a separate bookmark named after itself, appended last in the manager. It
    // starts with the source file's two codes.
    ASSERT_NE(copy.GetBookmark(), source.GetBookmark());
    EXPECT_EQ(copy.GetBookmark()->GetName(), "mark(2)");
    EXPECT_EQ(Filters().back().get(), copy.GetFilter());
    // Its first save, even without a path, goes to its own file.
    copy.GetBookmark()->Add("9984");
    // Saving the copy writes only mark(2).qf3, so both the source file and the source's list keep
    // their two codes.
    ASSERT_TRUE(copy.GetBookmark()->Save());
    EXPECT_EQ(m_profile.Read("mark(2).qf3"), "7203\r\n1301\r\n9984\r\n");
    EXPECT_EQ(m_profile.Read("mark.qf3"), "7203\r\n1301\r\n");
    EXPECT_EQ(source.GetBookmark()->size(), 2u);
    copy.GetBookmark()->Add("6758");
    ASSERT_TRUE(copy.SaveList());
    EXPECT_EQ(m_profile.Read("mark(2).qf3"), "7203\r\n1301\r\n9984\r\n6758\r\n");
}

// A row or a file that no row names takes a name: the rename never writes
// over the user's file.
TEST_F(BrandTreeItemTest, RenamedBookmarkMovesItsFileAndRowsAndFilesTakeNames) {
    CCsvTable& table = Table("Bookmark");
    table.AddRow(CVariant("mark"), 2);
    table.AddRow(CVariant("other"), 2);
    m_profile.Write("stray.qf3", "1301\r\n");
    CBTIBookmarkItem mark("mark");

    const std::pair<const char*, TreeNameCheck> checks[] = {
        {"mark", TreeNameCheck::kAccepted},   {"新しい名前", TreeNameCheck::kAccepted},
        {"other", TreeNameCheck::kInUse},     {"stray", TreeNameCheck::kInUse},
        {"a?b", TreeNameCheck::kUnusable},    {"..", TreeNameCheck::kUnusable},
        {"末尾.", TreeNameCheck::kUnusable},  {"", TreeNameCheck::kUnusable},
        {"(null)", TreeNameCheck::kUnusable}, {"[x]", TreeNameCheck::kUnusable},
    };
    for (const auto& [name, check] : checks)
        EXPECT_EQ(CheckTreeName(mark, name), check) << name;

    // After the rename the new file holds the old contents, the old file reads as empty, and the
    // manager finds the same bookmark under the new name. The row moves with it.
    mark.Rename("新しい名前");
    EXPECT_EQ(m_profile.Read("新しい名前.qf3"), "7203\r\n1301\r\n");
    EXPECT_EQ(m_profile.Read("mark.qf3"), "");
    EXPECT_EQ(Filters().FindBookmark("新しい名前"), mark.GetBookmark());
    EXPECT_TRUE(table.HasRow(CVariant("新しい名前")));
    EXPECT_FALSE(table.HasRow(CVariant("mark")));

    // Screening names are checked against their own table only.
    Table("Screening").AddRow(CVariant("s"), 3);
    CBTIScreeningItem screening("s");
    // "other" is accepted here because only the Screening table is consulted, while "t" becomes in
    // use once a screening row has that name.
    EXPECT_EQ(CheckTreeName(screening, "other"), TreeNameCheck::kAccepted);
    EXPECT_EQ(CheckTreeName(screening, "s"), TreeNameCheck::kAccepted);
    Table("Screening").AddRow(CVariant("t"), 3);
    EXPECT_EQ(CheckTreeName(screening, "t"), TreeNameCheck::kInUse);
}

TEST_F(BrandTreeItemTest, GroupPropertiesGiveEveryChildTheSpec) {
    CFilterCategory index(3), futures(5);
    CBTIBuiltinItem first(&index, "Index"), second(&futures, "Futures");
    CBTIGroup categories;
    categories.AddChild(&first);
    categories.AddChild(&second);

    // The first call cancels and the second is OK with no spec. Neither one changes the children,
    // which keep "0".
    answer.reset();
    categories.OnMenuCommand("プロパティ");
    AnswerOk(nullptr, nullptr);
    categories.OnMenuCommand("プロパティ");
    EXPECT_EQ(first.GetColumnSpecName(), "0");
    AnswerOk(nullptr, "wide");
    categories.OnMenuCommand("プロパティ");
    ASSERT_EQ(asked.size(), 3u);
    // A group offers no filter and preselects no spec. The chosen spec is stored under each
    // child's key, and no message is sent.
    EXPECT_FALSE(asked[2].filterChoice);
    EXPECT_EQ(asked[2].filter, nullptr);
    EXPECT_EQ(asked[2].spec, nullptr);
    EXPECT_EQ(Builtin().Get("Index").ToString(), "wide");
    EXPECT_EQ(Builtin().Get("Futures").ToString(), "wide");
    EXPECT_TRUE(recorder.messages.empty()); // groups send nothing

    // The bookmark group writes the spec into every row.
    Table("Bookmark").AddRow(CVariant("mark"), 2);
    Table("Bookmark").AddRow(CVariant("b2"), 2);
    CBTIBookmarkItem mark("mark"), b2("b2");
    CBTIBookmarkGroup bookmarks;
    bookmarks.AddChild(&mark);
    bookmarks.AddChild(&b2);
    // mark is added twice. Writing "narrow" into it a second time gives the same cell value, and
    // RemoveChild then drops both entries, leaving only b2.
    bookmarks.AddChild(&mark);
    AnswerOk(nullptr, "narrow");
    bookmarks.OnMenuCommand("プロパティ");
    EXPECT_EQ(Table("Bookmark").GetCell(CVariant("mark"), 1).ToString(), "narrow");
    EXPECT_EQ(Table("Bookmark").GetCell(CVariant("b2"), 1).ToString(), "narrow");

    bookmarks.RemoveChild(&mark);
    EXPECT_EQ(bookmarks.GetChildren(), std::vector<CBrandTreeItem*>{&b2});
}

TEST_F(BrandTreeItemTest, MarketGroupStoresOneSpecForAllChildren) {
    CBTIMarketBusiness market("Market");
    // With no "Market" key stored, the market group falls back to spec "0".
    EXPECT_EQ(market.FindStoredColumnSpec(), Specs().Find("0"));
    // No child: nothing preselected; the choice is still stored.
    AnswerOk(nullptr, "narrow");
    // With no child there is nothing to preselect, yet the choice is still stored under "Market".
    market.OnMenuCommand("プロパティ");
    EXPECT_EQ(asked.back().spec, nullptr);
    EXPECT_EQ(Builtin().Get("Market").ToString(), "narrow");

    CFilterMarket prime("東証P"), standard("東証S");
    // Both children start from the stored spec "narrow", so the next prompt preselects the first
    // child's spec.
    CBrandTreeItem first(&prime, market.FindStoredColumnSpec());
    CBrandTreeItem second(&standard, market.FindStoredColumnSpec());
    market.AddChild(&first);
    market.AddChild(&second);
    AnswerOk(nullptr, "wide");
    market.OnMenuCommand("プロパティ");
    EXPECT_EQ(asked.back().spec, Specs().Find("narrow")); // the first child's
    // OK gives every child "wide" and stores it as the group's spec, and the market group sends no
    // message.
    EXPECT_EQ(second.GetColumnSpecName(), "wide");
    EXPECT_EQ(market.FindStoredColumnSpec(), Specs().Find("wide"));
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(BrandTreeItemTest, ItemsForgetAFilterBeforeItGoes) {
    Table("Bookmark").AddRow(CVariant("mark"), 2);
    CBTIBookmarkItem mark("mark");
    struct TreeStandIn : CUserFilterObserver {
        std::vector<CBrandTreeItem*> items;
        // The manager calls this before the filter goes, so each listed item drops its pointer
        // while the filter still exists.
        void OnFilterRemoving(const CBrandFilter* filter) override {
            for (CBrandTreeItem* item : items)
                item->ForgetFilter(filter);
        }
    } tree;
    tree.items.push_back(&mark);
    Filters().AddObserver(&tree);
    EXPECT_TRUE(Filters().Remove(mark.GetFilter()));
    // The observer is removed before it goes out of scope at the end of the test.
    Filters().RemoveObserver(&tree);
    EXPECT_EQ(mark.GetFilter(), nullptr);
    EXPECT_EQ(Filters().FindBookmark("mark"), nullptr);
}

TEST_F(BrandTreeItemTest, UniqueNamesAndTheNamesOfStoredRows) {
    CCsvTable& table = Table("Bookmark");
    // A free name comes back unchanged.
    EXPECT_EQ(MakeUniqueTreeName("Bookmark", "新規お気に入り"), "新規お気に入り");
    for (const char* name : {"A", "A(2)", "新規お気に入り"})
        table.AddRow(CVariant(name), 2);
    // Taken names get "(n)" appended, counting up from 2 past every taken result: "A" and "A(2)"
    // are taken, so the result is "A(3)". A name that already ends in "(2)" gets another suffix
    // rather than having its number raised.
    EXPECT_EQ(MakeUniqueTreeName("Bookmark", "A"), "A(3)");
    EXPECT_EQ(MakeUniqueTreeName("Bookmark", "A(2)"), "A(2)(2)");
    EXPECT_EQ(MakeUniqueTreeName("Bookmark", "新規お気に入り"), "新規お気に入り(2)");
    // Nor the name of a bookmark file without a row.
    EXPECT_EQ(MakeUniqueTreeName("Bookmark", "mark"), "mark(2)");
    EXPECT_EQ(MakeUniqueTreeName("Screening", "mark"), "mark");

    table.AddRow(CVariant("../escape"), 2);
    table.AddRow(CVariant("(null)"), 2);
    table.AddRow(CVariant(" pad"), 2);
    // Rows whose names are unusable ("../escape", "(null)", " pad") are skipped. The remaining
    // names come back in row order.
    EXPECT_EQ(ReadTreeItemNames("Bookmark", 2), (StringList{"A", "A(2)", "新規お気に入り"}));
    // A column count that the rows do not have yields no names.
    EXPECT_TRUE(ReadTreeItemNames("Bookmark", 3).empty());
    table.AddRow(CVariant("long"), 3);
    // One row that is three cells wide makes the whole two-column read come back empty, not just
    // that row.
    EXPECT_TRUE(ReadTreeItemNames("Bookmark", 2).empty());
}

} // namespace
