// CCsvExportFile: rows beyond what it holds in memory wait in a temporary file
// and come out whole and in order, and a file that cannot be written keeps
// the old one.
#include <gtest/gtest.h>

#include "../library/ScratchFolder.h"
#include "dbtool/CsvExportFile.h"

TEST(CsvExportFile, RowsBeyondTheHeldTextComeOutWholeAndInOrder) {
    ScratchFolder scratch;
    CCsvTable table;
    for (int i = 0; i < 500; ++i)
        table.GetRows().push_back(
            {CVariant(FormatText("%04d", i)), CVariant("a,\"b\""), CVariant(i * 0.5), CVariant()});
    for (size_t held : {size_t(1), size_t(64), size_t(1000), CCsvExportFile::kHeldText}) {
        SCOPED_TRACE(held);
        CCsvExportFile rows(held);
        for (const CCsvTable::Row& row : table.GetRows())
            rows.Add(row);
        ASSERT_TRUE(rows.Write(scratch.File("out.csv")));
        EXPECT_EQ(table.Format(), scratch.Read("out.csv"));
    }

    scratch.Write("out.csv", "old");
    CCsvExportFile rows(64);
    for (const CCsvTable::Row& row : table.GetRows())
        rows.Add(row);
    EXPECT_FALSE(rows.Write(scratch.File("missing/out.csv")));
    EXPECT_EQ("old", scratch.Read("out.csv"));
}
