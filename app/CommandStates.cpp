// The home-page command's address rule, apart from the frame.
#include "app/CommandStates.h"

#include "app/BrowserNavigation.h"

namespace {

const char kDefaultHomePage[] = "https://www.nuvolo.example/";

} // namespace

std::optional<String> HomePageAddress(const CVariantMap& config) {
    const String address = config.Get("HomePage", kDefaultHomePage).ToString();
    // Of the pane's loadable addresses only the web ones: about: means
    // nothing to the desktop.
    const bool isAbout = address.size() >= 6 && (address[0] | 0x20) == 'a';
    if (!IsLoadableAddress(address) || isAbout) return std::nullopt;
    return address;
}
