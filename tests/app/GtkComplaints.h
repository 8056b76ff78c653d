// GTK's criticals and warnings while a test runs: the window tests check
// that what they drove left GTK with nothing to complain of.
#pragma once

#include <string>
#include <vector>

#include <glib.h>

// Keeps every critical and warning logged while it lives; one at a time.
class GtkComplaints {
public:
    GtkComplaints() : m_previous(g_log_set_default_handler(Keep, this)) {}
    ~GtkComplaints() { g_log_set_default_handler(m_previous, nullptr); }
    GtkComplaints(const GtkComplaints&) = delete;
    GtkComplaints& operator=(const GtkComplaints&) = delete;

    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    static void Keep(const gchar* domain, GLogLevelFlags level, const gchar* message,
                     gpointer self) {
        if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))
            static_cast<GtkComplaints*>(self)->m_lines.push_back(std::string(domain ? domain : "") +
                                                                 ": " + message);
    }

    std::vector<std::string> m_lines;
    GLogFunc m_previous;
};
