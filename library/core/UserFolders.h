// Where the two programs keep the user's files, and the first-start copy of
// the default profile that the chart program ships in its own folder.
#pragma once

#include "core/String.h"

// The per-user folder: the user's data root followed by "/Nuvolo/Tessaro".
String GetUserFolder();
// The database tool's per-user folder: the data root followed by "/Nuvolo/Ranzel".
String GetDatabaseToolFolder();
// "Tessaro.ini" in the per-user folder.
String GetSettingsFilePath();
// "profile" in the per-user folder: style files, bookmarks, screenings and column specs.
String GetProfileFolder();
// "data2" in the per-user folder, the data folder when the settings name none.
String GetDefaultDataFolder();
// "profile" in the program folder: the profile a first start begins with.
String GetDefaultProfileFolder();

// When the profile folder does not exist, creates it and copies every file of
// the source folder into it. False when the folder had to be made and could
// not be, or a file could not be copied; an existing folder is left alone.
bool InstallDefaultProfile(const String& source, const String& profile);
