// The printed page and the print preview: one page in the orientation of the
// printer settings, checked as a PDF file with pdfinfo, and the preview that
// takes the place of the frame's client window and gives it back.
#include "../library/CommandOutput.h"
#include "../chart/OverlayFixture.h"
#include "app/ChartPrinter.h"
#include "app/ChartPrintout.h"
#include "app/PrintPreview.h"
#include "chart/CandleHighLow.h"
#include "chart/CandleMA.h"
#include "chart/CandleValuePane.h"
#include "chart/IndicatorCommands.h"
#include "core/ChartLoader.h"
#include "core/Margin.h"
#include "platform/ui.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include <gtk/gtk.h>
#include <wx/dcprint.h>
#include <wx/gtk/print.h>


namespace {

struct PdfFacts {
    int pages = 0;
    double width = 0; // of the first page, in points
    double height = 0;
    std::string text; // without blanks: a stretched page spaces its letters
};

PdfFacts ReadPdf(const std::string& path) {
    PdfFacts facts;
    const std::string info = CommandOutput("pdfinfo '" + path + "'");
    if (size_t at = info.find("Pages:"); at != std::string::npos)
        facts.pages = LeadingInt(info.substr(at + 6));
    if (size_t at = info.find("Page size:"); at != std::string::npos) {
        const std::string size = info.substr(at + 10);
        facts.width = LeadingDouble(size);
        facts.height = LeadingDouble(size.substr(size.find(" x ") + 3));
    }
    for (char c : CommandOutput("pdftotext '" + path + "' -"))
        if (c != ' ' && c != '\n') facts.text += c;
    return facts;
}

struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax;
};

// Every word of the PDF's first page and where it lies, in points.
std::vector<Word> WordsOf(const std::string& path) {
    std::vector<Word> words;
    const std::string html = CommandOutput("pdftotext -bbox '" + path + "' -");
    for (size_t at = html.find("<word "); at != std::string::npos;
         at = html.find("<word ", at + 1)) {
        Word word;
        auto attribute = [&](const char* name) {
            const size_t p = html.find(std::string(name) + "=\"", at);
            return std::atof(html.c_str() + p + std::strlen(name) + 2);
        };
        word.xMin = attribute("xMin");
        word.yMin = attribute("yMin");
        word.xMax = attribute("xMax");
        word.yMax = attribute("yMax");
        const size_t open = html.find('>', at) + 1;
        word.text = html.substr(open, html.find("</word>", open) - open);
        words.push_back(word);
    }
    return words;
}

// A print job as the print dialog starts it, without the dialog: wx's own
// GTK printer begins the job and draws the page (its printer DC, the page's
// scale for the resolution chosen) onto GTK's page, exported to a PDF file.
struct GtkJob {
    wxGtkPrinter* printer;
    wxPrintout* printout;
};

void BeginGtkJob(GtkPrintOperation* operation, GtkPrintContext* context, gpointer job) {
    static_cast<GtkJob*>(job)->printer->BeginPrint(static_cast<GtkJob*>(job)->printout, operation,
                                                   context);
}

void DrawGtkPage(GtkPrintOperation* operation, GtkPrintContext* context, int page, gpointer job) {
    static_cast<GtkJob*>(job)->printer->DrawPage(static_cast<GtkJob*>(job)->printout, operation,
                                                 context, page);
}

void EndGtkJob(GtkPrintOperation*, GtkPrintContext*, gpointer job) {
    static_cast<GtkJob*>(job)->printout->OnEndPrinting();
}

