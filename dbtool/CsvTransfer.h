// CSV import and export of the four tables: one family that differs only in
// its columns, its source or destination and its captions.
#pragma once

#include "EditorHost.h"
#include "Worker.h"
#include "core/BrandList.h"
#include "core/String.h"

class CCsvTransfer {
public:
    // The stock database's brand and split tables (databasePath: stock.mdb).
    static void ExportBrands(IEditorHost& host, const String& databasePath,
                             const CBrandList& brands);
    static void ImportBrands(IEditorHost& host, const String& databasePath);
    static void ExportDivides(IEditorHost& host, const String& databasePath,
                              const CBrandList& brands);
    static void ImportDivides(IEditorHost& host, const String& databasePath);
    // The per-brand price and margin files under the data folder.
    static void ExportPrices(IEditorHost& host, const String& dataFolder,
                             const CDownloadPeriod& period, const CBrandList& brands);
    static void ImportPrices(IEditorHost& host, const String& dataFolder);
    static void ExportMargins(IEditorHost& host, const String& dataFolder,
                              const CDownloadPeriod& period, const CBrandList& brands);
    static void ImportMargins(IEditorHost& host, const String& dataFolder);
};
