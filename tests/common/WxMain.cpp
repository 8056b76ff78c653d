// Entry of a window test suite that needs nothing before wx starts.
#include "WxTestMain.h"

int main(int argc, char** argv) {
    return RunWxTests(argc, argv);
}
