// Temporary: dumps whole pictures of every plug-in for a before/after comparison.
#include "PaneFixture.h"

#include "chart/CandleBB.h"
#include "chart/CandleDMI.h"
#include "chart/CandleHighLow.h"
#include "chart/CandleIchimoku.h"
#include "chart/CandleMA.h"
#include "chart/CandleMACD.h"
#include "chart/CandleMargin.h"
#include "chart/CandleOscillator.h"
#include "chart/CandleSAR.h"
#include "chart/CandleTrendLine.h"
#include "chart/CandleVR.h"
#include "chart/CandleVolume.h"

#include <cstdlib>

namespace {

// Writes one PNG of each plug-in alone at zooms 2 and 15, then one of all of them together, into
// the folder named by PIXEL_DUMP.
TEST_F(PaneTest, ZzDumpPictures) {
    const char* dir = std::getenv("PIXEL_DUMP");
    // Without that variable the test is skipped, so ordinary runs write no files.
    if (!dir) GTEST_SKIP();
    platform::fs::MakeDirectory(m_folder.File("margin"));
    m_pool.marginFolder = m_folder.File("margin");
    std::string margins;
    CDate d(20200106);
    // Writes a margin record on every fifth business day (bars 4, 9, 14, …), rising by 10 and 7
    // per bar, so the margin plug-in has data to draw.
    for (int i = 0; i < 400; ++i, d.NextBusinessDay())
        if (i % 5 == 4) AppendMarginRecord(margins, {d, 50000.0 + i * 10, 20000.0 + i * 7});
    ASSERT_TRUE(platform::fs::WriteFileAtomic(m_folder.File("margin/mg1301.dat"), margins));
    std::vector<CCandlePlugin*> all = {
        &CCandleHighLow::GetInstance(), &CCandleBB::GetInstance(), &CCandleMA::GetInstance(),
        &CCandleSAR::GetInstance(), &CCandleIchimoku::GetInstance(), &CCandleTrendLine::GetInstance(),
        &CCandleVolume::GetInstance(), &CCandleMargin::GetInstance(), &CCandleMACD::GetInstance(),
        &CCandleVR::GetInstance(), &CCandleDMI::GetInstance()};
    // Adds six oscillator instances to the eleven plug-ins, making 17 pictures in all.
    for (OscillatorKind kind : {OscillatorKind::kRSI, OscillatorKind::kRCI, OscillatorKind::kSTC,
                                OscillatorKind::kWR, OscillatorKind::kPsyco, OscillatorKind::kKairi})
        all.push_back(&CCandleOscillator::GetInstance(kind));
    ChartSection().Set("IndicatorHeight", 0.05);
    int n = 0;
    for (size_t k = 0; k < all.size(); ++k) {
        // Walks a copy of the plug-in list, so removing plug-ins cannot disturb the loop.
        for (CCandlePlugin* p : std::vector(m_chart->GetPlugins())) m_chart->RemovePlugin(p);
        Show(ZigzagBars(20200106, 400), {all[k]});
        for (int zoom : {2, 15}) {
            m_chart->SetBarWidth(zoom, false);
            m_image = Paint();
            // Files are named p00_2.png, p00_15.png, p01_2.png and so on, numbered by n in the
            // order of all.
            m_image.SaveFile(FormatText("%s/p%02d_%d.png", dir, n, zoom).c_str(), wxBITMAP_TYPE_PNG);
        }
        ++n;
    }
    for (CCandlePlugin* p : std::vector(m_chart->GetPlugins())) m_chart->RemovePlugin(p);
    Show(ZigzagBars(20200106, 400), all);
    m_chart->SetBarWidth(15, false);
    m_image = Paint();
    m_image.SaveFile(FormatText("%s/all.png", dir).c_str(), wxBITMAP_TYPE_PNG);
    m_image = Paint(true);
    m_image.SaveFile(FormatText("%s/allprint.png", dir).c_str(), wxBITMAP_TYPE_PNG);
    // Clears the margin folder set above, so it does not carry into later tests.
    m_pool.marginFolder.clear();
}

} // namespace
