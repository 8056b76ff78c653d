// The windows around the table editors, answered by a test: records every
// box, answers questions from a queue, runs jobs at once on the calling
// thread and hands out the paths a test chose for the file choosers.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "dbtool/EditorHost.h"
#include "dbtool/Worker.h"

class FakeEditorHost : public IEditorHost {
public:
    struct Box {
        std::string text;
        std::string caption;
        int buttons;
        bool hasOwner;
    };
    struct Job {
        std::string title;
        int mode;
        WorkerDialog dialog;
        std::string error;
        std::string closing; // the cancellable dialog's closing box
    };

    std::vector<Box> boxes;
    // Runs while each box is up, as the user or another program would look.
    std::function<void(const Box& box)> whileShowingBox;
    std::deque<int> answers; // for questions; kAnswerYes when empty
    std::vector<Job> jobs;
    std::string saveCsvPath; // empty: the user cancels
    int saveChoices = 0;     // times the save chooser was shown
    // Runs while the save chooser is open, as the user's own doings would.
    std::function<void()> whileChoosingSave;
    std::string openCsvPath;
    std::vector<TableKind> displays;
    // Set before a job to have it see the cancel flag from its start.
    bool cancelJobs = false;
    CWorkerProgress lastProgress;

    int Message(const String& text, const String& caption, int buttons, bool hasOwner) override {
        boxes.push_back({text, caption, buttons, hasOwner});
        if (whileShowingBox) whileShowingBox(boxes.back());
        if (buttons == platform::ui::kButtonsOk) return platform::ui::kAnswerOk;
        if (answers.empty())
            return buttons == platform::ui::kButtonsYesNo ? platform::ui::kAnswerYes
                                                          : platform::ui::kAnswerOk;
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    int RunWorker(const String& title, CWorker& worker, int mode, WorkerDialog dialog,
                  String* errorText) override {
        lastProgress.Reset();
        lastProgress.cancel = cancelJobs;
        worker.Run(&lastProgress, mode);
        String error = lastProgress.GetError();
        jobs.push_back({title, mode, dialog, error, lastProgress.ClosingText()});
        if (dialog == WorkerDialog::Mini && !error.empty()) {
            if (errorText) *errorText = error;
            return platform::ui::kAnswerCancel;
        }
        return platform::ui::kAnswerOk;
    }

    String ChooseCsvToSave() override {
        ++saveChoices;
        if (whileChoosingSave) whileChoosingSave();
        return String(saveCsvPath);
    }
    String ChooseCsvToOpen() override { return String(openCsvPath); }
    void Display(TableKind kind, CTableEditor&) override { displays.push_back(kind); }

    // The texts of the boxes shown so far, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Box& box : boxes)
            texts.push_back(box.text);
        return texts;
    }
};