void PrintThroughGtk(CChartPrintout& printout, const wxPrintData& data, const std::string& path) {
    wxPrintDialogData dialogData(data);
    wxGtkPrinter printer(&dialogData);
    GtkJob job{&printer, &printout};
    GtkPrintOperation* operation = gtk_print_operation_new();
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_operation_set_print_settings(operation, settings);
    GtkPageSetup* setup = gtk_page_setup_new();
    gtk_page_setup_set_orientation(setup, data.GetOrientation() == wxLANDSCAPE
                                              ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                              : GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_print_operation_set_default_page_setup(operation, setup);
    gtk_print_operation_set_export_filename(operation, path.c_str());
    g_signal_connect(operation, "begin-print", G_CALLBACK(BeginGtkJob), &job);
    g_signal_connect(operation, "draw-page", G_CALLBACK(DrawGtkPage), &job);
    g_signal_connect(operation, "end-print", G_CALLBACK(EndGtkJob), &job);
    gtk_print_operation_run(operation, GTK_PRINT_OPERATION_ACTION_EXPORT, nullptr, nullptr);
    g_object_unref(setup);
    g_object_unref(settings);
    g_object_unref(operation);
}

// The box around everything drawn on the PDF's first page, in points.
struct Box {
    double left = 1e9, top = 1e9, right = -1, bottom = -1;
};

// The PDF's first page as pdftoppm renders it at dpi, in colour or (with
// "-gray" among the options) in grey.
wxImage RenderPdf(const std::string& path, int dpi, const std::string& options) {
    CommandOutput("pdftoppm -r " + std::to_string(dpi) + " " + options + " -singlefile '" + path +
                  "' '" + path + "'");
    const bool grey = options.find("-gray") != std::string::npos;
    std::ifstream file(path + (grey ? ".pgm" : ".ppm"), std::ios::binary);
    const std::string picture{std::istreambuf_iterator<char>(file), {}};
    int width = 0, height = 0, maxValue = 0, read = 0;
    const int channels = grey ? 1 : 3;
    if (std::sscanf(picture.c_str(), grey ? "P5 %d %d %d%n" : "P6 %d %d %d%n", &width, &height,
                    &maxValue, &read) != 3 ||
        picture.size() < static_cast<size_t>(read + 1 + width * height * channels))
        return wxImage();
    const auto* pixels = reinterpret_cast<const unsigned char*>(picture.data()) + read + 1;
    wxImage image(width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = pixels + (y * width + x) * channels;
            image.SetRGB(x, y, p[0], p[grey ? 0 : 1], p[grey ? 0 : 2]);
        }
    return image;
}

// The box around the pixels darker than light grey, in points at dpi, of
// the picture's top `rows` and left `columns` (shares of its size).
Box InkOf(const wxImage& image, int dpi, double rows = 1, double columns = 1) {
    Box box;
    for (int y = 0; y < image.GetHeight() * rows; ++y)
        for (int x = 0; x < image.GetWidth() * columns; ++x)
            if ((image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y)) / 3 < 200) {
                box.left = std::min(box.left, x * 72.0 / dpi);
                box.top = std::min(box.top, y * 72.0 / dpi);
                box.right = std::max(box.right, (x + 1) * 72.0 / dpi);
                box.bottom = std::max(box.bottom, (y + 1) * 72.0 / dpi);
            }
    return box;
}

Box InkOf(const std::string& path, double rows = 1, double columns = 1) {
    const int dpi = 36;
    return InkOf(RenderPdf(path, dpi, "-gray"), dpi, rows, columns);
}

// Answers the print dialog, once it shows, as a click on one of its buttons.
struct DialogAnswer {
    int response;
    bool given = false;
};

