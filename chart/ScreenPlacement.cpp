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

void CWindowPlace::Place() {
    // A place asked for before the window got there would only step it off.
    if (m_settled || m_window->IsBeingDeleted() || m_window->IsMaximized()) return;
    // wx asks GTK only for a change it knows of; the window manager may have
    // placed or sized the window otherwise without wx hearing of it.
    m_window->SetSize(m_left + 1, m_top, m_width < 0 ? -1 : m_width - 1,
                      m_height < 0 ? -1 : m_height - 1, wxSIZE_USE_EXISTING);
    m_window->SetSize(m_left, m_top, m_width, m_height, wxSIZE_USE_EXISTING);
}

bool CWindowPlace::IsPlacingStep(const wxRect& rect) const {
    return rect.GetPosition() == wxPoint(m_left + 1, m_top) ||
           (m_width >= 0 && m_height >= 0 && rect.GetSize() == wxSize(m_width - 1, m_height - 1));
}

void CWindowPlace::Check() {
    if (!m_shown || m_settled || m_window->IsBeingDeleted() || m_window->IsMaximized()) return;
    const wxRect r = m_window->GetRect();
    // The answer to the step; the one to the place follows.
    if (IsPlacingStep(r)) return;
    const bool holds = r.GetPosition() == wxPoint(m_left, m_top) &&
                       (m_width < 0 || r.width == m_width) &&
                       (m_height < 0 || r.height == m_height);
    if (holds || --m_tries < 0) {
        m_settled = true;
        return;
    }
    m_window->CallAfter([this] { Place(); });
}

void CWindowPlace::MoveTo(int left, int top) {
    if (left == m_left && top == m_top) return;
    m_left = left;
    m_top = top;
    m_settled = false;
    m_tries = 6;
    if (m_shown)
        m_window->CallAfter([this] { Place(); });
    else
        m_window->SetSize(left, top, -1, -1, wxSIZE_USE_EXISTING);
}

void CWindowPlace::FitAfterFrameExtents() {
    if (m_framed) return;
    m_framed = true;
    // Told before the window settled, the sizes are in the answers Check
    // waits for; told while it was maximized, the place waits for it anyway.
    if (!m_settled || m_window->IsBeingDeleted() || m_window->IsMaximized() ||
        m_window->IsIconized())
        return;
    // Told after: wx has added the frame around the inside it kept, to a
    // window that may have been placed to reach the screen's edge. It goes
    // where it was put again, at the size it was given with the frame.
    const wxSize size = m_window->GetSize();
    const wxSize least = m_window->GetMinSize();
    const CRect fitted =
        FitOntoScreens({m_left, m_top, m_left + (m_width < 0 ? size.x : m_width),
                        m_top + (m_height < 0 ? size.y : m_height)},
                       ScreenWorkAreas(), std::max(least.x, 0), std::max(least.y, 0));
    m_left = fitted.left;
    m_top = fitted.top;
    if (m_width >= 0) m_width = fitted.right - fitted.left;
    if (m_height >= 0) m_height = fitted.bottom - fitted.top;
    m_settled = false;
    m_tries = 6;
    Place();
}

std::shared_ptr<CWindowPlace> PlaceWhenShown(wxTopLevelWindow* window, int left, int top, int width,
                                             int height) {
    window->SetSize(left, top, width, height, wxSIZE_USE_EXISTING);
    platform::ui::PrepareFirstShow(window);
    std::shared_ptr<CWindowPlace> place(new CWindowPlace(window, left, top, width, height));
    // The handlers keep the object while the window lives.
    window->Bind(wxEVT_SHOW, [place](wxShowEvent& event) {
        event.Skip();
        if (place->m_shown || !event.IsShown() || event.GetEventObject() != place->m_window) return;
        place->m_shown = true;
        place->m_window->CallAfter([place] { place->Place(); });
    });
    window->Bind(wxEVT_SIZE, [place](wxSizeEvent& event) {
        event.Skip();
        place->Check();
    });
    window->Bind(wxEVT_MOVE, [place](wxMoveEvent& event) {
        event.Skip();
        place->Check();
    });
    platform::ui::OnFrameExtents(window, [place] { place->FitAfterFrameExtents(); });
    return place;
}
