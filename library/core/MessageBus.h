// The named-message bus: windows of different parts of the chart program talk
// through it without knowing each other. Delivery is synchronous, in
// subscription order, on the user-interface thread.
#pragma once

#include "core/VariantMap.h"

#include <string_view>
#include <vector>

class CMessageListener {
public:
    virtual ~CMessageListener() = default;
    virtual void OnMessage(const String& name, const void* sender, const CVariantMap& params) = 0;
};

class CMessageBus {
public:
    static CMessageBus& GetInstance();

    // Appends a subscription; a non-null sender filter lets through only
    // messages from that sender.
    void Subscribe(CMessageListener* listener, std::string_view name,
                   const void* senderFilter = nullptr);
    // Removes every subscription of the listener, also from deliveries under way.
    void Unsubscribe(CMessageListener* listener);
    // Calls every matching listener before returning. Listeners may send,
    // subscribe and unsubscribe from inside their handlers.
    void Send(std::string_view name, const void* sender, const CVariantMap& params = CVariantMap());

private:
    struct Subscription {
        CMessageListener* listener; // null once unsubscribed
        String name;
        const void* senderFilter;
    };

    // Entries removed during a delivery are only marked; they leave the list
    // when the outermost delivery ends, so positions stay put meanwhile.
    std::vector<Subscription> m_subscriptions;
    int m_sendDepth = 0;
    bool m_hasRemoved = false;
};