gboolean AnswerPrintDialog(gpointer answer) {
    auto* self = static_cast<DialogAnswer*>(answer);
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (std::string(G_OBJECT_TYPE_NAME(w->data)) == "GtkPrintUnixDialog" &&
            gtk_widget_get_visible(GTK_WIDGET(w->data)) && !self->given) {
            gtk_dialog_response(GTK_DIALOG(w->data), self->response);
            self->given = true;
        }
    g_list_free(windows);
    return self->given ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

int CountPixels(const wxImage& image, unsigned char r, unsigned char g, unsigned char b) {
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count +=
                image.GetRed(x, y) == r && image.GetGreen(x, y) == g && image.GetBlue(x, y) == b;
    return count;
}

int ColourAt(const wxImage& image, int x, int y) {
    return image.GetRed(x, y) | image.GetGreen(x, y) << 8 | image.GetBlue(x, y) << 16;
}

// Whether two colours (0x00BBGGRR) differ by at most 3 in every channel, as
// the same colour may come back from a PDF renderer.
bool IsNear(int a, int b) {
    for (int shift : {0, 8, 16})
        if (std::abs((a >> shift & 0xFF) - (b >> shift & 0xFF)) > 3) return false;
    return true;
}

// How many pixels of each colour a picture holds.
struct Colours {
    std::map<int, int> counts;
    double pixels = 0;

    // The share of the pixels that show the colour.
    double Share(int colour) const {
        int count = 0;
        for (const auto& [shown, n] : counts)
            if (IsNear(shown, colour)) count += n;
        return count / pixels;
    }
};

Colours ColoursOf(const wxImage& image) {
    Colours colours;
    colours.pixels = static_cast<double>(image.GetWidth()) * image.GetHeight();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            ++colours.counts[ColourAt(image, x, y)];
    return colours;
}

// The colours that cover at least `share` of the picture's pixels and no
// pixel of `bare`: what the plug-ins added to the chart, their lines and
// fills drawn unsmoothed (a smoothed text spreads over many shades instead).
std::vector<int> ColoursAdded(const Colours& picture, const Colours& bare, double share) {
    std::vector<int> added;
    for (const auto& [colour, count] : picture.counts)
        if (count >= share * picture.pixels && !bare.counts.count(colour)) added.push_back(colour);
    return added;
}

// The candle bodies of a picture: the shares of its pixels in the rising
// and in the falling body colour, and the box around them in shares of the
// picture's width and height.
struct Bodies {
    double rising = 0;
    double falling = 0;
    Box box;
};

Bodies BodiesOf(const wxImage& image, int risingColour, int fallingColour) {
    Bodies bodies;
    int rising = 0, falling = 0;
    const double width = image.GetWidth(), height = image.GetHeight();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const int colour = ColourAt(image, x, y);
            const bool up = IsNear(colour, risingColour);
            if (!up && !IsNear(colour, fallingColour)) continue;
            ++(up ? rising : falling);
            bodies.box.left = std::min(bodies.box.left, x / width);
            bodies.box.top = std::min(bodies.box.top, y / height);
            bodies.box.right = std::max(bodies.box.right, (x + 1) / width);
            bodies.box.bottom = std::max(bodies.box.bottom, (y + 1) / height);
        }
    bodies.rising = rising / (width * height);
    bodies.falling = falling / (width * height);
    return bodies;
}

// Text as pdftotext gives it, without blanks.
std::string PdfText(const String& text) {
    std::string utf8;
    for (char c : std::string(platform::ui::ToWx(text).utf8_str()))
        if (c != ' ') utf8 += c;
    return utf8;
}

class PrintTest : public ChartWindowTest {
protected:
    void SetUp() override {
        ChartWindowTest::SetUp();
        WritePrices("1301", RisingBars(20230104, 300));
        ShowBrand("1301");
    }
};

