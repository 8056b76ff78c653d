// The address rules of a browser pane, apart from its window: which address
// a brand change loads and when, so that they are tested without a browser.
#pragma once

#include "core/String.h"
#include "core/VariantMap.h"

#include <optional>
#include <string_view>

// The pattern with every "%d" replaced by the brand code, percent-encoded
// from its UTF-8 form (ASCII letters, digits and "-._~" stay as they are),
// so that a code can never change the address's scheme, host or query.
String BuildBrowserAddress(std::string_view pattern, std::string_view code);

// True for the only addresses a pane loads: "http://", "https://" (either in
// any case) and "about:".
bool IsLoadableAddress(std::string_view address);

class CBrowserNavigation {
public:
    // Tab 1 to 5; the settings key is "SITE_URL" followed by it.
    void SetTabNumber(int tab) { m_tab = tab; }
    int GetTabNumber() const { return m_tab; }
    // The code of the page shown or to be shown; empty before the first brand.
    const String& GetBrand() const { return m_brand; }
    // The brand changed while the pane was hidden.
    bool IsPending() const { return m_pending; }
    // The address last built for the browser, refused or not.
    const String& GetLastAddress() const { return m_lastAddress; }

    // Each result is the address to hand to the browser, or none when
    // nothing is to be loaded; an address that may not load gives
    // "about:blank", so that no page of another brand stays in view.
    // section is the chart section of the settings.

    // A visible pane navigates at once; a hidden one remembers the brand.
    std::optional<String> ChangeBrand(const String& code, bool visible, const CVariantMap& section);
    // The pane is being shown: the navigation left pending, if any.
    std::optional<String> Show(const CVariantMap& section);
    // Nothing happens, brand and pending flag included, when the address is
    // the one built last.
    std::optional<String> Navigate(const String& code, const CVariantMap& section);

private:
    int m_tab = 0;
    String m_brand;
    bool m_pending = false;
    String m_lastAddress;
};
