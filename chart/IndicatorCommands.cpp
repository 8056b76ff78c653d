// The indicator command table over the plug-ins' process-wide instances.
#include "chart/IndicatorCommands.h"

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

const IndicatorCommand* IndicatorCommandTable() {
    // The table is built once, on the first call, as a function-local static. Each entry holds the
    // address of a plug-in's process-wide instance, and the five oscillator entries are distinct
    // instances of one class, chosen by kind. The command numbers are not ascending (32830 follows
    // 32835), so a look-up must walk the entries up to the one with command 0 rather than search
    // by order.
    static const IndicatorCommand table[] = {
        {32828, &CCandleHighLow::GetInstance()},
        {32829, &CCandleVolume::GetInstance()},
        {32835, &CCandleBB::GetInstance()},
        {32830, &CCandleMargin::GetInstance()},
        {32837, &CCandleOscillator::GetInstance(OscillatorKind::kWR)},
        {32838, &CCandleVR::GetInstance()},
        {32839, &CCandleOscillator::GetInstance(OscillatorKind::kPsyco)},
        {32831, &CCandleMA::GetInstance()},
        {32833, &CCandleOscillator::GetInstance(OscillatorKind::kRSI)},
        {32834, &CCandleOscillator::GetInstance(OscillatorKind::kRCI)},
        {32840, &CCandleOscillator::GetInstance(OscillatorKind::kKairi)},
        {32832, &CCandleMACD::GetInstance()},
        {32836, &CCandleOscillator::GetInstance(OscillatorKind::kSTC)},
        {32841, &CCandleSAR::GetInstance()},
        {32842, &CCandleDMI::GetInstance()},
        {32843, &CCandleIchimoku::GetInstance()},
        {32944, &CCandleTrendLine::GetInstance()},
        {0, nullptr},
    };
    // The array lives until the program ends, so the returned pointer stays valid.
    return table;
}