// The page holds the whole chart, stretched over the paper, with every label
// whole: for both orientations and the resolutions the dialog offers.
TEST_F(PrintTest, GtksPrintJobStretchesTheChartOverThePage) {
    struct Case {
        wxPrintOrientation orientation;
        int quality; // a wxPrintQuality or dots per inch
        double width;
        double height;
    } const cases[] = {{wxLANDSCAPE, wxPRINT_QUALITY_HIGH, 842, 595},
                       {wxLANDSCAPE, 300, 842, 595},
                       {wxPORTRAIT, wxPRINT_QUALITY_MEDIUM, 595, 842},
                       {wxPORTRAIT, 300, 595, 842}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orientation << " " << c.quality);
        wxPrintData data;
        data.SetOrientation(c.orientation);
        data.SetQuality(c.quality);
        const std::string path = m_folder.File("gtk.pdf");
        CChartPrintout printout(*m_chart);
        PrintThroughGtk(printout, data, path);
        const PdfFacts pdf = ReadPdf(path);
        ASSERT_EQ(1, pdf.pages);
        EXPECT_NEAR(c.width, pdf.width, 1);
        EXPECT_NEAR(c.height, pdf.height, 1);

        const Box ink = InkOf(path);
        EXPECT_GE(ink.right - ink.left, 0.9 * c.width);
        EXPECT_GE(ink.bottom - ink.top, 0.9 * c.height);
        // Nothing runs into the paper's edges, where it would be cut.
        EXPECT_GT(ink.left, 1);
        EXPECT_LT(ink.right, c.width - 1);
        EXPECT_LT(ink.bottom, c.height - 1);

        const std::vector<Word> words = WordsOf(path);
        auto find = [&](const String& text) {
            for (const Word& word : words)
                if (word.text == text) return &word;
            return static_cast<const Word*>(nullptr);
        };
        const Word* title = find("1301");
        ASSERT_TRUE(title);
        double titleRight = title->xMax; // the title is the code and the names after it
        for (const Word& word : words)
            if (std::abs(word.yMin - title->yMin) < 1) titleRight = std::max(titleRight, word.xMax);
        EXPECT_NEAR((title->xMin + titleRight) / 2, c.width / 2, 0.05 * c.width);
        // Every label the screen shows is one word on the page.
        double rightmostPrice = 0;
        const CDayRecord& newest = m_chart->GetSeries()->back();
        for (double price : m_chart->GetView().PriceLines()) {
            const Word* label = find(newest.FormatPrice(price, true));
            EXPECT_TRUE(label) << newest.FormatPrice(price, true);
            if (label) rightmostPrice = std::max(rightmostPrice, label->xMax);
        }
        EXPECT_GT(rightmostPrice, 0.85 * c.width);
        const std::vector<CDateLabel> dates = m_chart->GetView().DateLabels();
        EXPECT_GE(dates.size(), 3u);
        for (const CDateLabel& date : dates) {
            const Word* label = find(date.text);
            EXPECT_TRUE(label) << date.text;
            if (label) EXPECT_GT(label->yMin, 0.85 * c.height) << date.text;
        }
    }
}

// The preview is the printed page: the same drawing over the same paper, the
// price labels whole inside it.
TEST_F(PrintTest, PreviewShowsWhatThePrintedPageHolds) {
    // Five-digit prices, whose labels fill their column.
    WritePrices("1301", BusinessBars(20230104, 300, [](int i) {
                    const double base = 39000 + 10 * i;
                    return Bar(CDate(), base, base + 80, base - 60, base + 40);
                }));
    ShowBrand("1301");
    for (const wxSize client : {wxSize(600, 400), wxSize(1500, 1000), wxSize(1330, 430)})
        for (wxPrintOrientation orientation : {wxLANDSCAPE, wxPORTRAIT}) {
            m_chart->SetClientSize(client);
            m_chart->OnSize(client.x, client.y);
            SCOPED_TRACE(testing::Message()
                         << (orientation == wxLANDSCAPE ? "landscape " : "portrait ") << client.x);
            CChartPrinter printer;
            wxPrintData data = printer.GetPrintData();
            data.SetOrientation(orientation);
            printer.SetPrintData(data);
            const std::string path = m_folder.File("paper.pdf");
            CChartPrintout printout(*m_chart);
            PrintThroughGtk(printout, printer.GetPrintData(), path);
            const Box paper = InkOf(path);
            const PdfFacts pdf = ReadPdf(path);

            const int dpi = 96; // as the preview window draws it
            const wxImage preview = printer.RenderPage(*m_chart, dpi).ConvertToImage();
            ASSERT_TRUE(preview.IsOk());
            EXPECT_NEAR(pdf.width, preview.GetWidth() * 72.0 / dpi, 2);
            EXPECT_NEAR(pdf.height, preview.GetHeight() * 72.0 / dpi, 2);
            const Box shown = InkOf(preview, dpi);
            const double near = 0.01 * std::max(pdf.width, pdf.height);
            EXPECT_NEAR(paper.left, shown.left, near);
            EXPECT_NEAR(paper.top, shown.top, near);
            EXPECT_NEAR(paper.right, shown.right, near);
            EXPECT_NEAR(paper.bottom, shown.bottom, near);
            // The title, above the plot and left of the price labels, as wide
            // as on paper and as on the screen scaled evenly with the page.
            const CPaneLayout& layout = m_chart->GetView().Layout();
            const double titleRows = (layout.priceBottom - layout.priceHeight - 3.0) / client.y;
            const double plotColumns = double(m_chart->GetView().PlotRight()) / client.x;
            const Box paperTitle = InkOf(path, titleRows, plotColumns);
            const Box shownTitle = InkOf(preview, dpi, titleRows, plotColumns);
            EXPECT_NEAR(paperTitle.left, shownTitle.left, near);
            EXPECT_NEAR(paperTitle.right, shownTitle.right, near);
            wxBitmap screen(client);
            {
                wxMemoryDC dc(screen);
                m_chart->DoPaint(dc, false);
            }
            const Box screenTitle = InkOf(screen.ConvertToImage(), 72, titleRows, plotColumns);
            const double even = std::min(pdf.width / client.x, pdf.height / client.y);
            EXPECT_NEAR((screenTitle.right - screenTitle.left) * even,
                        shownTitle.right - shownTitle.left,
                        0.2 * (screenTitle.right - screenTitle.left) * even);
            // Nothing runs into the paper's edge, where a label would be cut.
            EXPECT_LT(shown.right, pdf.width - 2);
            EXPECT_LT(shown.bottom, pdf.height - 2);
        }
}

