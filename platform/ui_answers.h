// Buttons and answers of message boxes, without wx, so that code that asks
// questions through an interface (the database tool's jobs) can name them.
#pragma once

namespace platform::ui {

enum MessageButtons { kButtonsOk = 0, kButtonsYesNo = 1, kButtonsOkCancel = 2 };
enum MessageAnswer { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

} // namespace platform::ui
