// Loading the shipped pictures.
#include "app/ProgramFiles.h"

#include "core/FilePath.h"
#include "platform/fs.h"
#include "platform/ui.h"

#include <wx/log.h>

wxBitmap LoadBitmapFile(const String& path) {
    if (!platform::fs::IsRegularFile(path)) return wxBitmap();
    // A damaged file must not raise wx's own error box.
    wxLogNull quiet;
    return wxBitmap(platform::ui::ToWx(path), wxBITMAP_TYPE_BMP);
}

wxIcon GetProgramIcon() {
    wxBitmap bitmap = LoadBitmapFile(GetModuleFolder() + "/TessaroIcon.bmp");
    wxIcon icon;
    if (!bitmap.IsOk()) return icon;
    bitmap.SetMask(new wxMask(bitmap, platform::ui::ColourFromRef(kTransparentGrey)));
    icon.CopyFromBitmap(bitmap);
    return icon;
}
