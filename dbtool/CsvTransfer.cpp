// CSV import and export of the four tables; the entry points, filled in next.
#include "CsvTransfer.h"

void CCsvTransfer::ExportBrands(IEditorHost&, const String&, const CBrandList&) {}
void CCsvTransfer::ImportBrands(IEditorHost&, const String&) {}
void CCsvTransfer::ExportDivides(IEditorHost&, const String&, const CBrandList&) {}
void CCsvTransfer::ImportDivides(IEditorHost&, const String&) {}
void CCsvTransfer::ExportPrices(IEditorHost&, const String&, const CDownloadPeriod&, const CBrandList&) {}
void CCsvTransfer::ImportPrices(IEditorHost&, const String&) {}
void CCsvTransfer::ExportMargins(IEditorHost&, const String&, const CDownloadPeriod&, const CBrandList&) {}
void CCsvTransfer::ImportMargins(IEditorHost&, const String&) {}
