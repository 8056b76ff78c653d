// File paths split into folder, name and extension, the folders the programs
// work in, folder listings by extension and the test of user-given file names.
#pragma once

#include "core/String.h"

#include <string_view>

// Paths use '/' between components; the folder is kept without a trailing
// '/' except for the root folder itself.
class CFilePath {
public:
    CFilePath() = default;
    CFilePath(std::string_view folder, std::string_view name, std::string_view extension);
    explicit CFilePath(std::string_view path);

    void Assign(std::string_view path) { SetPath(path); }
    // Each part trimmed of blanks, tabs and line ends.
    void SetParts(std::string_view folder, std::string_view name, std::string_view extension);
    // A last component without extension counts as a folder ("/data/sub" is
    // the folder /data/sub with no name).
    void SetPath(std::string_view path);

    String GetFolder() const { return m_folder; }
    String GetName() const { return m_name; }
    String GetExtension() const { return m_extension; }
    // The folder ("." when empty), '/', the name, and '.' and the extension
    // when there is one.
    String GetFullPath() const;

private:
    String m_folder;
    String m_name;
    String m_extension;
};

// The name part of CFilePath(path): no folder, no extension.
String GetNameFromPath(std::string_view path);
// The text after the last '/', cut before its last '.'.
String GetFileStem(std::string_view path);
// Trims blanks, then drops trailing '/' separators (the name is kept from
// the system's other platform, whose separator is '\'); a text of separators
// alone comes back trimmed only.
String RemoveTrailingBackslashes(std::string_view path);

// The per-user data root without a trailing '/'; empty when unknown.
String GetAppDataFolder();
// The program's folder without a trailing '/'; empty (and tried again next
// time) when the program path cannot be read.
String GetModuleFolder();
String GetModuleFolderWithSlash();
String GetModulePath();
// "yyyy-mm-dd hh:mm:ss" of the program file's last change, local time; empty
// when it cannot be read.
String GetModuleTimeText();
// The temporary folder with its trailing '/'.
String GetTempFolder();

// Empties the list, then adds folder + "/" + name for every entry of the
// folder whose name ends in "." + extension, in CP932 byte order of the names.
void ListFiles(std::string_view folder, std::string_view extension, StringList& files);
// False for empty names, "." and "..", names ending in a blank or '.', and
// names holding any of < > : " / \ | ? * (bytes, so a double-byte character
// with such a trail byte also fails).
bool IsValidFileName(std::string_view name);
// A name a user types for something stored under that name (a column spec, a
// bookmark, a screening, a setting): a valid file name that does not start or
// end with a blank (ASCII or full-width), is not "(null)", and does not look
// like a block header of the settings and CSV files ("[...]" or "<...>").
bool IsAcceptableUserName(std::string_view name);
