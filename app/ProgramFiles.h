// Pictures the program ships in its own folder: the splash picture and the
// program's icon.
#pragma once

#include "core/String.h"

#include <wx/bitmap.h>
#include <wx/icon.h>

// The grey whose pixels are transparent in the shipped pictures (0x00BBGGRR).
inline constexpr int kTransparentGrey = 0x808080;

// A BMP file as a bitmap; an invalid bitmap, without a message, when the
// file is missing or unreadable.
wxBitmap LoadBitmapFile(const String& path);
// "TessaroIcon.bmp" of the program folder with its grey made transparent;
// an invalid icon when the file is missing.
wxIcon GetProgramIcon();
