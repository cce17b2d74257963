#pragma once
// The platform layer is one shared library; subsystem code is compiled with hidden visibility, so
// everything it calls here must be marked as exported.
#define PLATFORM_API __attribute__((visibility("default")))
