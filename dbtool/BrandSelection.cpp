// Reading a brand selection. "All listed" reports a database that cannot be
// opened or read, rather than running a command over an empty list.
#include "dbtool/BrandSelection.h"

#include <set>

#include "core/QuickDB.h"
#include "core/Ranzel3.h"

bool CBrandSelection::Read(CBrandList& brands, String& message) const {
    // Cleared first, so codes from an earlier read never mix with this one's.
    brands.clear();
    switch (choice) {
    case Choice::Typed:
        brands.Parse(typedCodes);
        // Rejects a text from which Parse yields no code, just as it rejects an empty one.
        if (brands.empty()) {
            message = "銘柄コードが入力されていません";
            return false;
        }
        return true;
    case Choice::File:
        if (brandFile.empty()) {
            message = "銘柄ファイルが入力されていません";
            return false;
        }
        if (!brands.Load(brandFile)) {
            message = "銘柄ファイルの読み込みに失敗しました";
            return false;
        }
        return true;
    case Choice::FromCode:
        if (lowerBound.empty()) {
            message = "銘柄コードの下限値が入力されていません";
            return false;
        }
        return ReadDatabaseCodes(lowerBound, brands, message);
    case Choice::AllListed:
        // Passes an empty lower bound; a database that cannot be opened or read gives a message
        // instead of an empty list.
        return ReadDatabaseCodes(String(), brands, message);
    case Choice::QuickFile: {
        // A set, so the codes come out once each and in set order.
        std::set<String> codes;
        if (!CQuickDB2::ReadHeader(dataFolder + "/daily/quick2.dat", nullptr, nullptr, &codes)) {
            message = "クイックDBを読み込めませんでした";
            return false;
        }
        for (const String& code : codes)
            brands.push_back(CBrand(code));
        return true;
    }
    // Falls out of the switch to the shared message, as does any value that no case handles.
    case Choice::None:
        break;
    }
    message = "銘柄リストが指定されていません";
    return false;
}

bool CBrandSelection::ReadDatabaseCodes(const String& first, CBrandList& brands,
                                        String& message) const {
    CRanzel3 database;
    if (!database.OpenDatabase(dataFolder + "/stock.mdb")) {
        message = "データベースへの接続ができませんでした";
        return false;
    }
    StringList codes;
    // Codes are added only after the whole read succeeds, so a failed read adds none.
    if (!database.GetCodesFrom(first, codes)) {
        message = "銘柄テーブルの読み込みができませんでした";
        return false;
    }
    for (const String& code : codes)
        brands.push_back(CBrand(code));
    return true;
}