// Bars that wave by some 15 percent around 1000, every third one falling:
// swings for the high and low labels and the trend lines, and bodies of both
// colours for the page.
CChart WavingBars(int count) {
    return BusinessBars(20230104, count, [](int i) {
        const double middle = 1000 + 80 * std::sin(i / 8.0) + 0.3 * i;
        const double body = i % 3 == 0 ? -5 : 5;
        CDayRecord bar = Bar(CDate(), middle - body, middle + 9, middle - 9, middle + body);
        bar.volume = 1000 + (i * 53 % 17) * 100;
        return bar;
    });
}

// A chart as large as on a 1600 x 1000 screen, over waving bars with weekly
// margin balances, so that every plug-in has something to draw.
class PluginPrintTest : public PrintTest {
protected:
    const wxSize kClient{1500, 900};

    void SetUp() override {
        PrintTest::SetUp();
        platform::fs::MakeDirectory(m_folder.File("margin"));
        m_pool.marginFolder = m_folder.File("margin");
        const CChart bars = WavingBars(300);
        WritePrices("1301", bars);
        std::string margins;
        for (size_t i = 4; i < bars.size(); i += 5)
            AppendMarginRecord(margins, {bars[i].date, 800.0 + i, 300.0 + i % 40 * 5});
        ASSERT_TRUE(platform::fs::WriteFileAtomic(m_folder.File("margin/mg1301.dat"), margins));
        m_pool.ClearMargin("1301");
        ShowBrand("1301");
        m_chart->SetClientSize(kClient);
        m_chart->OnSize(kClient.x, kClient.y);
    }

    void TearDown() override {
        for (const IndicatorCommand* entry = IndicatorCommandTable(); entry->command; ++entry)
            m_chart->RemovePlugin(entry->plugin);
        PrintTest::TearDown();
        m_pool.marginFolder.clear();
    }

    // The chart as the screen shows it.
    wxImage Screen() {
        wxBitmap screen(kClient);
        {
            wxMemoryDC dc(screen);
            m_chart->DoPaint(dc, false);
        }
        return screen.ConvertToImage();
    }
};

