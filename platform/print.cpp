// The print dialog and job on GTK's print operation, drawn by wx's own GTK
// printer: its printer DC and page scale, as wxPrinter::Print would give them.
#include "platform/print.h"

#include <gtk/gtk.h>

#include <wx/cmndata.h>
#include <wx/gtk/print.h>
#include <wx/print.h>
#include <wx/window.h>

namespace platform::print {
namespace {

struct Job {
    wxGtkPrinter* printer;
    wxPrintout* printout;
    bool previewAsked = false;
};

void BeginJob(GtkPrintOperation* operation, GtkPrintContext* context, gpointer job) {
    auto* self = static_cast<Job*>(job);
    if (!self->previewAsked) self->printer->BeginPrint(self->printout, operation, context);
}

void DrawPage(GtkPrintOperation* operation, GtkPrintContext* context, int page, gpointer job) {
    auto* self = static_cast<Job*>(job);
    if (!self->previewAsked) self->printer->DrawPage(self->printout, operation, context, page);
}

void EndJob(GtkPrintOperation*, GtkPrintContext*, gpointer job) {
    static_cast<Job*>(job)->printout->OnEndPrinting();
}

// Ends GTK's preview run once it has started; the operation stays alive
// until then.
gboolean EndPreview(gpointer preview) {
    gtk_print_operation_preview_end_preview(GTK_PRINT_OPERATION_PREVIEW(preview));
    g_object_unref(preview);
    return G_SOURCE_REMOVE;
}

// The preview is the program's: GTK's own would write a temporary PDF file
// and start an outside viewer.
gboolean AskPreview(GtkPrintOperation*, GtkPrintOperationPreview* preview, GtkPrintContext* context,
                    GtkWindow*, gpointer job) {
    auto* self = static_cast<Job*>(job);
    self->previewAsked = true;
    // GTK goes on to begin its preview on the context, which needs a surface.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_surface_destroy(surface);
    gtk_print_context_set_cairo_context(context, cr, 72, 72);
    cairo_destroy(cr);
    g_idle_add(EndPreview, g_object_ref(preview));
    return TRUE;
}

} // namespace

Outcome PrintWithDialog(wxWindow* owner, wxPrintData& data, wxPrintout& printout) {
    GtkPrintOperation* operation = gtk_print_operation_new();
    auto* native = static_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    native->SetPrintJob(operation);
    data.ConvertToNative();
    // wx leaves the paper and orientation in the settings; the dialog and the
    // job take them from the page setup.
    GtkPrintSettings* settings = native->GetPrintConfig();
    GtkPageSetup* setup = gtk_page_setup_new();
    if (GtkPaperSize* paper = gtk_print_settings_get_paper_size(settings)) {
        gtk_page_setup_set_paper_size_and_default_margins(setup, paper);
        gtk_paper_size_free(paper);
    }
    gtk_page_setup_set_orientation(setup, gtk_print_settings_get_orientation(settings));
    gtk_print_operation_set_default_page_setup(operation, setup);
    gtk_print_operation_set_print_settings(operation, settings);
    gtk_print_operation_set_n_pages(operation, 1);
    wxPrintDialogData dialogData(data);
    wxGtkPrinter printer(&dialogData);
    Job job{&printer, &printout};
    g_signal_connect(operation, "begin-print", G_CALLBACK(BeginJob), &job);
    g_signal_connect(operation, "draw-page", G_CALLBACK(DrawPage), &job);
    g_signal_connect(operation, "end-print", G_CALLBACK(EndJob), &job);
    g_signal_connect(operation, "preview", G_CALLBACK(AskPreview), &job);

    GtkWindow* parent = nullptr;
    if (owner && owner->GetHandle())
        parent = GTK_WINDOW(gtk_widget_get_toplevel(static_cast<GtkWidget*>(owner->GetHandle())));
    GError* error = nullptr;
    const GtkPrintOperationResult result =
        gtk_print_operation_run(operation, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, parent, &error);
    Outcome outcome = Outcome::kPrinted;
    if (result == GTK_PRINT_OPERATION_RESULT_CANCEL && !job.previewAsked)
        outcome = Outcome::kCancelled;
    else if (result == GTK_PRINT_OPERATION_RESULT_ERROR)
        outcome = Outcome::kFailed;
    else if (job.previewAsked)
        outcome = Outcome::kPreview;
    if (outcome != Outcome::kCancelled) {
        // The dialog's paper and orientation are in its page setup.
        GtkPrintSettings* chosen = gtk_print_operation_get_print_settings(operation);
        if (GtkPageSetup* page = gtk_print_operation_get_default_page_setup(operation)) {
            gtk_print_settings_set_orientation(chosen, gtk_page_setup_get_orientation(page));
            gtk_print_settings_set_paper_size(chosen, gtk_page_setup_get_paper_size(page));
        }
        native->SetPrintConfig(chosen);
        data.ConvertFromNative();
    }
    if (error) g_error_free(error);
    // A preview run ends later, when the job and printout are gone.
    g_signal_handlers_disconnect_by_data(operation, &job);
    native->SetPrintJob(nullptr);
    g_object_unref(setup);
    g_object_unref(operation);
    return outcome;
}

} // namespace platform::print
