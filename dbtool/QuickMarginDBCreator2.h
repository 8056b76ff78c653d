// Builds and extends the margin quick file "margin/quickmg2.dat" from the
// per-brand margin files, as the price builder does for prices.
#pragma once

#include <map>

#include "EditorHost.h"
#include "Worker.h"
#include "core/BrandList.h"
#include "core/Margin.h"

class CQuickMarginDBCreator2 : public CWorker {
public:
    CQuickMarginDBCreator2(IEditorHost& host, const String& dataFolder);

    void RunCreate(const CBrandList& brands);
    void RunAdd();

    void Run(CWorkerProgress* progress, int mode) override;

private:
    IEditorHost& m_host;
    String m_dataFolder;
    CBrandList m_brands;
    StringList m_shortBrands;
    std::map<String, CMargin> m_series;
};
