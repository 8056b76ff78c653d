// CSettingsDocument and CProfile: what a file's rows become, what a save
// writes, and that a failed load or save loses nothing already on disk.
#include "core/Profile.h"
#include "core/SettingsDocument.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

// Sections as "[name]key=value;..." and tables as "<name>cell|cell;..."
// (null values shown as the null word), in name order.
std::string Describe(const CSettingsDocument& doc) {
    std::string out;
    for (const auto& [name, section] : doc.GetSections()) {
        out += "[" + name + "]";
        for (const auto& [key, value] : section)
            out += key + "=" + value.ToString() + ";";
    }
    for (const auto& [name, table] : doc.GetLists()) {
        out += "<" + name + ">";
        for (const auto& row : table.GetRows()) {
            for (size_t i = 0; i < row.size(); ++i)
                out += (i ? "|" : "") + row[i].ToString();
            out += ";";
        }
    }
    return out;
}

std::string DescribeProfile(const CProfile& profile) {
    std::string out;
    for (const auto& [name, section] : profile.GetSections()) {
        out += "[" + name + "]";
        for (const auto& [key, value] : section)
            out += key + "=" + value.ToString() + ";";
    }
    return out;
}

} // namespace

TEST(SettingsDocument, ReadsSectionsAndTables) {
    struct Case {
        const char* what;
        std::string file;
        const char* expected;
    };
    // Describe lists sections before tables. In the case where a header appears inside a table,
    // [S] therefore prints first even though it comes after <T> in the file.
    const Case cases[] = {
        {"two sections and a table",
         "[Config]\r\nDBFolder,C:\\data\r\n\r\n[Window]\r\nLeft,10\r\n\r\n<Bookmark>\r\na,b\r\n",
         "[Config]DBFolder=C:\\data;[Window]Left=10;<Bookmark>a|b;"},
        {"section rows need two cells; tables take any row",
         "[S]\nName,a,b\nX\nk,v\n<T>\nName,a,b\nX\n\n", "[S]k=v;<T>Name|a|b;X;"},
        {"a later block of one name replaces the earlier",
         "[A]\nx,1\n[B]\ny,2\n[A]\nz,3\n<T>\n1\n<T>\n2\n", "[A]z=3;[B]y=2;<T>2;"},
        {"rows before the first header are dropped", "k,v\n[S]\n", "[S]"},
        {"not headers: [], <>, [x, a second cell only", "[S]\n[],1\n<>,2\n[x,3\nk,[T]\n",
         "[S]<>=2;[]=1;[x=3;k=[T];"},
        {"a header inside a table starts a new block", "<T>\na\n[S]\nk,v\n", "[S]k=v;<T>a;"},
        {"null values and empty values", "[S]\na,(null)\nb,\n\"c,d\",\"x\"\"y\"\n",
         "[S]a=(null);b=;c,d=x\"y;"},
        {"a ']' that ends a double-byte character is no header", "<T>\n[\x81\x5D\nrow\n",
         "<T>[\x81\x5D;row;"},
        {"cut in the middle of a quoted field", "[S]\nk,v\n<T>\na,\"b", "[S]k=v;<T>a|b;"},
    };
    // One folder serves every case. Each case overwrites doc.ini and loads it into a new document,
    // so no rows carry over between cases.
    ScratchFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("doc.ini", c.file);
        CSettingsDocument doc;
        ASSERT_TRUE(doc.Load(folder.File("doc.ini")));
        EXPECT_EQ(Describe(doc), c.expected);
    }
}

// The number is saved as "2.500000" and reads back as text, not as a number. The null value is
// saved as the null word and reads back as null.
TEST(SettingsDocument, ValuesReadBackAsTexts) {
    ScratchFolder folder;
    CSettingsDocument doc;
    doc.GetSection("S").Set("n", CVariant(2.5));
    doc.GetSection("S").Set("z", CVariant());
    ASSERT_TRUE(doc.Save(folder.File("doc.ini").c_str()));
    CSettingsDocument back;
    ASSERT_TRUE(back.Load(folder.File("doc.ini")));
    EXPECT_TRUE(back.GetSection("S").Get("n").IsText());
    EXPECT_EQ(back.GetSection("S").Get("n").ToString(), "2.500000");
    EXPECT_TRUE(back.GetSection("S").Get("z").IsNull());
}

