// The database tool's command line: the data folder and the fragmentation
// tolerance of the price quick file.
#pragma once

#include "core/String.h"

struct CRanzelArguments {
    // The first argument whole (the chart program passes the folder as one
    // argument, blanks included), empty when missing or without a CP932 form.
    String dataFolder;
    // The second argument by atoi (a word that starts without a number gives
    // 0); 20 when missing. Further arguments are ignored.
    int fragmentTolerance = 20;

    static CRanzelArguments Parse(int argc, const char* const* argv);
};
