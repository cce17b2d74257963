#pragma once
// The print formats of the print layout. Nothing in the control module fills the list; the module keeps it
// so that its teardown can empty it.
#include <memory>
#include <vector>

#include "platform/mfc/CString.h"

class CPrintFormat {
public:
    CPrintFormat();
    virtual ~CPrintFormat();

    CString m_text;
};
using PrintFormatList = std::vector<std::unique_ptr<CPrintFormat>>;

// Frees every record and leaves the list empty.
void DeleteAllPrintFormats(PrintFormatList& formats);
