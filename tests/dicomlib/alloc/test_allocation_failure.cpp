// What the byte store and the log do when memory runs out: no exception leaves them, a store still ends, the
// log stays usable afterwards. Every allocation through operator new fails while a test asks for it, so this
// program has a binary of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "dicomlib/CLogFile.h"
#include "dicomlib/CMemory.h"
#include "dicomlib/cFMM.h"
#include "platform/win32/paths.h"
#include "tests/dicomlib/LogCapture.h"
#include "tests/support/TempDir.h"

// The replaced operators below take their memory from malloc and give it back with free, which the
// compiler, seeing both ends inlined, takes for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

thread_local bool tFailAllocations = false;
thread_local int tAllocationsLeftToFail = 0;

// Allocations of this thread fail from construction to destruction.
class FailingAllocations {
public:
    FailingAllocations() { tFailAllocations = true; }
    ~FailingAllocations() { tFailAllocations = false; }
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

// The next allocation of this thread fails, the later ones succeed: memory short for a moment only.
class FailingNextAllocation {
public:
    FailingNextAllocation() { tAllocationsLeftToFail = 1; }
    ~FailingNextAllocation() { tAllocationsLeftToFail = 0; }
    FailingNextAllocation(const FailingNextAllocation&) = delete;
    FailingNextAllocation& operator=(const FailingNextAllocation&) = delete;
};

} // namespace

void* operator new(std::size_t size) {
    if (tAllocationsLeftToFail > 0) {
        --tAllocationsLeftToFail;
        throw std::bad_alloc();
    }
    if (!tFailAllocations)
        if (void* p = std::malloc(size ? size : 1))
            return p;
    throw std::bad_alloc();
}

// Every form of new and delete of this program goes through the two above, so none meets another's memory.
void* operator new[](std::size_t size) {
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete[](void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

// A line written on another thread, so a mutex the failed write kept would show as a wait without end.
int WriteFromAnotherThread(CLogFile& log, const char* text) {
    std::packaged_task<int()> task([&log, text] { return log.LOG_fn_Write(text); });
    std::future<int> result = task.get_future();
    std::thread writer(std::move(task));
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        writer.detach();
        return -1;
    }
    writer.join();
    return result.get();
}

class AllocationFailure : public ::testing::Test {
protected:
    AllocationFailure() {
        dir.RelocatePlatformFolders();
        dir.Write("PELLIX/.keep", "");
        dir.MakeCurrent();
        std::filesystem::current_path(dir / "PELLIX");
    }
    std::string Win(const std::string& name) const { return winpath::FromNative(dir / name); }
    TempDir dir;
};

TEST_F(AllocationFailure, AFileStoreEndsWithoutThrowing) {
    LogCapture log;
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "cleared");
        auto store = std::make_unique<CMemory>();
        store->SetName("px", 1);
        ASSERT_EQ(store->AllocMemory(0), 1);
        ASSERT_EQ(store->Write("hello", 5), 1);
        {
            FailingAllocations failing;
            if (destroyed) {
                store.reset();
            } else {
                EXPECT_EQ(store->clear(), 0);
                EXPECT_EQ(store->GetLength(), 0u);
                EXPECT_STREQ(store->GetName(), "");
            }
        }
        store.reset();
    }
    EXPECT_TRUE(log.Contains("Exeption catcher dans clear 1"));
    // Memory back, a store works again.
    CMemory store;
    store.SetName("px", 1);
    ASSERT_EQ(store.AllocMemory(0), 1);
    EXPECT_EQ(store.Write("again", 5), 1);
    EXPECT_EQ(store.clear(), 1);
}

// Whatever the open without truncation meets, memory running out included, it fails with its line and the
// file is left as it was; with no memory at all the line is dropped, and still nothing is thrown.
TEST_F(AllocationFailure, AnOpenWithoutTruncationThatRunsOutOfMemoryFailsWithItsLine) {
    LogCapture log;
    dir.Write("PELLIX/kept.dcm", "kept");
    const std::string path = Win("PELLIX/kept.dcm"); // long enough to be copied on the heap
    for (bool lasting : {false, true}) {
        SCOPED_TRACE(lasting ? "no memory at all" : "memory short for one allocation");
        cFMM file;
        int opened = -1;
        try {
            if (lasting) {
                FailingAllocations failing;
                opened = file.OpenWriteNoTruncate(path.c_str());
            } else {
                FailingNextAllocation failing;
                opened = file.OpenWriteNoTruncate(path.c_str());
            }
        } catch (...) {
            opened = -2;
        }
        EXPECT_EQ(opened, 0);
        EXPECT_TRUE(file.HasError());
        EXPECT_EQ(dir.Read("PELLIX/kept.dcm"), "kept");
    }
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Impossible d'ouvrir le fichier " + path +
                                                    " en \xe9"
                                                    "criture seule no truncate"});
    // Memory back, the file opens.
    cFMM file;
    EXPECT_EQ(file.OpenWriteNoTruncate(path.c_str()), 1);
}

TEST_F(AllocationFailure, ALogLineOrRotationThatCannotAllocateIsDroppedAndTheLogGoesOn) {
    for (bool rotating : {false, true}) {
        SCOPED_TRACE(rotating ? "rotating" : "plain line");
        CLogFile log;
        const std::string name = rotating ? "rotating.log" : "plain.log";
        ASSERT_EQ(log.Open(Win(name).c_str(), 0, 0), 1);
        if (rotating)
            log.SetSizeLimit(static_cast<uint32_t>(std::filesystem::file_size(dir / name)) - 1);
        {
            FailingAllocations failing;
            log.LOG_fn_Write("lost for want of memory");
        }
        EXPECT_EQ(m_isTailleLimite.load(), 0);
        log.SetSizeLimit(CLogFile::kDefaultSizeLimit);
        EXPECT_EQ(WriteFromAnotherThread(log, "after the failure"), 1);
        log.Close();
        std::string all;
        for (auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.is_regular_file())
                all += dir.Read(e.path().filename().string());
        EXPECT_NE(all.find("after the failure"), std::string::npos);
    }
}

} // namespace
