#pragma once
// Registers one encoder of each JPEG kind with the codec registry, with the codec parameter every encoder
// shares; cleanup deregisters and deletes them. Registering again while registered, or cleaning up when
// nothing is registered, does nothing. Both take the codec lock.
namespace jcodec {

class DJEncoderRegistration {
public:
    DJEncoderRegistration() = delete;
    static void registerCodecs();
    static void cleanup();
    static bool isRegistered();
};

} // namespace jcodec
