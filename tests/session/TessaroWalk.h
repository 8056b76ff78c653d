// The session walk of the chart program (see TessaroWalk.cpp).
#pragma once

#include "ListReading.h"
#include "Walk.h"

#include <ctime>
#include <map>
#include <optional>
#include <set>

namespace session {

class TessaroWalk : public Walk {
public:
    explicit TessaroWalk(const Options& options);

protected:
    bool Prepare() override;
    bool Step() override;
    bool Finish() override;
    Window MainWindow() override { return m_frame.id; }
    // One chosen action and its own checks, before the checks of what the
    // screen shows after every action.
    bool Act();

private:
    // What the list shows for a tree node.
    enum class View { kNothing, kBrands, kGroups };
    struct Node {
        std::string label;
        View view;
        bool group; // a top-level node
    };

    // The chart's scroll bar as the screen shows it: the trough's span and
    // the thumb in it, on the bar's middle row.
    struct ScrollBar {
        bool shown = false;
        int y = 0, left = 0, right = 0;      // the whole bar, right exclusive
        int troughLeft = 0, troughRight = 0; // between the arrow buttons
        int thumbLeft = 0, thumbRight = 0;   // right exclusive
        // What contradicts the walk's model: no thumb on a shown bar, a
        // trough as dark as a thumb, or a bar hidden that must show.
        std::string problem;
        int Middle() const { return (thumbLeft + thumbRight) / 2; }
    };

    static std::vector<Node> StartNodes();
    bool ReadSampleData();
    bool WriteUserFolder();
    // Starts the program on the run's folders and waits for its frame and
    // the start-up box.
    bool StartProgram();
    // 終了 and what it must leave behind: exit code 1 and a written
    // settings document holding the session's nodes.
    bool Quit();
    bool FindFrame();
    bool ModalOpen(std::string* name = nullptr);
    bool WaitModal(bool open, int milliseconds);
    std::optional<Client> FindClientNamed(const std::string& name);
    void Locate(const Image& screen);
    Rect ListStrip() const;
    bool ListReadable();
    bool ListUnread();
    std::vector<std::pair<int, int>> ListRows(const Image& screen) const;
    SelectedRow ListSelection(const Image& screen) const;
    bool ChartChanged(const Image& a, const Image& b, const Rect& chart,
                      const std::vector<Rect>& masks, int* compared) const;
    bool ExpectChartChange(const std::string& why, std::vector<Rect>& seen);
    int CandleColumns(const Image& screen, const std::vector<Rect>& over) const;
    // The runs of screen columns from left to right (exclusive) that show a
    // candle body's fill where no other window lies over the chart, each as
    // its first column and the one after its last.
    std::vector<std::pair<int, int>> BodyRuns(const Image& screen, int left, int right,
                                              const std::vector<Rect>& over) const;
    // Bars in the chart where no other window lies over it: not a message.
    bool ChartHasBars(const Image& screen);
    // Whether the chart shows a brand with bars, as far as the session knows.
    bool ChartShouldHaveBars() const;
    bool CheckCandlesShown();
    // Where the chart at `chart` (its window's inside on the screen) stands
    // its candles, and whether it fills their bodies, by the walk's view and
    // the bars it knows (CandleArea, BodiesFilled).
    Rect CandlesOf(const Rect& chart) const;
    bool BodiesFilledIn(const Rect& chart) const;
    // Other windows over a quarter or more of the chart's last place.
    bool ChartCovered();
    // The fewest bars the chart's series holds, by the sample's price file
    // and the time frame; -1 when the charted brand is not known.
    int BarsAtLeast() const;
    // The charted brand has more bars than the view holds.
    bool ScrollBarMustShow() const;
    // The tree's rows, without the scroll bar GTK lays over its bottom edge.
    std::vector<std::pair<int, int>> TreeRows(const Image& screen) const;
    // The up-candle bodies in the chart show the session's colour and none
    // shows the colour before it.
    bool CheckUpColour(const std::string& when);
    // The scroll bar, when the chart, the whole bar and its row are uncovered.
    std::optional<ScrollBar> ReadScrollBar(const Image& screen);
    // The scroll bar of m_after, grabbed again for a while when it shows a
    // problem; false when the problem stays (the run has failed).
    bool ReadScrollBarNow(std::optional<ScrollBar>& bar);
    bool AfterScroll(const std::optional<ScrollBar>& now);
    // The most pixels of the trough one scroll position can take.
    int PositionWidthAtMost(const ScrollBar& bar) const;
    bool CheckThumbAtEnd();
    // The screen columns of the view's bars, left to right.
    std::vector<int> BarColumns(const Image& screen, const ScrollBar& bar,
                                const std::vector<Rect>& over) const;
    // The candle colour at each bar's place ('U', 'D', or '?' where none shows).
    std::string CandleSlots(const Image& screen, const ScrollBar& bar,
                            const std::vector<Rect>& over) const;
    // How many of those places show a candle where one stands: see OpenSlots.
    int SlotsOpen(const Image& screen, const ScrollBar& bar, const std::vector<Rect>& over) const;
    bool PricePanePoint(int& x, int& y);
    bool InPricePane(int x, int y) const;
    void FocusFrame();
    // Waits up to 20 s for the keyboard to be in `window`, as the window
    // manager hands it over after a click; false when it did not come.
    bool AwaitKeyboard(Window window);
    // A click on a window's title bar where no other window lies over it;
    // false when none of the tried points is free.
    bool ClickTitleBar(const Client& window);
    void Menu(const std::string& menuKey, const std::vector<std::string>& keys);
    // ファイル opened by a click on the menu bar, then a click on its item
    // that far down the menu.
    void FileMenuByMouse(int item);
    // Waits for a menu that was not among `before`; fails the run without one.
    bool MenuShown(const std::vector<Rect>& before, const std::string& how);
    // A menu on the screen that is not among `before`.
    std::optional<Rect> NewMenu(const std::vector<Rect>& before);
    bool Tool(int x);
    std::string IndicatorsText() const;
    bool IchimokuOn() const;

