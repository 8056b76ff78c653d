// A data folder generated for a benchmark in a fresh temporary folder and
// removed with the object.
#pragma once

#include "platform/folders.h"
#include "tools/samplegen/SampleData.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>
#include <string>

class GeneratedFolder {
public:
    GeneratedFolder(int brands, int years) {
        std::string pattern = platform::folders::TempFolder() + "tessaro-bench-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        m_root = pattern;
        m_data = m_root + "/data";
        SampleDataOptions options;
        options.brands = brands;
        options.years = years;
        String error;
        if (!WriteSampleDataFolder(m_data, options, &error)) {
            std::fprintf(stderr, "sample data: %s\n", error.c_str());
            std::abort();
        }
    }
    ~GeneratedFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    GeneratedFolder(const GeneratedFolder&) = delete;
    GeneratedFolder& operator=(const GeneratedFolder&) = delete;

    // The data folder: stock.mdb, daily/, margin/.
    const String& Data() const { return m_data; }

private:
    std::string m_root;
    String m_data;
};
