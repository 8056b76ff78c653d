// What the table editors ask of the windows around them: message boxes,
// the progress dialogs that run their jobs, file choosers and the display
// dialogs. The database tool's windows implement it; tests answer it.
#pragma once

#include "core/String.h"
#include "platform/ui_answers.h"

class CTableEditor;
class CWorker;
class CWorkerProgress;

class IEditorHost {
public:
    // Which progress dialog runs a job: the one the user starts and may
    // cancel (downloads), or the one that starts at once (deletion, quick files).
    enum class WorkerDialog { Cancellable, Mini };
    // The four display dialogs.
    enum class TableKind { Brand, Divide, Price, Margin };

    // A box with the text and caption (empty: the system's title); hasOwner
    // false where the box has no owner window. The answer is a MessageAnswer.
    virtual int Message(const String& text, const String& caption,
                        int buttons = platform::ui::kButtonsOk, bool hasOwner = true) = 0;

    // Runs the job modally under the chosen dialog. The cancellable dialog
    // returns kAnswerOk when it closes; the mini dialog returns kAnswerOk when
    // the job ended without an error text, else kAnswerCancel with the text in
    // errorText.
    virtual int RunWorker(const String& title, CWorker& worker, int mode, WorkerDialog dialog,
                          String* errorText = nullptr) = 0;

    // The CSV save chooser ("無題", confirms replacing): the path, or empty
    // when the user cancels.
    virtual String ChooseCsvToSave() = 0;
    // The CSV open chooser: the path, or empty when the user cancels.
    virtual String ChooseCsvToOpen() = 0;

    // Shows the editor's table in its display dialog, modally.
    virtual void Display(TableKind kind, CTableEditor& editor) = 0;

protected:
    ~IEditorHost() = default;
};