// Each overlay and pane alone, and all of them at once: the printed page and
// the preview hold what the screen shows, stretched over the page: the title,
// the candles across the whole plot, every legend and high and low figure,
// and every colour the plug-ins add to the chart.
TEST_F(PluginPrintTest, PageAndPreviewHoldTheScreensChartWithEveryPlugin) {
    const Colours bare = ColoursOf(Screen());
    const int rising = ChartSection().Get("CR_Yosen", 255).ToInt();
    const int falling = ChartSection().Get("CR_Insen", 16711680).ToInt();
    std::vector<std::vector<CCandlePlugin*>> cases;
    std::vector<CCandlePlugin*> all;
    for (const IndicatorCommand* entry = IndicatorCommandTable(); entry->command; ++entry) {
        cases.push_back({entry->plugin});
        all.push_back(entry->plugin);
    }
    cases.push_back(all);
    CChartPrinter printer;
    for (const std::vector<CCandlePlugin*>& plugins : cases) {
        SCOPED_TRACE(plugins.size() == 1 ? PdfText(plugins[0]->GetName()) : "all");
        for (CCandlePlugin* plugin : plugins)
            m_chart->AddPlugin(plugin);
        m_chart->UpdateView(false);
        const wxImage screen = Screen();
        const Bodies shownBodies = BodiesOf(screen, rising, falling);
        ASSERT_GT(shownBodies.rising, 0);
        ASSERT_GT(shownBodies.falling, 0);
        const Colours shown = ColoursOf(screen);
        const std::vector<int> added = ColoursAdded(shown, bare, 0.0005);
        std::vector<std::string> texts;
        for (CCandlePlugin* plugin : plugins) {
            if (const auto* pane = dynamic_cast<const CCandleValuePane*>(plugin))
                for (const CCandleIndicator::LegendEntry& entry : pane->GetLegend())
                    texts.push_back(PdfText(entry.label));
            if (plugin == &CCandleHighLow::GetInstance())
                for (const CCandleHighLow::Label& label : CCandleHighLow::GetInstance().FindLabels(
                         *m_chart->GetSeries(), m_chart->GetView()))
                    texts.push_back(PdfText(label.text));
        }
        EXPECT_FALSE(added.empty() && texts.empty()) << "nothing of the plug-ins to look for";

        const std::string path = m_folder.File("plugins.pdf");
        CChartPrintout printout(*m_chart);
        PrintThroughGtk(printout, printer.GetPrintData(), path);
        const PdfFacts pdf = ReadPdf(path);
        ASSERT_EQ(1, pdf.pages);
        bool titled = false;
        for (const Word& word : WordsOf(path))
            titled |= word.text == "1301" && word.yMax < 0.1 * pdf.height;
        EXPECT_TRUE(titled);
        for (const std::string& text : texts)
            EXPECT_NE(std::string::npos, pdf.text.find(text)) << text;

        const struct {
            const char* name;
            wxImage picture;
        } pictures[] = {{"paper", RenderPdf(path, 100, "-aa no -aaVector no")},
                        {"preview", printer.RenderPage(*m_chart, 96).ConvertToImage()}};
        for (const auto& [name, picture] : pictures) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(picture.IsOk());
            // The client area over the printable area: the same shares of the
            // page as of the screen, within the paper's margins.
            const Bodies bodies = BodiesOf(picture, rising, falling);
            EXPECT_NEAR(shownBodies.box.left, bodies.box.left, 0.05);
            EXPECT_NEAR(shownBodies.box.top, bodies.box.top, 0.05);
            EXPECT_NEAR(shownBodies.box.right, bodies.box.right, 0.05);
            EXPECT_NEAR(shownBodies.box.bottom, bodies.box.bottom, 0.05);
            EXPECT_GT(bodies.rising, 0.6 * shownBodies.rising);
            EXPECT_LT(bodies.rising, 1.5 * shownBodies.rising);
            EXPECT_GT(bodies.falling, 0.6 * shownBodies.falling);
            EXPECT_LT(bodies.falling, 1.5 * shownBodies.falling);
            const Colours printed = ColoursOf(picture);
            for (int colour : added)
                EXPECT_GT(printed.Share(colour), 0.3 * shown.Share(colour))
                    << std::hex << colour << " of " << shown.Share(colour);
        }
        for (CCandlePlugin* plugin : plugins)
            m_chart->RemovePlugin(plugin);
    }
}

// The hand-drawn lines on the screen, the printed page and the preview,
// drawn over an overlay, after its clip.
class HandLinePrintTest : public OverlayTest {
protected:
    // A mouse event as the window gets it from the toolkit.
    void Mouse(wxEventType type, const wxPoint& at) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(m_chart);
        m_chart->GetEventHandler()->ProcessEvent(event);
    }

    // How many pixels of the screen, the page and the preview show the colour.
    std::vector<std::pair<const char*, int>> PixelsShowing(int colour) {
        const std::string path = m_folder.File("lines.pdf");
        CChartPrinter printer;
        CChartPrintout printout(*m_chart);
        PrintThroughGtk(printout, printer.GetPrintData(), path);
        const std::pair<const char*, wxImage> pictures[] = {
            {"screen", Paint()},
            {"paper", RenderPdf(path, 100, "")},
            {"preview", printer.RenderPage(*m_chart, 96).ConvertToImage()}};
        std::vector<std::pair<const char*, int>> counts;
        for (const auto& [name, picture] : pictures) {
            int count = 0;
            for (int y = 0; y < picture.GetHeight(); ++y)
                for (int x = 0; x < picture.GetWidth(); ++x)
                    count += Shows(ColourAt(picture, x, y), colour);
            counts.push_back({name, count});
        }
        return counts;
    }
};