// The load drops the junk row before the first header and the three-cell row inside [Config].
// Empty blocks are still written, and line breaks inside a value become a space. Sections are
// written before tables, each block ends with a blank line, and lines end in CRLF.
TEST(SettingsDocument, SavesSectionsThenTables) {
    ScratchFolder folder;
    folder.Write("doc.ini", "junk,row\n[Config]\nDBFolder,C:\\data\nbad,row,here\n"
                            "<Bookmark>\nb,1,2\n[Window]\nLeft,10\n");
    CSettingsDocument doc;
    ASSERT_TRUE(doc.Load(folder.File("doc.ini")));
    doc.GetSection("Empty");
    doc.GetList("Screening");
    doc.GetSection("Window").Set("Note", CVariant("two\r\nlines"));
    // Blocks without a name cannot be read back, and would spill into the
    // block before them; they are not written.
    doc.GetSection("").Set("lost", CVariant("x"));
    doc.GetList("").AddRow(CVariant("lost"), 2);
    ASSERT_TRUE(doc.Save());
    const std::string expected = "[Config]\r\nDBFolder,C:\\data\r\n\r\n"
                                 "[Empty]\r\n\r\n"
                                 "[Window]\r\nLeft,10\r\nNote,two lines\r\n\r\n"
                                 "<Bookmark>\r\nb,1,2\r\n\r\n"
                                 "<Screening>\r\n\r\n";
    EXPECT_EQ(folder.Read("doc.ini"), expected);

    // Loading the saved file and saving it again must reproduce it byte for byte.
    CSettingsDocument again;
    ASSERT_TRUE(again.Load(folder.File("doc.ini")));
    ASSERT_TRUE(again.Save(folder.File("again.ini").c_str()));
    EXPECT_EQ(folder.Read("again.ini"), expected);
}

// A failed load empties the document but keeps its path, so Save() still targets doc.ini. A new
// document has no path, so its Save fails.
TEST(SettingsDocument, FailedLoadAndSaveLoseNothingOnDisk) {
    ScratchFolder folder;
    folder.Write("doc.ini", "[S]\r\nk,old\r\n\r\n");
    CSettingsDocument doc;
    ASSERT_TRUE(doc.Load(folder.File("doc.ini")));

    // A missing file leaves an empty document that still saves to the old path.
    EXPECT_FALSE(doc.Load(folder.File("missing.ini")));
    EXPECT_EQ(Describe(doc), "");
    EXPECT_EQ(doc.GetPath(), folder.File("doc.ini"));
    EXPECT_FALSE(CSettingsDocument().Save());

    doc.GetSection("S").Set("k", CVariant("new"));
    // A save into a missing folder fails, and so does a save onto a read-only file. In both cases
    // doc.ini keeps its old contents.
    EXPECT_FALSE(doc.Save(folder.File("no folder/doc.ini").c_str()));
    EXPECT_EQ(folder.Read("doc.ini"), "[S]\r\nk,old\r\n\r\n");
    ASSERT_TRUE(folder.MakeReadOnly("doc.ini"));
    EXPECT_FALSE(doc.Save(folder.File("doc.ini").c_str()));
    EXPECT_EQ(folder.Read("doc.ini"), "[S]\r\nk,old\r\n\r\n");
}

