#pragma once
// One data element of a dataset: tag, lengths, VR, the value as stored (text normalised per VR, binary values
// parsed into typed slots), the items of a sequence or the fragments of encapsulated pixel data, and the two
// pixel stores of the Pixel Data element. Elements are chained in tag order through m_next/m_prev.
//
// Ownership: the dataset owns its top-level chain; an SQ owns its items (m_children, chained through
// m_next); an item owns its elements (m_children); the Pixel Data element owns its fragment chain and both
// pixel stores. Deleting an element frees everything below it, iteratively, so no nesting depth can
// exhaust the stack; it never follows its own m_next.
#include <cstdint>
#include <memory>

#include "dicomlib/CMemory.h"
#include "dicomlib/VRCode.h"
#include "platform/mfc/CString.h"
#include "platform/win32/wintypes.h"

class ByteSource;
struct FragmentTable;
struct ReadContext;

class IOD {
public:
    static constexpr DWORD kUndefinedLength = 0xFFFFFFFFu;
    // A value longer than this is refused whatever the source holds.
    static constexpr DWORD kMaxValueLength = 300000000u;
    // The most a value set in code (SetValue, SetValueBytes) may hold; a longer one is refused and logged as
    // a value read from memory is.
    static constexpr DWORD kMaxSetValueLength = 100000000u;
    // Deepest nesting of sequences the library reads, lists or measures; deeper content is refused.
    static constexpr int kMaxNestingDepth = 64;

    IOD();
    virtual ~IOD();
    IOD(const IOD&) = delete;
    IOD& operator=(const IOD&) = delete;

    // The typed slot for FL, FD, SL, SS, UL and US; null for SQ, AT and codes outside 0 to 26; the value
    // bytes (zero-terminated, possibly null) for every other VR.
    void* GetValue();
    const void* GetValue() const;
    bool IsPixelData() const { return m_group == 0x7FE0 && m_element == 0x0010; }

    // SQ: an empty sequence of undefined length holding only a sequence delimiter. AT: refused. Binary VRs:
    // one little-endian value of the VR's size is read from text. Others: the text, normalised as a value
    // read from a file. A null text changes nothing and gives false.
    bool SetValue(const char* text);
    // Refused for SQ; otherwise stores length bytes as SetValue stores text.
    bool SetValueBytes(const void* bytes, DWORD length);

    // Stores the value whose header has been read (m_length set) from the cursor and moves past it. `limit`
    // is the end offset, in the source, that the value must stay within (ReadContext::kNoLimit when only the
    // source's end bounds it). byteOrder is Buffer/XferSyntax's 1 (little) or 2 (big endian). A length beyond
    // the limit, the source or kMaxValueLength, or undefined outside SQ, is refused; fileForm logs the
    // refusal with the texts of a value read straight from an open file. Sequence items are read by the
    // dataset reader, which parses SQ values itself.
    bool ReadAndFitData(BYTE byteOrder, ByteSource& source, uint64_t limit, bool fileForm);

    // ---- reading from a file's bytes (IODReadSequence.cpp). `limit` is the end offset, in the source, that
    // the value must stay within (ReadContext::kNoLimit when only the source's end bounds it); `depth` counts
    // the sequences around the element.

    // The value of an element whose header has been read: the items of a sequence (an UN of undefined length
    // is a sequence in implicit VR little endian), else the bytes stored by ReadAndFitData. fileForm selects
    // ReadAndFitData's log texts of an open file when the source is one. A defined length still odd after
    // storing logs oddLengthText and fails.
    bool ReadValue(ByteSource& source, uint64_t limit, ReadContext& context, int depth, bool fileForm,
                   const char* oddLengthText);
    // The items of this SQ up to its sequence delimiter (undefined length) or its defined length; any item
    // that fails sets the read-error flag of the sequence and of its first item.
    bool ReadSequence(ByteSource& source, uint64_t limit, ReadContext& context, int depth);
    // One record of a sequence: an item with its elements, an item delimiter or a sequence delimiter. Null
    // (read-error flag set) for any other tag or an item that does not fit.
    IOD* ReadSequenceItem(ByteSource& source, uint64_t limit, ReadContext& context, int depth);
    // The elements of this item, up to contentEnd (defined length) or its item delimiter (contentEnd
    // kNoLimit). An element that cannot be read ends the children there and the rest of the content is
    // skipped; false only when the end of the item cannot be found.
    bool ParseItemContent(ByteSource& source, uint64_t contentEnd, uint64_t limit, ReadContext& context,
                          int depth);
    // One element of an item (contentEnd as for ParseItemContent), header and value; null when it cannot be
    // read. `depth` is that of the sequence holding the item.
    static IOD* ReadEltInItem(ByteSource& source, uint64_t contentEnd, uint64_t limit, ReadContext& context,
                              int depth);
    // Whether the header at the cursor, whose VR letters name no VR, is an implicit-VR element that a writer
    // put in an explicit-VR item. contentEnd as for ParseItemContent.
    static bool LooksLikeImplicitElement(ByteSource& source, uint64_t contentEnd, uint64_t limit,
                                         ReadContext& context);
    // The fragment items of encapsulated Pixel Data (this element), as the table lists them: the basic offset
    // table kept in the first record, then one record per fragment whose bytes are appended to `store`, then
    // a sequence delimiter record holding the running offset. The cursor ends past the items walked.
    bool ReadFragments(ByteSource& source, CMemory& store, const FragmentTable& table);

