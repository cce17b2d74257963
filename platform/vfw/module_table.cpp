// The video module's one export: the services of this module, for platform_vfw's forwarders.
#include "platform/vfw/vfw_table.h"

extern "C" __attribute__((visibility("default"))) const VideoServices* GaldricVideoServices() {
#define GALDRIC_VIDEO_ENTRY(name) &::name,
    static const VideoServices services{GALDRIC_VIDEO_SERVICES(GALDRIC_VIDEO_ENTRY)};
#undef GALDRIC_VIDEO_ENTRY
    return &services;
}