// A click without a drag stores a line of no length, which leaves no dot;
// a drag draws its line on all three.
TEST_F(HandLinePrintTest, AClickWithoutADragLeavesNoDot) {
    Show(RisingBars(20230104, 300), {&CCandleMA::GetInstance()});
    const int colour = ChartSection().Get("CR_TrendLine", 65460).ToInt();
    const wxPoint at(150, 60); // inside the price pane, clear of the candles
    Mouse(wxEVT_MOTION, at);
    Mouse(wxEVT_LEFT_DOWN, at);
    Mouse(wxEVT_LEFT_UP, at);
    ASSERT_EQ(1u, m_chart->GetSegments().size());
    for (const auto& [name, count] : PixelsShowing(colour))
        EXPECT_EQ(0, count) << name;

    Mouse(wxEVT_LEFT_DOWN, {150, 60});
    Mouse(wxEVT_MOTION, {250, 100});
    Mouse(wxEVT_LEFT_UP, {350, 140});
    ASSERT_EQ(2u, m_chart->GetSegments().size());
    for (const auto& [name, count] : PixelsShowing(colour))
        EXPECT_GT(count, 150) << name;
}

// The dialog's own preview button asks for the program's preview (GTK's
// would write a temporary PDF file for an outside viewer); cancel prints
// nothing. Either way the dialog starts in the settings' orientation.
TEST_F(PrintTest, PrintDialogsPreviewButtonAsksForTheProgramsPreview) {
    struct Case {
        int response;
        bool previewAsked;
    } const cases[] = {{GTK_RESPONSE_APPLY, true}, {GTK_RESPONSE_CANCEL, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.response);
        CChartPrinter printer;
        DialogAnswer answer{c.response};
        g_timeout_add(100, AnswerPrintDialog, &answer);
        EXPECT_EQ(c.previewAsked, printer.Print(m_frame, *m_chart));
        EXPECT_TRUE(answer.given);
        EXPECT_EQ(wxLANDSCAPE, printer.GetPrintData().GetOrientation());
    }
}

TEST_F(PrintTest, PreviewTakesTheClientsPlaceAndGivesItBack) {
    CChartPrinter printer;
    CPrintPreview preview;
    wxWindow* client = m_chart;
    ASSERT_TRUE(preview.Toggle(m_frame, client, printer, *m_chart));
    ASSERT_TRUE(preview.IsShown());
    EXPECT_EQ(preview.GetWindow(), client);
    EXPECT_EQ(m_frame, client->GetParent());
    EXPECT_TRUE(client->IsShown());
    EXPECT_FALSE(m_chart->IsShown());
    // The page: white paper with the chart's red rising candles on it.
    const wxImage page = preview.GetPage().ConvertToImage();
    ASSERT_TRUE(page.IsOk());
    EXPECT_GT(page.GetWidth(), page.GetHeight());
    EXPECT_EQ(0xFFFFFF, PixelRef(page, 2, 2));
    EXPECT_GT(CountPixels(page, 255, 0, 0), 100);
    client->Update(); // paints without a fault

    ASSERT_TRUE(preview.Toggle(m_frame, client, printer, *m_chart));
    EXPECT_FALSE(preview.IsShown());
    EXPECT_EQ(m_chart, client);
    EXPECT_TRUE(m_chart->IsShown());
    EXPECT_EQ(nullptr, preview.GetWindow());
    EXPECT_FALSE(preview.GetPage().IsOk());
    wxTheApp->ProcessIdle(); // deletes the preview window
    EXPECT_EQ(1u, m_frame->GetChildren().GetCount());
}

} // namespace
