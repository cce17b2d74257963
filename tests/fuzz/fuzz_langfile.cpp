// libFuzzer target for the language file reader: any bytes load without a fault and give entries within
// the reader's bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dicomlib/CLangFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CLangFile table;
    table.LoadFromMemory(reinterpret_cast<const char*>(data), size);
    if (table.GetCount() > CLangFile::kMaxEntries || table.GetCount() > size)
        __builtin_trap();
    for (std::size_t i = 0; i < table.GetCount(); ++i) {
        std::string_view key = table.GetKeyAt(i).view(), text = table.GetTextAt(i).view();
        if (key.size() + text.size() > CLangFile::kMaxLineChars || key.find('#') != std::string_view::npos ||
            text.find('\n') != std::string_view::npos)
            __builtin_trap();
        table.GetText(table.GetKeyAt(i));
    }
    return 0;
}