// The failed save still records its path, which the copies must carry. The copy constructor and
// Assign copy the sections, tables and path. A change made to the original afterwards must not
// reach either copy.
TEST(SettingsDocument, CopiesAreIndependent) {
    CSettingsDocument doc;
    doc.GetSection("S").Set("k", CVariant("v"));
    doc.GetList("T").AddRow(CVariant("r"), 2);
    doc.Save("/nonexistent-folder/doc.ini"); // stores the path

    CSettingsDocument copy(doc);
    CSettingsDocument assigned;
    assigned.Assign(doc);
    doc.GetSection("S").Set("k", CVariant("changed"));
    for (const CSettingsDocument* d : {&copy, &assigned}) {
        EXPECT_EQ(Describe(*d), "[S]k=v;<T>r|;");
        EXPECT_EQ(d->GetPath(), "/nonexistent-folder/doc.ini");
        EXPECT_EQ(d->GetRows().size(), 6u);
    }
    // Assigning a document to itself must leave its contents unchanged.
    assigned.Assign(assigned);
    EXPECT_EQ(Describe(assigned), "[S]k=v;<T>r|;");
    EXPECT_EQ(&CSettingsDocument::GetInstance(), &CSettingsDocument::GetInstance());
}

// Profiles split lines on '=' and trim the spaces around keys and values. A header holding '='
// both opens its section and is read as an entry of that section, which prints as [a=b]; here.
TEST(Profile, ReadsIniSections) {
    struct Case {
        const char* what;
        std::string file;
        const char* expected;
    };
    const Case cases[] = {
        {"entries before the first header are dropped", "a=1\n[S]\nk = v \r\n", "[S]k=v;"},
        {"a header holding '=' is also an entry", "[a=b]\n", "[a=b][a=b];"},
        {"a section read twice keeps the later one", "[S]\nx=1\n[T]\ny=2\n[S]\nz=3\n",
         "[S]z=3;[T]y=2;"},
        {"entries under [] are dropped", "[]\nk=v\n[S]\n", "[S]"},
        {"null word", "[S]\nk=(null)\n", "[S]k=(null);"},
    };
    ScratchFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("p.ini", c.file);
        CProfile profile;
        ASSERT_TRUE(profile.Load(folder.File("p.ini"), true));
        EXPECT_EQ(DescribeProfile(profile), c.expected);
    }
}

// A load with false keeps the other sections but replaces a section of the same name, so "gone"
// disappears from [S]. A failed load, even with true, leaves everything unchanged. A save begins
// with a blank line, writes key=value lines, turns line breaks into spaces and leaves no blank
// line after the last section.
TEST(Profile, ClearMergeAndSave) {
    ScratchFolder folder;
    folder.Write("p.ini", "[S]\nk=v\n");
    CProfile profile;
    profile.GetSection("Kept").Set("n", CVariant(1.5));
    profile.GetSection("S").Set("gone", CVariant("x"));
    ASSERT_TRUE(profile.Load(folder.File("p.ini"), false));
    EXPECT_EQ(DescribeProfile(profile), "[Kept]n=1.500000;[S]k=v;");
    EXPECT_FALSE(profile.Load(folder.File("missing.ini"), true));
    EXPECT_EQ(DescribeProfile(profile), "[Kept]n=1.500000;[S]k=v;");

    profile.GetSection("S").Set("multi", CVariant("a\r\nb"));
    ASSERT_TRUE(profile.Save(folder.File("out.ini").c_str()));
    EXPECT_EQ(folder.Read("out.ini"),
              "\r\n[Kept]\r\nn=1.500000\r\n\r\n[S]\r\nk=v\r\nmulti=a b\r\n");
    // A given path is not stored: a save without one goes to the loaded file.
    EXPECT_EQ(profile.GetPath(), folder.File("p.ini"));
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(folder.Read("p.ini"), folder.Read("out.ini"));

    // A load with true of the saved file yields the merged content plus the joined multi-line
    // value. A save into a missing folder fails.
    ASSERT_TRUE(profile.Load(folder.File("p.ini"), true));
    EXPECT_EQ(DescribeProfile(profile), "[Kept]n=1.500000;[S]k=v;multi=a b;");
    EXPECT_FALSE(profile.Save(folder.File("no folder/p.ini").c_str()));
}
