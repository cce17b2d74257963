#pragma once
// The dataset's private state and its pixel state's, for tests that set up the cases their members guard
// against (a state a load cannot give, stale bytes left in a buffer) or that check what a member left there.
#include <cstdint>
#include <vector>

#include "dicomlib/DcmData.h"
#include "pixels/PixelState.h"

struct DcmDataTestAccess {
    static EltChain& Elts(DcmData& d) { return d.m_elts; }
    static int32_t& ConversionState(DcmData& d) { return d.m_conversionState; }
    static std::vector<BYTE>& ShutterMask(DcmData& d) { return PixelsOf(d).m_shutterMask; }
    static auto& Display8(DcmData& d) { return PixelsOf(d).m_display8; }
    static auto& Display16(DcmData& d) { return PixelsOf(d).m_display16; }
    static std::vector<BYTE>& OverlayBuffer(DcmData& d) { return PixelsOf(d).m_overlayBuffer; }
    static std::vector<BYTE>& AnnotationImage(DcmData& d) { return PixelsOf(d).m_annotationImage; }
    static std::vector<BYTE>& ColourFrameOrder(DcmData& d) { return PixelsOf(d).m_colourFrameInBitmapOrder; }
    static std::vector<ShutterVertex>& ShutterPolygon(DcmData& d) { return PixelsOf(d).m_shutterPolygon; }
    static BYTE& ShutterKind(DcmData& d) { return PixelsOf(d).m_shutterKind; }
    static BYTE& ShutterPresent(DcmData& d) { return PixelsOf(d).m_shutterPresent; }
};