    // The one-line text of the header listing, nested items on further lines.
    CString Dump(const char* prefix) const;

    // What a writer puts in the file: the bytes as they were given when the DA, TM or DT normalisation
    // changed them (the displayed value is normalised, the file keeps what it held), else the value bytes.
    // Null with length 0 for an empty value; binary single values live in their slot (no bytes).
    const BYTE* GetWriteBytes() const;
    DWORD GetWriteLength() const;
    bool HasOriginalValue() const { return m_originalValue != nullptr; }

    // The length this element's value takes when written with defined lengths: sequences and items are
    // recomputed from their content, delimiters not counted. 0 beyond kMaxNestingDepth.
    uint64_t EncodedValueLength(bool explicitVR) const;
    // Header plus EncodedValueLength: 8 bytes, 12 for OB, OW, UN, SQ, OF and UT in explicit VR.
    uint64_t EncodedSize(bool explicitVR) const;

    // The pixel stores, made on first use (most elements never need them).
    CMemory* GetOrgPixelStore();
    CMemory* GetDstPixelStore();
    // Releases the value bytes, the pixel store contents, the fragments and the items; the element stays
    // with its tag and VR. False when a pixel store could not be released.
    bool FreeContents();
    // Deletes a chain linked through m_next, with everything below each element.
    static void DeleteChain(IOD* first);

    WORD m_group = 0;
    WORD m_element = 0;
    DWORD m_length = 0;       // kUndefinedLength for an undefined length; even after reading
    DWORD m_lengthAsRead = 0; // as found in the header
    int32_t m_vr = VR_UN;     // VRCode
    int32_t m_nominalMax = 0; // set by the reader from the VR

    // Owned value bytes, zero-filled beyond the value with spare room; null for SQ, Pixel Data, a binary
    // value of exactly one item, and before any value is set.
    std::unique_ptr<BYTE[]> m_value;
    uint64_t m_valueCapacity = 0;
    // The bytes as given, when normalisation changed them (DA, TM, DT), padded to even with a space.
    std::unique_ptr<BYTE[]> m_originalValue;
    DWORD m_originalLength = 0;
    // Byte order of multi-valued binary bytes (AT, FL, FD, SL, SS, UL, US), which stay as read.
    BYTE m_valueByteOrder = 1;

    WORD m_atGroup = 0;
    WORD m_atElement = 0;
    SHORT m_ss = 0;
    WORD m_us = 0;
    int32_t m_sl = 0;
    DWORD m_ul = 0;
    float m_fl = 0.0f;
    double m_fd = 0.0;

    IOD* m_children = nullptr;            // owned: SQ items, or an item's elements
    DWORD m_undefinedLengthSize = 0;      // content bytes of an undefined-length SQ or item as read
    std::unique_ptr<CMemory> m_orgPixels; // Pixel Data as read, or the concatenated fragments
    std::unique_ptr<CMemory> m_dstPixels; // Pixel Data after a transfer-syntax conversion
    IOD* m_fragments = nullptr;           // owned: basic offset table item, then one item per fragment
    int32_t m_fragmentOffset = 0;         // fragment item: offset of its bytes in the Pixel Data store
    int32_t m_fragmentLength = 0;         // fragment item: byte count
    IOD* m_next = nullptr;
    IOD* m_prev = nullptr; // top-level chain only
    BYTE m_readError = 0;

private:
    bool AllocateValue(uint64_t length);
    // The per-VR step after the bytes are stored.
    bool FitValue(BYTE byteOrder);
    void FillBinarySlot(BYTE byteOrder);
    void FitDate();
    void FitTime();
    void FitDateTime();
    // Keeps the given bytes as the original when they differ from the normalised value.
    void KeepOriginal(const BYTE* bytes, DWORD length);
    void DumpTo(CString& out, const char* prefix, int depth) const;
    uint64_t EncodedValueLengthAt(bool explicitVR, int depth) const;
    bool StoreLittleEndian(const void* bytes, DWORD length);
};
