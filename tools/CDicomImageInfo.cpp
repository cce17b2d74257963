#include "tools/CDicomImageInfo.h"

CDicomImageInfo::CDicomImageInfo() = default;

CDicomImageInfo::~CDicomImageInfo() = default;

intptr_t CDicomImageInfo::DoModal() {
    return -1;
}
