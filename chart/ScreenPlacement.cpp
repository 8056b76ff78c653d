// Saved window rectangles checked against the screens, and the move after
// mapping that puts a window where it was saved.
#include "chart/ScreenPlacement.h"

#include "platform/ui.h"

#include <algorithm>
#include <memory>

#include <wx/display.h>
#include <wx/toplevel.h>

namespace {

// As much of a window as must be on a screen to grab its caption.
constexpr int kGripWidth = 40;
constexpr int kGripHeight = 10;

int Overlap(int a1, int a2, int b1, int b2) {
    return std::min(a2, b2) - std::max(a1, b1);
}

// Distance between the centres: the area a lost window was nearest to.
long long DistanceSquared(const CRect& rect, const CRect& area) {
    const long long dx = (rect.left + rect.right) / 2 - (area.left + area.right) / 2;
    const long long dy = (rect.top + rect.bottom) / 2 - (area.top + area.bottom) / 2;
    return dx * dx + dy * dy;
}

} // namespace

bool IsOnAnyScreen(const CRect& rect, const std::vector<CRect>& areas) {
    return std::any_of(areas.begin(), areas.end(), [&](const CRect& area) {
        return Overlap(rect.left, rect.right, area.left, area.right) >= kGripWidth &&
               Overlap(rect.top, rect.bottom, area.top, area.bottom) >= kGripHeight;
    });
}

CRect FitIntoArea(const CRect& rect, const CRect& area, int leastWidth, int leastHeight) {
    const int width =
        std::max(std::min(rect.right - rect.left, area.right - area.left), leastWidth);
    const int height =
        std::max(std::min(rect.bottom - rect.top, area.bottom - area.top), leastHeight);
    // Larger than the area (its least size): at the area's corner.
    const int left = std::max(area.left, std::min(rect.left, area.right - width));
    const int top = std::max(area.top, std::min(rect.top, area.bottom - height));
    return {left, top, left + width, top + height};
}

CRect ShrinkIntoArea(const CRect& rect, const CRect& area, int leastWidth, int leastHeight) {
    CRect shrunk = rect;
    shrunk.right = std::max(std::min(rect.right, area.right), rect.left + leastWidth);
    shrunk.bottom = std::max(std::min(rect.bottom, area.bottom), rect.top + leastHeight);
    return FitIntoArea(shrunk, area);
}

CRect FitOntoScreens(const CRect& rect, const std::vector<CRect>& areas, int leastWidth,
                     int leastHeight) {
    if (areas.empty()) return rect;
    // The screen a window manager opens it on: the one it covers most.
    const CRect* chosen = nullptr;
    long long most = 0;
    for (const CRect& area : areas) {
        const long long covered =
            static_cast<long long>(
                std::max(0, Overlap(rect.left, rect.right, area.left, area.right))) *
            std::max(0, Overlap(rect.top, rect.bottom, area.top, area.bottom));
        if (covered > most) {
            most = covered;
            chosen = &area;
        }
    }
    if (!chosen) {
        chosen = &areas.front();
        for (const CRect& area : areas)
            if (DistanceSquared(rect, area) < DistanceSquared(rect, *chosen)) chosen = &area;
    }
    return FitIntoArea(rect, *chosen, leastWidth, leastHeight);
}

std::vector<CRect> ScreenWorkAreas() {
    std::vector<CRect> areas;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const wxRect r = wxDisplay(i).GetClientArea();
        if (r.width > 0 && r.height > 0) areas.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
    }
    return areas;
}

void PlaceWhenShown(wxTopLevelWindow* window, int left, int top, int width, int height) {
    window->SetSize(left, top, width, height, wxSIZE_USE_EXISTING);
    platform::ui::PrepareFirstShow(window);
    // A window manager places a new window itself, and may answer the first
    // requests with a place or size of its own after the window is mapped:
    // the rectangle is asked for again until it holds, a few times at most.
    struct State {
        bool shown = false;
        int tries = 6;
    };
    auto state = std::make_shared<State>();
    auto place = [=] {
        if (window->IsBeingDeleted() || window->IsMaximized()) return;
        // wx asks GTK only for a change it knows of; the window manager may
        // have placed or sized the window otherwise without wx hearing of it.
        window->SetSize(left + 1, top, width < 0 ? -1 : width - 1, height < 0 ? -1 : height - 1,
                        wxSIZE_USE_EXISTING);
        window->SetSize(left, top, width, height, wxSIZE_USE_EXISTING);
    };
    auto check = [=] {
        if (!state->shown || state->tries <= 0 || window->IsBeingDeleted() || window->IsMaximized())
            return;
        const wxRect r = window->GetRect();
        const bool holds = r.GetPosition() == wxPoint(left, top) &&
                           (width < 0 || r.width == width) && (height < 0 || r.height == height);
        if (holds) {
            state->tries = 0;
            return;
        }
        --state->tries;
        window->CallAfter(place);
    };
    window->Bind(wxEVT_SHOW, [=](wxShowEvent& event) {
        event.Skip();
        if (state->shown || !event.IsShown() || event.GetEventObject() != window) return;
        state->shown = true;
        window->CallAfter(place);
    });
    window->Bind(wxEVT_SIZE, [=](wxSizeEvent& event) {
        event.Skip();
        check();
    });
    window->Bind(wxEVT_MOVE, [=](wxMoveEvent& event) {
        event.Skip();
        check();
    });
}
