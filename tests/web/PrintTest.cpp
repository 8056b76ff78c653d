// The printed page and the print preview: one page in the orientation of the
// printer settings, checked as a PDF file with pdfinfo, and the preview that
// takes the place of the frame's client window and gives it back.
#include "../library/CommandOutput.h"
#include "../chart/ChartFixture.h"
#include "app/ChartPrinter.h"
#include "app/ChartPrintout.h"
#include "app/PrintPreview.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtk/gtk.h>
#include <wx/dcprint.h>
#include <wx/gtk/print.h>

#include <wx/dcgraph.h>
#include <wx/graphics.h>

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

// Runs the printout as the print job does, onto a PDF file whose pages have
// the paper's size (tenths of a millimetre) in points.
void PrintToPdf(wxPrintout& printout, const wxSize& paper, const std::string& path) {
    const wxSize points(wxRound(paper.x * 72 / 254.0), wxRound(paper.y * 72 / 254.0));
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), points.x, points.y);
    cairo_t* cr = cairo_create(surface);
    {
        wxGCDC dc(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cr));
        printout.SetDC(&dc);
        printout.SetPageSizePixels(points.x, points.y);
        printout.SetPPIPrinter(72, 72);
        printout.OnPreparePrinting();
        int minPage, maxPage, from, to;
        printout.GetPageInfo(&minPage, &maxPage, &from, &to);
        printout.OnBeginPrinting();
        if (printout.OnBeginDocument(from, to)) {
            for (int page = from; page <= to && printout.HasPage(page); ++page) {
                if (!printout.OnPrintPage(page)) break;
                cairo_show_page(cr);
            }
            printout.OnEndDocument();
        }
        printout.OnEndPrinting();
        printout.SetDC(nullptr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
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

CChartPrintout* g_printout = nullptr;

// One page as GTK's print job draws it: wx's printer DC over the job's
// context, which the print dialog's "print to file" gives too.
void DrawGtkPage(GtkPrintOperation*, GtkPrintContext* context, int, gpointer) {
    wxPrintData data;
    data.SetOrientation(wxLANDSCAPE);
    static_cast<wxGtkPrintNativeData*>(data.GetNativeData())->SetPrintContext(context);
    wxPrinterDC dc(data);
    g_printout->SetDC(&dc);
    const wxSize ppi = dc.GetPPI();
    g_printout->SetPPIPrinter(ppi.x, ppi.y);
    g_printout->SetPageSizePixels(dc.GetSize().x, dc.GetSize().y);
    g_printout->OnPrintPage(1);
    g_printout->SetDC(nullptr);
}

void PrintThroughGtk(CChartPrintout& printout, const std::string& path) {
    g_printout = &printout;
    GtkPrintOperation* operation = gtk_print_operation_new();
    gtk_print_operation_set_n_pages(operation, 1);
    GtkPageSetup* setup = gtk_page_setup_new();
    gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_LANDSCAPE);
    gtk_print_operation_set_default_page_setup(operation, setup);
    gtk_print_operation_set_export_filename(operation, path.c_str());
    g_signal_connect(operation, "draw-page", G_CALLBACK(DrawGtkPage), nullptr);
    gtk_print_operation_run(operation, GTK_PRINT_OPERATION_ACTION_EXPORT, nullptr, nullptr);
    g_object_unref(setup);
    g_object_unref(operation);
    g_printout = nullptr;
}

int CountPixels(const wxImage& image, unsigned char r, unsigned char g, unsigned char b) {
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count +=
                image.GetRed(x, y) == r && image.GetGreen(x, y) == g && image.GetBlue(x, y) == b;
    return count;
}

class PrintTest : public ChartWindowTest {
protected:
    void SetUp() override {
        ChartWindowTest::SetUp();
        WritePrices("1301", RisingBars(20230104, 300));
        ShowBrand("1301");
    }
};

TEST_F(PrintTest, PrintsOnePageInTheOrientationOfTheSettings) {
    struct Case {
        bool portrait; // as page setup would return it; the start is landscape
        double width;
        double height;
    } const cases[] = {{false, 842, 595}, {true, 595, 842}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portrait ? "portrait" : "landscape");
        CChartPrinter printer;
        if (c.portrait) {
            wxPrintData data = printer.GetPrintData();
            data.SetOrientation(wxPORTRAIT);
            printer.SetPrintData(data);
        }
        ASSERT_TRUE(printer.HasPrinter());
        const std::string path = m_folder.File("page.pdf");
        CChartPrintout printout(*m_chart);
        PrintToPdf(printout, printer.GetPaperSize(), path);
        const PdfFacts pdf = ReadPdf(path);
        EXPECT_EQ(1, pdf.pages);
        EXPECT_NEAR(c.width, pdf.width, 1);
        EXPECT_NEAR(c.height, pdf.height, 1);
        EXPECT_NE(std::string::npos, pdf.text.find("1301")) << pdf.text; // the title

        // The preview's picture has the same paper.
        const wxBitmap page = printer.RenderPage(*m_chart, 96);
        ASSERT_TRUE(page.IsOk());
        EXPECT_EQ(c.width > c.height, page.GetWidth() > page.GetHeight());
    }
}

TEST_F(PrintTest, GtksPrintJobPutsTheTitleAndLabelsWhereTheScreenHasThem) {
    const std::string path = m_folder.File("gtk.pdf");
    CChartPrintout printout(*m_chart);
    PrintThroughGtk(printout, path);
    const std::vector<Word> words = WordsOf(path);
    ASSERT_FALSE(words.empty());
    int priceLabels = 0;
    int dateLabels = 0;
    for (const Word& word : words) {
        SCOPED_TRACE(word.text);
        // Nothing is piled at the corner.
        EXPECT_FALSE(word.xMin < 30 && word.yMin < 30);
        if (word.text == "1301") {
            // The title, centred over the page (A4 landscape, 842 points).
            EXPECT_NEAR((word.xMin + word.xMax) / 2, 421, 60);
            EXPECT_LT(word.yMax, 60);
        } else if (!word.text.empty() && std::isdigit(static_cast<unsigned char>(word.text[0]))) {
            // Prices at the right of the plot, dates under it.
            if (word.text.find('/') != std::string::npos) {
                ++dateLabels;
                EXPECT_GT(word.yMin, 400);
            } else if (word.xMin > 700) {
                ++priceLabels;
            }
        }
    }
    EXPECT_GE(priceLabels, 4);
    EXPECT_GE(dateLabels, 3);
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
