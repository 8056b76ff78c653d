// cpp-httplib before Xlib, whose macros (Success, None) it would meet.
#include <httplib.h>

#include "RanzelSite.h"

#include "Desktop.h"

#include <cstdlib>
#include <thread>

namespace session {

namespace {

// The price page covers kFirstDay through kLastDay; the margin weeks step back from kLastWeek.
constexpr int kFirstDay = 20250602, kLastDay = 20261214, kLastWeek = 20261211;

std::string Cell(const std::string& text) {
    return "<td>" + text + "</td>";
}

std::string Number(double value) {
    char text[32];
    // Every served value is a whole number, so %.0f writes it exactly.
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

} // namespace

// Defined here, where the httplib types are complete, as the unique_ptr members require.
RanzelSite::RanzelSite() = default;

RanzelSite::~RanzelSite() {
    // Holds are released before the servers stop, so no history handler stays waiting on
    // m_released while the listening threads are joined.
    Hold(false);
    if (m_server) m_server->stop();
    if (m_plain) m_plain->stop();
    if (m_thread.joinable()) m_thread.join();
    if (m_plainThread.joinable()) m_plainThread.join();
}

std::vector<Split> RanzelSite::Splits(const std::string& code) {
    int seed = 0;
    // Hashes the code by ×31 so that each code always gets the same splits. The walk calls Splits
    // both to serve a brand and to predict what it saves.
    for (char c : code)
        seed = seed * 31 + static_cast<unsigned char>(c);
    // One brand in four has none; the others two or three, with whole and
    // fractional ratios.
    std::vector<Split> splits;
    // There are seed % 4 splits, from 0 to 3. Code "1" has seed 49, which gives one split on
    // AddDays(20250602, 49) = 20250721 with ratio 2.0. Ratios run 2.0, 1.5, 4.0 for i = 0, 1, 2.
    for (int i = 0; i < seed % 4; ++i)
        splits.push_back({code, AddDays(20250602, 150 * i + seed % 97), i == 1 ? 1.5 : 2.0 + i});
    return splits;
}

bool RanzelSite::ServesPrices(const std::string& code) {
    // Any code not 4 characters long maps to 0 and is served. atoi stops at a letter, so "285A"
    // gives 285 and is served too.
    const int number = code.size() == 4 ? std::atoi(code.c_str()) : 0;
    return !(number >= 1001 && number <= 1004) && number != 1051 &&
           !(number >= 1100 && number <= 1199);
}

bool RanzelSite::Start(const std::string& folder, const Records& calendar, std::string& error) {
    // The sample data's business days, then the weekdays after its end.
    std::vector<int> days;
    for (const Dated& d : calendar)
        if (d.date >= kFirstDay && d.date <= kLastDay) days.push_back(d.date);
    // After the last calendar day inside the span, weekdays are added up to kLastDay with no
    // holidays skipped. With no calendar day in the span, every weekday from kFirstDay is used.
    for (int day = days.empty() ? kFirstDay : AddDays(days.back(), 1); day <= kLastDay;
         day = AddDays(day, 1))
        if (Weekday(day) != 0 && Weekday(day) != 6) days.push_back(day);
    m_pricePage = "<table><tr><th>日付</th><th>始値</th><th>高値</th><th>安値</th><th>終値</th>"
                  "<th>出来高</th><th>調整後終値*</th></tr>";
    // Walks from newest to oldest so the page comes out newest first. Inserting each bar at the
    // front keeps m_days oldest first.
    for (auto it = days.rbegin(); it != days.rend(); ++it) {
        // For 20261214 the close is 1000 + 180 = 1180, so open 1175, high 1190, low 1160, and
        // volume 5000 + 8 = 5008.
        const double close = 1000 + *it % 997;
        const Dated bar{*it, {close - 5, close + 10, close - 20, close, 5000.0 + *it % 89}};
        m_days.insert(m_days.begin(), bar);
        m_pricePage += "<tr>" + Cell(SlashDate(*it, false));
        for (double v : bar.values)
            m_pricePage += Cell(Number(v));
        // The seventh column, the adjusted close, repeats the close.
        m_pricePage += Cell(Number(close)) + "</tr>";
    }
    m_pricePage += "</table>";
    m_marginPage = "<table><tr><th>日付</th><th>信用倍率</th></tr>";
    for (int i = 0; i < 20; ++i) {
        // Twenty weeks spaced 7 days apart, back from kLastWeek. Front insertion keeps m_weeks
        // oldest first while the page runs newest first.
        const int week = AddDays(kLastWeek, -7 * i);
        const Dated entry{week, {1000.0 + i * 13, 10.0 + i}};
        m_weeks.insert(m_weeks.begin(), entry);
        // Each row has the date, then values[1], then values[0], in that order.
        m_marginPage += "<tr>" + Cell(SlashDate(week, false)) + Cell(Number(entry.values[1])) +
                        Cell(Number(entry.values[0])) + "</tr>";
    }
    m_marginPage += "</table>";

    m_certificate = folder + "/cert.pem";
    const std::string key = folder + "/key.pem";
    if (RunCommand({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                    "-out", m_certificate, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                    "subjectAltName=IP:127.0.0.1"},
                   folder + "/openssl.out") != 0) {
        error = "openssl made no certificate";
        return false;
    }
    m_server = std::make_unique<httplib::SSLServer>(m_certificate.c_str(), key.c_str());
    if (!m_server->is_valid()) {
        error = "the local server does not take its certificate";
        return false;
    }
    m_server->Get(
        R"(/quote/[^/]+/history)", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::unique_lock<std::mutex> lock(m_holdMutex);
                ++m_held;
                // The request counts itself in m_held while it waits, which is what Held reports.
                // When not held, the predicate is true at once and the request is answered.
                m_released.wait(lock, [this] { return !m_hold; });
                --m_held;
            }
            // styl=margin picks the margin page; any other value, or none, gets the price page.
            const bool margin = req.get_param_value("styl") == "margin";
            res.set_content(margin ? m_marginPage : m_pricePage, "text/html; charset=utf-8");
        });
    // Binds a free loopback port before listening, so m_port is known before any request can come
    // in.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0) {
        error = "the local server has no port";
        return false;
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });

    // The stocks host's chart page, as the split reader knows it.
    m_plain = std::make_unique<httplib::Server>();
    m_plain->Get("/stocks/chart/", [](const httplib::Request& req, httplib::Response& res) {
        std::string page = "<html><body><table><tr><td>株価</td></tr><tr><td>";
        // No capture is needed: the splits come from the code alone, as Splits computes them.
        const std::vector<Split> splits = Splits(req.get_param_value("code"));
        if (!splits.empty()) page += "<b>分割情報</b>";
        for (const Split& s : splits) {
            char ratio[32];
            // %g writes 1.5 as [1:1.5] and 2.0 as [1:2].
            std::snprintf(ratio, sizeof ratio, "[1:%g]", s.ratio);
            page += std::string("<span>") + ratio + "</span><span>: " + SlashDate(s.date, true) +
                    "</span>";
        }
        res.set_content(page + "</td></tr></table></body></html>", "text/html; charset=utf-8");
    });
    m_plainPort = m_plain->bind_to_any_port("127.0.0.1");
    if (m_plainPort <= 0) {
        error = "the local server has no port for plain HTTP";
        return false;
    }
    m_plainThread = std::thread([this] { m_plain->listen_after_bind(); });
    return true;
}

