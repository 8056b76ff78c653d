// The database tool's main dialog walked as a user walks it.
#include "RanzelWalk.h"

namespace session {

bool RanzelWalk::Prepare() {
    return Fail("not yet");
}
bool RanzelWalk::Step() {
    return false;
}
bool RanzelWalk::Finish() {
    return false;
}
bool RanzelWalk::FindDialog() {
    return false;
}

} // namespace session
