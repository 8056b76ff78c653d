// Host settings: the keys of Ranzel.conf, defaults, and values refused.
#include "../library/ScratchFolder.h"
#include "webdata/WebHosts.h"

#include <gtest/gtest.h>

namespace {

TEST(WebHosts, ReadsKeysAndFallsBackToDefaults) {
    ScratchFolder folder;
    CWebHosts missing(folder.File("none.conf"));
    EXPECT_EQ(missing.GetArchiveHost(), CWebHosts::kDefaultArchiveHost);
    EXPECT_EQ(missing.GetCAFile(), "");

    folder.Write("Ranzel.conf", "ArchiveHost = 127.0.0.1:8080\nCAFile=/etc/ca.pem\n"
                                "QuoteHost=quote.example.jp\n");
    CWebHosts hosts(folder.File("Ranzel.conf"));
    EXPECT_EQ(hosts.GetArchiveHost(), "127.0.0.1:8080");
    EXPECT_EQ(hosts.GetCAFile(), "/etc/ca.pem");
    EXPECT_EQ(hosts.Get("QuoteHost", "default.jp"), "quote.example.jp");
    EXPECT_EQ(hosts.Get("OtherHost", "default.jp"), "default.jp");
}

TEST(WebHosts, OnlyPlainHostsAreTaken) {
    struct Case {
        const char* value;
        bool plain;
    };
    const Case cases[] = {
        {"example.jp", true},
        {"127.0.0.1:65535", true},
        {"[::1]:8080", true},
        {"[::1]", true},
        {"", false},
        {"user:pw@example.jp", false},
        {"example.jp/path", false},
        {"http://example.jp", false},
        {"example.jp:0", false},
        {"example.jp:", false},
        {"exa mple.jp", false},
        {"example.jp:80x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWebHosts::IsPlainHost(c.value), c.plain) << c.value;

    ScratchFolder folder;
    folder.Write("Ranzel.conf", "ArchiveHost=ann:secret@example.jp\n");
    EXPECT_EQ(CWebHosts(folder.File("Ranzel.conf")).GetArchiveHost(),
              CWebHosts::kDefaultArchiveHost);
    // A key set to nothing leaves its site out.
    folder.Write("Ranzel.conf", "ArchiveHost=\nIndexDataHost =\n");
    const CWebHosts cleared(folder.File("Ranzel.conf"));
    EXPECT_EQ(cleared.GetArchiveHost(), "");
    EXPECT_EQ(cleared.Get("IndexDataHost", "index.example.jp"), "");
}

} // namespace
