/*
 * Keeps one codec caller pointer per thread. A CallerScope sets it and its destructor puts the
 * previous one back, so scopes nest; with none set, CurrentCaller gives a shared caller on
 * sl_jpeg_compression.
 */
#include "pixels/CodecCaller.h"

#include "pixels/CodecLock.h"
#include "pixels/DJCodecDecoder.h"
#include "pixels/DJCodecEncoder.h"

namespace jcodec {

namespace {

thread_local CodecCaller* tCurrent = nullptr;

} // namespace

CodecCaller::CodecCaller(CCriticalSection& codecLock)
    : lock(codecLock), decoders(codecLock), encoders(codecLock) {}

CodecCaller::~CodecCaller() = default;

CodecCaller& CurrentCaller() {
    static CodecCaller linked(sl_jpeg_compression);
    return tCurrent ? *tCurrent : linked;
}

CallerScope::CallerScope(CodecCaller* caller) : m_previous(tCurrent) {
    if (caller)
        tCurrent = caller;
}

CallerScope::~CallerScope() {
    tCurrent = m_previous;
}

} // namespace jcodec
