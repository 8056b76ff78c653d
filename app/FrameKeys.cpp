// The frame's key table. Only print has a handler; the other keys become
// commands no handler takes, so that they do nothing in any window.
#include "app/FrameKeys.h"

#include "app/CommandIds.h"

#include <wx/defs.h>

namespace {

struct FrameKey {
    int keyCode;
    int modifiers;
    int command;
};

constexpr FrameKey kFrameKeys[] = {
    {'N', wxMOD_CONTROL, kCmdFileNew},         {'O', wxMOD_CONTROL, kCmdFileOpen},
    {'S', wxMOD_CONTROL, kCmdFileSave},        {'P', wxMOD_CONTROL, kCmdPrint},
    {'Z', wxMOD_CONTROL, kCmdEditUndo},        {'X', wxMOD_CONTROL, kCmdEditCut},
    {'C', wxMOD_CONTROL, kCmdEditCopy},        {'V', wxMOD_CONTROL, kCmdEditPaste},
    {WXK_BACK, wxMOD_ALT, kCmdEditUndo},       {WXK_DELETE, wxMOD_SHIFT, kCmdEditCut},
    {WXK_INSERT, wxMOD_CONTROL, kCmdEditCopy}, {WXK_INSERT, wxMOD_SHIFT, kCmdEditPaste},
    {WXK_F6, wxMOD_NONE, kCmdNextPane},        {WXK_F6, wxMOD_SHIFT, kCmdPreviousPane},
};

// The keypad's Insert and Delete are the same keys to the table.
int MainKeyOf(int keyCode) {
    if (keyCode == WXK_NUMPAD_INSERT) return WXK_INSERT;
    if (keyCode == WXK_NUMPAD_DELETE) return WXK_DELETE;
    return keyCode;
}

} // namespace

int FrameKeyCommand(int keyCode, int modifiers) {
    const int key = MainKeyOf(keyCode);
    // Meta is not a modifier of the table.
    const int mods = modifiers & (wxMOD_CONTROL | wxMOD_ALT | wxMOD_SHIFT);
    for (const FrameKey& entry : kFrameKeys)
        if (entry.keyCode == key && entry.modifiers == mods) return entry.command;
    return 0;
}
