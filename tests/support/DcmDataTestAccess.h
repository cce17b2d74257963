#pragma once
// The dataset's private state, for tests that set up the cases its members guard against (a state a load
// cannot give, stale bytes left in a buffer) or that check what a member left there.
#include <cstdint>
#include <vector>

#include "dicomlib/DcmData.h"

struct DcmDataTestAccess {
    static EltChain& Elts(DcmData& d) { return d.m_elts; }
    static int32_t& ConversionState(DcmData& d) { return d.m_conversionState; }
    static std::vector<BYTE>& ShutterMask(DcmData& d) { return d.m_shutterMask; }
    static auto& Display8(DcmData& d) { return d.m_display8; }
    static auto& Display16(DcmData& d) { return d.m_display16; }
    static std::vector<BYTE>& OverlayBuffer(DcmData& d) { return d.m_overlayBuffer; }
    static std::vector<BYTE>& AnnotationImage(DcmData& d) { return d.m_annotationImage; }
};
