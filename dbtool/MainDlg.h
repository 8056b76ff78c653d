// CMainDlg: the database tool's one main dialog. It holds the data folder,
// the chosen table, brand selection and period, sends each command to the
// table editor of the chosen table, and is the editors' window host.
#pragma once

#include <functional>

#include <wx/dialog.h>

#include "core/String.h"
#include "dbtool/BrandSelection.h"
#include "dbtool/EditorHost.h"
#include "dbtool/TableEditor.h"

class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;

class CMainDlg : public wxDialog, public IEditorHost {
public:
    enum {
        kIdExit = wxID_OK,
        kIdBrandTable = 1000,
        kIdDivideTable = 1001,
        kIdPriceTable = 1002,
        kIdMarginTable = 1003,
        kIdTypedCodes = 1004,
        kIdBrandFile = 1005,
        kIdFromCode = 1006,
        kIdCodesEdit = 1007,
        kIdBrandFileEdit = 1008,
        kIdFolder = 1009,
        kIdBrowseFolder = 1010,
        kIdNewDatabase = 1011,
        kIdBrowseBrandFile = 1012,
        kIdPeriod = 1013,
        kIdLatestDay = 1014,
        kIdLowerBound = 1015,
        kIdFrom = 1016,
        kIdTo = 1017,
        kIdDownload = 1018,
        kIdDisplay = 1019,
        kIdImportCsv = 1020,
        kIdDelete = 1021,
        kIdExportCsv = 1022,
        kIdCreateQuickDB = 1023,
        kIdAddQuickDB = 1024,
        kIdArchiveFirst = 1025,
        kIdAllListed = 1026,
        kIdQuickFileCodes = 1027,
    };
    enum Table { kBrandTable, kDivideTable, kPriceTable, kMarginTable };
    // The editor of a table; asked for all four at the first command, each
    // kept for the process (the program makes them function-local statics).
    using EditorSource = std::function<CTableEditor&(Table table, IEditorHost& host)>;
    // Which of an editor source's four editors serves the table.
    template <class Editor>
    static Editor& EditorOf(Table table, Editor& brand, Editor& divide, Editor& price,
                            Editor& margin) {
        switch (table) {
        case kBrandTable:
            return brand;
        case kDivideTable:
            return divide;
        case kPriceTable:
            return price;
        case kMarginTable:
            break;
        }
        return margin;
    }
    // The file choosers: save or open a CSV file, or pick a brand file; the
    // path, or empty when the user cancels. Tests answer them.
    enum class FileChoice { SaveCsv, OpenCsv, BrandFile };
    using FileChooser = std::function<String(FileChoice choice)>;

    CMainDlg(wxWindow* parent, const String& dataFolder, int fragmentTolerance,
             EditorSource editors);

    // 1 after 終了, the program's exit code.
    int DoModal();

    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    CTableEditor& GetEditor();

    // IEditorHost
    int Message(const String& text, const String& caption, int buttons = platform::ui::kButtonsOk,
                bool hasOwner = true) override;
    int RunWorker(const String& title, CWorker& worker, int mode, WorkerDialog dialog,
                  String* errorText = nullptr) override;
    String ChooseCsvToSave() override;
    String ChooseCsvToOpen() override;
    void Display(TableKind kind, CTableEditor& editor) override;

private:
    void CreateControls();
    void UpdateControls();
    bool IsChecked(int id) const;
    // Messages owned by the dialog with no caption, then false.
    bool ReadBrandList(CBrandList& brands);
    bool ReadPeriod(CDownloadPeriod& period);
    String GetFolderText() const;

    // The commands that take a brand list and, for editors with one, a period.
    void OnListCommand(wxCommandEvent& event);
    void OnPlainCommand(wxCommandEvent& event);
    void OnCreateQuickDB(wxCommandEvent& event);
    void OnNewDatabase(wxCommandEvent& event);
    void OnBrowseFolder(wxCommandEvent& event);
    void OnBrowseBrandFile(wxCommandEvent& event);
    String ChooseWithDialog(FileChoice choice);

    String m_dataFolder;
    int m_fragmentTolerance;
    EditorSource m_editors;
    FileChooser m_chooseFile;
    wxRadioButton* m_noSelection = nullptr; // hidden: holds the check when 1026 is unchecked
};
