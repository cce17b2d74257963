#pragma once
// Registers one decoder of each JPEG kind with the codec registry, with the codec parameter every decoder
// shares; cleanup deregisters and deletes them. Registering again while registered, or cleaning up when
// nothing is registered, does nothing. Both take the codec lock.
namespace jcodec {

class DJDecoderRegistration {
public:
    DJDecoderRegistration() = delete;
    static void registerCodecs();
    static void cleanup();
    static bool isRegistered();
};

} // namespace jcodec
