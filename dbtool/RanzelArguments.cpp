// The command line as the program's entry gets it, already split into items;
// the folder comes from the system as UTF-8 and becomes CP932 here.
#include "dbtool/RanzelArguments.h"

#include <cstdlib>

#include "platform/fs.h"

CRanzelArguments CRanzelArguments::Parse(int argc, const char* const* argv) {
    CRanzelArguments arguments;
    if (argc > 1 && argv[1]) arguments.dataFolder = platform::fs::FromNativePath(argv[1]);
    if (argc > 2 && argv[2]) arguments.fragmentTolerance = std::atoi(argv[2]);
    return arguments;
}
