// Placement of dialog controls from their templates in
// dialog units. GTK draws Japanese labels wider than the templates allow, so
// a field after a label starts where the label ends instead of hiding it.
#pragma once

#include <wx/window.h>

#include <algorithm>
#include <initializer_list>

class CDialogLayout {
public:
    explicit CDialogLayout(wxWindow& dialog) : m_dialog(dialog) {}

    wxPoint At(int x, int y) const { return m_dialog.ConvertDialogToPixels(wxPoint(x, y)); }
    int X(int x) const { return At(x, 0).x; }
    wxSize Size(int w, int h) const { return m_dialog.ConvertDialogToPixels(wxSize(w, h)); }

    // The left edge in pixels of fields placed at x dialog units after the
    // labels: x, or just past the widest label.
    int LeftOf(int x, std::initializer_list<const wxWindow*> labels) const {
        int left = X(x);
        for (const wxWindow* label : labels)
            left = std::max(left, label->GetRect().GetRight() + 1 + At(2, 0).x);
        return left;
    }
    // A field from left to right (pixels) at y, h dialog units high; -1 lets
    // the control take its own height.
    wxRect Field(int left, int y, int right, int h = -1) const {
        return wxRect(left, At(0, y).y, right - left, h < 0 ? -1 : Size(0, h).y);
    }
    // Widens a control too narrow for its text to its best width, keeping its
    // right edge; the left edge in pixels.
    static int WidenLeftward(wxWindow& control) {
        wxRect rect = control.GetRect();
        const int best = control.GetBestSize().x;
        if (best > rect.width) {
            rect.x -= best - rect.width;
            rect.width = best;
            control.SetSize(rect);
        }
        return rect.x;
    }

    // Widens the fields (lists whose closed value must show whole) by what
    // the widest one lacks, moving the controls to their right and the
    // dialog's right edge along.
    void GrowForFields(std::initializer_list<wxWindow*> fields) const {
        int lack = 0;
        int left = m_dialog.GetClientSize().x;
        for (const wxWindow* field : fields) {
            lack = std::max(lack, field->GetBestSize().x - field->GetSize().x);
            left = std::min(left, field->GetPosition().x);
        }
        if (lack <= 0) return;
        for (wxWindow* child : m_dialog.GetChildren()) {
            if (std::find(fields.begin(), fields.end(), child) != fields.end())
                child->SetSize(child->GetSize().x + lack, -1);
            else if (child->GetPosition().x > left)
                child->Move(child->GetPosition().x + lack, -1);
        }
        m_dialog.SetClientSize(m_dialog.GetClientSize().x + lack, m_dialog.GetClientSize().y);
    }

private:
    wxWindow& m_dialog;
};
