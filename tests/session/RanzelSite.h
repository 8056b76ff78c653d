// The quote portal the Ranzel walk downloads from: an HTTPS server of the
// test's own on 127.0.0.1 that answers every history request with the whole
// page, newest first (a price page of 375 days and a margin page of 20
// weeks, the same for every brand and every window asked), or holds it
// unanswered while told to, and its stocks host, plain HTTP, whose chart
// page lists each brand's splits and which has no archive files.
#pragma once

#include "RanzelFiles.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
class SSLServer;
} // namespace httplib

namespace session {

class RanzelSite {
public:
    RanzelSite();
    ~RanzelSite();
    // Makes the certificate in `folder` and starts, its days those of the
    // calendar (a brand file's records) in the pages' span; false with the
    // reason.
    bool Start(const std::string& folder, const Records& calendar, std::string& error);
    // The settings file's lines that send every site here.
    std::string Settings() const;

    // While held, history requests wait unanswered: a job stays inside one.
    void Hold(bool hold);
    // The history requests waiting now.
    int Held();

    // What the pages serve, oldest first.
    const Records& Days() const { return m_days; }
    const Records& Weeks() const { return m_weeks; }
    // The splits the chart page of a brand lists: none, or a few.
    static std::vector<Split> Splits(const std::string& code);
    // Whether a price download of the code reads this portal's history page:
    // the pseudo-brands (the indexes, the Dow, the futures and the currency
    // pairs) have their prices on sites of their own, served nowhere here.
    static bool ServesPrices(const std::string& code);

private:
    std::unique_ptr<httplib::SSLServer> m_server;
    std::unique_ptr<httplib::Server> m_plain;
    std::thread m_thread, m_plainThread;
    std::string m_certificate;
    int m_port = 0, m_plainPort = 0;
    Records m_days, m_weeks;
    std::string m_pricePage, m_marginPage;
    std::mutex m_holdMutex;
    std::condition_variable m_released;
    bool m_hold = false;
    int m_held = 0;
};

} // namespace session
