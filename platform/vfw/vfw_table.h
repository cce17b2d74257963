/*
 * Defines the binary contract between the program and the video module. One macro list names the
 * services; it is expanded here into a struct of function pointers, and in the module into the
 * initialisers of a constant struct of that type. The forwarders look up the single exported
 * function by name, call it once for the struct's address, and then reach each service through its
 * member. Both sides must be built from the same list and the same vfw.h, because the struct
 * carries no size or version to compare.
 */
#pragma once
// The video services are built as a module of their own (FFmpeg and the many libraries it needs are loaded
// only when a video is made, not with every program that can make one). This table is all the module
// exports; platform_vfw forwards each call of vfw.h through it.
#include "platform/vfw/vfw.h"

// The order here is the layout of the table: the members and the module's initialisers both follow
// it, so they cannot drift apart within one build. A new service needs its declaration in vfw.h,
// its definition in the module, an entry here and a forwarder in vfw_stub.cpp. A name must not be
// overloaded, since its address is taken without a signature.
#define GALDRIC_VIDEO_SERVICES(X)                                                                            \
    X(ICInfo)                                                                                                \
    X(ICOpen)                                                                                                \
    X(ICGetInfo)                                                                                             \
    X(ICClose)                                                                                               \
    X(ICQueryConfigure)                                                                                      \
    X(ICConfigure)                                                                                           \
    X(ICQueryAbout)                                                                                          \
    X(ICAbout)                                                                                               \
    X(ICGetDefaultQuality)                                                                                   \
    X(ICCompressQuery)                                                                                       \
    X(ICCompressGetFormatSize)                                                                               \
    X(ICCompressGetFormat)                                                                                   \
    X(ICCompressGetSize)                                                                                     \
    X(ICCompressFramesInfo)                                                                                  \
    X(ICCompressBegin)                                                                                       \
    X(ICCompress)                                                                                            \
    X(ICCompressEnd)                                                                                         \
    X(VideoForWindowsVersion)                                                                                \
    X(AVIFileInit)                                                                                           \
    X(AVIFileExit)                                                                                           \
    X(AVIFileOpenA)                                                                                          \
    X(AVIFileCreateStreamA)                                                                                  \
    X(AVIStreamSetFormat)                                                                                    \
    X(AVIStreamWrite)                                                                                        \
    X(AVIStreamRelease)                                                                                      \
    X(AVIFileFinish)                                                                                         \
    X(AVIFileRelease)

// Holds plain function pointers, each named after its function: X(ICInfo) becomes
// decltype(&::ICInfo) ICInfo, a BOOL (*)(DWORD, DWORD, ICINFO*).
struct VideoServices {
// The leading :: picks the global function rather than the member of the same name being declared.
// decltype takes only the type, so using this struct does not require linking the services.
#define GALDRIC_VIDEO_MEMBER(name) decltype(&::name) name;
    GALDRIC_VIDEO_SERVICES(GALDRIC_VIDEO_MEMBER)
#undef GALDRIC_VIDEO_MEMBER
};

// The module's file name; it lies beside the program or module that makes videos.
inline constexpr const char* kVideoModuleName = "GaldricVideo.so";
// Must stay equal to the name of the function below, letter for letter, as it is looked up at run
// time; extern "C" keeps that name unmangled.
inline constexpr const char* kVideoServicesSymbol = "GaldricVideoServices";

// Defined in the module and found through dlsym, so the program does not link against it.
extern "C" const VideoServices* GaldricVideoServices();
