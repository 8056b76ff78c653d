// CRanzel3: the stock database "stock.mdb" with its four tables; it holds the
// schema and every statement run on them, each value a bound parameter.
#pragma once

#include "core/DBControl.h"
#include "core/DBRows.h"

#include <vector>

// Readers that fill a list replace it only when the statement and the fetch
// both succeed (also with no row); otherwise they return false and leave it.
// Readers of one record fill it only when a row came back. Every operation
// fails on an unconnected object.
class CRanzel3 : public CDBControl {
public:
    CRanzel3() = default;
    ~CRanzel3() override = default;

    static CRanzel3& GetInstance();

    bool CreateTables();
    bool DeleteAllBrands();
    bool DeleteAllDivides();
    bool DeleteAllMargins();
    bool DeleteAllPrices();
    // Stores every pseudo-brand as a brand row; stops at the first failure.
    bool InsertPrivateBrands();
    // One "[code][market][name][unit株][business][category]" line per brand.
    void DumpBrands();

    // "銘柄"
    bool GetAllBrands(std::vector<CBrandRecord>& records);
    bool GetBrand(const std::string& code, CBrandRecord& record);
    String GetName(const std::string& code);     // empty when none
    String GetMarket(const std::string& code);   // empty when none
    String GetBusiness(const std::string& code); // empty when none
    int GetTradeUnit(const std::string& code);   // -1 when none
    // Codes not less than `first` as texts, in code order.
    bool GetCodesFrom(const std::string& first, StringList& codes);
    bool GetListedCodes(StringList& codes);   // from "1300"
    bool GetPrivateCodes(StringList& codes);  // "1000" up to "1200"
    bool GetCurrencyCodes(StringList& codes); // "1100" up to "1200"
    // Distinct markets, 東, マ, 名, 札, 福 first, then byte order.
    bool GetMarkets(StringList& markets);
    // Distinct businesses in descending byte order, "業種なし" last.
    bool GetBusinesses(StringList& businesses);
    // Insert, or update the row of that code when the insert fails; true only
    // when the insert succeeded or the update changed a row. The same holds
    // for PutDivide, PutMargin and PutPrice.
    bool PutBrand(const CBrandRecord& record);
    bool InsertBrand(const CBrandRecord& record); // stores a lending flag other than 0 as 1
    bool UpdateBrand(const CBrandRecord& record);
    bool DeleteBrand(const std::string& code);

    // "分割"
    bool GetAllDivides(std::vector<CDivideRow>& rows); // in date order
    bool GetDivides(const std::string& code, std::vector<CDivideRow>& rows);
    bool PutDivide(const CDivideRow& row);
    bool DeleteDivides(const std::string& code);

    // "信用残"
    bool GetMargins(const std::string& code, std::vector<CMarginRow>& rows);
    bool GetMarginsBetween(const std::string& code, const CDate& first, const CDate& last,
                           std::vector<CMarginRow>& rows);
    bool PutMargin(const CMarginRow& row);
    bool DeleteMargins(const std::string& code);
    bool DeleteMarginsBetween(const CDate& first, const CDate& last);

    // "時系列"
    bool GetPrices(const std::string& code, std::vector<CPriceRow>& rows);
    bool GetPricesBetween(const std::string& code, const CDate& first, const CDate& last,
                          std::vector<CPriceRow>& rows);
    bool GetPricesOn(const CDate& date, std::vector<CPriceRow>& rows);
    bool GetLastPrice(const std::string& code, CPriceRow& row);
    double GetLastClose(const std::string& code);  // 0 when none
    int GetLastPriceDate(const std::string& code); // 0 when none
    int GetReferenceLastDate();                    // of "7203"; -1 when none
    int GetLastPriceDateOfAll();                   // -1 when none
    // The result is the statement's success; `found` is written only then.
    bool HasPrice(const std::string& code, const CDate& date, bool& found);
    bool PutPrice(const CPriceRow& row);
    bool InsertPrice(const CPriceRow& row);
    bool UpdatePrice(const CPriceRow& row);
    bool DeletePrices(const std::string& code);
    bool DeletePricesBetween(const CDate& first, const CDate& last);
    bool DeletePricesOn(const CDate& date);

private:
    // Execute and Fetch as one; rows untouched unless both succeed.
    bool Query(const char* statement, const CDBParamList& params, int columns, CDBRows& rows);
    // The first column of the first row; false when the query failed or gave no row.
    bool QueryValue(const char* statement, const CDBParamList& params, CDBVar& value);
    bool QueryCodes(const char* statement, const CDBParamList& params, StringList& codes);
    bool QueryPrices(const char* statement, const CDBParamList& params, const std::string& code,
                     std::vector<CPriceRow>& rows);
    bool QueryMargins(const char* statement, const CDBParamList& params, const std::string& code,
                      std::vector<CMarginRow>& rows);
    int QueryMaxDate(const char* statement, const CDBParamList& params, int fallback);
    bool Put(const char* insert, const CDBParamList& insertParams, const char* update,
             const CDBParamList& updateParams);
    bool Update(const char* statement, const CDBParamList& params);
    bool InsertBrandRow(const CBrandRecord& record, int lending);
};