void RanzelSite::Hold(bool hold) {
    {
        std::lock_guard<std::mutex> lock(m_holdMutex);
        // The flag is set under the mutex and the waiters are woken after it, so each one rechecks
        // m_hold.
        m_hold = hold;
    }
    m_released.notify_all();
}

int RanzelSite::Held() {
    std::lock_guard<std::mutex> lock(m_holdMutex);
    return m_held;
}

std::string RanzelSite::Settings() const {
    // Only meaningful after Start has set both ports. The HTTPS hosts share m_port, while the
    // archive and stocks hosts point to the plain server.
    const std::string host = "127.0.0.1:" + std::to_string(m_port);
    std::string settings = "CAFile=" + m_certificate + "\n";
    // The archive, asked first when its box is ticked, has no files: the
    // pages answer.
    settings += "ArchiveHost=127.0.0.1:" + std::to_string(m_plainPort) + "\n";
    for (const char* key : {"QuotePortalHost", "MarketListHost", "BrokerHost", "SecondQuoteHost",
                            "IndexDataHost", "FuturesDataHost", "DowDataHost", "BrokerFuturesHost"})
        settings += std::string(key) + "=" + host + "\n";
    return settings + "QuoteStocksHost=127.0.0.1:" + std::to_string(m_plainPort) + "\n";
}

} // namespace session
