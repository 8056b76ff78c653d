// CMessageBus: delivery that stays correct when handlers subscribe,
// unsubscribe or send further messages while it runs.
#include "core/MessageBus.h"

#include <algorithm>

CMessageBus& CMessageBus::GetInstance() {
    static CMessageBus instance;
    return instance;
}

void CMessageBus::Subscribe(CMessageListener* listener, std::string_view name,
                            const void* senderFilter) {
    if (listener) m_subscriptions.push_back({listener, String(name), senderFilter});
}

void CMessageBus::Unsubscribe(CMessageListener* listener) {
    if (!listener) return;
    if (m_sendDepth == 0) {
        std::erase_if(m_subscriptions,
                      [&](const Subscription& s) { return s.listener == listener; });
        return;
    }
    for (Subscription& s : m_subscriptions) {
        if (s.listener == listener) {
            s.listener = nullptr;
            m_hasRemoved = true;
        }
    }
}

void CMessageBus::Send(std::string_view name, const void* sender, const CVariantMap& params) {
    struct DepthGuard {
        CMessageBus& bus;
        explicit DepthGuard(CMessageBus& b) : bus(b) { ++bus.m_sendDepth; }
        ~DepthGuard() {
            if (--bus.m_sendDepth == 0 && bus.m_hasRemoved) {
                std::erase_if(bus.m_subscriptions,
                              [](const Subscription& s) { return !s.listener; });
                bus.m_hasRemoved = false;
            }
        }
    } guard(*this);
    // By index and re-reading the size: entries appended by a handler are
    // served after the others, and the vector may move while a handler runs.
    for (size_t i = 0; i < m_subscriptions.size(); ++i) {
        const Subscription& s = m_subscriptions[i];
        if (!s.listener || s.name != name || (s.senderFilter && s.senderFilter != sender)) continue;
        CMessageListener* listener = s.listener;
        String copy(name);
        listener->OnMessage(copy, sender, params);
    }
}
