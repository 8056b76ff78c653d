// The lines the jobs write in their progress dialog's status line, in one
// place: the dialogs are made wide enough for each at its widest.
#pragma once

#include "core/Date.h"
#include "core/String.h"

// A brand's download before its first answer.
String DownloadingText(const String& code);
// A price or margin download that has reached `day` of the brand.
String PricesReachedText(const String& code, const CDate& day);
String MarginsReachedText(const String& code, const CDate& day);
// The latest-day download after the `count`th brand.
String LatestPricesAddedText(int count);
String BrandAddedText(const String& code);
String DividesWrittenText(int count);
String PricesDeletedText(const String& code);
// A brand's file read for a quick file.
String BrandLoadedText(const String& code);

// Every line above with the code, the day and the count given.
StringList StatusTextsFor(const String& code, const CDate& day, int count);
