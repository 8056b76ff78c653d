// A temporary file's path that deletes its file when dropped or pointed
// elsewhere; names come from the process's private temporary folder.
#pragma once

#include "core/String.h"

class CTempFile : public String {
public:
    // An empty path takes a fresh name; no file is made.
    explicit CTempFile(const String& path = String());
    virtual ~CTempFile();
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    // Deletes the current file, then takes the path (a fresh name when empty).
    const String& SetPath(const String& path);
    // Takes a fresh name without deleting anything.
    const String& NewName();

    // A name in the private temporary folder that no other call gives;
    // empty when the folder cannot be made.
    static String FreshName();
    // True for a file directly inside the private temporary folder: the only
    // files this class ever deletes.
    static bool IsPrivatePath(const String& path);
    // Why the temporary folder cannot be used, from the system's reason (an
    // errno value), naming the folder and the variable that chooses it.
    static String FolderErrorText(int error);

private:
    void RemoveFile();
};
