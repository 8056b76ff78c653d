// Creating a database: folders first, then the file, which CreateDatabase
// refuses to make over an existing one.
#include "dbtool/NewDatabase.h"

#include "core/Ranzel3.h"
#include "platform/fs.h"

String CNewDatabase::Create(const String& folder,
                            const std::function<bool()>& confirmCreateFolder) {
    // A missing folder needs the caller's consent. A refusal returns an empty string, which is the
    // silent end.
    if (!platform::fs::IsDirectory(folder)) {
        if (!confirmCreateFolder()) return String();
        if (!platform::fs::MakeDirectory(folder)) return "DBフォルダを作成できませんでした";
    }
    // Subfolders that already exist are kept, so a rerun over a partial folder only adds what is
    // missing.
    for (const char* sub : {"/daily", "/margin"}) {
        const String path = folder + sub;
        if (!platform::fs::IsDirectory(path) && !platform::fs::MakeDirectory(path))
            return "DBフォルダを作成できませんでした";
    }
    const String file = folder + "/stock.mdb";
    // CreateDatabase refuses an existing file, so a rerun stops here with an error, and the
    // folders made above stay.
    if (!CDBControl::CreateDatabase(file)) return "DBファイルを作成できませんでした";
    CRanzel3 database;
    if (!database.OpenDatabase(file)) return "DBをオープンできませんでした";
    if (!database.CreateTables()) return "テーブルを作成できませんでした";
    if (!database.InsertPrivateBrands()) return "プライベート銘柄をDBに登録できませんでした";
    return "DBを新規作成しました";
}
