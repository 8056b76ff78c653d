// The system's print dialog and job for a printout of one page, run on GTK's
// print operation so that the dialog's preview button can ask for the
// program's own preview instead of an outside viewer and a temporary file.
#pragma once

class wxPrintData;
class wxPrintout;
class wxWindow;

namespace platform::print {

enum class Outcome { kPrinted, kCancelled, kPreview, kFailed };

// Shows the dialog over owner's window with data's printer, paper and
// orientation, then prints page 1 of the printout unless the user cancelled
// or asked for the preview. Unless cancelled, what the dialog chose becomes data.
Outcome PrintWithDialog(wxWindow* owner, wxPrintData& data, wxPrintout& printout);

} // namespace platform::print
