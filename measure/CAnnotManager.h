#pragma once
// The per-image state store shared by every control of the module: one record per image key (window,
// orientation, zoom, pan and annotation layer). The module builds it empty at load and frees it at unload;
// the records and their operations come with the measurement engine.
#include <cstddef>

class CAnnotManager {
public:
    CAnnotManager();
    virtual ~CAnnotManager();
    CAnnotManager(const CAnnotManager&) = delete;
    CAnnotManager& operator=(const CAnnotManager&) = delete;

    std::size_t GetCount() const { return 0; }
};
