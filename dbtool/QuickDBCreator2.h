// Builds and extends the price quick file "daily/quick2.dat" from the
// per-brand price files: loads them as a job, asks about brands with too
// little data, then writes.
#pragma once

#include <map>

#include "EditorHost.h"
#include "Worker.h"
#include "core/BrandList.h"
#include "core/Chart.h"

class CQuickDBCreator2 : public CWorker {
public:
    // tolerance: how many brands may miss a business day.
    CQuickDBCreator2(IEditorHost& host, const String& dataFolder, int tolerance);

    void RunCreate(const CBrandList& brands);
    void RunAdd();

    // Mode 0 loads for a new file, mode 1 for extending it.
    void Run(CWorkerProgress* progress, int mode) override;

private:
    IEditorHost& m_host;
    String m_dataFolder;
    int m_tolerance;
    CBrandList m_brands;
    StringList m_shortBrands;
    std::map<String, CChart> m_series;
};
