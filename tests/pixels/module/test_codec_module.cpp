// The codecs reached by a program that does not link them: the module beside the program is loaded once,
// from any thread, and encodes and decodes exactly, for each of its callers under that caller's own lock; its
// log lines go to the program's log; whatever is not the codec module is refused with its file and reason.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "pixels/CodecLock.h"
#include "pixels/CodecModule.h"
#include "tests/pixels/CodecFixture.h"

namespace {

const char kJpegLossless[] = "1.2.840.10008.1.2.4.70";
const char kJ2kLossless[] = "1.2.840.10008.1.2.4.90";

std::string BesideProgram(const char* name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

class CodecModule : public CodecTest {
protected:
    const Codecs* Module() {
        std::string why;
        const Codecs* codecs = GetCodecs(&why);
        EXPECT_NE(codecs, nullptr) << why;
        return codecs;
    }
    // The native file encoded by the module into `uid` and written back as a file.
    void WriteThroughModule(const NativeImage& image, const char* uid, const std::string& name) {
        WriteNative("native.dcm", image);
        DcmData encoded;
        Load(encoded, "native.dcm");
        encoded.m_dstSyntax.SetFromUID(uid);
        ASSERT_EQ(Module()->Encode(&encoded), 1);
        WriteEncoded(name, encoded, uid);
    }
};

// First, and a suite of its own (a process of its own under ctest), so that the module is loaded in this
// test, with this test's log open.
class CodecModuleLog : public CodecModule {};

TEST_F(CodecModuleLog, WritesTheModulesRefusalsToTheProgramsLog) {
    WriteThroughModule(MakeImage(64, 48, 1, 16, 12), kJ2kLossless, "j2k.dcm");
    DcmData decoded;
    Load(decoded, "j2k.dcm");
    codecdata::SetWordValue(decoded, 0x0028, 0x0010, 32); // Rows no longer what the code stream holds
    EXPECT_EQ(Module()->Decode(&decoded), 0);
    EXPECT_TRUE(
        log.Contains("jpeg2000 decode: the code stream does not match the image size, components or depth"));
}

TEST_F(CodecModule, EncodesAndDecodesLosslessExactly) {
    const Codecs* codecs = Module();
    ASSERT_NE(codecs, nullptr);
    const NativeImage image = MakeImage(64, 48, 1, 16, 12);
    for (const char* uid : {kJpegLossless, kJ2kLossless}) {
        SCOPED_TRACE(uid);
        WriteThroughModule(image, uid, "encoded.dcm");
        DcmData decoded;
        Load(decoded, "encoded.dcm");
        EXPECT_TRUE(codecs->CanDecode(uid));
        ASSERT_EQ(codecs->Decode(&decoded), 1);
        EXPECT_EQ(Bytes(decoded.GetDstPixelMemory(), image.pixels.size()), image.pixels);
    }
}

// The elements a lossy encode adds take their VR from the dictionary, which the module reads as the program
// does.
TEST_F(CodecModule, AddedElementsTakeTheDictionarysVR) {
    WriteNative("native.dcm", MakeImage(32, 32, 1, 8, 8));
    DcmData encoded;
    Load(encoded, "native.dcm");
    encoded.m_dstSyntax.SetFromUID("1.2.840.10008.1.2.4.50");
    ASSERT_EQ(Module()->Encode(&encoded), 1);
    const struct {
        WORD group, element;
        VRCode vr;
    } added[] = {{0x0008, 0x2111, VR_ST}, {0x0028, 0x2110, VR_CS}, {0x0028, 0x2112, VR_DS}};
    for (const auto& a : added) {
        const IOD* e = encoded.FindElt(a.group, a.element);
        ASSERT_NE(e, nullptr) << std::hex << a.group << "," << a.element;
        EXPECT_EQ(e->m_vr, a.vr) << std::hex << a.group << "," << a.element;
    }
}

// The viewer and each display control module of the process open a caller of their own: while one's codec
// lock is held (a decode of its under way, the viewer's prefetch say), the other decodes; the first's own
// decodes still wait for its lock.
class CodecModuleCallers : public CodecModule {};

TEST_F(CodecModuleCallers, DecodeEachUnderTheirOwnLock) {
    const Codecs* program = Module();
    ASSERT_NE(program, nullptr);
    // A display control module's own lock and caller, kept as long as the process, as the module keeps its.
    static CCriticalSection controlLock;
    static jcodec::CodecCaller* const controlCaller = program->table->openCaller(&controlLock);
    const Codecs control{program->table, controlCaller};
    ASSERT_NE(control.caller, nullptr);
    const NativeImage image = MakeImage(64, 48, 1, 16, 12);
    WriteThroughModule(image, kJpegLossless, "jpeg.dcm");
    DcmData forControl, forProgram;
    Load(forControl, "jpeg.dcm");
    Load(forProgram, "jpeg.dcm");

    std::promise<void> held, release;
    std::thread holder([&] {
        CSingleLock lock(&sl_jpeg_compression, TRUE);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    auto controlDecode = std::async(std::launch::async, [&] { return control.Decode(&forControl); });
    auto programDecode = std::async(std::launch::async, [&] { return program->Decode(&forProgram); });
    const bool controlDone = controlDecode.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    const bool programWaits =
        programDecode.wait_for(std::chrono::milliseconds(200)) == std::future_status::timeout;
    release.set_value();
    holder.join();
    EXPECT_TRUE(controlDone);
    EXPECT_TRUE(programWaits);
    ASSERT_EQ(controlDecode.get(), 1);
    ASSERT_EQ(programDecode.get(), 1);
    EXPECT_EQ(Bytes(forControl.GetDstPixelMemory(), image.pixels.size()), image.pixels);
    EXPECT_EQ(Bytes(forProgram.GetDstPixelMemory(), image.pixels.size()), image.pixels);
}

TEST(CodecModuleLoad, RefusesWhatIsNotTheCodecModule) {
    const std::filesystem::path build = CodecTest::BuildDir();
    TempDir dir;
    dir.Write("text.so", "not a module");
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {dir / "GaldricCodecs.so", "No such file"},
        {dir / "text.so", "text.so"},
        {(build / "platform" / "libplatform.so").string(), "not a codec module of this version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string why;
        EXPECT_EQ(LoadCodecModule(c.path, why), nullptr);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    std::string why;
    EXPECT_NE(LoadCodecModule(BesideProgram(kCodecModuleName), why), nullptr) << why;
}

TEST(CodecModuleFirstLoad, GivesOneTableToThreadsAskingAtOnce) {
    std::vector<const Codecs*> tables(8, nullptr);
    std::vector<std::thread> threads;
    for (auto& table : tables)
        threads.emplace_back([&table] { table = GetCodecs(); });
    for (auto& thread : threads)
        thread.join();
    ASSERT_NE(tables[0], nullptr);
    for (const Codecs* table : tables)
        EXPECT_EQ(table, tables[0]);
}

} // namespace
