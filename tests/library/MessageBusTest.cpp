// CMessageBus: matching and order of delivery, and staying correct while
// handlers subscribe, unsubscribe and send from inside a delivery.
#include "core/MessageBus.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Logs "name:message" for every call and then runs its action, if any.
class Recorder : public CMessageListener {
public:
    // Keeps a reference to the log, so the log must outlive the recorder.
    Recorder(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name)), m_log(log) {}
    void OnMessage(const String& message, const void* sender, const CVariantMap& params) override {
        m_log.push_back(m_name + ":" + message);
        // Sender and parameters are kept, so tests can check what the bus handed over.
        lastSender = sender;
        lastParams = params;
        // A copy, so that an action may replace itself.
        if (auto run = action) run(message);
    }
    // An optional hook run after logging. Tests use it to change subscriptions or send again in
    // the middle of a delivery.
    std::function<void(const String&)> action;
    const void* lastSender = nullptr;
    CVariantMap lastParams;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

using Log = std::vector<std::string>;

} // namespace

TEST(MessageBus, DeliversInSubscriptionOrderToExactNames) {
    CMessageBus bus;
    Log log;
    Recorder a("A", log), b("B", log), c("C", log);
    bus.Subscribe(&a, "CandleChangeBrand");
    bus.Subscribe(&b, "CandleChangeBrand");
    bus.Subscribe(&c, "CandleChangeBrand");
    bus.Subscribe(&b, "CandleChangeBrand"); // twice: served twice
    bus.Subscribe(&c, "RefreshViews");

    int sender = 0;
    // The sender is an address compared by identity, and the parameters reach every handler.
    bus.Send("CandleChangeBrand", &sender, CVariantMap("Brand", CVariant("7203")));
    EXPECT_EQ(log, (Log{"A:CandleChangeBrand", "B:CandleChangeBrand", "C:CandleChangeBrand",
                        "B:CandleChangeBrand"}));
    EXPECT_EQ(a.lastSender, &sender);
    EXPECT_EQ(a.lastParams.Get("Brand").ToString(), "7203");

    log.clear();
    // Names must match exactly. A name that differs only in case, a longer name or an unknown name
    // reaches nobody.
    bus.Send("candlechangebrand", nullptr);
    bus.Send("CandleChangeBrand2", nullptr);
    bus.Send("Nobody", nullptr);
    EXPECT_TRUE(log.empty());

    bus.Unsubscribe(&b); // all of its entries
    bus.Send("CandleChangeBrand", nullptr);
    EXPECT_EQ(log, (Log{"A:CandleChangeBrand", "C:CandleChangeBrand"}));
}

TEST(MessageBus, SenderFilter) {
    CMessageBus bus;
    Log log;
    Recorder a("A", log), any("Any", log);
    int mine = 0, other = 0;
    // A subscription given a sender is served only that sender's messages, while one without a
    // sender takes all of them, including null. &other reaches only Any, nullptr reaches only Any,
    // and &mine reaches A and then Any, in subscription order.
    bus.Subscribe(&a, "M", &mine);
    bus.Subscribe(&any, "M");
    bus.Send("M", &other);
    bus.Send("M", nullptr);
    bus.Send("M", &mine);
    EXPECT_EQ(log, (Log{"Any:M", "Any:M", "A:M", "Any:M"}));
}

TEST(MessageBus, ChangesDuringDelivery) {
    // Each case sets up hooks and then sends M twice. The first log shows what happens during the
    // changing delivery, and the second shows the state afterwards.
    struct Case {
        const char* what;
        std::function<void(CMessageBus&, Recorder&, Recorder&, Recorder&)> arrange;
        Log first, second;
    };
    const Case cases[] = {
        {"A unsubscribes itself",
         [](CMessageBus& bus, Recorder& a, Recorder&, Recorder&) {
             a.action = [&](const String&) { bus.Unsubscribe(&a); };
         },
         {"A:M", "B:M", "C:M"},
         {"B:M", "C:M"}},
        {"A unsubscribes C further down",
         [](CMessageBus& bus, Recorder& a, Recorder&, Recorder& c) {
             a.action = [&](const String&) { bus.Unsubscribe(&c); };
         },
         {"A:M", "B:M"},
         {"A:M", "B:M"}},
        {"B unsubscribes A, already served, and subscribes it again: the new entry comes last",
         [](CMessageBus& bus, Recorder& a, Recorder& b, Recorder&) {
             // Clearing b.action stops the second send from moving A again. The re-added A is
             // appended after C, so it is still served within the same first delivery.
             b.action = [&](const String&) {
                 bus.Unsubscribe(&a);
                 bus.Subscribe(&a, "M");
                 b.action = nullptr;
             };
         },
         {"A:M", "B:M", "C:M", "A:M"},
         {"B:M", "C:M", "A:M"}},
        {"nested send: C, removed inside it, gets nothing from the outer delivery",
         [](CMessageBus& bus, Recorder& a, Recorder&, Recorder& c) {
             // A sends N from inside M once. C drops out during N, and the outer M delivery must
             // then skip C, which it has not yet reached.
             a.action = [&](const String& message) {
                 if (message == "M") bus.Send("N", nullptr);
             };
             c.action = [&](const String& message) {
                 if (message == "N") bus.Unsubscribe(&c);
             };
         },
         {"A:M", "A:N", "B:N", "C:N", "B:M"},
         {"A:M", "A:N", "B:N", "B:M"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMessageBus bus;
        Log log;
        Recorder ra("A", log), rb("B", log), rc("C", log);
        // Each recorder holds entries for both M and N, so one Unsubscribe removes two entries.
        for (Recorder* r : {&ra, &rb, &rc}) {
            bus.Subscribe(r, "M");
            bus.Subscribe(r, "N");
        }
        c.arrange(bus, ra, rb, rc);
        bus.Send("M", nullptr);
        EXPECT_EQ(log, c.first);
        log.clear();
        bus.Send("M", nullptr);
        EXPECT_EQ(log, c.second);
    }
}

TEST(MessageBus, ManySubscriptionsMadeDuringDelivery) {
    // Enough appended entries to move the list in memory while a handler runs.
    CMessageBus bus;
    Log log;
    Recorder a("A", log);
    std::vector<std::unique_ptr<Recorder>> late;
    // The action clears itself first. The 100 subscriptions made while A runs are served in the
    // same delivery, which gives 1 + 100 log lines.
    a.action = [&](const String&) {
        a.action = nullptr;
        for (int i = 0; i < 100; ++i) {
            late.push_back(std::make_unique<Recorder>("L", log));
            bus.Subscribe(late.back().get(), "M");
        }
    };
    bus.Subscribe(&a, "M");
    bus.Send("M", nullptr);
    EXPECT_EQ(log.size(), 101u);
    // GetInstance gives the same object on each call.
    EXPECT_EQ(&CMessageBus::GetInstance(), &CMessageBus::GetInstance());
}
