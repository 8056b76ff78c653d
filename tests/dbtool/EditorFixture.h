// A small generated data folder, a test host and a scripted market for the
// table editors' tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeEditorHost.h"
#include "FakeMarket.h"
#include "core/BrandList.h"
#include "core/Ranzel3.h"
#include "tools/samplegen/SampleData.h"

#include "../library/ScratchFolder.h"

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        String error;
        ASSERT_TRUE(WriteSampleDataFolder(Data(), Options(), &error)) << error;
    }

    virtual SampleDataOptions Options() const {
        SampleDataOptions options;
        options.brands = 6;
        options.years = 1;
        options.seed = 3;
        return options;
    }

    std::string Data() const { return scratch.File("data"); }
    std::string Database() const { return Data() + "/stock.mdb"; }

    // A market for an editor; the fixture keeps a pointer to script it.
    std::unique_ptr<CWebMarket> Market() {
        auto fake = std::make_unique<FakeMarket>();
        market = fake.get();
        return fake;
    }

    static CBrandList List(std::initializer_list<const char*> codes) {
        CBrandList list;
        for (const char* code : codes)
            list.push_back(CBrand(code));
        return list;
    }

    // The listed (non-pseudo) brand codes of the generated database.
    std::vector<std::string> ListedCodes() {
        CRanzel3 db;
        EXPECT_TRUE(db.OpenDatabase(Database()));
        StringList codes;
        EXPECT_TRUE(db.GetListedCodes(codes));
        return std::vector<std::string>(codes.begin(), codes.end());
    }

    ScratchFolder scratch;
    FakeEditorHost host;
    FakeMarket* market = nullptr;
};
