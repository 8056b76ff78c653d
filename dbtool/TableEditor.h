// One interface over the four tables the database tool edits: brands,
// splits, daily prices and margin balances.
#pragma once

#include <memory>

#include "EditorHost.h"
#include "Worker.h"
#include "core/BrandList.h"
#include "core/String.h"

class CWebMarket;

class CTableEditor {
public:
    // The facade is kept for the process lifetime, so archives it has
    // downloaded serve later commands; without one, a real facade is made.
    CTableEditor(IEditorHost& host, std::unique_ptr<CWebMarket> market);
    CTableEditor(const CTableEditor&) = delete;
    CTableEditor& operator=(const CTableEditor&) = delete;

    virtual bool HasPeriod() const = 0;
    virtual bool HasQuickDB() const = 0;
    virtual bool CanSelectAllListed() const = 0;
    virtual void Download(const CDownloadPeriod& period, const CBrandList& brands) = 0;
    virtual void Display() = 0;
    virtual void Delete(const CDownloadPeriod& period, const CBrandList& brands) = 0;
    virtual void ImportCsv() = 0;
    virtual void ExportCsv(const CDownloadPeriod& period, const CBrandList& brands) = 0;
    virtual void CreateQuickDB(const CBrandList& brands) = 0;
    virtual void AddQuickDB() = 0;

    void SetDataFolder(const String& folder) { m_dataFolder = folder; }
    const String& GetDataFolder() const { return m_dataFolder; }
    void SetFragmentTolerance(int tolerance) { m_fragmentTolerance = tolerance; }
    int GetFragmentTolerance() const { return m_fragmentTolerance; }
    CWebMarket& GetMarket() { return *m_market; }
    IEditorHost& GetHost() { return m_host; }

    // data folder + "/stock.mdb"
    String GetDatabasePath() const;

protected:
    ~CTableEditor();

private:
    IEditorHost& m_host;
    std::unique_ptr<CWebMarket> m_market;
    String m_dataFolder;
    int m_fragmentTolerance = 20;
};