    bool Idle(const std::string& why);
    bool CloseBox(const std::string& name);
    bool ListClick();
    bool ListKey();
    bool AfterListMove(const SelectedRow& was, std::vector<Rect>& seen);
    bool TreeClick();
    bool CodeBox();
    bool CodeBoxKeys(int x, int y);
    bool TimeFrame();
    bool Zoom();
    bool ChartMove();
    bool ChartClick();
    bool ChartDrag();
    bool ScrollTrough();
    bool ScrollDrag();
    bool DateClick();
    bool RightClick();
    bool ToggleIndicator();
    bool OpenPrintDialog();
    bool PrintToFile();
    bool PrintFromOtherWindow();
    bool PrintCancel();
    bool PrintDialogPreview();
    bool PreviewToggle(bool byMouse = false);
    bool PreviewRound();
    bool CandlesShowColours(int most) const;
    bool CheckPreviewShown(bool chartHadBars);
    double ChartBackShare(const Image& screen);
    bool CheckChartBack();
    // The settings dialog opened through the menu, or nullopt after a failure.
    std::optional<Client> OpenSettings();
    // Closes it: 0 OK, 1 キャンセル (both by their buttons), else Escape.
    bool CloseSettings(const Client& dialog, int way);
    bool Settings();
    bool SettingsColour();
    bool Restart();
    // Opens a top-level group of the tree in the model: its children follow it.
    void ShowGroup(const std::string& group);
    bool NewNode(bool screening);
    bool Screening();
    bool Layout();
    // ウィンドウ → kLayouts[i], waited for until it is drawn.
    void ChooseLayout(int i);
    std::optional<Client> TrainingWindow();
    // Where a control of the simulator lies (its offset from the window's
    // corner); false without the simulator or with another window over it.
    bool TrainingControl(const int (&at)[2], int& x, int& y);
    bool TrainingOpen();
    bool TrainingDate();
    bool TrainingStep();
    bool TrainingClose();

    Client m_frame;
    Rect m_chart, m_list, m_tree;
    Rect m_chartShown;       // where the chart was last seen whole
    double m_backShare = -1; // its background's share before a preview
    std::vector<std::string> m_codes;
    std::map<std::string, int> m_firstDates;              // of each brand's daily bars
    std::map<std::string, std::vector<int>> m_tradedDays; // days with a close
    uint32_t m_upBody;                                    // as the chart draws it now
    int m_hits = -1;                                      // the session's screening's hits
    std::string m_hitsExpression;
    std::string m_iniPath;
    time_t m_startTime = 0, m_iniWritten = 0;

    // What the session has made the program show.
    std::vector<Node> m_nodes;
    int m_treeSelected = 1;           // 指数, the tree's default
    bool m_chartFollowsList = false;  // the chart shows the selected list row's brand
    std::string m_chartCode = "1001"; // empty when not known
    int m_timeFrame = 0;
    int m_layout = 2; // of kLayouts: トップリスト, the program's first, kept over a restart
    int m_zoom = 4;   // the zoom trackbar: 25 bars a step
    bool m_scrolled = false;       // the view may not be at the newest bars
    bool m_unknownCharted = false; // the chart may still show the unknown code's message
    bool m_preview = false;
    bool m_listFocused = false;
    std::set<int> m_indicators;
    std::vector<std::string> m_screenings, m_bookmarks;
    std::set<std::string> m_groupsShown; // the top-level nodes whose children are rows
    bool m_restarted = false;
    bool m_training = false, m_trainingDate = false;
    int m_steps = 0;
};

} // namespace session
