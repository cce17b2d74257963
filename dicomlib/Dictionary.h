#pragma once
// The data dictionary of one module: the VR and display name of each tag, read from the text file
// "dicom.dic" (".\dicom.dic", else "PELLIX\dicom.dic") once, on first use.
//
// A line is an entry when its characters 1, 6 and 11 are '(', ',' and ')': group and element in 4 hexadecimal
// digits each (upper or lower case), the VR letters at 13-14 and the name from 16 up to a tab or the line
// end. Other lines are skipped, and so is a line whose tag has a digit that is not hexadecimal ("60xx",
// "(6000-60FF,0010)"): such patterns name many tags and the dictionary holds single tags only. The first
// FFFE entry ends the file. An unknown VR fails the whole load. A "dicom.bin" beside either file blocks it.
//
// Threads: controls and worker threads look tags up at any time, so a table is built once under a lock and
// then only read. A loaded table is never freed before the dictionary itself: Clear only unloads (the next
// look-up loads the file again), and a look-up running meanwhile, or a name pointer handed out before, stays
// valid. Clear is for the end of the program and for tests; a control must not call it while other
// controls or the viewer may still use the dictionary. A failed load leaves it not loaded: every later
// look-up tries again, and logs the failure and that it found no dictionary. LoadInBackground starts the
// load on a thread of its own; Load and the look-ups that come meanwhile wait for it, and Clear and the
// destructor wait for that thread to end.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dicomlib/DictEntry.h"
#include "dicomlib/VRCode.h"

class Dictionary {
public:
    // Bytes of one line, terminator included; a longer line is cut.
    static constexpr std::size_t kLineBufferSize = 1000;
    // A dictionary file is outside input: a larger one is refused rather than held in memory.
    static constexpr uint32_t kMaxFileBytes = 4u << 20;

    Dictionary();
    virtual ~Dictionary();
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    // True when the dictionary is, or already was, loaded. Retries a load that failed before.
    bool Load();
    // Loads on another thread while the caller goes on (the program's start reads the file while it builds
    // its windows). A failure there is not logged: the next look-up or Load tries again and logs it. Without
    // a thread to be had, nothing is done: the first look-up loads.
    void LoadInBackground();
    // The VR of the first entry of the tag; UN for an absent tag, UL for an absent element 0000; UN (and one
    // log line) when the dictionary cannot be loaded.
    VRCode GetVR(uint16_t group, uint16_t element);
    // The name of the first entry of the tag; "" for an absent tag, "Group Length" for an absent element
    // 0000; "" when the dictionary cannot be loaded. The text lives as long as the dictionary.
    const char* GetName(uint16_t group, uint16_t element);
    // Unloads: the next look-up or Load reads the file again. Entries are kept until destruction. Waits for a
    // background load first.
    void Clear();

    bool IsLoaded() const { return m_loaded.load(std::memory_order_acquire) != 0; }
    // The entries of the loaded file in file order (first entry, then m_next), or null when not loaded.
    const DictEntry* GetFirstEntry() const;
    std::size_t GetCount() const;

private:
    struct Table;

    void JoinLoader();

    // The loaded table, loading it first when it is not loaded; null, logged as "diccionnary not yet
    // loaded", when it cannot be.
    const Table* Current();
    // quiet: a failure is not logged (a load on the background thread).
    bool LoadLocked(bool quiet = false);
    bool ReadFile(bool quiet); // may throw std::bad_alloc, which LoadLocked turns into a failed load

    std::mutex m_lock;                   // serialises Load and Clear
    std::atomic<const Table*> m_table{}; // the loaded table; read without the lock
    std::atomic<int32_t> m_loaded{0};    // 0 until a load has completed
    std::vector<std::unique_ptr<Table>> m_tables; // every table ever published, freed with the dictionary
    std::mutex m_loaderLock;                      // serialises starting and joining m_loader
    std::thread m_loader;                         // the background load, joined by Clear and the destructor
};

extern Dictionary gDictionary;
